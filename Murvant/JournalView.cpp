/*
 * Turns a view request (table, filter kind, bounds, printer layout) into SQL with ? placeholders
 * and a parallel list of values to bind, and formats stored cells for display and export. KindOf
 * sorts the request into journal, fiscal memory or other, each plain or laid out; ViewStatement
 * builds the select from it, and CountStatement and ExportStatement rewrite that same select into
 * a row count and an ascending order, keeping the bound values. FormatCell picks the date, time,
 * amount and seal forms by kind and column. Paging arithmetic, bound and command-line parsing, and
 * the list's column titles and widths sit alongside.
 */
#include "stdafx.h"
#include "JournalView.h"

namespace {

// Copies by the CString's length into a std::string.
std::string Str(const CString& s) { return std::string((LPCTSTR)s, s.GetLength()); }

BoundStatement::Value Number(long long v)
{
    BoundStatement::Value x;
    x.number = v;
    return x;
}

BoundStatement::Value Text(const CString& s)
{
    BoundStatement::Value x;
    x.text = true;
    x.str = Str(s);
    return x;
}

// Characters [from, from + n) of s, as far as s reaches.
std::string Piece(const std::string& s, size_t from, size_t n) { return from < s.size() ? s.substr(from, n) : std::string(); }

// Adds zeros on the left up to width, and leaves longer texts unchanged: "930" at width 4 gives
// "0930".
std::string PadLeft(std::string s, size_t width)
{
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

}  // namespace

// Decided by the table name alone; layout only splits the journal and the fiscal memory, and other
// tables are Other either way.
ViewKind KindOf(const ViewRequest& r)
{
    if (r.table == "Journal") return r.layout ? ViewKind::JournalLayout : ViewKind::JournalPlain;
    if (r.table == "FiscalMemory") return r.layout ? ViewKind::FiscalLayout : ViewKind::FiscalPlain;
    return ViewKind::Other;
}

// A null name is quoted as an empty one.
std::string QuoteIdentifier(const char* name) { return std::string((LPCTSTR)SqlIdent(name ? name : "")); }

BoundStatement ViewStatement(const ViewRequest& r)
{
    BoundStatement b;
    const std::string t = QuoteIdentifier(r.table);
    const std::string d = QuoteIdentifier(r.dateColumn);
    // The filter is narrowed before any SQL is built, so each branch below sees only filters it
    // handles.
    ViewFilter f = r.filter;
    // A date filter needs a date column; without one, the table is shown whole.
    if (f == ViewFilter::Date && r.dateColumn.IsEmpty()) f = ViewFilter::None;
    const ViewKind kind = KindOf(r);
    const bool journal = kind == ViewKind::JournalPlain || kind == ViewKind::JournalLayout;
    // Filters a table does not offer show it unfiltered.
    if ((journal && f == ViewFilter::Amount) || (!journal && f == ViewFilter::Ticket)) f = ViewFilter::None;
    // Other tables have no amount filter either, so only a date filter or none reaches them.
    if (kind == ViewKind::Other && f == ViewFilter::Amount) f = ViewFilter::None;

    auto dateBounds = [&] {
        b.values.push_back(Number(r.dateFrom));
        b.values.push_back(Number(r.dateTo));
    };
    auto rangeBounds = [&] {
        b.values.push_back(Number(r.boundFrom));
        b.values.push_back(Number(r.boundTo));
    };
    if (journal) {
        const std::string cols = kind == ViewKind::JournalPlain ? "Item, TicketNum, ItemNum, Date, Time, ClosureNum" : "Item";
        b.sql = "select " + cols + " from " + t;
        // The bound values are pushed in the order of the ?s: from, then to.
        if (f == ViewFilter::Date) {
            b.sql += " where " + d + " >= ? and " + d + " <= ?";
            b.sql += kind == ViewKind::JournalLayout ? " order by ClosureNum desc, rowid desc" : " order by rowid desc";
            dateBounds();
        } else if (f == ViewFilter::Ticket) {
            // Three placeholders: the day as text, then the ticket range.
            b.sql += " where  Date = ? and TicketNum >= ? and TicketNum <= ? order by rowid desc";
            b.values.push_back(Text(r.ticketDay));
            rangeBounds();
        } else {
            b.sql += " order by rowid desc";
        }
        return b;
    }
    const std::string cols = kind == ViewKind::FiscalLayout ? "Id, Date, EJCheck, DailyTot" : "*";
    b.sql = "select " + cols + " from " + t;
    // Every branch ends with an order by clause; CountStatement and ExportStatement depend on
    // that, and the latter finds it with rfind.
    if (kind == ViewKind::Other) {
        if (f == ViewFilter::Date) {
            b.sql += " where " + d + " >= ? and " + d + " <= ?";
            dateBounds();
        }
        b.sql += " order by " + QuoteIdentifier(r.firstColumn) + " desc";
        return b;
    }
    if (f == ViewFilter::Date) {
        // Date and amount filters and the unfiltered layout show only Type C records; the plain
        // unfiltered fiscal memory shows all records, ordered by its first column.
        b.sql += " where Type = 'C' and " + d + " >= ? and " + d + " <= ? order by " + d + " desc, Id desc, Type desc";
        dateBounds();
    } else if (f == ViewFilter::Amount) {
        b.sql += " where  Type = 'C' and Id >= ? and Id <= ? order by Id desc";
        rangeBounds();
    } else if (kind == ViewKind::FiscalLayout) {
        b.sql += " where Type = 'C' order by Date desc, Id desc";
    } else {
        b.sql += " order by " + QuoteIdentifier(r.firstColumn) + " desc";
    }
    return b;
}

BoundStatement CountStatement(const ViewRequest& r)
{
    BoundStatement b;
    // The unfiltered journal in a journal database is not counted; its largest rowid stands in,
    // with no values to bind.
    if (r.table == "Journal" && r.journalDb && r.filter == ViewFilter::None) {
        b.sql = "select max(rowid) from " + QuoteIdentifier(r.table);
        return b;
    }
    b = ViewStatement(r);
    // The select list up to the first "from " is replaced, so "select Item from ... order by rowid
    // desc" becomes "select count(*) from ... order by rowid desc", and the same values bind.
    b.sql = "select count(*) " + b.sql.substr(b.sql.find("from "));
    return b;
}

// Stored as YYYYMMDD and shown as DD-MM-YYYY; a shorter text leaves pieces empty, so a 4-character
// text X gives "--X".
CString FormatDate(const CString& text)
{
    const std::string s = Str(text);
    return (Piece(s, 6, 2) + "-" + Piece(s, 4, 2) + "-" + Piece(s, 0, 4)).c_str();
}

// Six digits HHMMSS, with zeros added on the left: "93015" gives "09:30:15".
CString FormatJournalTime(const CString& text)
{
    const std::string s = PadLeft(Str(text), 6);
    return (Piece(s, 0, 2) + ":" + Piece(s, 2, 2) + ":" + Piece(s, 4, 2)).c_str();
}

CString FormatFiscalTime(const CString& text)
{
    // Texts of one character or none stay as they are; others are padded to HHMM, so "930" gives
    // "09:30".
    if (text.GetLength() <= 1) return text;
    const std::string s = PadLeft(Str(text), 4);
    return (Piece(s, 0, 2) + ":" + Piece(s, 2, 2)).c_str();
}

// The text is an integer count of hundredths: "-123456" gives "-1.234,56", and "5" is padded to
// "005" and gives "0,05".
CString FormatAmount(const CString& text)
{
    std::string s = Str(text);
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    s = PadLeft(s, 3);
    std::string out = "," + s.substr(s.size() - 2);
    std::string whole = s.substr(0, s.size() - 2);
    // Dots go in every three digits, counting from the right of the whole part.
    while (whole.size() > 3) {
        out = "." + whole.substr(whole.size() - 3) + out;
        whole.erase(whole.size() - 3);
    }
    return (sign + whole + out).c_str();
}

CString FormatSeal(const CString& text)
{
    // Decimal text in, lowercase hex out: "255" gives "ff"; a negative value is shown as its low
    // 32 bits, so "-1" gives "ffffffff"; text strtoll cannot read gives "0".
    const long long v = std::strtoll(text, nullptr, 10);
    char buf[32];
    if (v < 0) std::snprintf(buf, sizeof buf, "%x", (unsigned)(uint32_t)v);
    else std::snprintf(buf, sizeof buf, "%llx", (unsigned long long)v);
    return buf;
}

// k is the zero-based position in the columns the kind's statement selects; JournalLayout and
// Other cells come back unchanged.
CString FormatCell(ViewKind kind, int k, const CString& text)
{
    switch (kind) {
    case ViewKind::JournalPlain:
        if (k == 3) return FormatDate(text);
        if (k == 4) return FormatJournalTime(text);
        break;
    case ViewKind::FiscalPlain:
        if (k == 2) return FormatDate(text);
        if (k == 3) return FormatFiscalTime(text);
        if (k == 4) return FormatAmount(text);
        if (k == 5) return FormatSeal(text);
        break;
    case ViewKind::FiscalLayout:
        if (k == 1) return FormatDate(text);
        if (k == 2) return FormatSeal(text);
        if (k == 3) return FormatAmount(text);
        break;
    default: break;
    }
    return text;
}

bool ParseBound(const CString& text, long long& value)
{
    const int n = text.GetLength();
    // Only 1 to 18 digits are taken, which keeps value below 10^18 and so inside a long long; an
    // empty text, a sign or any other character gives false.
    if (n < 1 || n > 18) return false;
    value = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

PageWindow ComputePageWindow(long long total, int page)
{
    // Worked through with a page size of 100 and a total of 250: pageCount is 3; page 3, and also
    // any out-of-range page, skips 0 and shows 50; page 2 skips 50 and page 1 skips 150, each
    // showing 100. The last page thus holds the first rows of the statement's order.
    PageWindow w;
    // With at most one page, w is returned as default-made, and paging is not set here.
    if (total <= kPageSize) return w;
    w.paging = true;
    w.pageCount = (int)((total + kPageSize - 1) / kPageSize);
    w.page = page >= 1 && page <= w.pageCount ? page : w.pageCount;
    if (w.page == w.pageCount) {
        w.skip = 0;
        w.show = total - (long long)(w.pageCount - 1) * kPageSize;
    } else {
        w.skip = total - (long long)w.page * kPageSize;
        w.show = kPageSize;
    }
    return w;
}

void ParseCommandLine(const CString& line, CString& path, CString& fileName)
{
    path.Empty();
    fileName.Empty();
    if (line.IsEmpty()) return;
    // A quoted path runs to the next quote, blanks included; with no closing quote, the path is
    // empty. An unquoted one loses one leading blank and ends at the next blank.
    if (line[0] == '"') {
        const int close = line.Find('"', 1);
        path = close < 0 ? CString() : line.Mid(1, close - 1);
    } else {
        CString rest = line;
        if (rest[0] == ' ') rest = rest.Mid(1);
        const int blank = rest.Find(' ');
        path = blank < 0 ? rest : rest.Left(blank);
    }
    // "\" and "/" both separate folders in the layer's paths.
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    fileName = slash < 0 ? path : path.Mid(slash + 1);
}

BoundStatement ExportStatement(const ViewRequest& r)
{
    // The view's statement in ascending order: the journal by closure (rows of one closure in
    // the order they were written), the fiscal memory by its view's keys.
    BoundStatement b = ViewStatement(r);
    const size_t order = b.sql.rfind(" order by ");
    std::string keys;
    const ViewKind kind = KindOf(r);
    const bool journal = kind == ViewKind::JournalPlain || kind == ViewKind::JournalLayout;
    // The journal's view keys are dropped for closure and then rowid, both ascending.
    if (journal) {
        keys = "ClosureNum asc, rowid asc";
    } else {
        // 10 is the length of " order by "; every " desc" becomes " asc", so "Date desc, Id desc"
        // gives "Date asc, Id asc".
        keys = b.sql.substr(order + 10);
        for (size_t at; (at = keys.find(" desc")) != std::string::npos;) keys.replace(at, 5, " asc");
    }
    // Only the order clause changes, so the bound values still match.
    b.sql = b.sql.substr(0, order) + " order by " + keys;
    return b;
}

UINT ColumnTitleId(const CString& column)
{
    static const struct {
        const char* name;
        UINT id;
    } kTitles[] = {{"Type", IDS_COL_TYPE},          {"Id", IDS_COL_TYPOLOGY_PROGRESSIVE},
                   {"Date", IDS_COL_DATE},          {"Time", IDS_COL_TIME},
                   {"DailyTot", IDS_COL_DAILY_TOTAL}, {"Value", IDS_COL_VALUE},
                   {"Item", IDS_COL_ITEM},          {"ClosureNum", IDS_COL_CLOSURE_NUMBER},
                   {"TicketNum", IDS_COL_TICKET_NUMBER}, {"ItemNum", IDS_COL_ITEM_NUMBER},
                   {"EJCheck", IDS_COL_FISCAL_SEAL}};
    // An exact, case-sensitive match; 0 means no title.
    for (const auto& t : kTitles)
        if (column == t.name) return t.id;
    return 0;
}

// Each entry is a title id, the column name and a width. The plain journal always gets six
// entries, named from the table as far as it has columns and empty beyond that; its first and
// sixth titles are fixed. Other tables get one 100-wide entry per column.
std::vector<ViewColumn> ViewColumns(ViewKind kind, const std::vector<CString>& tableColumns)
{
    std::vector<ViewColumn> columns;
    switch (kind) {
    case ViewKind::JournalLayout:
        columns.push_back({IDS_COL_ITEM, "", 342});
        break;
    case ViewKind::JournalPlain: {
        static const int kWidths[6] = {342, 36, 44, 92, 76, 44};
        for (int k = 0; k < 6; ++k) {
            const CString name = k < (int)tableColumns.size() ? tableColumns[k] : CString();
            const UINT id = k == 0 ? IDS_COL_ITEM : k == 5 ? IDS_COL_CLOSURE_NUMBER : ColumnTitleId(name);
            columns.push_back({id, name, kWidths[k]});
        }
        break;
    }
    case ViewKind::FiscalLayout:
        columns = {{IDS_COL_TYPOLOGY_PROGRESSIVE, "", 180},
                   {IDS_COL_DATE, "", 92},
                   {IDS_COL_FISCAL_SEAL, "", 132},
                   {IDS_COL_DAILY_TOTAL, "", 156}};
        break;
    default:
        for (const CString& name : tableColumns)
            columns.push_back({ColumnTitleId(name), name, 100});
        break;
    }
    return columns;
}
