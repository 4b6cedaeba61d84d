// Ids of the numeric kits' test resources.
#define IDD_NUMERIC 100
#define IDC_AMOUNT 1001
#define IDC_VALUE 1002
#define IDC_SPIN 1003
#define IDC_SLIDER 1004
