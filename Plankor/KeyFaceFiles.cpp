// Face files, their backup, the Tasti statements and text fitting of the key face editors.
#include "stdafx.h"
#include "KeyFaceFiles.h"
#include "ProjectSupport.h"

#include <cstdlib>

CString FaceFilePath(const CString& workFolder, const char* prefix, int key)
{
    // The prefix carries the leading backslash, so the work folder is expected without a trailing
    // one: "\Testo2_" and key 14 give the folder followed by "\Testo2_14.bmp".
    CString name;
    name.Format("%s%d.bmp", prefix, key);
    return workFolder + name;
}

void CKeyFaceBackup::Take(const CString& workFolder, const CString& backupFolder, const std::vector<int>& keys)
{
    // Seven files per key: the background, its working name, three text layers, the symbol and the
    // composed face.
    static const char* const kPrefixes[] = {"\\Sfondo", "\\SfondoTemp", "\\Testo1_", "\\Testo2_",
                                            "\\Testo3_", "\\Simbolo", "\\Tasto_"};
    m_entries.clear();
    m_strBackupFolder = backupFolder;
    for (int key : keys) {
        for (const char* prefix : kPrefixes) {
            Entry e;
            e.path = FaceFilePath(workFolder, prefix, key);
            // The backup folder's trailing backslash is cut, because the prefix brings its own.
            e.copy = FaceFilePath(backupFolder.Left(backupFolder.GetLength() - 1), prefix, key);
            // Missing files are recorded too, so that Restore deletes any that appear while the
            // editor runs.
            e.existed = ::GetFileAttributes(e.path) != INVALID_FILE_ATTRIBUTES;
            if (e.existed)
                e.copied = ::CopyFile(e.path, e.copy, FALSE) != FALSE;
            m_entries.push_back(e);
        }
    }
}

void CKeyFaceBackup::Restore()
{
    for (const Entry& e : m_entries) {
        // A file that existed but could not be copied is left as it is.
        if (e.copied)
            ::CopyFile(e.copy, e.path, FALSE);
        else if (!e.existed)
            ::DeleteFile(e.path);
    }
    Drop();
}

void CKeyFaceBackup::Drop()
{
    // Cleared first, so a Restore after Drop changes nothing.
    m_entries.clear();
    if (!m_strBackupFolder.IsEmpty())  // nothing taken yet
        DeleteMatching(m_strBackupFolder, "*.*");
}

CString TextLayerValue(const KeyFaceSlot& slot)
{
    // ParseTextLayerValue rejects "0", so an absent layer reads back as absent.
    return slot.present ? FormatTextLayerValue(slot.layer) : CString("0");
}

CString BackgroundValue(bool picture, COLORREF colour)
{
    if (picture)
        return "1";
    CString value;
    // A colour of 255 gives "0_255"; BackgroundColour reads the colour back from after the last
    // '_'.
    value.Format("0_%lu", (unsigned long)colour);
    return value;
}

CString SymbolValue(bool present, CPoint position)
{
    if (!present)
        return "0";
    CString value;
    // (12, 30) gives "12_30". A symbol at (0, 0) gives "0_0", which ReadFace still takes as
    // present.
    value.Format("%d_%d", (int)position.x, (int)position.y);
    return value;
}

CString FaceValueStatement(int column, const CString& value, int key)
{
    CString sql;
    // Only the value is quoted; the column and the key go in as numbers.
    sql.Format("update Tasti set Valore%d = %s where Numero = %d;", column, (LPCTSTR)SqlQuoted(value), key);
    return sql;
}

CString FaceExistsStatement(int key)
{
    CString sql;
    // Stored as the text '1', which RefreshKeys compares with "0" and "1".
    sql.Format("update Tasti set Esistenza = '1' where Numero = %d;", key);
    return sql;
}

CSize DrawFaceText(CDC& screen, const CString& text, const LOGFONT& lf, COLORREF colour, bool fit, CSize limit,
                   bool picture, COLORREF background, CBitmap& bitmap, LOGFONT& drawnFont)
{
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc.SelectObject(&font);
    // drawnFont starts as lf, and only this copy is shrunk.
    drawnFont = lf;
    const CSize extent = dc.GetTextExtent(text);
    // The first size is the text's one-line extent, cut at limit and never below 1 x 1.
    CSize size(std::max<int>(std::min<int>(extent.cx, limit.cx), 1), std::max<int>(std::min<int>(extent.cy, limit.cy), 1));
    // Black for white text and white otherwise, so the text background always differs from the
    // text colour.
    const COLORREF textBackground = colour == RGB(255, 255, 255) ? RGB(0, 0, 0) : RGB(255, 255, 255);
    dc.SetBkColor(textBackground);
    dc.SetTextColor(colour);
    bitmap.DeleteObject();
    if (!fit) {
        // The bitmap is not filled first. The default opaque background mode paints the text cell
        // in the text background, and that cell covers the whole bitmap, which is no larger than
        // the extent.
        bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.TextOut(0, 0, text);
        dc.SelectObject(old);
        dc.SelectObject(oldFont);
        return size;
    }
    CFont smaller;
    CRect measured(0, 0, size.cx, size.cy);
    // DT_CALCRECT with word breaks keeps the given width and grows the height to fit the wrapped
    // text.
    dc.DrawText(text, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    // One step smaller: the height moves one pixel toward zero; false at the smallest height.
    auto shrink = [&]() -> bool {
        // The shrink state is shared by both loops, so from the default -70 at most 64 steps are
        // taken in all, down to -6.
        if (std::abs(drawnFont.lfHeight) <= kSmallestFitHeight)
            return false;
        drawnFont.lfHeight += drawnFont.lfHeight < 0 ? 1 : -1;
        // The old font goes back in before the previous smaller font is deleted, so no font is
        // deleted while it is selected.
        dc.SelectObject(oldFont);
        smaller.DeleteObject();
        smaller.CreateFontIndirect(&drawnFont);
        dc.SelectObject(&smaller);
        const CSize line = dc.GetTextExtent(text);
        measured.SetRect(0, 0, line.cy, line.cy);
        dc.DrawText(text, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
        return true;
    };
    // The loop bodies are empty because shrink does the work; each loop ends when the text fits or
    // the smallest height is reached.
    while (measured.Width() > limit.cx && shrink()) {
    }
    while (measured.Height() > limit.cy && shrink()) {
    }
    size = CSize(std::max<int>(std::min<int>(measured.right, limit.cx), 1),
                 std::max<int>(std::min<int>(measured.bottom, limit.cy), 1));
    bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy);
    CBitmap* old = dc.SelectObject(&bitmap);
    // A picture background is filled with the text background, the same colour that unfitted text
    // gets behind it.
    dc.FillSolidRect(0, 0, size.cx, size.cy, picture ? textBackground : background);
    dc.SetBkColor(textBackground);
    dc.DrawText(text, &measured, DT_WORDBREAK | DT_CENTER);
    dc.SelectObject(old);
    dc.SelectObject(oldFont);
    return size;
}

void DefaultFaceFont(LOGFONT& lf)
{
    // Zeroed first, so every field not set below is 0, for example no italic and character set 0.
    lf = LOGFONT{};
    lf.lfHeight = -70;
    lf.lfWeight = 400;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 34;
    strcpy(lf.lfFaceName, "Arial");
}

CPoint SymbolPosition(const CString& value)
{
    // Splits at the first '_'. "7" alone gives (7, 0), and text that is not a number reads as 0.
    const int sep = value.Find('_');
    if (sep < 0)
        return CPoint(atoi(value), 0);
    return CPoint(atoi(value.Left(sep)), atoi(value.Mid(sep + 1)));
}

void SetBackgroundLayer(CLayeredBitmapCtrl& canvas, const CString& file)
{
    // Removing the old layer first keeps a single layer 1 on the canvas.
    canvas.RemoveLayer(1);
    CLayerInfo background;
    background.m_nId = 1;
    background.LoadBitmapFile(file);
    canvas.AddLayer(background);
    canvas.SetLayerVisible(1, true);
    canvas.Refresh();
}

void AddFaceLayer(CLayeredBitmapCtrl& canvas, int id, CPoint position, bool movable, const CString& file)
{
    CLayerInfo layer;
    layer.m_nId = id;
    layer.m_bTransparent = true;
    layer.m_ptSample = CPoint(1, 1);
    layer.m_ptPosition = position;
    layer.m_bMovable = movable;
    layer.m_bFloatsOverUpper = false;
    layer.m_bFrameOnSelect = true;
    layer.m_crFrame = RGB(0, 255, 0);
    // The region is built from the bitmap at the origin, then moved to the layer's position. When
    // the file does not load, the layer is still added, without that region offset.
    if (layer.LoadBitmapFile(file) && canvas.BuildLayerRegion(layer))
        layer.m_region.OffsetRgn(position);
    canvas.AddLayer(layer);
    canvas.SetLayerVisible(id, true);
    canvas.Refresh();
}

void MakeColourBitmap(CDC& screen, int w, int h, COLORREF colour, CBitmap& bitmap)
{
    bitmap.DeleteObject();
    // A size below 1 becomes 1, for both the bitmap and the fill.
    bitmap.CreateCompatibleBitmap(&screen, std::max(w, 1), std::max(h, 1));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, std::max(w, 1), std::max(h, 1), colour);
    dc.SelectObject(old);
}

bool StretchBitmapFile(CDC& dc, int x, int y, int w, int h, const CString& path)
{
    HBITMAP loaded = (HBITMAP)::LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!loaded)
        return false;
    CBitmap picture;
    // The CBitmap takes the loaded handle and deletes it on return.
    picture.Attach(loaded);
    BITMAP bm = {};
    picture.GetBitmap(&bm);
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&picture);
    // COLORONCOLOR drops pixel rows and columns when shrinking instead of blending them.
    dc.SetStretchBltMode(COLORONCOLOR);
    // The whole file bitmap is stretched, using its own size as read by GetBitmap.
    dc.StretchBlt(x, y, w, h, &source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    source.SelectObject(old);
    return true;
}
