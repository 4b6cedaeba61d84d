// The whole Windows stand-in layer: what a program's stdafx.h includes.
#pragma once

#include "core/core.h"
#include "ui/res/res.h"
#include "ui/gdi/gdi.h"
#include "ui/wnd/wnd.h"
#include "kits/kits.h"
#include "sqlite/CppSQLite3.h"
#include "net/net.h"
