// The framework's drawing classes: CGdiObject and its kinds, and CDC.
//
// A wrapper object either owns its handle (created through it or attached) or
// is a temporary one handed out by FromHandle / SelectObject; temporaries live
// as long as the handle they wrap and are never deleted by the caller.
#pragma once

#include "ui/gdi/gdiapi.h"
#include "core/cstring.h"

// Declared ahead because CFont, CBitmap and CPalette take a CDC* before CDC is defined.
class CDC;
// Only pointers to QImage appear here, through AttachImage and DetachImage.
class QImage;

namespace vafx {
// True when `p` is not null, in a form the optimiser cannot fold away: the
// framework lets callers use GetSafeHandle / GetSafeHdc on a null object pointer.
inline bool IsLiveObject(const void* p)
{
    // Copying through a volatile pointer makes the compiler load and test the value. Without it, a
    // test of `this` against null could be folded to true, because a member call on a null pointer
    // is undefined.
    const void* volatile v = p;
    return v != nullptr;
}
} // namespace vafx

// ---- GDI objects ---------------------------------------------------------------------------
class CGdiObject {
public:
    // The wrapped handle; null while the object holds nothing.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Both accessors return null instead of reading a member when called through a null CGdiObject
    // pointer, so `pObj->GetSafeHandle()` needs no null check first.
    operator HGDIOBJ() const { return vafx::IsLiveObject(this) ? m_hObject : nullptr; }
    HGDIOBJ GetSafeHandle() const { return vafx::IsLiveObject(this) ? m_hObject : nullptr; }
    // Per the ownership rule above, the returned object is a temporary and must not be deleted by
    // the caller.
    static CGdiObject* FromHandle(HGDIOBJ handle);
    // Has no body here, so callers that clear temporaries through it have no effect.
    static void DeleteTempMap() {}

    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int count, LPVOID out) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject();
    // Equality compares only handles. Two wrappers over the same handle are equal, and two empty
    // wrappers are equal because both hold null.
    bool operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
    bool operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    // Goes through GetSafeHandle, so converting a null CPen pointer yields a null HPEN rather than
    // a crash. The brush, font, bitmap, palette and region conversions below follow the same
    // pattern.
    operator HPEN() const { return (HPEN)GetSafeHandle(); }
    static CPen* FromHandle(HPEN handle);

    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(LPLOGPEN pen);
    int GetLogPen(LOGPEN* pen) const;
};

// Declared ahead for the CBrush constructor and CreatePatternBrush, which take a CBitmap pointer.
class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    CBrush(int hatch, COLORREF color);
    // explicit, like the COLORREF form, so neither a colour nor a bitmap pointer converts silently
    // into a brush.
    explicit CBrush(CBitmap* bitmap);
    operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
    static CBrush* FromHandle(HBRUSH handle);

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    operator HFONT() const { return (HFONT)GetSafeHandle(); }
    static CFont* FromHandle(HFONT handle);

    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCTSTR face);
    // pointSize in tenths of a point; the height is computed for `dc` (or the screen).
    BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
    // Takes the same optional `dc` as CreatePointFont; null is the default.
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const;
};

class CBitmap : public CGdiObject {
public:
    CBitmap() = default;
    operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
    static CBitmap* FromHandle(HBITMAP handle);

    BOOL LoadBitmap(LPCTSTR resourceName);
    BOOL LoadBitmap(UINT id);
    BOOL LoadOEMBitmap(UINT id);
    // `bits` is a const pointer to initial pixel data; the parameter's const-ness shows the bitmap
    // does not write through it.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(LPBITMAP bm);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bm) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const;
    CSize SetBitmapDimension(int width, int height);
    CSize GetBitmapDimension() const;
};

class CPalette : public CGdiObject {
public:
    CPalette() = default;
    operator HPALETTE() const { return (HPALETTE)GetSafeHandle(); }
    static CPalette* FromHandle(HPALETTE handle);

    BOOL CreatePalette(LPLOGPALETTE pal);
    BOOL CreateHalftonePalette(CDC* dc);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
};

class CRgn : public CGdiObject {
public:
    CRgn() = default;
    operator HRGN() const { return (HRGN)GetSafeHandle(); }
    static CRgn* FromHandle(HRGN handle);

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreatePolygonRgn(LPPOINT points, int count, int fillMode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    BOOL CreateFromData(const XFORM* xform, int count, const RGNDATA* data);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    // CombineRgn writes into this region from `src1` and `src2` and returns an int status rather
    // than BOOL, as do CopyRgn, OffsetRgn and GetRgnBox.
    int CombineRgn(CRgn* src1, CRgn* src2, int mode);
    int CopyRgn(CRgn* src);
    BOOL EqualRgn(CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT pt);
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT pt) const;
    BOOL RectInRegion(LPCRECT rect) const;
    int GetRegionData(LPRGNDATA data, int count) const;
};

// ---- device context --------------------------------------------------------------------------
class CDC {
public:
    // Both handle fields start null, and the pair is what SetAttribDC, SetOutputDC and their
    // Release counterparts act on.
    HDC m_hDC = nullptr;       // output context
    HDC m_hAttribDC = nullptr; // attribute context (the same handle here)
    // Read back through IsPrinting.
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Null-tolerant in the same way as CGdiObject's accessors: a null CDC pointer converts to a
    // null HDC.
    operator HDC() const { return vafx::IsLiveObject(this) ? m_hDC : nullptr; }
    HDC GetSafeHdc() const { return vafx::IsLiveObject(this) ? m_hDC : nullptr; }
    static CDC* FromHandle(HDC hdc);
    // Empty body, so it has no effect.
    static void DeleteTempMap() {}
    BOOL Attach(HDC hdc);
    HDC Detach();
    // Virtual, so a derived context can route attribute and output handles differently; the four
    // hooks go in set/release pairs.
    virtual void SetAttribDC(HDC hdc);
    virtual void SetOutputDC(HDC hdc);
    virtual void ReleaseAttribDC();
    virtual void ReleaseOutputDC();
    BOOL IsPrinting() const { return m_bPrinting; }

    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
    BOOL CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
    // `dc` is the context to be compatible with.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Layer-internal: draw on an image owned by someone else (a window's
    // backing store). Device pixel (0, 0) of this context is the image's pixel
    // `origin`; drawing is limited to `clip` (device coordinates) when given, and
    // always to the image. The image must be Format_RGB32, Format_ARGB32 or
    // Format_ARGB32_Premultiplied and outlive the attachment. The context acts as
    // a display context (compatible bitmaps are colour). Returns FALSE when the
    // object already holds a context or the image format is not supported.
    BOOL AttachImage(QImage* target, POINT origin = POINT{0, 0}, const RECT* clip = nullptr);
    // Deletes the context made by AttachImage and returns the image.
    QImage* DetachImage();
    // The union of the device rectangles touched since the last reset
    // (device coordinates of this context); FALSE when nothing was drawn.
    BOOL GetDrawnRect(LPRECT rect) const;
    // Starts a new accumulation for GetDrawnRect, which then returns FALSE until something is
    // drawn again.
    void ResetDrawnRect();

    // The int from SaveDC is the token that RestoreDC takes back.
    int SaveDC();
    BOOL RestoreDC(int savedDC);
    int GetDeviceCaps(int index) const;

    // ---- objects
    CGdiObject* SelectStockObject(int index);
    // Each overload returns the object previously selected of that kind, as a temporary wrapper.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    // Font selection is virtual, unlike the other SelectObject overloads, so a derived context can
    // react to font changes.
    virtual CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Selecting a region returns an int result instead of a previous object, since regions are not
    // swapped like pens or brushes.
    int SelectObject(CRgn* rgn);
    CGdiObject* SelectObject(CGdiObject* obj);
    // The raw-handle form deals only in HGDIOBJ and returns no wrapper.
    HGDIOBJ SelectObject(HGDIOBJ obj);
    CPalette* SelectPalette(CPalette* pal, BOOL forceBackground);
    UINT RealizePalette();
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;

    // ---- attributes
    COLORREF GetNearestColor(COLORREF color) const;
    // SetBkColor and SetTextColor are virtual and return the previous colour; their getters are
    // not virtual.
    virtual COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    virtual COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT pt);
    CPoint GetBrushOrg() const;

    // ---- coordinates
    virtual int SetMapMode(int mode);
    int GetMapMode() const;
    virtual CPoint SetViewportOrg(int x, int y);
    // The POINT and SIZE overloads of the coordinate setters sit beside the virtual int forms.
    CPoint SetViewportOrg(POINT pt);
    virtual CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    virtual CSize SetViewportExt(int x, int y);
    CSize SetViewportExt(SIZE size);
    virtual CSize ScaleViewportExt(int xn, int xd, int yn, int yd);
    CSize GetViewportExt() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT pt);
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    virtual CSize SetWindowExt(int x, int y);
    CSize SetWindowExt(SIZE size);
    virtual CSize ScaleWindowExt(int xn, int xd, int yn, int yd);
    CSize GetWindowExt() const;
    // `count` defaults to 1, so a single point can be converted by address.
    void DPtoLP(LPPOINT points, int count = 1) const;
    // Rectangle and size overloads convert in place, like the point forms.
    void DPtoLP(LPRECT rect) const;
    void DPtoLP(LPSIZE size) const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(LPSIZE size) const;
    // The HIMETRIC pairs convert sizes only, between device or logical units and HIMETRIC.
    void DPtoHIMETRIC(LPSIZE size) const;
    void HIMETRICtoDP(LPSIZE size) const;
    void LPtoHIMETRIC(LPSIZE size) const;
    void HIMETRICtoLP(LPSIZE size) const;

    // ---- clipping
    virtual int GetClipBox(LPRECT rect) const;
    virtual int SelectClipRgn(CRgn* rgn);
    int SelectClipRgn(CRgn* rgn, int mode);
    virtual int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    virtual int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    virtual int OffsetClipRgn(int dx, int dy);
    int OffsetClipRgn(SIZE size);
    virtual BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT pt) const;
    virtual BOOL RectVisible(LPCRECT rect) const;

    // ---- lines
    CPoint GetCurrentPosition() const;
    // MoveTo returns a CPoint, while LineTo returns BOOL.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT pt);
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt);
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);

    // ---- simple drawing
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT pt, HICON icon);
    // HBRUSH and CBrush* versions exist for each DrawState source type.
    BOOL DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    // No default brush here. Omitting the brush must pick the HBRUSH overload above; a second
    // default would make that call ambiguous.
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush);
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefixText = TRUE,
                   int textLen = 0, HBRUSH brush = nullptr);
    // prefixText, textLen and brush have no defaults for the same reason: a call without them
    // resolves only to the HBRUSH form.
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefixText, int textLen,
                   CBrush* brush);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
    // FillSolidRect and Draw3dRect take COLORREFs directly rather than brush objects.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);

    // ---- shapes
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT rect);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT rect, POINT pt);
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* rgn);
    BOOL PaintRgn(CRgn* rgn);

    // ---- bitmaps
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // `src` is the context copied from; `rop` is the raster operation.
    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT pt) const;
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT pt, COLORREF color);
    // SetPixelV reports only success, while SetPixel returns a colour.
    BOOL SetPixelV(int x, int y, COLORREF color);
    BOOL SetPixelV(POINT pt, COLORREF color);

    // ---- text
    virtual BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count,
                            LPINT dx);
    // Takes its length from the CString, so it has no count argument.
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
    virtual int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    // GetTextExtent measures with the attribute context and GetOutputTextExtent with the output
    // context; the same split applies to the metrics calls.
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(LPCTSTR text, int count) const;
    CSize GetOutputTextExtent(const CString& text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const;
    int GetTextFace(int count, LPTSTR face) const;
    // The CString overload fills `face` instead of a caller buffer.
    int GetTextFace(CString& face) const;
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const;

    // ---- printing
    int StartDoc(LPDOCINFO info);
    int StartDoc(LPCTSTR docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
};
