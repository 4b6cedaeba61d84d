/*
 * Holds the fixed catalogue of printer models and answers every per-model question by looking up
 * the entry whose product code equals the one stored in the application object. Lookups by code or
 * by display name scan the table linearly and take the first exact, case-sensitive match.
 * SetCurrentModel writes the chosen model's name and code, and a fixed edition index, into the
 * application object; every later query re-resolves the model from there. When no entry matches,
 * these queries leave their outputs untouched or return FALSE. Character-set conversion goes
 * through m_unicodeChars, with the code table chosen from the edition index.
 */
#include "stdafx.h"

#include "ProductTargetFunctions.h"

#include "HaldurArm.h"
#include "PreviewRect.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A printer model of the family "01".
struct PrinterModel {
    // Compared with the application's product code by exact CString equality.
    const char* productCode;
    const char* name;          // display name
    UINT pictureId;            // bitmap resource
    float maxLogoWidth;        // dots
    // Counted from the right end of an Applicability text, 1 being its last character, as
    // IsMaskBitSet reads it.
    int applicabilityPosition; // position in an Applicability text
    // Only entries marked true pass IsKnownProductCode and AreProductCodesCompatible; an entry
    // marked false still resolves in GetModelName.
    bool usbDrive;             // may be reached as a USB drive
    // Index into OptionGroup's list (0 to 5); group 0 is the empty list, so nothing runs.
    int optionGroup;           // option fix-up group, 0 for none
};

// In the order of the model list shown to the user.
const PrinterModel kModels[] = {
    {"0101-0100", "RP-100 Desk", IDB_MODEL_202, 640.0f, 1, true, 0},
    {"0301-0100", "RP-200 Compact", IDB_MODEL_205, 384.0f, 3, true, 2},
    {"0701-0100", "RP-210 Compact USB", IDB_MODEL_205, 384.0f, 10, true, 2},
    {"0501-0100", "RP-300 Slim", IDB_MODEL_231, 512.0f, 5, true, 1},
    {"0401-0100", "RP-320 Cutter", IDB_MODEL_234, 448.0f, 4, true, 4},
    {"0601-0100", "RP-400 Pole", IDB_MODEL_224, 608.0f, 6, true, 0},
    {"0801-0100", "RP-100 Desk LAN", IDB_MODEL_202, 640.0f, 8, false, 0},
    {"0A01-0100", "RP-220 Wide", IDB_MODEL_233, 384.0f, 10, true, 2},
    {"0B01-0100", "RP-230 Touch", IDB_MODEL_232, 384.0f, 11, true, 2},
    {"0E01-0100", "RP-240 Portable", IDB_MODEL_239, 384.0f, 13, true, 2},
    {"0F01-0100", "RP-500 Tower", IDB_MODEL_238, 576.0f, 14, true, 0},
    {"1001-0100", "RP-510 Tower Plus", IDB_MODEL_238, 576.0f, 15, true, 3},
    {"0D01-0100", "RP-600 Dual", IDB_MODEL_240, 576.0f, 16, true, 5},
};

// The option fix-ups of each group, run in this order.
const std::vector<const char*>& OptionGroup(int group)
{
    // A function-local static, built on the first call; ApplyModelOptionDefaults runs each inner
    // list's statements in the order shown.
    static const std::vector<std::vector<const char*>> groups = {
        {},
        {"update OptWorking set IdValue = 1 where Id = 11;", "update OptWorking set IdValue = 2 where Id = 12;"},
        {"update OptWorking set IdValue = 1 where Id = 9;", "update OptWorking set IdValue = 1 where Id = 10;"},
        {"update OptWorking set IdValue = 2 where Id = 12;"},
        {"update OptWorking set IdValue = 1 where Id = 9;", "update OptWorking set IdValue = 9 where Id = 10;",
         "update OptWorking set IdValue = 1 where Id = 11;"},
        {"update OptDisplaying set IdValue = 2 where Id = 1;"},
    };
    // at() throws std::out_of_range for a group outside 0..5 instead of reading past the list.
    return groups.at((size_t)group);
}

// The edition index that selects the second code table (another product family's).
constexpr int kSecondTableEdition = 17;
// The edition index of this program, set with the first current model.
constexpr int kThisEdition = 2;

const char kDefaultScrollText[] = "VORNEL www.vornel.example info@vornel.example +39 0521 000000";

CHaldurArmApp* App()
{
    return static_cast<CHaldurArmApp*>(AfxGetApp());
}

// Returns the first entry whose code matches, or nullptr when none does.
const PrinterModel* FindByCode(const CString& code)
{
    for (const PrinterModel& m : kModels)
        if (code == m.productCode)
            return &m;
    return nullptr;
}

// Display names are all distinct in the table, so at most one entry can match.
const PrinterModel* FindByName(const CString& name)
{
    for (const PrinterModel& m : kModels)
        if (name == m.name)
            return &m;
    return nullptr;
}

// Resolved again on every call, so a change to m_strProductCode takes effect at once; nullptr when
// the stored code is not catalogued.
const PrinterModel* CurrentModel()
{
    return FindByCode(App()->m_strProductCode);
}

// Edition 17 selects table 2; any other index, including the 2 that SetCurrentModel sets, selects
// table 1.
int CodeTable()
{
    return App()->m_nEdition == kSecondTableEdition ? 2 : 1;
}

} // namespace

BOOL CProductTargetFunctions::GetModelName(CString code, CString requiredCode, CString* name)
{
    const PrinterModel* m = FindByCode(code);
    // An empty requiredCode accepts any catalogued code: "0301-0100" with required "0301-0100"
    // succeeds, but with required "0101-0100" it fails and *name is left alone.
    if (!m || (!requiredCode.IsEmpty() && requiredCode != code))
        return FALSE;
    *name = m->name;
    return TRUE;
}

BOOL CProductTargetFunctions::IsKnownProductCode(CString code)
{
    const PrinterModel* m = FindByCode(code);
    return m && m->usbDrive;
}

BOOL CProductTargetFunctions::AreProductCodesCompatible(CString printerCode, CString modelCode)
{
    return printerCode == modelCode && IsKnownProductCode(printerCode);
}

void CProductTargetFunctions::SetCurrentModel(int mode, CString text)
{
    // Modes other than 0 and 1 find no model; the edition index is still reset below.
    const PrinterModel* m = mode == 1 ? FindByCode(text) : mode == 0 ? FindByName(text) : nullptr;
    CHaldurArmApp* app = App();
    if (m) {
        app->m_strModelName = m->name;
        app->m_strProductCode = m->productCode;
    }
    // Set even when nothing matched, so CodeTable returns 1 afterwards.
    app->m_nEdition = kThisEdition;
}

void CProductTargetFunctions::FillModelCombo(CComboBox* combo)
{
    for (const PrinterModel& m : kModels)
        combo->AddString(m.name);
}

void CProductTargetFunctions::ShowModel(CString* name, CPreviewRect* preview)
{
    const PrinterModel* m = CurrentModel();
    if (!m)
        return;
    *name = m->name;
    preview->LoadFromResource(m->pictureId);
    preview->LimitBitmapSize(320, 240);
}

void CProductTargetFunctions::MaxLogoWidth(float* width)
{
    // With no current model *width keeps whatever the caller put there.
    if (const PrinterModel* m = CurrentModel())
        *width = m->maxLogoWidth;
}

void CProductTargetFunctions::ApplyModelOptionDefaults(CppSQLite3DB* db)
{
    const PrinterModel* m = CurrentModel();
    if (!m)
        return;
    // Each statement runs at once; if one throws, the loop stops and the earlier ones stay
    // applied.
    for (const char* sql : OptionGroup(m->optionGroup))
        db->execDML(sql);
}

BOOL CProductTargetFunctions::IsModelApplicable(CString bits)
{
    const PrinterModel* m = CurrentModel();
    // A model at position 3 with bits "0100" reads index 4 - 3 = 1, a '1', so TRUE.
    return m && IsMaskBitSet(bits, m->applicabilityPosition);
}

void CProductTargetFunctions::GetDefaultScrollText(CString* text)
{
    *text = kDefaultScrollText;
}

BOOL CProductTargetFunctions::IsEditionApplicable(CString bits)
{
    // The edition index is the position: with edition 2 and bits "10", index 0 is '1', so TRUE.
    return IsMaskBitSet(bits, App()->m_nEdition);
}

char* CProductTargetFunctions::ToPrinterCharset(CString text)
{
    return m_unicodeChars.TextToPrinter(CodeTable(), text);
}

CString CProductTargetFunctions::ToPrinterString(const CString& text)
{
    char* buffer = ToPrinterCharset(text);
    // The CString copies the zero-terminated bytes before the new[] buffer is released.
    CString result(buffer);
    delete[] buffer;
    return result;
}

CString CProductTargetFunctions::FromPrinterCharset(CString bytes)
{
    return m_unicodeChars.PrinterToText(CodeTable(), bytes);
}
