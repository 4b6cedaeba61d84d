// The logos window: the picture folder's tree on a printer drive and over FTP, adding
// a picture as a black-and-white logo no wider than the model prints, replacing and
// deleting logos, and the names from a printer's listing that may become local files.
#include "tools_fixture.h"

#include "LogoConversion.h"
#include "LogosDialog.h"
#include "testing/sharedlinks.h"

#include <algorithm>

using namespace toolstest;

namespace {

// A 24-bit bitmap file whose pixel (x, y) is colour(x, y) as 0x00RRGGBB.
void WriteBmp24(const fs::path& p, int w, int h, const std::function<DWORD(int, int)>& colour)
{
    // Each pixel row holds 3 bytes per pixel padded up to a multiple of 4 bytes: width 50 needs
    // 150 bytes and gets 152, width 333 needs 999 and gets 1000.
    const int stride = (w * 3 + 3) / 4 * 4;
    // The first 54 bytes are the 14-byte file header and the 40-byte info header. The zero fill
    // also leaves the row padding and every header field not set below at zero, including
    // compression, which zero means uncompressed.
    std::string data(54 + (size_t)stride * h, '\0');
    // Writes v at byte offset `at` in little-endian order, as every BMP header field is stored.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = (char)((v >> (8 * i)) & 0xFF);
    };
    data[0] = 'B';
    data[1] = 'M';
    // Offset 2 holds the whole file's size, offset 10 where the pixels start (54), and offset 14
    // the info header's size (40).
    put32(2, (uint32_t)data.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    // A positive height means the rows are stored bottom-up, which the row arithmetic below
    // follows.
    put32(22, (uint32_t)h);
    data[26] = 1;
    // Offset 26 holds the plane count, which must be 1, and offset 28 holds the bits per pixel.
    data[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const DWORD c = colour(x, y);
            // Picture row y is file row h-1-y because the file is bottom-up: with h = 120, picture
            // row 0 is the last row in the file.
            const size_t at = 54 + (size_t)(h - 1 - y) * stride + (size_t)x * 3;
            // Each pixel is stored as blue, green, red, so the low byte of colour goes first.
            data[at] = (char)(c & 0xFF);
            data[at + 1] = (char)((c >> 8) & 0xFF);
            data[at + 2] = (char)((c >> 16) & 0xFF);
        }
    WriteAll(p, data);
}

struct Picture {
    int width = 0, height = 0, bitCount = 0;
    std::vector<DWORD> pixels;  // top-down
};

// A bitmap file as stored (its depth from the header) and its pixels.
Picture ReadBmp(const fs::path& p)
{
    Picture pic;
    const std::string data = ReadAll(p);
    // A file too short for the headers or without the signature gives a Picture of all zeros and
    // no pixels, which fails every size check in the tests.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return pic;
    // The depth comes from the raw header rather than from the loaded bitmap, so a test sees the
    // depth the converter wrote, such as 1 for black and white.
    pic.bitCount = (unsigned char)data[28];
    // LoadImage decodes the file at whatever depth it has; GetDIBits below then re-reads it at 32
    // bits per pixel so every depth compares the same way.
    HBITMAP bmp = (HBITMAP)::LoadImage(nullptr, p.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!bmp)
        return pic;
    BITMAP bm{};
    ::GetObject(bmp, sizeof(bm), &bm);
    pic.width = bm.bmWidth;
    pic.height = bm.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pic.width;
    // A negative height asks for top-down rows, so pixels[y * width + x] is pixel (x, y), matching
    // the colour functions' coordinates.
    info.bmiHeader.biHeight = -pic.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    pic.pixels.assign((size_t)pic.width * pic.height, 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::GetDIBits(dc, bmp, 0, (UINT)pic.height, pic.pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteDC(dc);
    ::DeleteObject(bmp);
    // Clearing the top byte leaves only the colour, so black is exactly 0 and white exactly
    // 0xFFFFFF in the counts and comparisons.
    for (DWORD& px : pic.pixels)
        px &= 0xFFFFFF;
    return pic;
}

// A colour pattern varying in all three channels, so nothing in it is already black and white and
// the converter has to dither it.
DWORD Photo(int x, int y) { return RGB((x * 7) % 256, (y * 3) % 256, ((x + y) * 5) % 256); }
// Black and white only: frames, a diagonal and single dots.
DWORD Drawing(int x, int y) { return (x % 17 == 0 || y % 11 == 0 || x == y || (x * y) % 29 == 3) ? 0 : 0xFFFFFF; }

} // namespace

TEST(LogoConversion, SizesAndNamesFromAListing)
{
    struct Size {
        int w, h;
        float max;
        LONG cx, cy;
    } sizes[] = {{1000, 500, 640.0f, 640, 320}, {640, 100, 640.0f, 640, 100}, {300, 900, 640.0f, 300, 900},
                 {1001, 3, 640.0f, 640, 1}};
    for (const Size& c : sizes)
        EXPECT_EQ(LogoTargetSize(c.w, c.h, c.max), CSize(c.cx, c.cy)) << c.w << "x" << c.h;

    struct Name {
        const char* name;
        BOOL plain;
    } names[] = {{"logo.bmp", TRUE}, {"LOGO.BMP", TRUE}, {"my logo.Bmp", TRUE}, {"../logo.bmp", FALSE},
                 {"..\\logo.bmp", FALSE}, {"sub/logo.bmp", FALSE}, {"/etc/x.bmp", FALSE}, {"C:logo.bmp", FALSE},
                 {"logo.txt", FALSE}, {".bmp", FALSE}, {" logo.bmp", FALSE}, {"lo\ngo.bmp", FALSE}};
    for (const Name& c : names)
        EXPECT_EQ(IsPlainLogoName(c.name), c.plain) << c.name;
}

TEST(LogoConversion, AColourPictureIsDitheredAndABlackAndWhiteOneKeepsEveryPixel)
{
    const fs::path dir = MakeTestFolder("vornel-logoconv");
    // Wider than the model: 640 x 320, one bit per pixel, a mix of black and white.
    WriteBmp24(dir / "photo.bmp", 1000, 500, Photo);
    ASSERT_TRUE(ConvertLogoFile((dir / "photo.bmp").c_str(), 640.0f, (dir / "out1.bmp").c_str()));
    Picture out = ReadBmp(dir / "out1.bmp");
    EXPECT_EQ(out.bitCount, 1);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.height, 320);
    // Every output pixel must be pure black or pure white, and each colour must cover more than a
    // tenth of the picture, so an all-black or all-white result fails.
    const auto black = std::count(out.pixels.begin(), out.pixels.end(), 0u);
    const auto white = std::count(out.pixels.begin(), out.pixels.end(), 0xFFFFFFu);
    EXPECT_EQ(black + white, (long)out.pixels.size());
    EXPECT_GT(black, (long)out.pixels.size() / 10);
    EXPECT_GT(white, (long)out.pixels.size() / 10);

    // No wider than the model, black and white already: every pixel as it was.
    for (int w : {640, 333}) {
        WriteBmp24(dir / "drawing.bmp", w, 120, Drawing);
        ASSERT_TRUE(ConvertLogoFile((dir / "drawing.bmp").c_str(), 640.0f, (dir / "out2.bmp").c_str()));
        out = ReadBmp(dir / "out2.bmp");
        EXPECT_EQ(out.bitCount, 1);
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, 120);
        int differ = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < w; ++x)
                differ += out.pixels[(size_t)y * w + x] != Drawing(x, y);
        EXPECT_EQ(differ, 0) << w;
    }

    // A grey half-tone: about half the pixels black; a thin black line survives a reduction.
    std::vector<DWORD> grey(100 * 100, RGB(128, 128, 128));
    DitherToBlackAndWhite(grey, 100, 100);
    const auto greyBlack = std::count(grey.begin(), grey.end(), 0u);
    EXPECT_GT(greyBlack, 4000);
    EXPECT_LT(greyBlack, 6000);
    // A 10x4 white picture with a black column at x = 5. Shrunk to 3x2, that column falls into one
    // output column, so each of the 2 output rows keeps one black pixel: 2 in all.
    std::vector<DWORD> line(10 * 4, 0xFFFFFF);
    for (int y = 0; y < 4; ++y)
        line[(size_t)y * 10 + 5] = 0;
    const std::vector<DWORD> shrunk = ShrinkKeepingBlack(line, 10, 4, 3, 2);
    EXPECT_EQ(std::count(shrunk.begin(), shrunk.end(), 0u), 2);

    // What cannot be read is not converted.
    WriteAll(dir / "broken.bmp", "BM not a bitmap");
    EXPECT_FALSE(ConvertLogoFile((dir / "broken.bmp").c_str(), 640.0f, (dir / "out3.bmp").c_str()));
    EXPECT_FALSE(fs::exists(dir / "out3.bmp"));
    fs::remove_all(dir);
}

class LogosWindow : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        // Each test works in a fresh runtime folder, so files left by an earlier test are never
        // seen.
        ASSERT_TRUE(UseNewRuntimeFolder());
        m_temp = TempFolder();
        theApp.m_strProductCode = "0101-0100";
        // The model name becomes the tree root's label, which is checked against this value later.
        theApp.m_strModelName = "RP-100 Desk";
        // Two sources for adding logos. photo.bmp is wider than 640, so it is scaled and dithered;
        // small.bmp is 200x80 and already black and white.
        WriteBmp24(m_dir / "photo.bmp", 1000, 500, Photo);
        WriteBmp24(m_dir / "small.bmp", 200, 80, Drawing);
    }

    // The window, built as its thread builds it.
    CLogosDialog* Open()
    {
        auto* w = new CLogosDialog(nullptr);
        // The constructor is expected to create the window itself. Callers end it with EndTool,
        // not delete.
        EXPECT_TRUE(::IsWindow(w->GetSafeHwnd()));
        return w;
    }
    static std::vector<CString> Folders(CLogosDialog* w, HTREEITEM item)
    {
        std::vector<CString> names;
        // Lists only the direct children of item, in tree order. Callers sort when they compare
        // against a fixed order.
        for (HTREEITEM h = w->m_tree.GetChildItem(item); h; h = w->m_tree.GetNextSiblingItem(h))
            names.push_back(w->m_tree.GetItemText(h));
        return names;
    }
    static HTREEITEM Child(CLogosDialog* w, HTREEITEM item, const char* name)
    {
        // Returns the first child whose text matches exactly, or nullptr. selectFolderOf treats
        // nullptr as a folder missing from the tree.
        for (HTREEITEM h = w->m_tree.GetChildItem(item); h; h = w->m_tree.GetNextSiblingItem(h))
            if (w->m_tree.GetItemText(h) == name)
                return h;
        return nullptr;
    }
    static std::vector<CString> Files(CLogosDialog* w)
    {
        std::vector<CString> names;
        for (int i = 0; i < w->m_files.GetCount(); ++i) {
            CString t;
            w->m_files.GetText(i, t);
            names.push_back(t);
        }
        return names;
    }
    static void ChooseFile(CLogosDialog* w, const char* name)
    {
        // SetCurSel sends no notification, so the selection-change message the list box would send
        // for a user is sent by hand. That message is what makes the window enable Delete and show
        // the preview.
        w->m_files.SetCurSel(w->m_files.FindStringExact(-1, name));
        w->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOGO_FILES, LBN_SELCHANGE), (LPARAM)w->m_files.GetSafeHwnd());
    }
    void Add(CLogosDialog* w, const fs::path& source)
    {
        // The answer is queued before the click because the click opens the file dialog at once.
        // An empty answer stands for Cancel.
        TestDriver::AnswerFileDialogs({source.c_str()});
        TestDriver::Click(w, IDC_LOGO_ADD);
    }
};

TEST_F(LogosWindow, BrowsesAddsReplacesAndDeletesLogosOnTheDriveAndOverFtp)
{
    // The same steps run twice: first against a printer drive seen as F:, then against a LAN
    // printer whose picture folder is served over FTP.
    for (bool lan : {false, true}) {
        TestDriver::Reset();
        fs::path pict = m_dir / "usbF" / "Pict";
        if (lan) {
            StartLanPrinter();
            pict = m_dir / "ftp" / "Pict";
        }
        // Shop holds a sub-folder and so can expand, while Empty cannot. notes.txt in Shop checks
        // that only bitmaps are listed.
        fs::create_directories(pict / "Shop" / "Deep");
        fs::create_directories(pict / "Empty");
        WriteAll(pict / "Shop" / "old.bmp", ReadAll(m_dir / "small.bmp"));
        WriteAll(pict / "Shop" / "notes.txt", "x");
        WriteAll(pict / "top.bmp", ReadAll(m_dir / "small.bmp"));

        CLogosDialog* w = Open();
        EXPECT_EQ(w->m_strRootPath, lan ? "/Pict" : "F:\\Pict\\");
        EXPECT_EQ(w->m_tree.GetItemText(w->m_hRoot), "RP-100 Desk" + Str(IDS_LOGOS_SUFFIX));
        // Add stays disabled until a folder is selected, because a logo needs a target folder.
        EXPECT_FALSE(w->GetDlgItem(IDC_LOGO_ADD)->IsWindowEnabled());
        EXPECT_TRUE(Files(w).empty());

        // Folders expand on demand; only a folder with sub-folders can expand.
        ASSERT_TRUE(w->m_tree.Expand(w->m_hRoot, TVE_EXPAND));
        std::vector<CString> folders = Folders(w, w->m_hRoot);
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<CString>{"Empty", "Shop"}));
        HTREEITEM shop = Child(w, w->m_hRoot, "Shop");
        EXPECT_TRUE(w->m_tree.ItemHasChildren(shop));
        EXPECT_FALSE(w->m_tree.ItemHasChildren(Child(w, w->m_hRoot, "Empty")));
        ASSERT_TRUE(w->m_tree.Expand(shop, TVE_EXPAND));
        EXPECT_EQ(Folders(w, shop), (std::vector<CString>{"Deep"}));
        EXPECT_EQ(w->ItemPath(Child(w, shop, "Deep")), lan ? "/Pict/Shop/Deep" : "F:\\Pict\\Shop\\Deep");

        // A folder lists its bitmaps; a chosen one is previewed (over FTP from a copy).
        w->m_tree.SelectItem(shop);
        EXPECT_TRUE(w->GetDlgItem(IDC_LOGO_ADD)->IsWindowEnabled());
        EXPECT_EQ(Files(w), (std::vector<CString>{"old.bmp"}));
        ChooseFile(w, "old.bmp");
        EXPECT_TRUE(w->GetDlgItem(IDC_LOGO_DELETE)->IsWindowEnabled());
        EXPECT_TRUE(w->m_preview.m_pBitmap != nullptr);
        if (lan) {
            // Over FTP, the previewed logo is first fetched into the temporary folder.
            EXPECT_TRUE(fs::exists(m_temp / "old.bmp"));
        }

        // A new logo is stored converted, without a question.
        Add(w, m_dir / "photo.bmp");
        EXPECT_TRUE(TestDriver::MessageBoxes().empty());
        Picture stored = ReadBmp(pict / "Shop" / "photo.bmp");
        EXPECT_EQ(stored.bitCount, 1);
        EXPECT_EQ(stored.width, 640);
        EXPECT_EQ(stored.height, 320);
        EXPECT_EQ(Files(w), (std::vector<CString>{"old.bmp", "photo.bmp"}));
        // After an add the list is rebuilt with nothing selected, so Delete is disabled again.
        EXPECT_FALSE(w->GetDlgItem(IDC_LOGO_DELETE)->IsWindowEnabled());

        // The same name asks before replacing: No keeps the logo, Yes replaces it.
        WriteBmp24(m_dir / "old.bmp", 50, 40, Drawing);
        const std::string before = ReadAll(pict / "Shop" / "old.bmp");
        TestDriver::AnswerMessageBoxes({IDNO});
        Add(w, m_dir / "old.bmp");
        // Answering No must leave the stored bytes exactly as they were.
        EXPECT_EQ(ReadAll(pict / "Shop" / "old.bmp"), before);
        TestDriver::AnswerMessageBoxes({IDYES});
        Add(w, m_dir / "old.bmp");
        EXPECT_EQ(ReadBmp(pict / "Shop" / "old.bmp").width, 50);
        CString question;
        question.Format(Str(IDS_LOGO_ALREADY_EXISTS_OVERWRITE), "old.bmp");
        // One question per attempt, with the same text for the No attempt and the Yes attempt.
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{question, question}));
        // Names differing in case are different logos: no question.
        WriteBmp24(m_dir / "OLD.bmp", 30, 20, Drawing);
        Add(w, m_dir / "OLD.bmp");
        // Still only the two earlier questions: a name differing only in case counts as new, and
        // nothing asks before it is stored.
        EXPECT_EQ(BoxTexts().size(), 2u);
        EXPECT_EQ(ReadBmp(pict / "Shop" / "OLD.bmp").width, 30);
        EXPECT_EQ(ReadBmp(pict / "Shop" / "old.bmp").width, 50);
        // Removed outside the window so the listings checked below hold only old.bmp.
        fs::remove(pict / "Shop" / "OLD.bmp");

        // Deleting asks first; it removes the file in the selected folder.
        ChooseFile(w, "photo.bmp");
        // The first Delete click is answered No and the second Yes.
        TestDriver::AnswerMessageBoxes({IDNO, IDYES});
        TestDriver::Click(w, IDC_LOGO_DELETE);
        EXPECT_TRUE(fs::exists(pict / "Shop" / "photo.bmp"));
        ChooseFile(w, "photo.bmp");
        TestDriver::Click(w, IDC_LOGO_DELETE);
        EXPECT_FALSE(fs::exists(pict / "Shop" / "photo.bmp"));
        EXPECT_EQ(Files(w), (std::vector<CString>{"old.bmp"}));

        // In the picture folder itself.
        w->m_tree.SelectItem(w->m_hRoot);
        EXPECT_EQ(Files(w), (std::vector<CString>{"top.bmp"}));
        ChooseFile(w, "top.bmp");
        TestDriver::AnswerMessageBoxes({IDYES});
        TestDriver::Click(w, IDC_LOGO_DELETE);
        EXPECT_FALSE(fs::exists(pict / "top.bmp"));
        EXPECT_TRUE(Files(w).empty());

        // Collapsing and expanding lists the folders afresh.
        fs::create_directories(pict / "New");
        w->m_tree.Expand(w->m_hRoot, TVE_COLLAPSE);
        w->m_tree.Expand(w->m_hRoot, TVE_EXPAND);
        folders = Folders(w, w->m_hRoot);
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<CString>{"Empty", "New", "Shop"}));
        w->EndTool();
        // Removing the picture folder after EndTool leaves nothing for the next pass.
        fs::remove_all(pict);
    }
}

TEST_F(LogosWindow, FailuresAreReportedAndEndTheAction)
{
    fs::create_directories(m_dir / "usbF" / "Pict");
    CLogosDialog* w = Open();
    w->m_tree.SelectItem(w->m_hRoot);
    // Not a bitmap by its name; a file that is no bitmap; Cancel.
    WriteAll(m_dir / "photo.txt", "x");
    WriteAll(m_dir / "broken.bmp", "BM broken");
    // One OK for each failing Add. The Cancel below must show no message, which the two-entry list
    // checks.
    TestDriver::AnswerMessageBoxes({IDOK, IDOK});
    Add(w, m_dir / "photo.txt");
    Add(w, m_dir / "broken.bmp");
    TestDriver::AnswerFileDialogs({""});
    TestDriver::Click(w, IDC_LOGO_ADD);
    CString notBmp;
    notBmp.Format(Str(IDS_NOT_REGULAR_BMP_FILE), "photo.txt");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{notBmp, Str(IDS_UNABLE_ADD_LOGO)}));
    // The unreadable bitmap fails at conversion, so nothing reaches the picture folder.
    EXPECT_FALSE(fs::exists(m_dir / "usbF" / "Pict" / "broken.bmp"));
    w->EndTool();

    // A LAN printer that cannot be reached: the window ends as Close ends it.
    TestDriver::Reset();
    theApp.m_nConnection = PRINTER_CONNECTION_LAN;
    // No simulated printer is started in this test, so nothing answers at this loopback address.
    theApp.m_strPrinterAddress = "127.0.0.9";
    TestDriver::AnswerMessageBoxes({IDOK});
    auto* lost = new CLogosDialog(nullptr);
    // The failure is reported from the constructor, and the window is left waiting to end rather
    // than shown for use.
    EXPECT_TRUE(lost->IsEndPending());
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_IMPOSSIBLE_OPEN_PRINTER_DATABASE)}));
    lost->EndTool();
}

// "Aggiungi Logo" onto a name on the printer's drive that no save may write: a FIFO no one
// reads (the window never waits on it), a socket, a device node, a folder, or another user's
// link in a shared folder there. Each is refused with the window's own failure message, and
// every name, the saver's file and the folders around them stay as they were.
TEST_F(LogosWindow, ALogoOntoANameNoSaveMayWriteIsRefusedAndChangesNothing)
{
    const fs::path pict = m_dir / "usbF" / "Pict";
    fs::create_directories(pict);
    // The unusable entries are made inside the picture folder, each with a .bmp name.
    const UnwritableNames unwritable(pict.string(), ".bmp");
    ASSERT_TRUE(unwritable.Made());
    fs::create_directories(m_dir / "sources");
    CLogosDialog* w = Open();
    // The root is expanded first so its sub-folders exist as tree items before any are looked up.
    ASSERT_TRUE(w->m_tree.Expand(w->m_hRoot, TVE_EXPAND));
    // Selects the folder of `name`, below the picture folder, as a person does in the tree.
    auto selectFolderOf = [&](const fs::path& name) {
        HTREEITEM item = w->m_hRoot;
        // The parts of the folder path below the picture folder. A name directly in it gives no
        // parts, and the root itself is selected.
        for (const fs::path& part : name.parent_path().lexically_relative(pict)) {
            w->m_tree.Expand(item, TVE_EXPAND);
            item = Child(w, item, part.c_str());
            if (!item)
                return false;
        }
        w->m_tree.SelectItem(item);
        return true;
    };
    for (const NonRegularName& name : unwritable.Names()) {
        SCOPED_TRACE(name.kind);
        ASSERT_TRUE(selectFolderOf(name.path));
        // The source shares the entry's file name, so Add targets exactly that entry.
        const fs::path source = m_dir / "sources" / fs::path(name.path).filename();
        WriteBmp24(source, 50, 40, Drawing);
        const std::vector<CString> listed = Files(w);
        // A name that appears in the list triggers the replace question first. Yes pushes the
        // attempt on to the write, and OK then dismisses the failure message.
        const bool asked = std::find(listed.begin(), listed.end(), fs::path(name.path).filename().c_str()) != listed.end();
        TestDriver::Reset();
        if (asked)
            TestDriver::AnswerMessageBoxes({IDYES, IDOK});
        else
            TestDriver::AnswerMessageBoxes({IDOK});
        Add(w, source);
        ASSERT_FALSE(BoxTexts().empty());
        // However far each attempt gets, the last message shown must be the window's own failure
        // message.
        EXPECT_EQ(BoxTexts().back(), Str(IDS_UNABLE_ADD_LOGO));
    }
    w->EndTool();
    // Checked after EndTool, so anything written while the window ends is covered as well.
    EXPECT_EQ(unwritable.Changes(), "");
}

TEST_F(LogosWindow, PictureInItalian)
{
    fs::create_directories(m_dir / "usbF" / "Pict" / "Shop");
    WriteAll(m_dir / "usbF" / "Pict" / "Shop" / "logo.bmp", ReadAll(m_dir / "small.bmp"));
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        // The button is enabled by hand so the click is taken.
        dlg.GetDlgItem(IDC_LOGOS)->EnableWindow(TRUE);
        TestDriver::Click(&dlg, IDC_LOGOS);
        auto* w = dynamic_cast<CLogosDialog*>(ToolWindow());
        ASSERT_TRUE(w);
        CString caption;
        w->GetWindowText(caption);
        EXPECT_EQ(caption, "Loghi");
        w->m_tree.Expand(w->m_hRoot, TVE_EXPAND);
        w->m_tree.SelectItem(Child(w, w->m_hRoot, "Shop"));
        ChooseFile(w, "logo.bmp");
        const fs::path png = m_dir / "logos.png";
        ASSERT_TRUE(TestDriver::SaveWindow(w, png.c_str()));
        // A size over 2000 bytes rules out a blank picture.
        EXPECT_GT(fs::file_size(png), 2000u);
        if (const char* keep = std::getenv("VORNEL_KEEP_PICTURES"))
            fs::copy_file(png, fs::path(keep) / "logos_it.png", fs::copy_options::overwrite_existing);
        CRect r;
        w->GetClientRect(&r);
        EXPECT_GT(r.Width(), 600);
        // Less than three quarters of the client area may be plain button face, so the tree, list
        // and preview must actually be drawn.
        EXPECT_LT(TestDriver::CountPixels(w, r, ::GetSysColor(COLOR_BTNFACE)), r.Width() * r.Height() * 3 / 4);
        w->PostMessage(WM_CLOSE);
        // Closing the window re-enables the main window's Logos button, which marks that the close
        // has finished.
        EXPECT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled(); }));
    });
}

TEST_F(LogosWindow, NamesWithFolderPartsFromTheListingAreNeverFetched)
{
    fs::create_directories(m_dir / "ftp" / "Pict");
    // escape.bmp sits one level above Pict in the FTP root, so following "../escape.bmp" from the
    // listing would reach a real file.
    WriteAll(m_dir / "ftp" / "escape.bmp", ReadAll(m_dir / "small.bmp"));
    WriteAll(m_dir / "ftp" / "Pict" / "good.bmp", ReadAll(m_dir / "small.bmp"));
    StartLanPrinter([](SimPrinter& p) {
        p.frees = "1048576";  // 1 MiB: a warning, and the logo is added all the same
        // Extra names the simulated printer adds to its listing, each holding a folder part.
        p.extraListing = {"../escape.bmp", "a/b.bmp", "..\\back.bmp"};
    });
    if (HasFatalFailure())
        return;

    CLogosDialog* w = Open();
    w->m_tree.SelectItem(w->m_hRoot);
    EXPECT_EQ(Files(w), (std::vector<CString>{"good.bmp"}));
    ChooseFile(w, "good.bmp");
    EXPECT_TRUE(fs::exists(m_temp / "good.bmp"));
    // Neither the full names nor their last parts may appear in the temporary folder, and
    // escape.bmp must not appear in the program folder either.
    for (const char* name : {"escape.bmp", "b.bmp", "back.bmp"})
        EXPECT_FALSE(fs::exists(m_temp / name)) << name;
    EXPECT_FALSE(fs::exists(m_program / "escape.bmp"));

    // Little room on the printer: a warning, then the logo is stored.
    TestDriver::AnswerMessageBoxes({IDOK});
    Add(w, m_dir / "small.bmp");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_DISK_SPACE_LOW)}));
    // small.bmp is within the width, so it is stored only turned into 1 bit per pixel.
    EXPECT_EQ(ReadBmp(m_dir / "ftp" / "Pict" / "small.bmp").bitCount, 1);
    w->EndTool();
}

TEST_F(LogosWindow, APrinterThatDoesNotTellItsFreeSpaceGetsNoLogo)
{
    fs::create_directories(m_dir / "ftp" / "Pict");
    // The printer gives no answer to its free-space query.
    StartLanPrinter([](SimPrinter& p) { p.silent = {"FREES"}; });
    if (HasFatalFailure())
        return;

    CLogosDialog* w = Open();
    w->m_tree.SelectItem(w->m_hRoot);
    TestDriver::AnswerMessageBoxes({IDOK});
    Add(w, m_dir / "small.bmp");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{Str(IDS_IMPOSSIBLE_GET_FREE_DISK)}));
    // Without a free-space figure the add is refused before anything is written.
    EXPECT_FALSE(fs::exists(m_dir / "ftp" / "Pict" / "small.bmp"));
    w->EndTool();
}

TEST_F(LogosWindow, OpensBesideTheOptionsWindowAndItsCloseFreesOnlyItsButton)
{
    fs::create_directories(m_dir / "usbF" / "Pict");
    MakeDatabase(m_dir / "work_temp.db", 6);
    RunMainWindow([&](CHaldurArmDlg& dlg) {
        dlg.m_strWorkPath = (m_dir / "work_temp.db").c_str();
        dlg.m_nDbVersion = 6;
        // No visibility is lent here, so the options window has no tables to list.
        dlg.m_nVisCount = 0;
        dlg.GetDlgItem(IDC_LOGOS)->EnableWindow(TRUE);
        dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->EnableWindow(TRUE);
        TestDriver::Click(&dlg, IDC_LOGOS);
        CWnd* logos = ToolWindow();
        ASSERT_TRUE(dynamic_cast<CLogosDialog*>(logos));
        TestDriver::Click(&dlg, IDC_DATABASE_OPTIONS);
        CWnd* options = ToolWindow();
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options, logos);
        EXPECT_TRUE(logos->IsWindowVisible());
        // While their windows are open, both buttons stay disabled, each for its own window.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->IsWindowEnabled());

        // Escape ends the logos window as its close box does; only its button comes back.
        TestDriver::PressKey(logos, VK_ESCAPE);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_LOGOS)->IsWindowEnabled(); }));
        // Extra pumping gives any late re-enabling of the options button a chance to show before
        // it is checked.
        TestDriver::Pump(10);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->IsWindowEnabled());
        EXPECT_TRUE(options->IsWindowVisible());
        // Ending the logos window must not mark the database as modified.
        EXPECT_EQ(dlg.m_bModified, 0);
        options->PostMessage(WM_CLOSE);
        ASSERT_TRUE(TestDriver::PumpUntil([&] { return dlg.GetDlgItem(IDC_DATABASE_OPTIONS)->IsWindowEnabled(); }));
    });
}
