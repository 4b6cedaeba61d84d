// The modules' resources at run time: registration of embedded scripts, the resource
// chain, lookups by type, name and language, and the Win32/MFC entry points.
#include "ui/res/resembed.h"
#include "ui/res/resources.h"

#include "core/cstring.h"
#include "core/threadlang.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace vres {

namespace {

// The view of the embedded files that the reader had at build time.
class EmbeddedSource : public ScriptSource {
public:
    // Wraps the generated table without copying it, so the source is only valid while the module
    // that holds `s` stays loaded.
    explicit EmbeddedSource(const EmbeddedScript* s) : m_s(s) {}
    std::string MainKey() const override { return m_s->files[m_s->mainFile].key; }
    // Replays the resolutions the reader made at build time instead of searching any folder. A
    // link matches only when its use code (0 for Include, 1 for File), its name and its from-key
    // are all equal. The first matching link in table order wins. With no match the result is
    // empty, which the reader treats as a file that cannot be found.
    std::string Resolve(const std::string& name, const std::string& fromKey, Use use) override
    {
        for (size_t i = 0; i < m_s->linkCount; ++i) {
            const EmbeddedLink& l = m_s->links[i];
            if (l.use == (use == Use::Include ? 0 : 1) && name == l.name && fromKey == l.from)
                return m_s->files[l.file].key;
        }
        return {};
    }
    // Finds the file by exact key with a linear scan. `text` is set to a view straight into the
    // embedded bytes, so it stays valid for as long as the module's image does.
    bool Read(const std::string& key, std::string_view& text) override
    {
        for (size_t i = 0; i < m_s->fileCount; ++i) {
            const EmbeddedFile& f = m_s->files[i];
            if (key == f.key) {
                text = std::string_view(reinterpret_cast<const char*>(f.begin), (size_t)(f.end - f.begin));
                return true;
            }
        }
        return false;
    }

private:
    const EmbeddedScript* m_s;
};

// Declared ahead because Entry points back to the bundle that owns it.
struct Bundle;

// What an HRSRC points to.
struct Entry {
    // An HRSRC handed out by this file is the address of one Entry. FromHandle checks `magic`
    // before it trusts such a pointer.
    static constexpr uint32_t kMagic = 0x52535243;
    uint32_t magic = kMagic;
    Bundle* bundle = nullptr;
    bool dialog = false;
    int index = 0;
};

// The numeric RT_ types this file treats specially: the icon and cursor lookups, bitmap header
// stripping and the dialog template search.
constexpr uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtDialog = 5, kRtGroupCursor = 12,
                   kRtGroupIcon = 14;

// Builds one map key from both parts, joined by a newline. For example, type Id(2) with name
// "LOGO" gives "#2\nLOGO".
std::string TypeNameKey(const ResName& type, const ResName& name) { return type.Key() + '\n' + name.Key(); }

// The resources of one embedded script, read at first use.
struct Bundle {
    // The module's generated data. Files are read from here; the data itself is not copied.
    const EmbeddedScript* embedded = nullptr;
    HMODULE module = nullptr;
    std::once_flag once;
    ResourceScript script;
    // Several templates can share one name in different languages, so each key maps to all their
    // indexes in script order.
    std::unordered_map<std::string, std::vector<int>> dialogs;   // name key -> indexes
    std::unordered_map<uint16_t, std::vector<int>> strings;      // id -> indexes
    std::unordered_map<std::string, std::vector<int>> raws;      // type and name key -> indexes
    // Used only to choose the error code when a name is missing.
    std::unordered_set<std::string> types;                       // type keys present
    // These entries are sized once inside Load and never resized afterwards. That keeps the HRSRC
    // addresses that point into them stable for the bundle's lifetime.
    std::vector<Entry> dialogEntries, rawEntries;
    std::unordered_map<std::string, std::pair<const BYTE*, size_t>> files;

    void Load()
    {
        // call_once makes concurrent first lookups read the script only once. If the reader
        // throws, the lambda still returns normally. The bundle then stays empty for good and is
        // never read again, so every lookup in it misses.
        std::call_once(once, [this] {
            EmbeddedSource src(embedded);
            try {
                script = ReadScript(src);
            } catch (const ScriptError& e) {
                std::fprintf(stderr, "resources: %s\n", e.what());
                return;
            }
            // Maps each reader key to its embedded bytes, which is what File returns for a file
            // resource.
            for (size_t i = 0; i < embedded->fileCount; ++i) {
                const EmbeddedFile& f = embedded->files[i];
                files[f.key] = {f.begin, (size_t)(f.end - f.begin)};
            }
            dialogEntries.resize(script.dialogs.size());
            for (size_t i = 0; i < script.dialogs.size(); ++i) {
                dialogs[script.dialogs[i].name.Key()].push_back((int)i);
                dialogEntries[i].bundle = this;
                dialogEntries[i].dialog = true;
                dialogEntries[i].index = (int)i;
            }
            for (size_t i = 0; i < script.strings.size(); ++i)
                strings[script.strings[i].id].push_back((int)i);
            rawEntries.resize(script.raws.size());
            for (size_t i = 0; i < script.raws.size(); ++i) {
                raws[TypeNameKey(script.raws[i].type, script.raws[i].name)].push_back((int)i);
                // Fills `types` so FindIn can report that a type is present even when the name is
                // missing.
                types.insert(script.raws[i].type.Key());
                rawEntries[i].bundle = this;
                rawEntries[i].index = (int)i;
            }
        });
    }

    // The whole file behind raw resource `i` (or its inline data).
    FileBytes File(int i) const
    {
        const RawResource& r = script.raws[(size_t)i];
        FileBytes b;
        // Inline data, which is used when the resource names no file.
        if (r.file.empty()) {
            b.data = r.data.data();
            b.size = r.data.size();
            // An empty vector may give a null data pointer. The empty literal makes sure callers
            // still get a non-null pointer with size 0.
            if (!b.data)
                b.data = reinterpret_cast<const BYTE*>("");
            return b;
        }
        auto it = files.find(r.file);
        // A key with no embedded file gives back the default FileBytes.
        if (it == files.end())
            return b;
        b.data = it->second.first;
        b.size = it->second.second;
        // Points into the RawResource's string, so it stays valid only while the bundle lives.
        b.fileName = r.file.c_str();
        return b;
    }
};

// One Module per loaded object, found by dladdr's base address. `anchor` is the first registered
// script's address, and Search uses it to find the module's place in the load order.
struct Module {
    HMODULE handle = nullptr;
    const void* anchor = nullptr;
    int loadIndex = -1;  // position in the load order, -1 until known
    std::vector<std::unique_ptr<Bundle>> bundles;
};

// Guards `modules` and `ordered`. `ordered` is reset by each registration, because a new module
// must first be placed in the chain.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<Module>> modules;  // in chain order once `ordered`
    bool ordered = false;
};

Registry& Reg()
{
    static Registry* r = new Registry;  // outlives the unregistration of any module
    return *r;
}

// Set by AfxSetResourceHandle. While it is null, a chain search starts without a preferred module.
std::atomic<HINSTANCE> g_resourceHandle{nullptr};

// ---- loaded objects ------------------------------------------------------------

struct ObjectScan {
    // `counter` counts the objects visited before the match. For an address inside the third
    // object reported, `index` becomes 2.
    const void* address = nullptr;  // in: an address; out: index of its object
    int index = -1;
    int counter = 0;
};

// A dl_iterate_phdr callback. It tests the address against every PT_LOAD segment of the object.
// Returning 1 stops the iteration at the object that holds the address.
int ScanObject(dl_phdr_info* info, size_t, void* data)
{
    auto* scan = static_cast<ObjectScan*>(data);
    uintptr_t a = reinterpret_cast<uintptr_t>(scan->address);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (a >= start && a < start + ph.p_memsz) {
            scan->index = scan->counter;
            return 1;
        }
    }
    ++scan->counter;
    return 0;
}

// Position of the object holding `address` in the load order (the program is 0).
int LoadIndex(const void* address)
{
    ObjectScan scan;
    scan.address = address;
    dl_iterate_phdr(ScanObject, &scan);
    // An address in no object sorts after every object that was found.
    return scan.index < 0 ? 1 << 30 : scan.index;
}

HMODULE HandleOf(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info))
        return nullptr;
    // dli_fbase is the base address of the object that contains `address`.
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

// Always returns 1, so only the first object the loader reports is looked at. It stores the start
// of that object's first PT_LOAD segment; an object with no such segment leaves `data` unchanged.
int FirstSegment(dl_phdr_info* info, size_t, void* data)
{
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<const void**>(data) =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
        }
    return 1;
}

// Module handles given to us may be any address inside a module's image; inside, a
// module is known by its load address.
HMODULE Canonical(HMODULE h)
{
    // Null stays null. An address inside no loaded object is returned unchanged.
    if (!h)
        return nullptr;
    HMODULE base = HandleOf(h);
    return base ? base : h;
}

// The load address of the program.
HMODULE ProgramHandle()
{
    // Worked out once; the initialisation of a function-local static is thread-safe.
    static HMODULE handle = [] {
        const void* addr = nullptr;
        dl_iterate_phdr(FirstSegment, &addr);  // the program comes first
        return addr ? HandleOf(addr) : nullptr;
    }();
    return handle;
}

// The handle callers see for a module: the program's is what GetModuleHandle(NULL) gives.
HMODULE Public(HMODULE canonical)
{
    // Lets callers compare the result with GetModuleHandle(NULL) for the program, while libraries
    // keep their base address.
    return canonical == ProgramHandle() ? GetModuleHandle(nullptr) : canonical;
}

// ---- lookups -------------------------------------------------------------------

// The modules to search for `module` (NULL: the chain), with their bundles loaded.
std::vector<Module*> Search(HMODULE module)
{
    // The loader's lock (dladdr, dl_iterate_phdr) is never taken while holding ours: a
    // library being loaded registers its resources while the loader holds its lock.
    HMODULE first = Canonical(module ? module : g_resourceHandle.load());
    // Phase one copies the anchors under our lock. Phase two computes load indexes with the lock
    // released, because that calls into the loader. Phase three relocks, stores the indexes and
    // sorts.
    Registry& r = Reg();
    std::vector<const void*> anchors;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.ordered)
            for (const auto& m : r.modules)
                anchors.push_back(m->anchor);
    }
    std::vector<std::pair<const void*, int>> order;
    for (const void* a : anchors)
        order.emplace_back(a, LoadIndex(a));
    std::vector<Module*> out;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!order.empty()) {
            for (const auto& m : r.modules)
                for (const auto& o : order)
                    if (o.first == m->anchor)
                        m->loadIndex = o.second;
            // A stable sort keeps modules with equal indexes in registration order. A module
            // registered between the two locks keeps -1, so `ordered` stays false and the next
            // search sorts again.
            std::stable_sort(r.modules.begin(), r.modules.end(),
                             [](const auto& a, const auto& b) { return a->loadIndex < b->loadIndex; });
            r.ordered = std::all_of(r.modules.begin(), r.modules.end(), [](const auto& m) { return m->loadIndex >= 0; });
        }
        // The module asked for (or the resource handle) comes first. With an explicit module only
        // that one is searched. With NULL, every other module follows in load order. If both are
        // null, `first` is null and the whole chain is searched in order.
        if (first)
            for (const auto& m : r.modules)
                if (m->handle == first)
                    out.push_back(m.get());
        if (!module)
            for (const auto& m : r.modules)
                if (m->handle != first)
                    out.push_back(m.get());
    }
    // Bundles are read outside our lock, since reading a script can take a while.
    for (Module* m : out)
        for (const auto& b : m->bundles)
            b->Load();
    return out;
}

bool IsNeutral(LANGID l) { return PRIMARYLANGID(l) == LANG_NEUTRAL; }

// Picks among candidates by language: `want`, its primary language, neutral, and with
// `anyLanguage` the first one. -1 when none fits.
template <typename LangOf>
int PickLanguage(const std::vector<int>& cands, LANGID want, bool anyLanguage, LangOf langOf)
{
    // Each pass walks the candidates in script order. For example, with candidates in 0x0809 and
    // 0x0409 and a request for 0x0c09, no exact match exists. The second pass then takes 0x0809,
    // because all three share primary language 0x09.
    if (cands.empty())
        return -1;
    for (int i : cands)
        if (langOf(i) == want)
            return i;
    for (int i : cands)
        if (PRIMARYLANGID(langOf(i)) == PRIMARYLANGID(want))
            return i;
    for (int i : cands)
        if (IsNeutral(langOf(i)))
            return i;
    return anyLanguage ? cands.front() : -1;
}

struct Found {
    Bundle* bundle = nullptr;
    int index = -1;
    bool dialog = false;
    // The error reported when nothing at all was searched.
    DWORD error = ERROR_RESOURCE_DATA_NOT_FOUND;
};

// Finds a resource of a type (RT_DIALOG: the dialog templates) in the search modules.
Found FindIn(HMODULE module, const ResName& type, const ResName& name, LANGID language, bool anyLanguage)
{
    Found f;
    bool sawModule = false, sawType = false, sawName = false;
    // RT_DIALOG is answered from the parsed templates, never from `raws`.
    const bool dialog = type.IsId() && type.id == kRtDialog;
    std::vector<ResName> types{type};
    // The reader stores ICON and CURSOR under the group types, so a request for the single type
    // also tries its group.
    if (type.IsId() && type.id == kRtIcon)
        types.push_back(ResName::Id(kRtGroupIcon));
    if (type.IsId() && type.id == kRtCursor)
        types.push_back(ResName::Id(kRtGroupCursor));
    const std::string nameKey = name.Key();
    for (Module* m : Search(module)) {
        sawModule = true;
        for (const auto& b : m->bundles) {
            if (dialog) {
                sawType = sawType || !b->script.dialogs.empty();
                auto it = b->dialogs.find(nameKey);
                if (it == b->dialogs.end())
                    continue;
                sawName = true;
                int i = PickLanguage(it->second, language, anyLanguage,
                                     [&](int k) { return b->script.dialogs[(size_t)k].language; });
                if (i >= 0) {
                    f.bundle = b.get();
                    f.index = i;
                    f.dialog = true;
                    return f;
                }
                // A name present in no fitting language goes on to later bundles and modules
                // rather than failing at once.
                continue;
            }
            for (const ResName& t : types) {
                sawType = sawType || b->types.count(t.Key()) != 0;
                auto it = b->raws.find(TypeNameKey(t, name));
                if (it == b->raws.end())
                    continue;
                sawName = true;
                int i = PickLanguage(it->second, language, anyLanguage,
                                     [&](int k) { return b->script.raws[(size_t)k].language; });
                if (i >= 0) {
                    f.bundle = b.get();
                    f.index = i;
                    return f;
                }
            }
        }
    }
    // Reports the most specific miss: the name was seen but not the language, else the type was
    // seen but not the name, else modules were searched without the type.
    f.error = sawName ? ERROR_RESOURCE_LANG_NOT_FOUND
              : sawType ? ERROR_RESOURCE_NAME_NOT_FOUND
              : sawModule ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND;
    return f;
}

HRSRC ToHandle(const Found& f)
{
    if (!f.bundle) {
        SetLastError(f.error);
        return nullptr;
    }
    // The handle stays valid only until the script's bundle is unregistered.
    Entry& e = f.dialog ? f.bundle->dialogEntries[(size_t)f.index] : f.bundle->rawEntries[(size_t)f.index];
    return reinterpret_cast<HRSRC>(&e);
}

const Entry* FromHandle(HRSRC res)
{
    const Entry* e = reinterpret_cast<const Entry*>(res);
    // A null handle, or one whose first word is not the magic, is rejected.
    if (!e || e->magic != Entry::kMagic)
        return nullptr;
    return e;
}

// The data LoadResource gives for an entry.
FileBytes EntryData(const Entry* e)
{
    FileBytes b;
    if (e->dialog) {
        // A dialog yields the address and size of the parsed DialogTemplate object, not a Windows
        // byte layout.
        b.data = reinterpret_cast<const BYTE*>(&e->bundle->script.dialogs[(size_t)e->index]);
        b.size = sizeof(DialogTemplate);
        return b;
    }
    b = e->bundle->File(e->index);
    const RawResource& r = e->bundle->script.raws[(size_t)e->index];
    // A bitmap file starts with the 14-byte BITMAPFILEHEADER ("BM"). Skipping it leaves the data
    // starting at the info header, as RT_BITMAP data does in a Windows module. A 1000-byte .bmp
    // gives 986 bytes.
    if (r.type.IsId() && r.type.id == kRtBitmap && !r.file.empty() && b.size >= 14 && b.data[0] == 'B' &&
        b.data[1] == 'M') {
        b.data += 14;
        b.size -= 14;
    }
    return b;
}

// 0 means the calling thread's UI language.
LANGID ThreadLanguage(LANGID given) { return given ? given : GetThreadUILanguage(); }

// Searches the whole chain (null module) in the thread's language.
BOOL LoadStringForCString(UINT id, CString& out)
{
    const std::string* s = FindString(nullptr, id);
    if (!s)
        return FALSE;
    out = CString(*s);
    return TRUE;
}

// CString::LoadString reads the chain from the start of the program.
[[maybe_unused]] const bool g_loaderInstalled = (SetStringLoader(LoadStringForCString), true);

}  // namespace

// ---- registration ------------------------------------------------------------------

void RegisterScript(const EmbeddedScript* script)
{
    // Null scripts, and scripts of another embed format, are ignored.
    if (!script || script->format != kEmbedFormat)
        return;
    // Keyed by the base of the object that holds the script data, so every script linked into one
    // library shares a Module.
    HMODULE handle = HandleOf(script);
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    Module* m = nullptr;
    for (const auto& x : r.modules)
        if (x->handle == handle)
            m = x.get();
    if (!m) {
        r.modules.push_back(std::make_unique<Module>());
        m = r.modules.back().get();
        m->handle = handle;
        m->anchor = script;
    }
    auto b = std::make_unique<Bundle>();
    b->embedded = script;
    b->module = handle;
    m->bundles.push_back(std::move(b));
    // A new module may belong anywhere in the load order.
    r.ordered = false;
}

// After this, pointers and handles into the script's bundle must no longer be used. Each bundle
// built from `script` is removed. The first module left with no bundles is erased and the scan
// stops there.
void UnregisterScript(const EmbeddedScript* script)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.modules.begin(); it != r.modules.end(); ++it) {
        auto& bundles = (*it)->bundles;
        bundles.erase(std::remove_if(bundles.begin(), bundles.end(),
                                     [&](const auto& b) { return b->embedded == script; }),
                      bundles.end());
        if (bundles.empty()) {
            r.modules.erase(it);
            return;
        }
    }
}

// ---- data for the layer --------------------------------------------------------------

const DialogTemplate* FindDialog(HMODULE module, LPCSTR name, LANGID language, HMODULE* foundIn)
{
    // Dialogs fall back to any language, so a name present only in other languages still gives a
    // template.
    Found f = FindIn(module, ResName::Id(kRtDialog), ResName::FromParam(name), ThreadLanguage(language), true);
    if (!f.bundle) {
        SetLastError(f.error);
        return nullptr;
    }
    if (foundIn)
        *foundIn = Public(f.bundle->module);
    // Owned by the bundle, so valid until the script is unregistered.
    return &f.bundle->script.dialogs[(size_t)f.index];
}

const std::string* FindString(HMODULE module, UINT id, LANGID language)
{
    LANGID want = ThreadLanguage(language);
    bool sawModule = false, sawStrings = false;
    for (Module* m : Search(module)) {
        sawModule = true;
        for (const auto& b : m->bundles) {
            sawStrings = sawStrings || !b->script.strings.empty();
            // Only the low 16 bits of `id` are used. For example, 65537 looks up string 1.
            auto it = b->strings.find((uint16_t)id);
            if (it == b->strings.end())
                continue;
            int i = PickLanguage(it->second, want, true, [&](int k) { return b->script.strings[(size_t)k].language; });
            if (i >= 0)
                return &b->script.strings[(size_t)i].text;
        }
    }
    // Unlike FindIn there is no language-miss error, because the any-language fallback always
    // picks a candidate once an id is found.
    SetLastError(sawStrings ? ERROR_RESOURCE_NAME_NOT_FOUND
                 : sawModule ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

FileBytes FindResourceFile(HMODULE module, LPCSTR name, LPCSTR type, LANGID language, HMODULE* foundIn)
{
    Found f = FindIn(module, ResName::FromParam(type), ResName::FromParam(name), ThreadLanguage(language), true);
    // A dialog match has no file, so it gives an empty result.
    if (!f.bundle || f.dialog) {
        SetLastError(f.error);
        return {};
    }
    if (foundIn)
        *foundIn = Public(f.bundle->module);
    return f.bundle->File(f.index);
}

// Unlike LoadResource, this returns the whole file, bitmap header included.
FileBytes GetResourceFile(HRSRC res)
{
    const Entry* e = FromHandle(res);
    if (!e || e->dialog) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    return e->bundle->File(e->index);
}

}  // namespace vres

// ---- Win32 / MFC ---------------------------------------------------------------------

using namespace vres;

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type)
{
    // Reorders to FindResourceEx's parameters: type before name.
    return FindResourceEx(module, type, name, 0);
}

HRSRC FindResourceEx(HMODULE module, LPCSTR type, LPCSTR name, WORD language)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Language 0 means the thread's UI language with fallback to any language. A nonzero language
    // accepts only an exact, same-primary or neutral match.
    return ToHandle(FindIn(module, ResName::FromParam(type), ResName::FromParam(name),
                           language ? language : GetThreadUILanguage(), language == 0));
}

// The module argument is ignored; the handle alone says where the data is. The result points
// straight at the resource data, which is why LockResource returns it unchanged.
HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    const Entry* e = FromHandle(res);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return const_cast<BYTE*>(EntryData(e).data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC res)
{
    const Entry* e = FromHandle(res);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The same size that LoadResource's data has, after bitmap header stripping.
    return (DWORD)EntryData(e).size;
}

// Nothing is allocated by LoadResource, so there is nothing to free.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string* s = FindString(instance, id);
    if (!s) {
        buffer[0] = 0;
        return 0;
    }
    // Keeps room for the terminator and counts bytes, not characters.
    size_t n = std::min(s->size(), (size_t)size - 1);
    // For example, with size 4 and text "abé" (61 62 C3 A9), n starts at 3. Byte A9 is a
    // continuation byte, so n drops to 2 and "ab" is copied.
    if (n < s->size())  // never end inside a UTF-8 sequence
        while (n > 0 && ((unsigned char)(*s)[n] & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, s->data(), n);
    buffer[n] = 0;
    return (int)n;
}

// Always the program, even when the resource handle points elsewhere.
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandle(nullptr); }

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE h = g_resourceHandle.load();
    return h ? h : GetModuleHandle(nullptr);
}

// Read by Search on each lookup with a null module, so the chain's first module changes at once.
void AfxSetResourceHandle(HINSTANCE instance) { g_resourceHandle.store(instance); }

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type)
{
    HMODULE found = nullptr;
    // A type pointer with no bits above the low 16 is an integer type (MAKEINTRESOURCE). Type 5
    // sends the lookup to the dialog templates.
    if (type && (reinterpret_cast<uintptr_t>(type) >> 16) == 0 && reinterpret_cast<uintptr_t>(type) == kRtDialog) {
        if (FindDialog(nullptr, name, 0, &found))
            return found;
    } else if (name && type && FindResourceFile(nullptr, name, type, 0, &found)) {
        return found;
    }
    // When nothing is found, the current resource handle is returned as the fallback.
    return AfxGetResourceHandle();
}
