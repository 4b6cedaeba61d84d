// The resource-script reader: what a script holds once read (dialog templates,
// string tables, file and data resources, version blocks) and the reader itself.
//
// The reader is plain C++ (no Qt, no layer services): the build's generator uses it
// to check a script and collect the files it needs, and the layer uses it at run
// time on the copies embedded in a module.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vres {

using LangId = uint16_t;

// A resource name or type: a number (`id`, when `text` is empty) or a text. Texts are
// kept in upper case, as the resource compiler stores them; a text "#123" names the
// number 123.
struct ResName {
    uint16_t id = 0;
    std::string text;

    bool IsId() const { return text.empty(); }
    static ResName Id(uint16_t n) { ResName r; r.id = n; return r; }
    static ResName Text(std::string_view s);  // upper-cases; "#123" becomes Id(123)
    // The name given to a Win32 call: MAKEINTRESOURCE(n) or a text.
    static ResName FromParam(const char* p);
    // A key that orders and compares names: "#<id>" or the text.
    std::string Key() const;
    bool operator==(const ResName& o) const { return id == o.id && text == o.text; }
};

// One control of a dialog template, in the order of the script.
struct DialogControl {
    // Window class: "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" for the
    // predefined classes (any spelling in the script is normalised to these), otherwise
    // the class text as written ("msctls_progress32", "SysListView32", a custom name).
    std::string className;
    std::string text;           // UTF-8 caption; empty when `textIsResource`
    bool textIsResource = false;
    ResName textResource;       // ICON controls and numeric texts: the image resource named
    int id = 0;                 // IDC_STATIC is -1
    std::string idSymbol;       // the name the script gave the id, if any
    int line = 0;               // of the control statement, in the dialog's file
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;         // defaults of the statement applied (WS_CHILD | WS_VISIBLE ...)
    uint32_t exStyle = 0;
    uint32_t helpId = 0;
};

// A dialog template (DIALOG or DIALOGEX).
struct DialogTemplate {
    ResName name;
    std::string symbol;         // the name the script gave the dialog's id, if any
    std::string file;           // key of the file that holds it, and its line
    int line = 0;
    LangId language = 0;
    bool extended = false;      // DIALOGEX
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t helpId = 0;
    std::string caption;        // UTF-8
    std::string fontFace;       // empty without a FONT statement
    int fontSize = 0;           // points
    int fontWeight = 0;         // 0 when not given (normal)
    bool fontItalic = false;
    int fontCharset = 1;        // DEFAULT_CHARSET when not given
    std::string className;      // CLASS statement; empty for the dialog class
    ResName menu;               // MENU statement (kept, not used by the layer)
    std::vector<DialogControl> controls;
};

// One string of a string table.
struct StringResource {
    uint16_t id = 0;
    LangId language = 0;
    std::string text;           // UTF-8
};

// A resource made of bytes: a file the script names (BITMAP, ICON, CURSOR, FONT, HTML,
// RCDATA, AVI, custom types such as DATABASE), inline data of RCDATA or custom types,
// and the binary block of a VERSIONINFO (type RT_VERSION).
struct RawResource {
    ResName type;               // ICON is kept as RT_GROUP_ICON (14), CURSOR as RT_GROUP_CURSOR (12)
    ResName name;
    LangId language = 0;
    std::string file;           // key of the named file (see ScriptSource); empty for inline data
    std::vector<uint8_t> data;  // inline data
};

// A script once read.
struct ResourceScript {
    std::vector<DialogTemplate> dialogs;
    std::vector<StringResource> strings;
    std::vector<RawResource> raws;
    // The first VERSIONINFO of the script, as an index into `raws`, or -1.
    int firstVersion = -1;
};

// A read error: "<file>:<line>: <message>" in what().
class ScriptError : public std::runtime_error {
public:
    ScriptError(const std::string& file, int line, const std::string& message);
    std::string file;
    int line;
    std::string message;
};

// Where the reader finds the script and what it names. Files are known by keys
// (strings the source chooses); the reader passes them back to the source.
class ScriptSource {
public:
    enum class Use { Include, File };
    virtual ~ScriptSource() = default;
    // The main script's key.
    virtual std::string MainKey() const = 0;
    // The key of file `name` (separators already "/") as named from the file `fromKey`
    // by an #include or a resource statement; empty when it cannot be found.
    virtual std::string Resolve(const std::string& name, const std::string& fromKey, Use use) = 0;
    // The text of an included file (and of the main script). False when unreadable.
    virtual bool Read(const std::string& key, std::string_view& text) = 0;
};

// Reads a script. Throws ScriptError. The source must stay alive while the script is
// read only; the result owns all its data.
ResourceScript ReadScript(ScriptSource& source);

// A source over real files: the script's path, then the search folders. Keys are paths
// relative to the script's folder for files below it, absolute paths otherwise. It
// remembers every resolution it made (for embedding the same view of the files).
class FileScriptSource : public ScriptSource {
public:
    FileScriptSource(const std::string& scriptPath, std::vector<std::string> searchDirs);
    ~FileScriptSource() override;
    std::string MainKey() const override;
    std::string Resolve(const std::string& name, const std::string& fromKey, Use use) override;
    bool Read(const std::string& key, std::string_view& text) override;

    struct Link {
        std::string from, name;
        Use use;
        std::string key;
    };
    const std::vector<Link>& Links() const { return m_links; }
    // Every key resolved or read, main script first, each once.
    const std::vector<std::string>& Keys() const { return m_keys; }
    // The real path of a key.
    std::string PathOf(const std::string& key) const;

private:
    void Remember(const std::string& key);
    std::string m_dir;
    std::string m_mainKey;
    std::vector<std::string> m_searchDirs;
    std::vector<Link> m_links;
    std::vector<std::string> m_keys;
    std::vector<std::pair<std::string, std::unique_ptr<std::string>>> m_texts;
};

// The Windows byte layout of a version block (VS_VERSIONINFO) from its parts; used by
// the reader for VERSIONINFO statements.
struct VersionNode {
    std::string key;                 // UTF-8
    bool block = false;              // BLOCK: children, no value
    bool text = false;               // wType 1: the value is a text
    std::string textValue;           // UTF-8, when `text`
    std::vector<uint8_t> binValue;   // otherwise
    std::vector<VersionNode> children;
};
std::vector<uint8_t> BuildVersionBlock(const uint32_t fixed[13], const std::vector<VersionNode>& children);

// Text helpers shared with the run-time side.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace vres
