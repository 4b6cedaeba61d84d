// Image lists (see imagelist.h).
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/gdi/gdiqt.h"

#include <QPainter>

#include <map>
#include <vector>

// An HIMAGELIST is a pointer to this struct; every image is stored at exactly cx by cy.
struct ImageListData {
    int cx = 0;
    int cy = 0;
    std::vector<QImage> images;  // ARGB, cx x cy each
};

namespace {

ImageListData* L(HIMAGELIST himl) { return reinterpret_cast<ImageListData*>(himl); }

// Cuts `image` into pieces of the list's size, left to right.
int AddImages(ImageListData* l, QImage image)
{
    // Returns -1 for a null list, a null image or a list without a positive size.
    if (!l || image.isNull() || l->cx <= 0 || l->cy <= 0) return -1;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int first = (int)l->images.size();
    // A strip is cut into width / cx pieces, at least one. An 80-wide strip at cx 16 gives 5
    // images; an 85-wide strip also gives 5, dropping the last 5 columns. A 10-wide image gives
    // one piece padded with transparency.
    const int count = std::max(image.width() / l->cx, 1);
    for (int i = 0; i < count; ++i) {
        QImage piece(l->cx, l->cy, QImage::Format_ARGB32);
        piece.fill(Qt::transparent);
        QPainter p(&piece);
        p.drawImage(0, 0, image, i * l->cx, 0, l->cx, l->cy);
        p.end();
        l->images.push_back(piece);
    }
    // The result is the index of the first piece added, so a caller can address the whole strip
    // from it.
    return first;
}

} // namespace

// The colour flags, initial count and grow count are ignored; only the size matters.
HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* l = new ImageListData;
    l->cx = cx;
    l->cy = cy;
    return reinterpret_cast<HIMAGELIST>(l);
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    if (!himl) return FALSE;
    // Only frees the data. The CImageList map entry is dropped by CImageList::DeleteImageList, not
    // here.
    delete L(himl);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return himl ? (int)L(himl)->images.size() : 0; }

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP bitmap, COLORREF mask)
{
    // Pixels whose RGB equals the mask colour become fully transparent (0), whatever their alpha.
    QImage image = vafx::BitmapToImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF)) line[x] = 0;
    }
    return AddImages(L(himl), image);
}

int ImageList_Add(HIMAGELIST himl, HBITMAP bitmap, HBITMAP mask)
{
    QImage image = vafx::BitmapToImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    if (mask) {
        // Where the mask is white the image is transparent.
        QImage m = vafx::BitmapToImage(mask).convertToFormat(QImage::Format_RGB32);
        // Only the area covered by both image and mask is tested; a mask pixel with grey value
        // above 127 counts as white.
        for (int y = 0; y < image.height() && y < m.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            auto* ml = reinterpret_cast<const QRgb*>(m.constScanLine(y));
            for (int x = 0; x < image.width() && x < m.width(); ++x)
                if (qGray(ml[x]) > 127) line[x] = 0;
        }
    }
    return AddImages(L(himl), image);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon)
{
    if (!himl || !icon) return -1;
    QImage image = vafx::IconToImage(icon, L(himl)->cx, L(himl)->cy).convertToFormat(QImage::Format_ARGB32);
    // Index -1 appends the icon as a new image; any other index must already exist and is replaced
    // in place.
    if (i == -1) return AddImages(L(himl), image);
    if (i < 0 || i >= (int)L(himl)->images.size()) return -1;
    // Replacements are scaled to the list's size so the fixed-size rule holds.
    L(himl)->images[(size_t)i] = image.scaled(L(himl)->cx, L(himl)->cy);
    return i;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    if (!himl) return FALSE;
    // Index -1 clears the whole list. Removing one image shifts later indices down by one.
    if (i == -1) {
        L(himl)->images.clear();
        return TRUE;
    }
    if (i < 0 || i >= (int)L(himl)->images.size()) return FALSE;
    L(himl)->images.erase(L(himl)->images.begin() + i);
    return TRUE;
}

// The style argument is ignored.
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT)
{
    if (!himl || i < 0 || i >= (int)L(himl)->images.size() || !hdc) return FALSE;
    const QImage& image = L(himl)->images[(size_t)i];
    // Drawn through a bitmap so that the context's mapping and clipping apply.
    HDC mem = ::CreateCompatibleDC(hdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(hdc, L(himl)->cx, L(himl)->cy);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, L(himl)->cx, L(himl)->cy, hdc, x, y, SRCCOPY);
    // If the bitmap exposes no surface, the unchanged background is copied back and nothing
    // visible is drawn.
    if (QImage* surface = vafx::BitmapSurface(bmp)) {
        QPainter p(surface);
        p.drawImage(0, 0, image);
        p.end();
        vafx::BitmapChanged(bmp);
    }
    ::BitBlt(hdc, x, y, L(himl)->cx, L(himl)->cy, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    if (!himl) return FALSE;
    if (cx) *cx = L(himl)->cx;
    if (cy) *cy = L(himl)->cy;
    return TRUE;
}

namespace vafx {

// The image of a list for a list view's item, null when there is none.
QImage ImageListImage(HIMAGELIST himl, int i)
{
    if (!himl || i < 0 || i >= (int)L(himl)->images.size()) return QImage();
    return L(himl)->images[(size_t)i];
}

// Maps a handle to the CImageList object that owns it, so code holding only a handle can get back
// to the object.
static std::map<HIMAGELIST, CImageList*>& ImageListObjects()
{
    static std::map<HIMAGELIST, CImageList*> objects;
    return objects;
}

void RememberImageListObject(CImageList* list)
{
    // Ignores objects without a handle. Remembering a second object for the same handle replaces
    // the first.
    if (list && list->GetSafeHandle()) ImageListObjects()[list->GetSafeHandle()] = list;
}

CImageList* ImageListObject(HIMAGELIST himl)
{
    // A null handle or an unknown handle yields nullptr.
    auto found = himl ? ImageListObjects().find(himl) : ImageListObjects().end();
    return found != ImageListObjects().end() ? found->second : nullptr;
}

} // namespace vafx

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    // Re-creating first destroys any previous list and removes its map entry.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, nFlags, nInitial, nGrow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nBitmapID)) return FALSE;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // Image height comes from the bitmap and width from cx, so the bitmap is read as a strip of
    // cx-wide images.
    if (!Create(cx, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, nGrow)) return FALSE;
    return Add(&bitmap, crMask) >= 0;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList) return FALSE;
    // A control still holding the handle no longer leads back to this object.
    auto known = vafx::ImageListObjects().find(m_hImageList);
    // The entry is erased only when it names this object, so another object remembered for the
    // same handle keeps its link.
    if (known != vafx::ImageListObjects().end() && known->second == this) vafx::ImageListObjects().erase(known);
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    // A null bitmap gives -1. Pixels of crMask's colour become transparent.
    return pbmImage ? ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask) : -1;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    return pbmImage ? ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(),
                                    pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr)
                    : -1;
}

// -1 tells ImageList_ReplaceIcon to append the icon rather than replace one.
int CImageList::Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    // A null DC gives FALSE without drawing.
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
