// The printer catalogue: the supported printer models of the family "01", the
// current model (kept in the application object), and the conversion of text to and
// from the printer's character set.
#pragma once

#include "DbValidation.h"
#include "GestUnicodeChars.h"

#include <cstdlib>

#include <functional>

class CComboBox;
class CPreviewRect;
class CProgressCtrl;
class CppSQLite3DB;
class CHaldurArmApp;

class CProductTargetFunctions {
public:
    CProductTargetFunctions() = default;
    virtual ~CProductTargetFunctions() = default;

    // ---- catalogue (product codes are compared exactly, case included)
    // TRUE when code is in the catalogue and requiredCode is empty or equal to it;
    // then *name receives the model's display name (else it is left as it was).
    BOOL GetModelName(CString code, CString requiredCode, CString* name);
    // TRUE for the codes of the printers that may be reached as a USB drive.
    BOOL IsKnownProductCode(CString code);
    // TRUE when the two codes are equal and belong to a USB printer.
    BOOL AreProductCodesCompatible(CString printerCode, CString modelCode);
    // Mode 1: text is a product code; mode 0: a display name. A matching model becomes
    // the current one; in every case the edition index becomes 2.
    void SetCurrentModel(int mode, CString text);
    // Appends the 13 display names in catalogue order.
    void FillModelCombo(CComboBox* combo);
    // The current model's name and picture (scaled into 320 x 240).
    void ShowModel(CString* name, CPreviewRect* preview);
    // The current model's widest logo in dots.
    void MaxLogoWidth(float* width);
    // Runs the current model's option fix-ups on an open printer database; a failing
    // statement raises CppSQLite3Exception, the ones before it stay applied.
    void ApplyModelOptionDefaults(CppSQLite3DB* db);
    // TRUE when the Applicability text has "1" at the current model's position.
    BOOL IsModelApplicable(CString bits);
    // The family's default scroll message.
    void GetDefaultScrollText(CString* text);

    // ---- Applicability and Taxation masks
    // The 32 binary digits of a mask column's value (its decimal text; negative values
    // in two's complement), most significant first.
    static CString MaskBitText(LPCTSTR columnValue)
    {
        return MaskBitText((LONGLONG)std::strtoll(columnValue ? columnValue : "", nullptr, 10));
    }
    static CString MaskBitText(LONGLONG value) { return ::MaskBitText(value); }
    // TRUE when the character at position (1 = the last one, counted from the right)
    // is "1"; FALSE when the text is shorter.
    static BOOL IsMaskBitSet(const CString& bits, int position)
    {
        const int index = bits.GetLength() - position;
        return position >= 1 && index >= 0 && bits[index] == '1';
    }
    // TRUE when the Taxation text has "1" at the current edition index.
    BOOL IsEditionApplicable(CString bits);

    // ---- new databases
    // Fills an open, empty database with a complete printer database of format
    // version 6 from the new-database settings of the application object: steps the
    // progress bar once per statement and tests *pStop before each one; when it is 1
    // the user is asked whether to abort: Yes returns 0 (what ran stays in the file),
    // No sets it back to 0 and goes on with the pending statement. 1 when complete.
    // Values are bound, never written into the SQL; an empty amount is written as 0.
    // The statements run in transactions committed in batches; a failing statement
    // raises CppSQLite3Exception after what ran before it was committed.
    int CreateDefaultDatabase(CppSQLite3DB& db, CProgressCtrl& progress, int* pStop);
    // The same with the settings given and `step` run after every statement.
    int CreateDefaultDatabase(CppSQLite3DB& db, const CHaldurArmApp& settings, const std::function<void()>& step,
                              int* pStop);
    // The number of statements (progress steps) the creation makes for the settings.
    static int CountCreationSteps(const CHaldurArmApp& settings);

    // ---- printer character set (code table by the application's edition index)
    // The text in the printer's character set, zero-terminated, in a buffer of
    // text length + 1 bytes allocated with new[]: the caller releases it with delete[].
    char* ToPrinterCharset(CString text);
    // The same conversion, owned by the result (nothing to release).
    CString ToPrinterString(const CString& text);
    // Printer bytes back to readable text.
    CString FromPrinterCharset(CString bytes);

private:
    CGestUnicodeChars m_unicodeChars;
};
