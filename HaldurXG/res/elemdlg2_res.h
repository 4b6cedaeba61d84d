// Ids of the element dialogs for payments, modifiers, VAT rates, operators, customers,
// companies, agreements and headings (elemdlg2.rc).
#pragma once

// These dialog ids interleave with those in elemdlg_res.h, which holds 133, 134, 139 and 141, so
// together they fill 130 to 141 and a new dialog id must avoid both headers.
#define IDD_AGREEMENT_MODIFIER          130
#define IDD_COMPANY_MODIFIER            131
#define IDD_CUSTOMER_MODIFIER           132
#define IDD_HEADERINT_MODIFIER          135
#define IDD_MODIFIER_MODIFIER           136
#define IDD_OPERATOR_MODIFIER           137
#define IDD_PAYMENT_MODIFIER            138
#define IDD_TAX_MODIFIER                140

// The Id and Description edits every element dialog shares.
#include "elemdlg_res.h"

// Payment
#define IDC_PAY_CURRENCY                1057
// Every element dialog also holds IDC_ELEMENT_ID 1015 and IDC_ELEMENT_DESCRIPTION 1016, so no id
// here may take those values; otherwise ids need be unique only within one dialog, which lets the
// sections below reuse numbers.
#define IDC_PAY_EXCHANGE                1058
#define IDC_PAY_MAX_AMOUNT              1059
#define IDC_PAY_MAX_CHANGE              1060
// IDC_PAY_ROUNDING is 1066 although listed before 1062; the order of the defines has no effect.
#define IDC_PAY_ROUNDING                1066
#define IDC_PAY_EXT_CONFIRMATION        1062
#define IDC_PAY_OPEN_CASH_DRAWER        1063
#define IDC_PAY_CASH_IN_DRAWER          1064
#define IDC_PAY_NOT_TAKEN               1065
#define IDC_PAY_CHANGE_CALCULATION      1048
#define IDC_PAY_ALREADY_TAKEN           1051
#define IDC_PAY_CREDIT                  1061
#define IDC_PAY_AGREEMENT               1054
#define IDC_PAY_MANAGER_KEY             1053
#define IDC_PAY_SUBTOTAL_REQUIRED       1052
#define IDC_PAY_NEGATIVE_TRANSACTION    1056
#define IDC_PAY_MIXED_PAYMENT           1055

// Modifier
#define IDC_MOD_VALUE                   1018
#define IDC_MOD_MAX_VALUE               1019
#define IDC_MOD_VALUE_LABEL             1265
#define IDC_MOD_MAX_VALUE_LABEL         1270
#define IDC_MOD_PERCENT_VALUE           1067
#define IDC_MOD_PERCENT_VALUE_SPIN      1068
#define IDC_MOD_PERCENT_VALUE_SLIDER    1114
#define IDC_MOD_PERCENT_VALUE_LABEL     1269
#define IDC_MOD_PERCENT_VALUE_GROUP     1116
#define IDC_MOD_PERCENT_MAX             1032
#define IDC_MOD_PERCENT_MAX_SPIN        1031
#define IDC_MOD_PERCENT_MAX_SLIDER      1115
#define IDC_MOD_PERCENT_MAX_LABEL       1271
#define IDC_MOD_PERCENT_MAX_GROUP       1117
#define IDC_MOD_INCREASE                1132
#define IDC_MOD_DECREASE                1133
#define IDC_MOD_PERCENTAGE              1047
// 1051 is also IDC_PAY_ALREADY_TAKEN and the 1048 below is also IDC_PAY_CHANGE_CALCULATION; this
// works only while payment and modifier controls never share a dialog.
#define IDC_MOD_FORCE_SUBTOTAL          1051
#define IDC_MOD_MANUAL_INPUT            1049
#define IDC_MOD_MANAGER_KEY             1048
#define IDC_MOD_RECURRENT               1050

// VAT rate
#define IDC_TAX_RATE                    1074
#define IDC_TAX_RATE_SPIN               1076
#define IDC_TAX_RATE_SLIDER             1118
#define IDC_TAX_GROUP                   1075

// Operator
#define IDC_OPER_PASSWORD               1017
// 1047 is the same value as IDC_MOD_PERCENTAGE and IDC_EL_DESCRIPTIVE in elemdlg_res.h.
#define IDC_OPER_CASH_DRAWER            1145
#define IDC_OPER_PRINT_DETAILS          1047

// Customer
#define IDC_CUST_ADDRESS1               1024
// Customer and company use the same numbers, 1024, 1025 and 1031, for their address and tax-number
// edits, and 1032 also names IDC_MOD_PERCENT_MAX.
#define IDC_CUST_ADDRESS2               1025
#define IDC_CUST_ADDRESS3               1026
#define IDC_CUST_ADDRESS3_LABEL         1160
#define IDC_CUST_TAX_NUMBER             1031
#define IDC_CUST_TAX_NUMBER2            1032
#define IDC_CUST_TAX_NUMBER2_LABEL      1161
// 1035 is the same value as IDC_EL_TAX1 in elemdlg_res.h.
#define IDC_CUST_TAX                    1035
#define IDC_CUST_MAX_BALANCE            1034

// Company
#define IDC_COMP_ADDRESS1               1024
#define IDC_COMP_ADDRESS2               1025
#define IDC_COMP_TAX_NUMBER             1031
#define IDC_COMP_DISCOUNT               1149
#define IDC_COMP_SURCHARGE              1150
#define IDC_COMP_PERCENT                1030
#define IDC_COMP_PERCENT_SPIN           1029
#define IDC_COMP_PERCENT_SLIDER         1113

// Agreement
#define IDC_AGR_COMPANY                 1020
// 1018 is also IDC_MOD_VALUE.
#define IDC_AGR_VALUE                   1018

// Heading
#define IDC_HEAD_ITALIC                 1137
// 1049 and 1048 repeat IDC_MOD_MANUAL_INPUT and IDC_MOD_MANAGER_KEY, and the 1137 above repeats
// IDC_ABOUT_MAIL in resource.h.
#define IDC_HEAD_BOLD                   1049
#define IDC_HEAD_CHARS42                1048
#define IDC_HEAD_HEIGHT                 1138
#define IDC_HEAD_WIDTH                  1139
