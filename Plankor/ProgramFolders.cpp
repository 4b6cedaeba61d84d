#include "stdafx.h"
#include "ProgramFolders.h"

#include "ProgramStart.h"

void GetWorkFolder(CString& out, BOOL create)
{
    char documents[MAX_PATH];
    memset(documents, 0, sizeof(documents));
    if (::SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE))
        out = documents;
    else
        out = "c:";
    out.TrimRight('\\');
    for (const char* level : {"\\Vornel", "\\Quessel", "\\Plankor", "\\Temp"}) {
        out += level;
        struct _stat info;
        if (create && _stat(out, &info) != 0)
            ::CreateDirectory(out, nullptr);
    }
}

BOOL GetExeFolder(CString& folder)
{
    return ReadProgramFolder(folder);
}

CString GetProgramFolder()
{
    return ProgramFolder();
}
