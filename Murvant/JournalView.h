// What the viewer shows of a journal or fiscal-memory table, apart from the window: the
// statements of each view and filter, the forms of the cells, the page window and the
// command line. Values from the user or the file never become SQL text: bounds are bound
// parameters and names read from the file are quoted identifiers.
#pragma once

#include "stdafx.h"
#include "resource.h"

enum class ViewFilter { None, Date, Amount, Ticket };

// The table shown and how.
struct ViewRequest {
    CString table;        // "Journal" or "FiscalMemory" (or another table, shown plainly)
    bool journalDb = false;
    bool fiscalDb = false;
    bool layout = false;  // printer layout
    ViewFilter filter = ViewFilter::None;
    CString dateColumn;   // first column declared "DATE" (date filter)
    CString firstColumn;  // first column of the table (fiscal memory's plain order)
    long long dateFrom = 0, dateTo = 0;   // yyyymmdd
    long long boundFrom = 0, boundTo = 0; // amount (Id) or ticket bounds
    CString ticketDay;                    // yyyymmdd
};

// One statement and the values bound to its parameters (numbers, or texts when quoted).
struct BoundStatement {
    std::string sql;
    struct Value {
        bool text = false;
        long long number = 0;
        std::string str;
    };
    std::vector<Value> values;
};

// "Journal" plain or layout, "FiscalMemory" plain or layout, anything else plain.
enum class ViewKind { JournalPlain, JournalLayout, FiscalPlain, FiscalLayout, Other };
ViewKind KindOf(const ViewRequest& r);

// The rows of the view, newest first (without a closing semicolon).
BoundStatement ViewStatement(const ViewRequest& r);
// The same rows oldest first, for the exports.
BoundStatement ExportStatement(const ViewRequest& r);
// Its row count: max(rowid) of an unfiltered journal, else count(*) over the view.
BoundStatement CountStatement(const ViewRequest& r);

// An identifier as SQL text: in double quotes, with its double quotes doubled.
std::string QuoteIdentifier(const char* name);

// The string of a table column's title, 0 when the column is titled by its name.
UINT ColumnTitleId(const CString& column);

// A column of the view: its title (the string `titleId`, or `name` when that is 0) and its
// width in pixels (at least as wide as its heading when it is shown).
struct ViewColumn {
    UINT titleId = 0;
    CString name;
    int width = 0;
};
// The columns of a view of a table whose columns are `tableColumns` (in table order).
std::vector<ViewColumn> ViewColumns(ViewKind kind, const std::vector<CString>& tableColumns);

// Cell forms.
CString FormatDate(const CString& yyyymmdd);         // dd-mm-yyyy
CString FormatJournalTime(const CString& hhmmss);    // hh:mm:ss
CString FormatFiscalTime(const CString& hhmm);       // hh:mm (one character stays as it is)
CString FormatAmount(const CString& hundredths);     // 12.345,67
CString FormatSeal(const CString& decimal);          // lower-case hex, 32-bit two's complement
// The form of displayed column k of the view.
CString FormatCell(ViewKind kind, int column, const CString& text);

// Whether text is a whole number of 1 to 18 digits (a filter bound).
bool ParseBound(const CString& text, long long& value);

// The window of rows a page shows: rows to skip from the first one of the view, and how
// many to display after them (-1 all). Pages count from the oldest; the view runs newest first.
struct PageWindow {
    bool paging = false;
    int pageCount = 0;
    int page = 0;
    long long skip = 0;
    long long show = -1;
};
const int kPageSize = 200;
// `page` is the current page (0 or beyond the page count: the newest).
PageWindow ComputePageWindow(long long total, int page);

// The path and the file name a command line names (quoted, or up to the first blank).
void ParseCommandLine(const CString& commandLine, CString& path, CString& fileName);
