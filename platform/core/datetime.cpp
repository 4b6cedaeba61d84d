/*
 * Implements the Win32 clock and FILETIME/SYSTEMTIME calls, the C run-time's 64-bit time calls,
 * and the CTime, CTimeSpan, COleDateTime and COleDateTimeSpan members, using POSIX clocks and a
 * pair of day-count conversions. DaysFromCivil and CivilFromDays map calendar dates to and from
 * days since 1970-01-01. FILETIME ticks reach that count through the 1601-to-1970 second offset,
 * and OLE dates reach it through kOleEpochDays. Local time comes from localtime_r, so zone and
 * daylight-saving rules follow the process's time zone. COleDateTime values pass through ToLinear
 * before arithmetic or splitting and through FromLinear when stored back, because their negative
 * encoding is not a straight day count.
 */
#include "core/datetime.h"
#include "core/object.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <sys/time.h>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Shifts to a year that starts in March, so the leap day is the last day of the year. Example:
    // 1970-01-01 becomes month 1 of 1969, giving era 4, yoe 369, doy 306, doe 135080, and 4*146097
    // + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Inverse of DaysFromCivil. Adding 719468 moves day 0 to 0000-03-01, and the 146097-day
    // (400-year) era is taken off with floor division for negatives. Year of era and a March-based
    // month follow from that; mp 10 and 11 become January and February of the next year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = (int64_t)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    // Indexed by month 1-12 minus one; every caller checks the month range before calling.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Equals -25569, so adding it to an OLE day number gives days since 1970, and subtracting it goes
// the other way.
const int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);  // relative to 1970-01-01
constexpr double kMinDate = -657434.0;                      // 100-01-01
constexpr double kMaxDate = 2958465.99999;                  // 9999-12-31 23:59:59
constexpr int64_t kFileTimeUnixOffset = 11644473600LL;      // seconds 1601 -> 1970

// OLE dates before 1899-12-30 carry the time of day as a positive fraction on a
// negative day number; the linear value is the plain count of days.
double ToLinear(double dt)
{
    if (dt >= 0)
        return dt;
    // Example: -1.25 (1899-12-29 06:00) has whole -1 and fraction -0.25, giving -1 + 0.25 = -0.75,
    // a quarter day after the start of day -1. Non-negative values are already linear.
    double whole = std::trunc(dt);
    return whole - (dt - whole);
}

double FromLinear(double lin)
{
    if (lin >= 0)
        return lin;
    // Reverses ToLinear: -0.75 floors to -1 with fraction 0.25 and is stored as -1.25. A whole
    // negative number has no fraction and is kept as it is.
    double whole = std::floor(lin);
    double frac = lin - whole;
    return frac == 0 ? whole : whole - frac;
}

locale_t CLocale()
{
    // Created once on first use and reused, so strftime_l output does not depend on the process
    // locale.
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// strftime in the "C" locale, with the Windows '#' flag: numeric fields without
// leading zeros.
CString FormatTm(const char* fmt, const struct tm& t)
{
    CString out;
    if (!fmt)
        return out;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        bool hash = false;
        const char* q = p + 1;
        if (*q == '#') {
            hash = true;
            ++q;
        }
        // A format ending in '%' or '%#' ends the output there, without emitting anything for it.
        if (!*q)
            break;
        // Takes exactly one character after '%' (or '%#') and hands it to strftime_l on its own.
        char spec[3] = {'%', *q, 0};
        char buf[256];
        size_t n = strftime_l(buf, sizeof buf, spec, &t, CLocale());
        std::string piece(buf, n);
        // Only the listed numeric codes lose zeros, and the loop always keeps the last character.
        // So '%#d' turns '05' into '5', and '%#M' turns '00' into '0'.
        if (hash && std::strchr("dHIjmMSUwWy", *q)) {
            size_t z = 0;
            while (z + 1 < piece.size() && piece[z] == '0')
                ++z;
            piece.erase(0, z);
        }
        out += piece.c_str();
        // Moves onto the code letter; the loop's ++p then steps past it.
        p = q;
    }
    return out;
}

CString FormatSpan(const char* fmt, LONGLONG days, LONG h, LONG m, LONG s)
{
    CString out;
    if (!fmt)
        return out;
    for (const char* p = fmt; *p; ++p) {
        // A lone '%' at the very end is copied as it is.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        switch (*p) {
        // Days are printed unpadded and may be negative; hours, minutes and seconds are padded to
        // two digits.
        case 'D': out.AppendFormat("%lld", (long long)days); break;
        case 'H': out.AppendFormat("%02ld", (long)h); break;
        case 'M': out.AppendFormat("%02ld", (long)m); break;
        case 'S': out.AppendFormat("%02ld", (long)s); break;
        case '%': out += '%'; break;
        // Unknown codes are copied along with their '%', so '%X' stays '%X'.
        default: out += '%'; out += *p; break;
        }
    }
    return out;
}

struct tm LocalTm(__time64_t t)
{
    // Broken-down local time for seconds since 1970, under the process's time-zone rules.
    struct tm r {};
    time_t tt = (time_t)t;
    localtime_r(&tt, &r);
    return r;
}

int64_t FileTimeTicks(const FILETIME& ft)
{
    // Joins the two 32-bit halves into one signed 64-bit tick count. Values with the top bit set
    // come out negative, and callers treat those as out of range.
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

FILETIME TicksToFileTime(int64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)((uint64_t)ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = (DWORD)((uint64_t)ticks >> 32);
    return ft;
}

void FillSystemTime(SYSTEMTIME& st, const struct tm& t, int ms)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. tm_wday already uses 0 for
    // Sunday, as SYSTEMTIME does.
    st.wYear = (WORD)(t.tm_year + 1900);
    st.wMonth = (WORD)(t.tm_mon + 1);
    st.wDayOfWeek = (WORD)t.tm_wday;
    st.wDay = (WORD)t.tm_mday;
    st.wHour = (WORD)t.tm_hour;
    st.wMinute = (WORD)t.tm_min;
    st.wSecond = (WORD)t.tm_sec;
    st.wMilliseconds = (WORD)ms;
}

} // namespace

// ---- Win32 time functions ------------------------------------------------------------

__time64_t VafxFileTimeToUnix(const FILETIME& ft)
{
    int64_t ticks = FileTimeTicks(ft);
    // There are 10,000,000 ticks of 100 ns per second. The sub-second part is dropped before the
    // 11644473600-second shift to 1970, so 116444736000000000 ticks gives 0.
    return (__time64_t)(ticks / 10000000 - kFileTimeUnixOffset);
}

FILETIME VafxUnixToFileTime(__time64_t t, long ns)
{
    // Example: t = 0 and ns = 0 give 11644473600 * 10^7 = 116444736000000000 ticks. Nanoseconds
    // are cut to whole 100 ns ticks.
    return TicksToFileTime(((int64_t)t + kFileTimeUnixOffset) * 10000000 + ns / 100);
}

void GetLocalTime(LPSYSTEMTIME st)
{
    if (!st)
        return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Milliseconds come from the same gettimeofday reading, so the date and the sub-second part
    // agree.
    FillSystemTime(*st, LocalTm(tv.tv_sec), (int)(tv.tv_usec / 1000));
}

void GetSystemTime(LPSYSTEMTIME st)
{
    if (!st)
        return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm t {};
    gmtime_r(&tv.tv_sec, &t);
    FillSystemTime(*st, t, (int)(tv.tv_usec / 1000));
}

void GetSystemTimeAsFileTime(LPFILETIME ft)
{
    if (!ft)
        return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    *ft = VafxUnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

ULONGLONG GetTickCount64()
{
    struct timespec ts;
    // Uses the monotonic clock, so the count does not jump when the wall clock is set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

// Keeps the low 32 bits of the 64-bit count, so the value wraps after 2^32 milliseconds.
DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st)
{
    if (!ft || !st || FileTimeTicks(*ft) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ticks = FileTimeTicks(*ft);
    // Ticks are non-negative here, so plain division floors. The offset is exactly 134774 whole
    // days from 1601-01-01 to 1970-01-01, so days is negative for years before 1970.
    int64_t secs = ticks / 10000000;
    int ms = (int)((ticks % 10000000) / 10000);
    int64_t days = secs / 86400 - kFileTimeUnixOffset / 86400;  // days since 1970
    int64_t rem = secs % 86400;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    // 30827 is also the largest year SystemTimeToFileTime accepts.
    if (y > 30827) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    st->wYear = (WORD)y;
    st->wMonth = (WORD)m;
    st->wDay = (WORD)d;
    // Adding 11 keeps the value positive for negative day counts: day 0 gives 4 (Thursday), and
    // day -1 gives (-1 + 11) % 7 = 3 (Wednesday).
    st->wDayOfWeek = (WORD)(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st->wHour = (WORD)(rem / 3600);
    st->wMinute = (WORD)(rem / 60 % 60);
    st->wSecond = (WORD)(rem % 60);
    st->wMilliseconds = (WORD)ms;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft)
{
    // wMonth is checked before DaysInMonth runs, so its table index stays in range; wDayOfWeek is
    // never read.
    if (!st || !ft || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    // Example: 1970-01-01 00:00:00.000 gives days 0 and secs 0, which becomes 116444736000000000
    // ticks.
    int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    *ft = TicksToFileTime((secs + kFileTimeUnixOffset) * 10000000 + (int64_t)st->wMilliseconds * 10000);
    return TRUE;
}

namespace {
// Adds (sign 1) or takes away (sign -1) the local zone's offset at that moment.
BOOL ShiftByZone(const FILETIME* from, LPFILETIME to, int sign)
{
    if (!from || !to)
        return FALSE;
    // The zone offset comes from localtime_r at the instant the input encodes, read as UTC
    // seconds. It is applied in whole seconds, and the input's sub-second ticks are kept.
    struct tm lt = LocalTm(VafxFileTimeToUnix(*from));
    *to = TicksToFileTime(FileTimeTicks(*from) + sign * (int64_t)lt.tm_gmtoff * 10000000);
    return TRUE;
}
} // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) { return ShiftByZone(ft, local, 1); }
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) { return ShiftByZone(local, ft, -1); }

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // Compares as unsigned 64-bit counts, so the order follows the raw tick value.
    uint64_t x = ((uint64_t)a->dwHighDateTime << 32) | a->dwLowDateTime;
    uint64_t y = ((uint64_t)b->dwHighDateTime << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

__time64_t _time64(__time64_t* t)
{
    __time64_t now = (__time64_t)time(nullptr);
    if (t)
        *t = now;
    return now;
}

int _localtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t)
        return EINVAL;
    time_t tt = (time_t)*t;
    // Returns 0 on success, or EINVAL for a null pointer or a failed conversion, reporting the
    // error by value.
    return localtime_r(&tt, out) ? 0 : EINVAL;
}

int _gmtime64_s(struct tm* out, const __time64_t* t)
{
    if (!out || !t)
        return EINVAL;
    time_t tt = (time_t)*t;
    return gmtime_r(&tt, out) ? 0 : EINVAL;
}

__time64_t _mktime64(struct tm* t) { return (__time64_t)mktime(t); }

int localtime_s(struct tm* out, const time_t* t)
{
    if (!out || !t)
        return EINVAL;
    return localtime_r(t, out) ? 0 : EINVAL;
}

// ---- CTimeSpan / CTime -------------------------------------------------------------

CString CTimeSpan::Format(LPCTSTR pFormat) const
{
    // Components come from the CTimeSpan getters, so %H stays within 0-23 and %D carries the whole
    // days.
    return FormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 ||
        nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
        AfxThrowInvalidArgException();
    // mktime reads the fields as local time; nDST -1 lets it decide whether daylight saving
    // applies.
    struct tm t {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = (__time64_t)mktime(&t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

// Truncates to whole seconds; the DST argument plays no part because a FILETIME is already UTC.
CTime::CTime(const FILETIME& ft, int) : m_time(VafxFileTimeToUnix(ft)) {}

CTime CTime::GetCurrentTime() { return CTime((__time64_t)time(nullptr)); }

// A FILETIME counts as valid when its tick count fits in a signed 64-bit value.
BOOL CTime::IsValidFILETIME(const FILETIME& ft) { return FileTimeTicks(ft) >= 0; }

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    // Returns the caller's buffer, or null when none is given.
    if (!ptm)
        return nullptr;
    *ptm = LocalTm(m_time);
    return ptm;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    if (!ptm)
        return nullptr;
    time_t tt = (time_t)m_time;
    gmtime_r(&tt, ptm);
    return ptm;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    // Milliseconds are 0 because m_time holds whole seconds.
    FillSystemTime(st, LocalTm(m_time), 0);
    return true;
}

// Each getter converts m_time afresh, so separate calls do not share one conversion.
int CTime::GetYear() const { return LocalTm(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return LocalTm(m_time).tm_mon + 1; }
int CTime::GetDay() const { return LocalTm(m_time).tm_mday; }
int CTime::GetHour() const { return LocalTm(m_time).tm_hour; }
int CTime::GetMinute() const { return LocalTm(m_time).tm_min; }
int CTime::GetSecond() const { return LocalTm(m_time).tm_sec; }
// tm_wday 0..6 becomes 1..7, with 1 = Sunday.
int CTime::GetDayOfWeek() const { return LocalTm(m_time).tm_wday + 1; }

CString CTime::Format(LPCTSTR pFormat) const { return FormatTm(pFormat, LocalTm(m_time)); }

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t {};
    // GetGmtTm returns &t here because the pointer passed is non-null.
    return FormatTm(pFormat, *GetGmtTm(&t));
}

// ---- COleDateTimeSpan ----------------------------------------------------------------

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    // Example: 1 day and 6 hours give 1 + 6/24 = 1.25 days.
    m_span = lDays + ((double)nHours) / 24 + ((double)nMins) / (24 * 60) + ((double)nSecs) / (24 * 60 * 60);
    m_status = valid;
}

namespace {
// Whole seconds of a span, rounded to the nearest second.
int64_t SpanSeconds(double span) { return (int64_t)std::llround(span * 86400.0); }
} // namespace

// Components use C++ truncating division on the rounded seconds. 1.25 days is 108000 s, giving 1
// day and 108000/3600 % 24 = 6 hours. A negative span yields negative parts, so -1.25 gives -1 day
// and -6 hours.
LONG COleDateTimeSpan::GetDays() const { return (LONG)(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return (LONG)(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return (LONG)(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return (LONG)(SpanSeconds(m_span) % 60); }

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const
{
    return FormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds());
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& o) const
{
    COleDateTimeSpan r(m_span + o.m_span);
    // The sum is always computed; when either operand is not valid, null in either one outranks
    // invalid.
    if (m_status != valid || o.m_status != valid)
        r.m_status = (m_status == null || o.m_status == null) ? null : invalid;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& o) const
{
    // Subtracts by adding the negated span.
    return *this + (-o);
}

// ---- COleDateTime ------------------------------------------------------------------

void COleDateTime::CheckRange()
{
    // Bounds are 100-01-01 and 9999-12-31 23:59:59 in OLE days. A NaN fails both tests and becomes
    // invalid.
    m_status = (m_dt >= kMinDate && m_dt <= kMaxDate) ? valid : invalid;
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime((__time64_t)time(nullptr)); }

COleDateTime& COleDateTime::operator=(DATE dtSrc)
{
    m_dt = dtSrc;
    CheckRange();
    return *this;
}

COleDateTime& COleDateTime::operator=(__time64_t timeSrc)
{
    // Goes through local broken-down time, so the stored value is the local wall-clock reading,
    // not UTC.
    struct tm t = LocalTm(timeSrc);
    SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

COleDateTime& COleDateTime::operator=(const FILETIME& ft)
{
    FILETIME local;
    SYSTEMTIME st;
    // The UTC ticks are moved to local time before splitting. Milliseconds are lost because
    // SetDateTime takes whole seconds.
    if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st))
        *this = st;
    else {
        m_dt = 0;
        m_status = invalid;
    }
    return *this;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // nMonth is checked before DaysInMonth uses it as a table index.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 ||
        nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // Example: 1900-01-01 12:00 gives days 2 and frac 0.5, so 2.5. 1899-12-29 06:00 gives days -1
    // and is stored as -1 - 0.25 = -1.25, the encoding ToLinear undoes.
    double days = (double)(DaysFromCivil(nYear, (unsigned)nMonth, (unsigned)nDay) - kOleEpochDays);
    double frac = ((double)nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    m_dt = days >= 0 ? days + frac : days - frac;
    m_status = valid;
    return 0;
}

bool COleDateTime::Split(struct tm& out) const
{
    if (m_status != valid)
        return false;
    // Round to the nearest second on the linear scale, then split into day and time.
    int64_t secs = (int64_t)std::llround(ToLinear(m_dt) * 86400.0);
    // Rounding happens before the split, so 23:59:59.6 carries into the next day. Floor division
    // for negatives keeps rem within 0..86399: linear -0.75 is -64800 s, day -((64800 + 86399) /
    // 86400) = -1, and rem 21600, i.e. 06:00 on day -1.
    int64_t day = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t rem = secs - day * 86400;
    int y, m, d;
    int64_t unixDay = day + kOleEpochDays;
    CivilFromDays(unixDay, y, m, d);
    out = {};
    out.tm_year = y - 1900;
    out.tm_mon = m - 1;
    out.tm_mday = d;
    out.tm_hour = (int)(rem / 3600);
    out.tm_min = (int)(rem / 60 % 60);
    out.tm_sec = (int)(rem % 60);
    // Same weekday rule as FileTimeToSystemTime: unixDay -25569 (1899-12-30) gives 6, Saturday.
    out.tm_wday = (int)(((unixDay % 7) + 11) % 7);
    // tm_yday counts from 0, so 1 January is 0.
    out.tm_yday = (int)(unixDay - DaysFromCivil(y, 1, 1));
    // -1 lets mktime in GetAsTime choose daylight saving for the local reading.
    out.tm_isdst = -1;
    return true;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (!Split(t))
        return false;
    FillSystemTime(st, t, 0);
    return true;
}

bool COleDateTime::GetAsTime(__time64_t& out) const
{
    struct tm t;
    if (!Split(t))
        return false;
    out = (__time64_t)mktime(&t);
    return true;
}

int COleDateTime::Field(int std::tm::*member, int add) const
{
    struct tm t;
    // The pointer to member picks the tm field, so all getters share one split and the same error
    // result.
    return Split(t) ? t.*member + add : AFX_OLE_DATETIME_ERROR;
}

int COleDateTime::GetYear() const { return Field(&std::tm::tm_year, 1900); }
int COleDateTime::GetMonth() const { return Field(&std::tm::tm_mon, 1); }
int COleDateTime::GetDay() const { return Field(&std::tm::tm_mday, 0); }
int COleDateTime::GetHour() const { return Field(&std::tm::tm_hour, 0); }
int COleDateTime::GetMinute() const { return Field(&std::tm::tm_min, 0); }
int COleDateTime::GetSecond() const { return Field(&std::tm::tm_sec, 0); }
int COleDateTime::GetDayOfWeek() const { return Field(&std::tm::tm_wday, 1); }
int COleDateTime::GetDayOfYear() const { return Field(&std::tm::tm_yday, 1); }

CString COleDateTime::Format(DWORD dwFlags, LCID) const
{
    if (m_status == null)
        return CString();
    struct tm t;
    if (!Split(t))
        return CString("Invalid DateTime");
    bool hasTime = t.tm_hour || t.tm_min || t.tm_sec;
    // hasDate is false exactly at 1899-12-30. With no flags, 0.0 shows '30/12/1899' because a
    // value with neither part keeps its date. 0.5 shows '12:00:00', and 2.5 shows '01/01/1900
    // 12:00:00'.
    bool hasDate = !(t.tm_year == -1 && t.tm_mon == 11 && t.tm_mday == 30);
    bool showDate = (dwFlags & VAR_DATEVALUEONLY) || (!(dwFlags & VAR_TIMEVALUEONLY) && (hasDate || !hasTime));
    bool showTime = (dwFlags & VAR_TIMEVALUEONLY) || (!(dwFlags & VAR_DATEVALUEONLY) && hasTime);
    CString out;
    if (showDate)
        out.Format("%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    if (showTime) {
        // A blank separates date and time only when a date was written.
        if (!out.IsEmpty())
            out += ' ';
        out.AppendFormat("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    }
    return out;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    if (m_status == null)
        return CString();
    struct tm t;
    if (!Split(t))
        return CString("Invalid DateTime");
    return FormatTm(lpszFormat, t);
}

namespace {

// Reads 1..maxDigits digits; returns the count read.
int ReadNumber(const char*& p, int maxDigits, int& value)
{
    // Returns 0 without moving p when no digit is there; value is reset to 0 first either way.
    int n = 0;
    value = 0;
    while (n < maxDigits && *p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        ++p;
        ++n;
    }
    return n;
}

bool ParseTime(const char*& p, int& h, int& mi, int& s)
{
    // Works on a copy and moves p only on success, so a failed try leaves the text for ParseDate.
    // Hours take one or two digits, minutes and seconds exactly two: '9:05' parses and '9:5' does
    // not. Ranges are left to SetDateTime.
    const char* q = p;
    int hh, mm, ss = 0;
    if (!ReadNumber(q, 2, hh) || *q != ':')
        return false;
    ++q;
    if (ReadNumber(q, 2, mm) != 2)
        return false;
    if (*q == ':') {
        ++q;
        if (ReadNumber(q, 2, ss) != 2)
            return false;
    }
    p = q;
    h = hh;
    mi = mm;
    s = ss;
    return true;
}

bool ParseDate(const char*& p, int& y, int& m, int& d)
{
    const char* q = p;
    int a;
    // Up to eight digits are read at once, because the compact form has no separator to stop at.
    int na = ReadNumber(q, 8, a);
    if (na == 0)
        return false;
    // Eight digits without a separator are split by value: 19700101 gives year 1970, month 1, day
    // 1.
    if (na == 8 && !(*q == '/' || *q == '-' || *q == '.')) {  // yyyymmdd
        y = a / 10000;
        m = a / 100 % 100;
        d = a % 100;
        p = q;
        return true;
    }
    // Otherwise the first number has at most four digits and is followed by '/', '-' or '.'. The
    // same separator must follow the month, so mixed separators fail.
    if (na > 4 || !(*q == '/' || *q == '-' || *q == '.'))
        return false;
    char sep = *q++;
    int b, c;
    if (!ReadNumber(q, 2, b) || *q != sep)
        return false;
    ++q;
    int nc = ReadNumber(q, 4, c);
    if (!nc)
        return false;
    // Four leading digits select year-month-day, with a one- or two-digit day. One or two leading
    // digits select day-month-year with exactly four year digits, so '01.01.1970' is day 1, month
    // 1. Three leading digits match neither form.
    if (na == 4) {  // yyyy-mm-dd
        if (nc > 2)
            return false;
        y = a;
        m = b;
        d = c;
    } else {  // dd/mm/yyyy
        if (na > 2 || nc != 4)
            return false;
        d = a;
        m = b;
        y = c;
    }
    p = q;
    return true;
}

} // namespace

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID)
{
    // The value is made invalid first, so every early return leaves it invalid.
    m_dt = 0;
    m_status = invalid;
    if (!lpszDate)
        return false;
    const char* p = lpszDate;
    while (*p == ' ' || *p == '\t')
        ++p;
    // The defaults are day 0 of the OLE scale at midnight, so a time alone lands on 1899-12-30.
    int y = 1899, m = 12, d = 30, h = 0, mi = 0, s = 0;
    // A leading time is tried first. On failure p is unchanged, and the text must then start with
    // a date.
    if (!ParseTime(p, h, mi, s)) {
        if (!ParseDate(p, y, m, d))
            return false;
        // After a date, a 'T' or blank may introduce a time. If no time follows, p stays on that
        // character, and only trailing blanks may remain.
        if (*p == 'T' || *p == ' ') {
            const char* q = p + 1;
            while (*q == ' ')
                ++q;
            if (ParseTime(q, h, mi, s))
                p = q;
        }
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Any leftover text rejects the whole input.
    if (*p)
        return false;
    // The flags discard the parsed part rather than reject the text.
    if (dwFlags & VAR_DATEVALUEONLY)
        h = mi = s = 0;
    if (dwFlags & VAR_TIMEVALUEONLY) {
        y = 1899;
        m = 12;
        d = 30;
    }
    // SetDateTime checks the ranges the parsers leave open, such as month 13 or hour 24.
    return SetDateTime(y, m, d, h, mi, s) == 0;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const
{
    COleDateTime r;
    // Null in either operand wins over invalid.
    if (m_status == null || s.m_status == COleDateTimeSpan::null) {
        r.m_status = null;
        return r;
    }
    if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
        r.m_status = invalid;
        return r;
    }
    // Adds on the linear scale so negative dates move the right way. -1.25 (1899-12-29 06:00) plus
    // 0.5 is -0.75 + 0.5 = -0.25, stored as -1.75, which is 18:00 the same day. Assigning the
    // double runs CheckRange.
    r = FromLinear(ToLinear(m_dt) + s.m_span);
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const
{
    return *this + (-s);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& o) const
{
    COleDateTimeSpan r;
    if (m_status == null || o.m_status == null) {
        r.m_status = COleDateTimeSpan::null;
        return r;
    }
    if (m_status != valid || o.m_status != valid) {
        r.m_status = COleDateTimeSpan::invalid;
        return r;
    }
    // Linear difference: 2.0 (1900-01-01) minus -1.25 (1899-12-29 06:00) is 2 - (-0.75) = 2.75
    // days.
    r.m_span = ToLinear(m_dt) - ToLinear(o.m_dt);
    return r;
}

bool COleDateTime::operator==(const COleDateTime& o) const
{
    // Values are compared only when both are valid; two null or two invalid values are equal
    // whatever m_dt holds.
    return m_status == o.m_status && (m_status != valid || m_dt == o.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Ordering uses the linear values and ignores status.
    return ToLinear(m_dt) < ToLinear(o.m_dt);
}
