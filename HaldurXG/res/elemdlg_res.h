// Ids of the element dialogs of the Id-and-Description tables, the department and the
// PLU (elemdlg.rc), and the controls every element dialog shares.
#pragma once

// Every element dialog: the Id edit and the Description edit beside OK and Cancel.
#define IDC_ELEMENT_ID                  1015
#define IDC_ELEMENT_DESCRIPTION         1016

#define IDD_DEPARTMENT_MODIFIER         133
#define IDD_DEPTGROUP_MODIFIER          134
#define IDD_PLU_MODIFIER                139
#define IDD_TAXGROUP_MODIFIER           141
#define IDD_REMOTEPRINTER_MODIFIER      143
#define IDD_UNIT_MODIFIER               164

// Department and PLU fields.
#define IDC_EL_PRICE1                   1037
#define IDC_EL_PRICE2                   1038
#define IDC_EL_PRICE3                   1039
#define IDC_EL_MAX_PRICE                1040
#define IDC_EL_MIN_PRICE                1041
#define IDC_EL_UNIT                     1042
#define IDC_EL_TAX1                     1035
#define IDC_EL_TAX2                     1036
#define IDC_EL_TAX3                     1043
#define IDC_EL_DEPTGROUP                1044
#define IDC_EL_REMOTEPRINTER            1090
#define IDC_EL_DISCOUNTABLE             1045
#define IDC_EL_QUANTITY_REQUIRED        1046
#define IDC_EL_DESCRIPTIVE              1047
#define IDC_EL_SERVICES                 1048
#define IDC_EL_SINGLE_ITEM              1049
#define IDC_EL_FIXED_PRICE_MENU         1050
#define IDC_EL_AVAILABLE_PIECES         1051
#define IDC_EL_DEPARTMENT               1073
#define IDC_EL_TAX2_LABEL               1162
#define IDC_EL_TAX3_LABEL               1163
#define IDC_EL_AVAILABLE_PIECES_LABEL   1190

// The label of the department's first VAT rate in its messages.
#define IDS_VAT_RATE_1                  252
