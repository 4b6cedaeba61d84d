// Ids of the new-database wizard's pages (wizard.rc).
#pragma once

// Each page is a dialog template of its own; the values need not be consecutive, and 216 and 218
// are not taken by any page listed here.
#define IDD_WIZARD_AGREEMENT            210
#define IDD_WIZARD_COMPANY              211
// IDD_WIZARD_CUSTOMER has the same value as the bitmap IDB_WIZARD below; Windows looks resources
// up by type and id together, so a dialog and a bitmap sharing 212 do not collide.
#define IDD_WIZARD_CUSTOMER             212
#define IDD_WIZARD_DEPARTMENT           213
#define IDD_WIZARD_DEPTGROUP            214
#define IDD_WIZARD_HEADERINT            215
#define IDD_WIZARD_OPERATOR             217
#define IDD_WIZARD_PLU                  219
#define IDD_WIZARD_REMOTEPRINTER        220
#define IDD_WIZARD_TAX                  221
#define IDD_WIZARD_TAXGROUP             222
#define IDD_WIZARD_UNIT                 223
#define IDD_WIZARD_PROTOCOL             224
#define IDD_WIZARD_HEADER2              229

// The wizard's picture and the check boxes' icons.
#define IDB_WIZARD                      212
// The two icons must differ from each other, but like the bitmap they may reuse numbers of
// dialogs, since icons have their own id space.
#define IDI_CHECK_ON                    191
#define IDI_CHECK_OFF                   192

// Control ids from here on may appear on several page templates at once, because a control id only
// has to be unique within the dialog that holds it.
#define IDC_WIZ_DESCRIPTION             1016
#define IDC_WIZ_PASSWORD                1017
#define IDC_WIZ_AGREEMENT_VALUE         1018
#define IDC_WIZ_ADDRESS1                1024
#define IDC_WIZ_ADDRESS2                1025
#define IDC_WIZ_ADDRESS3                1026
// Spin, edit and slider ids come in sets (percent, rate, count); the numbers alone do not tie a
// spin or a slider to its edit box.
#define IDC_WIZ_PERCENT_SPIN            1029
#define IDC_WIZ_PERCENT                 1030
#define IDC_WIZ_TAX_NUMBER              1031
#define IDC_WIZ_TAX_NUMBER2             1032
#define IDC_WIZ_MAX_BALANCE             1034
#define IDC_WIZ_PRICE1                  1037
#define IDC_WIZ_PRICE2                  1038
#define IDC_WIZ_PRICE3                  1039
#define IDC_WIZ_MAX_PRICE               1040
#define IDC_WIZ_MIN_PRICE               1041
#define IDC_WIZ_DISCOUNTABLE            1045
#define IDC_WIZ_QUANTITY_REQUIRED       1046
#define IDC_WIZ_DESCRIPTIVE             1047
#define IDC_WIZ_SERVICES                1048
#define IDC_WIZ_SINGLE_ITEM             1049
#define IDC_WIZ_FIXED_PRICE_MENU        1050
#define IDC_WIZ_AVAILABLE_PIECES        1051
#define IDC_WIZ_RATE                    1074
#define IDC_WIZ_RATE_SPIN               1076
#define IDC_WIZ_PERCENT_SLIDER          1113
#define IDC_WIZ_RATE_SLIDER             1118
#define IDC_WIZ_PRINTER_NAME            1121
#define IDC_WIZ_ITALIC                  1137
#define IDC_WIZ_HEIGHT                  1138
#define IDC_WIZ_WIDTH                   1139
#define IDC_WIZ_COUNT                   1140
#define IDC_WIZ_COUNT_SPIN              1141
#define IDC_WIZ_COUNT_SLIDER            1142
#define IDC_WIZ_PROTOCOL                1143
#define IDC_WIZ_PICTURE                 1144
#define IDC_WIZ_LIST                    1145
#define IDC_WIZ_DISCOUNT                1149
#define IDC_WIZ_SURCHARGE               1150
// The count label sits far from the other count ids; related controls need no neighbouring values.
#define IDC_WIZ_COUNT_LABEL             1264
