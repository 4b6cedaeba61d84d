// List view controls in report view ("SysListView32") and CListCtrl (see listctrl.h).
#include "ui/wnd/wnd.h"
#include "ui/wnd/controlimpl.h"
#include "ui/wnd/testhooks.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <map>

namespace vafx {

namespace {

// Both roles live on column 0 whatever sub-item a message names. A row whose image was never set
// has no kImageRole value: LVM_GETITEM then reports image 0, and LVM_SETIMAGELIST skips that row
// when it rebuilds icons.
const int kDataRole = Qt::UserRole;       // the item's lParam
const int kImageRole = Qt::UserRole + 1;  // the item's image index

// The parent's answer to CDDS_ITEMPREPAINT for one row, with the text and background colours it
// left in NMLVCUSTOMDRAW. CLR_DEFAULT means the palette colour stays as it is.
struct RowLook {
    LRESULT answer = CDRF_DODEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
};

// Per-window state reached through WndState::Data. Each colour stays CLR_DEFAULT until its LVM_SET
// message, and selectionMark stays -1 until a row is selected through LVM_SETITEMSTATE or the mark
// is set.
struct ListViewData : ClassData {
    DWORD exStyle = 0;
    COLORREF bk = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF textBk = CLR_DEFAULT;
    int selectionMark = -1;
    LRESULT prepaint = CDRF_DODEFAULT;  // the answer to CDDS_PREPAINT of the paint running
    // Cleared at every viewport paint. paint() runs once per cell, so this map is what lets the
    // parent be asked only once per row in each paint.
    std::map<int, RowLook> rows;        // the answers of this paint's rows
    // Indexed by the LVSIL_ value. LVM_SETIMAGELIST and LVM_GETIMAGELIST refuse any wp above
    // LVSIL_STATE, which keeps the index within these three slots. Only the LVSIL_SMALL list
    // supplies the icons that are drawn.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
};

// The high byte is ignored, so callers test for CLR_DEFAULT before converting.
QColor ToQ(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ListView;

// Custom draw of the items: the parent is asked before each row is painted.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListView* view);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void PaintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool PaintPlainText(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The owning view, which is also the delegate's QObject parent, so the delegate is destroyed
    // together with it.
    ListView* m_view;
    // The measures of the font the cells were last drawn in.
    mutable QFont m_font;
    // Cached because measuring a font on every cell is costly. These members are mutable because
    // paint is const, and the cache is shared by every cell the delegate draws.
    mutable qreal m_ascent = 0, m_height = 0, m_maxWidth = 0;
    mutable bool m_measured = false;
};

// A QTreeWidget with only top-level rows stands in for the report view. Its row index is the list
// item index, and its columns are the sub-items.
class ListView : public VControl<QTreeWidget> {
public:
    explicit ListView(QWidget* parent) : VControl<QTreeWidget>(parent) { setItemDelegate(new ListDelegate(this)); }

    // Null when the widget is not bound to a window state. Every caller tests for that and falls
    // back to plain Qt behaviour.
    WndState* State() const { return StateOfWidget(this); }

protected:
    // Mouse, drag and paint events of the item area reach the window as messages first.
    bool viewportEvent(QEvent* e) override
    {
        WndState* s = State();
        if (!s) return QTreeWidget::viewportEvent(e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Qt gives the position relative to the viewport, while the window expects client
            // coordinates of the whole widget. Adding the viewport's offset bridges the two: with
            // the viewport at (1,25) below the header, a press at (10,5) is routed as (11,30).
            QMouseEvent mapped(me->type(), me->position() + QPointF(viewport()->pos()), me->globalPosition(),
                               me->button(), me->buttons(), me->modifiers());
            // When routing reports the event handled, the tree widget never sees it, so neither
            // its selection nor its clicked signals react.
            if (RouteEvent(s, this, &mapped, true)) return true;
            // NM_RCLICK is sent only when the release was not consumed. The unmapped event is
            // passed on because NotifyClick does its own mapping.
            if (e->type() == QEvent::MouseButtonRelease && me->button() == Qt::RightButton) NotifyClick(NM_RCLICK, me);
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (RouteItemDrag(s, this, e)) return true;
            break;
        case QEvent::Paint: {
            auto* d = s->Data<ListViewData>();
            d->rows.clear();
            // Each paint starts with fresh row answers. The stage rectangle is the whole widget
            // with no DC, and the answer decides whether the delegate asks about each row.
            d->prepaint = CustomDraw(s, CDDS_PREPAINT, -1, QRect(QPoint(0, 0), size()), nullptr);
            break;
        }
        default: break;
        }
        return QTreeWidget::viewportEvent(e);
    }

    // Replaces Qt's own drag, so no QDrag starts. The parent gets LVN_BEGINDRAG, and RunItemDrag
    // then drives the drag.
    void startDrag(Qt::DropActions) override { BeginDrag(); }

public:
    // Drags the current item. The action point is the cursor position in the widget's coordinates.
    void BeginDrag()
    {
        WndState* s = State();
        QTreeWidgetItem* item = currentItem();
        if (!s || !item) return;
        const int row = indexOfTopLevelItem(item);
        // The handle is kept apart from the state because the parent's LVN_BEGINDRAG handler may
        // destroy the window. The handle is then checked again before the drag runs.
        HWND h = s->hwnd;
        NMLISTVIEW nm{};
        QPoint p = mapFromGlobal(QCursor::pos());
        nm.ptAction = POINT{p.x(), p.y()};
        nm.iItem = row;
        nm.lParam = (LPARAM)item->data(0, kDataRole).toLongLong();
        SendNotify(s, LVN_BEGINDRAG, &nm.hdr);
        if (vafx::State(h)) RunItemDrag(s, row);
    }

    // Asks the parent about a paint stage; for an item, `image` is the row's picture the
    // parent may draw on (client coordinates).
    LRESULT CustomDraw(WndState* s, DWORD stage, int row, const QRect& clientRect, QImage* image, RowLook* look = nullptr)
    {
        // The fields the parent may change start as CLR_DEFAULT, so a parent that changes nothing
        // leaves RowLook at its defaults.
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = stage;
        // QRect's right and bottom are inclusive and RECT's are exclusive. For example, a 100x20
        // rect at (0,0) has right() 99 and becomes rc.right 100.
        cd.nmcd.rc = RECT{clientRect.left(), clientRect.top(), clientRect.right() + 1, clientRect.bottom() + 1};
        cd.nmcd.dwItemSpec = (DWORD_PTR)(row < 0 ? 0 : row);
        cd.clrText = CLR_DEFAULT;
        cd.clrTextBk = CLR_DEFAULT;
        // The DC's origin is shifted so that drawing in client coordinates lands on the row
        // picture. For a row at client (1,45), the offset is (-1,-45), so client point (1,45)
        // writes pixel (0,0).
        HDC dc = image ? CreateImageDC(image, QPoint(-clientRect.left(), -clientRect.top())) : nullptr;
        cd.nmcd.hdc = dc;
        if (row >= 0) {
            QTreeWidgetItem* item = topLevelItem(row);
            cd.nmcd.lItemlParam = item ? (LPARAM)item->data(0, kDataRole).toLongLong() : 0;
            cd.nmcd.uItemState = item && item->isSelected() ? CDIS_SELECTED : 0;
        }
        LRESULT r = SendNotify(s, NM_CUSTOMDRAW, &cd.nmcd.hdr);
        // The DC lives only for the duration of the notification, so the parent must not keep it.
        if (dc) ::DeleteDC(dc);
        if (look) {
            look->answer = r;
            look->text = cd.clrText;
            look->back = cd.clrTextBk;
        }
        return r;
    }

private:
    // itemAt and columnAt take viewport coordinates, while ptAction is converted to client
    // coordinates. iItem is -1 when the click falls below the last row.
    void NotifyClick(UINT code, QMouseEvent* me)
    {
        WndState* s = State();
        if (!s) return;
        NMITEMACTIVATE nm{};
        QPoint p = me->position().toPoint();
        QTreeWidgetItem* item = itemAt(p);
        nm.iItem = item ? indexOfTopLevelItem(item) : -1;
        nm.iSubItem = item ? columnAt(p.x()) : 0;
        QPoint c = p + viewport()->pos();
        nm.ptAction = POINT{c.x(), c.y()};
        SendNotify(s, code, &nm.hdr);
    }
    friend class ListDelegate;
};

ListDelegate::ListDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}

// A cell that holds only its text, neither selected nor focused, is drawn here as the style
// draws it (the text inside the focus margins, centred vertically, elided at the right): the
// style's general path lays the text out several times per cell, which a page of rows shows.
bool ListDelegate::PaintPlainText(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Selection, focus and editing make the style draw highlights, frames or an editor, which this
    // path does not reproduce.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing)) return false;
    if (option.direction != Qt::LeftToRight || option.features & QStyleOptionViewItem::WrapText) return false;
    if ((option.displayAlignment & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ||
        (option.displayAlignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter)
        return false;
    // All roles are fetched in one multiData call. Any role besides the display text being set (an
    // icon, a check box, colours, a font or an alignment) sends the cell down the style's path.
    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole),    QModelRoleData(Qt::DecorationRole),
                              QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::BackgroundRole),
                              QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::FontRole),
                              QModelRoleData(Qt::TextAlignmentRole)};
    index.multiData(roles);
    for (size_t k = 1; k < std::size(roles); ++k)
        if (roles[k].data().isValid()) return false;
    const QString text = roles[0].data().toString();
    // An empty cell counts as drawn, since the style would paint nothing for it here either.
    if (text.isEmpty()) return true;
    bool ascii = true;
    for (QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator) return false;
        // One character outside printable ASCII is enough to make the text be measured exactly
        // later on.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) ascii = false;
    }

    const QWidget* widget = option.widget ? option.widget : m_view;
    const int margin = widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    // The cell is too narrow for any text, so nothing is drawn and the style is not asked.
    if (textRect.width() <= 0) return true;
    // The measures are recomputed only when a cell arrives with a different font from the last one
    // measured.
    if (!m_measured || !(m_font == option.font)) {
        const QFontMetricsF fm(option.font);
        m_font = option.font;
        m_ascent = fm.ascent();
        m_height = fm.ascent() + fm.descent();
        m_maxWidth = fm.maxWidth();
        m_measured = true;
    }
    const qreal height = m_height;
    QString shown = text;
    // When the font is taller than the row, the line is clipped to the cell instead of overflowing
    // it.
    bool clip = height > option.rect.height();
    // Printable ASCII is drawn from the font itself, whose widest glyph bounds the text's width.
    if (!ascii || text.size() * m_maxWidth > textRect.width()) {
        const QFontMetricsF fm(option.font);
        if (fm.horizontalAdvance(text) > textRect.width()) {
            // With ElideNone the whole text is drawn and cut off at the cell's edge.
            if (option.textElideMode == Qt::ElideNone) clip = true;
            else shown = fm.elidedText(text, option.textElideMode, textRect.width());
        }
    }
    // Disabled wins over inactive. An enabled view in an inactive window uses the Inactive group,
    // as the style does.
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    // One line of the font's height, placed as the style places its text layout.
    const int top = textRect.top() + (textRect.height() - int(height)) / 2;
    const QPointF baseline(textRect.left(), top + m_ascent);
    if (clip) {
        // A clip needs save and restore. Without a clip, only the pen and font are put back, which
        // is cheaper.
        p->save();
        p->setClipRect(option.rect, Qt::IntersectClip);
    }
    // The painter keeps the view's font and pen for what it draws next.
    const bool otherFont = !(p->font() == option.font);
    const QFont oldFont = otherFont ? p->font() : QFont();
    const QPen oldPen = p->pen();
    if (otherFont) p->setFont(option.font);
    p->setPen(option.palette.color(group, QPalette::Text));
    p->drawText(baseline, shown);
    if (clip) {
        // The restore also brings back the pen and font changed after save.
        p->restore();
    } else {
        p->setPen(oldPen);
        if (otherFont) p->setFont(oldFont);
    }
    return true;
}

void ListDelegate::PaintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The fast path is tried first, and the style's path draws whatever it declines.
    if (!PaintPlainText(p, option, index)) QStyledItemDelegate::paint(p, option, index);
}

// Called once per cell. The view's text colour applies to every cell, with or without custom draw.
void ListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    WndState* s = m_view->State();
    auto* d = s ? s->Data<ListViewData>() : nullptr;
    QStyleOptionViewItem opt = option;
    if (d && d->text != CLR_DEFAULT) opt.palette.setColor(QPalette::Text, ToQ(d->text));
    if (!d || !(d->prepaint & CDRF_NOTIFYITEMDRAW)) {
        // The text background is filled only for unselected cells, so the selection highlight
        // still shows.
        if (d && d->textBk != CLR_DEFAULT && !(opt.state & QStyle::State_Selected)) p->fillRect(opt.rect, ToQ(d->textBk));
        PaintCell(p, opt, index);
        return;
    }
    const int row = index.row();
    // The row spans the full viewport width at the cell's height. It is translated by the viewport
    // offset before reaching the parent, which expects client coordinates.
    QRect rowRect(0, opt.rect.top(), m_view->viewport()->width(), opt.rect.height());
    QPoint offset = m_view->viewport()->pos();
    auto found = d->rows.find(row);
    // Only the first cell painted in a row asks the parent. Later cells of the same row reuse the
    // stored look until the next paint clears the map.
    if (found == d->rows.end()) {
        // The parent may draw the whole row itself: it draws on a picture of the row.
        QImage image(rowRect.size(), QImage::Format_ARGB32_Premultiplied);
        // The picture starts as the view's base colour, so a parent that draws only part of the
        // row still shows the normal background.
        image.fill(m_view->palette().color(QPalette::Base));
        RowLook look;
        m_view->CustomDraw(s, CDDS_ITEMPREPAINT, row, rowRect.translated(offset), &image, &look);
        found = d->rows.emplace(row, look).first;
        // The parent's picture is drawn once, at the first cell. Later cells of a skipped row
        // return at once.
        if (look.answer & CDRF_SKIPDEFAULT) p->drawImage(rowRect.topLeft(), image);
    }
    const RowLook& look = found->second;
    if (look.answer & CDRF_SKIPDEFAULT) return;
    // HighlightedText is replaced as well, so a selected row keeps the parent's text colour.
    if (look.text != CLR_DEFAULT) {
        opt.palette.setColor(QPalette::Text, ToQ(look.text));
        opt.palette.setColor(QPalette::HighlightedText, ToQ(look.text));
    }
    // Highlight is replaced too, so a selected row shows the parent's background instead of the
    // selection colour.
    if (look.back != CLR_DEFAULT) {
        p->fillRect(opt.rect, ToQ(look.back));
        opt.palette.setColor(QPalette::Highlight, ToQ(look.back));
    }
    PaintCell(p, opt, index);
}

// Null when the window's widget is not a ListView, in which case ListViewProc hands every message
// to GenericProc.
ListView* View(WndState* s) { return dynamic_cast<ListView*>(s->widget.data()); }

// Sets the tree widget up as a flat report list: no branch decoration, uniform row heights,
// whole-row selection, no editing and drag only. It starts with no columns, which LVM_INSERTCOLUMN
// or the first LVM_INSERTITEM adds.
QWidget* CreateListView(WndState* s, QWidget* parent)
{
    auto* v = new ListView(parent);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setColumnCount(0);
    v->header()->setMinimumSectionSize(0);
    v->header()->setSectionsClickable(!(s->style & LVS_NOSORTHEADER));
    v->header()->setStretchLastSection(false);
    v->setHeaderHidden((s->style & LVS_NOCOLUMNHEADER) != 0);
    v->setSelectionMode((s->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    // The control has a frame only with WS_BORDER or WS_EX_CLIENTEDGE.
    if (!((s->style & WS_BORDER) || (s->exStyle & WS_EX_CLIENTEDGE))) v->setFrameShape(QFrame::NoFrame);

    // Every change of an item's selection is an LVN_ITEMCHANGED.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [v](const QItemSelection& on, const QItemSelection& off) {
                         WndState* st = StateOfWidget(v);
                         if (!st) return;
                         auto send = [&](const QItemSelection& sel, bool selected) {
                             for (const QModelIndex& i : sel.indexes()) {
                                 // Row selection selects every column. Keeping only column 0 sends
                                 // one LVN_ITEMCHANGED per row instead of one per cell.
                                 if (i.column() != 0) continue;
                                 NMLISTVIEW nm{};
                                 nm.iItem = i.row();
                                 nm.uChanged = LVIF_STATE;
                                 nm.uNewState = selected ? LVIS_SELECTED : 0;
                                 nm.uOldState = selected ? 0 : LVIS_SELECTED;
                                 if (QTreeWidgetItem* it = v->topLevelItem(i.row()))
                                     nm.lParam = (LPARAM)it->data(0, kDataRole).toLongLong();
                                 SendNotify(st, LVN_ITEMCHANGED, &nm.hdr);
                                 if (!State(st->hwnd)) return;
                             }
                         };
                         // Rows losing the selection are reported before the rows gaining it.
                         send(off, false);
                         send(on, true);
                     });
    // Builds the clicked and doubleClicked handlers. These signals carry only the index, so the
    // point is read from the cursor and mapped into client coordinates.
    auto click = [v](UINT code) {
        return [v, code](const QModelIndex& i) {
            WndState* st = StateOfWidget(v);
            if (!st) return;
            NMITEMACTIVATE nm{};
            nm.iItem = i.row();
            nm.iSubItem = i.column();
            QPoint c = v->viewport()->mapFromGlobal(QCursor::pos()) + v->viewport()->pos();
            nm.ptAction = POINT{c.x(), c.y()};
            SendNotify(st, code, &nm.hdr);
        };
    };
    QObject::connect(v, &QAbstractItemView::clicked, click(NM_CLICK));
    QObject::connect(v, &QAbstractItemView::doubleClicked, click(NM_DBLCLK));
    return v;
}

// Translates LVM_ messages into tree widget calls. wp is read as an item or column index for every
// message, and item() returns null for any index outside 0..n-1.
LRESULT ListViewProc(WndState* s, UINT msg, WPARAM wp, LPARAM lp)
{
    ListView* v = View(s);
    if (!v) return GenericProc(s, msg, wp, lp);
    auto* d = s->Data<ListViewData>();
    const int n = v->topLevelItemCount();
    const int idx = (int)(INT_PTR)wp;
    auto item = [&](int i) -> QTreeWidgetItem* { return i >= 0 && i < n ? v->topLevelItem(i) : nullptr; };
    // Writing past the last column adds columns. For example, with 2 columns and sub-item 4, the
    // column count becomes 5. A negative column fails.
    auto setText = [&](QTreeWidgetItem* it, int col, const char* text) {
        if (col < 0) return false;
        if (col >= v->columnCount()) v->setColumnCount(col + 1);
        it->setText(col, Q(text));
        return true;
    };
    // The index is stored even when the image list has no such image, in which case the icon is
    // cleared. LVM_SETIMAGELIST later rebuilds the icon from that stored index.
    auto setImage = [&](QTreeWidgetItem* it, int image) {
        it->setData(0, kImageRole, image);
        QImage picture = ImageListImage(d->images[LVSIL_SMALL], image);
        it->setIcon(0, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    };
    // Under LVS_SINGLESEL, selecting a row goes through ClearAndSelect, so the previously selected
    // row is deselected. Otherwise only this row changes. LVIS_FOCUSED can only move the current
    // row, without touching the selection. It is never cleared here.
    auto applyState = [&](QTreeWidgetItem* it, UINT state, UINT mask) {
        if (mask & LVIS_SELECTED) {
            const bool on = (state & LVIS_SELECTED) != 0;
            if (on && (s->style & LVS_SINGLESEL))
                v->selectionModel()->select(v->indexFromItem(it),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                it->setSelected(on);
        }
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            v->selectionModel()->setCurrentIndex(v->indexFromItem(it), QItemSelectionModel::NoUpdate);
    };
    switch (msg) {
    case LVM_GETITEMCOUNT: return n;
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lp);
        if (!c || idx < 0) return -1;
        QStringList labels;
        for (int i = 0; i < v->columnCount(); ++i) labels << v->headerItem()->text(i);
        // A position past the end appends the column. For example, idx 10 with 3 columns inserts
        // at 3.
        const int at = std::min(idx, (int)labels.size());
        labels.insert(at, (c->mask & LVCF_TEXT) && c->pszText ? Q(c->pszText) : QString());
        // Existing rows keep their texts in their columns.
        for (int r = 0; r < n; ++r) {
            QTreeWidgetItem* it = v->topLevelItem(r);
            // The texts move right, starting from the last column. With 3 columns and at = 1,
            // column 3 takes 2's text, column 2 takes 1's, and then column 1 is emptied.
            for (int col = v->columnCount(); col > at; --col) it->setText(col, it->text(col - 1));
            if (at < v->columnCount()) it->setText(at, QString());
        }
        v->setColumnCount(labels.size());
        v->setHeaderLabels(labels);
        Qt::Alignment align = Qt::AlignLeft;
        if (c->mask & LVCF_FMT) {
            if ((c->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = Qt::AlignRight;
            else if ((c->fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = Qt::AlignHCenter;
        }
        v->headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
        // The width defaults to 60 without LVCF_WIDTH. A width of zero or less hides the column.
        const int cx = (c->mask & LVCF_WIDTH) ? c->cx : 60;
        v->header()->resizeSection(at, std::max(cx, 0));
        v->setColumnHidden(at, cx <= 0);
        return at;
    }
    case LVM_DELETECOLUMN: {
        // The texts move left over the deleted column, and the labels are rebuilt without it.
        if (idx < 0 || idx >= v->columnCount()) return FALSE;
        QStringList labels;
        for (int i = 0; i < v->columnCount(); ++i)
            if (i != idx) labels << v->headerItem()->text(i);
        for (int r = 0; r < n; ++r) {
            QTreeWidgetItem* it = v->topLevelItem(r);
            for (int col = idx; col + 1 < v->columnCount(); ++col) it->setText(col, it->text(col + 1));
        }
        v->setColumnCount(labels.size());
        v->setHeaderLabels(labels);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        if (idx < 0 || idx >= v->columnCount()) return 0;
        // A hidden column reports width 0, whatever size its section kept.
        return v->isColumnHidden(idx) ? 0 : v->header()->sectionSize(idx);
    case LVM_SETCOLUMNWIDTH: {
        if (idx < 0 || idx >= v->columnCount()) return FALSE;
        // The low word is sign-extended, so negative widths stay negative. Any cx of zero or less
        // hides the column and leaves its section size untouched.
        const int cx = (int)(short)LOWORD(lp);
        v->setColumnHidden(idx, cx <= 0);
        if (cx > 0) v->header()->resizeSection(idx, cx);
        return TRUE;
    }
    case LVM_INSERTITEM: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it || it->iSubItem != 0) return -1;
        // A negative or too-large iItem appends the row. The returned index is where it landed.
        const int at = it->iItem < 0 || it->iItem > n ? n : it->iItem;
        auto* row = new QTreeWidgetItem;
        row->setData(0, kDataRole, QVariant::fromValue<qlonglong>((it->mask & LVIF_PARAM) ? (qlonglong)it->lParam : 0));
        if (v->columnCount() == 0) v->setColumnCount(1);
        if ((it->mask & LVIF_TEXT) && it->pszText) row->setText(0, Q(it->pszText));
        if (it->mask & LVIF_IMAGE) setImage(row, it->iImage);
        {
            // Only the insertion is wrapped in QuietScope. Applying the state afterwards needs the
            // row to already be in the view, since selection works through the view's model.
            QuietScope q(s);
            v->insertTopLevelItem(at, row);
        }
        if (it->mask & LVIF_STATE) applyState(row, it->state, it->stateMask);
        return at;
    }
    case LVM_DELETEITEM: {
        if (!item(idx)) return FALSE;
        delete v->takeTopLevelItem(idx);
        return TRUE;
    }
    case LVM_DELETEALLITEMS:
        v->clear();
        // The mark is reset because no row remains for it to name.
        d->selectionMark = -1;
        return TRUE;
    case LVM_GETITEM:
    case LVM_SETITEM: {
        auto* it = reinterpret_cast<LVITEM*>(lp);
        QTreeWidgetItem* row = it ? item(it->iItem) : nullptr;
        if (!row) return FALSE;
        if (msg == LVM_SETITEM) {
            // Text can go to any sub-item. lParam and the image belong to column 0, so the image
            // is set only when iSubItem is 0.
            if ((it->mask & LVIF_TEXT) && it->pszText) setText(row, it->iSubItem, it->pszText);
            if (it->mask & LVIF_PARAM) row->setData(0, kDataRole, QVariant::fromValue<qlonglong>((qlonglong)it->lParam));
            if ((it->mask & LVIF_IMAGE) && it->iSubItem == 0) setImage(row, it->iImage);
            if (it->mask & LVIF_STATE) applyState(row, it->state, it->stateMask);
            return TRUE;
        }
        if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0)
            CopyOut(C(row->text(it->iSubItem)), it->pszText, it->cchTextMax);
        if (it->mask & LVIF_PARAM) it->lParam = (LPARAM)row->data(0, kDataRole).toLongLong();
        if (it->mask & LVIF_IMAGE) it->iImage = row->data(0, kImageRole).isValid() ? row->data(0, kImageRole).toInt() : 0;
        if (it->mask & LVIF_STATE) {
            // Only the selected and focused states are kept, and each is reported only if the
            // caller's stateMask asks for it.
            UINT st = (row->isSelected() ? LVIS_SELECTED : 0) | (v->currentItem() == row ? LVIS_FOCUSED : 0);
            it->state = st & it->stateMask;
        }
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(lp);
        QTreeWidgetItem* row = item(idx);
        if (!it || !it->pszText || it->cchTextMax <= 0) return 0;
        // The buffer is emptied first, so a row that does not exist yields an empty string and 0.
        it->pszText[0] = 0;
        if (!row) return 0;
        return CopyOut(C(row->text(it->iSubItem)), it->pszText, it->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        QTreeWidgetItem* row = item(idx);
        return row && it && setText(row, it->iSubItem, it->pszText ? it->pszText : "");
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(lp);
        if (!it) return FALSE;
        // Index -1 applies the state to every row without moving the selection mark. A single row
        // becomes the mark when it is selected.
        if (idx == -1) {
            for (int r = 0; r < n; ++r) applyState(v->topLevelItem(r), it->state, it->stateMask);
            return TRUE;
        }
        QTreeWidgetItem* row = item(idx);
        if (!row) return FALSE;
        applyState(row, it->state, it->stateMask);
        if ((it->stateMask & LVIS_SELECTED) && (it->state & LVIS_SELECTED)) d->selectionMark = idx;
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        QTreeWidgetItem* row = item(idx);
        if (!row) return 0;
        UINT st = (row->isSelected() ? LVIS_SELECTED : 0) | (v->currentItem() == row ? LVIS_FOCUSED : 0);
        // lp is the mask of states the caller wants.
        return st & (UINT)lp;
    }
    case LVM_GETNEXTITEM: {
        const UINT flags = (UINT)lp;
        // The search starts after idx, or at row 0 when idx is negative, and every flag given must
        // match. With flags 0, idx 2 and 5 rows, the answer is 3.
        for (int r = idx < 0 ? 0 : idx + 1; r < n; ++r) {
            QTreeWidgetItem* row = v->topLevelItem(r);
            if ((flags & LVNI_SELECTED) && !row->isSelected()) continue;
            if ((flags & LVNI_FOCUSED) && v->currentItem() != row) continue;
            return r;
        }
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        int c = 0;
        for (int r = 0; r < n; ++r)
            if (v->topLevelItem(r)->isSelected()) ++c;
        return c;
    }
    case LVM_GETSELECTIONMARK: {
        // The stored mark is used while it names an existing row. Otherwise the current row counts
        // if it is selected, and -1 if not.
        if (d->selectionMark >= 0 && d->selectionMark < n) return d->selectionMark;
        QTreeWidgetItem* cur = v->currentItem();
        return cur && cur->isSelected() ? v->indexOfTopLevelItem(cur) : -1;
    }
    case LVM_SETSELECTIONMARK: {
        int old = d->selectionMark;
        // The value is stored unchecked. Reading it back later falls through to the current row if
        // it is out of range.
        d->selectionMark = (int)lp;
        return old;
    }
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* row = item(idx)) v->scrollToItem(row);
        return TRUE;
    case LVM_GETITEMRECT: {
        QTreeWidgetItem* row = item(idx);
        if (!row || !lp) return FALSE;
        QRect r = v->visualItemRect(row);
        // The rectangle spans the whole row from 0 to the header's total length, at least 1 pixel
        // wide. It is then moved into client coordinates, with right and bottom made exclusive.
        r.setLeft(0);
        r.setWidth(std::max(v->header()->length(), 1));
        r.translate(v->viewport()->pos());
        *reinterpret_cast<RECT*>(lp) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* h = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!h) return -1;
        QPoint p(h->pt.x, h->pt.y);
        // The point comes in client coordinates and is shifted into viewport coordinates. Every
        // hit reports LVHT_ONITEMLABEL, and a miss reports LVHT_NOWHERE.
        QTreeWidgetItem* row = v->itemAt(p - v->viewport()->pos());
        h->iItem = row ? v->indexOfTopLevelItem(row) : -1;
        h->iSubItem = row ? v->columnAt(p.x() - v->viewport()->pos().x()) : 0;
        h->flags = row ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return h->iItem;
    }
    case LVM_GETTOPINDEX: {
        // The row under the viewport's top-left corner. An empty list reports 0.
        QTreeWidgetItem* row = v->itemAt(1, 1);
        return row ? v->indexOfTopLevelItem(row) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        // The first row's height is used, or the font height plus 4 when the list is empty. For
        // example, a 200-pixel viewport with 18-pixel rows holds 11 rows.
        int h = n ? v->visualItemRect(v->topLevelItem(0)).height() : v->fontMetrics().height() + 4;
        return h > 0 ? v->viewport()->height() / h : 0;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = d->exStyle;
        // wp 0 means every bit may change. For example, old 0x21 with mask 0x1 and lp 0 leaves
        // 0x20. The bits are only stored and returned.
        DWORD mask = wp ? (DWORD)wp : 0xFFFFFFFF;
        d->exStyle = (old & ~mask) | ((DWORD)lp & mask);
        v->setAllColumnsShowFocus(true);
        v->viewport()->update();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return d->exStyle;
    case LVM_SETBKCOLOR: {
        d->bk = (COLORREF)lp;
        QPalette pal = v->palette();
        // CLR_DEFAULT is stored, but the palette keeps whatever base colour it had.
        if (d->bk != CLR_DEFAULT) pal.setColor(QPalette::Base, ToQ(d->bk));
        v->setPalette(pal);
        return TRUE;
    }
    // The default colour is reported as the system window colour, while LVM_GETTEXTBKCOLOR returns
    // the stored value even when it is CLR_DEFAULT.
    case LVM_GETBKCOLOR: return d->bk == CLR_DEFAULT ? (LRESULT)::GetSysColor(COLOR_WINDOW) : (LRESULT)d->bk;
    case LVM_SETTEXTCOLOR: d->text = (COLORREF)lp; v->viewport()->update(); return TRUE;
    case LVM_GETTEXTCOLOR: return d->text == CLR_DEFAULT ? (LRESULT)::GetSysColor(COLOR_WINDOWTEXT) : (LRESULT)d->text;
    case LVM_SETTEXTBKCOLOR: d->textBk = (COLORREF)lp; v->viewport()->update(); return TRUE;
    case LVM_GETTEXTBKCOLOR: return (LRESULT)d->textBk;
    case LVM_SETIMAGELIST: {
        if (wp > LVSIL_STATE) return 0;
        HIMAGELIST old = d->images[wp];
        d->images[wp] = reinterpret_cast<HIMAGELIST>(lp);
        // Changing the small list resizes the icons and rebuilds the icon of every row that has a
        // stored image index. The previous handle is returned.
        if (wp == LVSIL_SMALL) {
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(d->images[wp], &cx, &cy)) v->setIconSize(QSize(cx, cy));
            for (int r = 0; r < n; ++r) {
                QTreeWidgetItem* row = v->topLevelItem(r);
                if (row->data(0, kImageRole).isValid()) setImage(row, row->data(0, kImageRole).toInt());
            }
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wp <= LVSIL_STATE ? reinterpret_cast<LRESULT>(d->images[wp]) : 0;
    // Inside a dialog, the arrow keys and characters go to the list instead of dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return GenericProc(s, msg, wp, lp);
    }
}

}  // namespace

// The class name is the one CListCtrl::Create asks for.
const WndClass kListView = {"SysListView32", ListViewProc, CreateListView, 0, 0, 0, 0};

// Makes the row current and runs the same drag path as a drag started with the mouse. A bad handle
// or index does nothing.
void BeginListItemDrag(HWND list, int item)
{
    WndState* s = State(list);
    ListView* v = s ? View(s) : nullptr;
    QTreeWidgetItem* row = v && item >= 0 && item < v->topLevelItemCount() ? v->topLevelItem(item) : nullptr;
    if (!row) return;
    v->setCurrentItem(row);
    v->BeginDrag();
}

}  // namespace vafx

using namespace vafx;

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, "SysListView32", "", dwStyle, rect, pParentWnd, nID);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)nCol, reinterpret_cast<LPARAM>(pColumn));
}

// A width of -1 leaves LVCF_WIDTH out, so the column gets the default width of 60.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(lpszColumnHeading);
    c.fmt = nFormat;
    if (nWidth != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = nWidth;
    }
    if (nSubItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &c);
}

BOOL CListCtrl::DeleteColumn(int nCol) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)nCol); }
int CListCtrl::GetColumnWidth(int nCol) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)nCol); }
BOOL CListCtrl::SetColumnWidth(int nCol, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)nCol, MAKELPARAM(cx, 0)); }
int CListCtrl::GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
int CListCtrl::InsertItem(const LVITEM* pItem) { return (int)SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&it);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(lpszItem);
    it.iImage = nImage;
    return InsertItem(&it);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST h = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // Registered before the message is sent, so ImageListObject can map this handle back to the
    // object later.
    if (h) RememberImageListObject(pImageList);
    auto old = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, (WPARAM)nImageListType, reinterpret_cast<LPARAM>(h)));
    return ImageListObject(old);
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    return ImageListObject(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, (WPARAM)nImageListType)));
}

BOOL CListCtrl::DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)nItem); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
BOOL CListCtrl::GetItem(LVITEM* pItem) const { return (BOOL)SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }
BOOL CListCtrl::SetItem(const LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)); }

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        CString text;
        LVITEM it{};
        it.iSubItem = nSubItem;
        it.cchTextMax = size;
        it.pszText = text.GetBuffer(size);
        const int n = (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
        text.ReleaseBuffer(n);
        if (n < size - 1) return text;
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM it{};
    it.iSubItem = nSubItem;
    it.cchTextMax = nLen;
    it.pszText = lpszText;
    return (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEM it{};
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPSTR>(lpszText);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    // 0 both when the row does not exist and when its stored data is 0.
    return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    it.lParam = (LPARAM)dwData;
    return SetItem(&it);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)nItem, nMask); }

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM it{};
    it.state = nState;
    it.stateMask = nMask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)nItem, reinterpret_cast<LPARAM>(&it));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    // nCode travels in the rectangle's left field, as the list view message convention expects.
    if (lpRect) lpRect->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)nItem, reinterpret_cast<LPARAM>(lpRect));
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO h{};
    h.pt = pt;
    const int r = (int)SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&h));
    if (pFlags) *pFlags = h.flags;
    return r;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)nItem, bPartialOK); }
int CListCtrl::GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
int CListCtrl::GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
int CListCtrl::GetNextItem(int nItem, int nFlags) const { return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)nItem, (LPARAM)nFlags); }
UINT CListCtrl::GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // A POSITION holds the index plus 1, so NULL means no more rows. For example, with rows 2 and
    // 5 selected, the first position is 3. GetNextSelectedItem then returns 2 and moves the
    // position to 6, then returns 5 and ends at NULL.
    return reinterpret_cast<POSITION>((INT_PTR)(GetNextItem(-1, LVNI_SELECTED) + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    const int item = (int)reinterpret_cast<INT_PTR>(pos) - 1;
    pos = reinterpret_cast<POSITION>((INT_PTR)(GetNextItem(item, LVNI_SELECTED) + 1));
    return item;
}

int CListCtrl::GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
int CListCtrl::SetSelectionMark(int iIndex) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, iIndex); }
DWORD CListCtrl::GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
// wp 0 lets the procedure treat every bit as masked, so the whole style is replaced.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
COLORREF CListCtrl::GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextColor() const { return (COLORREF)SendMessage(LVM_GETTEXTCOLOR); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, cr); }
COLORREF CListCtrl::GetTextBkColor() const { return (COLORREF)SendMessage(LVM_GETTEXTBKCOLOR); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, cr); }
