/*
 * Maps the designer's folder queries onto the runtime's helpers: the per-user temporary work
 * folder and the program's own folder.
 */
#include "stdafx.h"
#include "ProgramFolders.h"

#include "ProgramStart.h"

void GetWorkFolder(CString& out, BOOL create)
{
    (void)create;  // the folder is always made
    out = VafxWindowsPath(GetUserTempFolder("Plankor").GetString());
}

BOOL GetExeFolder(CString& folder)
{
    return ReadProgramFolder(folder);
}

CString GetProgramFolder()
{
    return ProgramFolder();
}
