// Resources of the modules: the Win32/MFC entry points and the data the window and
// GDI modules read (dialog templates, strings, the files behind image resources).
//
// Modules. A module handle (HMODULE, HINSTANCE) is an address inside the image of the
// program or of a shared library; the functions here accept any such address. The
// program's handle is what GetModuleHandle(NULL) gives; a library's handle returned here
// is its load address (dladdr's dli_fbase). Each module carries the
// resources of the scripts embedded into it at build time (vornel_add_resources).
// Lookups with a NULL module search the resource chain: the module set with
// AfxSetResourceHandle (when one was set), then the program, then the shared libraries
// in the order they were loaded. Lookups with a module search that module only.
//
// Languages. A lookup without a language uses the calling thread's UI language
// (GetThreadUILanguage) and falls back to the same primary language, then to the
// neutral language, then to the resource in whatever language it exists.
#pragma once

#include "core/wintypes.h"
#include "ui/res/rcscript.h"
#include "ui/res/winstyles.h"

#include <string>

#ifndef ERROR_RESOURCE_LANG_NOT_FOUND
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#endif

// ---- Win32 / MFC -----------------------------------------------------------------

HMODULE GetModuleHandle(LPCSTR moduleName);  // NULL: the program

// Types and names are MAKEINTRESOURCE numbers or texts (any letter case; "#12" is 12).
// RT_ICON finds ICON resources as RT_GROUP_ICON does, RT_CURSOR as RT_GROUP_CURSOR.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) { return FindResource(module, name, type); }
// An explicit language (0: as FindResource): that language, the same primary language,
// then neutral; fails with ERROR_RESOURCE_LANG_NOT_FOUND otherwise.
HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language);
inline HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language)
{
    return FindResourceEx(module, type, name, language);
}
// The data of a found resource, valid while the module is loaded:
//   RT_BITMAP: the DIB (BITMAPINFOHEADER, palette, bits) without the BITMAPFILEHEADER;
//   RT_DIALOG: a `const vres::DialogTemplate`;
//   RT_VERSION: the version block in the Windows layout;
//   ICON and CURSOR resources: the .ico / .cur file as it is;
//   every other type: the file's bytes, or the inline data of the script.
HGLOBAL LoadResource(HMODULE module, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC res);
BOOL FreeResource(HGLOBAL data);  // nothing to free: FALSE, as Windows answers

// Copies string `id` (thread language) into `buffer`, at most size - 1 bytes and never
// a part of a UTF-8 sequence, with a terminating NUL; returns the bytes copied, 0 when
// the string does not exist.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    return LoadStringA(instance, id, buffer, size);
}

HINSTANCE AfxGetInstanceHandle();    // the program
HINSTANCE AfxGetResourceHandle();    // the program unless AfxSetResourceHandle chose another
void AfxSetResourceHandle(HINSTANCE instance);
// The module of the resource chain that holds resource `name` of `type`; the resource
// handle when none does.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

// ---- data for the layer ------------------------------------------------------------

namespace vres {

// Dialog template `name` (MAKEINTRESOURCE(id) or a text) in `module` (NULL: the chain)
// for `language` (0: the thread's). `foundIn` receives the module that holds it.
const DialogTemplate* FindDialog(HMODULE module, LPCSTR name, LANGID language = 0, HMODULE* foundIn = nullptr);

// String `id` in `module` (NULL: the chain) for `language` (0: the thread's); NULL when
// it does not exist.
const std::string* FindString(HMODULE module, UINT id, LANGID language = 0);

// The bytes of a resource's file as the script named it (a whole .bmp, .ico, .cur,
// .gif, database ...), or the inline data of a data resource.
struct FileBytes {
    const BYTE* data = nullptr;
    size_t size = 0;
    const char* fileName = "";  // the name the script gave the file ("res/logo.bmp"), "" for inline data
    explicit operator bool() const { return data != nullptr; }
};
FileBytes FindResourceFile(HMODULE module, LPCSTR name, LPCSTR type, LANGID language = 0,
                           HMODULE* foundIn = nullptr);
FileBytes GetResourceFile(HRSRC res);

}  // namespace vres
