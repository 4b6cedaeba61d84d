// The print window and its thread: a picture of the keyboard, one tile per key face, saved
// as a bitmap file, printed on one page or shown in the preview. The window lives in a
// user-interface thread of its own and reads the inputs the main window's Print left in the
// application object (key sizes and count, work path, project name, structure copy).
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "print_res.h"
#include "printer_res.h"
#include "PreviewRect.h"
#include "ProductTargetFunctions.h"

class CPrintThread : public CWinThread {
    DECLARE_DYNCREATE(CPrintThread)
public:
    CPrintThread();
    ~CPrintThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void SetLayer(int layer) { m_nLayer = layer; }

protected:
    afx_msg void OnClosePrintWindow(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    int m_nLayer = 0;
};

class CPrintLayoutDialog : public CDialog {
public:
    // Creates the window at once, hidden.
    explicit CPrintLayoutDialog(CWnd* pParent = nullptr);
    ~CPrintLayoutDialog() override;

    enum { IDD = IDD_PRINT_LAYOUT };

    void SetLayer(int layer) { m_nLayer = layer; }
    // The window object is deleted when its window is destroyed (the print thread's window).
    BOOL m_bDeleteOnDestroy = FALSE;

    // Draws the layout into `image` (a bitmap selected into `dc`, `area` in size) with the
    // geometry given: the tiles of the keys 1 to the key count, white where a key has no
    // face. FALSE when the structure database cannot be read.
    BOOL Compose(CDC& dc, const RECT& area, int columns, int gap, int scale, int stepReduction);
    // Composes with the saved-layout geometry and writes the picture as a .bmp file.
    BOOL WriteLayoutBitmap(const CString& path);
    // The work folder's preview picture, composed afresh.
    BOOL ComposePreviewImage();
    // Prints the layout on one page of the printer chosen in the print dialog; FALSE when
    // the dialog was cancelled or nothing could be printed (the latter is reported).
    BOOL PrintLayout();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CxShadeButton m_btnPrintLayout, m_btnPrintPreview, m_btnSaveLayout, m_btnExit;
    CppSQLite3DB m_structureDb;
    CProductTargetFunctions m_catalogue;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    afx_msg void OnSaveLayout();
    afx_msg void OnPrintLayout();
    afx_msg void OnPrintPreview();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The window ends by the user: the main window is told, then the window goes.
    void EndByUser();
    CString ProjectStem() const;

    int m_nLayer = 0;
};

// The work folder's preview picture, "Preview.bmp".
CString PreviewImagePath();

class CPreviewDialog : public CDialog {
public:
    explicit CPreviewDialog(CWnd* pParent = nullptr);
    ~CPreviewDialog() override;

    enum { IDD = IDD_PRINT_PREVIEW };

    void SetLayer(int layer) { m_nLayer = layer; }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The preview's picture goes with its window, however the preview is closed.
    BOOL DestroyWindow() override;

    CxShadeButton m_btnPrintLayout, m_btnClose;
    CPreviewRect m_picture;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPrintLayout();
    DECLARE_MESSAGE_MAP()

private:
    int m_nLayer = 0;
};
