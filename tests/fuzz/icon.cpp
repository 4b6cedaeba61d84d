// Icon and cursor files (.ico, .cur), read from a file as the programs load them.
#include "fuzz_support.h"

#include "ui/gdi/gdi.h"

// Starts the windowless Qt application once, before any input is run, since this drawing code
// needs it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file per process, overwritten by each input, because LoadImage reads from a path here.
    static const std::string path = FuzzScratchFolder() + "input.ico";
    if (!FuzzWriteFile(path, data, size))
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    // A 40 by 40 target, so the 32 by 32 draw at (2,2) stays inside it.
    HBITMAP bmp = CreateBitmap(40, 40, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // Each file is read as an icon and as a cursor, at three requested sizes.
    for (UINT type : {IMAGE_ICON, IMAGE_CURSOR})
        for (int side : {0, 16, 48}) {
            HICON icon = (HICON)LoadImage(nullptr, path.c_str(), type, side, side, LR_LOADFROMFILE);
            if (!icon)
                continue;
            DrawIconEx(dc, 2, 2, icon, 32, 32, 0, nullptr, DI_NORMAL);
            DestroyIcon(icon);
        }
    // The old object is selected back first, so the bitmap is no longer selected when it is
    // deleted.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return 0;
}
