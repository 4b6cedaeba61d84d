// The editor's application object: start-up, thread language, and the data area every
// window of the editor shares (a window writes here what the window it starts needs,
// and reads the results back).
#pragma once

#include "stdafx.h"
#include "resource.h"
#include "ResourceText.h"
#include "ElementIds.h"

// Private messages the tool windows post to the main window when they close.
#define WM_LOGOS_CLOSED 2024
#define WM_OPTIONS_CLOSED 3024
#define WM_ZEROING_CLOSED 3025
#define WM_ETHERNET_CLOSED 3026
#define WM_SCROLLTEXT_CLOSED 3027
// The element loader has lines waiting for the lists (the window's pending lines); with
// wParam kBeginElementLoad it begins a load (the lists and the Ids are emptied), with
// kReserveElements it makes room for lParam rows.
#define WM_APPEND_ELEMENTS (WM_APP + 1)
constexpr WPARAM kBeginElementLoad = 1;
constexpr WPARAM kReserveElements = 2;
// A worker's long-operation frame begins (wParam TRUE, lParam its status and total) or ends (wParam FALSE).
#define WM_LONG_OPERATION (WM_APP + 2)
// The element loader has ended: the frame ends and the buttons follow the list.
#define WM_ELEMENTS_LOADED (WM_APP + 3)

// Name of the single-instance mutex and of the message registered under the same name.
#define HALDUR_SINGLE_INSTANCE_NAME "Global\\MY_UNIQUE_HALDURXG"

// The message registered under HALDUR_SINGLE_INSTANCE_NAME (before InitInstance runs).
extern UINT WM_SINGLE_INSTANCE;

// The single-instance rule: when another instance holds the mutex (or it belongs to another
// user), broadcasts WM_SINGLE_INSTANCE and ends the process with exit code 0. The mutex
// stays held for the life of the process.
void EnforceSingleInstance();

// The folder of the running program, without a trailing backslash.
CString GetProgramDirectory();

// The push-button shading of the editor's dialogs and tool windows.
void ShadeButton(CxShadeButton& button);
// Shows a database error caught at a handler, with the program's caption.
void ReportDatabaseError(CWnd* pWnd, const CppSQLite3Exception& e);

class CHaldurArmApp : public CWinApp {
public:
    CHaldurArmApp();
    ~CHaldurArmApp() override;

    BOOL InitInstance() override;

    // Sets the calling thread's language to Italian (1040); every thread calls it first.
    void SetThreadLanguage();
    // 0 unknown or older than Windows 2000, 1 Windows 2000, 2 XP, 3 XP x64, 4 Server 2003,
    // 5/6 Vista (x64), 7/8 Server 2008 (x64), 9/10 7 or Server 2008 R2 (x64),
    // 254/255 anything newer (x64).
    unsigned int GetWindowsVersionCode();

    // ---- shared data ----
    // The tool windows: the mode of the one started last and its thread, and what
    // the database tools read (the working copy, its version, the _Visibility columns).
    int m_nToolMode = 0;
    CWinThread* m_pToolThread = nullptr;
    CString m_strDatabasePath;
    int m_nDbVersion = 0;
    int m_nVisibilityCount = 0;
    CString* m_pVisibilityTables = nullptr;
    CString* m_pVisibilityApplicability = nullptr;
    CString* m_pVisibilityTaxation = nullptr;
    int m_nEdition = 0;
    // The options window's modify dialogs: the lookup rows offered (Ids and their
    // descriptions, lent by the options window), the option's name and value, and
    // the range of a number option ("min max").
    CString* m_pOptionChoiceIds = nullptr;
    CString* m_pOptionChoices = nullptr;
    int m_nOptionChoiceCount = 0;
    CString m_strOptionName;
    CString m_strOptionValue;
    CString m_strOptionRange;
    int m_nConnection = 0;  // 1 USB drive, 0 LAN
    CString m_strProductCode;
    CString m_strPrinterAddress;
    CString m_strModelName;
    int m_bFetched = 0;
    CString m_strSavePath;
    CString m_strFetchedFile;
    int m_bPrinterSaved = 0;
    // The element search: the table searched (in), the column and the exact flag (out).
    CString m_strCurrentTable;
    CString m_strSearchColumn;
    int m_bExactSearch = 0;
    // The element Ids of the selected category (the main dialog's list).
    const CElementIds* m_pElementIds = nullptr;
    // The copy dialog: how many more rows the table takes (in), the copies wanted (out).
    LONGLONG m_nCopyLimit = 0;
    int m_nCopyCount = 0;
    // The element dialogs: the row edited (one entry per column in table order, at least
    // 20), its column names and count, the mode, the Id proposed for a new row, and the
    // dialog's verdict (1 after OK with a change, else 0). m_nElementCount entries of
    // m_pElementIds are the Ids a new or changed Id must not take.
    CString* m_pCurrentRow = nullptr;
    CString* m_pRowColumnNames = nullptr;
    int m_nRowColumns = 0;
    int m_nElementCount = 0;
    int m_bModifyMode = 0;
    CString m_strProposedId;
    int m_bRowChanged = 0;
    // Lookup lists of the element dialogs' drop-down lists: per table the Descriptions
    // and the Ids of its rows in Id order (the main dialog's arrays) and their count.
    CString* m_pCompanyNames = nullptr;
    CString* m_pCompanyIds = nullptr;
    int m_nCompanyCount = 0;
    CString* m_pTaxNames = nullptr;
    CString* m_pTaxIds = nullptr;
    int m_nTaxCount = 0;
    CString* m_pUnitNames = nullptr;
    CString* m_pUnitIds = nullptr;
    int m_nUnitCount = 0;
    CString* m_pDeptGroupNames = nullptr;
    CString* m_pDeptGroupIds = nullptr;
    int m_nDeptGroupCount = 0;
    CString* m_pRoundingNames = nullptr;
    CString* m_pRoundingIds = nullptr;
    int m_nRoundingCount = 0;
    CString* m_pDepartmentNames = nullptr;
    CString* m_pDepartmentIds = nullptr;
    int m_nDepartmentCount = 0;
    CString* m_pTaxGroupNames = nullptr;
    CString* m_pTaxGroupIds = nullptr;
    int m_nTaxGroupCount = 0;
    CString* m_pRemotePrinterNames = nullptr;
    CString* m_pRemotePrinterIds = nullptr;
    int m_nRemotePrinterCount = 0;

    // ---- new-database settings: per table a count, its texts, then its flags ----
    int m_nNewAgreementCount = 0;
    CString m_strNewAgreementDescription;
    CString m_strNewAgreementValue;
    int m_nNewCompanyCount = 0;
    CString m_strNewCompanyDescription;
    CString m_strNewCompanyAddress1;
    CString m_strNewCompanyAddress2;
    CString m_strNewCompanyTaxNumber;
    CString m_strNewCompanyDiscount;
    int m_nNewCustomerCount = 0;
    CString m_strNewCustomerDescription;
    CString m_strNewCustomerAddress1;
    CString m_strNewCustomerAddress2;
    CString m_strNewCustomerAddress3;
    CString m_strNewCustomerTaxNumber;
    CString m_strNewCustomerTaxNumber2;
    CString m_strNewCustomerMaxBalance;
    int m_nNewDepartmentCount = 0;
    CString m_strNewDepartmentDescription;
    CString m_strNewDepartmentPriceLevel1;
    CString m_strNewDepartmentPriceLevel2;
    CString m_strNewDepartmentPriceLevel3;
    CString m_strNewDepartmentMinPrice;
    CString m_strNewDepartmentMaxPrice;
    CString m_strNewDepartmentAvailablePieces;
    int m_nNewDepartmentDiscountable = 0;
    int m_nNewDepartmentQuantityRequired = 0;
    int m_nNewDepartmentFixedPriceMenu = 0;
    int m_nNewDepartmentSingleItem = 0;
    int m_nNewDepartmentDescriptive = 0;
    int m_nNewDepartmentService = 0;
    int m_nNewDeptGroupCount = 0;
    CString m_strNewDeptGroupDescription;
    int m_nNewHeader2Count = 0;
    CString m_strNewHeader2Description;
    int m_nNewHeader2Italic = 0;
    int m_nNewHeader2Bold = 0;
    int m_nNewHeader2Chars42 = 0;
    int m_nNewHeader2SizeY = 0;
    int m_nNewHeader2SizeX = 0;
    int m_nNewHeaderIntCount = 0;
    CString m_strNewHeaderIntDescription;
    int m_nNewHeaderIntItalic = 0;
    int m_nNewHeaderIntBold = 0;
    int m_nNewHeaderIntChars42 = 0;
    int m_nNewHeaderIntSizeY = 0;
    int m_nNewHeaderIntSizeX = 0;
    int m_nNewModifierCount = 0;
    CString m_strNewModifierDescription;
    CString m_strNewModifierValue;
    CString m_strNewModifierMaxValue;
    int m_nNewModifierIncAmount = 0;
    int m_nNewModifierPercentage = 0;
    int m_nNewModifierForceSubtotal = 0;
    int m_nNewModifierManualInput = 0;
    int m_nNewModifierManagerKeyRequired = 0;
    int m_nNewModifierRecurrent = 0;
    int m_nNewOperatorCount = 0;
    CString m_strNewOperatorDescription;
    CString m_strNewOperatorPassword;
    int m_nNewOperatorCashDrawer = 0;
    int m_nNewOperatorPrintDetails = 0;
    int m_nNewPaymentCount = 0;
    CString m_strNewPaymentDescription;
    CString m_strNewPaymentCurrency;
    CString m_strNewPaymentExchange;
    CString m_strNewPaymentMaxAmount;
    CString m_strNewPaymentMaxChange;
    int m_nNewPaymentExtConfirmation = 0;
    int m_nNewPaymentOpenCashDrawer = 0;
    int m_nNewPaymentUpdateCashInDrawer = 0;
    int m_nNewPaymentUpdateCorrespondingNotTaken = 0;
    int m_nNewPaymentAllowChangeCalculation = 0;
    int m_nNewPaymentAlreadyTaken = 0;
    int m_nNewPaymentCredit = 0;
    int m_nNewPaymentAgreement = 0;
    int m_nNewPaymentManagerKeyRequired = 0;
    int m_nNewPaymentSubtotalRequired = 0;
    int m_nNewPaymentAllowNegativeTransaction = 0;
    int m_nNewPaymentAllowMixedPayment = 0;
    int m_nNewPluCount = 0;
    CString m_strNewPluDescription;
    CString m_strNewPluPriceLevel1;
    CString m_strNewPluPriceLevel2;
    CString m_strNewPluPriceLevel3;
    int m_nNewPluSingleItem = 0;
    int m_nNewPluDescriptive = 0;
    int m_nNewRemotePrinterCount = 0;
    CString m_strNewRemotePrinterDescription;
    int m_nNewTaxCount = 0;
    CString m_strNewTaxDescription;
    CString m_strNewTaxRate;
    int m_nNewTaxGroupCount = 0;
    CString m_strNewTaxGroupDescription;
    int m_nNewUnitCount = 0;
    CString m_strNewUnitDescription;
    // The protocol page.
    int m_nNewProtocol = 0;
    int m_nNewPrinterModel = 0;
    CString m_strNewPrinterName;

protected:
    DECLARE_MESSAGE_MAP()
};

extern CHaldurArmApp theApp;
