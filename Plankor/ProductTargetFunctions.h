// The keyboard designer's model catalogue: the ten keyboard models (keys, matrix codes,
// pictures, template databases, default projects, label fonts, print and layout geometry,
// the printers that may receive a keyboard) and the printer character set. The current
// model is the application object's keyboard model index.
#pragma once

#include "GestUnicodeChars.h"
#include "vafx.h"

class CComboBox;
class CppSQLite3DB;

class CProductTargetFunctions {
public:
    CProductTargetFunctions() = default;
    virtual ~CProductTargetFunctions() = default;

    // ---- model tests
    static BOOL IsKnownKeyboardModel(int index);  // 0-8
    BOOL IsTouchKeyboard();                        // model 7
    BOOL IsDisplayKeyboard();                      // models 2 and 4
    BOOL IsCurrentModel(int index);

    // ---- keys
    // Key and column counts of the current model (model 7: 45 a panel with the panel keys,
    // else 40). Outputs untouched for model 9 and unknown models.
    void GetKeyCount(int& keys, int& columns, BOOL withPanelKeys);
    // Row code to out[0], column code to out[1] of key `key` (1-based) of `model` on
    // `layer`; nothing written when the key has no code.
    void GetKeyMatrixPos(int key, int model, int layer, int out[2]);

    // ---- names, pictures, projects
    void FillKeyboardModelCombo(CComboBox& combo);
    // The current model's keyboard picture into both bitmaps; FALSE when it has none.
    BOOL LoadModelPictures(CBitmap& picture, CBitmap& copy);
    // split 0: merged overlay of shape 1-3; split 1: split overlay of Molteplicita 2-4.
    BOOL LoadKeyboardBitmap(CBitmap& bitmap, int shapeOrMultiplicity, int split);
    // Appends "\Modello<model>\default.prj"; found is 1, 0 for model 9.
    void GetDefaultProjectPath(int model, CString& path, int& found);
    void GetLabelFontHeight(int& height, CString commandId);

    // ---- print and layout geometry (the image bitmap is created compatible with dc)
    void GetPrintLayoutGeometry(CDC* dc, CBitmap& image, int& columns, RECT& area, int& gap, int& scale,
                                int& stepReduction);
    void GetLayoutBitmapGeometry(CDC* dc, CBitmap& image, int& columns, RECT& area, int& gap, int& scale,
                                 int& stepReduction, int mode);

    // ---- template databases: written to folder + "\" + fileName. FALSE (after telling the
    // user) when the model has no template or it could not be written whole.
    BOOL ExtractStructureTemplate(CString fileName, CString folder);
    BOOL ExtractKeyboardTemplate(CString fileName, CString folder);
    // Nonzero when the structure database's user_version fits the current model (the model
    // index, or 1000 + the index). A failing query raises CppSQLite3Exception.
    int CheckStructureDatabaseVersion(CppSQLite3DB& db);

    // ---- printer character set (code table by the application's edition index)
    // new[] buffer of text length + 1 bytes, zero-terminated; the caller delete[]s it.
    char* ToPrinterCharset(CString text);
    // The same conversion, owned by the result (nothing to release).
    CString ToPrinterString(const CString& text);
    CString FromPrinterCharset(CString bytes);

    // ---- printers
    CString GetPrinterModelName(CString productCode);
    BOOL IsPrinterForModel(CString productCode);
    BOOL GetNetworkPrinterName(CString productCode, CString& name);

    // ---- IPv4 text
    static unsigned int ParseIPv4(CString text);
    static CString FormatIPv4(unsigned int address);

private:
    int CodeTable();
    CGestUnicodeChars m_unicodeChars;
};

// Writes resource `id` of `type` from the program's module to folder + "\" + fileName (the
// program's folder when folder is empty), creating or truncating it. A missing resource or
// a write that fails or falls short removes the file, shows string 109 and gives FALSE.
BOOL ExtractResourceToFile(LPCTSTR type, UINT id, CString fileName, CString folder);
