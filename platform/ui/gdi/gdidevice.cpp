// Contexts on images owned by others (window backing stores), the display
// context, and printer contexts over a PrintTarget.
#include "ui/gdi/gdiint.h"

using namespace vafx;
using namespace vafx::gdi;

namespace vafx {

// Only 32-bit formats pass, since drawing writes whole QRgb pixels; a null image is refused too.
static bool SupportedFormat(const QImage* img)
{
    if (!img)
        return false;
    QImage::Format f = img->format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The DC only points at target and never copies it. origin and the optional clip are stored with
// it, so the image has to outlive the DC.
HDC CreateImageDC(QImage* target, QPoint origin, const QRect* clip)
{
    if (!SupportedFormat(target))
        return nullptr;
    // An unsupported or null image returns before any DC is made, so no handle leaks.
    DC* dc = NewDC(DC::Image);
    dc->ext = target;
    dc->extOrigin = origin;
    if (clip) {
        dc->hasExtClip = true;
        dc->extClip = *clip;
    }
    return dc->handle();
}

QImage* ImageOfDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    // Non-image DCs and unknown handles give null rather than another DC's image.
    return dc && dc->type == DC::Image ? dc->ext : nullptr;
}

QRect DrawnRect(HDC hdc)
{
    DC* dc = ToDC(hdc);
    // An unknown handle gives an empty rectangle.
    return dc ? dc->drawn : QRect();
}

// Clears the accumulated drawn area, so a later DrawnRect shows only what was drawn after this
// call.
void ResetDrawnRect(HDC hdc)
{
    if (DC* dc = ToDC(hdc))
        dc->drawn = QRect();
}

HDC CreateDisplayDC() { return NewDC(DC::Display)->handle(); }

// The DC takes the target through print.reset, so it is owned by the DC from then on. A null
// target yields no DC.
HDC CreatePrintDC(PrintTarget* target)
{
    if (!target)
        return nullptr;
    DC* dc = NewDC(DC::Printer);
    dc->print.reset(target);
    return dc->handle();
}

} // namespace vafx

// ---- printing ------------------------------------------------------------------------------------

static DC* PrinterDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    // Accepts only printer DCs that still have a target; every printing call below fails with 0
    // otherwise.
    return dc && dc->type == DC::Printer && dc->print ? dc : nullptr;
}

// Printing follows StartDoc, then StartPage and EndPage for each page, then EndDoc or AbortDoc. A
// second StartDoc while a document is open fails.
int StartDoc(HDC hdc, const DOCINFO* info)
{
    DC* dc = PrinterDC(hdc);
    if (!dc || dc->inDoc)
        return 0;
    if (!dc->print->StartDoc(info && info->lpszDocName ? info->lpszDocName : ""))
        return 0;
    dc->inDoc = true;
    return 1;
}

// Each page is a fresh RGB32 image of the target's PageSize, filled white. It fails outside a
// document, while a page is already open, or when the image cannot be allocated.
int StartPage(HDC hdc)
{
    DC* dc = PrinterDC(hdc);
    if (!dc || !dc->inDoc || dc->inPage)
        return 0;
    QSize size = dc->print->PageSize();
    dc->page = QImage(size, QImage::Format_RGB32);
    if (dc->page.isNull())
        return 0;
    dc->page.fill(0xFFFFFFFFu);
    dc->inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    DC* dc = PrinterDC(hdc);
    if (!dc || !dc->inPage)
        return 0;
    // The page is dropped and inPage cleared even when PrintPage fails, so a new StartPage is
    // possible afterwards.
    bool ok = dc->print->PrintPage(dc->page);
    dc->inPage = false;
    dc->page = QImage();
    return ok ? 1 : 0;
}

int EndDoc(HDC hdc)
{
    DC* dc = PrinterDC(hdc);
    if (!dc || !dc->inDoc)
        return 0;
    // An open page is printed first; its result does not change EndDoc's return value.
    if (dc->inPage)
        EndPage(hdc);
    dc->inDoc = false;
    return dc->print->EndDoc() ? 1 : 0;
}

// The open page is discarded unprinted, and both flags are cleared.
int AbortDoc(HDC hdc)
{
    DC* dc = PrinterDC(hdc);
    if (!dc || !dc->inDoc)
        return 0;
    dc->print->AbortDoc();
    dc->inDoc = dc->inPage = false;
    dc->page = QImage();
    return 1;
}
