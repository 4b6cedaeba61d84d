// Layer-internal bridge between the drawing objects and Qt (for the windows
// module and the kits; program code never includes this header).
//
// Coordinates are screen pixels (Qt's high-DPI scaling is off). Colour surfaces
// are QImage::Format_RGB32; COLORREF is 0x00BBGGRR, QRgb 0xAARRGGBB.
#pragma once

#include "ui/gdi/afxgdi.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace vafx {

// ---- colours
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// ---- bitmaps
// A copy of the bitmap's pixels as Format_RGB32 (monochrome: black and white).
QImage BitmapToImage(HBITMAP bitmap);
QPixmap BitmapToPixmap(HBITMAP bitmap);
// A new 32-bit colour bitmap holding the image (alpha is dropped).
HBITMAP BitmapFromImage(const QImage& image);
// Direct access to the drawing surface of a bitmap (Format_RGB32, owned by the
// bitmap); NULL for an invalid handle. Write only black and white into a
// monochrome bitmap. Call BitmapChanged after writing into a DIB section.
QImage* BitmapSurface(HBITMAP bitmap);
void BitmapChanged(HBITMAP bitmap);

// ---- icons and cursors
// The icon drawn at cx x cy (0 = its own size) as Format_ARGB32 with transparency.
QImage IconToImage(HICON icon, int cx = 0, int cy = 0);
QPixmap IconToPixmap(HICON icon, int cx = 0, int cy = 0);
// Every size the icon was loaded with (a resource icon keeps its whole family).
QIcon IconToQIcon(HICON icon);
// A new icon (or cursor, with its hot spot) from an image with alpha.
HICON IconFromImage(const QImage& image, bool isIcon = true, QPoint hotspot = QPoint());
// The Qt cursor for a cursor handle: a standard shape for the IDC_ cursors,
// a pixmap cursor with its hot spot otherwise; Qt::ArrowCursor for NULL.
QCursor CursorToQCursor(HCURSOR cursor);
// The standard shape of an IDC_ cursor (a Qt::CursorShape value), -1 for others.
int CursorShape(HCURSOR cursor);

// ---- fonts
// The Qt font for a LOGFONT: pixel sized (lfHeight < 0: character height,
// > 0: cell height, 0: the default 16-pixel cell), Windows face names mapped to
// the installed Liberation faces.
QFont LogFontToQFont(const LOGFONT& lf);
QFont FontToQFont(HFONT font);
// The LOGFONT describing a Qt font (negative lfHeight = its pixel size).
void LogFontFromQFont(const QFont& font, LOGFONT* lf);
// The installed family a Windows face name is drawn with.
QString MapFaceName(const char* face, BYTE pitchAndFamily = 0);

// ---- regions
// The area of a region handle (empty for an invalid handle).
QRegion RegionToQRegion(HRGN rgn);

// ---- device contexts
// A display context drawing on an image owned by the caller (see CDC::AttachImage).
HDC CreateImageDC(QImage* target, QPoint origin = QPoint(0, 0), const QRect* clip = nullptr);
// The image of a context made by CreateImageDC (NULL for other contexts).
QImage* ImageOfDC(HDC hdc);
// The drawn area of a context in its device coordinates (empty when nothing was drawn).
QRect DrawnRect(HDC hdc);
void ResetDrawnRect(HDC hdc);
// A display context with no surface of its own (the screen's context: its
// compatible bitmaps are colour; drawing on it is discarded).
HDC CreateDisplayDC();

// Printing: the windows module implements a target over QPrinter; a print
// context draws each page on a white page image of PageSize() pixels (one
// image pixel per printer pixel at Dpi()) and hands it over at EndPage.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual bool StartDoc(const char* docName) = 0;
    virtual bool PrintPage(const QImage& page) = 0;
    virtual bool EndDoc() = 0;
    virtual void AbortDoc() = 0;
    virtual QSize PageSize() const = 0;        // printable area in printer pixels
    virtual QSize PaperSize() const = 0;       // whole sheet in printer pixels
    virtual QPoint PrintableOffset() const = 0; // printable area's corner on the sheet
    virtual int Dpi() const = 0;
};
// A printer context; it owns `target` and deletes it in DeleteDC.
HDC CreatePrintDC(PrintTarget* target);

} // namespace vafx
