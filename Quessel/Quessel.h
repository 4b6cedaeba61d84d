// The launcher's application object.
#pragma once

#include "stdafx.h"

#define QUESSEL_SINGLE_INSTANCE_NAME "MY_UNIQUE_QUESSEL"

// The hidden switch of the administrator mode: the whole command line, exactly.
#define QUESSEL_ADMIN_SWITCH "-R48"

class CQuesselApp : public CWinApp {
public:
    CQuesselApp();
    BOOL InitInstance() override;

    // The command line, kept only when it is not empty.
    CString m_strCommandLine;

    DECLARE_MESSAGE_MAP()
};

extern CQuesselApp theApp;
extern UINT WM_QUESSEL_SINGLE_INSTANCE;

// The folder of the launcher's executable, without a trailing "\".
CString GetProgramFolder();
