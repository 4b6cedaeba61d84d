// A shared library with resources of its own, loaded by the test program.
#include <dlfcn.h>

extern "C" const void* TestResLibraryBase()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<const void*>(&TestResLibraryBase), &info))
        return nullptr;
    return info.dli_fbase;
}
