// Core services of the layer: text, collections, files, time, registry, system.
#pragma once

#include "core/wintypes.h"
#include "core/cstring.h"
#include "core/threadlang.h"
