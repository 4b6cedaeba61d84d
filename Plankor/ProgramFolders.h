// The keyboard designer's folders: the work folder where a project's members, working
// copies and pictures are kept, and the program's own folder. A file that needs a folder
// includes this, not the application object.
#pragma once

#include "stdafx.h"

// The work folder: documents folder (else "c:\") + "\Vornel\Quessel\Plankor\Temp", no
// trailing "\". With `create`, missing levels are made; failures show later, where the
// files are used.
void GetWorkFolder(CString& out, BOOL create);

// The folder of the running program, without a trailing "\". FALSE (and `folder` left
// empty) when the program's path cannot be had.
BOOL GetExeFolder(CString& folder);
// The same folder, empty when it cannot be had.
CString GetProgramFolder();
