// Ids of the windows module's test resources.
#define IDD_FORM 100
#define IDD_PLAIN 101
#define IDS_GREETING 200
#define IDC_NAME 1001
#define IDC_COUNT 1002
#define IDC_ACTIVE 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_RADIO3 1006
#define IDC_LIST 1007
#define IDC_DRAW 1008
#define IDC_COMBO 1009
#define IDC_PROGRESS 1010
#define IDC_CANVAS 1011
#define IDC_NOTE 1012
