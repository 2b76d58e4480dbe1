/*
 * Turns a logical grid of cells into a scrolled, zoomed widget. The scroll bars, the zoom
 * controller and the header sizes feed updateScrollBars and updateTransform, which store one
 * matrix in a transform shared with the renderer, the mouse handler and the geometry helpers.
 * Changes to items, dates or lanes mark the layout dirty, and the next paint event rebuilds it
 * before drawing. Mouse input goes to the exchangeable mouse handler, while zooming is routed
 * through the controller and comes back by its signals. A concrete view has to call relayout once
 * it is constructed, because the logical size comes from a virtual method.
 */
#include "views/abstract_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include "model/date_mapper.h"
#include "os/failed_check.h"
#include "views/abstract_renderer.h"
#include "views/mouse_handler.h"
#include "views/view_geometry.h"
#include "views/view_transform.h"

namespace Scheduling {

namespace abstract_view_detail {

// Rounds to the nearest int but clamps first, since std::lround followed by a narrowing cast gives
// no usable result for values outside the range. So 2.5 becomes 3 and 1e12 becomes INT_MAX, which
// keeps a hugely zoomed content size from turning into a negative scroll range.
int saturated(double value)
{
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(std::lround(value));
}

} // namespace abstract_view_detail

using abstract_view_detail::saturated;

// The mapper, mouse handler and renderer start as simple stand-by objects, so the other methods
// can use them without null checks. The transform has to exist before the two geometry objects,
// which are built from it.
AbstractView::AbstractView(int orientation, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_dateMapper(std::make_unique<NullDateMapper>()),
      m_transform(std::make_shared<ViewTransform>(orientation)),
      m_mouseHandler(std::make_unique<NullMouseHandler>()),
      m_selection(std::make_shared<SelectionHandler>()),
      m_itemGeometry(std::make_shared<Views::ItemGeometry>(m_transform, this)),
      m_guideGeometry(std::make_shared<Views::GuideGeometry>(m_transform, this)),
      m_renderer(std::make_unique<BasicRenderer>())
{
    m_selection->setGuides(this);
    m_layout.clear();
    m_layoutDirty = true;
    m_renderer->setViewTransform(m_transform);
    // Only the collaborators are handed over here. m_wired is still false, so the pure virtual
    // logicalSize is not called from the constructor.
    wireMouseHandler();

    MouseAreaGuideCache* guides = guideCache();
    connect(guides, &MouseAreaGuideCache::guideAdded, this, [this] { viewport()->update(); });
    connect(guides, &MouseAreaGuideCache::visibilityChanged, this, [this] { viewport()->update(); });
    connect(guides, &MouseAreaGuideCache::stateChanged, this, [this] { viewport()->update(); });
    // A removed guide must not stay selected. The selection's signals are blocked meanwhile, so
    // deselecting it does not send selectionChanged to listeners; the repaint below happens either
    // way.
    connect(guides, &MouseAreaGuideCache::guideRemoved, this, [this](int id) {
        if (m_selection->selectedGuide() == id) {
            const QSignalBlocker blocker(m_selection.get());
            m_selection->deselectGuide();
        }
        viewport()->update();
    });
    connect(guides, &MouseAreaGuideCache::positionChanged, this, &AbstractView::onGuidePositionChanged);
    // Scrolling works entirely through these two connections: the scroll offset is part of the
    // transform, so a new value means a new matrix and a full repaint.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateTransform(); viewport()->update(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateTransform(); viewport()->update(); });
    connect(m_selection.get(), &SelectionHandler::selectionChanged, this, &AbstractView::onSelectionChanged);
    m_renderer->setPalette(palette());
    // Without tracking, moves would arrive only while a button is held, and the cursor shape could
    // not follow the pointer.
    viewport()->setMouseTracking(true);
}

// The controller is not owned and may live on, so its connections are cut if it still exists. The
// selection drops its items while the item cache, a base class destroyed later, still holds them.
AbstractView::~AbstractView()
{
    if (m_zoomController)
        disconnect(m_zoomController, nullptr, this, nullptr);
    m_selection->forgetItems();
    m_renderer.reset();
}

// Hands the current handler everything it shares with the view. It runs for the first handler in
// the constructor and again for each replacement, so a new collaborator of the handler belongs
// here.
void AbstractView::wireMouseHandler()
{
    m_mouseHandler->setSelectionHandler(m_selection);
    m_mouseHandler->setCoordinateMapper(this);
    m_mouseHandler->setViewTransform(m_transform);
    m_mouseHandler->setItemGeometry(m_itemGeometry);
    m_mouseHandler->setGuideGeometry(m_guideGeometry);
    // The logical size is the concrete view's: unknown while the base is being built.
    if (m_wired)
        m_mouseHandler->setLayout(logicalSize(), m_transform->orientation());
}

// The header builders are given a raw pointer to the mapper, so they have to receive the new one
// whenever the owned mapper is exchanged. A null mapper is not accepted.
void AbstractView::setDateMapper(std::unique_ptr<DateMapper> mapper)
{
    KORVEL_ASSERT(mapper);
    m_dateMapper = std::move(mapper);
    giveBuildersDateMapper();
}

void AbstractView::giveBuildersDateMapper()
{
    builder(1)->setDateMapper(m_dateMapper.get());
    builder(2)->setDateMapper(m_dateMapper.get());
}

void AbstractView::giveBuildersContentSize()
{
    const QSizeF size = scaledContentSize();
    builder(1)->setContentSize(size);
    builder(2)->setContentSize(size);
}

// After the swap the old handler sits in the parameter and lives until the call ends, so it is
// destroyed only after the new one is fully wired.
void AbstractView::setMouseHandler(std::unique_ptr<MouseHandler> handler)
{
    KORVEL_ASSERT(handler);
    std::swap(m_mouseHandler, handler);
    wireMouseHandler();
}

// Null leaves the present renderer in place, so m_renderer stays usable. A new renderer knows
// neither transform nor palette and gets both before the next paint.
void AbstractView::setRenderer(std::unique_ptr<AbstractRenderer> renderer)
{
    if (!renderer)
        return;
    m_renderer = std::move(renderer);
    m_renderer->setViewTransform(m_transform);
    m_renderer->setPalette(palette());
    viewport()->update();
}

// Setting the same controller again returns early, since a second round of connects would run each
// slot twice. Null detaches the view, and zoomFactor then reports 1 on both axes.
void AbstractView::setZoomController(PlanTransformController* controller)
{
    if (controller == m_zoomController)
        return;
    if (m_zoomController)
        disconnect(m_zoomController, nullptr, this, nullptr);
    m_zoomController = controller;
    if (!controller)
        return;
    connect(controller, &PlanTransformController::zoomLevelChanged, this, [this] { onZoomLevelChanged(); });
    connect(controller, &PlanTransformController::centerChanged, this, [this](QPointF centre) { centreOn(centre); });
}

void AbstractView::setRowHeight(double height)
{
    if (height == m_itemSize.height())
        return;
    m_itemSize.setHeight(height);
    updateScrollBars();
}

void AbstractView::setItemMargins(int left, int top, int right, int bottom)
{
    m_transform->setItemMargins(left, top, right, bottom);
    relayoutAfterLaneChange();
}

void AbstractView::setLaneSpacing(int spacing)
{
    m_transform->setLaneSpacing(spacing);
    relayoutAfterLaneChange();
}

// With fixed lanes on a scrollable lane axis, margins and spacing are part of the content size, so
// the scroll ranges must be computed again. Otherwise a repaint is enough, and an empty view does
// not even need that.
void AbstractView::relayoutAfterLaneChange()
{
    if (fixedLanesDecideContent() && laneAxisCanScroll()) {
        updateScrollBars();
        fitLanes();
    } else if (!isEmpty()) {
        viewport()->update();
    }
}

// The scroll ranges matter only when there are items and the lane axis scrolls, but fitLanes runs
// in every case because the number of lanes that fit depends on the extent even in an empty view.
void AbstractView::setFixedLaneExtent(int extent)
{
    m_transform->setFixedLaneExtent(extent);
    if (!isEmpty() && laneAxisCanScroll())
        updateScrollBars();
    fitLanes();
}

// Press, double click, release, move and leave are dropped while the flag is set. A gesture begun
// before that may have missed its release, so it is cancelled when input is accepted again.
void AbstractView::setInputIgnored(bool ignored)
{
    m_inputIgnored = ignored;
    if (!ignored)
        m_mouseHandler->cancel();
}

// One instance can yield several items; relayout relies on just one of them showing the start.
void AbstractView::addInstance(const Instance& instance)
{
    addItems(itemsForInstance(instance));
}

// Selection and mouse handler let go of the items before clear removes them. The cursor is
// refreshed by hand because no mouse move need follow.
void AbstractView::clearItems()
{
    m_selection->clear();
    m_mouseHandler->cancel();
    viewport()->setCursor(m_mouseHandler->cursorShape());
    clear();
    // Under a lane limit the overflow areas follow from the items, so the background layout is
    // stale as well.
    if (m_transform->lanesLimited())
        m_layoutDirty = true;
    viewport()->update();
    if (fixedLanesDecideContent())
        updateScrollBars();
}

// The largest lane count enters contentSize when lanes have a fixed extent, so changed items can
// change the scroll ranges too.
void AbstractView::itemsChanged()
{
    if (fixedLanesDecideContent())
        updateScrollBars();
    if (m_transform->lanesLimited())
        m_layoutDirty = true;
    viewport()->update();
}

void AbstractView::selectInstances(const std::set<Instance>& instances)
{
    m_selection->setItemsSelected(itemsOf(instances), SelectionHandler::Select | SelectionHandler::ClearFirst);
}

// Several selected items of one instance collapse into one entry of the set, and items without an
// instance are skipped.
std::set<Instance> AbstractView::selectedInstances() const
{
    std::set<Instance> instances;
    for (const Views::Item* item : m_selection->selectedItems())
        if (item->instance)
            instances.insert(*item->instance);
    return instances;
}

// Empty unless the number of lanes is limited; otherwise one area for each rectangle the item
// cache reports as crowded for the number of lanes that fit.
std::vector<ViewLayout::Area> AbstractView::overflowAreas() const
{
    std::vector<ViewLayout::Area> areas;
    if (!m_transform->lanesLimited())
        return areas;
    for (const QRect& run : crowdedRects(m_transform->lanesThatFit()))
        areas.push_back({run, ViewLayout::OverflowArea, 0});
    return areas;
}

// The mapper decides whether the shown range moves, by the rule chosen with periodRule. Range and
// current date are handled apart: choosing another day inside the shown range leaves the mapper
// still but changes m_currentDate, so the layout is rebuilt without dateRangeChanged being called.
void AbstractView::applyDate(const QDate& date, bool periodRule)
{
    const bool moved = periodRule ? m_dateMapper->setPeriodDate(date) : m_dateMapper->setDate(date);
    if (moved) {
        // The concrete view adapts to the new range first; the builders are then given the mapper
        // again, although the pointer is the same, because its dates have changed.
        dateRangeChanged(date);
        giveBuildersDateMapper();
    }
    if (date != m_currentDate) {
        m_currentDate = date;
        m_layoutDirty = true;
        viewport()->update();
        update();
    }
}

void AbstractView::setCurrentDate(const QDate& date)
{
    applyDate(date, true);
}

void AbstractView::showDate(const QDate& date)
{
    applyDate(date, false);
}

QDate AbstractView::firstVisibleDate() const
{
    return m_dateMapper ? m_dateMapper->firstDate() : QDate();
}

QDate AbstractView::lastVisibleDate() const
{
    return m_dateMapper ? m_dateMapper->lastDate() : QDate();
}

// Brings everything in line with the concrete view's present logical size. The first call also
// sets m_wired, from which point a newly set mouse handler receives the layout at once.
void AbstractView::relayout()
{
    m_wired = true;
    updateScrollBars();
    fitLanes();
    const Views::ItemLayout layout = itemLayout();
    // The qualified call reads the grid the cache holds now, while the plain itemLayout above is
    // this class's virtual and tells which grid the view wants.
    const Views::ItemLayout& current = Views::ItemCache::itemLayout();
    if (layout.size != current.size || layout.orientation != current.orientation || layout.count != current.count) {
        // Re-shaping the grid deletes the items: place the instances again on the new grid.
        std::vector<Instance> shown;
        // An instance spread over several items is collected only through the item that shows its
        // start, so it is added again once. The instances are copied because the items are about
        // to go.
        for (const auto& item : items())
            if (item->instance && item->showsStart())
                shown.push_back(*item->instance);
        // The selection must drop its item pointers before the next call deletes what they point
        // to.
        m_selection->forgetItems();
        setItemLayout(layout);
        for (const Instance& instance : shown)
            addInstance(instance);
    }
    m_layoutDirty = true;
    viewport()->update();
    m_mouseHandler->setLayout(logicalSize(), m_transform->orientation());
    builder(1)->setLogicalSize(logicalSize());
    builder(2)->setLogicalSize(logicalSize());
}

void AbstractView::invalidateLayout()
{
    // Only the flag is set here, so several invalidations before a paint cost a single rebuild.
    m_layoutDirty = true;
    viewport()->update();
}

// Geometry.

QSize AbstractView::visibleSize() const
{
    return viewport()->size() - headerSize();
}

bool AbstractView::fixedLanesDecideContent() const
{
    return m_transform->isLaneStretchingOff();
}

bool AbstractView::laneAxisCanScroll() const
{
    // Lanes lie across the time axis: along the width when time runs down.
    const Qt::ScrollBarPolicy policy = m_transform->orientation() == 2 ? horizontalScrollBarPolicy() : verticalScrollBarPolicy();
    return policy != Qt::ScrollBarAlwaysOff;
}

// Works out each axis alone, in three cases: an axis without a scroll bar takes the visible
// extent, the lane axis with fixed lanes takes what the fullest cell needs, and the rest is cell
// size times cell count.
QSizeF AbstractView::contentSize() const
{
    const QSize logical = logicalSize();
    const QSize visible = visibleSize();
    const bool lanesAlongWidth = m_transform->orientation() == 2;
    auto fittedExtent = [&](bool width) {
        const QMarginsF margins = m_transform->scaledMargins();
        const double across = width ? margins.left() + margins.right() : margins.top() + margins.bottom();
        const double spacing = m_transform->scaledLaneSpacing();
        // N lanes have N - 1 gaps, hence one spacing is taken off. With extent 20, spacing 2,
        // margins of 4 on both sides and 3 lanes this gives 22 * 3 + 8 - 2 = 72. With no lanes and
        // a spacing wider than the margins the sum would be negative, so it stops at 0.
        return std::max(0.0, (m_transform->scaledLaneExtent() + spacing) * largestLaneCount() + across - spacing);
    };
    QSizeF size;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        size.setWidth(visible.width());
    else if (fixedLanesDecideContent() && lanesAlongWidth)
        size.setWidth(fittedExtent(true));
    else
        size.setWidth(m_itemSize.width() * logical.width());
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        size.setHeight(visible.height());
    else if (fixedLanesDecideContent() && !lanesAlongWidth)
        size.setHeight(fittedExtent(false));
    else
        size.setHeight(m_itemSize.height() * logical.height());
    return size;
}

// The controller counts in percent, so 150 becomes 1.5. An axis whose scroll bar is always off
// keeps 1, because its content is tied to the visible extent.
QSizeF AbstractView::zoomFactor() const
{
    if (!m_zoomController)
        return QSizeF(1, 1);
    const double zoom = m_zoomController->zoom() / 100.0;
    return QSizeF(horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 1 : zoom,
                  verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 1 : zoom);
}

QSizeF AbstractView::scaledContentSize() const
{
    const QSizeF content = contentSize();
    const QSizeF zoom = zoomFactor();
    return QSizeF(content.width() * zoom.width(), content.height() * zoom.height());
}

// A third of the concrete view's scroll step, in pixels at zoom 100 %: 3 rows of 20 pixels give
// 20. The lower bound of 1 also keeps setZoomLimits from dividing by zero.
QSize AbstractView::singleStep() const
{
    const QSize step = scrollStep();
    return QSize(std::max(1, int(std::lround(step.width() * m_itemSize.width() / 3))),
                 std::max(1, int(std::lround(step.height() * m_itemSize.height() / 3))));
}

// The headers cover part of the viewport, so they add to the range. A scaled height of 1000 in a
// viewport of 400 with a header of 40 leaves 360 visible and gives a range of 0 to 640.
void AbstractView::updateScrollBars()
{
    const QSizeF scaled = scaledContentSize();
    const QSizeF zoom = zoomFactor();
    const QSize step = singleStep();
    const QSize viewportSize = viewport()->size();
    const QSize header = headerSize();
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        horizontalScrollBar()->setPageStep(viewportSize.width());
        horizontalScrollBar()->setRange(0, std::max(0, saturated(scaled.width() - viewportSize.width() + header.width())));
        horizontalScrollBar()->setSingleStep(saturated(zoom.width() * step.width()));
    } else {
        // An empty range is also what tells updateTransform to stretch the cells over the visible
        // extent.
        horizontalScrollBar()->setRange(0, 0);
    }
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
        verticalScrollBar()->setPageStep(viewportSize.height());
        verticalScrollBar()->setRange(0, std::max(0, saturated(scaled.height() - viewportSize.height() + header.height())));
        verticalScrollBar()->setSingleStep(saturated(zoom.height() * step.height()));
    } else {
        verticalScrollBar()->setRange(0, 0);
    }
    // A changed range moves the value, and so triggers the connected slot, only if the old value
    // no longer fits. The explicit call covers the other cases and sees both bars in their final
    // state.
    updateTransform();
    viewport()->update();
}

// Finds the pixels per cell on each axis and adds the scroll offset. It reads the scroll ranges,
// so these must be up to date; the logical size must not be empty because it is divided by.
void AbstractView::updateTransform()
{
    const QSize logicalSize = this->logicalSize();
    KORVEL_ASSERT(!logicalSize.isEmpty());
    const QSize visible = visibleSize();
    const QSizeF zoom = zoomFactor();
    const bool lanesAlongWidth = m_transform->orientation() == 2;
    const QScrollBar* h = horizontalScrollBar();
    const QScrollBar* v = verticalScrollBar();
    const QSizeF content = contentSize();
    double horizontal;
    // Nothing to scroll means the cells share the visible extent: 700 pixels over 7 columns are
    // 100 each, even if the content alone would be narrower.
    if (h->minimum() >= h->maximum())
        horizontal = double(visible.width()) / logicalSize.width();
    else if (fixedLanesDecideContent() && lanesAlongWidth)
        horizontal = content.width() / logicalSize.width();
    else
        horizontal = m_itemSize.width() * zoom.width();
    double vertical;
    if (v->minimum() >= v->maximum())
        vertical = double(visible.height()) / logicalSize.height();
    else if (fixedLanesDecideContent() && !lanesAlongWidth)
        vertical = content.height() / logicalSize.height();
    else
        vertical = m_itemSize.height() * zoom.height();
    // A tiny positive scale keeps the matrix invertible and the division by it below valid when
    // the visible area has shrunk to nothing.
    if (horizontal <= 0)
        horizontal = 1e-9;
    if (vertical <= 0)
        vertical = 1e-9;
    QTransform transform;
    transform.scale(horizontal, vertical);
    // The translation is applied in cells, before the scale, so the pixel offset is divided by it:
    // scrolled by 50 at 25 pixels per cell, the grid moves by 2 cells.
    transform.translate(-h->value() / horizontal, -v->value() / vertical);
    m_transform->setTransform(transform);
}

// Limits the lanes only where they have a fixed extent and their axis cannot scroll, since the
// surplus could not be reached there. In all other cases an earlier limit is lifted.
void AbstractView::fitLanes()
{
    if (fixedLanesDecideContent() && !laneAxisCanScroll()) {
        const bool lanesAlongWidth = m_transform->orientation() == 2;
        const QSize visible = visibleSize();
        const QMarginsF margins = m_transform->scaledMargins();
        // Lanes stack inside one cell: a month of five weeks gives each week a fifth of the
        // height, and the margins are every cell's own.
        const QSize cells = logicalSize();
        const int across = std::max(1, lanesAlongWidth ? cells.width() : cells.height());
        const double length = lanesAlongWidth ? double(visible.width()) / across - margins.left() - margins.right()
                                              : double(visible.height()) / across - margins.top() - margins.bottom();
        const double spacing = m_transform->scaledLaneSpacing();
        const double per = m_transform->scaledLaneExtent() + spacing;
        // The last lane needs no gap after it, so one spacing is added to the length. A height of
        // 500 over 5 cells with margins of 5 and 5 leaves 90; with extent 20 and spacing 2 that is
        // 92 / 22, so 4 lanes fit.
        const int count = per > 0 ? std::max(0, int(std::floor((length + spacing) / per))) : 0;
        m_transform->setLanesThatFit(count);
        m_layoutDirty = true;
        viewport()->update();
    } else {
        m_transform->clearLanesThatFit();
    }
}

// The minimum zoom is where the content just fills the visible area, the maximum where three
// single steps do. For a content of 1000, 500 visible and a step of 20 the range is 50 % to about
// 833 %. An axis that does not scroll is not zoomed and has no say.
void AbstractView::setZoomLimits()
{
    if (!m_zoomController)
        return;
    if (!m_zoomController->zoomInAction()->isEnabled() && !m_zoomController->zoomOutAction()->isEnabled())
        return;
    const QSizeF visible = visibleSize();
    const QSizeF content = contentSize();
    const QSize step = singleStep();
    if (content.isEmpty() || visible.isEmpty())
        return;
    const double minimumH = visible.width() / content.width();
    const double minimumV = visible.height() / content.height();
    const double maximumH = visible.width() / (3.0 * step.width());
    const double maximumV = visible.height() / (3.0 * step.height());
    double minimum, maximum;
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        minimum = minimumV;
        maximum = maximumV;
    } else if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        minimum = minimumH;
        maximum = maximumH;
    } else {
        // When both axes scroll, the smaller minimum lets the longer axis fit as well, and the
        // smaller maximum leaves room for three steps on each.
        minimum = std::min(minimumH, minimumV);
        maximum = std::min(maximumH, maximumV);
    }
    m_zoomController->setZoomRange(minimum * 100, maximum * 100);
}

// Keeps the logical point in the middle of the content area where it is while the scale changes.
// That point has to be read through the old matrix, before updateScrollBars replaces it.
void AbstractView::onZoomLevelChanged()
{
    const QRect content = contentRect();
    const QPointF centre = QPointF(content.center()) - QPointF(m_transform->contentOrigin());
    const QPointF logical = m_transform->inverse().map(centre);
    updateScrollBars();
    fitLanes();
    giveBuildersContentSize();
    updateGuideAreaSize();
    const QPointF moved = m_transform->transform().map(logical);
    // Without headers, a viewport 400 wide at scroll 0 has its centre at 200. If doubling the zoom
    // moves that point to 400, the result is 0 + 200 - (200 - 400) = 400, and centreOn then
    // scrolls to 200.
    const QPointF scrollCentre = QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())
        + QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0) - (centre - moved);
    // A visible view passes the centre to the controller, whose centerChanged signal leads to
    // centreOn; a hidden one only moves its own scroll bars.
    if (isVisible() && m_zoomController)
        m_zoomController->setCenter(scrollCentre);
    else
        centreOn(scrollCentre);
}

// The point is in scrolled content pixels plus half of the whole viewport, headers included, as
// both callers that zoom compute it. Points outside the range are bounded by the scroll bars.
void AbstractView::centreOn(const QPointF& point)
{
    horizontalScrollBar()->setValue(saturated(point.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(saturated(point.y() - viewport()->height() / 2.0));
}

QRect AbstractView::contentRect() const
{
    const QSize header = headerSize();
    return viewport()->rect().adjusted(header.width(), header.height(), 0, 0);
}

void AbstractView::updateGuideAreaSize()
{
    const QSizeF area = scaledContentSize();
    setAreaSize(QSize(saturated(area.width()), saturated(area.height())));
}

// Headers.

void AbstractView::headerInstalled(int orientation)
{
    // A new header gets its connections and its builder the present sizes and mapper, since the
    // earlier calls that spread them reached only the builders of that time.
    ViewHeader* installed = header(orientation);
    connect(installed, &ViewHeader::layoutChanged, this, [this] {
        m_layoutDirty = true;
        viewport()->update();
        readHeaderSize();
    });
    connect(installed, &ViewHeader::visibilityChanged, this, [this] {
        readHeaderSize();
        viewport()->update();
    });
    ViewHeaderBuilder* installedBuilder = builder(orientation);
    installedBuilder->setLogicalSize(logicalSize());
    installedBuilder->setContentSize(scaledContentSize());
    installedBuilder->setDateMapper(m_dateMapper.get());
    readHeaderSize();
}

void AbstractView::headerAboutToBeReplaced(int orientation)
{
    disconnect(header(orientation), nullptr, this, nullptr);
}

// The header size shifts the content origin and enters the scroll ranges, so both are renewed
// together, and neither if the size is unchanged.
void AbstractView::readHeaderSize()
{
    const QSize size = headerSize();
    if (size == m_transform->headerSize())
        return;
    m_transform->setHeaderSize(size.width(), size.height());
    updateScrollBars();
}

// Guides.

QDateTime AbstractView::guidePositionToDateTime(const MouseAreaGuide& guide, int position) const
{
    // Guide positions count from the start of the content, while the inverse matrix expects
    // viewport pixels, so the scroll value comes off first. Position 340 at scroll 100 is 240 in
    // the viewport, and at 20 pixels per cell it maps back to cell 17.
    const bool horizontalLine = guide.orientation() == 1;
    const QPoint point = horizontalLine ? QPoint(0, position - verticalScrollBar()->value())
                                        : QPoint(position - horizontalScrollBar()->value(), 0);
    const QPointF logical = m_transform->inverse().map(QPointF(point));
    return dateTimeAt(QPoint(int(std::lround(logical.x())), int(std::lround(logical.y()))));
}

void AbstractView::onGuidePositionChanged(int id, int from, int to)
{
    // Both ends are converted with the guide's own orientation. If the id is no longer known, only
    // the repaint remains.
    if (const MouseAreaGuide* moved = guide(id))
        emit guidePositionChanged(id, guidePositionToDateTime(*moved, from), guidePositionToDateTime(*moved, to));
    viewport()->update();
}

void AbstractView::onSelectionChanged()
{
    viewport()->update();
    emit selectionChanged(m_selection->selectedEvents());
}

// Events.

bool AbstractView::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && m_renderer)
        m_renderer->setPalette(palette());
    return QAbstractScrollArea::event(event);
}

bool AbstractView::viewportEvent(QEvent* event)
{
    // Leaving the viewport for a scroll bar ends hovering as leaving the whole view does.
    if (event->type() == QEvent::Leave)
        leaveEvent(event);
    if (event->type() == QEvent::ToolTip) {
        // An item whose label is cut short shows it whole in its tool tip; the topmost
        // item under the pointer, the last one drawn, answers.
        const auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        const QRectF content(contentRect());
        const auto& all = items();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            const std::optional<QRectF> piece = m_renderer->pieceRect(**it, *this);
            // Clipping to the content area keeps the part of an item scrolled behind a header from
            // answering.
            if (piece && piece->intersected(content).contains(help->pos())) {
                text = m_renderer->cutShortText(*piece, **it);
                break;
            }
        }
        // Also reached when the topmost item shows its label whole: the search stopped there, so
        // an item beneath it does not answer instead.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void AbstractView::mousePressEvent(QMouseEvent* event)
{
    if (m_inputIgnored)
        return;
    m_mouseHandler->mousePress(event);
}

void AbstractView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_inputIgnored)
        return;
    m_mouseHandler->mouseDoubleClick(event);
}

void AbstractView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_inputIgnored)
        return;
    m_mouseHandler->mouseRelease(event);
    viewport()->update();
}

void AbstractView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_inputIgnored)
        return;
    m_mouseHandler->mouseMove(event);
    viewport()->update();
    // The handler may have changed its mind about the cursor during the move, so the shape is read
    // afterwards.
    viewport()->setCursor(m_mouseHandler->cursorShape());
}

void AbstractView::leaveEvent(QEvent*)
{
    if (m_inputIgnored)
        return;
    m_mouseHandler->leave();
    viewport()->update();
}

// Keys are left to the parent widget by default. Only Escape during a preview is consumed, because
// it has cancelled that preview.
void AbstractView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    if (event->key() == Qt::Key_Escape && m_mouseHandler->isShowingPreview()) {
        m_mouseHandler->cancel();
        viewport()->update();
        event->accept();
    }
}

// Control zooms around the pointer if there is a controller; everything else scrolls.
void AbstractView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
    if ((event->modifiers() & Qt::ControlModifier) && m_zoomController) {
        const double steps = event->angleDelta().y() / 120.0;
        if ((m_zoomController->zoomInAction()->isEnabled() && steps > 0)
            || (m_zoomController->zoomOutAction()->isEnabled() && steps < 0)) {
            // The logical point under the pointer is taken before zooming. zoomBy is expected to
            // run onZoomLevelChanged through its signal, so the matrix used for the new position
            // is already the rescaled one.
            const QPointF under = event->position() - QPointF(m_transform->contentOrigin());
            const QPointF logical = m_transform->inverse().map(under);
            m_zoomController->zoomBy(steps);
            const QPointF moved = m_transform->transform().map(logical);
            const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
            const QPointF viewportCentre = scroll + QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
            // The centre moves by the distance the point has drifted, which brings it back under
            // the pointer.
            m_zoomController->setCenter(viewportCentre + (moved - under));
            m_mouseHandler->wheel(event);
            viewport()->update();
        }
        // Accepted even when zooming is not possible, so Control with the wheel does not scroll
        // instead.
        event->accept();
        return;
    }
    QPoint pixel = event->pixelDelta();
    QPoint angle = event->angleDelta();
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift scrolls sideways: an angle of (0, 120) becomes (120, 0). The modifier is removed from
    // the copy because Qt's scroll bars would take it as a request to move by pages.
    if (modifiers & Qt::ShiftModifier) {
        pixel = pixel.transposed();
        angle = angle.transposed();
        modifiers &= ~Qt::ShiftModifier;
    }
    QWheelEvent copy(event->position(), event->globalPosition(), pixel, angle, event->buttons(), modifiers, event->phase(),
                     event->inverted(), event->source(), event->pointingDevice());
    QAbstractScrollArea::wheelEvent(&copy);
    // The handler gets the original event, after the scroll bars have moved and the transform has
    // followed.
    m_mouseHandler->wheel(event);
    viewport()->update();
    event->accept();
}

void AbstractView::paintEvent(QPaintEvent*)
{
    // The one place where the layout is rebuilt, so the changes made since the last paint are
    // covered by a single build.
    if (m_layoutDirty) {
        m_layout.clear();
        buildLayout(m_layout);
        m_layoutDirty = false;
    }
    QPainter painter(viewport());
    const QRect viewportRect = viewport()->rect();
    painter.setClipRect(viewportRect);
    const QSize header = headerSize();
    const ViewHeader* left = this->header(2);
    if (left->isVisible() && !left->isEmpty())
        m_renderer->paintHeader(painter, QRectF(viewportRect.adjusted(0, header.height(), 0, 0)), *left);
    const ViewHeader* top = this->header(1);
    if (top->isVisible() && !top->isEmpty())
        m_renderer->paintHeader(painter, QRectF(viewportRect.adjusted(header.width(), 0, 0, 0)), *top);
    const QRectF content = QRectF(contentRect());
    // The narrower clip keeps scrolled content off the headers. The order is the stacking:
    // background, items, preview, then guides on top.
    painter.save();
    painter.setClipRect(content);
    m_renderer->paintLayout(painter, content, m_layout);
    m_renderer->paintItems(painter, content, *this);
    m_renderer->paintPreviewPass(painter, content, m_mouseHandler->spanGeometry());
    m_renderer->paintGuides(painter, content, *m_guideGeometry);
    painter.restore();
}

// The steps build on each other: scroll ranges depend on the zoom, and the builders and the guide
// area take the content size last.
void AbstractView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    setZoomLimits();
    updateScrollBars();
    fitLanes();
    m_transform->setViewportRect(viewport()->rect());
    giveBuildersContentSize();
    updateGuideAreaSize();
}

// The selection starts empty whenever the view appears and is cleared again in hideEvent, so it
// does not carry over between showings.
void AbstractView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    m_selection->clear();
    setZoomLimits();
    fitLanes();
    m_transform->setViewportRect(viewport()->rect());
    updateGuideAreaSize();
    emit visibilityChanged(true);
}

void AbstractView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    m_selection->clear();
    emit visibilityChanged(false);
}

} // namespace Scheduling
