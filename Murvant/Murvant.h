// The journal viewer's application object: start-up, thread language, command line.
#pragma once

#include "stdafx.h"
#include "resource.h"

// Name of the single-instance mutex and of the message registered under the same name.
#define MURVANT_SINGLE_INSTANCE_NAME "MY_UNIQUE_MURVANT"
extern UINT WM_MURVANT_INSTANCE;

// Sent by the table loader around its slow preparatory queries (wParam 1 busy, 0 done).
#define WM_WORKER_BUSY 2024

class CVornelMurvantApp : public CWinApp {
public:
    BOOL InitInstance() override;

    // Italian user interface for the calling thread; every thread of the viewer calls it first.
    void SetThreadLanguage();

    CString m_strCommandLine;  // the raw arguments, when there were any
    int m_bFetched = 0;        // 1 once the database selection made a working copy

protected:
    DECLARE_MESSAGE_MAP()
};

extern CVornelMurvantApp theApp;

// The folder of the running program, without a trailing backslash.
CString GetProgramDirectory();
