// A string resource of the running program as a value, for the places that build a text
// from several of them.
#pragma once

#include "vafx.h"

inline CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
