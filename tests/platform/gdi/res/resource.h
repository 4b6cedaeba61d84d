// Resource ids of the drawing module's tests.
#define IDI_TWO 101
#define IDC_SQUARE 102
#define IDB_PICTURE 103
#define IDB_MONO 104
