// The element dialogs of the Id-and-Description tables (units, VAT rate groups, remote
// printers, department groups), of the departments and of the PLUs.
#pragma once

#include "ElementDialog.h"

// A table of an Id and a Description only.
class CIdDescriptionModifier : public CElementDialog {
public:
    CIdDescriptionModifier(UINT nIDTemplate, int idDigits, long long maxId, int descriptionLimit, CWnd* pParent);

protected:
    void DefineFields() override;
    int m_nDescriptionLimit;
};

class CUnitModifier : public CIdDescriptionModifier {
public:
    explicit CUnitModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_UNIT_MODIFIER };
};

class CTaxGroupModifier : public CIdDescriptionModifier {
public:
    explicit CTaxGroupModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_TAXGROUP_MODIFIER };
};

class CRemotePrinterModifier : public CIdDescriptionModifier {
public:
    explicit CRemotePrinterModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_REMOTEPRINTER_MODIFIER };
};

class CDeptGroupModifier : public CIdDescriptionModifier {
public:
    explicit CDeptGroupModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_DEPTGROUP_MODIFIER };
};

// A department: prices and their limits, unit, VAT rates, group, remote printer and flags.
// VAT rates 2 and 3 exist from database version 6; the pieces available and the services
// flag from version 7, where the table has their columns.
class CDepartmentModifier : public CElementDialog {
public:
    explicit CDepartmentModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_DEPARTMENT_MODIFIER };

    int m_nDbVersion = 0;  // "PRAGMA user_version" of the open database

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;

    CAMSNumericEdit m_editPrice1, m_editPrice2, m_editPrice3, m_editMinPrice, m_editMaxPrice;
    CEdit m_editAvailablePieces;
    CComboBox m_cbUnit, m_cbTax1, m_cbTax2, m_cbTax3, m_cbDeptGroup, m_cbRemotePrinter;
    CxShadeButton m_chkDiscountable, m_chkQuantityRequired, m_chkFixedPriceMenu, m_chkSingleItem,
        m_chkDescriptive, m_chkServices;
};

// A PLU: three prices, its department and two flags.
class CPluModifier : public CElementDialog {
public:
    explicit CPluModifier(CWnd* pParent = nullptr);
    enum { IDD = IDD_PLU_MODIFIER };

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void DefineFields() override;

    CAMSNumericEdit m_editPrice1, m_editPrice2, m_editPrice3;
    CComboBox m_cbDepartment;
    CxShadeButton m_chkSingleItem, m_chkDescriptive;
};
