// The flat drawing functions with their Windows names and signatures.
// Text is UTF-8 (the layer's code page); the "A" forms are the same functions.
#pragma once

#include "ui/gdi/gdidefs.h"

// ---- device contexts -------------------------------------------------------------------
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int savedDC);
int GetDeviceCaps(HDC hdc, int index);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
BOOL GdiFlush();

COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org);
COLORREF GetNearestColor(HDC hdc, COLORREF color);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);

// ---- coordinates ---------------------------------------------------------------------------
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC hdc, LPSIZE ext);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC hdc, LPSIZE ext);
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL DPtoLP(HDC hdc, LPPOINT points, int count);
BOOL LPtoDP(HDC hdc, LPPOINT points, int count);

// ---- clipping -------------------------------------------------------------------------------
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, LPRECT rect);
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rect);

// ---- objects ---------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, LPVOID out);
// Like every other *A wrapper here, it forwards its arguments unchanged to the plain name, so both
// names share one implementation and one behaviour.
inline int GetObjectA(HGDIOBJ obj, int size, LPVOID out) { return GetObject(obj, size, out); }
DWORD GetObjectType(HGDIOBJ obj);
BOOL UnrealizeObject(HGDIOBJ obj);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH GetSysColorBrush(int index);
HFONT CreateFontIndirect(const LOGFONT* lf);
inline HFONT CreateFontIndirectA(const LOGFONT* lf) { return CreateFontIndirect(lf); }
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
HPALETTE CreatePalette(const LOGPALETTE* pal);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);

// ---- bitmaps ------------------------------------------------------------------------------------
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Only bmWidth, bmHeight, bmPlanes, bmBitsPixel and bmBits are read, so bmWidthBytes cannot change
// the row layout. A null pointer yields null without setting an error.
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
// The bitmap is 1 bit deep only when hdc is a memory context whose selected bitmap is monochrome;
// otherwise it is 32 bits. An unknown hdc fails with ERROR_INVALID_HANDLE, and a zero side returns
// the default bitmap's handle.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Forwards to CreateCompatibleBitmap, so the result is an ordinary compatible bitmap.
HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height);
// With null `bits` the full byte count is returned as a size query. Otherwise at most `size` bytes
// of device layout (16-bit padded rows, top first) are copied. Example: 10 × 3 at 1 bit is 2 bytes
// a row, 6 in all.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
// Bytes past `size` keep the bitmap's current content, because the whole picture is first encoded
// and only its leading bytes are replaced. Stock bitmaps are refused with 0.
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
// The dimension is only stored here and handed back by GetBitmapDimensionEx.
BOOL SetBitmapDimensionEx(HBITMAP bitmap, int width, int height, LPSIZE old);
BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);
// The section handle and offset are ignored; the rows live in memory owned by the bitmap and start
// zeroed. Width must be positive and height nonzero, both within kDibMaxSide, and a negative
// height means top-down. *bits is cleared first, so it stays null on any failure.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// The result is a device bitmap sized from `header`, 1 or 32 bits deep as in
// CreateCompatibleBitmap. With CBM_INIT, `bits` is read in the format `info` describes, all rows
// at once.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// With biBitCount 0 only the header is filled (bottom-up, the bitmap's own depth) and 1 is
// returned. Otherwise the rows are converted to the asked depth. Indexed depths use a DIB
// section's own table when the depths match, else the default table. With null `bits` the height
// is returned. `usage` is ignored, and the table always holds RGB colours.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
// Only startScan 0 is drawn; any other band returns 0. A smaller `lines` still draws the whole
// source rectangle and is only echoed as the result.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
// Returns the absolute source height when drawn and 0 on failure; ySrc counts from the bottom of a
// bottom-up DIB.
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// A null name yields null. Otherwise the resource is loaded at its own size as a device bitmap,
// not a DIB section.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
inline HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) { return LoadBitmap(instance, name); }
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImage(instance, name, type, cx, cy, flags);
}
HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);

// ---- block transfers and pixels ---------------------------------------------------------------
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int srcWidth, int srcHeight, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);

// ---- lines and shapes ------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos);
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, const RECT* rect);
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state);
BOOL DrawState(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y,
               int cx, int cy, UINT flags);
inline BOOL DrawStateA(HDC hdc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x,
                       int y, int cx, int cy, UINT flags)
{
    return DrawState(hdc, brush, proc, data, wdata, x, y, cx, cy, flags);
}
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);

// ---- text ---------------------------------------------------------------------------------------------
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
inline BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) { return TextOut(hdc, x, y, text, count); }
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const INT* dx);
inline BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT count, const INT* dx)
{
    return ExtTextOut(hdc, x, y, options, rect, text, count, dx);
}
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
inline int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    return DrawText(hdc, text, count, rect, format);
}
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size);
inline BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    return GetTextExtentPoint32(hdc, text, count, size);
}
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
inline BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC tm) { return GetTextMetrics(hdc, tm); }
int GetTextFace(HDC hdc, int count, LPSTR face);
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths);

// ---- icons and cursors -----------------------------------------------------------------------------------
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
inline HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadIcon(instance, name); }
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return LoadCursor(instance, name); }
HCURSOR LoadCursorFromFile(LPCSTR path);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
HICON CreateIconIndirect(PICONINFO info);
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree,
                UINT flags);

// ---- system colours and metrics -------------------------------------------------------------------------
DWORD GetSysColor(int index);
int GetSystemMetrics(int index);

// ---- regions ---------------------------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN rgn, LPRECT rect);
DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data);

// ---- printing (on device contexts made for a printer; see gdiqt.h) ----------------------------------
int StartDoc(HDC hdc, const DOCINFO* info);
inline int StartDocA(HDC hdc, const DOCINFO* info) { return StartDoc(hdc, info); }
int EndDoc(HDC hdc);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int AbortDoc(HDC hdc);

// ---- small helpers of the drawing API ------------------------------------------------------------------
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* src);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);
