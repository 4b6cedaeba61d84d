// Small fixtures shared by the drawing tests.
#pragma once

#include "ui/gdi/gdi.h"
#include "ui/gdi/gdiqt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A memory context holding its own bitmap (colour 32-bit, or monochrome).
struct MemDC {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    MemDC(int w, int h, bool mono = false)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
        old = SelectObject(dc, bmp);
    }
    ~MemDC()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    void Fill(COLORREF c)
    {
        BITMAP bm{};
        GetObject(bmp, sizeof(bm), &bm);
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, bm.bmWidth, bm.bmHeight};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// A temporary file path under the test's scratch folder.
std::string TempPath(const char* name);
