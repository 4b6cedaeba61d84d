/*
 * Sets up the element dialogs of the simpler tables. Each constructor fixes the Id rule through
 * SetIdRule, and DefineFields ties each control to a column position of the row with AddText,
 * AddAmount, AddLookup or AddCheck. Lookups fill their combo boxes from the name lists and Id
 * lists that the application object keeps, one set per referenced table. The Department dialog
 * picks its fields by m_nDbVersion and by the columns the row has, so controls with no column
 * behind them stay disabled.
 */
#include "stdafx.h"

#include "ElementModifiers.h"

// ---- Id and Description ------------------------------------------------------------

CIdDescriptionModifier::CIdDescriptionModifier(UINT nIDTemplate, int idDigits, long long maxId,
                                               int descriptionLimit, CWnd* pParent)
    : CElementDialog(nIDTemplate, pParent), m_nDescriptionLimit(descriptionLimit)
{
    // Every Id/Description dialog passes 0 as the second bound. The digit count and the top bound
    // come from the subclass, for example 2 digits and 40 for units.
    SetIdRule(idDigits, 0, maxId);
}

void CIdDescriptionModifier::DefineFields()
{
    // Description is column 1 in each of these tables. Only its length limit differs: 3 for units
    // and 27 for the other three.
    AddText(m_editDescription, 1, m_nDescriptionLimit);
}

// The arguments are Id digits, largest Id and description length. The unit maximum of 40 matches
// the Unit insert limit in the element list's row limits, and the other three dialogs share 5
// digits and 65535.
CUnitModifier::CUnitModifier(CWnd* pParent) : CIdDescriptionModifier(IDD, 2, 40, 3, pParent) {}
CTaxGroupModifier::CTaxGroupModifier(CWnd* pParent) : CIdDescriptionModifier(IDD, 5, 65535, 27, pParent) {}
CRemotePrinterModifier::CRemotePrinterModifier(CWnd* pParent) : CIdDescriptionModifier(IDD, 5, 65535, 27, pParent)
{
}
CDeptGroupModifier::CDeptGroupModifier(CWnd* pParent) : CIdDescriptionModifier(IDD, 5, 65535, 27, pParent) {}

// ---- Department ----------------------------------------------------------------------

CDepartmentModifier::CDepartmentModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    // Same Id rule as the PLU dialog: up to 14 digits, with -1 passed as the top bound.
    SetIdRule(14, 0, -1);
}

void CDepartmentModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EL_PRICE1, m_editPrice1);
    DDX_Control(pDX, IDC_EL_PRICE2, m_editPrice2);
    DDX_Control(pDX, IDC_EL_PRICE3, m_editPrice3);
    DDX_Control(pDX, IDC_EL_MIN_PRICE, m_editMinPrice);
    DDX_Control(pDX, IDC_EL_MAX_PRICE, m_editMaxPrice);
    DDX_Control(pDX, IDC_EL_AVAILABLE_PIECES, m_editAvailablePieces);
    DDX_Control(pDX, IDC_EL_UNIT, m_cbUnit);
    DDX_Control(pDX, IDC_EL_TAX1, m_cbTax1);
    DDX_Control(pDX, IDC_EL_TAX2, m_cbTax2);
    DDX_Control(pDX, IDC_EL_TAX3, m_cbTax3);
    DDX_Control(pDX, IDC_EL_DEPTGROUP, m_cbDeptGroup);
    DDX_Control(pDX, IDC_EL_REMOTEPRINTER, m_cbRemotePrinter);
    DDX_Control(pDX, IDC_EL_DISCOUNTABLE, m_chkDiscountable);
    DDX_Control(pDX, IDC_EL_QUANTITY_REQUIRED, m_chkQuantityRequired);
    DDX_Control(pDX, IDC_EL_FIXED_PRICE_MENU, m_chkFixedPriceMenu);
    DDX_Control(pDX, IDC_EL_SINGLE_ITEM, m_chkSingleItem);
    DDX_Control(pDX, IDC_EL_DESCRIPTIVE, m_chkDescriptive);
    DDX_Control(pDX, IDC_EL_SERVICES, m_chkServices);
}

void CDepartmentModifier::DefineFields()
{
    // Taken by const reference, so the lookup lists are only read through it here.
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 27);
    AddAmount(m_editPrice1, 2, IDS_PRICE_LEVEL_1);
    AddAmount(m_editPrice2, 3, IDS_PRICE_LEVEL_2);
    AddAmount(m_editPrice3, 4, IDS_PRICE_LEVEL_3);
    AddAmount(m_editMinPrice, 5, IDS_MINIMUM_PRICE);
    AddAmount(m_editMaxPrice, 6, IDS_MAXIMUM_PRICE);
    // Columns 7 to 10 are the foreign keys. Each lookup takes the referenced table's name list, Id
    // list and their shared count.
    AddLookup(m_cbUnit, 7, a.m_pUnitNames, a.m_pUnitIds, a.m_nUnitCount, IDS_UNIT);
    AddLookup(m_cbTax1, 8, a.m_pTaxNames, a.m_pTaxIds, a.m_nTaxCount, IDS_VAT_RATE_1);
    AddLookup(m_cbDeptGroup, 9, a.m_pDeptGroupNames, a.m_pDeptGroupIds, a.m_nDeptGroupCount, IDS_DEPARTMENT_GROUP);
    AddLookup(m_cbRemotePrinter, 10, a.m_pRemotePrinterNames, a.m_pRemotePrinterIds, a.m_nRemotePrinterCount,
              IDS_REMOTE_PRINTER);
    AddCheck(m_chkDiscountable, 11);
    AddCheck(m_chkQuantityRequired, 12);
    AddCheck(m_chkFixedPriceMenu, 13);
    AddCheck(m_chkSingleItem, 14);
    AddCheck(m_chkDescriptive, 15);

    // VAT rates 2 and 3 from version 6; before, they stay empty and their columns as they are.
    if (m_nDbVersion >= 6) {
        AddLookup(m_cbTax2, 16, a.m_pTaxNames, a.m_pTaxIds, a.m_nTaxCount, IDS_VAT_RATE_2);
        AddLookup(m_cbTax3, 17, a.m_pTaxNames, a.m_pTaxIds, a.m_nTaxCount, IDS_VAT_RATE_3);
    } else {
        // Both the labels and the combo boxes are disabled. For older databases nothing is bound
        // to columns 16 and 17.
        for (int id : {IDC_EL_TAX2_LABEL, IDC_EL_TAX2, IDC_EL_TAX3_LABEL, IDC_EL_TAX3})
            GetDlgItem(id)->EnableWindow(FALSE);
    }

    // Pieces available and services from version 7, stored in their columns; a table
    // without them leaves the two controls disabled, so nothing typed is lost.
    const int pieces = FindRowColumn("AvailablePieces");
    // These positions are looked up by name, unlike the fixed columns 1 to 17. A negative result
    // means the row lacks that column, and both columns must be present before either is bound.
    const int service = FindRowColumn("Service");
    if (m_nDbVersion >= 7 && pieces >= 0 && service >= 0) {
        AddText(m_editAvailablePieces, pieces, 10);
        AddCheck(m_chkServices, service);
    } else {
        // The unbound edit still gets the 10-character limit it would have when bound. The check
        // box is set up shaded before it is disabled.
        m_editAvailablePieces.LimitText(10);
        InitShadedCheckBox(m_chkServices);
        for (int id : {IDC_EL_AVAILABLE_PIECES_LABEL, IDC_EL_AVAILABLE_PIECES, IDC_EL_SERVICES})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
}

// ---- PLU -------------------------------------------------------------------------------

CPluModifier::CPluModifier(CWnd* pParent) : CElementDialog(IDD, pParent)
{
    // PLU Ids follow the Department rule: 14 digits, with -1 as the top bound.
    SetIdRule(14, 0, -1);
}

void CPluModifier::DoDataExchange(CDataExchange* pDX)
{
    CElementDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EL_PRICE1, m_editPrice1);
    DDX_Control(pDX, IDC_EL_PRICE2, m_editPrice2);
    DDX_Control(pDX, IDC_EL_PRICE3, m_editPrice3);
    DDX_Control(pDX, IDC_EL_DEPARTMENT, m_cbDepartment);
    DDX_Control(pDX, IDC_EL_SINGLE_ITEM, m_chkSingleItem);
    DDX_Control(pDX, IDC_EL_DESCRIPTIVE, m_chkDescriptive);
}

void CPluModifier::DefineFields()
{
    const CHaldurArmApp& a = theApp;
    AddText(m_editDescription, 1, 27);
    AddAmount(m_editPrice1, 2, IDS_PRICE_LEVEL_1);
    AddAmount(m_editPrice2, 3, IDS_PRICE_LEVEL_2);
    AddAmount(m_editPrice3, 4, IDS_PRICE_LEVEL_3);
    // A PLU has a single lookup, its department, at column 5. Its check boxes follow at 6 and 7,
    // so its columns end at 7, while Department's run to 15, 17 or a looked-up position.
    AddLookup(m_cbDepartment, 5, a.m_pDepartmentNames, a.m_pDepartmentIds, a.m_nDepartmentCount, IDS_DEPARTMENT);
    AddCheck(m_chkSingleItem, 6);
    AddCheck(m_chkDescriptive, 7);
}
