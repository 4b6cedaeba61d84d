// Umbrella header of this module: the resources of the program and its libraries.
//
//   ui/res/winstyles.h  Windows values of the window, dialog and control styles (WS_, DS_,
//                       BS_, ES_, SS_, LBS_, CBS_, ...), dialog command ids, RT_ types and
//                       version constants; every "#define" there is also known to scripts.
//   ui/res/rcscript.h   what a resource script holds: vres::DialogTemplate (with its
//                       vres::DialogControl list), vres::StringResource, vres::RawResource,
//                       and the reader itself (vres::ReadScript).
//   ui/res/resources.h  the Win32/MFC entry points (FindResource, LoadResource, LoadString,
//                       AfxFindResourceHandle ...) and the lookups the layer uses:
//                       vres::FindDialog, vres::FindString, vres::FindResourceFile (a
//                       resource's whole file, e.g. a .bmp with its file header).
//   ui/res/version.h    GetFileVersionInfoSizeA, GetFileVersionInfoA, VerQueryValueA over
//                       the version block each binary carries.
// Scripts are embedded into a module at build time with vornel_add_resources
// (cmake/VornelResources.cmake).
#pragma once

#include "core/core.h"
#include "ui/res/winstyles.h"
#include "ui/res/rcscript.h"
#include "ui/res/resources.h"
#include "ui/res/version.h"
