// Ids of the editor's small record dialogs: copy count, printer name, element search.
#pragma once

#define IDD_NUM_COPY                    144
#define IDD_ELEMENT_SEARCH              129
#define IDD_PRINTER_NAME_EDIT           230

#define IDC_NUMCOPY_LABEL               1278
#define IDC_NUMCOPY_EDIT                1091
#define IDC_NUMCOPY_SPIN                1092
#define IDC_PRINTERNAME_EDIT            1158
#define IDC_SEARCH_COLUMN               1012
#define IDC_SEARCH_VALUE                1013
#define IDC_SEARCH_EXACT                1148
#define IDC_SEARCH_COLUMN_LABEL         1279
#define IDC_SEARCH_VALUE_LABEL          1280
