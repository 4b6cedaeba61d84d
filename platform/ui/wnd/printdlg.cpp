// CPrintDialog and the print target over Qt's printers.
#include "ui/wnd/wnd.h"
#include "ui/wnd/wndimpl.h"
#include "ui/wnd/printdlg.h"
#include "ui/wnd/testhooks.h"
#include "ui/gdi/gdiqt.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace vafx {

// When a hook is set, DoModal asks it before the environment variable and the dialog.
static PrintDialogHook g_printHook = nullptr;
void SetPrintDialogHook(PrintDialogHook hook) { g_printHook = hook; }

namespace {

// Pages drawn by a printer context go to a QPrinter, one image pixel per printer pixel.
class QtPrintTarget : public PrintTarget {
public:
    explicit QtPrintTarget(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer)) {}
    bool StartDoc(const char* docName) override
    {
        m_printer->setDocName(Q(docName));
        m_first = true;
        // Each document starts again at the first page, and success means the painter began on the
        // printer.
        return m_painter.begin(m_printer.get());
    }
    bool PrintPage(const QImage& page) override
    {
        if (!m_painter.isActive()) return false;
        // A new page is started before every page except the first, so n images give n pages, and
        // a failed newPage stops printing.
        if (!m_first && !m_printer->newPage()) return false;
        m_first = false;
        m_painter.drawImage(QPoint(0, 0), page);
        return true;
    }
    // Only an active painter is ended. Abort first tells the printer to abort and then ends the
    // painter.
    bool EndDoc() override { return m_painter.isActive() && m_painter.end(); }
    void AbortDoc() override
    {
        if (!m_painter.isActive()) return;
        m_printer->abort();
        m_painter.end();
    }
    // PageSize is the printable area and PaperSize the whole sheet. PrintableOffset is the
    // top-left of the printable area. All three are in device pixels at the printer's resolution.
    QSize PageSize() const override { return Layout().paintRectPixels(m_printer->resolution()).size(); }
    QSize PaperSize() const override { return Layout().fullRectPixels(m_printer->resolution()).size(); }
    QPoint PrintableOffset() const override { return Layout().paintRectPixels(m_printer->resolution()).topLeft(); }
    int Dpi() const override { return m_printer->resolution(); }

private:
    QPageLayout Layout() const { return m_printer->pageLayout(); }
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    bool m_first = true;
};

// Page images are kept at 300 dpi: enough for the programs' layouts, and an A4 page
// stays a few tens of megabytes.
const int kPrintDpi = 300;

std::unique_ptr<QPrinter> MakePrinter(const CString& device, const CString& pdf, int copies)
{
    // A PDF path wins over a device name. With neither, Qt's default printer is used. A copy count
    // below 1 becomes 1.
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdf.IsEmpty()) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(Q(pdf));
    } else if (!device.IsEmpty()) {
        p->setPrinterName(Q(device));
    }
    p->setResolution(kPrintDpi);
    p->setCopyCount(std::max(copies, 1));
    return p;
}

}  // namespace
}  // namespace vafx

using namespace vafx;

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CDialog((UINT)0, pParentWnd), m_bPrintSetupOnly(bPrintSetupOnly)
{
    m_pd = PRINTDLG{};
    m_pd.lStructSize = sizeof m_pd;
    // A setup-only dialog carries PD_PRINTSETUP; any other carries PD_RETURNDC, so it hands back a
    // context.
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.nCopies = 1;
    // Copies and the whole page range start at 1.
    m_pd.nFromPage = m_pd.nToPage = m_pd.nMinPage = m_pd.nMaxPage = 1;
}

CPrintDialog::~CPrintDialog() = default;

INT_PTR CPrintDialog::DoModal()
{
    return OnGui([&]() -> INT_PTR {
        EnsureApplication();
        // The PDF path is cleared on each run, so an earlier PDF choice can't carry over into this
        // one.
        m_strPdf.Empty();
        bool answered = false;
        if (g_printHook) {
            CString path;
            bool cancel = false;
            // A hook that returns true has answered: cancel gives IDCANCEL, and otherwise its path
            // sends output to that PDF. A hook returning false passes on to the environment
            // variable.
            if (g_printHook(path, cancel)) {
                if (cancel) return IDCANCEL;
                m_strPdf = path;
                answered = true;
            }
        }
        if (!answered && !qEnvironmentVariableIsEmpty("VORNEL_PRINT_PDF")) {
            m_strPdf = qgetenv("VORNEL_PRINT_PDF").toStdString();
            answered = true;
        }
        if (answered) {
            // Every answer that skips the dialog names the device "PDF".
            m_strDevice = "PDF";
        } else {
            QPrinter printer(QPrinter::HighResolution);
            // The previously chosen device is preselected in the dialog.
            if (!m_strDevice.IsEmpty()) printer.setPrinterName(Q(m_strDevice));
            ArrowWhileUserAnswers arrow;
            HWND owner = CommonDialogOwner(m_pParentWnd);
            QPrintDialog dlg(&printer, TopWidget(State(owner)));
            // Page size is always shown. Selection, page range and print-to-file are each offered
            // unless the flags hide them, and the constructor's default flags hide all three.
            QAbstractPrintDialog::PrintDialogOptions opts = QAbstractPrintDialog::PrintShowPageSize;
            if (!(m_pd.Flags & PD_NOSELECTION)) opts |= QAbstractPrintDialog::PrintSelection;
            if (!(m_pd.Flags & PD_NOPAGENUMS)) opts |= QAbstractPrintDialog::PrintPageRange;
            if (!(m_pd.Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE))) opts |= QAbstractPrintDialog::PrintToFile;
            dlg.setOptions(opts);
            // Any result other than acceptance gives IDCANCEL and leaves the device, path and
            // copies as they were.
            if (RunModalQtDialog(dlg, owner) != QDialog::Accepted) return IDCANCEL;
            m_strDevice = C(printer.printerName());
            // Print-to-file with PDF format records the file, so the context draws into it.
            if (printer.outputFormat() == QPrinter::PdfFormat) m_strPdf = C(printer.outputFileName());
            m_pd.nCopies = (WORD)printer.copyCount();
        }
        // A context is made only with PD_RETURNDC; a setup-only dialog returns none.
        if (m_pd.Flags & PD_RETURNDC) m_pd.hDC = CreatePrinterDC();
        return IDOK;
    });
}

HDC CPrintDialog::GetPrinterDC() const { return m_pd.hDC; }

HDC CPrintDialog::CreatePrinterDC()
{
    // Each call makes a new context from the current device, PDF path and copy count, and the
    // caller owns it.
    return OnGui([&]() -> HDC { return CreatePrintDC(new QtPrintTarget(MakePrinter(m_strDevice, m_strPdf, m_pd.nCopies))); });
}

BOOL CPrintDialog::GetDefaults()
{
    // Fails only when there is no default printer and the environment variable is unset. The PDF
    // path is not filled in here.
    m_strDevice = OnGui([] { return C(QPrinterInfo::defaultPrinterName()); });
    if (m_strDevice.IsEmpty() && qEnvironmentVariableIsEmpty("VORNEL_PRINT_PDF")) return FALSE;
    if (m_pd.Flags & PD_RETURNDC) m_pd.hDC = CreatePrinterDC();
    return TRUE;
}

CString CPrintDialog::GetDeviceName() const { return m_strDevice; }
// The driver name is "CUPS" unless a PDF path is set, and the port name is that path.
CString CPrintDialog::GetDriverName() const { return m_strPdf.IsEmpty() ? CString("CUPS") : CString("PDF"); }
CString CPrintDialog::GetPortName() const { return m_strPdf; }
int CPrintDialog::GetCopies() const { return m_pd.nCopies; }
