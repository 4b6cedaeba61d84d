// "Create New Database": the settings' defaults, the wizard and the creation worker.
#include "stdafx.h"

#include "FailureText.h"
#include "HaldurArm.h"
#include "HaldurArmDlg.h"
#include "PrinterExchange.h"
#include "WizardPages.h"
#include "core/besidefile.h"

#include <initializer_list>

// Resets every "new database" setting before each wizard run, so an earlier run's choices never
// carry over. Every table count starts at 1, every flag at 0, and the texts take placeholder
// values.
void CHaldurArmDlg::SetWizardDefaults()
{
    CHaldurArmApp& a = *static_cast<CHaldurArmApp*>(AfxGetApp());
    a.m_nNewAgreementCount = 1;
    a.m_strNewAgreementDescription = "Nome convenzione";
    a.m_strNewAgreementValue = "0";
    a.m_nNewCompanyCount = 1;
    a.m_strNewCompanyDescription = "Nome societa`";
    a.m_strNewCompanyAddress1 = "Primo indirizzo";
    a.m_strNewCompanyAddress2 = "Secondo indirizzo";
    a.m_strNewCompanyTaxNumber = "1234567890";
    a.m_strNewCompanyDiscount = "0";
    a.m_nNewCustomerCount = 1;
    a.m_strNewCustomerDescription = "Nome cliente";
    a.m_strNewCustomerAddress1 = "Primo indirizzo";
    a.m_strNewCustomerAddress2 = "Secondo indirizzo";
    a.m_strNewCustomerAddress3 = "Terzo indirizzo";
    a.m_strNewCustomerTaxNumber = "1234567890";
    a.m_strNewCustomerTaxNumber2 = "1234567890123456";
    a.m_strNewCustomerMaxBalance = "0";
    a.m_nNewDepartmentCount = 1;
    a.m_strNewDepartmentDescription = "Nome reparto";
    a.m_strNewDepartmentPriceLevel1 = "0";
    a.m_strNewDepartmentPriceLevel2 = "0";
    a.m_strNewDepartmentPriceLevel3 = "0";
    a.m_strNewDepartmentMinPrice = "0";
    a.m_strNewDepartmentMaxPrice = "0";
    a.m_strNewDepartmentAvailablePieces = "0";
    a.m_nNewDepartmentDiscountable = 0;
    a.m_nNewDepartmentQuantityRequired = 0;
    a.m_nNewDepartmentFixedPriceMenu = 0;
    a.m_nNewDepartmentSingleItem = 0;
    a.m_nNewDepartmentDescriptive = 0;
    a.m_nNewDepartmentService = 0;
    a.m_nNewDeptGroupCount = 1;
    a.m_strNewDeptGroupDescription = "Nome gruppo reparto";
    a.m_nNewHeader2Count = 1;
    a.m_strNewHeader2Description = "Nome intestazione fattura";
    a.m_nNewHeader2Italic = 0;
    a.m_nNewHeader2Bold = 0;
    a.m_nNewHeader2Chars42 = 0;
    a.m_nNewHeader2SizeY = 0;
    a.m_nNewHeader2SizeX = 0;
    a.m_nNewHeaderIntCount = 1;
    a.m_strNewHeaderIntDescription = "Nome intestazione";
    a.m_nNewHeaderIntItalic = 0;
    a.m_nNewHeaderIntBold = 0;
    a.m_nNewHeaderIntChars42 = 0;
    a.m_nNewHeaderIntSizeY = 0;
    a.m_nNewHeaderIntSizeX = 0;
    a.m_nNewModifierCount = 1;
    a.m_strNewModifierDescription = "Nome modificatore";
    a.m_strNewModifierValue = "0";
    a.m_strNewModifierMaxValue = "0";
    a.m_nNewModifierIncAmount = 0;
    a.m_nNewModifierPercentage = 0;
    a.m_nNewModifierForceSubtotal = 0;
    a.m_nNewModifierManualInput = 0;
    a.m_nNewModifierManagerKeyRequired = 0;
    a.m_nNewModifierRecurrent = 0;
    a.m_nNewOperatorCount = 1;
    a.m_strNewOperatorDescription = "Nome operatore";
    a.m_strNewOperatorPassword = "3958";
    a.m_nNewOperatorCashDrawer = 0;
    a.m_nNewOperatorPrintDetails = 0;
    a.m_nNewPaymentCount = 1;
    a.m_strNewPaymentDescription = "Nome pagamento";
    a.m_strNewPaymentCurrency = "EUR";
    a.m_strNewPaymentExchange = "1.0";
    a.m_strNewPaymentMaxAmount = "0";
    a.m_strNewPaymentMaxChange = "0";
    a.m_nNewPaymentExtConfirmation = 0;
    a.m_nNewPaymentOpenCashDrawer = 0;
    a.m_nNewPaymentUpdateCashInDrawer = 0;
    a.m_nNewPaymentUpdateCorrespondingNotTaken = 0;
    a.m_nNewPaymentAllowChangeCalculation = 0;
    a.m_nNewPaymentAlreadyTaken = 0;
    a.m_nNewPaymentCredit = 0;
    a.m_nNewPaymentAgreement = 0;
    a.m_nNewPaymentManagerKeyRequired = 0;
    a.m_nNewPaymentSubtotalRequired = 0;
    a.m_nNewPaymentAllowNegativeTransaction = 0;
    a.m_nNewPaymentAllowMixedPayment = 0;
    a.m_nNewPluCount = 1;
    a.m_strNewPluDescription = "Nome PLU";
    a.m_strNewPluPriceLevel1 = "0";
    a.m_strNewPluPriceLevel2 = "0";
    a.m_strNewPluPriceLevel3 = "0";
    a.m_nNewPluSingleItem = 0;
    a.m_nNewPluDescriptive = 0;
    a.m_nNewRemotePrinterCount = 1;
    a.m_strNewRemotePrinterDescription = "Nome stampante remota";
    a.m_nNewTaxCount = 1;
    a.m_strNewTaxDescription = "Nome aliquota IVA";
    a.m_strNewTaxRate = "0";
    a.m_nNewTaxGroupCount = 1;
    a.m_strNewTaxGroupDescription = "Nome gruppo aliquota IVA";
    a.m_nNewUnitCount = 1;
    a.m_strNewUnitDescription = "Nome unita` di misura";
    a.m_nNewProtocol = 0;
    a.m_nNewPrinterModel = 0;
    a.m_strNewPrinterName = "AA";
}

// True when the replacement rule accepts the path and either nothing exists there or the existing
// file is not open elsewhere. Nothing at the path is changed.
bool CanTakeNewDatabase(const CString& path)
{
    VafxCheckedName checked;
    // A nonzero result means the rule refuses this name.
    if (VafxCheckReplacedFile(VafxHostPath(path), checked) != 0)
        return false;
    return !checked.exists || !AfxIsFileOpen(checked.path.c_str());
}

// CopyFile with FALSE overwrites an existing file. The result is ERROR_SUCCESS or the Win32 error
// of the copy.
DWORD PlaceNewDatabase(const CString& made, const CString& path)
{
    return ::CopyFile(made, path, FALSE) ? ERROR_SUCCESS : ::GetLastError();
}

UINT CHaldurArmDlg::CreateDatabaseThread(LPVOID pParam)
{
    auto* dlg = static_cast<CHaldurArmDlg*>(pParam);
    const LiveWorker live{dlg};
    auto* app = static_cast<CHaldurArmApp*>(AfxGetApp());
    app->SetThreadLanguage();

    // The bar's range: the generated rows plus 343, as a whole (no 16-bit wrap).
    const int total = app->m_nNewAgreementCount + app->m_nNewCompanyCount + app->m_nNewCustomerCount +
                      app->m_nNewDepartmentCount + app->m_nNewDeptGroupCount + app->m_nNewOperatorCount +
                      app->m_nNewPluCount + app->m_nNewRemotePrinterCount + app->m_nNewTaxCount +
                      app->m_nNewTaxGroupCount + app->m_nNewUnitCount + 343;
    // With the wizard defaults, the eleven counts are each 1, so the bar's range is 11 + 343 =
    // 354. EndLongOperation closes this at the end of the thread.
    dlg->BeginLongOperation(IDS_STATUS_CREATION, total);

    // The database is made in the program's own work folder, where SQLite makes its files,
    // and put at the chosen name whole by the layer's writer, as the rule for replacing a
    // file lets it (core/besidefile.h): SQLite itself never opens the chosen name.
    CString caption;
    caption.LoadString(IDS_ERROR);
    const CString folder = GetTempFolderPath();
    // GetTempFileName needs a buffer of MAX_PATH characters.
    char made[MAX_PATH] = "";
    // The result of CreateDirectory is not checked; a folder that still does not exist makes
    // GetTempFileName fail below.
    if (!PathIsDirectory(folder))
        ::CreateDirectory(folder, nullptr);
    // With 0 as the unique number, GetTempFileName creates an empty file under a fresh name. That
    // file must be deleted when the thread ends.
    const bool workFile = ::GetTempFileName(folder, "new", 0, made) != 0;
    CppSQLite3DB db;
    bool created = false;
    try {
        // Without a work file, the thread raises the same exception as a failed open, so one
        // message path covers both cases.
        if (!workFile)
            throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to open database file");
        db.open(made);
        dlg->m_targetFunctions.CreateDefaultDatabase(db, dlg->m_progress, &dlg->m_bStop);
        // Set only when the whole default database was written without an exception.
        created = true;
    } catch (CppSQLite3Exception& e) {
        // What ran stays in the partial file; the frame ends as after a stop.
        ::MessageBox(dlg->GetSafeHwnd(), DatabaseFailureReason(e), caption, MB_OK | MB_ICONERROR);
    }
    // Closed before the copy, so SQLite no longer holds the file and its last writes are in it.
    db.close();
    if (workFile) {
        // The file is placed even after a failure, so the partial database reaches the chosen
        // name.
        const DWORD placed = PlaceNewDatabase(made, dlg->m_strNewDbPath);
        // A placement error is reported only after a full creation; after a failure, the creation
        // error has already been shown.
        if (placed != ERROR_SUCCESS && created) {
            // Turns the Win32 code into a CFileException so FileFailureReason can word it.
            const CFileException e(CFileException::OsErrorToException((LONG)placed), (LONG)placed, dlg->m_strNewDbPath);
            CString text;
            text.LoadString(IDS_IMPOSSIBLE_SAVE_SELECTED_PATH);
            ::MessageBox(dlg->GetSafeHwnd(), WithReason(text, FileFailureReason(e)), caption, MB_OK | MB_ICONERROR);
        }
        ::DeleteFile(made);
    }
    dlg->EndLongOperation();
    return 0;
}

void CHaldurArmDlg::OnCreateNewDatabase()
{
    SetWizardDefaults();

    CPropertySheet sheet("", this, 0);
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    CWizardAgreement agreement;
    CWizardCompany company;
    CWizardCustomer customer;
    CWizardDepartment department;
    CWizardDeptGroup deptGroup;
    CWizardHeader2 header2;
    CWizardHeaderInt headerInt;
    CWizardOperator op;
    CWizardPlu plu;
    CWizardRemotePrinter remotePrinter;
    CWizardTax tax;
    CWizardTaxGroup taxGroup;
    CWizardUnit unit;
    CWizardProtocol protocol;
    // This list sets the order of the wizard pages.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
             &agreement, &company, &customer, &department, &deptGroup, &header2, &headerInt, &op, &plu,
             &remotePrinter, &tax, &taxGroup, &unit, &protocol}) {
        page->m_psp.dwFlags &= ~PSP_HASHELP;
        sheet.AddPage(page);
    }
    sheet.SetWizardMode();
    // Only Finish goes on; Cancel leaves the settings filled but creates nothing.
    if (sheet.DoModal() != ID_WIZFINISH)
        return;

    CString filter;
    filter.LoadString(IDS_DATABASE_FILTER);
    // Repeats the save dialog until a name can take the new database, or until the user cancels or
    // answers No.
    for (;;) {
        CFileDialog dlg(FALSE, "db", "*.db", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST, filter,
                        nullptr);
        if (dlg.DoModal() != IDOK)
            return;
        const CString path = dlg.GetPathName();
        // A file of that name is replaced once the new database is whole; a name the rule
        // for replacing a file refuses, or a file that cannot be replaced (read-only, in
        // use), is asked about. Nothing at the name is touched before.
        if (!CanTakeNewDatabase(path)) {
            CString text, caption;
            text.LoadString(IDS_CREATE_DATABASE_RETRY);
            caption.LoadString(IDS_PROGRAM_TITLE);
            // Yes offers the save dialog again; No abandons the creation.
            if (MessageBox(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES)
                continue;
            return;
        }
        // The worker reads this path when it places the finished file.
        m_strNewDbPath = path;
        break;
    }
    // The worker runs on its own thread; this handler returns at once, and the progress and any
    // errors come from CreateDatabaseThread.
    m_pWorker = StartWorker(CreateDatabaseThread);
}
