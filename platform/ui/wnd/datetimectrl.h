// The date and time picker ("SysDateTimePick32") in its date form (DTS_SHORTDATEFORMAT
// with a drop-down calendar), and CDateTimeCtrl. The control always holds a valid date
// (today when created); DTM_GETSYSTEMTIME gives it with a zero time of day.
#pragma once

#include "ui/wnd/cwnd.h"

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)

#define GDT_ERROR -1
#define GDT_VALID 0
#define GDT_NONE 1


struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

class CDateTimeCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // GDT_VALID with the date in `pTime`.
    DWORD GetTime(LPSYSTEMTIME pTime) const;
    BOOL GetTime(COleDateTime& timeDest) const;
    DWORD GetTime(CTime& timeDest) const;
    BOOL SetTime(const SYSTEMTIME* pTime);
    BOOL SetTime(const COleDateTime& timeNew);
    BOOL SetTime(const CTime* pTimeNew);
};
