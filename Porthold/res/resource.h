// Symbolic ids of the FTP library's resources.
#pragma once

// IDD_PROGRESS is the template that CProgressDlg::Create loads; the PROGRESS control ids are those
// its DoDataExchange binds and its SetLine1 and SetLine2 write.
#define IDD_PROGRESS                    1020
#define IDR_AVI_TRANSFER                126
#define IDR_AVI_LOGIN                   402
#define IDC_PROGRESS_ANIMATE            109
#define IDC_PROGRESS_LINE1              1001
#define IDC_PROGRESS_LINE2              104
#define IDC_PROGRESS_BAR                106
#define IDC_PROGRESS_NOTE               107
#define IDC_PROGRESS_NOTE2              1020
