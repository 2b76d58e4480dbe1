/*
 * Shows the rows of a flat model as a list in which neighbouring rows with equal data in the group
 * role form a group, with a header above each group once there are two or more. The layout is a
 * cache: m_groups, m_spans, m_contentSize and m_rowHeight are filled together by buildGroups and
 * thrown away when the model, the data, the role or the font changes. Scroll ranges, hit testing,
 * hover and painting all work from that cache, so code that reads it directly must call
 * ensureGroups first. Positions are computed in content pixels and shifted by the scroll offsets.
 */
#include "widgets/grouping_list_view.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include "korvel_widgets/painting/painting_utils.h"

GroupingListView::GroupingListView(QWidget* parent) : QAbstractItemView(parent)
{
    // The scroll bar values are used directly as pixel offsets by horizontalOffset and
    // verticalOffset, which holds only in this mode.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A scroll moves the rows under a pointer that stands still, unless the user is
    // dragging a scroll bar, where the pointer is not over the rows anyway.
    const auto followScroll = [this](int) {
        if (!horizontalScrollBar()->isSliderDown() && !verticalScrollBar()->isSliderDown())
            updateHoverFromCursor();
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, followScroll);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, followScroll);
}

GroupingListView::~GroupingListView() = default;

void GroupingListView::setGroupRole(int role)
{
    if (role == m_groupRole)
        return;
    m_groupRole = role;
    // A new role can split or join groups anywhere, so the whole layout is built again.
    reset();
}

const std::vector<GroupingListView::Group>& GroupingListView::groups() const
{
    // The reference returned is good only until the next invalidation, which destroys the vector
    // behind it.
    ensureGroups();
    return *m_groups;
}

QSize GroupingListView::contentSize() const
{
    ensureGroups();
    return m_contentSize;
}

bool GroupingListView::isGrouped() const
{
    // A single group gets neither header nor spacing, so the list then looks like a plain one.
    return groups().size() >= 2;
}

// --- the layout cache ----------------------------------------------------------------------

void GroupingListView::ensureGroups() const
{
    if (!m_groups)
        buildGroups();
}

void GroupingListView::buildGroups() const
{
    // The cache counts as built from here on, even when a return below leaves it empty; otherwise
    // ensureGroups would try again on every call.
    m_groups.emplace();
    m_spans.clear();
    m_contentSize = QSize(0, 0);
    m_rowHeight = 0;
    QAbstractItemModel* model = this->model();
    if (!model)
        return;
    const int rows = model->rowCount(QModelIndex());
    QAbstractItemDelegate* delegate = itemDelegate();
    if (rows <= 0 || !delegate)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // One hint, asked with an invalid index, sets the height of all rows. The delegate must
    // therefore cope with an index that has no data behind it.
    const QSize hint = delegate->sizeHint(option, QModelIndex());
    m_rowHeight = hint.height();

    QModelIndex first = model->index(0, 0, QModelIndex());
    QVariant value = model->data(first, m_groupRole);
    // m_groups and m_spans grow in step, so a position in one is valid for the other. The
    // persistent index gives the header its text, the plain numbers serve the geometry.
    m_groups->push_back({QPersistentModelIndex(first), 1});
    m_spans.push_back({0, 1});
    for (int row = 1; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, QModelIndex());
        QVariant rowValue = model->data(index, m_groupRole);
        // Only neighbours are compared. Rows with the values A, A, B, A make three groups,
        // starting at rows 0, 2 and 3, so the model has to be sorted by this role for each value
        // to have a single header.
        if (rowValue == value) {
            ++m_groups->back().rowCount;
            ++m_spans.back().rowCount;
            continue;
        }
        value = std::move(rowValue);
        m_groups->push_back({QPersistentModelIndex(index), 1});
        m_spans.push_back({row, 1});
    }
    const int groupCount = int(m_groups->size());
    // Five rows of 20 pixels in two groups, with headers of 16 and a gap of 6, need 100 + 32 + 6 =
    // 138 pixels; no gap follows the last group.
    int height = m_rowHeight * rows;
    if (groupCount >= 2)
        height += groupCount * m_headerHeight + (groupCount - 1) * gap();
    m_contentSize = QSize(hint.width(), height);
}

void GroupingListView::invalidateGroups()
{
    // The cache is dropped first, because updateGeometries builds it again at once; the hover
    // comes last, as it needs the new rows and scroll positions.
    m_groups.reset();
    m_spans.clear();
    updateGeometries();
    updateHoverFromCursor();
}

int GroupingListView::rowHeight() const
{
    ensureGroups();
    return m_rowHeight;
}

int GroupingListView::gap() const
{
    return int(std::ceil(Korvel::dpiScaled(6.0)));
}

int GroupingListView::groupSpacing() const
{
    return isGrouped() ? m_headerHeight + gap() : 0;
}

int GroupingListView::groupOfRow(int row) const
{
    ensureGroups();
    // This finds the first group that starts after the row; the one before it is the candidate.
    // With groups starting at 0, 2 and 3, row 2 stops at the third group and yields group 1.
    const auto after = std::upper_bound(m_spans.begin(), m_spans.end(), row,
                                        [](int r, const GroupSpan& span) { return r < span.firstRow; });
    if (after == m_spans.begin())
        return -1;
    const GroupSpan& span = *(after - 1);
    // A row past the end of the last group also gets this far, hence the check against the span's
    // end.
    return row < span.firstRow + span.rowCount ? int(after - 1 - m_spans.begin()) : -1;
}

// Gives the top of the group's header in content pixels. The group must be a valid position in
// m_spans. With rows of 20, a header of 16 and a gap of 6, group 1 starting at row 2 has its top
// at 1 * 22 + 2 * 20 = 62 and its first row at 78.
int GroupingListView::groupTop(int group, int height) const
{
    // Every group before this one adds its header, its rows and one gap.
    return group * groupSpacing() + m_spans[std::size_t(group)].firstRow * height;
}

// --- model changes -------------------------------------------------------------------------

void GroupingListView::setModel(QAbstractItemModel* model)
{
    // Without this, removals in the former model would go on invalidating the layout of the new
    // one.
    if (m_rowsRemoved)
        disconnect(m_rowsRemoved);
    // The old rows must not be painted or hit before the reset that follows.
    m_groups.reset();
    m_spans.clear();
    QAbstractItemView::setModel(model);
    if (model)
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            invalidateGroups();
            viewport()->update();
        });
}

void GroupingListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles)
{
    // Changed data may move a row into another group, so the layout is dropped whatever roles are
    // named.
    invalidateGroups();
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    viewport()->update();
}

void GroupingListView::reset()
{
    invalidateGroups();
    QAbstractItemView::reset();
    viewport()->update();
}

void GroupingListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    invalidateGroups();
    QAbstractItemView::rowsInserted(parent, start, end);
    viewport()->update();
}

void GroupingListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Nothing is painted or hit from rows about to go until rowsRemoved rebuilds.
    if (m_groups) {
        // The vector is emptied but the optional stays set. A reset here would let ensureGroups
        // build again from the model, which still holds the rows about to go.
        m_groups->clear();
        m_spans.clear();
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

bool GroupingListView::event(QEvent* event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange) {
        // Header and row heights follow the font, so the cached layout is void as soon as the font
        // or style is settled anew.
        m_headerHeight = int(std::ceil(QFontMetricsF(font()).height()));
        m_groups.reset();
        m_spans.clear();
        updateGeometries();
        // The rows moved under a pointer that stands still.
        updateHoverFromCursor();
    }
    return QAbstractItemView::event(event);
}

// --- geometry ------------------------------------------------------------------------------

void GroupingListView::updateGeometries()
{
    // The row height and content size read below come from the cache, so it has to be there first.
    ensureGroups();
    QAbstractItemView::updateGeometries();
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    QAbstractItemModel* model = this->model();
    if (geometry().isEmpty() || !model || model->rowCount(rootIndex()) == 0 || model->columnCount(rootIndex()) == 0) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
        return;
    }
    horizontal->setSingleStep(m_rowHeight);
    vertical->setSingleStep(m_rowHeight);
    horizontal->setPageStep(viewport()->width());
    vertical->setPageStep(viewport()->height());

    // This is the room there would be with no scroll bars; each direction then gives up the space
    // the other direction's bar would take.
    const QSize available = contentsRect().marginsRemoved(viewportMargins()).size();
    const bool bothAsNeeded = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                              && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    int availableWidth = available.width();
    if (m_contentSize.height() > available.height())
        availableWidth -= vertical->sizeHint().width();
    // With both bars shown as needed, content 300 wide and 138 high in a space of 310 by 100 needs
    // the vertical bar. If that is 17 wide, 293 pixels remain, so a horizontal range is needed
    // too. Content that fits gets 0.
    const int horizontalMaximum = !bothAsNeeded || m_contentSize.width() > availableWidth
                                      ? m_contentSize.width() - viewport()->width()
                                      : 0;
    int availableHeight = available.height();
    if (m_contentSize.width() > available.width())
        availableHeight -= horizontal->sizeHint().height();
    const int verticalMaximum = !bothAsNeeded || m_contentSize.height() > availableHeight
                                    ? m_contentSize.height() - viewport()->height()
                                    : 0;
    // Under the other policies the difference is taken even when the content is smaller than the
    // viewport, so it can be negative here.
    horizontal->setRange(0, std::max(0, horizontalMaximum));
    vertical->setRange(0, std::max(0, verticalMaximum));
}

QRect GroupingListView::itemRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return QRect();
    // The group is also -1 while rows are being removed, when the spans are empty, and the row
    // then has no rectangle.
    const int group = groupOfRow(index.row());
    if (group < 0 || !itemDelegate())
        return QRect();
    // The rows are equally tall: the height the groups were laid out with, rather than
    // the delegate's answer per row, which measures the row's texts each time.
    const int height = m_rowHeight;
    const int header = isGrouped() ? m_headerHeight : 0;
    const GroupSpan& span = m_spans[std::size_t(group)];
    // With the heights used at groupTop, row 3, the second of group 1, starts at 62 + 16 + 20 =
    // 98.
    const int top = groupTop(group, height) + header + (index.row() - span.firstRow) * height;
    return QRect(0, top, viewport()->width(), height);
}

QRect GroupingListView::visualRect(const QModelIndex& index) const
{
    const QRect rect = itemRect(index);
    if (!rect.isValid())
        return rect;
    // itemRect answers in content pixels; the scroll offsets turn that into viewport coordinates.
    return rect.translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex GroupingListView::indexAt(const QPoint& point) const
{
    ensureGroups();
    QAbstractItemModel* model = this->model();
    if (!model || m_spans.empty() || m_rowHeight <= 0)
        return QModelIndex();
    const int y = point.y() + verticalOffset();
    // The last group whose header starts at or above the point.
    const auto after = std::upper_bound(m_spans.begin(), m_spans.end(), y, [this](int at, const GroupSpan& span) {
        // A span does not store its own number, so it is worked out from its address. That relies
        // on the search passing references into m_spans, not copies.
        return at < groupTop(int(&span - m_spans.data()), m_rowHeight);
    });
    if (after == m_spans.begin())
        return QModelIndex();
    const int group = int(after - 1 - m_spans.begin());
    const GroupSpan& span = m_spans[std::size_t(group)];
    const int header = isGrouped() ? m_headerHeight : 0;
    // With group tops at 0 and 62, y = 70 gives 70 - 62 - 16 = -8, on the header; y = 58 gives 42
    // in group 0, past its two rows of 20; y = 100 gives 22, and 22 / 20 = 1 leads to row 3.
    const int inRows = y - groupTop(group, m_rowHeight) - header;
    // On the header, or in the gap below the group's rows.
    if (inRows < 0 || inRows >= span.rowCount * m_rowHeight)
        return QModelIndex();
    return model->index(span.firstRow + inRows / m_rowHeight, 0, QModelIndex());
}

int GroupingListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int GroupingListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool GroupingListView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

// The base class requires this method; being empty, it leaves the list where it is when the
// current row changes.
void GroupingListView::scrollTo(const QModelIndex&, ScrollHint) {}

QModelIndex GroupingListView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return QModelIndex();
}

// --- selection -----------------------------------------------------------------------------

void GroupingListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    // Only a click selects, and only an enabled row; a rubber band selects nothing.
    QItemSelection selected;
    if (rect.width() == 1 && rect.height() == 1) {
        const QModelIndex index = indexAt(rect.topLeft());
        if (index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled))
            selected.select(index, index);
    }
    // The selection is applied even when it is empty, so with a command that clears, a rectangle
    // that hits no enabled row leaves nothing selected.
    selection->select(selected, command);
}

QRegion GroupingListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    QAbstractItemModel* model = this->model();
    if (!model)
        return region;
    const QRect visible = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent().isValid())
            continue;
        const QRect top = visualRect(model->index(range.top(), 0, QModelIndex()));
        const QRect bottom = visualRect(model->index(range.bottom(), 0, QModelIndex()));
        // One rectangle reaches from the first row to the last, so a range across groups also
        // covers the headers and gaps in between.
        const QRect rect(top.topLeft(), bottom.bottomRight());
        if (rect.intersects(visible))
            region += rect;
    }
    return region;
}

// --- hover ---------------------------------------------------------------------------------

void GroupingListView::setHoverIndex(const QPersistentModelIndex& index)
{
    if (index == m_hoverIndex)
        return;
    // Both the row left and the row entered need a repaint. update only schedules it, so the
    // painting already finds the new m_hoverIndex.
    if (m_hoverIndex.isValid())
        update(m_hoverIndex);
    if (index.isValid())
        update(index);
    m_hoverIndex = index;
}

void GroupingListView::updateHoverFromCursor()
{
    const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
    // With the pointer outside the viewport the hover stays as it is; the leave events clear it.
    if (viewport()->rect().contains(position))
        setHoverIndex(indexAt(position));
}

bool GroupingListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
    case QEvent::HoverLeave:
        setHoverIndex(QPersistentModelIndex());
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHoverIndex(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void GroupingListView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseMoveEvent(event);
    setHoverIndex(indexAt(event->position().toPoint()));
}

// --- painting ------------------------------------------------------------------------------

void GroupingListView::paintEvent(QPaintEvent* event)
{
    ensureGroups();
    QAbstractItemModel* model = this->model();
    QAbstractItemDelegate* delegate = itemDelegate();
    if (m_groups->empty() || !model || !delegate)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The option is shared by all rows, so each one starts again from this state and does not
    // inherit the selection or focus of the row before.
    const QStyle::State viewState = option.state;
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selection = selectionModel();
    const bool focusMark = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool grouped = isGrouped();
    const int header = grouped ? m_headerHeight : 0;

    // Rows outside the damaged band are not visited, so a repaint costs what is shown,
    // not what the list holds.
    const int bandTop = event->rect().top() + verticalOffset();
    const int bandBottom = event->rect().bottom() + verticalOffset();
    for (std::size_t group = 0; group < m_spans.size(); ++group) {
        const GroupSpan& span = m_spans[group];
        const int rowsTop = groupTop(int(group), m_rowHeight) + header;
        // Groups lie from top to bottom, so none after this one can reach the band.
        if (rowsTop > bandBottom)
            break;
        // The check of the height also protects the divisions below.
        if (m_rowHeight <= 0 || rowsTop + span.rowCount * m_rowHeight <= bandTop)
            continue;
        // For a band from 100 to 120 and group 1 with its three rows starting at 78, the first is
        // 2 + 22 / 20 = 3 and the end is 2 + 42 / 20 + 1 = 5, so rows 3 and 4 are painted.
        const int firstRow = span.firstRow + std::max(0, (bandTop - rowsTop) / m_rowHeight);
        const int endRow = std::min(span.firstRow + span.rowCount, span.firstRow + (bandBottom - rowsTop) / m_rowHeight + 1);
        for (int row = firstRow; row < endRow; ++row) {
            const QModelIndex index = model->index(row, 0, QModelIndex());
            option.rect = visualRect(index);
            option.state = viewState;
            if (selection && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (viewState & QStyle::State_Enabled) {
                if (model->flags(index) & Qt::ItemIsEnabled) {
                    // The palette is not restored at the top of the loop, so an enabled row has to
                    // set it back after a disabled one.
                    option.palette.setCurrentColorGroup(QPalette::Active);
                } else {
                    option.state &= ~QStyle::State_Enabled;
                    option.palette.setCurrentColorGroup(QPalette::Disabled);
                }
            }
            if (focusMark && index == current) {
                option.state |= QStyle::State_HasFocus;
                if (state() == EditingState)
                    option.state |= QStyle::State_Editing;
            }
            option.state.setFlag(QStyle::State_MouseOver, index == m_hoverIndex);
            // This state tells the delegate that the rows are shown under group headers.
            option.state.setFlag(QStyle::State_Sibling, grouped);
            delegate->paint(&painter, option, index);
        }
    }
    if (grouped)
        paintGroupHeaders(painter);
}

void GroupingListView::paintGroupHeaders(QPainter& painter)
{
    const QFontMetricsF metrics(painter.font());
    const int limit = contentsRect().marginsRemoved(viewportMargins()).height();
    const int scrolled = verticalOffset();
    for (std::size_t group = 0; group < m_groups->size(); ++group) {
        // Headers wholly above the viewport are passed over without asking the delegate.
        if (groupTop(int(group), m_rowHeight) + m_headerHeight - scrolled < 0)
            continue;
        const QPersistentModelIndex& first = (*m_groups)[group].firstIndex;
        const QRect row = visualRect(first);
        const QRectF rect(0, row.top() - m_headerHeight, row.width(), m_headerHeight);
        if (rect.bottom() < 0)
            continue;
        if (rect.top() >= limit)
            break;
        // All rows of a group have equal data in this role, so the first one can speak for the
        // group.
        const QString text = first.data(m_groupRole).toString();
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, rect.width()));
    }
}
