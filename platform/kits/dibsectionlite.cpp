/*
 * Copies a bitmap into a private, bottom-up, row-padded pixel buffer with GetDIBits and writes
 * that copy as a ".bmp" through vafx::DibWriteFile. SetBitmap first asks only for the header,
 * picks a supported depth, and then fetches all rows and the colour table. A copy is kept only
 * when every row arrives. Save works only while IsValid holds, and DeleteObject resets the object
 * to that empty state.
 */
#include "kits/dibsectionlite.h"

CDIBSectionLite::CDIBSectionLite() {}
CDIBSectionLite::~CDIBSectionLite() { DeleteObject(); }

void CDIBSectionLite::DeleteObject()
{
    // A zero width makes IsValid false.
    m_nWidth = m_nHeight = m_nBitCount = 0;
    m_colors.clear();
    m_bits.clear();
}

BOOL CDIBSectionLite::SetBitmap(HBITMAP hBitmap, CPalette* pPalette)
{
    // The old copy is dropped first, so a failed SetBitmap leaves the object empty.
    DeleteObject();
    if (!hBitmap)
        return FALSE;
    struct {
        BITMAPINFOHEADER header;
        // Room for 256 entries, the largest table, used at 8 bits per pixel.
        RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc)
        return FALSE;
    BOOL ok = FALSE;
    // With null bits and biBitCount 0 from the zeroed struct, this call fills in only the header.
    if (::GetDIBits(dc, hBitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) &&
        info.header.biWidth > 0 && info.header.biHeight != 0) {
        int bitCount = info.header.biBitCount;
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
            bitCount = 24;
        const int width = info.header.biWidth;
        // A negative height marks top-down rows. A positive height is requested so that the rows
        // come bottom-up.
        const int height = info.header.biHeight < 0 ? -info.header.biHeight : info.header.biHeight;
        info.header.biBitCount = (WORD)bitCount;
        info.header.biHeight = height;  // bottom-up
        info.header.biCompression = BI_RGB;
        // The table has 2, 16 or 256 entries for 1, 4 or 8 bits, and none above 8.
        const size_t colors = bitCount <= 8 ? (size_t)1 << bitCount : 0;
        if (pPalette && colors) {
            PALETTEENTRY entries[256] = {};
            const UINT n = pPalette->GetPaletteEntries(0, (UINT)colors, entries);
            for (UINT i = 0; i < n; ++i)
                info.colors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        }
        // Example: 10 pixels at 24 bits are 30 bytes, padded to 32.
        const size_t stride = (size_t)vafx::DibStride(width, bitCount);
        m_bits.assign(stride * (size_t)height, 0);
        if (::GetDIBits(dc, hBitmap, 0, (UINT)height, m_bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                        DIB_RGB_COLORS) == height) {
            m_nWidth = width;
            m_nHeight = height;
            m_nBitCount = bitCount;
            m_colors.assign(info.colors, info.colors + colors);
            ok = TRUE;
        } else {
            m_bits.clear();
        }
    }
    ::DeleteDC(dc);
    return ok;
}

BOOL CDIBSectionLite::Save(LPCTSTR lpszFileName)
{
    if (!IsValid() || !lpszFileName)
        return FALSE;
    vafx::Dib dib;
    dib.width = m_nWidth;
    dib.height = m_nHeight;  // bottom-up
    dib.bitCount = m_nBitCount;
    dib.xPelsPerMeter = dib.yPelsPerMeter = 3780;  // 96 dots per inch
    dib.colors = m_colors;
    dib.bits = m_bits;
    const std::vector<BYTE> data = vafx::DibWriteFile(dib);

    // Written beside the name and put in place whole, where the rule for replacing a file
    // lets it (core/besidefile.h): what cannot be written leaves the name as it was.
    CReplacingFile file;
    if (!file.Open(lpszFileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return FALSE;
    try {
        file.Write(data.data(), (UINT)data.size());
        file.Close();
    } catch (CException* e) {
        // MFC exception objects are freed with Delete. Abort ends the failed file instead of
        // Close.
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}
