/*
 * Turns the parts of a key face into the underscore-separated strings kept in Tasti and back
 * again. It also derives from them the codes the main dialog uses: a font size code from a text
 * layer's height, and a colour code from a nine-entry colour table. FormatTextLayerValue and
 * ParseTextLayerValue write and read the same nineteen leading fields, and the CPlankorDlg label
 * readers at the end go through that same parser. SqlQuoted prepares values for statements, and
 * BreakAtLastBlank wraps a label at one blank.
 */
#include "stdafx.h"
#include "KeyFaceValue.h"
#include "PlankorDlg.h"
#include "ProjectSupport.h"

#include <cstdlib>

namespace {

// The flag, x, y, thirteen LOGFONT fields, face name, colour and fit make 19 fields; the text
// follows them.
const int kFieldsBeforeText = 19;

long DecimalPrefix(const CString& text)
{
    // Reads only the leading digits: "12abc" gives 12, and an empty field gives 0.
    return strtol(text, nullptr, 10);
}

} // namespace

CString FormatTextLayerValue(const KeyFaceTextLayer& l)
{
    const LOGFONT& f = l.font;
    CString value;
    // A layer at (10, 20) in the default font, with colour 0, fitted, and text "Hi" gives
    // "1_10_20_-70_0_0_0_400_0_0_0_0_3_2_1_34_Arial_0_1_Hi".
    value.Format("1_%d_%d_%ld_%ld_%ld_%ld_%ld_%u_%u_%u_%u_%u_%u_%u_%u_%s_%lu_%d_", l.x, l.y, (long)f.lfHeight,
                 (long)f.lfWidth, (long)f.lfEscapement, (long)f.lfOrientation, (long)f.lfWeight,
                 (unsigned)f.lfItalic, (unsigned)f.lfUnderline, (unsigned)f.lfStrikeOut, (unsigned)f.lfCharSet,
                 (unsigned)f.lfOutPrecision, (unsigned)f.lfClipPrecision, (unsigned)f.lfQuality,
                 (unsigned)f.lfPitchAndFamily, f.lfFaceName, (unsigned long)l.colour, l.fit ? 1 : 0);
    return value + l.text;
}

BOOL ParseTextLayerValue(const CString& value, KeyFaceTextLayer& l)
{
    if (value.GetLength() < 2 || value == "0")
        return FALSE;
    CString fields[kFieldsBeforeText];
    // Parsing begins at 2, after a one-character flag and its '_', so fields[0] is never filled.
    int pos = 2;  // past the present flag and its separator
    for (int i = 1; i < kFieldsBeforeText; ++i) {
        // Each of the 18 remaining fields must end in '_'. A missing one fails before the layer is
        // touched, so the layer stays as it was.
        const int sep = value.Find('_', pos);
        if (sep < 0)
            return FALSE;
        fields[i] = value.Mid(pos, sep - pos);
        pos = sep + 1;
    }
    l = KeyFaceTextLayer();
    l.x = (int)DecimalPrefix(fields[1]);
    l.y = (int)DecimalPrefix(fields[2]);
    LOGFONT& f = l.font;
    f.lfHeight = DecimalPrefix(fields[3]);
    f.lfWidth = DecimalPrefix(fields[4]);
    f.lfEscapement = DecimalPrefix(fields[5]);
    f.lfOrientation = DecimalPrefix(fields[6]);
    f.lfWeight = DecimalPrefix(fields[7]);
    BYTE* bytes[] = {&f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet,
                     &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality, &f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = (BYTE)DecimalPrefix(fields[8 + i]);
    // Copies at most 31 characters, and the last byte is set to 0 so the name is always
    // terminated.
    strncpy(f.lfFaceName, fields[16], LF_FACESIZE - 1);
    f.lfFaceName[LF_FACESIZE - 1] = 0;
    l.colour = (COLORREF)strtoul(fields[17], nullptr, 10);
    l.fit = DecimalPrefix(fields[18]) ? 1 : 0;
    // Everything after the 19th separator, which may be empty.
    l.text = value.Mid(pos);
    return TRUE;
}

CString FontSizeCode(int h)
{
    // The default height -70 gives "14", -40 gives "10" and -90 gives "16". Any height of -36 or
    // above, positive heights included, gives "8".
    if (h >= -36)
        return "8";
    if (h >= -44)
        return "10";
    if (h >= -87)
        return "14";
    return "16";
}

namespace {

// A colour code is the index of its colour in this table.
const COLORREF kCodeColours[9] = {13160660, 16768980, 32767, 16736042, 16777062, 65407, 10789024, 5505023, 255};

} // namespace

CString ColourCodeOfBackground(const CString& value)
{
    if (value.IsEmpty() || value[0] != '0')
        return "0";
    // Skips the "0_" prefix; the rest is compared as text with each table entry.
    const CString colour = value.Mid(2);
    for (int i = 0; i < 9; ++i)
        if (colour == Decimal((long)kCodeColours[i]))
            return Decimal(i);
    // A colour not in the table gives "0", the same code as the first entry.
    return "0";
}

COLORREF ColourOfCode(int code)
{
    // Negative codes and codes of 9 or more fall back to entry 0.
    return code >= 0 && code < 9 ? kCodeColours[code] : kCodeColours[0];
}

COLORREF BackgroundColour(const CString& value)
{
    if (!value.IsEmpty() && value[0] == '1')
        return 0;
    const int sep = value.ReverseFind('_');
    // "0_255" gives 255. A value with no '_' is read whole, and an empty value gives 0.
    return (COLORREF)strtoul(sep < 0 ? CString(value) : value.Mid(sep + 1), nullptr, 10);
}

CString SqlQuoted(const CString& value)
{
    CString doubled = value;
    // O'Neil becomes 'O''Neil'.
    doubled.Replace("'", "''");
    return "'" + doubled + "'";
}

CString BreakAtLastBlank(CString text, CDC* dc, int limit)
{
    int lastBlank = -1;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Whole characters only: the continuation bytes of a UTF-8 sequence follow.
        if (i + 1 < text.GetLength() && ((unsigned char)text[i + 1] & 0xC0) == 0x80)
            continue;
        // A blank at the very start is not a break point.
        if (text[i] == ' ' && i > 0)
            lastBlank = i;
        CRect r(0, 0, 0, 0);
        dc->DrawText(text.Left(i + 1), &r, DT_CALCRECT | DT_CENTER);
        // Only the first overflow after a blank breaks the text. While no blank has been seen,
        // measuring simply goes on.
        if (r.Width() > limit && lastBlank > 0) {
            text.SetAt(lastBlank, '\n');
            break;
        }
    }
    return text;
}

void CPlankorDlg::ParseLabel1Value(CString value, CString& text, CString& fontCode)
{
    KeyFaceTextLayer layer;
    if (!ParseTextLayerValue(value, layer)) {
        text.Empty();
        fontCode = '8';  // one character: GCC 12 reports a false overflow for a literal assigned here
        return;
    }
    text = layer.text;
    fontCode = FontSizeCode(layer.font.lfHeight);
}

void CPlankorDlg::ParseLabel2Value(CString value, CString& text)
{
    KeyFaceTextLayer layer;
    // An absent or unreadable value gives empty text.
    text = ParseTextLayerValue(value, layer) ? layer.text : CString();
}

void CPlankorDlg::ColorCodeFromValue(CString value, CString& code)
{
    code = ColourCodeOfBackground(value);
}
