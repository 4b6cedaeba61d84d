// The keyboard designer's folders: the work folder where a project's members, working
// copies and pictures are kept, and the program's own folder. A file that needs a folder
// includes this, not the application object.
#pragma once

#include "stdafx.h"

// The work folder: the user's own "Plankor\Temp" below the runtime folder
// (GetUserTempFolder), in the programs' Windows shape, without a trailing "\". It is made
// with its parents when missing (every caller asks for that with `create`); failures show
// later, where the files are used. Copies started with different runtime folders never
// share it.
void GetWorkFolder(CString& out, BOOL create);

// The folder of the running program, without a trailing "\". FALSE (and `folder` left
// empty) when the program's path cannot be had.
BOOL GetExeFolder(CString& folder);
// The same folder, empty when it cannot be had.
CString GetProgramFolder();
