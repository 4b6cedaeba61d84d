// The viewer's rules apart from the window: cell forms, statements, page windows and the
// command line.
#include "stdafx.h"

#include "JournalView.h"

#include <gtest/gtest.h>

// Each case gives the raw cell text and the text the view shows for that column of that view. A
// date of eight digits, YYYYMMDD, is shown as DD-MM-YYYY, while "2024" comes out as "--2024". A
// journal time is padded to six digits, so "5" reads 00:00:05. An amount counts cents, with dots
// for thousands and a comma for decimals, so 1234567 reads 12.345,67. FiscalPlain column 5 shows
// the value's 32-bit pattern in hex, so -1 reads ffffffff.
TEST(CellForms, FollowThePrinterLayoutOfEachColumn)
{
    // kind and column choose the rule; in is the stored text and out is the text expected back.
    struct Case {
        ViewKind kind;
        int column;
        const char* in;
        const char* out;
    } cases[] = {
        {ViewKind::JournalPlain, 3, "20240315", "15-03-2024"},
        {ViewKind::JournalPlain, 4, "93005", "09:30:05"},
        {ViewKind::JournalPlain, 4, "5", "00:00:05"},
        {ViewKind::JournalPlain, 4, "", "00:00:00"},
        {ViewKind::JournalPlain, 1, "17", "17"},
        {ViewKind::FiscalPlain, 2, "20240101", "01-01-2024"},
        {ViewKind::FiscalPlain, 3, "930", "09:30"},
        {ViewKind::FiscalPlain, 3, "0", "0"},
        {ViewKind::FiscalPlain, 4, "100", "1,00"},
        {ViewKind::FiscalPlain, 4, "5", "0,05"},
        {ViewKind::FiscalPlain, 4, "1234567", "12.345,67"},
        {ViewKind::FiscalPlain, 4, "123456789", "1.234.567,89"},
        {ViewKind::FiscalPlain, 4, "-250", "-2,50"},
        {ViewKind::FiscalPlain, 5, "255", "ff"},
        {ViewKind::FiscalPlain, 5, "-1", "ffffffff"},
        {ViewKind::FiscalPlain, 5, "-2147483648", "80000000"},
        {ViewKind::FiscalLayout, 1, "20231231", "31-12-2023"},
        {ViewKind::FiscalLayout, 2, "4096", "1000"},
        {ViewKind::FiscalLayout, 3, "99", "0,99"},
        {ViewKind::FiscalPlain, 2, "2024", "--2024"},
    };
    // FormatCell's result is cast to LPCTSTR so that EXPECT_STREQ compares characters; a failure
    // prints the input and its column.
    for (const Case& c : cases)
        EXPECT_STREQ((LPCTSTR)FormatCell(c.kind, c.column, c.in), c.out) << c.in << " in column " << c.column;
}

TEST(ViewStatements, BindEveryBoundAndQuoteNamesFromTheFile)
{
    // A journal request under the ticket filter: a day, plus a range of ticket numbers from 3 to
    // 9.
    ViewRequest r;
    r.table = "Journal";
    r.journalDb = true;
    r.filter = ViewFilter::Ticket;
    r.ticketDay = "20240101";
    r.boundFrom = 3;
    r.boundTo = 9;
    // The statement carries ? placeholders, and values holds one bound value for each of them in
    // order: the day as text, then the two ticket numbers.
    BoundStatement b = ViewStatement(r);
    EXPECT_EQ(b.sql, "select Item, TicketNum, ItemNum, Date, Time, ClosureNum from \"Journal\" where  Date = ? and "
                     "TicketNum >= ? and TicketNum <= ? order by rowid desc");
    // Three values are bound: the day and the two ticket bounds. values[2] is the upper ticket
    // bound, 9.
    ASSERT_EQ(b.values.size(), 3u);
    EXPECT_TRUE(b.values[0].text);
    EXPECT_EQ(b.values[0].str, "20240101");
    EXPECT_EQ(b.values[2].number, 9);
    // The count statement keeps the same where clause and order as the view statement.
    EXPECT_EQ(CountStatement(r).sql, "select count(*) from \"Journal\" where  Date = ? and TicketNum >= ? and "
                                     "TicketNum <= ? order by rowid desc");

    // The journal's printer layout under a date filter goes by closure first.
    r.layout = true;
    r.filter = ViewFilter::Date;
    // A column name taken from the file is quoted with its inner quotes doubled, so Da"te becomes
    // "Da""te". The journal's printer layout selects only Item.
    r.dateColumn = "Da\"te";
    EXPECT_EQ(ViewStatement(r).sql,
              "select Item from \"Journal\" where \"Da\"\"te\" >= ? and \"Da\"\"te\" <= ? order by ClosureNum desc, rowid desc");

    // An unfiltered journal is counted by its last rowid.
    r.filter = ViewFilter::None;
    // Under no filter a journal is counted by max(rowid) rather than by count(*).
    EXPECT_EQ(CountStatement(r).sql, "select max(rowid) from \"Journal\"");

    // A fiscal memory request, first with no layout and no filter.
    ViewRequest f;
    f.table = "FiscalMemory";
    f.fiscalDb = true;
    f.firstColumn = "Type";
    // Without the layout, every column is selected and ordered by the first column, descending.
    EXPECT_EQ(ViewStatement(f).sql, "select * from \"FiscalMemory\" order by \"Type\" desc");
    f.layout = true;
    // The printer layout keeps only the closure rows, Type 'C', and their four columns.
    EXPECT_EQ(ViewStatement(f).sql,
              "select Id, Date, EJCheck, DailyTot from \"FiscalMemory\" where Type = 'C' order by Date desc, Id desc");
    // The amount filter bounds Id and orders by Id alone.
    f.filter = ViewFilter::Amount;
    EXPECT_EQ(ViewStatement(f).sql,
              "select Id, Date, EJCheck, DailyTot from \"FiscalMemory\" where  Type = 'C' and Id >= ? and Id <= ? "
              "order by Id desc");
    // rfind from position 0 only tests that the count statement starts with this prefix.
    EXPECT_EQ(CountStatement(f).sql.rfind("select count(*) from \"FiscalMemory\" where  Type = 'C'", 0), 0u);
}

// Only a plain run of digits passes. Leading zeros are read as decimal, so "0042" gives 42. An
// empty bound, spaces, a sign, an exponent, trailing letters and a 19-digit string are all
// refused.
TEST(FilterBounds, AreWholeNumbersOnly)
{
    long long v = -1;
    EXPECT_TRUE(ParseBound("0042", v));
    EXPECT_EQ(v, 42);
    for (const char* bad : {"", "1 or 1=1", "-3", "1e3", "12a", "1234567890123456789"})
        EXPECT_FALSE(ParseBound(bad, v)) << bad;
}

// A page holds 200 rows, and whole pages are counted from the oldest row. The newest page holds
// whatever is left, and page 0 opens on it. skip counts rows from the newest end. With 450 rows
// that gives 3 pages: page 3 shows the newest 50, page 2 skips those 50 and shows 200, and page 1
// skips 250. With 400 rows both pages are full. At 200 rows or fewer there is no paging, and show
// is -1. Page 9 of 201 rows falls back to the last page, page 2, which holds 1 row.
TEST(PageWindows, CountPagesFromTheOldestAndOpenOnTheNewest)
{
    struct Case {
        long long total;
        int page;
        bool paging;
        int pageCount, shownPage;
        long long skip, show;
    } cases[] = {
        {450, 0, true, 3, 3, 0, 50},   {450, 2, true, 3, 2, 50, 200}, {450, 1, true, 3, 1, 250, 200},
        {400, 0, true, 2, 2, 0, 200},  {400, 1, true, 2, 1, 200, 200}, {200, 0, false, 0, 0, 0, -1},
        {0, 0, false, 0, 0, 0, -1},    {201, 9, true, 2, 2, 0, 1},
    };
    for (const Case& c : cases) {
        const PageWindow w = ComputePageWindow(c.total, c.page);
        EXPECT_EQ(w.paging, c.paging) << c.total;
        // Without paging, only the paging flag is checked.
        if (!c.paging) continue;
        EXPECT_EQ(w.pageCount, c.pageCount) << c.total;
        EXPECT_EQ(w.page, c.shownPage) << c.total << " page " << c.page;
        EXPECT_EQ(w.skip, c.skip) << c.total << " page " << c.page;
        EXPECT_EQ(w.show, c.show) << c.total << " page " << c.page;
    }
}

// A quoted path runs to its closing quote, and the rest of the line is ignored. An unquoted path
// ends at the first space, and a leading space is skipped. A lone quote or an empty line gives an
// empty path and name. The name is what follows the last / or \.
TEST(CommandLine, NamesOneFile)
{
    struct Case {
        const char* line;
        const char* path;
        const char* name;
    } cases[] = {
        {"\"C:\\My Files\\Journal.db\" more words", "C:\\My Files\\Journal.db", "Journal.db"},
        {"C:\\My Files\\Journal.db", "C:\\My", "My"},
        {" Journal.db", "Journal.db", "Journal.db"},
        {"\"", "", ""},
        {"/tmp/x/FM.db", "/tmp/x/FM.db", "FM.db"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CString path, name;
        ParseCommandLine(c.line, path, name);
        EXPECT_STREQ((LPCTSTR)path, c.path) << c.line;
        EXPECT_STREQ((LPCTSTR)name, c.name) << c.line;
    }
}

// Each view lists its columns as a title resource id, a table column name and a width.
// JournalLayout has only the item column, with no name. JournalPlain has its fixed six, named
// after the journal's columns. FiscalLayout has four titled columns, with no names. Other takes
// each column of the table at width 100 and titles only the names it knows; Notes gets title 0.
TEST(ViewColumns, EachViewTitlesAndSizesItsColumns)
{
    const std::vector<CString> journal = {"Item", "TicketNum", "ItemNum", "Date", "Time", "ClosureNum"};
    const std::vector<CString> other = {"Id", "Notes", "Date"};
    struct Case {
        ViewKind kind;
        const std::vector<CString>* table;
        std::vector<ViewColumn> columns;
    } cases[] = {
        {ViewKind::JournalLayout, &journal, {{IDS_COL_ITEM, "", 342}}},
        {ViewKind::JournalPlain, &journal,
         {{IDS_COL_ITEM, "Item", 342}, {IDS_COL_TICKET_NUMBER, "TicketNum", 36}, {IDS_COL_ITEM_NUMBER, "ItemNum", 44},
          {IDS_COL_DATE, "Date", 92}, {IDS_COL_TIME, "Time", 76}, {IDS_COL_CLOSURE_NUMBER, "ClosureNum", 44}}},
        {ViewKind::FiscalLayout, &other,
         {{IDS_COL_TYPOLOGY_PROGRESSIVE, "", 180}, {IDS_COL_DATE, "", 92}, {IDS_COL_FISCAL_SEAL, "", 132},
          {IDS_COL_DAILY_TOTAL, "", 156}}},
        {ViewKind::Other, &other, {{IDS_COL_TYPOLOGY_PROGRESSIVE, "Id", 100}, {0, "Notes", 100}, {IDS_COL_DATE, "Date", 100}}},
    };
    // The table's own column list is passed by pointer, so that both views can share the same
    // list.
    for (const Case& c : cases) {
        const std::vector<ViewColumn> got = ViewColumns(c.kind, *c.table);
        ASSERT_EQ(got.size(), c.columns.size()) << (int)c.kind;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].titleId, c.columns[i].titleId) << (int)c.kind << " column " << i;
            EXPECT_STREQ((LPCTSTR)got[i].name, (LPCTSTR)c.columns[i].name) << (int)c.kind << " column " << i;
            EXPECT_EQ(got[i].width, c.columns[i].width) << (int)c.kind << " column " << i;
        }
    }
    // A journal table with fewer columns than the view still gets the view's six.
    EXPECT_EQ(ViewColumns(ViewKind::JournalPlain, {"Item"}).size(), 6u);
    // An Other view of a table with no columns has no columns.
    EXPECT_TRUE(ViewColumns(ViewKind::Other, {}).empty());
}
