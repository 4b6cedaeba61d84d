// The bytes behind image resources, from the resources module.
#include "ui/gdi/gdiint.h"
#include "ui/res/res.h"

namespace vafx::gdi {

// A NULL module searches the resource chain. Bitmaps come as the whole .bmp
// file (or a packed DIB), icons and cursors as the .ico / .cur file.
bool LoadResourceBytes(HINSTANCE inst, LPCSTR type, LPCSTR name, std::vector<BYTE>& out)
{
    out.clear();
    if (!name)
        return false;
    vres::FileBytes f = vres::FindResourceFile(inst, name, type);
    if (!f || f.size == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    out.assign(f.data, f.data + f.size);
    return true;
}

} // namespace vafx::gdi
