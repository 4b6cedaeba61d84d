/*
 * Adds two things to CBitmapRect: it takes part in dragging a function onto a key, and it reports
 * right clicks. While the application's dragging flag is 1, OnSetCursor sets m_bHovered, asks for
 * a leave notice and posts WM_DROP_FUNCTION to the main window. WindowProc clears the flag on
 * WM_MOUSELEAVE. A left release ends the drag. Every method that replaces the bitmap clears
 * m_bHovered first, so a new picture never starts out marked as a drop target.
 */
#include "stdafx.h"
#include "PreviewRect.h"
#include "Plankor.h"

BEGIN_MESSAGE_MAP(CPreviewRect, CBitmapRect)
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CPreviewRect::CPreviewRect()
{
    m_hDragCursor = AfxGetApp()->LoadCursor(IDC_CURSOR_KEY_DRAG);
    memset(&m_trackLeave, 0, sizeof(m_trackLeave));
    // The leave request is built once here; hwndTrack is filled in OnSetCursor, where the
    // control's handle is known.
    m_trackLeave.cbSize = sizeof(TRACKMOUSEEVENT);
    m_trackLeave.dwFlags = TME_LEAVE;
    m_trackLeave.dwHoverTime = HOVER_DEFAULT;
}

CPreviewRect::~CPreviewRect()
{
    ClearBitmap(FALSE);
}

void CPreviewRect::ClearBitmap(BOOL redraw)
{
    m_bHovered = 0;
    Clear(redraw);
}

void CPreviewRect::SetBitmap(CBitmap* bitmap)
{
    ClearBitmap(FALSE);
    ShowSource(bitmap);
}

void CPreviewRect::LoadFromFile(const CString& path)
{
    ClearBitmap(FALSE);
    CBitmapRect::LoadFromFile(path);
}

void CPreviewRect::SetBitmapResource(UINT id)
{
    ClearBitmap(FALSE);
    LoadFromResource(id);
}

LRESULT CPreviewRect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSELEAVE)
        m_bHovered = 0;
    return CBitmapRect::WindowProc(message, wParam, lParam);
}

BOOL CPreviewRect::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CPlankorApp* app = PlankorApp();
    if (app->m_bDraggingFunction != 1)
        return CBitmapRect::OnSetCursor(pWnd, nHitTest, message);
    // A TME_LEAVE request ends after one WM_MOUSELEAVE, so it is renewed on every cursor message
    // during a drag.
    m_trackLeave.hwndTrack = GetSafeHwnd();
    ::_TrackMouseEvent(&m_trackLeave);
    m_bHovered = 1;
    // The message is posted, not sent. The main window reads the hovered flags of all rectangles
    // when it handles it.
    if (app->m_pMainWnd)
        app->m_pMainWnd->PostMessage(WM_DROP_FUNCTION, 0, 0);
    ::SetCursor(m_hDragCursor);
    return TRUE;
}

void CPreviewRect::OnLButtonUp(UINT nFlags, CPoint point)
{
    CPlankorApp* app = PlankorApp();
    if (app->m_bDraggingFunction == 1) {
        // The flag is cleared before WM_SETCURSOR is posted, so that cursor message takes the base
        // path and the drag cursor goes away.
        app->m_bDraggingFunction = 0;
        PostMessage(WM_SETCURSOR, 0, 0);
    }
    CBitmapRect::OnLButtonUp(nFlags, point);
}

void CPreviewRect::OnRButtonUp(UINT nFlags, CPoint point)
{
    // The posted message carries no control identity; this flag is how the clicked rectangle can
    // be told apart.
    m_bRightClicked = 1;
    if (CWnd* main = AfxGetApp()->m_pMainWnd)
        main->PostMessage(WM_KEY_SETTING, 0, 0);
    CBitmapRect::OnRButtonUp(nFlags, point);
}
