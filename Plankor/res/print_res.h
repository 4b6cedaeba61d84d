// Symbolic ids of the keyboard designer's print layout and preview windows.
#pragma once

#define IDD_PRINT_LAYOUT                179
#define IDD_PRINT_PREVIEW               180

#define IDC_PRINT_LAYOUT                1080
#define IDC_SAVE_LAYOUT                 1084
#define IDC_PRINT_PREVIEW               1086
#define IDC_PREVIEW_PICTURE             1088
#define IDC_PREVIEW_PRINT               1089

#define IDS_PRINT_FAILED                178
