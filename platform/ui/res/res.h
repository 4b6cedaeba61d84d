// Umbrella header of this module: resources of the modules (dialog templates, string
// tables, files), the window and control style values, and version resources.
#pragma once

#include "core/core.h"
#include "ui/res/winstyles.h"
#include "ui/res/rcscript.h"
#include "ui/res/resources.h"
#include "ui/res/version.h"
