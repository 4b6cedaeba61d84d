/*
 * Lays out, prints, saves and previews a picture of the keyboard's keys. CPrintThread runs
 * CPrintLayoutDialog as a modeless window on its own UI thread. That window opens the project's
 * structure copy and builds the picture in Compose. Compose draws one bordered tile per key: its
 * face file is stretched over the tile, and the tiles are placed column by column using the
 * application's key sizes and each key's Tasti multiplicity. Preview writes Preview.bmp into the
 * work folder; CPreviewDialog shows it and deletes it on close. Each way of closing the layout
 * window clears the application's print-window flag and posts WM_PRINT_CLOSED to the main window.
 */
#include "stdafx.h"

#include "PrintLayout.h"

#include "KeyFaceFiles.h"
#include "Plankor.h"
#include "ProjectSupport.h"

namespace {

// Keys per touch panel. On layer 4 (panel 1), grid key 7 becomes key 52 in Tasti and in the face
// file names.
const int kPanelKeys = 45;

// Enter is swallowed so it cannot press the default button and close the window.
BOOL EnterSwallowed(MSG* pMsg)
{
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN;
}

// One tile: the key's face stretched over it (white without one), a black border.
void DrawTile(CDC& target, int x, int y, int w, int h, const CString& facePath, BOOL hasFace)
{
    CBitmap tile;
    tile.CreateCompatibleBitmap(&target, w, h);
    CDC tileDc;
    tileDc.CreateCompatibleDC(&target);
    CBitmap* oldTile = tileDc.SelectObject(&tile);
    // A tile with no face stays white; the border is drawn after the face so it lies over the
    // face's edges.
    tileDc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    if (hasFace)
        StretchBitmapFile(tileDc, 1, 1, w, h, facePath);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = tileDc.SelectObject(&pen);
    tileDc.MoveTo(0, 0);
    tileDc.LineTo(w - 1, 0);
    tileDc.LineTo(w - 1, h - 1);
    tileDc.LineTo(0, h - 1);
    tileDc.LineTo(0, 0);
    tileDc.SelectObject(oldPen);
    target.BitBlt(x, y, w, h, &tileDc, 0, 0, SRCCOPY);
    tileDc.SelectObject(oldTile);
}

} // namespace

CString PreviewImagePath()
{
    CString folder;
    GetWorkFolder(folder, TRUE);
    return folder + "\\Preview.bmp";
}

// ---- CPrintThread -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPrintThread, CWinThread)

BEGIN_MESSAGE_MAP(CPrintThread, CWinThread)
    ON_THREAD_MESSAGE(WM_CLOSE_PRINT_WINDOW, &CPrintThread::OnClosePrintWindow)
END_MESSAGE_MAP()

CPrintThread::CPrintThread() = default;

CPrintThread::~CPrintThread() = default;

BOOL CPrintThread::InitInstance()
{
    // Makes later locale changes on this thread affect only this thread and not the main window's.
    _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    PlankorApp()->SetThreadLanguage();
    auto* window = new CPrintLayoutDialog(nullptr);
    // The constructor creates the window. If creation failed, the main window is still told the
    // print window is closed, and returning FALSE ends the thread.
    if (!::IsWindow(window->GetSafeHwnd())) {
        delete window;
        PlankorApp()->m_bPrintWindowOpen = 0;
        if (CWnd* main = AfxGetApp()->m_pMainWnd)
            main->PostMessage(WM_PRINT_CLOSED, 0, 0);
        return FALSE;
    }
    // From here, PostNcDestroy deletes the dialog. As the thread's main window, its destruction
    // ends the thread.
    window->m_bDeleteOnDestroy = TRUE;
    window->SetLayer(m_nLayer);
    m_pMainWnd = window;
    ::SetForegroundWindow(window->GetSafeHwnd());
    window->ShowWindow(SW_SHOW);
    return TRUE;
}

int CPrintThread::ExitInstance()
{
    return CWinThread::ExitInstance();
}

// Handles the close request from the main window. Unlike EndByUser, it posts no WM_PRINT_CLOSED
// back.
void CPrintThread::OnClosePrintWindow(WPARAM, LPARAM)
{
    PlankorApp()->m_bPrintWindowOpen = 0;
    if (m_pMainWnd && ::IsWindow(m_pMainWnd->GetSafeHwnd()))
        m_pMainWnd->DestroyWindow();
}

// ---- CPrintLayoutDialog -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrintLayoutDialog, CDialog)
    ON_BN_CLICKED(IDC_SAVE_LAYOUT, &CPrintLayoutDialog::OnSaveLayout)
    ON_BN_CLICKED(IDC_PRINT_LAYOUT, &CPrintLayoutDialog::OnPrintLayout)
    ON_BN_CLICKED(IDC_PRINT_PREVIEW, &CPrintLayoutDialog::OnPrintPreview)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CPrintLayoutDialog::CPrintLayoutDialog(CWnd* pParent) : CDialog(CPrintLayoutDialog::IDD, pParent)
{
    // The window is created modeless here; callers check IsWindow on the handle to see whether
    // this worked.
    Create(CPrintLayoutDialog::IDD, pParent);
}

CPrintLayoutDialog::~CPrintLayoutDialog()
{
    m_structureDb.close();
    // A self-deleting window is already gone when PostNcDestroy runs this destructor, so only the
    // other kind is destroyed here.
    if (!m_bDeleteOnDestroy && ::IsWindow(GetSafeHwnd()))
        DestroyWindow();
}

void CPrintLayoutDialog::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bDeleteOnDestroy)
        delete this;
}

void CPrintLayoutDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT_LAYOUT, m_btnPrintLayout);
    DDX_Control(pDX, IDC_PRINT_PREVIEW, m_btnPrintPreview);
    DDX_Control(pDX, IDC_SAVE_LAYOUT, m_btnSaveLayout);
    DDX_Control(pDX, IDOK, m_btnExit);
}

BOOL CPrintLayoutDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnExit.SetShade(6, 1, 10, 0, 0);
    for (CxShadeButton* b : {&m_btnPrintLayout, &m_btnPrintPreview, &m_btnSaveLayout})
        b->SetShade(3, 1, 10, 10, RGB(49, 178, 74));
    try {
        m_structureDb.openOutsideFile(PlankorApp()->m_strStructureCopyPath);
    } catch (CppSQLite3Exception&) {
        // A file that cannot be opened leaves the connection closed; the layout commands stay
        // enabled.
        m_structureDb.close();
    }
    // The 102-key keyboard has no layout geometry: nothing to lay out.
    if (!CProductTargetFunctions::IsKnownKeyboardModel(PlankorApp()->m_nKeyboardModel))
        for (CxShadeButton* b : {&m_btnPrintLayout, &m_btnPrintPreview, &m_btnSaveLayout})
            b->EnableWindow(FALSE);
    return TRUE;
}

BOOL CPrintLayoutDialog::PreTranslateMessage(MSG* pMsg)
{
    if (EnterSwallowed(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

CString CPrintLayoutDialog::ProjectStem() const
{
    const CString& name = PlankorApp()->m_strProjectName;
    // Drops the last four characters: "Shop.abc" gives "Shop". A name of four characters or fewer
    // gives an empty stem.
    return name.GetLength() > 4 ? name.Left(name.GetLength() - 4) : CString();
}

BOOL CPrintLayoutDialog::Compose(CDC& dc, const RECT& area, int columns, int gap, int scale, int stepReduction)
{
    CPlankorApp* app = PlankorApp();
    // The area is whitened before the checks, so a refused layout still leaves a blank picture.
    dc.FillSolidRect(0, 0, area.right - area.left, area.bottom - area.top, RGB(255, 255, 255));
    if (columns <= 0 || !app->m_pKeySizes)
        return FALSE;
    const int panel = m_catalogue.IsTouchKeyboard() && m_nLayer > 2 ? m_nLayer - 3 : 0;
    const BOOL knownModel = CProductTargetFunctions::IsKnownKeyboardModel(app->m_nKeyboardModel);

    // These hold, per column, how far x must skip because a tall key (multiplicity 3 or 4) of the
    // row above reaches into this row. Odd rows read carryB and fill carryA; even rows do the
    // reverse.
    std::vector<int> carryA((size_t)columns, 0), carryB((size_t)columns, 0);
    int x = gap, y = gap, row = 1, j = 0;
    int lastHeight = 0;
    CString lastMultiplicity;
    auto isTall = [](const CString& m) { return m == "3" || m == "4"; };
    auto endRow = [&](std::vector<int>& current, int height, const CString& multiplicity) {
        x = gap;
        // A row whose last key is tall moves down only half a step: with height 40 and gap 4, y
        // grows by 22 instead of 44.
        y += isTall(multiplicity) ? (height + gap) / 2 : height + gap;
        std::fill(current.begin(), current.end(), 0);
        ++row;
        j = 0;
    };

    try {
        for (int n = 1; n <= app->m_nPrintKeyCount; ++n) {
            // Skip the columns still taken by tall keys of the row above.
            std::vector<int>* current = nullptr;
            std::vector<int>* next = nullptr;
            // This walks past reserved columns. If column 0 holds 30, x grows by 30 and j becomes
            // 1. Reaching the last column ends the row with the previous key's height and
            // multiplicity, then the search goes on in the next row.
            for (;;) {
                current = row % 2 ? &carryB : &carryA;
                next = row % 2 ? &carryA : &carryB;
                const int taken = (*current)[(size_t)j];
                x += taken;
                if (taken != 0)
                    ++j;
                if (j == columns) {
                    endRow(*current, lastHeight, lastMultiplicity);
                    continue;
                }
                if ((*current)[(size_t)j] == 0)
                    break;
            }

            CString sql;
            // A key with no Tasti row gets empty existence and multiplicity. It is drawn white and
            // does not advance the column.
            sql.Format("select Esistenza, Molteplicita from Tasti where Numero = %d;", n + kPanelKeys * panel);
            CppSQLite3Query q = m_structureDb.execQuery(sql);
            const CString existence = q.eof() ? CString() : CString(q.getStringField(0));
            const CString multiplicity = q.eof() ? CString() : CString(q.getStringField(1));
            q.finalize();

            // Key sizes are indexed by grid key (from 1), not by the panel-adjusted number.
            const SIZE& size = app->m_pKeySizes[n - 1];
            const int w = scale * size.cx;
            const int h = scale * size.cy;
            if (w > 0 && h > 0) {
                CString face;
                face.Format("%sTasto_%d.bmp", app->m_strWorkPath.GetString(), n + kPanelKeys * panel);
                DrawTile(dc, x, y, w, h, face, existence == "1");
            }

            // A key two columns wide that starts in the last column ends the row there.
            if (multiplicity == "1") {
                j += 1;
            } else if (multiplicity == "2") {
                j = std::min(j + 2, columns);
            } else if (multiplicity == "3") {
                (*next)[(size_t)j] = w + gap - stepReduction;
                j += 1;
            } else if (multiplicity == "4") {
                (*next)[(size_t)j] = w / 2;
                if (j + 1 < columns)
                    (*next)[(size_t)j + 1] = w / 2 + gap - stepReduction;
                j = std::min(j + 2, columns);
            }
            x += w + gap - stepReduction;
            // Rows break only for known models; any other model's keys run along a single row.
            if (knownModel && j % columns == 0)
                endRow(*current, h, multiplicity);
            // The skip loop uses these when a row has to end on reserved columns.
            lastHeight = h;
            lastMultiplicity = multiplicity;
        }
    } catch (CppSQLite3Exception&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CPrintLayoutDialog::WriteLayoutBitmap(const CString& path)
{
    CClientDC client(this);
    CBitmap image;
    int columns = 0, gap = 0, scale = 0, reduction = 0;
    RECT area = {0, 0, 0, 0};
    // The geometry call creates the image; no handle means there is nothing to compose.
    m_catalogue.GetLayoutBitmapGeometry(&client, image, columns, area, gap, scale, reduction, 0);
    if (!image.GetSafeHandle())
        return FALSE;
    CDC dc;
    dc.CreateCompatibleDC(&client);
    CBitmap* old = dc.SelectObject(&image);
    const BOOL composed = Compose(dc, area, columns, gap, scale, reduction);
    // The image is deselected before SaveBitmapFile uses it.
    dc.SelectObject(old);
    return composed && SaveBitmapFile(image, path);
}

BOOL CPrintLayoutDialog::ComposePreviewImage()
{
    const CString path = PreviewImagePath();
    ::DeleteFile(path);
    return WriteLayoutBitmap(path);
}

void CPrintLayoutDialog::OnSaveLayout()
{
    CString filter;
    filter.LoadString(IDS_BITMAP_FILTER);
    CFileDialog dialog(FALSE, "bmp", ProjectStem(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    if (!WriteLayoutBitmap(dialog.GetPathName()))
        PlankorMessage(this, IDS_SAVE_FAILED, MB_OK | MB_ICONERROR);
}

BOOL CPrintLayoutDialog::PrintLayout()
{
    CPrintDialog dialog(FALSE);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    CWaitCursor wait;
    CDC printer;
    printer.Attach(dialog.GetPrinterDC());
    const CString document = ProjectStem() + " layout";
    DOCINFO info = {};
    info.cbSize = 20;
    info.lpszDocName = document;
    BOOL printed = FALSE;
    if (printer.GetSafeHdc() && printer.StartDoc(&info) > 0) {
        if (printer.StartPage() > 0) {
            CClientDC client(this);
            CBitmap image;
            int columns = 0, gap = 0, scale = 0, reduction = 0;
            RECT area = {0, 0, 0, 0};
            m_catalogue.GetPrintLayoutGeometry(&client, image, columns, area, gap, scale, reduction);
            if (image.GetSafeHandle()) {
                CDC dc;
                dc.CreateCompatibleDC(&client);
                CBitmap* old = dc.SelectObject(&image);
                if (Compose(dc, area, columns, gap, scale, reduction))
                    printed = printer.BitBlt(0, 0, area.right, area.bottom, &dc, 0, 0, SRCCOPY);
                dc.SelectObject(old);
            }
            // EndPage and EndDoc still run after a failure, so the job is closed; the result stays
            // FALSE.
            printed = printer.EndPage() > 0 && printed;
        }
        printed = printer.EndDoc() > 0 && printed;
    }
    // The printer DC from the print dialog belongs to the caller and is freed here.
    if (printer.GetSafeHdc())
        ::DeleteDC(printer.Detach());
    if (!printed)
        PlankorMessage(this, IDS_PRINT_FAILED, MB_OK | MB_ICONERROR);
    return printed;
}

void CPrintLayoutDialog::OnPrintLayout()
{
    PrintLayout();
}

void CPrintLayoutDialog::OnPrintPreview()
{
    {
        CWaitCursor wait;
        ComposePreviewImage();
    }
    CPreviewDialog preview(nullptr);
    preview.SetLayer(m_nLayer);
    preview.DoModal();
}

void CPrintLayoutDialog::EndByUser()
{
    // The main window is told before the window is destroyed; a self-deleting window is then freed
    // in PostNcDestroy.
    PlankorApp()->m_bPrintWindowOpen = 0;
    if (CWnd* main = AfxGetApp()->m_pMainWnd)
        main->PostMessage(WM_PRINT_CLOSED, 0, 0);
    DestroyWindow();
}

void CPrintLayoutDialog::OnOK()
{
    EndByUser();
}

void CPrintLayoutDialog::OnCancel()
{
    EndByUser();
}

void CPrintLayoutDialog::OnClose()
{
    EndByUser();
}

// ---- CPreviewDialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewDialog, CDialog)
    ON_BN_CLICKED(IDC_PREVIEW_PRINT, &CPreviewDialog::OnPrintLayout)
END_MESSAGE_MAP()

CPreviewDialog::CPreviewDialog(CWnd* pParent) : CDialog(CPreviewDialog::IDD, pParent) {}

CPreviewDialog::~CPreviewDialog() = default;

void CPreviewDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW_PRINT, m_btnPrintLayout);
    DDX_Control(pDX, IDOK, m_btnClose);
    DDX_Control(pDX, IDC_PREVIEW_PICTURE, m_picture);
}

BOOL CPreviewDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnPrintLayout.SetShade(6, 1, 10, 0, 0);
    m_btnClose.SetShade(6, 1, 10, 0, 0);
    m_picture.LoadFromFile(PreviewImagePath());
    m_picture.LimitBitmapSize(320, 240);
    return TRUE;
}

BOOL CPreviewDialog::DestroyWindow()
{
    ::DeleteFile(PreviewImagePath());
    return CDialog::DestroyWindow();
}

BOOL CPreviewDialog::PreTranslateMessage(MSG* pMsg)
{
    if (EnterSwallowed(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CPreviewDialog::OnPrintLayout()
{
    // A second layout window, with its own structure connection opened in OnInitDialog, is made
    // only to print and lasts until this method returns.
    CPrintLayoutDialog printer(nullptr);
    printer.SetLayer(m_nLayer);
    printer.PrintLayout();
}
