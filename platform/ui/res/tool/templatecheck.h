// Build-time checks of a script's dialog templates.
#pragma once

#include "ui/res/rcscript.h"

#include <functional>
#include <string>
#include <vector>

namespace vres {

struct TemplateCheckOptions {
    std::vector<std::string> extraClasses;  // classes the program registers itself
    bool requireLanguages = false;           // English (1033) and Italian (1040) for every dialog
};

// The errors found, each "<path>:<line>: error: dialog <name>: <what>"; `pathOf` turns a
// file key into the path shown. Also notes (in `notes`) extra classes the layer now has.
std::vector<std::string> CheckTemplates(const ResourceScript& rs, const TemplateCheckOptions& options,
                                        const std::function<std::string(const std::string&)>& pathOf,
                                        std::vector<std::string>* notes = nullptr);

}  // namespace vres
