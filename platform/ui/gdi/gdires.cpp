// The bytes behind image resources, from the resources module.
#include "ui/gdi/gdiint.h"

namespace vafx::gdi {

bool LoadResourceBytes(HINSTANCE inst, LPCSTR type, LPCSTR name, std::vector<BYTE>& out)
{
    (void)inst;
    (void)type;
    (void)name;
    out.clear();
    return false;
}

} // namespace vafx::gdi
