/*
 * Answers every question that depends on the current keyboard model, which is read from the
 * application object on each call. Per-model tables supply key counts, picture and template
 * resources, overlay bitmaps, label font heights, and the print and saved-layout geometry. Printer
 * product codes decide which printers a model accepts. Indexes 0 to 8 have full entries, while
 * index 9 appears only in the key, overlay and font tables, so most lookups guard with HasLayout
 * and leave their outputs untouched outside 0-8. Template databases reach disk through
 * ExtractResourceToFile, and printer text passes through a code table chosen by the application's
 * edition.
 */
#include "stdafx.h"
#include "ProductTargetFunctions.h"

#include "Plankor.h"
#include "PrinterQuery.h"


namespace {

struct KeyboardModel {
    int keys;      // key count (model 7: a panel with its panel keys)
    int columns;
    UINT picture;  // bitmap resource, 0 for none
    UINT structureTemplate;
    UINT keyboardTemplate;
    int labelHeightCharKeys;  // label font height of the commands 13, 16 and 17
};

// Indexed by model. Entry 9 is zero except for its font height, so it has no keys, picture or
// templates. Models 1, 3 and 5 share one keyboard template.
const KeyboardModel kModels[10] = {
    {35, 5, IDB_KEYBOARD_MODEL0, IDR_STRUCTURE_MODEL0, IDR_KEYBOARD_MODEL0, -90},
    {42, 6, IDB_KEYBOARD_MODEL1, IDR_STRUCTURE_MODEL1, IDR_KEYBOARD_MODEL135, -70},
    {70, 10, IDB_KEYBOARD_MODEL2, IDR_STRUCTURE_MODEL2, IDR_KEYBOARD_MODEL2, -55},
    {42, 6, IDB_KEYBOARD_MODEL3, IDR_STRUCTURE_MODEL3, IDR_KEYBOARD_MODEL135, -70},
    {60, 10, IDB_KEYBOARD_MODEL4, IDR_STRUCTURE_MODEL4, IDR_KEYBOARD_MODEL4, -55},
    {42, 6, IDB_KEYBOARD_MODEL5, IDR_STRUCTURE_MODEL5, IDR_KEYBOARD_MODEL135, -70},
    {56, 7, IDB_KEYBOARD_MODEL6, IDR_STRUCTURE_MODEL6, IDR_KEYBOARD_MODEL6, -70},
    {45, 5, IDB_KEYBOARD_MODEL7, IDR_STRUCTURE_MODEL7, IDR_KEYBOARD_MODEL7, -90},
    {30, 6, IDB_KEYBOARD_MODEL8, IDR_STRUCTURE_MODEL8, IDR_KEYBOARD_MODEL8, -90},
    {0, 0, 0, 0, 0, -90},
};

// Overlays by model: merged shapes 1-3, then split Molteplicita 2-4; 0 for none.
const UINT kOverlays[10][6] = {
    {214, 215, 216, 217, 218, 219}, {234, 236, 238, 235, 237, 239}, {247, 249, 251, 248, 250, 252},
    {234, 236, 238, 235, 237, 239}, {0, 0, 0, 0, 0, 0},             {234, 236, 238, 235, 237, 239},
    {296, 298, 300, 297, 299, 301}, {214, 215, 216, 217, 218, 219}, {214, 215, 216, 217, 218, 219},
    {0, 0, 0, 0, 0, 0},
};

// The pixel size of the composed picture, followed by the tile values that are passed on to the
// drawing: column count, gap between tiles, scale and step reduction.
struct Geometry {
    int width, height, columns, gap, scale, stepReduction;
};

// Print geometry for models 0-8; only the display models 2 and 4 have a nonzero step reduction.
const Geometry kPrintGeometry[9] = {
    {2292, 3168, 5, 102, 8, 0}, {2499, 2901, 6, 87, 9, 0}, {4079, 2555, 10, 91, 9, 28},
    {2499, 2901, 6, 87, 9, 0},  {4457, 2122, 10, 64, 9, 43}, {2499, 2901, 6, 87, 9, 0},
    {2628, 2991, 7, 87, 12, 0}, {2292, 4044, 5, 102, 8, 0},  {2730, 2292, 6, 102, 8, 0},
};

// Saved-layout geometry, smaller than the print geometry of the same model: model 2, for example,
// composes at 1460×929 instead of 4079×2555.
const Geometry kLayoutGeometry[9] = {
    {1440, 1990, 5, 65, 5, 0}, {1680, 1950, 6, 60, 6, 0}, {1460, 929, 10, 40, 3, 10},
    {1680, 1950, 6, 60, 6, 0}, {1635, 873, 10, 45, 3, 10}, {1680, 1950, 6, 60, 6, 0},
    {1446, 1644, 7, 60, 6, 0}, {1440, 2540, 5, 65, 5, 0},  {1715, 1440, 6, 65, 5, 0},
};

struct Printer {
    const char* code;
    const char* name;
};

// The printers the designer knows, with the names every program of the set shows.
const Printer kPrinters[13] = {
    {"0101-0100", "RP-100 Desk"},     {"0301-0100", "RP-200 Compact"}, {"0501-0100", "RP-300 Slim"},
    {"0601-0100", "RP-400 Pole"},     {"0801-0100", "RP-100 Desk LAN"}, {"0B01-0100", "RP-230 Touch"},
    {"0A01-0100", "RP-220 Wide"},     {"0701-0100", "RP-210 Compact USB"}, {"0E01-0100", "RP-240 Portable"},
    {"0401-0100", "RP-320 Cutter"},   {"0F01-0100", "RP-500 Tower"},   {"1001-0100", "RP-510 Tower Plus"},
    {"0D01-0100", "RP-600 Dual"},
};

// The printer whose name ends the name of each integrated keyboard.
const char* const kIntegratedPrinter[10] = {
    nullptr, "0301-0100", nullptr, "0B01-0100", nullptr, "0A01-0100", "0401-0100", "0E01-0100", "0D01-0100", nullptr,
};

// Read afresh on every call, so a model change on the application object takes effect at once.
int CurrentModel()
{
    return PlankorApp()->m_nKeyboardModel;
}

// True only for 0-8, the models with geometry, pictures and templates; model 9 and any negative or
// larger index fail.
bool HasLayout(int model)
{
    return model >= 0 && model <= 8;
}

// Exact, case-sensitive match against any listed code; an empty list gives false.
bool CodeIn(const CString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (code == c)
            return true;
    return false;
}

// Creates image at the table's size for the current model and copies the geometry out, with area
// always starting at 0,0. Outside models 0-8 only gap, scale and stepReduction are zeroed; image,
// columns and area keep what the caller gave. Example, print table for model 2: a 4079×2555
// bitmap, 10 columns, gap 91, scale 9, step reduction 28.
void ApplyGeometry(const Geometry* table, CDC* dc, CBitmap& image, int& columns, RECT& area, int& gap,
                   int& scale, int& stepReduction)
{
    const int model = CurrentModel();
    if (!HasLayout(model)) {
        gap = scale = stepReduction = 0;
        return;
    }
    const Geometry& g = table[model];
    image.CreateCompatibleBitmap(dc, g.width, g.height);
    columns = g.columns;
    area = RECT{0, 0, g.width, g.height};
    gap = g.gap;
    scale = g.scale;
    stepReduction = g.stepReduction;
}

} // namespace

BOOL CProductTargetFunctions::IsKnownKeyboardModel(int index)
{
    // The unsigned cast folds both bounds into one comparison: -1 becomes a huge value and fails,
    // as does 9.
    return (unsigned)index <= 8u;
}

BOOL CProductTargetFunctions::IsTouchKeyboard()
{
    return CurrentModel() == 7;
}

BOOL CProductTargetFunctions::IsDisplayKeyboard()
{
    return CurrentModel() == 2 || CurrentModel() == 4;
}

BOOL CProductTargetFunctions::IsCurrentModel(int index)
{
    return CurrentModel() == index;
}

void CProductTargetFunctions::GetKeyCount(int& keys, int& columns, BOOL withPanelKeys)
{
    const int model = CurrentModel();
    if (!HasLayout(model))
        return;
    keys = kModels[model].keys;
    if (model == 7 && !withPanelKeys)
        keys = 40;
    columns = kModels[model].columns;
}

// Row and column come from the key's 1-based position divided by the model's column count. The row
// code starts at 128, or at 192 on layers 1 and 3, and display models add one. Example: model 2,
// key 23, layer 0 gives row 2 and column 2, so out is {131, 66}.
void CProductTargetFunctions::GetKeyMatrixPos(int key, int model, int layer, int out[2])
{
    if (!HasLayout(model) || key < 1 || key > kModels[model].keys)
        return;
    const int columns = kModels[model].columns;
    const int r = (key - 1) / columns;
    const int c = (key - 1) % columns;
    const bool display = model == 2 || model == 4;
    const int base = (layer == 1 || layer == 3) ? 192 : 128;
    out[0] = base + r + (display ? 1 : 0);
    out[1] = 64 + c;
}

void CProductTargetFunctions::FillKeyboardModelCombo(CComboBox& combo)
{
    // Index 9 is listed only when the application offers the 102-key keyboard.
    const int last = PlankorApp()->m_bOffer102Keys ? 9 : 8;
    for (int i = 0; i <= last; ++i) {
        CString name;
        switch (i) {
        case 0:
            name = "Tastiera esterna 35 tasti";
            break;
        case 2:
            name = "Tastiera esterna 73 tasti con display";
            break;
        case 4:
            name = "Tastiera esterna 60 tasti con display";
            break;
        case 9:
            name = "Tastiera esterna 102 tasti";
            break;
        default:
            // Models 1, 3, 5, 6, 7 and 8 are named after the printer they are built into; the null
            // entries of kIntegratedPrinter belong to indexes the switch names itself, so they are
            // never looked up.
            name = "Tastiera integrata " + GetPrinterModelName(kIntegratedPrinter[i]);
            break;
        }
        const int item = combo.AddString(name);
        // The item data carries the model index, so a choice maps back to its model even if the
        // combo sorts its strings.
        combo.SetItemData(item, (DWORD_PTR)i);
    }
}

BOOL CProductTargetFunctions::LoadModelPictures(CBitmap& picture, CBitmap& copy)
{
    const int model = CurrentModel();
    if (!HasLayout(model))
        return FALSE;
    // Both loads run even when the first fails; the result is TRUE only when both bitmaps hold the
    // picture.
    const BOOL a = picture.LoadBitmap(kModels[model].picture);
    const BOOL b = copy.LoadBitmap(kModels[model].picture);
    return a && b;
}

BOOL CProductTargetFunctions::LoadKeyboardBitmap(CBitmap& bitmap, int shapeOrMultiplicity, int split)
{
    const int model = CurrentModel();
    if (!HasLayout(model))
        return FALSE;
    // Slots 0-2 hold merged shapes 1-3 and slots 3-5 split Molteplicita 2-4; for example, split 1
    // with 3 picks slot 4. Any other pair, or a zero entry such as every slot of model 4, gives
    // FALSE.
    int slot = -1;
    if (split == 0 && shapeOrMultiplicity >= 1 && shapeOrMultiplicity <= 3)
        slot = shapeOrMultiplicity - 1;
    else if (split == 1 && shapeOrMultiplicity >= 2 && shapeOrMultiplicity <= 4)
        slot = 3 + shapeOrMultiplicity - 2;
    if (slot < 0 || kOverlays[model][slot] == 0)
        return FALSE;
    return bitmap.LoadBitmap(kOverlays[model][slot]);
}

void CProductTargetFunctions::GetDefaultProjectPath(int model, CString& path, int& found)
{
    // Unlike most lookups this accepts model 9. path is appended to, so the caller supplies the
    // base folder; model 2, for example, adds "\Modello2\default.prj".
    if (model < 0 || model > 9)
        return;
    CString folder;
    folder.Format("\\Modello%d\\default.prj", model);
    path += folder;
    found = model == 9 ? 0 : 1;
}

void CProductTargetFunctions::GetLabelFontHeight(int& height, CString commandId)
{
    const int model = CurrentModel();
    if (model < 0 || model > 9)
        return;
    // Only commands 13, 16 and 17 take the model's own height (for example -55 on models 2 and 4);
    // all other commands get -90. height is untouched outside models 0-9.
    const bool charKey = commandId == "13" || commandId == "16" || commandId == "17";
    height = charKey ? kModels[model].labelHeightCharKeys : -90;
}

void CProductTargetFunctions::GetPrintLayoutGeometry(CDC* dc, CBitmap& image, int& columns, RECT& area, int& gap,
                                                     int& scale, int& stepReduction)
{
    ApplyGeometry(kPrintGeometry, dc, image, columns, area, gap, scale, stepReduction);
}

void CProductTargetFunctions::GetLayoutBitmapGeometry(CDC* dc, CBitmap& image, int& columns, RECT& area, int& gap,
                                                      int& scale, int& stepReduction, int mode)
{
    // Only modes 0 and 1 are accepted, and both use the same table; any other mode zeroes gap,
    // scale and stepReduction and creates no bitmap.
    if (mode != 0 && mode != 1) {
        gap = scale = stepReduction = 0;
        return;
    }
    ApplyGeometry(kLayoutGeometry, dc, image, columns, area, gap, scale, stepReduction);
}

BOOL CProductTargetFunctions::ExtractStructureTemplate(CString fileName, CString folder)
{
    const int model = CurrentModel();
    if (!HasLayout(model))
        return FALSE;
    return ExtractResourceToFile("Database", kModels[model].structureTemplate, fileName, folder);
}

BOOL CProductTargetFunctions::ExtractKeyboardTemplate(CString fileName, CString folder)
{
    const int model = CurrentModel();
    if (!HasLayout(model))
        return FALSE;
    return ExtractResourceToFile("Database", kModels[model].keyboardTemplate, fileName, folder);
}

int CProductTargetFunctions::CheckStructureDatabaseVersion(CppSQLite3DB& db)
{
    CppSQLite3Query q = db.execQuery("PRAGMA user_version;");
    const long version = std::strtol(q.getStringField(0), nullptr, 10);
    const int model = CurrentModel();
    // Versions under 1000 must equal the model index, and larger ones must equal 1000 plus it:
    // model 3 accepts 3 and 1003 but not 1002 or 4.
    return version < 1000 ? version == model : version == 1000 + model;
}

int CProductTargetFunctions::CodeTable()
{
    // Edition 17 selects code table 2; every other edition uses table 1.
    return PlankorApp()->m_nEdition == 17 ? 2 : 1;
}

char* CProductTargetFunctions::ToPrinterCharset(CString text)
{
    return m_unicodeChars.TextToPrinter(CodeTable(), text);
}

CString CProductTargetFunctions::ToPrinterString(const CString& text)
{
    // The converted buffer is released with delete[] once the CString has its own copy, matching
    // how ToPrinterCharset allocates it.
    char* buffer = ToPrinterCharset(text);
    CString result(buffer);
    delete[] buffer;
    return result;
}

CString CProductTargetFunctions::FromPrinterCharset(CString bytes)
{
    return m_unicodeChars.PrinterToText(CodeTable(), bytes);
}

CString CProductTargetFunctions::GetPrinterModelName(CString productCode)
{
    // Linear search of the known printers; an unknown code gives an empty name.
    for (const Printer& p : kPrinters)
        if (productCode == p.code)
            return p.name;
    return CString();
}

BOOL CProductTargetFunctions::IsPrinterForModel(CString productCode)
{
    // Models 0 and 9 share one list, and models 6, 7 and 8 accept only their own integrated
    // printer; an index outside 0-9 accepts none.
    switch (CurrentModel()) {
    case 0:
    case 9:
        return CodeIn(productCode, {"0101-0100", "0501-0100", "0801-0100", "0601-0100", "0F01-0100", "1001-0100"});
    case 1:
    case 3:
    case 5:
        return CodeIn(productCode, {"0301-0100", "0B01-0100", "0A01-0100", "0701-0100"});
    case 2:
    case 4:
        return CodeIn(productCode, {"0101-0100", "0501-0100", "0801-0100"});
    case 6:
        return productCode == "0401-0100";
    case 7:
        return productCode == "0E01-0100";
    case 8:
        return productCode == "0D01-0100";
    default:
        return FALSE;
    }
}

BOOL CProductTargetFunctions::GetNetworkPrinterName(CString productCode, CString& name)
{
    const int m = CurrentModel();
    bool accepted = false;
    // Only these five codes count as network printers, each for a subset of models: 0801-0100, for
    // example, is accepted on models 0, 2 and 4 but not on 1. name is changed only on success.
    if (productCode == "0801-0100")
        accepted = m == 0 || m == 2 || m == 4;
    else if (productCode == "1001-0100")
        accepted = m == 0;
    else if (productCode == "0A01-0100" || productCode == "0701-0100")
        accepted = m == 1 || m == 3 || m == 5;
    else if (productCode == "0401-0100")
        accepted = m == 6;
    else if (productCode == "0E01-0100")
        accepted = m == 7;
    if (!accepted)
        return FALSE;
    name = GetPrinterModelName(productCode);
    return TRUE;
}

unsigned int CProductTargetFunctions::ParseIPv4(CString text)
{
    return ParseIpAddress(text);
}

CString CProductTargetFunctions::FormatIPv4(unsigned int address)
{
    return FormatIpAddress(address);
}

BOOL ExtractResourceToFile(LPCTSTR type, UINT id, CString fileName, CString folder)
{
    // An empty folder means the program's folder; if even that cannot be found, the user is told
    // and nothing is written.
    if (folder.IsEmpty() && !GetExeFolder(folder)) {
        AfxMessageBox(IDS_TEMP_FILES_FAILED, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    const CString path = folder + "\\" + fileName;
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = ::FindResource(module, MAKEINTRESOURCE(id), type);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    // Each step runs only when the previous one succeeded, so a missing resource leaves bytes null
    // and size zero and falls through to the error report.
    const DWORD size = found ? ::SizeofResource(module, found) : 0;

    // Written beside the name and put in place whole (core/besidefile.h): what cannot be
    // written leaves nothing behind and the name as it was.
    bool written = false;
    // An empty resource counts as a failure, as does a file that cannot be opened or a write that
    // throws.
    if (bytes && size > 0) {
        CReplacingFile file;
        if (file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
            try {
                file.Write(bytes, size);
                file.Close();
                written = true;
            } catch (CException* e) {
                e->Delete();
                file.Abort();
            }
        }
    }
    if (!written) {
        CString caption;
        caption.LoadString(IDS_CAPTION);
        CString text;
        text.LoadString(IDS_TEMP_FILES_FAILED);
        ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, text, caption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}
