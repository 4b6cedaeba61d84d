// Core services of the layer: text, collections, files, time, registry, system.
#pragma once

#include "core/wintypes.h"
#include "core/cstring.h"
#include "core/textconv.h"
#include "core/threadlang.h"
#include "core/waitio.h"
#include "core/object.h"
#include "core/collections.h"
#include "core/handles.h"
#include "core/datetime.h"
#include "core/paths.h"
#include "core/drives.h"
#include "core/fileapi.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/system.h"
#include "core/shell.h"
