// Function labels on key faces: the label text of a command, its fitting into the key, the
// face bitmaps it leaves in the work folder and the key's Tasti values.
#include "stdafx.h"
#include "KeyFaceValue.h"
#include "PlankorDlg.h"
#include "Plankor.h"
#include "ProjectSupport.h"

#include <cstdlib>

namespace {

// Fonts are shrunk one unit at a time down to this height; a text that still does not fit
// is clipped to the key.
const LONG kSmallestFontHeight = -6;

const COLORREF kTouchGrey = 13160660;  // RGB(212, 208, 200)

// Ordered as commands 42 to 48, so the command number minus 42 is the index.
const char* const kElementTables[] = {"Customer", "Operator", "Agreement", "Department", "Plu", "Payment", "Modifier"};

// Report commands never get their parameter appended to the label.
const char* const kReportKinds[] = {"106", "107", "108", "109", "110", "111", "119",
                                    "123", "124", "125", "126", "127", "128", "132"};

bool IsReportKind(const CString& id)
{
    for (const char* k : kReportKinds)
        if (id == k)
            return true;
    return false;
}

bool IsOneOf(const CString& id, std::initializer_list<const char*> ids)
{
    for (const char* k : ids)
        if (id == k)
            return true;
    return false;
}

// The element table of commands 42-48, empty for every other command.
CString ElementTable(const CString& id)
{
    // The id must have exactly two characters. For example, "46" gives "Plu", while "046" or "49"
    // gives an empty table.
    const int n = atoi(id);
    if (id.GetLength() != 2 || n < 42 || n > 48)
        return CString();
    return kElementTables[n - 42];
}

void MakeFont(CFont& font, const LOGFONT& lf)
{
    // The same CFont object is reused, so its old handle is deleted before the new one is created.
    font.DeleteObject();
    font.CreateFontIndirect(&lf);
}

// The text's box with the font selected in `dc`: DT_CALCRECT from (0, 0, w, h).
CRect CalcBox(CDC& dc, const CString& text, int w, int h)
{
    CRect r(0, 0, w, h);
    dc.DrawText(text, &r, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    return r;
}

// Shrinks `lf` one unit at a time until `fits` holds for the box measured from `start`,
// or the smallest height is reached.
template <typename Fits>
CRect Shrink(CDC& dc, CFont& font, LOGFONT& lf, const CString& text, CRect box, const CRect& start, Fits fits)
{
    // Heights are negative, so ++ makes the font smaller. For example, -90 goes to -89, -88, and
    // so on, stopping once the box fits or at -6.
    while (!fits(box) && lf.lfHeight < kSmallestFontHeight) {
        ++lf.lfHeight;
        // The font is first swapped for the stock system font because a font selected into a DC
        // must not be deleted by MakeFont.
        dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(SYSTEM_FONT)));
        MakeFont(font, lf);
        dc.SelectObject(&font);
        box = CalcBox(dc, text, start.Width(), start.Height());
    }
    return box;
}

// A w x h bitmap compatible with `dc`, filled with white and carrying `text` in black.
BOOL SaveTextBitmap(CDC& screen, CFont& font, const CString& text, int w, int h, const CString& path)
{
    CBitmap bitmap;
    // A zero-sized compatible bitmap cannot be created, so each side is at least 1.
    if (!bitmap.CreateCompatibleBitmap(&screen, std::max(w, 1), std::max(h, 1)))
        return FALSE;
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, std::max(w, 1), std::max(h, 1), RGB(255, 255, 255));
    CFont* oldFont = mem.SelectObject(&font);
    mem.SetTextColor(RGB(0, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    CRect box(0, 0, w, h);
    if (!text.IsEmpty())
        mem.DrawText(text, &box, DT_WORDBREAK | DT_CENTER);
    mem.SelectObject(oldFont);
    mem.SelectObject(old);
    return SaveBitmapFile(bitmap, path);
}

// The default key background stretched over (0, 0, w, h) of `dc`, or the touch grey.
void PaintBackground(CDC& dc, CDC& screen, int w, int h, bool touch)
{
    if (touch) {
        dc.FillSolidRect(0, 0, w, h, kTouchGrey);
        return;
    }
    CBitmap& background = PlankorApp()->m_defaultKeyBackground;
    BITMAP bm = {};
    // With no default key background loaded, the area is plain white.
    if (!background.GetSafeHandle() || !background.GetBitmap(&bm)) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        return;
    }
    CDC src;
    src.CreateCompatibleDC(&screen);
    CBitmap* old = src.SelectObject(&background);
    // The whole default background is stretched over w x h, whatever its own size.
    dc.StretchBlt(0, 0, w, h, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    src.SelectObject(old);
}

} // namespace

CString CPlankorDlg::CharacterOfCode(int code)
{
    // Codes 1 to 127 give one byte. Codes 128 to 255 give two UTF-8 bytes; for example, 233 gives
    // 0xC3 0xA9. Any other code gives an empty string.
    if (code <= 0 || code > 255)
        return CString();
    if (code < 128)
        return CString((char)code, 1);
    // Codes above 127 are Latin-1 characters: their UTF-8 form.
    char utf8[3] = {(char)(0xC0 | (code >> 6)), (char)(0x80 | (code & 0x3F)), 0};
    return CString(utf8);
}

CString CPlankorDlg::MultiTapGroup(int code)
{
    CString group;
    // Accepts '0' to ':', the 11 entries of m_multiTap. ':' is used only for command 17 on '0'.
    if (code < '0' || code > ':')
        return group;
    const CStringArray& entries = m_multiTap[code - '0'];
    for (int i = 0; i < entries.GetSize(); ++i)
        group += entries[i];
    return group;
}

CString CPlankorDlg::ShortLabelOf(const CString& commandId)
{
    // Ids and short labels are parallel arrays, and the shorter one bounds the search.
    for (int i = 0; i < m_labelIds.GetSize() && i < m_shortLabels.GetSize(); ++i)
        if (m_labelIds[i] == commandId)
            return m_shortLabels[i];
    return CString();
}

CString CPlankorDlg::BreakLabelLine(CString label, CDC* dc)
{
    CRect key(0, 0, 0, 0);
    GetSelectedKeyRect(&key);
    // Three key widths matches the scale used for faces of non-6 models. `dc` must have the label
    // font selected, because line breaks are measured with it.
    return BreakAtLastBlank(label, dc, 3 * key.Width());
}

// Builds the label of the same key on the other of layers 0 and 2 (any layer other than "0" reads
// layer 0). Touch keys prefer labels already stored there: Label1 when rendering layer 2, Label2
// when rendering layer 0. Otherwise the label is built from the command as in RenderFunctionLabel.
CString CPlankorDlg::GetCounterpartLabel(CString layer)
{
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int other = layer == "0" ? 2 : 0;
    CString id, parameter;
    CppSQLite3Statement st = m_keyboardDb.compileStatement(
        touch ? "select IdCommand, Parameter, Label1, Label2 from Keyboard where Row = ? and Col = ? and Layer = ?;"
              : "select IdCommand, Parameter from Keyboard where Row = ? and Col = ? and Layer = ?;");
    st.bind(1, m_nKeyRow);
    st.bind(2, m_nKeyColumn);
    st.bind(3, other);
    {
        CppSQLite3Query q = st.execQuery();
        if (q.eof())
            return CString();  // the other layer has no row at the key
        id = q.getStringField(0);
        parameter = q.getStringField(1);
        if (touch) {
            const CString label1 = q.getStringField(2);
            const CString label2 = q.getStringField(3);
            if (layer == "2" && !label1.IsEmpty())
                return label1;
            if (layer == "0" && !label2.IsEmpty())
                return label2;
        }
    }
    // No command, or a character command (13, 16, 17), gives no second line. So character codes
    // never reach the parameter step below.
    if (id.IsEmpty() || IsOneOf(id, {"0", "13", "16", "17"}))
        return CString();

    CString label, minPar, maxPar;
    {
        CppSQLite3Statement cmd = m_commandDb.compileStatement("select Label, Description, MinPar, MaxPar from " +
                                                               CommandTableOfLayer(other) + " where Id = ?;");
        cmd.bind(1, (const char*)id);
        CppSQLite3Query q = cmd.execQuery();
        if (!q.eof()) {
            label = q.getStringField(0);
            minPar = q.getStringField(2);
            maxPar = q.getStringField(3);
        }
    }
    // The parameter is shown unless MinPar and MaxPar are both "0".
    bool showParameter = !(minPar == "0" && maxPar == "0");
    // With parameter "0", commands 42 to 44 and 47 show a fixed string instead. Commands 45 and 46
    // end in " #" with no number.
    if (showParameter && parameter == "0") {
        if (IsOneOf(id, {"42", "43", "44", "47"})) {
            showParameter = false;
        } else if (IsOneOf(id, {"45", "46"})) {
            label += " #";
            showParameter = false;
        }
    }
    UINT fixed = 0;
    if (parameter == "0")
        fixed = id == "42" ? IDS_CUSTOMER_CODE : id == "43" ? IDS_OPERATOR_CODE : id == "44" ? IDS_AGREEMENT_CODE
              : id == "47" ? IDS_OTHER_PAYMENTS : 0;
    if (fixed) {
        label.LoadString(fixed);
    } else if (PlankorApp()->m_bShortLabels) {
        const CString shortLabel = ShortLabelOf(id);
        if (!shortLabel.IsEmpty())
            label = shortLabel;
    }
    if (showParameter) {
        CPlankorApp* app = PlankorApp();
        const CString table = ElementTable(id);
        CString description;
        // From the printer database, the element's description replaces the label. An unknown
        // element falls back to the label followed by the parameter.
        if (app->m_bUsePrinterDatabase && !table.IsEmpty()) {
            CppSQLite3Statement el =
                app->m_printerDatabase.compileStatement("select Description from " + table + " where Id = ?;");
            el.bind(1, (const char*)parameter);
            CppSQLite3Query q = el.execQuery();
            if (!q.eof())
                description = m_catalogue.FromPrinterCharset(q.getStringField(0));
            label = description.IsEmpty() ? label + " " + parameter : description;
        } else if (!IsReportKind(id)) {
            label += " " + parameter;
        }
    }
    return label;
}

// Composes the selected key's face and writes it out. It first builds the label text and fits the
// fonts into k times the key size. It then leaves the bitmaps Testo1_, Testo2_, Sfondo and Tasto_
// for key n in the work folder. Finally it writes the face into Tasti row n, where n is
// panel-adjusted on touch keyboards.
void CPlankorDlg::RenderFunctionLabel(CString label, CString parameter, int withParameter, CString commandId,
                                      CString layer)
{
    CWaitCursor wait;
    CPlankorApp* app = PlankorApp();
    const bool touch = m_catalogue.IsTouchKeyboard() != FALSE;
    const int n = touch ? PanelAdjustedKey(m_nSelectedKey) : m_nSelectedKey;

    // The label of the command alone.
    UINT fixed = 0;
    if (parameter == "0")
        fixed = commandId == "42" ? IDS_CUSTOMER_CODE : commandId == "43" ? IDS_OPERATOR_CODE
              : commandId == "44" ? IDS_AGREEMENT_CODE : commandId == "47" ? IDS_OTHER_PAYMENTS : 0;
    if (fixed) {
        label.LoadString(fixed);
    } else if (app->m_bShortLabels) {
        const CString shortLabel = ShortLabelOf(commandId);
        if (!shortLabel.IsEmpty())
            label = shortLabel;
    }

    // Completed with the parameter.
    if (withParameter == 1) {
        const CString table = ElementTable(commandId);
        if (app->m_bUsePrinterDatabase && !table.IsEmpty()) {
            CString description;
            CppSQLite3Statement st =
                app->m_printerDatabase.compileStatement("select Description from " + table + " where Id = ?;");
            st.bind(1, (const char*)parameter);
            CppSQLite3Query q = st.execQuery();
            if (!q.eof())
                description = m_catalogue.FromPrinterCharset(q.getStringField(0));
            label = description.IsEmpty() ? label + " " + parameter : description;
        } else if (IsOneOf(commandId, {"13", "16", "17"})) {
            // For example, command 16 with "65" gives "A", and command 17 doubles it to "AA".
            // Command 13 with 58 gives "00".
            const CString c = CharacterOfCode(atoi(parameter));
            if (commandId == "17")
                label = c + c;
            else if (commandId == "13" && parameter == "58")
                label = "00";
            else
                label = c;
        } else if (!IsReportKind(commandId)) {
            label += " " + parameter;
        }
    }

    // A second line: the label of the other of layers 0 and 2 (layer 0's label first).
    CString second;
    // Only with multiple writing, only outside commands 19, 4 and 18, and only on layers 0 and 2.
    // On layer 2 the swap puts layer 0's label first. For example, a layer-2 "B" whose layer-0 key
    // is "A" draws "A" over "B".
    if (app->m_bMultipleWriting == 1 && !IsOneOf(commandId, {"19", "4", "18"}) && (layer == "0" || layer == "2")) {
        second = GetCounterpartLabel(layer);
        if (!second.IsEmpty() && layer == "2")
            std::swap(label, second);
    }

    // The label font for the model and command.
    m_catalogue.GetLabelFontHeight((int&)m_lfLabel1.lfHeight, commandId);
    CRect key(0, 0, 0, 0);
    GetSelectedKeyRect(&key);
    if (touch) {
        // Short labels of the touch keys start larger.
        const int len = label.GetLength();
        int shortest = 0;
        // Touch keys 42 or 97 wide start from fixed heights. For example, on a 42-wide key "ok"
        // becomes "OK" at -100, a 3-character label gets -87, and longer labels get -36. Other
        // widths keep the catalogue height.
        if (key.Width() == 42)
            shortest = 2;
        else if (key.Width() == 97)
            shortest = 5;
        if (shortest) {
            if (len <= shortest) {
                label.MakeUpper();
                m_lfLabel1.lfHeight = -100;
            } else if (len == shortest + 1) {
                m_lfLabel1.lfHeight = -87;
            } else {
                m_lfLabel1.lfHeight = -36;
            }
        }
    }
    MakeFont(m_fontLabel1, m_lfLabel1);

    // Faces are drawn at k times the key size. For example, a 42x30 key on a non-6 model gives a
    // 126x90 face.
    const int k = PlankorApp()->m_nKeyboardModel == 6 ? 5 : 3;
    const int W = k * key.Width();
    const int H = k * key.Height();

    CClientDC screen(this);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    // Text is measured on a colour bitmap like the ones it is drawn on, so a box measured
    // here holds the text drawn there.
    CBitmap probe;
    probe.CreateCompatibleBitmap(&screen, 1, 1);
    CBitmap* oldBitmap = mem.SelectObject(&probe);
    CFont* oldFont = mem.SelectObject(&m_fontLabel1);

    // Fit the label: first its width, then its height.
    const CSize extent = mem.GetTextExtent(label);
    // The first box starts from the label's one-line width and is then shrunk until it is no wider
    // than W.
    CRect box = CalcBox(mem, label, extent.cx, extent.cy);
    box = Shrink(mem, m_fontLabel1, m_lfLabel1, label, box, CRect(0, 0, W, H),
                 [W](const CRect& r) { return r.Width() <= W; });
    // When a second line shares a non-touch face, the label gets only the top half. For example,
    // H=90 gives a limit of 45.
    const int limit = second.IsEmpty() || touch ? H : H / 2;
    if (box.Height() > limit)
        box = Shrink(mem, m_fontLabel1, m_lfLabel1, label, box, CRect(0, 0, W, limit),
                     [limit](const CRect& r) { return r.Height() <= limit; });
    // Whatever still does not fit at the smallest height is clipped to these sizes.
    const int w1 = std::min(box.Width(), W);
    const int h1 = std::min(box.Height(), limit);
    // Breaking must happen here, while the label font is still selected in `mem`.
    const CString labelOnFace = touch ? BreakLabelLine(label, &mem) : label;
    mem.SelectObject(oldFont);

    CString folder;
    GetWorkFolder(folder, TRUE);
    auto file = [&](const char* prefix) {
        CString path;
        // For example, key 12 gives <work folder>\Testo1_12.bmp.
        path.Format("%s\\%s%d.bmp", (LPCTSTR)folder, prefix, n);
        return path;
    };
    SaveTextBitmap(screen, m_fontLabel1, label, w1, h1, file("Testo1_"));

    // The multi-tap characters of a character key, below the label.
    bool multiTap = false;
    CString group;
    CRect groupBox(0, 0, 0, 0);
    const int model = app->m_nKeyboardModel;
    // Multi-tap text is added for known models' character commands, and on touch keyboards only on
    // layers 0 and 2.
    if (CProductTargetFunctions::IsKnownKeyboardModel(model) && IsOneOf(commandId, {"13", "16", "17"}) &&
        (!touch || layer == "0" || layer == "2")) {
        m_lfLabel2.lfHeight = -90;
        MakeFont(m_fontLabel2, m_lfLabel2);
        const int code = atoi(parameter);
        // Double zero (command 17 on '0') uses the ':' group.
        group = code == '0' && commandId == "17" ? MultiTapGroup(':') : MultiTapGroup(code);
        oldFont = mem.SelectObject(&m_fontLabel2);
        // The group starts from a square one text line high, then shrinks to fit the width W. It
        // then shrinks again so that label and group together fit in H.
        const int cy = mem.GetTextExtent(group.IsEmpty() ? CString(" ") : group).cy;
        groupBox = CalcBox(mem, group, cy, cy);
        groupBox = Shrink(mem, m_fontLabel2, m_lfLabel2, group, groupBox, CRect(0, 0, cy, cy),
                          [W](const CRect& r) { return r.Width() <= W; });
        groupBox = Shrink(mem, m_fontLabel2, m_lfLabel2, group, groupBox, CRect(0, 0, cy, cy),
                          [H, h1](const CRect& r) { return r.Height() + h1 <= H; });
        groupBox.right = std::min(groupBox.right, W);
        // The group never extends below the face, yet keeps at least 1 pixel of height.
        groupBox.bottom = std::min(groupBox.bottom, std::max(H - h1, 1));
        mem.SelectObject(oldFont);
        // A key that has both a multi-tap group and a counterpart line ends up with the
        // counterpart's Testo2_ file, which is written next.
        SaveTextBitmap(screen, m_fontLabel2, group, groupBox.Width(), groupBox.Height(), file("Testo2_"));
        multiTap = true;
    }

    // The counterpart layer's label as the second line.
    CRect secondBox(0, 0, 0, 0);
    if (!second.IsEmpty()) {
        // The counterpart line starts at -27 on touch keys and -90 otherwise.
        m_lfLabel2.lfHeight = touch ? -27 : -90;
        MakeFont(m_fontLabel2, m_lfLabel2);
        oldFont = mem.SelectObject(&m_fontLabel2);
        secondBox = CalcBox(mem, second, W, H);
        secondBox = Shrink(mem, m_fontLabel2, m_lfLabel2, second, secondBox, CRect(0, 0, W, H),
                           [W](const CRect& r) { return r.Width() <= W; });
        const int secondLimit = touch ? H : H / 2;
        secondBox = Shrink(mem, m_fontLabel2, m_lfLabel2, second, secondBox, CRect(0, 0, W, H),
                           [secondLimit](const CRect& r) { return r.Height() <= secondLimit; });
        secondBox.right = std::min(secondBox.right, W);
        secondBox.bottom = std::min(secondBox.bottom, secondLimit);
        mem.SelectObject(oldFont);
        SaveTextBitmap(screen, m_fontLabel2, second, secondBox.Width(), secondBox.Height(), file("Testo2_"));
    }

    // The background, a key's width and height larger by one key unit each way.
    COLORREF corner = 0;
    {
        // For example, a 42x30 key at k=3 gives a 132x96 background, against a 126x90 face.
        const int bw = k * (key.Width() + 2);
        const int bh = k * (key.Height() + 2);
        CBitmap background;
        background.CreateCompatibleBitmap(&screen, std::max(bw, 1), std::max(bh, 1));
        CBitmap* old = mem.SelectObject(&background);
        PaintBackground(mem, screen, bw, bh, touch);
        // The top-left pixel of the painted background is the colour stored in Valore4 for
        // non-touch keys.
        corner = mem.GetPixel(0, 0);
        mem.SelectObject(old);
        SaveBitmapFile(background, file("Sfondo"));
    }

    // The composed face.
    {
        CBitmap face;
        face.CreateCompatibleBitmap(&screen, std::max(W, 1), std::max(H, 1));
        CBitmap* old = mem.SelectObject(&face);
        PaintBackground(mem, screen, W, H, touch);
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(RGB(0, 0, 0));
        oldFont = mem.SelectObject(&m_fontLabel1);
        CRect labelBox(0, 0, w1, h1);
        mem.DrawText(label, &labelBox, DT_WORDBREAK | DT_CENTER);
        const CString& secondText = !second.IsEmpty() ? second : group;
        if (!second.IsEmpty() || multiTap) {
            CRect lineBox = !second.IsEmpty() ? secondBox : groupBox;
            // A counterpart line on touch keys sits 40 pixels above the face's bottom. Otherwise
            // the second line starts right under the label, at h1.
            lineBox.OffsetRect(0, touch && !multiTap ? H - 40 : h1);
            mem.SelectObject(&m_fontLabel2);
            mem.DrawText(secondText, &lineBox, DT_WORDBREAK | DT_CENTER);
        }
        mem.SelectObject(oldFont);
        mem.SelectObject(old);
        SaveBitmapFile(face, file("Tasto_"));
    }

    // The probe is selected back only now, because every bitmap selected since then was swapped
    // out before it was destroyed.
    mem.SelectObject(oldBitmap);

    // The face in Tasti.
    auto update = [&](const CString& set) {
        CString sql;
        sql.Format("update Tasti set %s where Numero = %d;", (LPCTSTR)set, n);
        m_structureDb.execDML(sql);
    };
    KeyFaceTextLayer text1;
    // The fonts stored are the final, shrunk ones, so Tasti describes the same sizes as the saved
    // bitmaps.
    text1.font = m_lfLabel1;
    text1.fit = 1;
    text1.text = labelOnFace;
    update("Valore1 = " + SqlQuoted(FormatTextLayerValue(text1)));
    // A picture background is recorded as '1'. Otherwise "0_" is followed by the decimal colour;
    // for example, touch keys get "0_13160660".
    if (app->m_bBackgroundIsPicture) {
        update("Valore4 = '1'");
    } else {
        CString colour;
        colour.Format("0_%lu", (unsigned long)(touch ? kTouchGrey : corner));
        update("Valore4 = " + SqlQuoted(colour));
    }
    update("Esistenza = '1'");
    update("Valore5='0'");
    KeyFaceTextLayer text2;
    text2.font = m_lfLabel2;
    text2.fit = 1;
    if (multiTap) {
        text2.y = h1;
        text2.text = group;
        update("Valore2 = " + SqlQuoted(FormatTextLayerValue(text2)));
    }
    if (!second.IsEmpty()) {
        // The y offsets repeat those used when drawing the face. When both texts exist, the
        // counterpart's Valore2 replaces the group's.
        text2.y = touch ? H - 40 : h1;
        text2.text = second;
        update("Valore2 = " + SqlQuoted(FormatTextLayerValue(text2)));
    }
}
