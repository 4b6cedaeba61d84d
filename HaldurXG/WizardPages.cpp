/*
 * Builds the pages of a wizard that edit the new-database settings kept on the application object.
 * Each page fills its controls from its block of settings in OnInitDialog and ShowSettings, and
 * writes them back in SaveSettings. The base CWizardPage calls SaveSettings on Back, Next and
 * Finish; a FALSE on Back or Next keeps the wizard on the page. The base also keeps the count
 * edit, spin and slider in step and passes percentage notifications to m_percent. The heading
 * pages reach their settings through HeadingBlock references, and the description-only pages
 * through member pointers.
 */
#include "stdafx.h"

#include "HaldurArm.h"
#include "WizardPages.h"


namespace {

// The first `count` characters of a UTF-8 text.
CString LeftCharacters(const CString& text, int count)
{
    int bytes = 0, chars = 0;
    const int length = text.GetLength();
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character. The loop
    // stops on the lead byte of character count+1, so the continuation bytes of the last kept
    // character stay. For "aéb" (61 C3 A9 62) and count 2 it stops at byte 3 and returns "aé". A
    // count of 0 gives an empty string, and a count past the end gives the whole text.
    while (bytes < length) {
        if ((text[bytes] & 0xC0) != 0x80) {
            if (chars == count)
                break;
            ++chars;
        }
        ++bytes;
    }
    return text.Left(bytes);
}

int CharacterCount(const CString& text)
{
    // Counts lead bytes only, so "aéb" counts 3 characters although it is 4 bytes. This uses the
    // same rule as LeftCharacters, so the two agree when OnChars42 trims a description.
    int chars = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        if ((text[i] & 0xC0) != 0x80)
            ++chars;
    return chars;
}

} // namespace

// ---- the page frame -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWizardPage, CPropertyPage)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CWizardPage::CWizardPage(UINT nIDTemplate, int countMax, DWORD buttons)
    : CPropertyPage(nIDTemplate), m_nCountMax(countMax), m_dwButtons(buttons)
{
}

CHaldurArmApp& CWizardPage::Settings() const
{
    // Every page reads and writes through this one application object, so whatever a page stores
    // is at once what the next ShowSettings shows.
    return *static_cast<CHaldurArmApp*>(AfxGetApp());
}

CString CWizardPage::Text(UINT id) const
{
    CString text;
    GetDlgItem(id)->GetWindowText(text);
    return text;
}

void CWizardPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_PICTURE, m_picture);
    // The count controls are bound only on count pages. The protocol page passes 0, and it never
    // calls InitCount or GetCount.
    if (m_nCountMax > 0) {
        DDX_Control(pDX, IDC_WIZ_COUNT, m_editCount);
        DDX_Control(pDX, IDC_WIZ_COUNT_SPIN, m_spinCount);
        DDX_Control(pDX, IDC_WIZ_COUNT_SLIDER, m_sliderCount);
    }
}

BOOL CWizardPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_picture.LoadFromResource(IDB_WIZARD);
    // Reset on each dialog creation, so the slider's first custom draw does not overwrite the
    // count that InitCount put in the edit.
    m_bFirstDraw = 0;
    return TRUE;
}

void CWizardPage::InitCount(int count)
{
    // The spin and the slider both run over whole numbers from 1 to m_nCountMax in steps of 1, and
    // both start at the stored count. The spin writes its value into m_editCount as its buddy.
    m_spinCount.SetBuddy(&m_editCount);
    m_spinCount.SetDecimalPlaces(0);
    m_spinCount.SetTrimTrailingZeros(FALSE);
    m_spinCount.SetRangeAndDelta(1, m_nCountMax, 1);
    m_spinCount.SetPos((double)count);
    m_sliderCount.SetRange(1, m_nCountMax, TRUE);
    m_sliderCount.SetPos(count);
}

int CWizardPage::GetCount() const
{
    // Reads whatever the edit holds, not the slider. Non-numeric text gives 0 and "12abc" gives
    // 12. The value is not clamped to the range here.
    return std::atoi(Text(IDC_WIZ_COUNT));
}

void CWizardPage::SliderToCount()
{
    CString text;
    // Slider position 7 becomes the text "7". GetCount later reads it back from this text.
    text.Format("%d", m_sliderCount.GetPos());
    m_editCount.SetWindowText(text);
}

BOOL CWizardPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The spins write their buddies first (their own notification), then the page follows.
    const BOOL handled = CPropertyPage::OnNotify(wParam, lParam, pResult);
    // lParam carries the NMHDR of the child control that sent the notification. idFrom tells the
    // count controls apart from the others.
    const auto* nm = reinterpret_cast<NMHDR*>(lParam);
    const UINT id = (UINT)nm->idFrom;
    const bool counted = m_nCountMax > 0;
    // When m_percent claims the notification, the page only marks it handled.
    if (m_percent.OnNotify(nm)) {
        // A percentage follows its slider only when the user moves it, so a repaint
        // never rounds a value set with the spin (12.50 stays 12.50).
    } else if (nm->code == UDN_DELTAPOS && counted && id == IDC_WIZ_COUNT_SPIN) {
        // The base call above has already let the spin update its buddy edit, so GetCount reads
        // the new value and the slider follows it.
        m_sliderCount.SetPos(GetCount());
    } else if (nm->code == NM_RELEASEDCAPTURE && counted && id == IDC_WIZ_COUNT_SLIDER) {
        // The user released the slider after a drag, so the edit takes its final position.
        SliderToCount();
    } else if (nm->code == NM_CUSTOMDRAW && counted && id == IDC_WIZ_COUNT_SLIDER) {
        // The first painting leaves the count as the spin set it.
        if (m_bFirstDraw == 1)
            SliderToCount();
        m_bFirstDraw = 1;
    } else {
        // Notifications not handled here keep the base class result. The handled branches below
        // report 0 and TRUE.
        return handled;
    }
    *pResult = 0;
    return TRUE;
}

void CWizardPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The user moves a slider (mouse or keys): its edit follows.
    const int id = pScrollBar ? pScrollBar->GetDlgCtrlID() : 0;
    // On pages without count controls the id test is skipped, so every scroll message, including
    // one with no scroll bar (id 0), goes to the percentage fields.
    if (m_nCountMax > 0 && id == IDC_WIZ_COUNT_SLIDER)
        SliderToCount();
    else
        m_percent.OnHScroll(pScrollBar);
}

BOOL CWizardPage::OnSetActive()
{
    // A page built with no buttons (0) leaves the wizard buttons as the previous page set them.
    // The message is posted to the sheet rather than sent.
    if (m_dwButtons != 0)
        GetParent()->PostMessage(PSM_SETWIZBUTTONS, 0, (LPARAM)m_dwButtons);
    // Reshown on every activation, so the controls show the stored settings even after going Back
    // and Next. The count controls are not refreshed here.
    ShowSettings();
    return CPropertyPage::OnSetActive();
}

LRESULT CWizardPage::OnWizardBack()
{
    // Returning -1 keeps the wizard on this page. SaveSettings has already shown its message.
    if (!SaveSettings())
        return -1;
    return CPropertyPage::OnWizardBack();
}

LRESULT CWizardPage::OnWizardNext()
{
    if (!SaveSettings())
        return -1;
    return CPropertyPage::OnWizardNext();
}

BOOL CWizardPage::OnWizardFinish()
{
    // The save result is not checked on Finish.
    SaveSettings();
    return CPropertyPage::OnWizardFinish();
}

// ---- Agreement --------------------------------------------------------------------

CWizardAgreement::CWizardAgreement() : CWizardPage(IDD_WIZARD_AGREEMENT, 100, PSWIZB_NEXT) {}

void CWizardAgreement::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_AGREEMENT_VALUE, m_editValue);
}

BOOL CWizardAgreement::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // InitCount comes before ShowSettings because ShowSettings does not touch the count controls.
    InitCount(Settings().m_nNewAgreementCount);
    m_editDescription.LimitText(27);
    InitAmountEdit(m_editValue);
    ShowSettings();
    return TRUE;
}

void CWizardAgreement::ShowSettings()
{
    m_editDescription.SetWindowText(Settings().m_strNewAgreementDescription);
    // The setting is kept in stored form and is converted for display. SaveSettings converts it
    // back with AmountToStored.
    m_editValue.SetWindowText(StoredToAmount(Settings().m_strNewAgreementValue));
}

BOOL CWizardAgreement::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewAgreementCount = GetCount();
    a.m_strNewAgreementDescription = Text(IDC_WIZ_DESCRIPTION);
    // The count and description stay stored even when the value is then refused. RefuseInput names
    // the field with the IDS_VALUE label.
    a.m_strNewAgreementValue = AmountToStored(Text(IDC_WIZ_AGREEMENT_VALUE));
    if (!IsStoredAmountValid(a.m_strNewAgreementValue)) {
        RefuseInput(this, IDS_NUMBER_NOT_VALID, IDS_VALUE);
        return FALSE;
    }
    return TRUE;
}

// ---- Company ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWizardCompany, CWizardPage)
    ON_BN_CLICKED(IDC_WIZ_DISCOUNT, &CWizardCompany::OnDiscount)
    ON_BN_CLICKED(IDC_WIZ_SURCHARGE, &CWizardCompany::OnSurcharge)
END_MESSAGE_MAP()

CWizardCompany::CWizardCompany() : CWizardPage(IDD_WIZARD_COMPANY, 100, PSWIZB_BACK | PSWIZB_NEXT) {}

void CWizardCompany::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_ADDRESS1, m_editAddress1);
    DDX_Control(pDX, IDC_WIZ_ADDRESS2, m_editAddress2);
    DDX_Control(pDX, IDC_WIZ_TAX_NUMBER, m_editTaxNumber);
    DDX_Control(pDX, IDC_WIZ_DISCOUNT, m_radioDiscount);
    DDX_Control(pDX, IDC_WIZ_SURCHARGE, m_radioSurcharge);
}

BOOL CWizardCompany::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitCount(Settings().m_nNewCompanyCount);
    m_editDescription.LimitText(32);
    m_editAddress1.LimitText(32);
    m_editAddress2.LimitText(32);
    m_editTaxNumber.LimitText(16);
    // The percentage edit, spin and slider are attached by their ids. m_percent then handles their
    // notifications and scrolls through the base page.
    m_percent.Init(this, IDC_WIZ_PERCENT, IDC_WIZ_PERCENT_SPIN, IDC_WIZ_PERCENT_SLIDER, 0.0);
    ShowSettings();
    return TRUE;
}

void CWizardCompany::SelectDiscount(BOOL discount)
{
    m_radioDiscount.SetCheck(discount ? BST_CHECKED : BST_UNCHECKED);
    m_radioSurcharge.SetCheck(discount ? BST_UNCHECKED : BST_CHECKED);
    // The two y positions are the rows of the discount and surcharge radios. The percentage edit
    // and spin move to the row of whichever is checked, while the slider stays where it is.
    const int y = discount ? 267 : 291;
    m_percent.m_edit.MoveWindow(425, y, 81, 20);
    m_percent.m_spin.MoveWindow(504, y, 17, 20);
}

void CWizardCompany::OnDiscount() { SelectDiscount(TRUE); }

void CWizardCompany::OnSurcharge() { SelectDiscount(FALSE); }

void CWizardCompany::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_editDescription.SetWindowText(a.m_strNewCompanyDescription);
    m_editAddress1.SetWindowText(a.m_strNewCompanyAddress1);
    m_editAddress2.SetWindowText(a.m_strNewCompanyAddress2);
    m_editTaxNumber.SetWindowText(a.m_strNewCompanyTaxNumber);
    // Discount is the default. A stored value with a leading '-' means surcharge, so "-3" shows 3
    // with surcharge selected, and an empty value shows discount with an empty percentage.
    SelectDiscount(TRUE);
    CString digits = a.m_strNewCompanyDiscount;
    if (!digits.IsEmpty() && digits[0] == '-') {
        digits.Delete(0);
        SelectDiscount(FALSE);
    }
    m_percent.Show(digits);
}

BOOL CWizardCompany::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewCompanyCount = GetCount();
    a.m_strNewCompanyDescription = Text(IDC_WIZ_DESCRIPTION);
    a.m_strNewCompanyAddress1 = Text(IDC_WIZ_ADDRESS1);
    a.m_strNewCompanyAddress2 = Text(IDC_WIZ_ADDRESS2);
    a.m_strNewCompanyTaxNumber = Text(IDC_WIZ_TAX_NUMBER);
    CString percent = m_percent.Stored();
    // This is the reverse of ShowSettings: with surcharge selected, a percentage stored as 3 is
    // saved as "-3".
    if (m_radioDiscount.GetCheck() != BST_CHECKED)
        percent = "-" + percent;
    a.m_strNewCompanyDiscount = percent;
    return TRUE;
}

// ---- Customer ---------------------------------------------------------------------

CWizardCustomer::CWizardCustomer() : CWizardPage(IDD_WIZARD_CUSTOMER, 100, 0) {}

void CWizardCustomer::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_ADDRESS1, m_editAddress1);
    DDX_Control(pDX, IDC_WIZ_ADDRESS2, m_editAddress2);
    DDX_Control(pDX, IDC_WIZ_ADDRESS3, m_editAddress3);
    DDX_Control(pDX, IDC_WIZ_TAX_NUMBER, m_editTaxNumber);
    DDX_Control(pDX, IDC_WIZ_TAX_NUMBER2, m_editTaxNumber2);
    DDX_Control(pDX, IDC_WIZ_MAX_BALANCE, m_editMaxBalance);
}

BOOL CWizardCustomer::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitCount(Settings().m_nNewCustomerCount);
    // The description and the three address lines take 32 characters each, and each tax number
    // takes 16.
    for (CEdit* e : {&m_editDescription, &m_editAddress1, &m_editAddress2, &m_editAddress3})
        e->LimitText(32);
    m_editTaxNumber.LimitText(16);
    m_editTaxNumber2.LimitText(16);
    InitAmountEdit(m_editMaxBalance);
    ShowSettings();
    return TRUE;
}

void CWizardCustomer::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_editDescription.SetWindowText(a.m_strNewCustomerDescription);
    m_editAddress1.SetWindowText(a.m_strNewCustomerAddress1);
    m_editAddress2.SetWindowText(a.m_strNewCustomerAddress2);
    m_editAddress3.SetWindowText(a.m_strNewCustomerAddress3);
    m_editTaxNumber.SetWindowText(a.m_strNewCustomerTaxNumber);
    m_editTaxNumber2.SetWindowText(a.m_strNewCustomerTaxNumber2);
    m_editMaxBalance.SetWindowText(StoredToAmount(a.m_strNewCustomerMaxBalance));
}

BOOL CWizardCustomer::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewCustomerCount = GetCount();
    a.m_strNewCustomerDescription = Text(IDC_WIZ_DESCRIPTION);
    a.m_strNewCustomerAddress1 = Text(IDC_WIZ_ADDRESS1);
    a.m_strNewCustomerAddress2 = Text(IDC_WIZ_ADDRESS2);
    a.m_strNewCustomerAddress3 = Text(IDC_WIZ_ADDRESS3);
    a.m_strNewCustomerTaxNumber = Text(IDC_WIZ_TAX_NUMBER);
    a.m_strNewCustomerTaxNumber2 = Text(IDC_WIZ_TAX_NUMBER2);
    // Only the maximum balance is checked. The text fields are stored as typed.
    a.m_strNewCustomerMaxBalance = AmountToStored(Text(IDC_WIZ_MAX_BALANCE));
    if (!IsStoredAmountValid(a.m_strNewCustomerMaxBalance)) {
        RefuseInput(this, IDS_NUMBER_NOT_VALID, IDS_MAXIMUM_BALANCE);
        return FALSE;
    }
    return TRUE;
}

// ---- Department -------------------------------------------------------------------

CWizardDepartment::CWizardDepartment() : CWizardPage(IDD_WIZARD_DEPARTMENT, 100, 0) {}

void CWizardDepartment::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_PRICE1, m_editPrice1);
    DDX_Control(pDX, IDC_WIZ_PRICE2, m_editPrice2);
    DDX_Control(pDX, IDC_WIZ_PRICE3, m_editPrice3);
    DDX_Control(pDX, IDC_WIZ_MIN_PRICE, m_editMinPrice);
    DDX_Control(pDX, IDC_WIZ_MAX_PRICE, m_editMaxPrice);
    DDX_Control(pDX, IDC_WIZ_AVAILABLE_PIECES, m_editAvailablePieces);
    DDX_Control(pDX, IDC_WIZ_DISCOUNTABLE, m_chkDiscountable);
    DDX_Control(pDX, IDC_WIZ_QUANTITY_REQUIRED, m_chkQuantityRequired);
    DDX_Control(pDX, IDC_WIZ_FIXED_PRICE_MENU, m_chkFixedPriceMenu);
    DDX_Control(pDX, IDC_WIZ_SINGLE_ITEM, m_chkSingleItem);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTIVE, m_chkDescriptive);
    DDX_Control(pDX, IDC_WIZ_SERVICES, m_chkServices);
}

BOOL CWizardDepartment::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The six check boxes get their shaded look before any state is set on them.
    for (CxShadeButton* b : {&m_chkDiscountable, &m_chkQuantityRequired, &m_chkFixedPriceMenu, &m_chkDescriptive,
                             &m_chkSingleItem, &m_chkServices})
        InitShadedCheckBox(*b);
    InitCount(Settings().m_nNewDepartmentCount);
    m_editDescription.LimitText(27);
    for (CAMSNumericEdit* e : {&m_editPrice1, &m_editPrice2, &m_editPrice3, &m_editMinPrice, &m_editMaxPrice})
        InitAmountEdit(*e);
    // Available pieces is a plain edit of at most 10 characters. It is stored as text and not
    // checked.
    m_editAvailablePieces.LimitText(10);
    ShowSettings();
    return TRUE;
}

void CWizardDepartment::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_editDescription.SetWindowText(a.m_strNewDepartmentDescription);
    m_editPrice1.SetWindowText(StoredToAmount(a.m_strNewDepartmentPriceLevel1));
    m_editPrice2.SetWindowText(StoredToAmount(a.m_strNewDepartmentPriceLevel2));
    m_editPrice3.SetWindowText(StoredToAmount(a.m_strNewDepartmentPriceLevel3));
    m_editMinPrice.SetWindowText(StoredToAmount(a.m_strNewDepartmentMinPrice));
    m_editMaxPrice.SetWindowText(StoredToAmount(a.m_strNewDepartmentMaxPrice));
    m_editAvailablePieces.SetWindowText(a.m_strNewDepartmentAvailablePieces);
    m_chkDiscountable.SetCheck(a.m_nNewDepartmentDiscountable);
    m_chkQuantityRequired.SetCheck(a.m_nNewDepartmentQuantityRequired);
    m_chkFixedPriceMenu.SetCheck(a.m_nNewDepartmentFixedPriceMenu);
    m_chkSingleItem.SetCheck(a.m_nNewDepartmentSingleItem);
    m_chkDescriptive.SetCheck(a.m_nNewDepartmentDescriptive);
    m_chkServices.SetCheck(a.m_nNewDepartmentService);
}

BOOL CWizardDepartment::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewDepartmentCount = GetCount();
    a.m_strNewDepartmentDescription = Text(IDC_WIZ_DESCRIPTION);
    // Each row ties an edit, the setting it fills and the label used in the refusal message, so
    // the conversion loop and the check loop walk the same table.
    struct Amount {
        UINT edit;
        CString& setting;
        UINT label;
    };
    const Amount amounts[] = {
        {IDC_WIZ_PRICE1, a.m_strNewDepartmentPriceLevel1, IDS_PRICE_LEVEL_1},
        {IDC_WIZ_PRICE2, a.m_strNewDepartmentPriceLevel2, IDS_PRICE_LEVEL_2},
        {IDC_WIZ_PRICE3, a.m_strNewDepartmentPriceLevel3, IDS_PRICE_LEVEL_3},
        {IDC_WIZ_MIN_PRICE, a.m_strNewDepartmentMinPrice, IDS_MINIMUM_PRICE},
        {IDC_WIZ_MAX_PRICE, a.m_strNewDepartmentMaxPrice, IDS_MAXIMUM_PRICE},
    };
    // All five amounts are converted and stored first, so the flags below are also saved even if a
    // price is then refused.
    for (const Amount& amount : amounts)
        amount.setting = AmountToStored(Text(amount.edit));
    a.m_strNewDepartmentAvailablePieces = Text(IDC_WIZ_AVAILABLE_PIECES);
    a.m_nNewDepartmentDiscountable = m_chkDiscountable.GetCheck();
    a.m_nNewDepartmentQuantityRequired = m_chkQuantityRequired.GetCheck();
    a.m_nNewDepartmentFixedPriceMenu = m_chkFixedPriceMenu.GetCheck();
    a.m_nNewDepartmentSingleItem = m_chkSingleItem.GetCheck();
    a.m_nNewDepartmentDescriptive = m_chkDescriptive.GetCheck();
    a.m_nNewDepartmentService = m_chkServices.GetCheck();
    // Checks follow the table order. Only the first invalid amount is reported, for example min
    // price before max price.
    for (const Amount& amount : amounts) {
        if (!IsStoredAmountValid(amount.setting)) {
            RefuseInput(this, IDS_NUMBER_NOT_VALID, amount.label);
            return FALSE;
        }
    }
    return TRUE;
}

// ---- DeptGroup --------------------------------------------------------------------

CWizardDeptGroup::CWizardDeptGroup() : CWizardPage(IDD_WIZARD_DEPTGROUP, 10, 0) {}

void CWizardDeptGroup::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
}

BOOL CWizardDeptGroup::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitCount(Settings().m_nNewDeptGroupCount);
    ShowSettings();
    return TRUE;
}

void CWizardDeptGroup::ShowSettings() { m_editDescription.SetWindowText(Settings().m_strNewDeptGroupDescription); }

BOOL CWizardDeptGroup::SaveSettings()
{
    // Description length is left at the edit's own limit on this page.
    Settings().m_nNewDeptGroupCount = GetCount();
    Settings().m_strNewDeptGroupDescription = Text(IDC_WIZ_DESCRIPTION);
    return TRUE;
}

// ---- headings ---------------------------------------------------------------------

namespace {

// Holds references, not copies, into one of two parallel groups of heading settings. A
// HeadingBlock returned by value still writes straight into the application object, so one
// ShowSettings and SaveSettings serve both heading pages.
struct HeadingBlock {
    int& count;
    CString& description;
    int &italic, &bold, &chars42, &sizeY, &sizeX;
};

HeadingBlock BlockOf(CHaldurArmApp& a, BOOL invoice)
{
    // The invoice flag picks the Header2 fields; otherwise the HeaderInt fields are used.
    if (invoice)
        return {a.m_nNewHeader2Count, a.m_strNewHeader2Description, a.m_nNewHeader2Italic, a.m_nNewHeader2Bold,
                a.m_nNewHeader2Chars42, a.m_nNewHeader2SizeY, a.m_nNewHeader2SizeX};
    return {a.m_nNewHeaderIntCount, a.m_strNewHeaderIntDescription, a.m_nNewHeaderIntItalic, a.m_nNewHeaderIntBold,
            a.m_nNewHeaderIntChars42, a.m_nNewHeaderIntSizeY, a.m_nNewHeaderIntSizeX};
}

} // namespace

// On the heading pages IDC_WIZ_SERVICES is the 42-characters check box (bound to m_chkChars42
// below), so its click changes the description limit.
BEGIN_MESSAGE_MAP(CWizardHeading, CWizardPage)
    ON_BN_CLICKED(IDC_WIZ_SERVICES, &CWizardHeading::OnChars42)
END_MESSAGE_MAP()

CWizardHeading::CWizardHeading(UINT nIDTemplate, int countMax, BOOL invoice)
    : CWizardPage(nIDTemplate, countMax, 0), m_bInvoice(invoice)
{
}

// Invoice headings allow a count of up to 9, and the other headings up to 6 on the next line.
CWizardHeader2::CWizardHeader2() : CWizardHeading(IDD_WIZARD_HEADER2, 9, TRUE) {}

CWizardHeaderInt::CWizardHeaderInt() : CWizardHeading(IDD_WIZARD_HEADERINT, 6, FALSE) {}

void CWizardHeading::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_ITALIC, m_chkItalic);
    // On these templates IDC_WIZ_SINGLE_ITEM is the bold check box.
    DDX_Control(pDX, IDC_WIZ_SINGLE_ITEM, m_chkBold);
    DDX_Control(pDX, IDC_WIZ_SERVICES, m_chkChars42);
    DDX_Control(pDX, IDC_WIZ_HEIGHT, m_comboHeight);
    DDX_Control(pDX, IDC_WIZ_WIDTH, m_comboWidth);
}

BOOL CWizardHeading::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    for (CxShadeButton* b : {&m_chkItalic, &m_chkBold, &m_chkChars42})
        InitShadedCheckBox(*b);
    InitCount(BlockOf(Settings(), m_bInvoice).count);
    // This limit is provisional. ShowSettings sets 42 or 32 from the stored chars42 flag.
    m_editDescription.LimitText(42);
    // Both combos list "x1" to "x8", so the stored size is the list index: 0 shows "x1" and 3
    // shows "x4".
    for (CComboBox* combo : {&m_comboHeight, &m_comboWidth})
        for (const char* size : {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8"})
            combo->AddString(size);
    ShowSettings();
    return TRUE;
}

void CWizardHeading::ShowSettings()
{
    const HeadingBlock b = BlockOf(Settings(), m_bInvoice);
    m_editDescription.SetWindowText(b.description);
    m_chkItalic.SetCheck(b.italic);
    m_chkBold.SetCheck(b.bold);
    m_chkChars42.SetCheck(b.chars42);
    // Only a stored 1 (checked) allows 42 characters. Any other value limits the description to
    // 32.
    m_editDescription.LimitText(b.chars42 == 1 ? 42 : 32);
    // An index outside 0 to 7 leaves the combo with no selection. GetCurSel then returns CB_ERR,
    // and SaveSettings stores that.
    m_comboHeight.SetCurSel(b.sizeY);
    m_comboWidth.SetCurSel(b.sizeX);
}

void CWizardHeading::OnChars42()
{
    // LimitText only stops further typing. Text already longer is cut here by UTF-8 characters, so
    // switching to 32 trims a 40-character description to its first 32 without splitting a
    // multibyte character.
    const int limit = m_chkChars42.GetCheck() == BST_CHECKED ? 42 : 32;
    m_editDescription.LimitText(limit);
    const CString text = Text(IDC_WIZ_DESCRIPTION);
    if (CharacterCount(text) > limit)
        m_editDescription.SetWindowText(LeftCharacters(text, limit));
}

BOOL CWizardHeading::SaveSettings()
{
    // The block's members are references into the settings, so each assignment below stores
    // directly.
    HeadingBlock b = BlockOf(Settings(), m_bInvoice);
    b.count = GetCount();
    b.description = Text(IDC_WIZ_DESCRIPTION);
    b.italic = m_chkItalic.GetCheck();
    b.bold = m_chkBold.GetCheck();
    b.chars42 = m_chkChars42.GetCheck();
    b.sizeY = m_comboHeight.GetCurSel();
    b.sizeX = m_comboWidth.GetCurSel();
    return TRUE;
}

// ---- Operator ---------------------------------------------------------------------

CWizardOperator::CWizardOperator() : CWizardPage(IDD_WIZARD_OPERATOR, 100, 0) {}

void CWizardOperator::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_PASSWORD, m_editPassword);
    DDX_Control(pDX, IDC_WIZ_LIST, m_comboCashDrawer);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTIVE, m_chkPrintDetails);
}

BOOL CWizardOperator::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitShadedCheckBox(m_chkPrintDetails);
    InitCount(Settings().m_nNewOperatorCount);
    m_editDescription.LimitText(27);
    // The password is up to four whole digits, with no decimals and no sign.
    m_editPassword.LimitText(4);
    m_editPassword.SetMaxWholeDigits(4);
    m_editPassword.SetMaxDecimalPlaces(0);
    m_editPassword.AllowNegative(FALSE);
    CString none;
    // The list order gives the stored index: 0 is no cash drawer, then drawers 1 and 2.
    none.LoadString(IDS_NO_CASH_DRAWER);
    m_comboCashDrawer.AddString(none);
    m_comboCashDrawer.AddString("1");
    m_comboCashDrawer.AddString("2");
    ShowSettings();
    return TRUE;
}

void CWizardOperator::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_editDescription.SetWindowText(a.m_strNewOperatorDescription);
    CString password = a.m_strNewOperatorPassword;
    // Padded with leading zeros to four digits, so "7" shows as "0007" and an empty password as
    // "0000".
    while (password.GetLength() < 4)
        password = "0" + password;
    m_editPassword.SetWindowText(password);
    m_comboCashDrawer.SetCurSel(a.m_nNewOperatorCashDrawer);
    m_chkPrintDetails.SetCheck(a.m_nNewOperatorPrintDetails);
}

BOOL CWizardOperator::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewOperatorCount = GetCount();
    a.m_strNewOperatorDescription = Text(IDC_WIZ_DESCRIPTION);
    a.m_strNewOperatorPassword = Text(IDC_WIZ_PASSWORD);
    a.m_nNewOperatorCashDrawer = m_comboCashDrawer.GetCurSel();
    a.m_nNewOperatorPrintDetails = m_chkPrintDetails.GetCheck();
    // A password of three characters or fewer, such as "123", is refused after all the fields have
    // been stored.
    if (a.m_strNewOperatorPassword.GetLength() <= 3) {
        CString text, caption;
        text.LoadString(IDS_PASSWORD_TOO_SHORT);
        caption.LoadString(IDS_ERROR);
        MessageBox(text, caption, MB_ICONERROR);
        return FALSE;
    }
    return TRUE;
}

// ---- Plu --------------------------------------------------------------------------

CWizardPlu::CWizardPlu() : CWizardPage(IDD_WIZARD_PLU, 50000, 0) {}

void CWizardPlu::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
    DDX_Control(pDX, IDC_WIZ_PRICE1, m_editPrice1);
    DDX_Control(pDX, IDC_WIZ_PRICE2, m_editPrice2);
    DDX_Control(pDX, IDC_WIZ_PRICE3, m_editPrice3);
    DDX_Control(pDX, IDC_WIZ_SINGLE_ITEM, m_chkSingleItem);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTIVE, m_chkDescriptive);
}

BOOL CWizardPlu::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitShadedCheckBox(m_chkDescriptive);
    InitShadedCheckBox(m_chkSingleItem);
    // The count range on this page runs up to 50000.
    InitCount(Settings().m_nNewPluCount);
    m_editDescription.LimitText(27);
    for (CAMSNumericEdit* e : {&m_editPrice1, &m_editPrice2, &m_editPrice3})
        InitAmountEdit(*e);
    ShowSettings();
    return TRUE;
}

void CWizardPlu::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_editDescription.SetWindowText(a.m_strNewPluDescription);
    m_editPrice1.SetWindowText(StoredToAmount(a.m_strNewPluPriceLevel1));
    m_editPrice2.SetWindowText(StoredToAmount(a.m_strNewPluPriceLevel2));
    m_editPrice3.SetWindowText(StoredToAmount(a.m_strNewPluPriceLevel3));
    m_chkSingleItem.SetCheck(a.m_nNewPluSingleItem);
    m_chkDescriptive.SetCheck(a.m_nNewPluDescriptive);
}

BOOL CWizardPlu::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewPluCount = GetCount();
    a.m_strNewPluDescription = Text(IDC_WIZ_DESCRIPTION);
    a.m_strNewPluPriceLevel1 = AmountToStored(Text(IDC_WIZ_PRICE1));
    a.m_strNewPluPriceLevel2 = AmountToStored(Text(IDC_WIZ_PRICE2));
    a.m_strNewPluPriceLevel3 = AmountToStored(Text(IDC_WIZ_PRICE3));
    a.m_nNewPluSingleItem = m_chkSingleItem.GetCheck();
    a.m_nNewPluDescriptive = m_chkDescriptive.GetCheck();
    // These refer to the strings just stored. They are checked in level order and the first
    // invalid one is reported.
    const struct {
        const CString& setting;
        UINT label;
    } prices[] = {{a.m_strNewPluPriceLevel1, IDS_PRICE_LEVEL_1},
                  {a.m_strNewPluPriceLevel2, IDS_PRICE_LEVEL_2},
                  {a.m_strNewPluPriceLevel3, IDS_PRICE_LEVEL_3}};
    for (const auto& price : prices) {
        if (!IsStoredAmountValid(price.setting)) {
            RefuseInput(this, IDS_NUMBER_NOT_VALID, price.label);
            return FALSE;
        }
    }
    return TRUE;
}

// ---- description-only pages -------------------------------------------------------

CWizardDescriptionPage::CWizardDescriptionPage(UINT nIDTemplate, int countMax, DWORD buttons, int limit,
                                               int CHaldurArmApp::*count, CString CHaldurArmApp::*description)
    : CWizardPage(nIDTemplate, countMax, buttons), m_nLimit(limit), m_pCount(count), m_pDescription(description)
{
}

void CWizardDescriptionPage::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
}

BOOL CWizardDescriptionPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The member pointers given to the constructor pick which count and description this page
    // uses. The unit page, for example, reads m_nNewUnitCount and m_strNewUnitDescription.
    InitCount(Settings().*m_pCount);
    m_editDescription.LimitText(m_nLimit);
    ShowSettings();
    return TRUE;
}

void CWizardDescriptionPage::ShowSettings() { m_editDescription.SetWindowText(Settings().*m_pDescription); }

BOOL CWizardDescriptionPage::SaveSettings()
{
    Settings().*m_pCount = GetCount();
    Settings().*m_pDescription = Text(IDC_WIZ_DESCRIPTION);
    return TRUE;
}

// Remote printers allow a count up to 50 and a 27-character description, and leave the wizard
// buttons unchanged.
CWizardRemotePrinter::CWizardRemotePrinter()
    : CWizardDescriptionPage(IDD_WIZARD_REMOTEPRINTER, 50, 0, 27, &CHaldurArmApp::m_nNewRemotePrinterCount,
                             &CHaldurArmApp::m_strNewRemotePrinterDescription)
{
}

CWizardTaxGroup::CWizardTaxGroup()
    : CWizardDescriptionPage(IDD_WIZARD_TAXGROUP, 100, 0, 27, &CHaldurArmApp::m_nNewTaxGroupCount,
                             &CHaldurArmApp::m_strNewTaxGroupDescription)
{
}

// Units allow a count up to 40 and a description of only 3 characters. This page sets Back and
// Next itself.
CWizardUnit::CWizardUnit()
    : CWizardDescriptionPage(IDD_WIZARD_UNIT, 40, PSWIZB_BACK | PSWIZB_NEXT, 3, &CHaldurArmApp::m_nNewUnitCount,
                             &CHaldurArmApp::m_strNewUnitDescription)
{
}

// ---- Tax --------------------------------------------------------------------------

CWizardTax::CWizardTax() : CWizardPage(IDD_WIZARD_TAX, 10, 0) {}

void CWizardTax::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_DESCRIPTION, m_editDescription);
}

BOOL CWizardTax::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    InitCount(Settings().m_nNewTaxCount);
    m_editDescription.LimitText(27);
    // The rate uses its own edit, spin and slider ids, handled like the company percentage through
    // m_percent.
    m_percent.Init(this, IDC_WIZ_RATE, IDC_WIZ_RATE_SPIN, IDC_WIZ_RATE_SLIDER, 0.1);
    ShowSettings();
    return TRUE;
}

void CWizardTax::ShowSettings()
{
    m_editDescription.SetWindowText(Settings().m_strNewTaxDescription);
    // The rate string goes to the percentage fields as stored. Unlike the company page, no sign is
    // handled.
    m_percent.Show(Settings().m_strNewTaxRate);
}

BOOL CWizardTax::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    a.m_nNewTaxCount = GetCount();
    a.m_strNewTaxDescription = Text(IDC_WIZ_DESCRIPTION);
    a.m_strNewTaxRate = m_percent.Stored();
    return TRUE;
}

// ---- Protocol ---------------------------------------------------------------------

CWizardProtocol::CWizardProtocol() : CWizardPage(IDD_WIZARD_PROTOCOL, 0, PSWIZB_BACK | PSWIZB_FINISH) {}

void CWizardProtocol::DoDataExchange(CDataExchange* pDX)
{
    // This page has no count (its maximum is 0), so only the picture is bound by the base class.
    CWizardPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WIZ_PRINTER_NAME, m_editPrinterName);
    DDX_Control(pDX, IDC_WIZ_LIST, m_comboModel);
    DDX_Control(pDX, IDC_WIZ_PROTOCOL, m_comboProtocol);
}

BOOL CWizardProtocol::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The list order gives the stored protocol index, so adding or reordering entries changes the
    // meaning of stored values.
    for (const char* protocol :
         {"Stampante non collegata", "Stampante collegata con protocollo Vornel",
          "Stampante collegata con protocollo Vornel DLL", "Stampante collegata con protocollo Xon/Xoff",
          "Stampante collegata con protocollo Xon/Xoff no echo"})
        m_comboProtocol.AddString(protocol);
    // The model list comes from m_targetFunctions. The selected index is stored as
    // m_nNewPrinterModel.
    m_targetFunctions.FillModelCombo(&m_comboModel);
    m_editPrinterName.LimitText(21);
    ShowSettings();
    return TRUE;
}

void CWizardProtocol::ShowSettings()
{
    const CHaldurArmApp& a = Settings();
    m_comboProtocol.SetCurSel(a.m_nNewProtocol);
    m_comboModel.SetCurSel(a.m_nNewPrinterModel);
    m_editPrinterName.SetWindowText(a.m_strNewPrinterName);
}

BOOL CWizardProtocol::SaveSettings()
{
    CHaldurArmApp& a = Settings();
    // Selection indexes are stored as they are. No selection stores CB_ERR.
    a.m_nNewProtocol = m_comboProtocol.GetCurSel();
    a.m_nNewPrinterModel = m_comboModel.GetCurSel();
    a.m_strNewPrinterName = Text(IDC_WIZ_PRINTER_NAME);
    return TRUE;
}
