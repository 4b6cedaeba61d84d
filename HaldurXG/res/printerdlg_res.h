// Ids of the printer dialogs (printerdlg.rc): the printer database dialog and
// the printer model dialog.
#pragma once

#define IDD_SELECT_DB                   145
#define IDD_SELECT_PRINTER              162

// Printer database dialog
#define IDC_SELECTDB_DRIVES             1000
#define IDC_SELECTDB_DRIVE_LETTERS      1001
#define IDC_SELECTDB_MODEL              1153
#define IDC_SELECTDB_USB                1180
#define IDC_SELECTDB_ETHERNET           1181
#define IDC_SELECTDB_PRINTERS           1184
#define IDC_SELECTDB_SEARCH_LAN         1185
#define IDC_SELECTDB_SEARCH_USB         1186
#define IDC_SELECTDB_INTERFACE          1188
#define IDC_SELECTDB_INTERFACE_LABEL    1189
#define IDC_SELECTDB_MODEL_LABEL        1283

// Printer model dialog
#define IDC_SELECTPRINTER_MODELS        1000
#define IDC_SELECTPRINTER_MODELS_LABEL  1284
