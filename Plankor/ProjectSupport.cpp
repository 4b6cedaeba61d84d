/*
 * Shared helpers for the main window and its dialogs: message boxes built from string resources
 * with the program caption, a local-time stamp and free file names for working copies, deleting
 * files by pattern, exporting a bitmap as a 24-bit .bmp through CReplacingFile, and reading one
 * SQLite value. The functions keep no state between calls. FreeWorkName relies on FileExists, and
 * SaveBitmapFile relies on ReadBitmapPixels for its header and pixels.
 */
#include "stdafx.h"
#include "ProjectSupport.h"
#include "FailureText.h"
#include "resource.h"

#include <ctime>

int PlankorMessage(CWnd* owner, UINT textId, UINT type, const char* arg)
{
    CString text, caption;
    text.LoadString(textId);
    // The loaded string serves as a printf format with `arg` as its only string argument, so a %s
    // in it takes `arg`; without `arg` the text is shown as loaded.
    if (arg) {
        CString formatted;
        formatted.Format(text, arg);
        text = formatted;
    }
    caption.LoadString(IDS_CAPTION);
    // With no owner the box is shown ownerless through the API call; either way the ID of the
    // pressed button (IDOK, IDYES and so on) is returned.
    return owner ? owner->MessageBox(text, caption, type) : ::MessageBox(nullptr, text, caption, type);
}

int PlankorMessage(CWnd* owner, UINT textId, const CString& reason, UINT type)
{
    CString text, caption;
    text.LoadString(textId);
    text = WithReason(text, reason);
    caption.LoadString(IDS_CAPTION);
    return owner ? owner->MessageBox(text, caption, type) : ::MessageBox(nullptr, text, caption, type);
}

CString LocalTimeStamp()
{
    // Hour, minute and second start at -1 and the date parts at 0, so a failed conversion still
    // yields a stamp built from these values.
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    const time_t now = time(nullptr);
    struct tm t {};
    if (localtime_r(&now, &t)) {
        y = t.tm_year + 1900, mo = t.tm_mon + 1, d = t.tm_mday;
        h = t.tm_hour, mi = t.tm_min, s = t.tm_sec;
    }
    CString stamp;
    // Fields are run together without separators or padding; for example hour 9, minute 5 and
    // second 7 contribute "957".
    stamp.Format("%d%d%d%d%d%d", y, mo, d, h, mi, s);
    return stamp;
}

BOOL FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    // Only an existing non-directory counts; a folder of that name gives FALSE.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString FreeWorkName(const CString& folder, const CString& stem, const CString& suffix)
{
    CString name = stem + suffix;
    // `folder` is joined directly and must end in a backslash; with stem "X" and suffix
    // "_temp.db", a taken X_temp.db leads to X-1_temp.db, then X-2_temp.db and so on.
    for (int n = 1; FileExists(folder + name); ++n)
        name.Format("%s-%d%s", (LPCTSTR)stem, n, (LPCTSTR)suffix);
    return name;
}

void DeleteMatching(const CString& folder, const char* pattern, const CString& keep)
{
    // Matches are collected first and deleted only after the search handle is closed, so no file
    // is removed while the enumeration runs.
    CStringArray found;
    WIN32_FIND_DATA data;
    HANDLE h = ::FindFirstFile(folder + pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            found.Add(data.cFileName);
    } while (::FindNextFile(h, &data));
    ::FindClose(h);
    // `keep` is compared with the full path, so it is spared only when spelled exactly as folder
    // plus name.
    for (int i = 0; i < found.GetSize(); ++i)
        if (folder + found[i] != keep)
            ::DeleteFile(folder + found[i]);
}

BOOL ReadBitmapPixels(CBitmap& bitmap, BITMAPINFO& info, std::vector<BYTE>& bits)
{
    BITMAP bm = {};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;
    info = BITMAPINFO{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of 4 bytes; a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    const DWORD stride = ((DWORD)bm.bmWidth * 3 + 3) & ~3u;
    info.bmiHeader.biSizeImage = stride * (DWORD)bm.bmHeight;
    try {
        bits.assign(info.bmiHeader.biSizeImage, 0);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // GetDIBits needs a DC for the conversion; the screen DC is borrowed and released at once.
    HDC screen = ::GetDC(nullptr);
    const int lines = ::GetDIBits(screen, (HBITMAP)bitmap.GetSafeHandle(), 0, (UINT)bm.bmHeight, bits.data(), &info,
                                  DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    // Success only when every row was copied.
    return lines == bm.bmHeight;
}

BOOL SaveBitmapFile(CBitmap& bitmap, const CString& path)
{
    BITMAPINFO info;
    std::vector<BYTE> bits;
    if (!ReadBitmapPixels(bitmap, info, bits))
        return FALSE;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    // The pixels follow the two headers directly, since a 24-bit DIB has no colour table.
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    header.bfSize = header.bfOffBits + info.bmiHeader.biSizeImage;
    // Written beside the name and put in place whole, where the rule for replacing a file
    // lets it (core/besidefile.h): what cannot be written leaves the name as it was.
    CReplacingFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return FALSE;
    try {
        file.Write(&header, sizeof(header));
        file.Write(&info.bmiHeader, sizeof(BITMAPINFOHEADER));
        file.Write(bits.data(), (UINT)bits.size());
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

CString FirstField(CppSQLite3DB& db, const CString& sql)
{
    CppSQLite3Query q = db.execQuery(sql);
    if (q.eof())
        return CString();
    const char* value = q.getStringField(0);
    // A NULL column value yields an empty string, the same as no row.
    return value ? CString(value) : CString();
}

CString Decimal(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}
