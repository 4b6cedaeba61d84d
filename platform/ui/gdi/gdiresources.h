// The count of a process's live GDI objects, with its Windows name and signature: a test
// checks with it that an action repeated leaves no drawing object behind.
#pragma once

#include "core/core.h"

#define GR_GDIOBJECTS 0
#define GR_USEROBJECTS 1

// The pseudo handle that stands for the calling process; it needs no closing.
inline HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// GR_GDIOBJECTS of the calling process: its live GDI objects, stock objects left out.
// User objects are not counted (0).
DWORD GetGuiResources(HANDLE process, DWORD flags);
