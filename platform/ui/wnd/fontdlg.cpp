// CFontDialog: a Qt dialog of our own with the parts of the system font dialog the
// programs use: face (existing faces only), style, size in points and, with
// CF_EFFECTS, underline, strike-out and the sixteen standard text colours, over a
// sample. The chosen size becomes a negative lfHeight at the screen's 96 DPI.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/fontdlg.h"
#include "ui/wnd/testhooks.h"
#include "ui/gdi/gdiqt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace vafx {
// Font-dialog hook; while set, DoModal asks it first and shows the Qt dialog only when it returns
// false.
static FontDialogHook g_fontHook = nullptr;
void SetFontDialogHook(FontDialogHook hook) { g_fontHook = hook; }
}  // namespace vafx

using namespace vafx;

namespace {

// One entry of the colour list: the COLORREF and its English and Italian names, chosen by
// ItalianUI() at run time.
struct NamedColour {
    COLORREF colour;
    const char* en;
    const char* it;
};
const NamedColour kColours[16] = {
    {RGB(0, 0, 0), "Black", "Nero"},           {RGB(128, 0, 0), "Maroon", "Marrone"},
    {RGB(0, 128, 0), "Green", "Verde"},         {RGB(128, 128, 0), "Olive", "Verde oliva"},
    {RGB(0, 0, 128), "Navy", "Blu marino"},     {RGB(128, 0, 128), "Purple", "Viola"},
    {RGB(0, 128, 128), "Teal", "Verde acqua"},  {RGB(128, 128, 128), "Gray", "Grigio"},
    {RGB(192, 192, 192), "Silver", "Argento"},  {RGB(255, 0, 0), "Red", "Rosso"},
    {RGB(0, 255, 0), "Lime", "Verde limone"},   {RGB(255, 255, 0), "Yellow", "Giallo"},
    {RGB(0, 0, 255), "Blue", "Blu"},            {RGB(255, 0, 255), "Fuchsia", "Fucsia"},
    {RGB(0, 255, 255), "Aqua", "Azzurro"},      {RGB(255, 255, 255), "White", "Bianco"},
};

// Points (tenths) of a LOGFONT height at 96 DPI, and back.
int TenthsOfHeight(LONG height)
{
    // A zero height counts as 12 pt (120 tenths). Otherwise the magnitude of the pixel height is
    // scaled by 72/96 in tenths: -16 gives 16*720/96 = 120, and -14 gives 105 (10.5 pt).
    if (height == 0) return 120;
    return (int)std::lround(std::abs((double)height) * 720.0 / 96.0);
}
// Rounds to whole pixels and negates, so 120 tenths gives -16 and 105 gives -14. A round trip
// through TenthsOfHeight only returns sizes that fall on whole pixels.
LONG HeightOfTenths(int tenths) { return -(LONG)std::lround(tenths * 96.0 / 720.0); }

// Rows of the style list are built with this as bold = row & 2 and italic = row & 1, so row 0 is
// Regular, 1 Italic, 2 Bold and 3 Bold Italic.
const char* StyleName(bool bold, bool italic, bool it)
{
    if (bold && italic) return it ? "Grassetto corsivo" : "Bold Italic";
    if (bold) return it ? "Grassetto" : "Bold";
    if (italic) return it ? "Corsivo" : "Italic";
    return it ? "Normale" : "Regular";
}

// The dialog the person sees; returns false when cancelled.
bool RunFontDialog(HWND owner, DWORD flags, LOGFONT& lf, COLORREF& colour)
{
    const bool it = ItalianUI();
    QDialog dlg(TopWidget(State(owner)));
    dlg.setWindowTitle(it ? "Carattere" : "Font");
    auto* grid = new QGridLayout;

    auto* faces = new QComboBox;
    QStringList families = QFontDatabase::families();
    // These faces are listed even when the font database lacks them, so fonts stored under those
    // names can still be chosen.
    for (const char* windowsFace : {"Arial", "Courier New", "MS Sans Serif", "Tahoma"})
        if (!families.contains(windowsFace)) families << windowsFace;
    families.sort(Qt::CaseInsensitive);
    faces->addItems(families);
    // With CF_FORCEFONTEXIST the face box is not editable, so only listed faces can be picked.
    faces->setEditable(!(flags & CF_FORCEFONTEXIST));
    const QString initialFace = lf.lfFaceName[0] ? QString::fromUtf8(lf.lfFaceName) : QString("Arial");
    // A starting face that is not installed is appended so the box can still show it as current.
    if (faces->findText(initialFace) < 0) faces->addItem(initialFace);
    faces->setCurrentText(initialFace);
    faces->setEnabled(!(flags & CF_NOFACESEL));

    auto* styles = new QListWidget;
    for (int i = 0; i < 4; ++i) styles->addItem(StyleName(i & 2, i & 1, it));
    // Row index is 2 for FW_SEMIBOLD or heavier plus 1 for italic, matching the order the rows
    // were added.
    styles->setCurrentRow((lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0));
    styles->setEnabled(!(flags & CF_NOSTYLESEL));

    auto* sizes = new QComboBox;
    sizes->setEditable(true);
    for (int pt : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes->addItem(QString::number(pt));
    const int tenths = TenthsOfHeight(lf.lfHeight);
    // Whole points are shown without a decimal; 105 tenths shows as "10.5" and 120 as "12".
    sizes->setCurrentText(tenths % 10 ? QString::number(tenths / 10.0, 'f', 1) : QString::number(tenths / 10));
    sizes->setEnabled(!(flags & CF_NOSIZESEL));

    grid->addWidget(new QLabel(it ? "Tipo di carattere:" : "Font:"), 0, 0);
    grid->addWidget(new QLabel(it ? "Stile:" : "Font style:"), 0, 1);
    grid->addWidget(new QLabel(it ? "Dimensione:" : "Size:"), 0, 2);
    grid->addWidget(faces, 1, 0, Qt::AlignTop);
    grid->addWidget(styles, 1, 1);
    grid->addWidget(sizes, 1, 2, Qt::AlignTop);

    QCheckBox* underline = nullptr;
    QCheckBox* strike = nullptr;
    QComboBox* colours = nullptr;
    if (flags & CF_EFFECTS) {
        auto* effects = new QGroupBox(it ? "Effetti" : "Effects");
        auto* box = new QVBoxLayout(effects);
        strike = new QCheckBox(it ? "Barrato" : "Strikeout");
        underline = new QCheckBox(it ? "Sottolineato" : "Underline");
        strike->setChecked(lf.lfStrikeOut != 0);
        underline->setChecked(lf.lfUnderline != 0);
        colours = new QComboBox;
        // Each item carries its COLORREF as item data, which collect reads back; the swatch is
        // only the icon.
        auto addColour = [colours](COLORREF c, const char* name) {
            QPixmap swatch(24, 12);
            swatch.fill(ToQColor(c));
            colours->addItem(QIcon(swatch), name, (uint)c);
        };
        int current = -1;
        for (int i = 0; i < 16; ++i) {
            addColour(kColours[i].colour, it ? kColours[i].it : kColours[i].en);
            // The top byte of the caller's colour is masked off so only the RGB part is compared
            // with the table.
            if (kColours[i].colour == (colour & 0x00FFFFFF)) current = i;
        }
        // A colour that is not one of the sixteen gets a seventeenth "Custom" entry at index 16,
        // so it survives an unchanged OK.
        if (current < 0) {
            addColour(colour & 0x00FFFFFF, it ? "Personalizzato" : "Custom");
            current = 16;
        }
        colours->setCurrentIndex(current);
        box->addWidget(strike);
        box->addWidget(underline);
        box->addWidget(new QLabel(it ? "Colore:" : "Color:"));
        box->addWidget(colours);
        grid->addWidget(effects, 2, 0);
    }

    auto* sampleBox = new QGroupBox(it ? "Esempio" : "Sample");
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    auto* sample = new QLabel("AaBbYyZz");
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumSize(160, 60);
    sampleLayout->addWidget(sample);
    grid->addWidget(sampleBox, 2, 1, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(it ? "Annulla" : "Cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* top = new QVBoxLayout(&dlg);
    top->addLayout(grid);
    top->addWidget(buttons);

    // The chosen values as a LOGFONT and colour.
    auto collect = [&](LOGFONT& out, COLORREF& outColour) -> bool {
        // Reads every control into a copy of lf and returns false, leaving out untouched, when the
        // size or face is unusable. The sample preview and the OK loop both depend on it.
        bool ok = false;
        // A comma is accepted as the decimal separator, so "10,5" reads as 10.5 points, 105 tenths
        // and lfHeight -14.
        const double points = sizes->currentText().trimmed().replace(',', '.').toDouble(&ok);
        if (!ok || points <= 0 || points > 1638) return false;
        // Starts from the caller's LOGFONT so fields the dialog does not show (charset,
        // escapement, quality and the like) come back unchanged.
        out = lf;
        out.lfHeight = HeightOfTenths((int)std::lround(points * 10));
        out.lfWidth = 0;
        // currentRow() is -1 when nothing is selected, and that is treated as Regular.
        const int style = std::max(0, styles->currentRow());
        out.lfWeight = (style & 2) ? FW_BOLD : FW_NORMAL;
        out.lfItalic = (style & 1) ? 1 : 0;
        // Without CF_EFFECTS these boxes are null and the incoming underline and strike-out values
        // are kept.
        if (underline) out.lfUnderline = underline->isChecked() ? 1 : 0;
        if (strike) out.lfStrikeOut = strike->isChecked() ? 1 : 0;
        const QByteArray face = faces->currentText().trimmed().toUtf8();
        if (face.isEmpty()) return false;
        std::memset(out.lfFaceName, 0, sizeof out.lfFaceName);
        CopyOut(CString(face.constData()), out.lfFaceName, (int)sizeof out.lfFaceName);
        // Without CF_EFFECTS there is no colour box and outColour keeps whatever the caller passed
        // in.
        if (colours) outColour = (COLORREF)colours->currentData().toUInt();
        return true;
    };
    auto updateSample = [&] {
        LOGFONT shown;
        COLORREF c = colour;
        // While the size field holds text that is not a valid size, the sample simply keeps its
        // last font.
        if (!collect(shown, c)) return;
        QFont f = LogFontToQFont(shown);
        // The preview pixel size is capped at 48 so large sizes still fit in the sample box.
        f.setPixelSize(std::min<int>(std::abs(shown.lfHeight), 48));
        sample->setFont(f);
        QPalette pal = sample->palette();
        pal.setColor(QPalette::WindowText, ToQColor(c));
        sample->setPalette(pal);
    };
    QObject::connect(faces, &QComboBox::currentTextChanged, &dlg, updateSample);
    QObject::connect(sizes, &QComboBox::currentTextChanged, &dlg, updateSample);
    QObject::connect(styles, &QListWidget::currentRowChanged, &dlg, updateSample);
    if (colours) {
        QObject::connect(colours, &QComboBox::currentIndexChanged, &dlg, updateSample);
        // underline and strike are created together with colours under CF_EFFECTS, so they are
        // non-null here.
        QObject::connect(underline, &QCheckBox::toggled, &dlg, updateSample);
        QObject::connect(strike, &QCheckBox::toggled, &dlg, updateSample);
    }
    // Called once so the sample shows the starting font before any control changes.
    updateSample();

    // Accepting with an invalid size shows a message and reopens the same dialog with the user's
    // entries intact. Only Cancel or a valid set of values ends the loop.
    for (;;) {
        if (RunModalQtDialog(dlg, owner) != QDialog::Accepted) return false;
        LOGFONT chosen;
        COLORREF chosenColour = colour;
        if (collect(chosen, chosenColour)) {
            lf = chosen;
            colour = chosenColour;
            return true;
        }
        ::MessageBox(nullptr, it ? "La dimensione deve essere un numero." : "Size must be a number.",
                     it ? "Carattere" : "Font", MB_OK | MB_ICONEXCLAMATION);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd)
{
    // Zero-filling m_szStyleName keeps it NUL-terminated, which the strncpy in DoModal relies on.
    std::memset(&m_cf, 0, sizeof m_cf);
    std::memset(&m_lf, 0, sizeof m_lf);
    std::memset(m_szStyleName, 0, sizeof m_szStyleName);
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpszStyle = m_szStyleName;
    // CF_ENABLEHOOK is always added to the caller's flags.
    m_cf.Flags = dwFlags | CF_ENABLEHOOK;
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        // This flag is what tells DoModal to start from m_lf instead of the 12 pt Arial default.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

CFontDialog::~CFontDialog() = default;

INT_PTR CFontDialog::DoModal()
{
    // The whole exchange runs inside OnGui, and the lambda's IDOK or IDCANCEL is the result.
    return OnGui([&]() -> INT_PTR {
        EnsureApplication();
        // A caller may have cleared lpLogFont; it falls back to m_lf so the result has somewhere
        // to go.
        if (!m_cf.lpLogFont) m_cf.lpLogFont = &m_lf;
        LOGFONT start = {};
        const bool hasFont = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) != 0;
        if (hasFont) start = *m_cf.lpLogFont;
        else {
            // Default start is 12 pt Arial, which is lfHeight -16.
            start.lfHeight = HeightOfTenths(120);
            start.lfWeight = FW_NORMAL;
            std::strcpy(start.lfFaceName, "Arial");
        }
        LOGFONT chosen = start;
        COLORREF colour = m_cf.rgbColors & 0x00FFFFFF;
        bool answered = false;
        if (g_fontHook) {
            FontDialogRequest req{start, hasFont, colour, m_cf.Flags};
            bool cancel = false;
            // A hook that returns true answers in place of the user: chosen and colour become the
            // result unless it sets cancel.
            if (g_fontHook(req, chosen, colour, cancel)) {
                if (cancel) return IDCANCEL;
                answered = true;
            }
        }
        if (!answered) {
            ArrowWhileUserAnswers arrow;
            HWND owner = CommonDialogOwner(m_pParentWnd);
            if (!RunFontDialog(owner, m_cf.Flags, chosen, colour)) return IDCANCEL;
        }
        *m_cf.lpLogFont = chosen;
        // When lpLogFont points at a caller's own LOGFONT, m_lf is updated too so the getters
        // reflect the choice.
        if (m_cf.lpLogFont != &m_lf) m_lf = chosen;
        // Recomputed from the final height, so 10.5 pt becomes -14 and is reported as 105.
        m_cf.iPointSize = TenthsOfHeight(chosen.lfHeight);
        // rgbColors changes only with CF_EFFECTS, matching the dialog showing a colour box only
        // then.
        if (m_cf.Flags & CF_EFFECTS) m_cf.rgbColors = colour;
        m_cf.nFontType = SCREEN_FONTTYPE;
        // The style name follows the same FW_SEMIBOLD threshold as IsBold and is written in the
        // UI's language.
        std::strncpy(m_szStyleName, StyleName(chosen.lfWeight >= FW_SEMIBOLD, chosen.lfItalic != 0, ItalianUI()),
                     sizeof m_szStyleName - 1);
        return IDOK;
    });
}

// Copies m_lf, the last chosen or initial font; a null pointer is ignored.
void CFontDialog::GetCurrentFont(LPLOGFONT lplf)
{
    if (lplf) *lplf = m_lf;
}

CString CFontDialog::GetStyleName() const { return m_szStyleName; }
