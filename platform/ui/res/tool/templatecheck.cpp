/*
 * Checks a parsed resource script's dialog templates and returns error lines for the build tool to
 * print. CheckTemplates first rejects each control whose window class is neither in
 * kLayerWindowClasses nor among the option's extra classes, comparing without letter case. Then,
 * only when requireLanguages is set, it groups the dialogs by name and demands an English and an
 * Italian template whose non-static control ids match, duplicates included. Notes about extra
 * classes the layer already lists go to the optional notes vector and never count as errors.
 */
#include "templatecheck.h"
#include "ui/res/layerclasses.h"

#include <algorithm>
#include <map>
#include <strings.h>

namespace vres {

namespace {

constexpr LangId kEnglish = 1033;
constexpr LangId kItalian = 1040;

bool IsLayerClass(const std::string& name)
{
    for (const char* c : kLayerWindowClasses)
        if (strcasecmp(c, name.c_str()) == 0)
            return true;
    return false;
}

std::string DialogName(const DialogTemplate& d)
{
    std::string number = d.name.IsId() ? std::to_string(d.name.id) : d.name.text;
    return d.symbol.empty() ? number : d.symbol + " (" + number + ")";
}

std::string ControlName(const DialogControl& c)
{
    return c.idSymbol.empty() ? std::to_string(c.id) : c.idSymbol + " (" + std::to_string(c.id) + ")";
}

// Both -1 and 0xFFFF count as the static id; Missing ignores these controls, so any number of them
// may differ between the two languages.
bool IsStatic(const DialogControl& c) { return c.id == -1 || c.id == 0xFFFF; }

// The controls of `a` whose id `b` lacks (as many times as `a` has it more often).
std::vector<const DialogControl*> Missing(const DialogTemplate& a, const DialogTemplate& b)
{
    // Counts each id of `b`, then spends one count per matching control of `a`: with ids {5,5,7}
    // in `a` and {5,7} in `b`, the second 5 finds the count at zero and is reported once.
    std::map<int, int> have;
    for (const DialogControl& c : b.controls)
        if (!IsStatic(c)) ++have[c.id];
    std::vector<const DialogControl*> out;
    for (const DialogControl& c : a.controls) {
        if (IsStatic(c)) continue;
        if (have[c.id] > 0) --have[c.id];
        else out.push_back(&c);
    }
    return out;
}

}  // namespace

std::vector<std::string> CheckTemplates(const ResourceScript& rs, const TemplateCheckOptions& options,
                                        const std::function<std::string(const std::string&)>& pathOf,
                                        std::vector<std::string>* notes)
{
    std::vector<std::string> errors;
    // Prefix of every error line, "<path>:<line>: error: dialog <name>: ", with the path made by
    // the caller's pathOf from the dialog's file key.
    auto where = [&](const DialogTemplate& d, int line) {
        return pathOf(d.file) + ":" + std::to_string(line) + ": error: dialog " + DialogName(d) + ": ";
    };
    for (const DialogTemplate& d : rs.dialogs) {
        for (const DialogControl& c : d.controls) {
            if (IsLayerClass(c.className)) continue;
            bool extra = std::any_of(options.extraClasses.begin(), options.extraClasses.end(),
                                     [&](const std::string& e) { return strcasecmp(e.c_str(), c.className.c_str()) == 0; });
            if (!extra)
                errors.push_back(where(d, c.line) + "control " + ControlName(c) + " has the window class '" + c.className +
                                 "', which the layer does not have");
        }
    }
    // Notes are produced only when the caller passes a vector, and they never make the check fail.
    if (notes)
        for (const std::string& e : options.extraClasses)
            if (IsLayerClass(e))
                notes->push_back("note: the layer now has the window class '" + e + "': it need not be named as an extra class");
    if (!options.requireLanguages)
        return errors;

    // Each dialog in English and in Italian, with the same control ids.
    std::map<std::string, std::map<LangId, const DialogTemplate*>> byName;
    // byName is sorted by key, so `order` keeps each name's first appearance and the errors follow
    // the script's order.
    std::vector<std::string> order;
    for (const DialogTemplate& d : rs.dialogs) {
        auto& langs = byName[d.name.Key()];
        if (langs.empty()) order.push_back(d.name.Key());
        // emplace keeps the first template of a name and language; a later one with the same pair
        // is not compared.
        langs.emplace(d.language, &d);
    }
    for (const std::string& key : order) {
        const auto& langs = byName[key];
        // The lowest language id of the name, used for the position only when neither English nor
        // Italian exists.
        const DialogTemplate* first = langs.begin()->second;
        auto en = langs.find(kEnglish);
        auto it = langs.find(kItalian);
        if (en == langs.end() || it == langs.end()) {
            // When both languages are absent, only the missing English is reported, at the first
            // template.
            const DialogTemplate* d = en != langs.end() ? en->second : it != langs.end() ? it->second : first;
            errors.push_back(where(*d, d->line) + "has no " + (en == langs.end() ? "English (1033)" : "Italian (1040)") +
                             " template");
            continue;
        }
        // Compared both ways, each difference reported at the line of the template that lacks the
        // control.
        for (const DialogControl* c : Missing(*en->second, *it->second))
            errors.push_back(where(*it->second, it->second->line) + "the Italian template lacks control " + ControlName(*c) +
                             " of the English one");
        for (const DialogControl* c : Missing(*it->second, *en->second))
            errors.push_back(where(*en->second, en->second->line) + "the English template lacks control " + ControlName(*c) +
                             " of the Italian one");
    }
    return errors;
}

}  // namespace vres
