/*
 * Draws the calendar's grids of days and months and answers the pointer. A PageView forwards size
 * and pointer events to its Page, which maps points to cells; the subclass turns a pressed cell
 * into a selected date or month. A change of content marks the page dirty and asks for a repaint,
 * and the next paint rebuilds the list of labels and areas for the renderer. That list is written
 * in cell units, and the page's transform, shared with the renderer, scales it to pixels. The
 * transform must therefore be refreshed whenever size, margins, headers or week count change.
 */
#include "views/calendar/calendar_pages.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "model/date_mapper.h"
#include "views/abstract_renderer.h"
#include "views/view_transform.h"

namespace Scheduling::Calendar {

namespace calendar_pages_detail {

// Horizontally and vertically centred, as every text of a page is drawn.
constexpr Qt::Alignment kCentred = Qt::Alignment(132);

void addText(CellPaintList& content, const QString& text, const QPoint& cell, int kind)
{
    ViewLayout::Label label;
    label.text = QStaticText(text);
    label.alignment = kCentred;
    label.position = cell;
    label.kind = kind;
    content.labels.push_back(std::move(label));
}

void addRect(CellPaintList& content, const QRect& rect, int kind, int layer)
{
    // The rectangle counts cells, not pixels: QRect(3, 4, 4, 1) covers columns 3 to 6 of row 4.
    content.areas.push_back({rect, kind, layer});
}

// Months compared together with their years.
int monthNumber(const QDate& date)
{
    // January 2024 gives 24288 and December 2023 gives 24287, so neighbouring months differ by one
    // across a year's end too.
    return date.year() * 12 + date.month() - 1;
}

} // namespace calendar_pages_detail

using calendar_pages_detail::addRect;
using calendar_pages_detail::addText;

// A basic renderer is there from the start and setRenderer ignores null, so m_renderer is never
// null and paint uses it unchecked.
Page::Page(QObject* parent)
    : QObject(parent), m_transform(std::make_shared<ViewTransform>(1)), m_renderer(std::make_shared<BasicRenderer>())
{
    m_renderer->setViewTransform(m_transform);
}

Page::~Page() = default;

void Page::setSize(const QSize& size)
{
    // Stored before resized runs, because a subclass may call updateTransform from there, and that
    // reads m_size. The content need not be rebuilt for a new size, as only the scale of its cells
    // changes.
    m_size = size;
    m_transform->setViewportRect(QRect(QPoint(0, 0), size));
    resized(size);
    updateTransform();
}

QMargins Page::contentMargins() const
{
    return m_transform->contentMargins();
}

void Page::setContentMargins(int left, int top, int right, int bottom)
{
    if (m_transform->contentMargins() == QMargins(left, top, right, bottom))
        return;
    // The margins go into the transform first, since resized and updateTransform read them back
    // from it. A page may also count them in its minimum size.
    m_transform->setContentMargins(left, top, right, bottom);
    resized(m_size);
    updateTransform();
    emit minimumSizeChanged(minimumSize());
    markDirty();
}

void Page::setRenderer(std::shared_ptr<AbstractRenderer> renderer)
{
    if (!renderer)
        return;
    m_renderer = std::move(renderer);
    m_renderer->setViewTransform(m_transform);
    markDirty();
}

void Page::setHoverEnabled(bool enabled)
{
    if (enabled == m_hoverEnabled)
        return;
    m_hoverEnabled = enabled;
    clearHover();
}

void Page::clearHover()
{
    const bool had = m_hasHover;
    // m_hoveredCell keeps its last value, so it has a meaning only while m_hasHover is true.
    m_hasHover = false;
    if (had)
        markDirty();
}

void Page::markDirty()
{
    m_dirty = true;
    emit update(QRect());
}

void Page::updateTransform()
{
    const QPoint origin = m_transform->contentOrigin();
    const QMargins margins = m_transform->contentMargins();
    // Nothing to show before the view gives the page a size: a zero scale, which hits
    // no cell.
    const double width = std::max(0, m_size.width() - margins.right() - origin.x());
    const double height = std::max(0, m_size.height() - margins.bottom() - origin.y());
    QTransform scale;
    // Counts of zero are raised to one to avoid dividing by zero. A page 760 wide with its origin
    // at x = 50, a right margin of 10 and seven columns gets 700 / 7 = 100 pixels per column.
    scale.scale(width / std::max(1, columnCount()), height / std::max(1, rowCount()));
    m_transform->setTransform(scale);
}

std::optional<QPoint> Page::cellAtPoint(const QPointF& point) const
{
    // Before the page is laid out the transform cannot be inverted.
    if (!m_transform->toView().isInvertible() || m_transform->cellSize().isEmpty())
        return std::nullopt;
    // With the origin at (50, 30), columns of 100 and rows of 40 pixels, the point (260, 95)
    // becomes (2.1, 1.625), which is column 2, row 1.
    const QPointF logical = m_transform->fromView().map(point - QPointF(m_transform->contentOrigin()));
    // Floor and not a plain cast: half a column left of the grid is -0.5, which a cast would turn
    // into column 0, while floor gives -1 and the point is rejected.
    const QPoint cell(int(std::floor(logical.x())), int(std::floor(logical.y())));
    if (cell.x() < 0 || cell.x() > columnCount() - 1 || cell.y() < 0 || cell.y() > rowCount() - 1)
        return std::nullopt;
    return cell;
}

void Page::mouseMoveAt(const QPointF& point)
{
    if (!m_hoverEnabled)
        return;
    const std::optional<QPoint> cell = cellAtPoint(point);
    const bool hasHover = cell.has_value();
    const QPoint at = cell.value_or(QPoint());
    // Moves within one cell, or outside the grid while nothing is hovered, end here and cause no
    // rebuild.
    if (hasHover == m_hasHover && (!hasHover || at == m_hoveredCell))
        return;
    m_hasHover = hasHover;
    if (hasHover)
        m_hoveredCell = QPoint(at.x(), at.y());
    markDirty();
}

void Page::mousePressAt(const QPointF& point)
{
    if (const std::optional<QPoint> cell = cellAtPoint(point))
        activateCell(*cell);
}

void Page::paint(QPainter& painter, const QRect& rect)
{
    if (m_dirty) {
        m_content.clear();
        buildContent(m_content);
        m_dirty = false;
    }
    // One renderer may serve several pages: it draws through the transform of the page
    // it paints.
    if (m_renderer->viewTransform() != m_transform)
        m_renderer->setViewTransform(m_transform);
    m_renderer->paintLayout(painter, QRectF(QRect(QPoint(0, 0), m_size)), m_content);
    paintOverlay(*m_renderer, painter, rect);
}

PageView::PageView(Page* page, QWidget* parent) : QWidget(parent), m_page(page)
{
    connectPage();
}

void PageView::connectPage()
{
    if (!m_page)
        return;
    // Page::update and QWidget::setMinimumSize are both overloaded, so the connections must name
    // the overload they mean.
    connect(m_page, qOverload<const QRect&>(&Page::update), this, &PageView::onPageUpdate);
    connect(m_page, &Page::minimumSizeChanged, this, qOverload<const QSize&>(&QWidget::setMinimumSize));
}

void PageView::onPageUpdate(const QRect& region)
{
    if (region.isNull())
        QWidget::update();
    else
        QWidget::update(region);
}

void PageView::setPage(Page* page)
{
    if (page == m_page)
        return;
    if (m_page) {
        // Disconnected before its hover is cleared, so that the former page can no longer repaint
        // this view or change its minimum size.
        disconnect(m_page, nullptr, this, nullptr);
        m_page->clearHover();
    }
    m_page = page;
    connectPage();
    // A page shown again may have been laid out for another size meanwhile.
    if (m_page)
        m_page->setSize(size());
    QWidget::update();
}

void PageView::leaveEvent(QEvent* event)
{
    // No moves arrive once the pointer is outside, so the last cell would stay highlighted.
    if (m_page)
        m_page->clearHover();
    QWidget::leaveEvent(event);
}

// The base handler is not called, here or in mousePressEvent, so the event stays accepted and does
// not go on to the parent widget.
void PageView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_page)
        m_page->mouseMoveAt(event->position());
}

void PageView::mousePressEvent(QMouseEvent* event)
{
    if (m_page)
        m_page->mousePressAt(event->position());
}

void PageView::paintEvent(QPaintEvent* event)
{
    if (!m_page)
        return;
    QPainter painter(this);
    m_page->paint(painter, event->rect());
}

void PageView::resizeEvent(QResizeEvent* event)
{
    if (m_page)
        m_page->setSize(size());
    QWidget::resizeEvent(event);
}

void PageView::showEvent(QShowEvent* event)
{
    if (m_page)
        m_page->setSize(size());
    QWidget::showEvent(event);
}

HorizontalHeaderBuilder::HorizontalHeaderBuilder(const DateMapper& mapper) : m_firstDate(mapper.firstDate()) {}

QString HorizontalHeaderBuilder::label(int section) const
{
    const int first = m_firstDate.isValid() ? m_firstDate.dayOfWeek() : int(QLocale().firstDayOfWeek());
    // Qt counts weekdays from 1, Monday, to 7, Sunday. With a first day of 7, section 1 gives (7 -
    // 1 + 1) % 7 + 1 = 1, Monday.
    const int weekday = (first - 1 + section) % 7 + 1;
    switch (m_labelFormat) {
    case NoText: return QString();
    case FirstLetter: return QLocale().dayName(weekday, QLocale::LongFormat).left(1);
    case ShortName: return QLocale().dayName(weekday, QLocale::ShortFormat);
    default: return QLocale().dayName(weekday, QLocale::LongFormat);
    }
}

void HorizontalHeaderBuilder::addSections()
{
    const int count = std::max(1, m_columnCount);
    for (int i = 0; i < count; ++i) {
        ViewHeader::Section section;
        section.position = i;
        ViewHeader::Label text;
        text.text = QStaticText(label(i));
        text.alignment = calendar_pages_detail::kCentred;
        section.labels.push_back(std::move(text));
        m_header->addSection(section);
    }
}

void HorizontalHeaderBuilder::relabel()
{
    if (!m_header)
        return;
    auto& sections = m_header->sections();
    for (std::size_t i = 0; i < sections.size(); ++i)
        for (auto& text : sections[i].labels)
            text.text = QStaticText(label(int(i)));
    emit m_header->layoutChanged();
}

std::shared_ptr<ViewHeader> HorizontalHeaderBuilder::build()
{
    // An extent or column count set before this point was only stored; the new header takes both
    // over here.
    m_header = std::make_shared<ViewHeader>(1);
    m_header->setExtent(m_thickness);
    addSections();
    return m_header;
}

void HorizontalHeaderBuilder::setExtent(int thickness)
{
    if (thickness == m_thickness)
        return;
    m_thickness = thickness;
    if (m_header)
        m_header->setExtent(thickness);
}

void HorizontalHeaderBuilder::setLogicalSize(const QSize& size)
{
    // Only the width, the number of columns, matters: a change in the number of weeks leaves the
    // sections as they are.
    if (size.width() == m_columnCount)
        return;
    m_columnCount = size.width();
    if (!m_header)
        return;
    m_header->clear();
    addSections();
}

void HorizontalHeaderBuilder::setDateMapper(const DateMapper* mapper)
{
    const QDate first = mapper ? mapper->firstDate() : QDate();
    if (first == m_firstDate)
        return;
    m_firstDate = first;
    relabel();
}

void HorizontalHeaderBuilder::setLabelFormat(int format)
{
    if (format == m_labelFormat)
        return;
    m_labelFormat = format;
    // The texts are rewritten before the header is shown; for a header about to be hidden they are
    // left alone.
    if (format != NoText)
        relabel();
    if (m_header)
        m_header->setVisible(format != NoText);
}

DaysOfMonthPage::DaysOfMonthPage(std::shared_ptr<MonthAndYear> monthAndYear, DateSelection* selection, QObject* parent)
    : Page(parent), m_layout(std::move(monthAndYear)), m_selection(selection)
{
    auto builder = std::make_unique<HorizontalHeaderBuilder>(m_layout.dateMapper());
    // The pointer is taken before ownership moves to the header cache, and is kept for later calls
    // to the builder.
    m_headerBuilder = builder.get();
    setHeaderBuilder(std::move(builder));
    m_headerBuilder->setLogicalSize(m_layout.gridSize());
    connect(header(1), &ViewHeader::visibilityChanged, this, &DaysOfMonthPage::headersChanged);
    connect(&m_layout, &DaysLayout::layoutChanged, this, &DaysOfMonthPage::onLayoutChanged);
    if (m_selection)
        connect(m_selection, &DateSelection::selectedDateChanged, this, &DaysOfMonthPage::onSelectedDateChanged);
}

DaysOfMonthPage::~DaysOfMonthPage() = default;

QSize DaysOfMonthPage::minimumSize() const
{
    const QMargins margins = contentMargins();
    // A shown header counts as one more column or row. Cells of 20 by 15 pixels, six weeks, both
    // headers and no margins make 160 by 105.
    const int columns = header(2)->isVisible() ? 8 : 7;
    const int rows = header(1)->isVisible() ? m_layout.weekCount() + 1 : m_layout.weekCount();
    return QSize(margins.left() + margins.right() + m_minimumCellSize.width() * columns,
                 margins.top() + margins.bottom() + m_minimumCellSize.height() * rows);
}

void DaysOfMonthPage::buildContent(CellPaintList& content)
{
    content.clear();
    const QDate selected = m_selection ? m_selection->selectedDate() : QDate();
    const QDate today = QDate::currentDate();
    const MonthAndYear& shown = *m_layout.monthAndYear();
    const int shownMonth = shown.year() * 12 + int(shown.month());
    const int weeks = m_layout.weekCount();
    for (int row = 0; row < weeks; ++row) {
        const auto numbers = m_layout.dayNumbers(row);
        for (int column = 0; column < 7; ++column) {
            const QPoint cell(column, row);
            const QDate date = m_layout.dateAt(cell);
            int kind = OrdinaryDay;
            // The first match wins, so today under the pointer is a HoveredDay and a Saturday of
            // the next month is a LaterMonthDay. The validity check is needed because two null
            // dates compare equal: with nothing selected, a cell without a date would otherwise
            // count as selected.
            if (date.isValid() && date == selected)
                kind = SelectedDay;
            else if (hasHover() && cell == hoveredCell())
                kind = HoveredDay;
            else if (calendar_pages_detail::monthNumber(date) < shownMonth)
                kind = EarlierMonthDay;
            else if (calendar_pages_detail::monthNumber(date) > shownMonth)
                kind = LaterMonthDay;
            else if (date == today)
                kind = Today;
            else if (date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday)
                kind = WeekendDay;
            addText(content, QString::number(numbers[std::size_t(column)]), cell, kind);
        }
    }

    // With the first of the month in column 3, the area covers columns 0 to 2 of the first row; in
    // column 0 there is nothing to cover.
    const int firstDay = m_layout.firstDayIndex();
    if (firstDay % 7 != 0)
        addRect(content, QRect(0, 0, firstDay, 1), ViewLayout::EarlierMonthArea, 0);
    const int lastColumn = m_layout.lastDayColumn();
    const int lastRow = m_layout.lastDayRow();
    // For a last day in column 2 of row 4 and six weeks, the rest of the row is QRect(3, 4, 4, 1)
    // and the row below it QRect(0, 5, 7, 1).
    if (lastColumn < 6)
        addRect(content, QRect(lastColumn + 1, lastRow, 6 - lastColumn, 1), ViewLayout::LaterMonthArea, 0);
    if (lastRow < weeks - 1)
        addRect(content, QRect(0, lastRow + 1, 7, weeks - 1 - lastRow), ViewLayout::LaterMonthArea, 0);

    if (m_showToday) {
        const QPoint cell = m_layout.cellOf(today);
        if (cell.x() >= 0 && cell.y() >= 0)
            addRect(content, QRect(cell, QSize(1, 1)), ViewLayout::CurrentDayArea, 1);
    }
    // Unlike the text kinds, these areas do not exclude each other: a selected cell under the
    // pointer gets both. They use layer 1, apart from the month areas on layer 0.
    if (hasHover())
        addRect(content, QRect(hoveredCell(), QSize(1, 1)), ViewLayout::HoveredCellArea, 1);
    const QPoint selectedCell = m_layout.cellOf(selected);
    if (selectedCell.x() >= 0 && selectedCell.y() >= 0)
        addRect(content, QRect(selectedCell, QSize(1, 1)), SelectedCellArea, 1);
}

void DaysOfMonthPage::activateCell(const QPoint& cell)
{
    const QDate date = m_layout.dateAt(cell);
    // The new date comes back through selectedDateChanged to onSelectedDateChanged, which moves
    // the layout and repaints. Pressing the selected day again does nothing.
    if (m_selection && date != m_selection->selectedDate())
        m_selection->setSelectedDate(date);
}

void DaysOfMonthPage::resized(const QSize& size)
{
    const QMargins margins = contentMargins();
    const int width = std::max(0, size.width() - margins.left() - margins.right());
    const int height = std::max(0, size.height() - margins.top() - margins.bottom());
    // Each header gets the share of one extra column or row: without margins, 800 pixels give a
    // left header of 800 / 8 = 100, and the seven columns share the other 700 when it is shown.
    builder(2)->setExtent(width / (columnCount() + 1));
    builder(1)->setExtent(height / (rowCount() + 1));
    headersChanged();
}

void DaysOfMonthPage::paintOverlay(AbstractRenderer& renderer, QPainter& painter, const QRect&)
{
    // The headers are laid out on the whole page, not on the part being repainted, so
    // that a partial repaint draws them where they are.
    const QRect page(QPoint(0, 0), size());
    const QMargins margins = contentMargins();
    const ViewHeader* top = header(1);
    const ViewHeader* left = header(2);
    // Each header starts beyond the other one, so that its sections line up with the columns or
    // rows; a hidden header takes no room.
    const int topThickness = top->isVisible() ? top->extent() : 0;
    const int leftThickness = left->isVisible() ? left->extent() : 0;
    if (left->isVisible() && !left->sections().empty())
        renderer.paintHeader(painter, QRectF(page.adjusted(margins.left(), margins.top() + topThickness, 0, -margins.bottom())),
                             *left);
    if (top->isVisible() && !top->sections().empty())
        renderer.paintHeader(painter, QRectF(page.adjusted(margins.left() + leftThickness, margins.top(), -margins.right(), 0)),
                             *top);
}

void DaysOfMonthPage::headersChanged()
{
    const QSize extents = headerSize();
    // Must precede updateTransform, which reads the content origin from the transform.
    viewTransform()->setHeaderSize(extents.width(), extents.height());
    updateTransform();
    markDirty();
}

void DaysOfMonthPage::onLayoutChanged()
{
    m_headerBuilder->setLogicalSize(m_layout.gridSize());
    // The number of weeks is the row count, so the scale may have changed too.
    updateTransform();
    markDirty();
}

void DaysOfMonthPage::onSelectedDateChanged()
{
    if (m_selection)
        m_layout.setDate(m_selection->selectedDate());
    // Needed even within the same month, where only the highlight moves.
    markDirty();
}

void DaysOfMonthPage::setHeaderFormat(int format)
{
    m_headerBuilder->setLabelFormat(format);
    // Switching between two visible formats does not change the visibility, so the refresh is not
    // left to the visibilityChanged connection. Hiding or showing the header also takes a row from
    // the minimum size or adds one.
    headersChanged();
    emit minimumSizeChanged(minimumSize());
}

void DaysOfMonthPage::setMinimumCellSize(const QSize& size)
{
    if (size == m_minimumCellSize)
        return;
    m_minimumCellSize = size;
    emit minimumSizeChanged(minimumSize());
}

void DaysOfMonthPage::setShowToday(bool show)
{
    if (show == m_showToday)
        return;
    m_showToday = show;
    markDirty();
}

MonthsOfYearPage::MonthsOfYearPage(QLocale::FormatType monthNameFormat, QObject* parent)
    : Page(parent), m_monthNameFormat(monthNameFormat)
{
}

void MonthsOfYearPage::activateCell(const QPoint& cell)
{
    // Months count from 0 along the rows: cell (2, 1) is 2 + 4 * 1 = 6, July.
    setSelectedMonth(Korvel::Month(cell.x() + 4 * cell.y()));
}

void MonthsOfYearPage::setSelectedMonth(Korvel::Month month)
{
    // As unsigned, a negative value becomes very large, so one comparison catches both ends of the
    // range.
    if (unsigned(month) > 11u)
        return clearSelection();
    if (m_selectedMonth == month)
        return;
    m_selectedMonth = month;
    emit selectedMonthChanged();
    markDirty();
}

void MonthsOfYearPage::clearSelection()
{
    if (!m_selectedMonth)
        return;
    m_selectedMonth.reset();
    emit selectedMonthChanged();
    markDirty();
}

void MonthsOfYearPage::buildContent(CellPaintList& content)
{
    content.clear();
    const QLocale locale;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int month = column + 4 * row;
            const QPoint cell(column, row);
            int kind = OrdinaryMonth;
            if (m_selectedMonth && int(*m_selectedMonth) == month)
                kind = SelectedMonth;
            else if (hasHover() && cell == hoveredCell())
                kind = HoveredMonth;
            addText(content, locale.monthName(month + 1, m_monthNameFormat), cell, kind);
        }
    }
    if (hasHover())
        addRect(content, QRect(hoveredCell(), QSize(1, 1)), ViewLayout::HoveredCellArea, 0);
    // The reverse of activateCell: month 6 lies in column 6 % 4 = 2 and row 6 / 4 = 1.
    if (m_selectedMonth)
        addRect(content, QRect(int(*m_selectedMonth) % 4, int(*m_selectedMonth) / 4, 1, 1), SelectedCellArea, 0);
}

} // namespace Scheduling::Calendar
