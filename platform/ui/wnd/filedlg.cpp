// CFileDialog: Qt's non-native file dialog behind the framework's class. The
// checks the system dialog made (default extension, overwrite question, file
// and path must exist) are made here, for typed answers and the test driver's alike.
// The drives of the drive table are places of its side bar, and a name typed with a
// drive's letter is that drive's path, as in the system's dialog.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/filedlg.h"
#include "ui/wnd/testhooks.h"

#include "core/drives.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cctype>
#include <cstring>

namespace vafx {
static FileDialogHook g_fileHook = nullptr;
void SetFileDialogHook(FileDialogHook hook) { g_fileHook = hook; }

// The host folder of the file last chosen in a file dialog of the process (GUI thread only).
static std::string g_chosenFolder;
void ForgetChosenFileFolder() { g_chosenFolder.clear(); }
}  // namespace vafx

using namespace vafx;

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags, LPCTSTR lpszFilter,
                         CWnd* pParentWnd, DWORD, BOOL)
    : CDialog((UINT)0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    std::memset(&m_ofn, 0, sizeof m_ofn);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
    std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.nFilterIndex = 1;
    if (lpszFileName) CopyOut(lpszFileName, m_szFileName, sizeof m_szFileName);
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (lpszFilter) {
        // OPENFILENAME keeps the filter as NUL-separated pairs ending with two NULs.
        m_strFilter = lpszFilter;
        m_strFilter.Replace('|', '\0');
        m_ofn.lpstrFilter = m_strFilter;
    }
}

CFileDialog::~CFileDialog() = default;

std::vector<VafxDrivePlace> VafxDrivePlaces()
{
    std::vector<VafxDrivePlace> places;
    for (const VafxDrive& d : VafxDriveTable()) {
        const std::string letter = std::string(1, d.letter) + ":";
        places.push_back({CString(d.label.empty() ? letter : d.label + " (" + letter + ")"), d.root});
    }
    return places;
}

std::string VafxTypedDrivePath(const char* typed)
{
    VafxDrive drive;
    if (!typed || !std::isalpha((unsigned char)typed[0]) || typed[1] != ':' ||
        !VafxFindDrive((char)std::toupper((unsigned char)typed[0]), drive))
        return std::string();
    return VafxHostPath(typed);
}

namespace {

// The columns of the file list in the thread's language. Qt writes sizes and dates in the
// system's locale and names a folder through a translation Qt's Italian lacks; the names of
// the other types come from the MIME database in Qt's default locale, which is the thread's
// (UseThreadLanguageInQt).
class ListInThreadLanguage : public QIdentityProxyModel {
public:
    explicit ListInThreadLanguage(QObject* parent) : QIdentityProxyModel(parent), m_locale(ThreadLocale()) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1: return files->isDir(source) ? QString() : m_locale.formattedDataSize(files->size(source));
        case 2:
            return files->isDir(source) ? QString(m_locale.language() == QLocale::Italian ? "Cartella" : "Folder")
                                        : QIdentityProxyModel::data(index, role);
        default: return m_locale.toString(files->lastModified(source), QLocale::ShortFormat);
        }
    }

private:
    QLocale m_locale;
};

// Qt's file dialog with the drives of the drive table: among the places of its side bar
// (Qt names a place after its folder, so each drive's row is named again whenever Qt
// renames it), and in its name field, where a name typed with a drive's letter goes to that
// drive's folder, or is the drive's file.
class DriveFileDialog : public QFileDialog {
public:
    DriveFileDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption)
    {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setProxyModel(new ListInThreadLanguage(this));
        // Qt's usual places (the computer and the home folder), then the drives; set afresh
        // each time, so places Qt kept from an earlier dialog (a drive table since changed)
        // do not come back.
        QList<QUrl> urls{QUrl("file:"), QUrl::fromLocalFile(QDir::homePath())};
        for (const VafxDrivePlace& p : VafxDrivePlaces()) {
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(p.folder));
            urls << url;
            m_placeNames.emplace_back(url, Q(p.name));
        }
        setSidebarUrls(urls);
        if (auto* sidebar = findChild<QListView*>("sidebar")) {
            if (auto* places = qobject_cast<QStandardItemModel*>(sidebar->model())) {
                NamePlaces(places);
                QObject::connect(places, &QAbstractItemModel::dataChanged, this, [this, places] { NamePlaces(places); });
                QObject::connect(places, &QAbstractItemModel::rowsInserted, this, [this, places] { NamePlaces(places); });
            }
        }
        m_name = findChild<QLineEdit*>("fileNameEdit");
        if (m_name) QObject::connect(m_name, &QLineEdit::textChanged, this, [this] { KeepAcceptForDrivePath(); });
    }

    void accept() override
    {
        const std::string host = m_name ? VafxTypedDrivePath(C(m_name->text())) : std::string();
        if (!host.empty()) {
            const QString path = QString::fromStdString(host);
            if (QFileInfo(path).isDir()) {
                setDirectory(path);
                m_name->clear();
                return;
            }
            // The drive's file, for Qt's own checks; what the user typed stays when refused.
            const QString typed = m_name->text();
            m_name->setText(path);
            QFileDialog::accept();
            if (isVisible()) m_name->setText(typed);
            return;
        }
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QFileDialog::showEvent(e);
        // The side bar as wide as the names of its places.
        auto* splitter = findChild<QSplitter*>("splitter");
        auto* sidebar = findChild<QListView*>("sidebar");
        if (splitter && sidebar && splitter->count() == 2) {
            const int need = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
            QList<int> sizes = splitter->sizes();
            if (sizes[0] < need) {
                sizes[1] -= need - sizes[0];
                sizes[0] = need;
                splitter->setSizes(sizes);
            }
        }
        // Qt enables its Open (Save) button only for a name it finds; a drive path is taken
        // too. The button is the one of the accept mode in force once the dialog shows.
        if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox")) {
            QPushButton* button = buttons->button(QDialogButtonBox::Open);
            if (!button) button = buttons->button(QDialogButtonBox::Save);
            if (button && button != m_accept) {
                m_accept = button;
                m_accept->installEventFilter(this);
            }
        }
        KeepAcceptForDrivePath();
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_accept && e->type() == QEvent::EnabledChange) KeepAcceptForDrivePath();
        return QFileDialog::eventFilter(o, e);
    }

private:
    void KeepAcceptForDrivePath()
    {
        if (m_accept && m_name && !m_accept->isEnabled() && !VafxTypedDrivePath(C(m_name->text())).empty())
            m_accept->setEnabled(true);
    }

    void NamePlaces(QStandardItemModel* places)
    {
        const int urlRole = Qt::UserRole + 1;  // where Qt's side bar keeps a place's address
        for (int row = 0; row < places->rowCount(); ++row) {
            const QModelIndex index = places->index(row, 0);
            const QUrl url = index.data(urlRole).toUrl();
            for (const auto& [place, name] : m_placeNames)
                if (url == place && index.data(Qt::DisplayRole).toString() != name) places->setData(index, name);
        }
    }

    std::vector<std::pair<QUrl, QString>> m_placeNames;
    QLineEdit* m_name = nullptr;
    QPointer<QPushButton> m_accept;
};

// The filter pairs (name, patterns) of an OPENFILENAME filter (NUL-separated, double NUL at
// the end).
std::vector<std::pair<std::string, std::string>> FilterPairs(const char* f)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!f) return out;
    while (*f) {
        std::string name = f;
        f += std::strlen(f) + 1;
        if (!*f) break;
        std::string pattern = f;
        f += std::strlen(f) + 1;
        out.emplace_back(std::move(name), std::move(pattern));
    }
    return out;
}

// The extension of a type whose pattern is one "*.ext" ("*.xls": "xls"); empty for any other
// pattern ("*.*", "*", "*.txt;*.csv", "*.x?s").
std::string SingleExtension(const std::string& pattern)
{
    const size_t first = pattern.find_first_not_of(" \t");
    const size_t last = pattern.find_last_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::string p = pattern.substr(first, last - first + 1);
    if (p.size() < 3 || p.compare(0, 2, "*.") != 0) return std::string();
    const std::string ext = p.substr(2);
    return ext.find_first_of("*?;. \t") == std::string::npos ? ext : std::string();
}

QString QtFilter(const std::pair<std::string, std::string>& pair)
{
    const QString patterns = Q(pair.second.c_str());
    QString pats = patterns;
    pats.replace(';', ' ');
    // Qt reads the patterns from the parentheses at the end of a filter's name. A name that
    // already ends with its patterns, as the programs write most of them, keeps them once.
    QString name = Q(pair.first.c_str()).trimmed();
    const QString written = "(" + patterns.trimmed() + ")";
    if (name.endsWith(written, Qt::CaseInsensitive))
        name = name.left(name.size() - written.size()).trimmed();
    return name + " (" + pats + ")";
}

const char* Text(int which)
{
    static const char* en[] = {"%s\nFile not found.\nCheck the file name and try again.",
                               "%s\nPath does not exist.\nCheck the path and try again.",
                               "%s already exists.\nDo you want to replace it?", "Open", "Save As"};
    static const char* it[] = {"%s\nFile non trovato.\nVerificare che il nome del file sia corretto.",
                               "%s\nIl percorso non esiste.\nVerificare che il percorso sia corretto.",
                               "%s esiste gi\xC3\xA0.\nSostituirlo?", "Apri", "Salva con nome"};
    return ItalianUI() ? it[which] : en[which];
}

int ShowBox(HWND owner, const char* fmt, const CString& path, const char* caption, UINT type)
{
    CString text;
    text.Format(fmt, (const char*)path);
    return ::MessageBox(owner, text, caption, type);
}

}  // namespace

std::string VafxNameWithExtension(const std::string& typed, bool save, const char* defExt, const char* filter,
                                  DWORD type)
{
    if (!defExt || !*defExt) return typed;
    const size_t slash = typed.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? typed : typed.substr(slash + 1);
    if (last.find('.') != std::string::npos) return typed;  // an extension, or a dot to say none
    std::string ext;
    const auto types = FilterPairs(filter);
    if (save && type > 1 && type <= types.size()) ext = SingleExtension(types[type - 1].second);
    return typed + "." + (ext.empty() ? std::string(defExt) : ext);
}

INT_PTR CFileDialog::DoModal()
{
    return OnGui([&]() -> INT_PTR {
        EnsureApplication();
        ArrowWhileUserAnswers arrow;
        HWND owner = CommonDialogOwner(m_pParentWnd);
        CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle) : CString(Text(m_bOpenFileDialog ? 3 : 4));
        // The folder the dialog opens in: the program's, else the folder of the file last
        // chosen in a file dialog (picked, typed whole or answered by the test driver) while it
        // is there, else the current folder.
        const bool programsFolder = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir;
        std::string initialDir = programsFolder ? VafxHostPath(m_ofn.lpstrInitialDir) : std::string();
        if (!programsFolder)
            initialDir = !g_chosenFolder.empty() && QFileInfo(QString::fromStdString(g_chosenFolder)).isDir()
                             ? g_chosenFolder
                             : QDir::currentPath().toStdString();
        CString initialName = m_szFileName;
        auto filters = FilterPairs(m_ofn.lpstrFilter);
        CString defExt = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
        // A name as typed becomes a full path, with the extension of the type chosen (1-based)
        // when it has none.
        auto resolve = [&](const QString& typed, DWORD type) -> QString {
            QString p = typed;
            std::string host = VafxHostPath(C(p));
            if (!host.empty()) p = QString::fromStdString(host);
            QFileInfo fi(p);
            if (fi.isRelative()) fi = QFileInfo(QDir(initialDir.empty() ? QDir::currentPath() : QString::fromStdString(initialDir)), p);
            return QString::fromStdString(VafxNameWithExtension(fi.absoluteFilePath().toStdString(), !m_bOpenFileDialog,
                                                                m_ofn.lpstrDefExt, m_ofn.lpstrFilter, type));
        };
        // The checks of the system dialog; false sends the user back to the dialog.
        auto acceptable = [&](const QString& abs) -> bool {
            // The path as the user typed and sees it, whatever shape the program keeps.
            const CString shown = VafxShownPath(abs.toStdString().c_str());
            QFileInfo fi(abs);
            if ((m_ofn.Flags & OFN_PATHMUSTEXIST) && !fi.dir().exists()) {
                ShowBox(owner, Text(1), shown, title, MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
            if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !fi.exists()) {
                ShowBox(owner, Text(0), shown, title, MB_OK | MB_ICONEXCLAMATION);
                return false;
            }
            if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && fi.exists()) {
                if (ShowBox(owner, Text(2), shown, title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
            }
            return true;
        };
        QString chosen;
        if (g_fileHook) {
            FileDialogRequest req{m_bOpenFileDialog != FALSE, title,
                                  programsFolder ? CString(m_ofn.lpstrInitialDir) : VafxWindowsPath(initialDir),
                                  initialName, "", defExt, m_ofn.Flags, m_ofn.nFilterIndex, owner};
            for (auto& f : filters) req.filter += (f.first + "|" + f.second + "|").c_str();
            if (!filters.empty()) req.filter += "|";
            for (;;) {
                CString path;
                DWORD type = m_ofn.nFilterIndex;
                bool cancel = false;
                if (!g_fileHook(req, path, type, cancel) || cancel) return IDCANCEL;
                QString abs = resolve(Q(path), type);
                if (acceptable(abs)) {
                    chosen = abs;
                    m_ofn.nFilterIndex = type;
                    break;
                }
            }
        } else {
            UseThreadLanguageInQt();
            DriveFileDialog dlg(TopWidget(State(owner)), Q(title));
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
            dlg.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            dlg.setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            QStringList qf;
            for (auto& f : filters) qf << QtFilter(f);
            if (!qf.isEmpty()) {
                dlg.setNameFilters(qf);
                int idx = (int)m_ofn.nFilterIndex - 1;
                if (idx >= 0 && idx < qf.size()) dlg.selectNameFilter(qf[idx]);
            }
            if (!initialDir.empty()) dlg.setDirectory(QString::fromStdString(initialDir));
            if (!initialName.IsEmpty()) {
                std::string host = VafxHostPath(initialName);
                dlg.selectFile(host.empty() ? Q(initialName) : QString::fromStdString(host));
            }
            // Room for the detail view, whose columns take the width of what they show
            // once a folder is read (Qt's fixed widths cut long names and the dates).
            dlg.resize(dlg.sizeHint().expandedTo(QSize(680, 420)));
            if (auto* view = dlg.findChild<QTreeView*>("treeView")) {
                auto fit = [view] {
                    for (int c = 0; c < view->header()->count(); ++c) view->resizeColumnToContents(c);
                };
                if (auto* files = dlg.findChild<QFileSystemModel*>())
                    QObject::connect(files, &QFileSystemModel::directoryLoaded, view,
                                     [view, fit] { QTimer::singleShot(0, view, fit); });
            }
            for (;;) {
                if (RunModalQtDialog(dlg, owner) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return IDCANCEL;
                const DWORD type = (DWORD)std::max<qsizetype>(1, qf.indexOf(dlg.selectedNameFilter()) + 1);
                QString abs = resolve(dlg.selectedFiles().first(), type);
                if (acceptable(abs)) {
                    chosen = abs;
                    m_ofn.nFilterIndex = type;
                    break;
                }
            }
        }
        g_chosenFolder = QFileInfo(chosen).absolutePath().toStdString();
        CString win = VafxWindowsPath(chosen.toStdString());
        CopyOut(win, m_szFileName, sizeof m_szFileName);
        CString name = GetFileName();
        CopyOut(name, m_szFileTitle, sizeof m_szFileTitle);
        int slash = win.ReverseFind('\\');
        m_ofn.nFileOffset = (WORD)(slash + 1);
        int dot = name.ReverseFind('.');
        m_ofn.nFileExtension = (WORD)(dot < 0 ? 0 : slash + 1 + dot + 1);
        return IDOK;
    });
}

CString CFileDialog::GetPathName() const { return m_szFileName; }

CString CFileDialog::GetFileName() const
{
    CString p = m_szFileName;
    int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return p.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString n = GetFileName();
    int dot = n.ReverseFind('.');
    return dot < 0 ? CString() : n.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString n = GetFileName();
    int dot = n.ReverseFind('.');
    return dot < 0 ? n : n.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
    CString p = m_szFileName;
    int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return slash < 0 ? CString() : p.Left(slash);
}
