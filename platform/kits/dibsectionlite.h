// The device-independent bitmap kit: a copy of a bitmap in DIB form, kept at the
// bitmap's own depth (a monochrome bitmap stays one bit per pixel, with its black and
// white colour table), that can be saved as a ".bmp" file.
#pragma once

#include "core/core.h"
#include "ui/gdi/gdi.h"

#include <vector>

class CDIBSectionLite {
public:
    CDIBSectionLite();
    virtual ~CDIBSectionLite();
    CDIBSectionLite(const CDIBSectionLite&) = delete;
    CDIBSectionLite& operator=(const CDIBSectionLite&) = delete;

    // Takes a copy of the bitmap's pixels. A palette, when given, becomes the colour
    // table of an indexed copy; else the bitmap's own table (or the depth's default).
    BOOL SetBitmap(HBITMAP hBitmap, CPalette* pPalette = nullptr);
    // Writes the copy as a ".bmp" file (bottom-up rows, BITMAPINFOHEADER), replacing a
    // file of that name; FALSE when there is no copy or the file cannot be written whole.
    BOOL Save(LPCTSTR lpszFileName);
    void DeleteObject();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    BOOL IsValid() const { return m_nWidth > 0 && m_nHeight > 0; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    std::vector<RGBQUAD> m_colors;
    std::vector<BYTE> m_bits;  // bottom-up rows padded to 4 bytes
};
