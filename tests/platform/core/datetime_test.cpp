/*
 * Checks CTime and CTimeSpan field access, formatting and arithmetic, conversions through
 * SYSTEMTIME and FILETIME, and COleDateTime serial values, validation, parsing and null status.
 */
#include "core/datetime.h"
#include "core/object.h"

#include <gtest/gtest.h>

TEST(Time, CTimeFieldsFormatAndArithmetic)
{
    CTime t(2026, 2, 3, 9, 5, 7);
    EXPECT_EQ(t.GetYear(), 2026);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 3);
    EXPECT_EQ(t.GetHour(), 9);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 7);
    // Day-of-week numbering starts with Sunday as 1.
    EXPECT_EQ(t.GetDayOfWeek(), 3);  // a Tuesday
    EXPECT_EQ(t.Format("%d/%m/%Y %H:%M:%S"), "03/02/2026 09:05:07");
    // The # flag drops leading zeros from numeric fields.
    EXPECT_EQ(t.Format("%#d-%#m %#H:%#M %A %B %%"), "3-2 9:5 Tuesday February %");

    CTime later = t + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(later.Format("%Y%m%d %H%M%S"), "20260204 110811");
    CTimeSpan d = later - t;
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 2);
    EXPECT_EQ(d.GetMinutes(), 3);
    EXPECT_EQ(d.GetSeconds(), 4);
    // 1 day 2 h 3 min 4 s is 86400 + 7200 + 180 + 4 = 93784 seconds.
    EXPECT_EQ(d.GetTotalSeconds(), 93784);
    EXPECT_EQ(d.Format("%D %H:%M:%S"), "1 02:03:04");
    EXPECT_TRUE(t < later);

    SYSTEMTIME st;
    t.GetAsSystemTime(st);
    EXPECT_EQ(CTime(st), t);
    try {
        // An out-of-range month throws a heap CException that the catcher must Delete.
        CTime(2026, 13, 1, 0, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (CException* e) {
        e->Delete();
    }

    FILETIME ft = VafxUnixToFileTime(t.GetTime());
    EXPECT_EQ(CTime(ft), t);
    SYSTEMTIME utc;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &utc));
    FILETIME back;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &back));
    EXPECT_EQ(CompareFileTime(&ft, &back), 0);
}

TEST(Time, OleDateRoundTripsAndInvalidDates)
{
    COleDateTime d(2026, 2, 3, 9, 5, 7);
    ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
    // The serial value counts days from 1899-12-30: 46056 days, plus 9:05:07 as 32707/86400 ≈
    // 0.37855 of a day.
    EXPECT_NEAR(d.m_dt, 46056.37855, 1e-5);
    COleDateTime r(d.m_dt);
    EXPECT_EQ(r.GetYear(), 2026);
    EXPECT_EQ(r.GetMonth(), 2);
    EXPECT_EQ(r.GetDay(), 3);
    EXPECT_EQ(r.GetHour(), 9);
    EXPECT_EQ(r.GetMinute(), 5);
    EXPECT_EQ(r.GetSecond(), 7);
    EXPECT_EQ(r.GetDayOfWeek(), 3);
    EXPECT_EQ(r.GetDayOfYear(), 34);

    // The OLE epoch and dates before it: the time of day stays a positive fraction.
    EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).m_dt, 0.0);
    COleDateTime before(1899, 12, 29, 6, 0, 0);
    EXPECT_DOUBLE_EQ(before.m_dt, -1.25);
    EXPECT_EQ(before.GetHour(), 6);
    // 18 hours added to -1.25 reach the epoch's midnight exactly, crossing from a negative to a
    // zero serial value.
    EXPECT_EQ((before + COleDateTimeSpan(0, 18, 0, 0)).m_dt, 0.0);
    // From Dec 29 06:00 to Jan 1 00:00 is 18 + 48 = 66 hours.
    EXPECT_DOUBLE_EQ((COleDateTime(1900, 1, 1, 0, 0, 0) - before).GetTotalHours(), 66.0);

    struct Bad {
        int y, m, d, h, mi, s;
    } bad[] = {{2025, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
               {99, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}};
    for (const Bad& b : bad) {
        COleDateTime x;
        // SetDateTime returns nonzero on failure: no Feb 29 in 2025, month 13, April 31, years
        // outside 100–9999, hour 24.
        EXPECT_EQ(x.SetDateTime(b.y, b.m, b.d, b.h, b.mi, b.s), 1);
        EXPECT_EQ(x.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(x.GetYear(), AFX_OLE_DATETIME_ERROR);
    }
    EXPECT_EQ(COleDateTime(2024, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);

    COleDateTime n;
    n.SetStatus(COleDateTime::null);
    // A null date formats as an empty string, and arithmetic on it keeps the null status.
    EXPECT_EQ(n.Format(), "");
    EXPECT_EQ((n + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
}

TEST(Time, OleDateParseAndFormat)
{
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"03/02/2026", "03/02/2026"},
        {"3/2/2026 9:05", "03/02/2026 09:05:00"},
        {"2026-02-03", "03/02/2026"},
        {"2026-02-03T09:05:07", "03/02/2026 09:05:07"},
        {"20260203", "03/02/2026"},
        {"03.02.2026 23:59:59", "03/02/2026 23:59:59"},
        {"09:05:07", "09:05:07"},
    };
    for (const Case& c : cases) {
        COleDateTime d;
        EXPECT_TRUE(d.ParseDateTime(c.text)) << c.text;
        // The default format shows day/month/year, adds the time only when it is not midnight, and
        // shows the time alone for a value with no date part.
        EXPECT_EQ(d.Format(), c.shown) << c.text;
    }
    for (const char* text : {"31/02/2026", "2026-13-01", "hello", "", "12/12", "03/02/2026 25:00"}) {
        COleDateTime d;
        EXPECT_FALSE(d.ParseDateTime(text)) << text;
        EXPECT_EQ(d.GetStatus(), COleDateTime::invalid) << text;
    }
    COleDateTime d;
    d.ParseDateTime("03/02/2026 09:05:07", VAR_DATEVALUEONLY);
    EXPECT_EQ(d.Format(), "03/02/2026");
    EXPECT_EQ(COleDateTime(2026, 2, 3, 9, 5, 7).Format("%Y%m%d"), "20260203");
    EXPECT_EQ(COleDateTime(2026, 2, 3, 0, 0, 0).Format(VAR_TIMEVALUEONLY), "00:00:00");

    COleDateTime a(2026, 2, 3, 0, 0, 0), b(2026, 3, 1, 12, 0, 0);
    EXPECT_TRUE(a < b);
    // From Feb 3 00:00 to Mar 1 12:00 in 2026 is 26 days plus half a day.
    EXPECT_DOUBLE_EQ((b - a).GetTotalDays(), 26.5);
    EXPECT_EQ((a + COleDateTimeSpan(26, 12, 0, 0)), b);
}
