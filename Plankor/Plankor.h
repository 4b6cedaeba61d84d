// The keyboard designer's application object: start-up, thread language, and the data
// area every window of the designer shares (a window writes here what the window it
// starts needs, and reads the results back).
#pragma once

#include "stdafx.h"
#include "ProgramFolders.h"
#include "resource.h"

// Private messages between the key rectangles, the tool windows and the main window.
#define WM_DROP_FUNCTION 2024
#define WM_CLOSE_PRINT_WINDOW 2025
#define WM_PRINT_CLOSED 2026
#define WM_UNION_END 2027
#define WM_UNION_ENABLE_MERGE 2028
#define WM_UNION_STATE 2029
#define WM_UNION_MERGE 2030
#define WM_UNION_DONE 2031
#define WM_UNION_SPLIT 2032
#define WM_UNION_ENABLE_SPLIT 2033
#define WM_KEY_SETTING 2034

// No keyboard model chosen yet.
#define NO_KEYBOARD_MODEL 100

// Name of the single-instance mutex, and of the message a second instance broadcasts.
#define PLANKOR_MUTEX_NAME "MY_UNIQUE_PLANKOR"
#define PLANKOR_INSTANCE_MESSAGE "Global\\MY_UNIQUE_PLANKOR"

// The message registered under PLANKOR_INSTANCE_MESSAGE (before InitInstance runs).
extern UINT WM_PLANKOR_INSTANCE;

class CPlankorApp : public CWinApp {
public:
    CPlankorApp();
    ~CPlankorApp() override;

    BOOL InitInstance() override;

    // Every thread of the designer calls it first: edition index 2, short labels on, and
    // the thread's language Italian.
    void SetThreadLanguage();

    // ---- shared data ----
    CString m_strProjectPath;              // project named on the command line
    CWinThread* m_pCurrentUIThread = nullptr;  // the print or union-mode thread started last
    int m_bUnionSelection = 0;             // union mode takes key clicks
    int m_nEditedKey = 0;                  // key whose face is edited (1-80)
    RECT m_rcEditedKey = {0, 0, 0, 0};     // its rectangle on the screen
    int m_nKeyboardModel = 0;              // keyboard model 0-9, NO_KEYBOARD_MODEL when none
    CString m_strWorkPath;
    CString m_strProjectName;
    CString m_strStructureCopyPath;
    int m_bShowKeyboardImage = 0;
    int m_bAutoSave = 0;
    int m_nAutoSaveMinutes = 0;
    int m_bUsePrinterDatabase = 0;
    CString m_strPrinterDatabasePath;
    CppSQLite3DB m_printerDatabase;
    CBitmap m_defaultKeyBackground;        // background of new key faces
    int m_bBackgroundIsPicture = 0;
    int m_bMultipleWriting = 0;
    CString m_strPassword;
    int m_bPasswordGiven = 0;
    int m_bKeyFaceDeletable = 0;
    int m_bDraggingFunction = 0;           // a function of the list is being dragged
    CString m_strParameterDescription;
    CString m_strParameterMinimum;
    CString m_strParameterMaximum;
    int m_bNewAssignment = 0;
    CString m_strCurrentParameter;
    int m_nEdition = 0;                    // printer code table: 17 the second, else the first
    SIZE* m_pKeySizes = nullptr;           // key sizes for the print window (its own array)
    int m_nPrintKeyCount = 0;
    int m_bPrintWindowOpen = 0;
    int m_bUnionModeActive = 0;
    int m_bUnionBusy = 0;
    int m_bShortLabels = 0;
    int m_bOffer102Keys = 0;               // the keyboard selection lists model 9 as well

protected:
    DECLARE_MESSAGE_MAP()
};

extern CPlankorApp theApp;

inline CPlankorApp* PlankorApp()
{
    return static_cast<CPlankorApp*>(AfxGetApp());
}

