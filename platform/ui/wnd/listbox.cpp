// List boxes (LB_*) and CListBox; the item messages a combo box shares with them.
//
// A list box keeps its strings in a model of its own: adding a string appends to
// an array, and the view learns of the rows added since it last looked once per
// turn of the event loop (or at once, when a message needs the view), so a list
// of many thousand lines fills without work per line in the view.
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vafx {

namespace {
// Takes an explicit length, so the text need not end with a NUL; Text's views end at one all the
// same.
QString ToQ(std::string_view t) { return QString::fromUtf8(t.data(), (qsizetype)t.size()); }
}  // namespace

// Keeps each item's text as an offset into one byte buffer. The view sees only the first m_shown
// rows, which can trail Count() until Sync announces the rest in a single insertion.
class ListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Reports m_shown, not Count(), so the row count the view sees always matches the insertions
    // it has been told of.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_shown; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows stored but not yet announced read as empty data.
        if (!index.isValid() || index.row() >= m_shown || role != Qt::DisplayRole) return {};
        return ToQ(Text(index.row()));
    }

    int Count() const { return (int)m_items.size(); }
    // The view runs from the item's offset to the NUL after its text. It is only good until m_text
    // grows or is compacted, so it must not be held across Insert, AppendMany or Remove.
    std::string_view Text(int i) const { return std::string_view(m_text.data() + m_items[(size_t)i]); }
    qulonglong Data(int i) const { return m_data.empty() ? 0 : m_data[(size_t)i]; }
    // Storing 0 while no item has a value allocates nothing. The first nonzero value allocates a
    // zero for every item, then sets that one.
    void SetData(int i, qulonglong v)
    {
        if (m_data.empty()) {
            if (!v) return;
            m_data.assign(m_items.size(), 0);
        }
        m_data[(size_t)i] = v;
    }

    // False when the texts would pass what an item can address (the list is full).
    bool Insert(int at, const char* t)
    {
        const size_t length = t ? strlen(t) : 0;
        // The length plus one leaves room for the ending NUL.
        if (!Fits(length + 1)) return false;
        // Before rows shift, the view must know every row. Otherwise beginInsertRows at `at` would
        // name rows it has never been told of.
        if (at < Count()) Sync();
        const Item item = Store(t, length);
        // An insert at the end is an append and is announced later by the queued Sync. A position
        // past Count() is not checked here; ItemMessage rejects it.
        if (at == Count()) {
            Append(item);
            return true;
        }
        beginInsertRows({}, at, at);
        m_items.insert(m_items.begin() + at, item);
        if (!m_data.empty()) m_data.insert(m_data.begin() + at, 0);
        ++m_shown;
        endInsertRows();
        return true;
    }
    // Appends `count` texts, each ended by a NUL, one after another: the texts go in one
    // copy and the view learns of them once. False (nothing added) when they do not fit.
    bool AppendMany(const char* texts, int count)
    {
        size_t bytes = 0;
        // Walks the packed texts to find their total size, NULs included: "ab\0c\0" with count 2
        // is 3 + 2 = 5 bytes.
        for (int i = 0; i < count; ++i) bytes += strlen(texts + bytes) + 1;
        if (!Fits(bytes)) return false;
        m_items.reserve(m_items.size() + (size_t)count);
        // When values exist, the new items get 0 before their offsets are pushed, so m_data keeps
        // one entry per item.
        if (!m_data.empty()) m_data.resize(m_items.size() + (size_t)count, 0);
        size_t base = m_text.size();
        m_text.append(texts, bytes);
        for (int i = 0; i < count; ++i) {
            // Each item records where its text starts, and base then skips past that text's NUL to
            // the next one.
            m_items.push_back((Item)base);
            base += strlen(m_text.data() + base) + 1;
        }
        QueueSync();
        return true;
    }
    // Room for `items` more items and `bytes` more text (LB_INITSTORAGE; a request beyond
    // 16 million items or 1 GiB is taken as that): a list filled to what it reserved grows
    // without copying itself.
    void Reserve(size_t items, size_t bytes)
    {
        // 1 << 24 is 16,777,216 items and 1 << 30 is one GiB, the caps on what a single request
        // reserves.
        m_items.reserve(m_items.size() + std::min<size_t>(items, 1u << 24));
        m_text.reserve(m_text.size() + std::min<size_t>(bytes, 1u << 30));
    }
    void Remove(int i)
    {
        // Syncs first so the removed row is one the view knows. The row's text bytes stay in
        // m_text and are counted as unused.
        Sync();
        beginRemoveRows({}, i, i);
        m_unused += Text(i).size() + 1;
        m_items.erase(m_items.begin() + i);
        if (!m_data.empty()) m_data.erase(m_data.begin() + i);
        --m_shown;
        endRemoveRows();
        // Compacts once more than 4096 bytes, and more than half the buffer, are unused: a
        // 10,000-byte buffer compacts at 5,001 unused bytes but not at 4,000.
        if (m_unused > 4096 && m_unused > m_text.size() / 2) Compact();
    }
    void Clear()
    {
        // The reset also covers appended rows the view was never told of. A Sync still queued then
        // finds m_shown equal to Count() and does nothing.
        beginResetModel();
        // The storage stays for the next lines: a list refilled with as many lines
        // (the next load of the same table) takes no new memory.
        m_items.clear();
        m_data.clear();
        m_text.clear();
        m_unused = 0;
        m_shown = 0;
        endResetModel();
    }
    // Tells the view of the rows appended since it last knew.
    void Sync()
    {
        // Cleared first, so that any later append queues a new Sync.
        m_syncQueued = false;
        if (m_shown == Count()) return;
        // Announces every stored row past the shown ones at once: with 5 rows shown and 12 stored,
        // rows 5 to 11 arrive as one insertion.
        beginInsertRows({}, m_shown, Count() - 1);
        m_shown = Count();
        endInsertRows();
    }

private:
    // An item: where its text begins in m_text (the texts of all items, each ended by a
    // NUL, one after another). Its value, when any item has one, is in m_data.
    using Item = uint32_t;

    // Keeps every offset, including the one just after the new text, within uint32_t. The min
    // keeps the subtraction from wrapping.
    bool Fits(size_t bytes) const { return bytes <= UINT32_MAX - std::min<size_t>(m_text.size(), UINT32_MAX); }
    Item Store(const char* t, size_t length)
    {
        const Item item = (Item)m_text.size();
        // A null text is stored as an empty one, since its length is 0.
        m_text.append(t ? t : "", length);
        m_text += '\0';
        return item;
    }
    void Append(const Item& item)
    {
        m_items.push_back(item);
        if (!m_data.empty()) m_data.push_back(0);
        QueueSync();
    }
    // At most one Sync is queued at a time. It runs at a later turn of the event loop, or sooner
    // when a message calls Sync directly.
    void QueueSync()
    {
        if (m_syncQueued) return;
        m_syncQueued = true;
        QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
    }
    // Drops the texts of removed items.
    void Compact()
    {
        // Copies the texts of live items in row order and rewrites each offset. append of a char
        // pointer copies up to the item's NUL.
        std::string text;
        text.reserve(m_text.size() - m_unused);
        for (Item& it : m_items) {
            const size_t offset = text.size();
            text.append(m_text.data() + it);
            text += '\0';
            it = (Item)offset;
        }
        m_text = std::move(text);
        m_unused = 0;
    }

    // One text offset per item, in row order.
    std::vector<Item> m_items;
    std::vector<qulonglong> m_data;  // empty while every item's value is 0
    std::string m_text;
    size_t m_unused = 0;  // bytes of m_text that no item uses
    int m_shown = 0;      // rows the view knows
    bool m_syncQueued = false;
};

namespace {

// The selection of a list box: one flag per row, so that selecting, testing and listing
// rows cost the same however the selected rows lie (Qt's own selection keeps a range per
// run of selected rows, and a list of every other row selected has thousands). It takes
// the view's selection commands as Qt's does, the rows of a "Current" command standing
// apart until the next command without it; the current row stays with Qt.
class ListSelection : public QItemSelectionModel {
public:
    using QItemSelectionModel::QItemSelectionModel;

    // Rows beyond the flag array, such as rows added since the last selection command, read as
    // unselected.
    bool IsSelected(int r) const { return r >= 0 && r < (int)m_sel.size() && m_sel[(size_t)r]; }
    int Count() const { return m_count; }
    // The selected rows, in ascending order (at most `most`).
    std::vector<int> Rows(size_t most = SIZE_MAX) const
    {
        std::vector<int> rows;
        // Rows are found by scanning for flags equal to 1 with memchr, stopping after `most`:
        // flags {0,1,0,1} with most 1 give {1}.
        if (!m_count) return rows;
        rows.reserve(std::min((size_t)m_count, most));
        const unsigned char* p = m_sel.data();
        const unsigned char* end = p + m_sel.size();
        while (rows.size() < most && (p = (const unsigned char*)memchr(p, 1, (size_t)(end - p)))) rows.push_back((int)(p++ - m_sel.data()));
        return rows;
    }

    // An invalid index still runs the command, with no rows, so a Clear or a Current-undo given
    // with no row takes effect.
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index.isValid())
            SelectRows(index.row(), index.row(), command);
        else
            Apply(nullptr, 0, command);
    }
    // Qt's ranges become row spans, and invalid ranges are skipped.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        std::vector<Span> spans;
        spans.reserve((size_t)selection.size());
        for (const QItemSelectionRange& r : selection)
            if (r.isValid()) spans.push_back({r.top(), r.bottom()});
        Apply(spans.data(), (int)spans.size(), command);
    }
    void clear() override
    {
        // The flags are cleared through Apply, and the current row through Qt's model, which keeps
        // the current row.
        Apply(nullptr, 0, QItemSelectionModel::Clear);
        QItemSelectionModel::clearCurrentIndex();
    }
    // Rows first..last, selected or not, as one command.
    void SelectRows(int first, int last, QItemSelectionModel::SelectionFlags command)
    {
        // A single span, so the rows form one command, just as a range would from the view.
        const Span span{first, last};
        Apply(&span, 1, command);
    }

    // Runs a mouse press on row `index`, selected: Qt's view asks Qt's own record whether
    // the pressed row is selected (to toggle it, or to keep the selection for a drag), so
    // that record holds this one row while the press is handled.
    template <typename Press>
    void PressOnSelected(const QModelIndex& index, Press press)
    {
        {
            // Signals are blocked, so this temporary entry in Qt's record reaches neither the view
            // nor the LBN_SELCHANGE connection.
            const QSignalBlocker quiet(this);
            QItemSelectionModel::select(QItemSelection(index, index), QItemSelectionModel::Select);
        }
        press();
        const QSignalBlocker quiet(this);
        // Qt's record is emptied again, leaving the flags as the only record of the selection.
        QItemSelectionModel::select(QItemSelection(), QItemSelectionModel::Clear);
    }

    // The model's rows changed: the flags follow their rows.
    void RowsInserted(int start, int count)
    {
        // Commits first, because the standing Current spans name rows by number and would point at
        // shifted rows after the insert.
        Commit();
        // Rows past the flag array need nothing here; Apply grows the arrays to the row count when
        // the next command comes.
        if (start >= (int)m_sel.size()) return;  // appended: no flags to move
        m_sel.insert(m_sel.begin() + start, (size_t)count, 0);
        m_base.insert(m_base.begin() + start, (size_t)count, 0);
    }
    void RowsRemoved(int first, int last)
    {
        // Commits first for the same reason as RowsInserted. The removed range is then clipped to
        // the flags, and the selected rows in it come off the count.
        Commit();
        const int size = (int)m_sel.size();
        if (first >= size) return;
        last = std::min(last, size - 1);
        m_count -= (int)std::count(m_sel.begin() + first, m_sel.begin() + last + 1, 1);
        m_sel.erase(m_sel.begin() + first, m_sel.begin() + last + 1);
        m_base.erase(m_base.begin() + first, m_base.begin() + last + 1);
    }
    void RowsReset()
    {
        // The model was reset, so every flag and standing span is dropped.
        m_sel.clear();
        m_base.clear();
        m_current.clear();
        m_count = 0;
    }

private:
    struct Span {
        int first, last;
    };

    // The rows the model reports, which are the rows shown, or 0 without a model.
    int RowTotal() const { return model() ? model()->rowCount() : 0; }
    // Changes one flag, keeps m_count in step, and widens lo..hi, the range of changed rows
    // reported in selectionChanged.
    void Set(int r, unsigned char v, int& lo, int& hi)
    {
        unsigned char& f = m_sel[(size_t)r];
        if (f == v) return;
        f = v;
        m_count += v ? 1 : -1;
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    // The rows of the standing "Current" command become part of the selection.
    void Commit()
    {
        // Copies the shown flags of the standing spans into m_base, stopping at the end of m_base
        // in case rows were removed.
        for (const Span& s : m_current)
            for (int r = s.first; r <= s.last && r < (int)m_base.size(); ++r) m_base[(size_t)r] = m_sel[(size_t)r];
        m_current.clear();
    }
    // Runs one selection command. It grows the flags to the row count, clears, undoes or commits
    // the standing Current rows, applies Select, Deselect or Toggle to each span, and emits one
    // selectionChanged for the rows it changed.
    void Apply(const Span* spans, int n, QItemSelectionModel::SelectionFlags command)
    {
        if (command == QItemSelectionModel::NoUpdate) return;
        const int rows = RowTotal();
        // Rows appended since the last command get unselected flags here.
        if ((int)m_sel.size() < rows) {
            m_sel.resize((size_t)rows, 0);
            m_base.resize((size_t)rows, 0);
        }
        int lo = INT_MAX, hi = -1;
        if (command & QItemSelectionModel::Clear) {
            // The whole row range is reported only when something was selected; clearing an empty
            // selection emits nothing.
            if (m_count) {
                lo = 0;
                hi = rows - 1;
            }
            std::fill(m_sel.begin(), m_sel.end(), 0);
            std::fill(m_base.begin(), m_base.end(), 0);
            m_current.clear();
            m_count = 0;
        }
        if (command & QItemSelectionModel::Current) {
            // A new "Current" command replaces the last one's rows.
            for (const Span& s : m_current)
                for (int r = s.first; r <= s.last && r < rows; ++r) Set(r, m_base[(size_t)r], lo, hi);
            m_current.clear();
        } else {
            // Any other command makes the standing Current rows permanent before it applies.
            Commit();
        }
        if (command & (QItemSelectionModel::Toggle | QItemSelectionModel::Select | QItemSelectionModel::Deselect)) {
            for (int i = 0; i < n; ++i) {
                // Spans are clipped to the existing rows, and a span left empty is skipped.
                const Span s{std::max(spans[i].first, 0), std::min(spans[i].last, rows - 1)};
                if (s.first > s.last) continue;
                m_current.push_back(s);
                for (int r = s.first; r <= s.last; ++r) {
                    // Toggle flips the value from before the standing command, not the shown
                    // value, so repeated Current toggles over the same rows do not cancel each
                    // other out.
                    const unsigned char v = (command & QItemSelectionModel::Toggle) ? !m_base[(size_t)r]
                                            : (command & QItemSelectionModel::Select) ? 1
                                                                                      : 0;
                    Set(r, v, lo, hi);
                }
            }
            // Without Current, the rows are committed at once, leaving m_base equal to m_sel.
            if (!(command & QItemSelectionModel::Current)) Commit();
        }
        // A single signal covers the bounding range of changed rows, even when some rows inside it
        // did not change.
        if (lo <= hi) emit selectionChanged(QItemSelection(model()->index(lo, 0), model()->index(hi, 0)), QItemSelection());
    }

    std::vector<unsigned char> m_sel;   // the selection as shown: 1 for a selected row
    std::vector<unsigned char> m_base;  // the selection without the standing "Current" rows
    std::vector<Span> m_current;        // the rows of the standing "Current" command
    int m_count = 0;                    // rows selected
};

struct ListData : ClassData {
    // Only LB_SETANCHORINDEX stores this and LB_GETANCHORINDEX returns it; it is -1 until set.
    int anchor = -1;
};

// The list box widget: rows of one height, scrolled a row at a time as a Windows
// list box is, so that placing, painting and hit-testing a row cost the same with
// fifty or fifty thousand rows. The rows appended since the last turn of the event
// loop are shown before the item area paints.
class ListBoxView : public VControl<QAbstractItemView> {
public:
    // The model becomes a child of the view and goes with it. setModel creates Qt's own selection
    // model, which is replaced by a ListSelection and deleted only once the view no longer uses
    // it.
    ListBoxView(QWidget* parent, ListBoxModel* model) : VControl<QAbstractItemView>(parent), m_model(model)
    {
        model->setParent(this);
        setModel(model);
        QItemSelectionModel* made = selectionModel();
        m_selection = new ListSelection(model, this);
        setSelectionModel(m_selection);
        delete made;
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setAutoScroll(true);
    }
    ListBoxModel* Model() const { return m_model; }
    ListSelection* Selection() const { return m_selection; }

    int Rows() const { return m_model->rowCount({}); }
    // Cached, and taken as the larger of the delegate's size hint for the sample text "Xg" and the
    // font's line height. A font or style change resets the cache.
    int RowHeight() const
    {
        if (m_rowHeight <= 0) {
            QStyleOptionViewItem opt;
            const_cast<ListBoxView*>(this)->initViewItemOption(&opt);
            opt.text = QStringLiteral("Xg");
            opt.features |= QStyleOptionViewItem::HasDisplay;
            QStyledItemDelegate probe;
            m_rowHeight = std::max(probe.sizeHint(opt, QModelIndex()).height(), fontMetrics().height());
        }
        return m_rowHeight;
    }
    // The vertical scroll bar counts rows, not pixels.
    int TopRow() const { return verticalScrollBar()->value(); }
    // Rows that fit whole in the item area (at least one).
    int WholeRows() const { return std::max(1, viewport()->height() / RowHeight()); }
    int Extent() const { return m_extent; }
    void SetExtent(int extent)
    {
        m_extent = extent;
        updateGeometries();
    }

    // y comes from the row's distance to the top row, so rows above the top get a negative y: row
    // 12 with top row 10 and 18-pixel rows is at y 36. The width is the larger of the viewport and
    // the horizontal extent, shifted by the horizontal scroll.
    QRect visualRect(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.row() >= Rows()) return {};
        const int h = RowHeight();
        return QRect(-horizontalScrollBar()->value(), (index.row() - TopRow()) * h,
                     std::max(viewport()->width(), m_extent), h);
    }
    // The scroll bar clamps each value to its range. PositionAtBottom for row 20 with 5 whole rows
    // sets the top to 16.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        if (!index.isValid()) return;
        const int r = index.row(), top = TopRow(), rows = WholeRows();
        QScrollBar* bar = verticalScrollBar();
        switch (hint) {
        case PositionAtTop: bar->setValue(r); break;
        case PositionAtBottom: bar->setValue(r - rows + 1); break;
        case PositionAtCenter: bar->setValue(r - rows / 2); break;
        case EnsureVisible:
            if (r < top) bar->setValue(r);
            else if (r >= top + rows) bar->setValue(r - rows + 1);
            break;
        }
    }
    QModelIndex indexAt(const QPoint& p) const override
    {
        // Points above or left of the item area, or right of its visible width, hit no row.
        if (p.y() < 0 || p.x() < 0 || p.x() >= viewport()->width()) return {};
        const int r = TopRow() + p.y() / RowHeight();
        return r < Rows() ? m_model->index(r, 0) : QModelIndex();
    }

protected:
    // Works on the current row, or on -1 when there is none, so MoveUp and MoveDown both go to row
    // 0. PageDown moves one row less than a page, from row 10 to row 14 with 5 whole rows. Every
    // result is clamped to the existing rows.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override
    {
        const int n = Rows();
        if (!n) return {};
        const QModelIndex current = currentIndex();
        int r = current.isValid() ? current.row() : -1;
        switch (action) {
        case MoveUp:
        case MovePrevious: r = r < 0 ? 0 : r - 1; break;
        case MoveDown:
        case MoveNext: r = r + 1; break;
        case MoveHome: r = 0; break;
        case MoveEnd: r = n - 1; break;
        case MovePageUp: r = r - WholeRows() + 1; break;
        case MovePageDown: r = r + WholeRows() - 1; break;
        default: return current;
        }
        return m_model->index(std::clamp(r, 0, n - 1), 0);
    }
    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    // Pixels, as Qt expects: top row times row height.
    int verticalOffset() const override { return TopRow() * RowHeight(); }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    // Maps the rectangle's top and bottom to rows, rounding down so a top above the item area
    // falls into earlier rows, and clips to the existing rows. An empty result is still sent with
    // its flags, so a Clear in them applies.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override
    {
        const int n = Rows();
        const QRect r = rect.normalized();
        const int h = RowHeight();
        const int first = std::max(0, TopRow() + (int)std::floor((double)r.top() / h));
        const int last = std::min(n - 1, TopRow() + (int)std::floor((double)r.bottom() / h));
        QItemSelection sel;
        if (first <= last) sel.select(m_model->index(first, 0), m_model->index(last, 0));
        selectionModel()->select(sel, flags);
    }
    // Only the visible rows, plus one partly shown row, are covered.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override
    {
        QRegion region;
        const int top = TopRow(), bottom = top + WholeRows() + 1;
        for (const QItemSelectionRange& range : selection) {
            const int a = std::max(range.top(), top), b = std::min(range.bottom(), bottom);
            if (a <= b) region += visualRect(m_model->index(a, 0)).united(visualRect(m_model->index(b, 0)));
        }
        return region;
    }
    // The vertical range lets the last page fill the view: 100 rows with 5 whole rows scroll from
    // 0 to 95. The horizontal range is the extent less the viewport width, in pixels.
    void updateGeometries() override
    {
        const int rows = WholeRows();
        QScrollBar* v = verticalScrollBar();
        v->setRange(0, std::max(0, Rows() - rows));
        v->setPageStep(rows);
        v->setSingleStep(1);
        QScrollBar* h = horizontalScrollBar();
        h->setRange(0, std::max(0, m_extent - viewport()->width()));
        h->setPageStep(std::max(1, viewport()->width()));
        h->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
        QAbstractItemView::updateGeometries();
    }
    // The whole item area is repainted instead of moving pixels, because painting places every row
    // from TopRow.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        // The flags shift before Qt handles the insertion, so the rows Qt sees carry the right
        // selection.
        if (m_selection) m_selection->RowsInserted(start, end - start + 1);
        QAbstractItemView::rowsInserted(parent, start, end);
        // Rows added below the last row in view change only the scroll bar.
        updateGeometries();
        // Inserted rows that start below the last visible row only change the scroll bar, so they
        // trigger no repaint.
        if (start <= TopRow() + WholeRows()) viewport()->update();
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        // The flags shift while the rows still exist. The geometry refresh is queued, because the
        // row count has not yet dropped at this point.
        if (m_selection) m_selection->RowsRemoved(start, end);
        QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
        QMetaObject::invokeMethod(this, [this] { Changed(); }, Qt::QueuedConnection);
    }
    void reset() override
    {
        if (m_selection) m_selection->RowsReset();
        QAbstractItemView::reset();
        Changed();
    }
    bool viewportEvent(QEvent* e) override
    {
        // Rows appended this turn are announced just before painting, so they show even before the
        // queued Sync runs.
        if (e->type() == QEvent::Paint && Rows() != m_model->Count()) m_model->Sync();
        return VControl<QAbstractItemView>::viewportEvent(e);
    }
    void changeEvent(QEvent* e) override
    {
        // A font or style change can change the row height, so the cache is dropped and the scroll
        // ranges are recomputed.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
            m_rowHeight = 0;
            updateGeometries();
        }
        VControl<QAbstractItemView>::changeEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        WndState* s = StateOfWidget(this);
        if (s) ApplyCtlColor(s, this);
        QPainter painter(viewport());
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        const int h = RowHeight();
        // Only rows inside the area to repaint are drawn: with top row 10, 18-pixel rows and an
        // area from y 40 to 75, rows 12 to 14.
        const int first = TopRow() + std::max(0, e->rect().top()) / h;
        const int last = std::min(Rows() - 1, TopRow() + e->rect().bottom() / h);
        const QModelIndex current = currentIndex();
        const bool focus = hasFocus();
        for (int r = first; r <= last; ++r) {
            const QModelIndex index = m_model->index(r, 0);
            QStyleOptionViewItem o = opt;
            o.rect = visualRect(index);
            // The selection state comes from the flags, since Qt's own record is kept empty.
            if (m_selection->IsSelected(r)) o.state |= QStyle::State_Selected;
            if (focus && index == current) o.state |= QStyle::State_HasFocus;
            if (!isEnabled()) o.state &= ~QStyle::State_Enabled;
            itemDelegate()->paint(&painter, o, index);
        }
    }

private:
    void Changed()
    {
        updateGeometries();
        viewport()->update();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // A press on a selected row is run through PressOnSelected so that Qt's record shows that
        // row as selected, as the view's press handling checks.
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid() && m_selection->IsSelected(index.row()))
            m_selection->PressOnSelected(index, [&] { VControl<QAbstractItemView>::mousePressEvent(e); });
        else
            VControl<QAbstractItemView>::mousePressEvent(e);
    }
    QModelIndexList selectedIndexes() const override
    {
        QModelIndexList list;
        // Built from the flags, in ascending row order.
        for (int r : m_selection->Rows()) list.append(m_model->index(r, 0));
        return list;
    }

    ListBoxModel* m_model;
    ListSelection* m_selection = nullptr;
    // Mutable so the const RowHeight can fill the cache; 0 means not yet measured.
    mutable int m_rowHeight = 0;
    int m_extent = 0;  // width of the rows, as LB_SETHORIZONTALEXTENT gave it
};

ListBoxView* View(WndState* s)
{
    // Every window of this class has its widget made by CreateListBox.
    return s->cls == &kListBox ? static_cast<ListBoxView*>(s->widget.data()) : nullptr;
}

// Either multiple-selection style counts, for the messages that allow or refuse several selected
// rows.
bool MultiSel(WndState* s) { return (s->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

bool IsAscii(std::string_view t)
{
    return std::all_of(t.begin(), t.end(), [](char ch) { return (unsigned char)ch < 0x80; });
}

// A list box item against the text searched, without regard to case: whole or as a
// prefix. ASCII text compares as bytes, other text by its characters.
bool MatchNoCase(std::string_view item, const char* s, size_t len, bool asciiSearch, bool exact)
{
    // Bytes are compared only when both the search and the item are ASCII, with the lengths
    // checked first: item "Apple" matches the prefix "ap" but not the exact "ap".
    if (asciiSearch && IsAscii(item)) {
        if (exact ? item.size() != len : item.size() < len) return false;
        return strncasecmp(item.data(), s, len) == 0;
    }
    // Otherwise both texts are decoded from UTF-8 and compared by character.
    const QString t = ToQ(item), q = Q(s);
    return exact ? CompareNoCase(t, q) == 0 : t.startsWith(q, Qt::CaseInsensitive);
}

QWidget* CreateListBox(WndState* s, QWidget* parent)
{
    auto* l = new ListBoxView(parent, new ListBoxModel);
    // LBS_NOSEL comes before LBS_EXTENDEDSEL, which comes before LBS_MULTIPLESEL; with none of
    // them, one row at a time.
    QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection;
    if (s->style & LBS_NOSEL) mode = QAbstractItemView::NoSelection;
    else if (s->style & LBS_EXTENDEDSEL) mode = QAbstractItemView::ExtendedSelection;
    else if (s->style & LBS_MULTIPLESEL) mode = QAbstractItemView::MultiSelection;
    l->setSelectionMode(mode);
    l->setHorizontalScrollBarPolicy((s->style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy((s->style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // The frame is kept only with WS_BORDER or WS_EX_CLIENTEDGE.
    if (!((s->style & WS_BORDER) || (s->exStyle & WS_EX_CLIENTEDGE))) l->setFrameShape(QFrame::NoFrame);
    // The style is read each time a signal arrives, so LBS_NOTIFY set after creation is honoured.
    QObject::connect(l->selectionModel(), &QItemSelectionModel::selectionChanged, l, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_SELCHANGE);
    });
    QObject::connect(l, &QAbstractItemView::doubleClicked, l, [l] {
        WndState* st = StateOfWidget(l);
        if (st && (st->style & LBS_NOTIFY)) NotifyParent(st, LBN_DBLCLK);
    });
    return l;
}

}  // namespace

// ---- items of a list box or of a combo box -------------------------------------------

int ItemList::Count() const { return l ? l->Count() : c->count(); }

// The text comes back as the bytes stored, and its length is a count of bytes.
CString ItemList::Bytes(int i) const { return l ? CString(l->Text(i)) : C(c->itemText(i)); }

qulonglong ItemList::Data(int i) const { return l ? l->Data(i) : c->itemData(i).toULongLong(); }

void ItemList::SetData(int i, qulonglong v)
{
    if (l) l->SetData(i, v);
    else c->setItemData(i, QVariant::fromValue(v));
}

bool ItemList::Insert(int at, const char* t)
{
    if (l) return l->Insert(at, t);
    // The edit text and the current index are saved first, so the insertion changes neither what
    // the edit shows nor whether an item is current.
    QString edit = c->isEditable() ? c->currentText() : QString();
    int cur = c->currentIndex();
    c->insertItem(at, Q(t), QVariant::fromValue<qulonglong>(0));
    // Adding an item never selects it.
    if (cur < 0) c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(edit);
    return true;
}

void ItemList::Remove(int i)
{
    if (l) l->Remove(i);
    else c->removeItem(i);
}

int ItemList::Find(int start, const char* s, bool exact) const
{
    if (!s) s = "";
    const int n = Count();
    // The search starts after `start` and wraps around, and a start out of range begins at row 0:
    // with 5 items and start 3, rows 4, 0, 1, 2 and 3 are checked in that order.
    const int from = (start < -1 || start >= n) ? 0 : start + 1;
    const size_t len = strlen(s);
    // Found once for the search text, rather than once per item.
    const bool ascii = IsAscii(s);
    const QString q = l ? QString() : Q(s);
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        if (l) {
            if (MatchNoCase(l->Text(i), s, len, ascii, exact)) return i;
            continue;
        }
        const QString t = c->itemText(i);
        if (exact ? CompareNoCase(t, q) == 0 : t.startsWith(q, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// Binary search for the place after every item that compares less than or equal to the text
// without regard to case, so equal texts go after the ones already there: adding "B" to "a", "b",
// "b", "c" gives 3.
int ItemList::SortedPosition(const char* s) const
{
    const QString q = Q(s);
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QString t = l ? ToQ(l->Text(mid)) : c->itemText(mid);
        if (CompareNoCase(t, q) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Answers an item message; -1 (LB_ERR, CB_ERR) for a bad index.
LRESULT ItemMessage(WndState* s, ItemList items, ItemOp op, bool sorted, WPARAM wp, LPARAM lp)
{
    int n = items.Count();
    // The index is read as signed, so (WPARAM)-1 is -1.
    int idx = (int)(INT_PTR)wp;
    bool valid = idx >= 0 && idx < n;
    switch (op) {
    case kAdd:
    case kInsert: {
        const char* t = reinterpret_cast<const char*>(lp);
        if (!t) t = "";
        // A sorted add goes to its sorted place and an unsorted add to the end. An insert at a
        // negative index appends, and one past the end is rejected.
        int at = op == kAdd ? (sorted ? items.SortedPosition(t) : n) : (idx < 0 ? n : idx);
        if (at > n) return -1;
        QuietScope q(s);
        // -2 means the texts would pass what the list can address.
        return items.Insert(at, t) ? at : -2;  // LB_ERRSPACE, CB_ERRSPACE
    }
    case kDelete: {
        if (!valid) return -1;
        QuietScope q(s);
        items.Remove(idx);
        // Returns the number of items left.
        return items.Count();
    }
    case kGetText: {
        if (!valid) return -1;
        CString t = items.Bytes(idx);
        // The buffer must hold the length plus one byte, since the NUL is copied too. A null
        // buffer only gets the length back.
        if (char* buf = reinterpret_cast<char*>(lp)) memcpy(buf, (const char*)t, (size_t)t.GetLength() + 1);
        return t.GetLength();
    }
    case kGetTextLen: return valid ? items.Bytes(idx).GetLength() : -1;
    case kGetData: return valid ? (LRESULT)items.Data(idx) : -1;
    case kSetData:
        if (!valid) return -1;
        items.SetData(idx, (qulonglong)lp);
        return 0;
    case kFind:
    // The index serves as the row to search after.
    case kFindExact: return items.Find(idx, reinterpret_cast<const char*>(lp), op == kFindExact);
    default: return -1;
    }
}

static ItemOp ListItemOp(UINT msg)
{
    switch (msg) {
    case LB_ADDSTRING: return kAdd;
    case LB_INSERTSTRING: return kInsert;
    case LB_DELETESTRING: return kDelete;
    case LB_GETTEXT: return kGetText;
    case LB_GETTEXTLEN: return kGetTextLen;
    case LB_GETITEMDATA: return kGetData;
    case LB_SETITEMDATA: return kSetData;
    case LB_FINDSTRING: return kFind;
    case LB_FINDSTRINGEXACT: return kFindExact;
    default: return kNotItemOp;
    }
}

static LRESULT ListBoxProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    ListBoxView* l = View(s);
    if (!l) return GenericProc(s, msg, wp, lp);
    ListBoxModel* m = l->Model();
    // These messages share their handling with the combo box, and LBS_SORT decides where an added
    // string goes.
    if (ItemOp op = ListItemOp(msg); op != kNotItemOp) return ItemMessage(s, ItemList{m, nullptr}, op, s->style & LBS_SORT, wp, lp);
    if (msg == LB_GETCOUNT) return m->Count();
    if (msg == LB_INITSTORAGE) {
        // Negative counts are taken as 0, and the return is the item count plus the items asked
        // for: 10 items with wParam 100 return 110.
        m->Reserve((size_t)std::max<INT_PTR>((INT_PTR)wp, 0), (size_t)std::max<LPARAM>(lp, 0));
        return m->Count() + std::max<INT_PTR>((INT_PTR)wp, 0);
    }
    if (msg == LB_ADDSTRINGS) {
        const char* texts = reinterpret_cast<const char*>(lp);
        const int count = (int)(INT_PTR)wp;
        if (!texts || count <= 0) return LB_ERR;
        QuietScope q(s);
        // Unsorted texts arrive as one bulk append, and the index of the last one is returned: 5
        // items plus 3 texts return 7. On failure nothing is added.
        if (!(s->style & LBS_SORT)) return m->AppendMany(texts, count) ? m->Count() - 1 : LB_ERRSPACE;
        // A sorted list places each text as LB_ADDSTRING does.
        LRESULT at = LB_ERR;
        // In sorted order each text is placed on its own. The loop stops at the first failure and
        // returns its error, keeping the texts already added; otherwise it returns the last text's
        // index.
        for (int i = 0; i < count; ++i, texts += strlen(texts) + 1)
            if ((at = ItemMessage(s, ItemList{m, nullptr}, kAdd, true, 0, reinterpret_cast<LPARAM>(texts))) < 0) break;
        return at;
    }
    if (msg == LB_RESETCONTENT) {
        QuietScope q(s);
        // No Sync is needed, because the reset covers the rows not yet shown.
        m->Clear();
        return 0;
    }
    // What follows reads or changes the view: it first learns of every row.
    m->Sync();
    ListSelection* sel = l->Selection();
    const int n = m->Count();
    const int idx = (int)(INT_PTR)wp;
    auto valid = [&](int i) { return i >= 0 && i < n; };
    auto row = [&](int i) { return m->index(i, 0); };
    using Quiet = QuietScope;
    switch (msg) {
    case LB_GETCURSEL: {
        // With multiple selection this returns the caret row, or 0 without one. Otherwise it
        // returns the lowest selected row.
        if (MultiSel(s)) return l->currentIndex().isValid() ? l->currentIndex().row() : 0;
        const std::vector<int> rows = sel->Rows(1);
        return rows.empty() ? LB_ERR : rows.front();
    }
    case LB_SETCURSEL: {
        if (MultiSel(s)) return LB_ERR;
        Quiet q(s);
        // An invalid index, such as -1, clears the selection and still returns LB_ERR.
        if (!valid(idx)) {
            sel->select(QModelIndex(), QItemSelectionModel::Clear);
            return LB_ERR;
        }
        // The current row moves first, the row then becomes the only one selected, and finally the
        // list scrolls it into view.
        l->setCurrentIndex(row(idx));
        sel->select(row(idx), QItemSelectionModel::ClearAndSelect);
        l->scrollTo(row(idx), QAbstractItemView::EnsureVisible);
        return idx;
    }
    case LB_SETSEL: {
        if (!MultiSel(s)) return LB_ERR;
        // lParam is the row and wParam selects or deselects; row -1 covers every row.
        int i = (int)lp;
        const auto how = wp ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        Quiet q(s);
        if (i == -1) {
            if (n) sel->SelectRows(0, n - 1, how);
            return 0;
        }
        if (!valid(i)) return LB_ERR;
        sel->SelectRows(i, i, how);
        // The caret moves with NoUpdate, so the selection is not touched again.
        sel->setCurrentIndex(row(i), QItemSelectionModel::NoUpdate);
        return 0;
    }
    case LB_GETSEL: return valid(idx) ? (sel->IsSelected(idx) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: return MultiSel(s) ? (LRESULT)sel->Count() : LB_ERR;
    case LB_GETSELITEMS: {
        if (!MultiSel(s)) return LB_ERR;
        if ((int)wp <= 0) return 0;
        // At most wParam rows, and lParam must point to room for that many ints.
        const std::vector<int> rows = sel->Rows((size_t)wp);
        std::copy(rows.begin(), rows.end(), reinterpret_cast<int*>(lp));
        return (LRESULT)rows.size();
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(s)) return LB_ERR;
        int first, last;
        bool select;
        if (msg == LB_SELITEMRANGE) {
            select = wp != 0;
            // The two rows are packed into 16-bit words, so only rows 0 to 65535 can be reached.
            first = LOWORD(lp);
            last = HIWORD(lp);
        } else {
            first = (int)(INT_PTR)wp;
            last = (int)lp;
            // The order gives the direction: wParam 7 and lParam 3 deselect rows 3 to 7.
            select = first <= last;
            if (!select) std::swap(first, last);
        }
        // The range is clipped to the existing rows, and a range left empty does nothing.
        first = std::max(first, 0);
        last = std::min(last, n - 1);
        Quiet q(s);
        if (first <= last)
            sel->SelectRows(first, last, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
        return 0;
    }
    // With no caret row this returns 0 when the list has items, and LB_ERR when it is empty.
    case LB_GETCARETINDEX: return l->currentIndex().isValid() ? l->currentIndex().row() : (n ? 0 : LB_ERR);
    case LB_SETCARETINDEX: {
        if (!valid(idx)) return LB_ERR;
        Quiet q(s);
        sel->setCurrentIndex(row(idx), QItemSelectionModel::NoUpdate);
        l->scrollTo(row(idx), QAbstractItemView::EnsureVisible);
        return 0;
    }
    case LB_GETANCHORINDEX: return s->Data<ListData>()->anchor;
    case LB_SETANCHORINDEX: s->Data<ListData>()->anchor = idx; return 0;
    case LB_GETTOPINDEX: return l->TopRow();
    case LB_SETTOPINDEX:
        if (!valid(idx)) return LB_ERR;
        l->scrollTo(row(idx), QAbstractItemView::PositionAtTop);
        return 0;
    case LB_SELECTSTRING: {
        // A prefix search, starting after the row in wParam.
        int r = ItemList{m, nullptr}.Find(idx, reinterpret_cast<const char*>(lp), false);
        if (r < 0) return LB_ERR;
        Quiet q(s);
        // With multiple selection the row is added to the selection. Otherwise it becomes the only
        // selected row and the caret; in neither case does the list scroll.
        if (MultiSel(s)) {
            sel->select(row(r), QItemSelectionModel::Select);
        } else {
            l->setCurrentIndex(row(r));
            sel->select(row(r), QItemSelectionModel::ClearAndSelect);
        }
        return r;
    }
    case LB_SETHORIZONTALEXTENT:
        l->SetExtent((int)wp);
        return 0;
    case LB_GETHORIZONTALEXTENT: return l->Extent();
    case LB_GETITEMRECT: {
        if (!valid(idx) || !lp) return LB_ERR;
        // The rectangle is moved from item-area to widget coordinates. QRect's right and bottom
        // are inclusive and RECT's are exclusive, hence the added 1.
        QRect r = l->visualRect(row(idx)).translated(l->viewport()->pos());
        *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return 0;
    }
    case LB_GETITEMHEIGHT: return l->RowHeight();
    // Returns 0 and changes nothing; RowHeight takes the height from the font and style.
    case LB_SETITEMHEIGHT: return 0;
    case LB_ITEMFROMPOINT: {
        QPoint p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        QModelIndex it = l->indexAt(p - l->viewport()->pos());
        // Outside any row, the high word is 1 and the low word is the last row, or 0 when the list
        // is empty.
        if (!it.isValid()) return MAKELRESULT(n ? n - 1 : 0, 1);
        return MAKELRESULT(it.row(), 0);
    }
    // Reports success without storing the tab stops.
    case LB_SETTABSTOPS: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

// Colours are requested with WM_CTLCOLORLISTBOX. The focus notifications here are LBN_SETFOCUS and
// LBN_KILLFOCUS, together with LBS_NOTIFY.
const WndClass kListBox = {"ListBox", ListBoxProc, CreateListBox, WM_CTLCOLORLISTBOX, LBN_SETFOCUS, LBN_KILLFOCUS, LBS_NOTIFY};

}  // namespace vafx

using namespace vafx;

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "ListBox", "", dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
int CListBox::GetHorizontalExtent() const { return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
void CListBox::SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)cxExtent); }
int CListBox::GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int nIndex) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)(INT_PTR)nIndex); }
DWORD_PTR CListBox::GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(LB_SETITEMDATA, (WPARAM)(INT_PTR)nIndex, (LPARAM)dwItemData); }
void* CListBox::GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
int CListBox::SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const { return (int)SendMessage(LB_GETITEMRECT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpRect)); }
int CListBox::GetItemHeight(int nIndex) const { return (int)SendMessage(LB_GETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex); }
int CListBox::SetItemHeight(int nIndex, UINT cy) { return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)(INT_PTR)nIndex, (LPARAM)cy); }
int CListBox::GetSel(int nIndex) const { return (int)SendMessage(LB_GETSEL, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const { return (int)SendMessage(LB_GETTEXT, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszBuffer)); }
void CListBox::GetText(int nIndex, CString& rString) const
{
    // The length comes first so the buffer can hold the text and its NUL. An invalid index gives
    // an empty string.
    int n = GetTextLen(nIndex);
    if (n < 0) {
        rString.Empty();
        return;
    }
    char* buf = rString.GetBuffer(n + 1);
    GetText(nIndex, buf);
    rString.ReleaseBuffer(n);
}
int CListBox::GetTextLen(int nIndex) const { return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)(INT_PTR)nIndex); }
int CListBox::GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
int CListBox::SetCurSel(int nSelect) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)(INT_PTR)nSelect); }
int CListBox::SetSel(int nIndex, BOOL bSelect) { return (int)SendMessage(LB_SETSEL, bSelect, nIndex); }
int CListBox::GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const { return (int)SendMessage(LB_GETSELITEMS, (WPARAM)nMaxItems, reinterpret_cast<LPARAM>(rgIndex)); }
// The two rows are sent in the order LB_SELITEMRANGEEX reads as the direction: deselecting rows 2
// to 5 sends wParam 5 and lParam 2.
int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    return bSelect ? (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nFirstItem, nLastItem)
                   : (int)SendMessage(LB_SELITEMRANGEEX, (WPARAM)(INT_PTR)nLastItem, nFirstItem);
}
int CListBox::GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll) { return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)(INT_PTR)nIndex, bScroll); }
int CListBox::GetAnchorIndex() const { return (int)SendMessage(LB_GETANCHORINDEX); }
void CListBox::SetAnchorIndex(int nIndex) { SendMessage(LB_SETANCHORINDEX, (WPARAM)(INT_PTR)nIndex); }
int CListBox::AddString(LPCTSTR lpszItem) { return (int)SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::AddStrings(const char* texts, int count) { return (int)SendMessage(LB_ADDSTRINGS, (WPARAM)count, reinterpret_cast<LPARAM>(texts)); }
int CListBox::DeleteString(UINT nIndex) { return (int)SendMessage(LB_DELETESTRING, nIndex); }
int CListBox::InsertString(int nIndex, LPCTSTR lpszItem) { return (int)SendMessage(LB_INSERTSTRING, (WPARAM)(INT_PTR)nIndex, reinterpret_cast<LPARAM>(lpszItem)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const { return (int)SendMessage(LB_FINDSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const { return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)(INT_PTR)nIndexStart, reinterpret_cast<LPARAM>(lpszFind)); }
int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem) { return (int)SendMessage(LB_SELECTSTRING, (WPARAM)(INT_PTR)nStartAfter, reinterpret_cast<LPARAM>(lpszItem)); }
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The point is packed into 16-bit words. The reply carries the row in its low word and the
    // outside flag in its high word.
    DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r);
    return LOWORD(r);
}
BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops) { return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)nTabStops, reinterpret_cast<LPARAM>(rgTabStops)); }
