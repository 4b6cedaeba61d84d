// Umbrella header of the drawing module: types and constants, the flat drawing
// functions, the framework's drawing classes and the bitmap-file codec.
#pragma once

#include "core/core.h"
#include "ui/gdi/gdidefs.h"
#include "ui/gdi/gdiapi.h"
#include "ui/gdi/afxgdi.h"
#include "ui/gdi/bmpcodec.h"
