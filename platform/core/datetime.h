// Time: SYSTEMTIME/FILETIME, CTime and CTimeSpan (seconds since 1970, local time),
// COleDateTime and COleDateTimeSpan (OLE automation dates: days since 1899-12-30).
#pragma once

#include "core/cstring.h"

#include <compare>
#include <ctime>

// Broken-down calendar time. FillSystemTime and FileTimeToSystemTime set every field, and
// SystemTimeToFileTime reads all fields but wDayOfWeek.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef SYSTEMTIME* PSYSTEMTIME;

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    // Low and high 32-bit halves of the tick count; FileTimeTicks joins them into one signed
    // 64-bit value.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
typedef FILETIME* PFILETIME;

void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Both return FALSE and set ERROR_INVALID_PARAMETER for null pointers or out-of-range values; the
// accepted years run from 1601 to 30827.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
// These add or take away the local zone offset in effect at the given instant.
BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft);
// Returns -1, 0 or 1 by unsigned tick order.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// The C run-time's 64-bit time functions.
__time64_t _time64(__time64_t* t);
int _localtime64_s(struct tm* out, const __time64_t* t);
int _gmtime64_s(struct tm* out, const __time64_t* t);
__time64_t _mktime64(struct tm* t);
int localtime_s(struct tm* out, const time_t* t);

// FILETIME <-> seconds since 1970 (UTC).
__time64_t VafxFileTimeToUnix(const FILETIME& ft);
// FILETIME to seconds drops the fraction of a second; seconds to FILETIME keeps nanoseconds to the
// nearest lower 100 ns tick.
FILETIME VafxUnixToFileTime(__time64_t t, long nanoseconds = 0);

// ---- CTimeSpan / CTime -------------------------------------------------------------

class CTimeSpan {
public:
    CTimeSpan() = default;
    // m_span is a signed count of seconds; negative spans are allowed.
    CTimeSpan(__time64_t seconds) : m_span(seconds) {}
    // Example: CTimeSpan(1, 1, 1, 1) holds 86400 + 3600 + 60 + 1 = 90061 seconds.
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_span(((__time64_t)lDays * 24 * 3600) + (__time64_t)nHours * 3600 + nMins * 60 + nSecs) {}

    LONGLONG GetDays() const { return m_span / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    // Each part is a total minus the next larger total: 90061 s gives 1 day, 25 - 24 = 1 hour,
    // 1501 - 1500 = 1 minute and 1 second. For negative spans every part is zero or negative,
    // because division truncates toward zero.
    LONG GetHours() const { return (LONG)(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return (LONG)(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const { return m_span; }

    // %D days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCTSTR pFormat) const;

    CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
    CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
    CTimeSpan& operator+=(CTimeSpan o) { m_span += o.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan o) { m_span -= o.m_span; return *this; }
    // Ordering compares m_span only.
    auto operator<=>(const CTimeSpan&) const = default;

private:
    __time64_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    // t is seconds since 1970 UTC; the getters and Format show it in local time.
    CTime(__time64_t t) : m_time(t) {}
    // Local time; throws CInvalidArgException* for fields out of range (year 1900 on).
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // nDST is accepted and ignored.
    CTime(const FILETIME& ft, int nDST = -1);

    static CTime GetCurrentTime();
    static BOOL IsValidFILETIME(const FILETIME& ft);

    __time64_t GetTime() const { return m_time; }
    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    // strftime codes in the "C" locale; "%#d" (any code with "#") drops leading zeros.
    CString Format(LPCTSTR pFormat) const;
    CString FormatGmt(LPCTSTR pFormat) const;

    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
    // Compares the stored seconds, so the order is by UTC instant.
    auto operator<=>(const CTime&) const = default;

private:
    __time64_t m_time = 0;
};

// ---- COleDateTimeSpan / COleDateTime ---------------------------------------------

#define VAR_TIMEVALUEONLY 0x00000001
#define VAR_DATEVALUEONLY 0x00000002
#define LOCALE_NOUSEROVERRIDE 0x80000000
#define AFX_OLE_DATETIME_ERROR (-1)
// Half a second expressed in days: 1 / 172800.
#define AFX_OLE_DATETIME_HALFSECOND (1.0 / (2.0 * (60.0 * 60.0 * 24.0)))
#define LANG_USER_DEFAULT 0x0400
#define LOCALE_USER_DEFAULT 0x0400

class COleDateTimeSpan {
public:
    // null marks an absent value and outranks invalid when spans are added.
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    // The value is in days, with fractions carrying the time, so 0.5 is twelve hours.
    COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus s) { m_status = s; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;
    // Gives the raw day count, ignoring status.
    operator double() const { return m_span; }

    CString Format(LPCTSTR pFormat) const;  // %D %H %M %S as CTimeSpan

    COleDateTimeSpan operator+(const COleDateTimeSpan& o) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& o) const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& o) { return *this = *this + o; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& o) { return *this = *this - o; }
    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
    // Equality needs a matching status, while the ordering operators below compare only m_span.
    bool operator==(const COleDateTimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }
    bool operator!=(const COleDateTimeSpan& o) const { return !(*this == o); }
    bool operator<(const COleDateTimeSpan& o) const { return m_span < o.m_span; }
    bool operator>(const COleDateTimeSpan& o) const { return m_span > o.m_span; }
    bool operator<=(const COleDateTimeSpan& o) const { return m_span <= o.m_span; }
    bool operator>=(const COleDateTimeSpan& o) const { return m_span >= o.m_span; }

    // Public, so COleDateTime reads and builds spans directly.
    double m_span = 0;
    DateTimeSpanStatus m_status = valid;
};

class COleDateTime {
public:
    // Only valid values can be split into fields.
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    // The default is 0.0 and valid: midnight on 1899-12-30.
    COleDateTime() = default;
    // A raw OLE date; CheckRange sets valid or invalid from its range alone.
    COleDateTime(DATE dtSrc) : m_dt(dtSrc) { CheckRange(); }
    // These delegate to the matching operator=, which goes through SetDateTime or otherwise leaves
    // the value invalid.
    COleDateTime(__time64_t timeSrc) { *this = timeSrc; }
    COleDateTime(const SYSTEMTIME& st) { *this = st; }
    COleDateTime(const FILETIME& ft) { *this = ft; }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }

    static COleDateTime GetCurrentTime();

    COleDateTime& operator=(DATE dtSrc);
    COleDateTime& operator=(__time64_t timeSrc);  // local time
    COleDateTime& operator=(const SYSTEMTIME& st);
    COleDateTime& operator=(const FILETIME& ft);   // UTC file time, shown as local

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus s) { m_status = s; }
    // Returns m_dt as stored, in the encoding where dates before 1899-12-30 hold a positive time
    // fraction on a negative day.
    operator DATE() const { return m_dt; }

    // Each returns 0 and makes the value valid, or 1 and makes it invalid.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // The result is a whole number of days, e.g. 2.0 for 1900-01-01.
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    // Day 0 keeps the value a pure fraction: SetTime(6, 0, 0) gives 0.25.
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    bool GetAsSystemTime(SYSTEMTIME& st) const;
    bool GetAsTime(__time64_t& t) const;  // local time

    // AFX_OLE_DATETIME_ERROR (-1) when the value is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;  // 1 = 1 January

    // Without a format: "dd/mm/yyyy hh:mm:ss", the date left out at 1899-12-30 and the
    // time at midnight (VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY force one part).
    // Null gives "", invalid "Invalid DateTime". With a format: strftime codes as CTime.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    CString Format(LPCTSTR lpszFormat) const;

    // Reads "dd/mm/yyyy", "dd-mm-yyyy", "dd.mm.yyyy", "yyyy-mm-dd" and "yyyymmdd" dates,
    // each optionally followed by "hh:mm[:ss]" (after a blank or "T"), or a time alone.
    // FALSE (and an invalid value) when the text is no date.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);

    COleDateTime operator+(const COleDateTimeSpan& s) const;
    COleDateTime operator-(const COleDateTimeSpan& s) const;
    COleDateTime& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
    COleDateTime& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
    COleDateTimeSpan operator-(const COleDateTime& o) const;

    bool operator==(const COleDateTime& o) const;
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    // Public fields; assigning m_dt directly leaves m_status as it was.
    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    void CheckRange();
    // Split rounds to the nearest second and fills a struct tm. The field getters, both Format
    // overloads and both GetAs calls go through it.
    bool Split(struct tm& out) const;
    int Field(int std::tm::*member, int add) const;
};
