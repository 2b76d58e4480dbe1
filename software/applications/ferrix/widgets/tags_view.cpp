/*
 * Turns a two-level model into cached rectangles and serves painting, hit tests, scrolling and
 * keyboard steps from them. Model signals, resizes and setters only mark the layout out of date;
 * the next reader calls ensureLayout(), which collects the delegate's size hints and places
 * headers and chips in content coordinates. The scroll offsets are subtracted on the way to the
 * screen and added on the way back from a mouse position. A changed content size raises a second
 * flag, which paintEvent() and scrollTo() settle through updateGeometries() before they rely on
 * the scroll bars.
 */
#include "widgets/tags_view.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/style/tagging_item_delegate.h"

namespace {

int tagsViewGap()
{
    // The fraction is cut off, so a scaled 12.5 gives a gap of 12. Layout and sideHeadersWidth()
    // share this value and so agree on the width.
    return int(Korvel::dpiScaled(10.0));
}

} // namespace

// The delegate's size hints of one layout: each group's header and its chips.
struct TagsView::Hints
{
    // Both vectors are indexed by the group's row: chips[g] belongs to headers[g], and is empty
    // for a group without children.
    std::vector<QSize> headers;
    std::vector<QList<QSize>> chips;
    int viewportWidth = 0;
};

TagsView::TagsView(QWidget* parent) : QAbstractItemView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Nothing can scroll until a first layout has given the content a size.
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
}

void TagsView::setItemDelegate(TaggingItemDelegate* delegate)
{
    // The delegate learns the mode before it is asked for size hints, since it is told of later
    // changes only through setLayoutMode(). Null is accepted and leaves the view without a tagging
    // delegate.
    if (delegate)
        delegate->layoutMode = m_layoutMode;
    taggingDelegate = delegate;
    markLayoutDirty();
    QAbstractItemView::setItemDelegate(delegate);
}

void TagsView::setLayoutMode(int mode)
{
    if (mode == m_layoutMode)
        return;
    m_layoutMode = mode;
    if (taggingDelegate)
        taggingDelegate->layoutMode = mode;
    markLayoutDirty();
}

void TagsView::setChipSpacing(int spacing)
{
    if (spacing == m_chipSpacing)
        return;
    m_chipSpacing = spacing;
    markLayoutDirty();
    viewport()->update();
}

void TagsView::setModel(QAbstractItemModel* model)
{
    // The stored handles cut just the connections made below; those of the base view are its own
    // to manage.
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    QAbstractItemView::setModel(model);
    markLayoutDirty();
    if (!model)
        return;
    // A layout made while rows were about to go (the base view moves the current index
    // then) would still hold them; rows moved and sorted keep their rectangles no longer.
    const auto changed = [this] {
        markLayoutDirty();
        viewport()->update();
    };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(model, &QAbstractItemModel::rowsMoved, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(model, &QObject::destroyed, this, changed),
    };
}

void TagsView::reset()
{
    // After a reset the cached rows name rows that may be gone.
    markLayoutDirty();
    // The hover ends without an exited signal here, unlike in clearHover().
    m_hoverIndex = QPersistentModelIndex();
    QAbstractItemView::reset();
}

void TagsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Marked before the base class runs, because it may ask for visualRect() to repaint a changed
    // item and must then get the new place. Any role counts, as any of them may alter a size hint.
    markLayoutDirty();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TagsView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    markLayoutDirty();
    QAbstractItemView::rowsInserted(parent, start, end);
    // The base view's delayed layout runs from the event loop, so a burst of insertions ends in
    // one pass over the scroll bars and one repaint.
    scheduleDelayedItemsLayout();
}

void TagsView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The rows are still in the model at this point, so a layout made during the base call
    // includes them; the rowsRemoved connection marks it out of date once more.
    markLayoutDirty();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    scheduleDelayedItemsLayout();
}

// --- Layout ------------------------------------------------------------------------------

const QList<TagsView::Group>& TagsView::groups() const
{
    ensureLayout();
    // The reference is to the cache itself. The next layout clears and refills it, so a group
    // taken from it must not be kept across a model change or a resize.
    return m_groups;
}

QSize TagsView::contentSize() const
{
    ensureLayout();
    return QSize(m_contentWidth, m_contentHeight);
}

void TagsView::ensureLayout() const
{
    if (!m_layoutDirty)
        return;
    layOut();
    // A query can cause this layout, so the screen has to be told. When paintEvent() is the
    // caller, the extra paint finds the layout up to date and asks for no further one.
    viewport()->update();
}

void TagsView::layOut() const
{
    m_groups.clear();
    if (model()) {
        Hints hints;
        collectHints(hints);
        // Sized up front: the layout functions fill the groups by number and append chip
        // rectangles, which relies on the lists being empty after the clear() above.
        m_groups.resize(qsizetype(hints.headers.size()));
        // Every value other than TopHeaders lays out with side headers.
        if (m_layoutMode == TopHeaders)
            layoutTopHeaders(hints);
        else
            layoutSideHeaders(hints);
    }
    // Cleared without a model too, so that an empty view does not lay out again at each query.
    m_layoutDirty = false;
}

// Gathers all sizes before anything is placed, because side headers need the widest header before
// the first chip can be positioned. Only column 0 of the model is read.
void TagsView::collectHints(Hints& hints) const
{
    const QAbstractItemModel* items = model();
    const QModelIndex root = rootIndex();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto hintOf = [&](const QModelIndex& index) {
        QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
        return delegate ? delegate->sizeHint(option, index) : QSize();
    };
    const int groupCount = items->rowCount(root);
    hints.headers.reserve(size_t(groupCount));
    hints.chips.resize(size_t(groupCount));
    for (int g = 0; g < groupCount; ++g) {
        const QModelIndex group = items->index(g, 0, root);
        hints.headers.push_back(hintOf(group));
        const int chipCount = items->rowCount(group);
        QList<QSize>& chips = hints.chips[size_t(g)];
        chips.reserve(chipCount);
        for (int row = 0; row < chipCount; ++row)
            chips.append(hintOf(items->index(row, 0, group)));
    }
    // The upper limit from which layoutChips() works down. Without chips it stays, and one
    // vertical scroll step is then a whole viewport.
    m_minimumLineHeight = viewport()->height();
    hints.viewportWidth = viewport()->width();
}

// Measures afresh and leaves the cached layout alone. With headers 80 and 60 wide, a widest chip
// of 50 and a gap of 10 the result is 80 + 10 + 50 = 140.
int TagsView::sideHeadersWidth() const
{
    const QAbstractItemModel* items = model();
    if (!items)
        return 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex root = rootIndex();
    int headerWidth = 0;
    int widestChip = 0;
    for (int g = 0; g < items->rowCount(root); ++g) {
        const QModelIndex group = items->index(g, 0, root);
        if (QAbstractItemDelegate* delegate = itemDelegateForIndex(group))
            headerWidth = std::max(headerWidth, delegate->sizeHint(option, group).width());
        for (int row = 0; row < items->rowCount(group); ++row) {
            const QModelIndex chip = items->index(row, 0, group);
            if (QAbstractItemDelegate* delegate = itemDelegateForIndex(chip))
                widestChip = std::max(widestChip, delegate->sizeHint(option, chip).width());
        }
    }
    return headerWidth + tagsViewGap() + widestChip;
}

double TagsView::layoutChips(Group& group, const QList<QSize>& hints, double availableWidth, const QPointF& origin,
                             int& widestChip) const
{
    // With 100 available, a spacing of 5 and three chips of 40 by 20, the first two start at 0 and
    // 45. The third would reach from 90 to 130, so it wraps to 0 on a second line and the height
    // is 40. The test for x > 0 keeps a chip wider than the area on its line instead of leaving an
    // empty line above it.
    double x = 0;
    double lineOffset = 0;
    int lineHeight = 0;
    group.lineCount = 1;
    group.tagRects.reserve(hints.size());
    for (const QSize& hint : hints) {
        lineHeight = std::max(lineHeight, hint.height());
        // Carried on from group to group: the caller sets it to zero once and ends with the widest
        // chip of all.
        widestChip = std::max(widestChip, hint.width());
        m_minimumLineHeight = std::min(m_minimumLineHeight, lineHeight);
        // A chip that would just reach the edge wraps as well.
        if (x > 0 && x + hint.width() >= availableWidth) {
            lineOffset += lineHeight;
            ++group.lineCount;
            lineHeight = hint.height();
            x = 0;
        }
        // All chips of a line get exactly the same top, whatever their heights. firstRowOfLine()
        // and lastChipOfLine() recognise a line by that equality.
        group.tagRects.append(QRectF(QPointF(origin.x() + x, origin.y() + lineOffset), QSizeF(hint)));
        x += hint.width() + m_chipSpacing;
    }
    // A group without chips takes no height, though its line count stays 1.
    return hints.isEmpty() ? 0.0 : lineOffset + lineHeight;
}

void TagsView::layoutSideHeaders(const Hints& hints) const
{
    const int gap = tagsViewGap();
    const size_t groupCount = hints.headers.size();
    int headerWidth = 0;
    int headerTop = 0;
    // A first pass for the widest header, which fixes the left edge of all chips. The tops set
    // here are provisional; the second pass moves each header level with its first line of chips.
    for (size_t g = 0; g < groupCount; ++g) {
        const QSize& hint = hints.headers[g];
        m_groups[qsizetype(g)].headerRect = QRectF(QPointF(0, headerTop), QSizeF(hint));
        headerTop += hint.height();
        headerWidth = std::max(headerWidth, hint.width());
    }
    // Only the chips take height: a group without chips shares its top with the next one.
    double top = 0;
    int widestChip = 0;
    const double chipLeft = headerWidth + gap;
    for (size_t g = 0; g < groupCount; ++g) {
        Group& group = m_groups[qsizetype(g)];
        group.headerRect.moveTop(top);
        // Chip areas 40, 0 and 20 high put the three groups at 0, 40 and 40, and the content is 60
        // high.
        top += layoutChips(group, hints.chips[g], hints.viewportWidth - chipLeft, QPointF(chipLeft, top), widestChip);
    }
    // The width counts one widest chip, not the filled lines, since lines wrap. The view therefore
    // scrolls sideways only when a single chip does not fit beside the headers.
    storeContentSize(widestChip + headerWidth + gap, int(top));
}

void TagsView::layoutTopHeaders(const Hints& hints) const
{
    const int gap = tagsViewGap();
    const size_t groupCount = hints.headers.size();
    double top = 0;
    int widestChip = 0;
    for (size_t g = 0; g < groupCount; ++g) {
        Group& group = m_groups[qsizetype(g)];
        const QSize& hint = hints.headers[g];
        // The header spans the viewport even when its hint is narrower, so a click anywhere on its
        // line hits it. A wider hint is kept in full.
        group.headerRect = QRectF(0, top, std::max(hints.viewportWidth, hint.width()), hint.height());
        top += hint.height();
        top += layoutChips(group, hints.chips[g], hints.viewportWidth, QPointF(0, top), widestChip) + gap;
    }
    // The loop adds a gap after each group, and the last one is taken off again. Two groups with
    // headers of 20, chips of 30 and a gap of 10 end at 120, so the content is 110 high.
    storeContentSize(widestChip, int(top) - gap);
}

void TagsView::storeContentSize(int width, int height) const
{
    // Only a flag is raised, because layouts run inside const queries, where moving the scroll
    // bars would be a side effect.
    if (width != m_contentWidth || height != m_contentHeight)
        m_geometryDirty = true;
    m_contentWidth = width;
    m_contentHeight = height;
}

// Works from the stored content size and does no layout itself, so a caller that needs current
// ranges runs ensureLayout() first.
void TagsView::updateGeometries()
{
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setSingleStep(fontMetrics().horizontalAdvance(QLatin1Char('n')));
    horizontal->setPageStep(viewport()->width());
    // The range is what does not fit: content 500 wide in a viewport of 300 scrolls from 0 to 200,
    // and content that fits gives 0.
    horizontal->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(m_minimumLineHeight);
    vertical->setPageStep(viewport()->height());
    vertical->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    m_geometryDirty = false;
    QAbstractItemView::updateGeometries();
}

void TagsView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // The viewport's width decides where chips wrap and its height caps the scroll step, so the
    // old layout no longer holds.
    m_layoutDirty = true;
    ensureLayout();
    // Called whether or not the content size changed, since page steps and ranges depend on the
    // viewport as well.
    updateGeometries();
}

void TagsView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    // Whatever was laid out while the view was hidden is dropped and computed again for the
    // viewport as it is now shown.
    m_layoutDirty = true;
    ensureLayout();
    updateGeometries();
}

// --- Geometry and hit tests --------------------------------------------------------------

int TagsView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TagsView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool TagsView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void TagsView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
    // Selection comes only from the current index and from outside.
}

// Finds the rectangle by level: a child of the root is a header, a grandchild a chip. Deeper
// items, and rows the layout does not hold, get an empty rectangle.
QRect TagsView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return QRect();
    ensureLayout();
    const QModelIndex root = rootIndex();
    const QModelIndex parent = index.parent();
    const QRectF* rect = nullptr;
    if (parent == root) {
        if (index.row() >= m_groups.size())
            return QRect();
        rect = &m_groups[index.row()].headerRect;
    } else if (parent.parent() == root) {
        if (parent.row() >= m_groups.size())
            return QRect();
        const QList<QRectF>& tags = m_groups[parent.row()].tagRects;
        if (index.row() >= tags.size())
            return QRect();
        rect = &tags[index.row()];
    } else {
        return QRect();
    }
    // From content to viewport coordinates: scrolled down by 50, an item at 120 appears at 70.
    // indexAt() does the reverse.
    return rect->translated(-horizontalOffset(), -verticalOffset()).toRect();
}

QRegion TagsView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        for (const QModelIndex& index : range.indexes())
            region += visualRect(index);
    return region;
}

QModelIndex TagsView::indexAt(const QPoint& point) const
{
    ensureLayout();
    return indexAtContent(QPointF(point.x() + horizontalOffset(), point.y() + verticalOffset()));
}

// Searches the cached rectangles as they are, so callers bring the layout up to date first. Groups
// are tried in row order, header before chips, and the first hit wins; a point in a gap gives an
// invalid index.
QModelIndex TagsView::indexAtContent(const QPointF& point, bool chipsOnly) const
{
    const QAbstractItemModel* items = model();
    if (!items)
        return QModelIndex();
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        if (group.headerRect.contains(point)) {
            // A header under the point ends the search, so that keyboard steps never land on one.
            if (chipsOnly)
                return QModelIndex();
            return items->index(int(g), 0, rootIndex());
        }
        for (qsizetype row = 0; row < group.tagRects.size(); ++row)
            if (group.tagRects[row].contains(point))
                return items->index(int(row), 0, items->index(int(g), 0, rootIndex()));
    }
    return QModelIndex();
}

void TagsView::scrollTo(const QModelIndex& index, ScrollHint)
{
    // An invalid index gives an empty rectangle at the origin, which moves neither scroll bar.
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    // visualRect() may just have laid out again. With the old ranges the scroll bars would clamp
    // the values set below.
    if (m_geometryDirty)
        updateGeometries();
    if (rect.left() < area.left())
        horizontalScrollBar()->setValue(rect.left() + horizontalOffset() - area.left());
    else if (rect.right() > area.right())
        horizontalScrollBar()->setValue(horizontalOffset() +
                                        std::min(rect.left() - area.left(), rect.right() - area.right()));
    // Scrolls by the least that shows the item, whatever the hint asks. In a viewport 100 high, an
    // item from 90 to 129 moves up by 30. One from 20 to 149 does not fit, so it moves by 20 and
    // shows its top.
    if (rect.top() < area.top())
        verticalScrollBar()->setValue(rect.top() + verticalOffset() - area.top());
    else if (rect.bottom() > area.bottom())
        verticalScrollBar()->setValue(verticalOffset() + std::min(rect.top() - area.top(), rect.bottom() - area.bottom()));
    viewport()->update();
}

void TagsView::scrollContentsBy(int dx, int dy)
{
    // Has to come before the scroll: it shifts the area still waiting for a repaint along with the
    // pixels.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

// --- Keyboard navigation -----------------------------------------------------------------

QModelIndex TagsView::chipIndex(int group, int row) const
{
    const QAbstractItemModel* items = model();
    const QModelIndex parent = items->index(group, 0, QModelIndex());
    // Without the group, index() would answer a top-level row.
    return parent.isValid() ? items->index(row, 0, parent) : QModelIndex();
}

QModelIndex TagsView::lastChipOf(int group) const
{
    const QModelIndex parent = model()->index(group, 0, QModelIndex());
    // For an empty group the row asked for is -1, which yields an invalid index.
    return parent.isValid() ? chipIndex(group, model()->rowCount(parent) - 1) : QModelIndex();
}

int TagsView::firstRowOfLine(int group, int row) const
{
    // The row must exist in the cached layout; neither this function nor lastChipOfLine() checks
    // it.
    const QList<QRectF>& rects = m_groups[group].tagRects;
    const double top = rects[row].top();
    while (row > 0 && rects[row - 1].top() == top)
        --row;
    return row;
}

QModelIndex TagsView::lastChipOfLine(int group, int row) const
{
    const QList<QRectF>& rects = m_groups[group].tagRects;
    const double top = rects[row].top();
    while (row + 1 < rects.size() && rects[row + 1].top() == top)
        ++row;
    return chipIndex(group, row);
}

// Steps through chips only and crosses from group to group. An invalid result means no step, and
// the base view then keeps the current item.
QModelIndex TagsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    // Only a chip moves: from a header or from nowhere there is no step to take.
    if (!current.isValid() || !current.parent().isValid())
        return QModelIndex();
    ensureLayout();
    const QAbstractItemModel* items = model();
    const int g = current.parent().row();
    const int r = current.row();
    // The current item may be missing from the layout; the lookups below need both numbers in
    // range.
    if (g >= m_groups.size() || r >= m_groups[g].tagRects.size())
        return QModelIndex();
    const QList<QRectF>& rects = m_groups[g].tagRects;
    const int n = int(rects.size());
    const QRectF c = rects[r];
    const int groupCount = items->rowCount(QModelIndex());
    const bool hasPrevious = g > 0;
    const bool hasNext = g + 1 < groupCount && g + 1 < m_groups.size();
    const auto hit = [this](double x, double y) { return indexAtContent(QPointF(x, y), true); };

    switch (cursorAction) {
    case MoveUp:
        if (c.top() != rects.first().top()) {
            // Probes one chip height above the centre: a chip 20 high centred at 50 looks at 30,
            // in the line above.
            const QModelIndex above = hit(std::round(c.center().x()), std::round(c.center().y() - c.height()));
            // Beyond the end of the shorter line above: its last chip.
            return above.isValid() ? above : lastChipOfLine(g, firstRowOfLine(g, r) - 1);
        }
        // An empty group is not skipped: lastChipOf() finds nothing there and the cursor stays.
        if (!hasPrevious || m_groups[g - 1].tagRects.isEmpty())
            return hasPrevious ? lastChipOf(g - 1) : QModelIndex();
        {
            // Keeps the horizontal position and aims at the last line of the previous group.
            const QModelIndex above =
                hit(std::trunc(c.center().x()), std::trunc(m_groups[g - 1].tagRects.last().center().y()));
            return above.isValid() ? above : lastChipOf(g - 1);
        }
    case MoveDown:
        if (c.bottom() != rects.last().bottom()) {
            const QModelIndex below = hit(std::round(c.center().x()), std::round(c.center().y() + c.height()));
            if (below.isValid())
                return below;
            // On the last line this equals n. That line is reached here when the chip's height
            // differs from the last chip's, so that their bottoms do not match.
            const int nextLine = lastChipOfLine(g, r).row() + 1;
            return nextLine < n ? lastChipOfLine(g, nextLine) : lastChipOf(g);
        }
        if (!hasNext)
            return QModelIndex();
        if (m_groups[g + 1].tagRects.isEmpty())
            return lastChipOf(g + 1);
        {
            const QModelIndex below =
                hit(std::trunc(c.center().x()), std::trunc(m_groups[g + 1].tagRects.first().center().y()));
            // Beyond the end of the next group's first line: its last chip.
            return below.isValid() ? below : lastChipOfLine(g + 1, 0);
        }
    case MoveLeft:
    case MovePrevious:
        if (r > 0)
            return chipIndex(g, r - 1);
        // From a group's first chip the step goes to the last chip of the group before it.
        return hasPrevious ? lastChipOf(g - 1) : QModelIndex();
    case MoveRight:
    case MoveNext:
        if (r < n - 1)
            return chipIndex(g, r + 1);
        return hasNext ? chipIndex(g + 1, 0) : QModelIndex();
    case MoveHome:
        return chipIndex(0, 0);
    case MoveEnd:
        return lastChipOf(groupCount - 1);
    case MovePageUp:
        if (!hasPrevious)
            return QModelIndex();
        // A page is one group, and the row number is kept as far as it exists: from row 6 into a
        // group of 4 chips the cursor lands on row 3.
        return chipIndex(g - 1, std::min(r, int(m_groups[g - 1].tagRects.size()) - 1));
    case MovePageDown:
        if (!hasNext)
            return QModelIndex();
        return chipIndex(g + 1, std::min(r, int(m_groups[g + 1].tagRects.size()) - 1));
    }
    return QModelIndex();
}

void TagsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // A delegate that acts on a tag's Space or Select key (the simulation's tags) comes first.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && current.isValid() && taggingDelegate) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(current);
        // The call goes through the base type, where editorEvent() is public; the delegate's
        // override still runs.
        auto* delegate = static_cast<QAbstractItemDelegate*>(taggingDelegate);
        if (delegate->editorEvent(event, model(), option, current)) {
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Space && current.isValid() && current.parent().isValid()) {
        // Space on a chip counts as an activation and ends here, because the base view would use
        // the key for editing or selecting. A header's Space goes on to the base view.
        emit activated(current);
        event->accept();
        return;
    }
    // Left to the parent widget, for example a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// --- Mouse and focus ---------------------------------------------------------------------

void TagsView::mousePressEvent(QMouseEvent* event)
{
    QAbstractItemView::mousePressEvent(event);
    // With setSelection() empty, a press reaches the selection only through the current index. A
    // press beside all items passes an invalid index and so clears the current one.
    setCurrentIndex(indexAt(event->position().toPoint()));
}

void TagsView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The old item's exited signal goes out before the base class handles the move and reports the
    // new item as entered.
    if (index != m_hoverIndex) {
        if (m_hoverIndex.isValid())
            emit exited(m_hoverIndex);
        m_hoverIndex = index;
    }
    QAbstractItemView::mouseMoveEvent(event);
}

void TagsView::clearHover()
{
    if (!m_hoverIndex.isValid())
        return;
    const QModelIndex old = m_hoverIndex;
    // Cleared before the signal, so that a slot already finds the hover ended. A second leave
    // event, from the view after the viewport, then emits nothing.
    m_hoverIndex = QPersistentModelIndex();
    emit exited(old);
    viewport()->update();
}

void TagsView::leaveEvent(QEvent* event)
{
    clearHover();
    QAbstractItemView::leaveEvent(event);
}

bool TagsView::viewportEvent(QEvent* event)
{
    // The mouse can leave the viewport without leaving the view (onto a scroll bar).
    if (event->type() == QEvent::Leave)
        clearHover();
    return QAbstractItemView::viewportEvent(event);
}

void TagsView::focusInEvent(QFocusEvent* event)
{
    if (model() && !currentIndex().isValid()) {
        // Gives the keyboard a place to start, as moveCursor() takes no step without a current
        // chip. If the first group is empty the index is invalid and no item becomes current.
        const QModelIndex first = chipIndex(0, 0);
        setCurrentIndex(first);
        scrollTo(first);
    }
    QAbstractItemView::focusInEvent(event);
}

// --- Painting ----------------------------------------------------------------------------

void TagsView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QAbstractItemView::initViewItemOption(option);
    // Measuring and painting both take their option from here, so chips are sized with the font
    // they are drawn in. The metrics do not follow the font by themselves and are set with it.
    option->font = ZelvoStyle::subtitleFont();
    option->fontMetrics = QFontMetrics(option->font);
}

void TagsView::paintItem(QPainter& painter, QStyleOptionViewItem& option, const QModelIndex& index,
                         const QRectF& rect, bool focused) const
{
    const QRect r = rect.translated(-horizontalOffset(), -verticalOffset()).toRect();
    // Skips items above or below the viewport before the delegate is looked up.
    if (!r.isValid() || r.bottom() < 0 || r.y() > viewport()->height())
        return;
    QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    if (!delegate)
        return;
    // A copy for each item, so that the state flags set below do not carry over to the next one.
    QStyleOptionViewItem itemOption = option;
    itemOption.rect = r;
    const QItemSelectionModel* selection = selectionModel();
    if (selection && selection->isSelected(index))
        itemOption.state |= QStyle::State_Selected;
    if (focused && index == currentIndex())
        itemOption.state |= QStyle::State_HasFocus;
    if (index == m_hoverIndex)
        itemOption.state |= QStyle::State_MouseOver;
    delegate->paint(&painter, itemOption, index);
}

void TagsView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    ensureLayout();
    // Settled before the offsets are read below, because a smaller range can move a scroll bar's
    // value.
    if (m_geometryDirty)
        updateGeometries();
    const QAbstractItemModel* items = model();
    if (!items)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Either the view or its viewport may hold the focus; both show the current item as focused.
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QModelIndex root = rootIndex();
    const int top = verticalOffset();
    const int bottom = top + viewport()->height();
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        const QModelIndex groupIndex = items->index(int(g), 0, root);
        paintItem(painter, option, groupIndex, group.headerRect, focused);
        for (qsizetype row = 0; row < group.tagRects.size(); ++row) {
            const QRectF& rect = group.tagRects[row];
            // Chips lie in row order down the lines: no index is made for the lines out of sight.
            if (rect.bottom() < top)
                continue;
            if (rect.top() > bottom)
                break;
            paintItem(painter, option, items->index(int(row), 0, groupIndex), rect, focused);
        }
    }
}
