/*
 * Declares the common base of the scheduling views, in which one shared transform connects layout,
 * painting and input. A concrete view supplies the grid size, the background layout and the items
 * for an instance, and then calls relayout to bring scroll bars, item grid, mouse handler and
 * header builders into step. Setters recompute what depends on them or mark the layout dirty for
 * the next paint. The geometry methods build on each other, from contentSize over updateScrollBars
 * to updateTransform.
 */
#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

#include "event/instance.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "stream/bitvector.h"
#include "views/item_cache.h"
#include "views/mouse_area_guide.h"
#include "views/view_coordinate_mapper.h"
#include "views/view_header.h"
#include "views/view_layout.h"

namespace Scheduling {

// Only declared here, so code that destroys the unique_ptr members needs the full types; that is
// why the destructor is defined in the source file.
class AbstractRenderer;
class DateMapper;
class MouseHandler;
class SelectionHandler;
class ViewTransform;

namespace Views {
class GuideGeometry;
class ItemGeometry;
} // namespace Views

// The scrollable, zoomable widget every calendar view is built on. It owns the mapping
// of its logical grid of cells to pixels, the items shown, the two headers, the guides,
// the selection, the mouse handler and the renderer; concrete views supply the logical
// size, the background layout and the mapping between cells and dates.
class AbstractView : public QAbstractScrollArea,
                     public ViewHeaderCache,
                     public IdentityMouseAreaGuideCacheProxy,
                     public Views::ItemCache,
                     public ViewCoordinateMapper
{
    Q_OBJECT

public:
    AbstractView(int orientation, QWidget* parent = nullptr);
    ~AbstractView() override;

    virtual void setDateMapper(std::unique_ptr<DateMapper> mapper);
    // Counted in cells. It must not be empty when the transform is updated, because the visible
    // extent is divided by it.
    virtual QSize logicalSize() const = 0;
    // Receives a layout that has already been cleared, from within paintEvent and only when the
    // layout is dirty.
    virtual void buildLayout(ViewLayout& layout) = 0;
    // Counted in cells; a single step of the scroll bars is a third of it.
    virtual QSize scrollStep() const = 0;
    // The item grid the view wants. It hides the method of the same name in Views::ItemCache,
    // which returns the grid in use, and relayout compares the two.
    virtual Views::ItemLayout itemLayout() const = 0;
    // Called only when the mapper reports that its range has moved, before the header builders are
    // told.
    virtual void dateRangeChanged(const QDate&) {}
    virtual std::vector<Views::Item> itemsForInstance(const Instance& instance) const = 0;

    const DateMapper& dateMapper() const { return *m_dateMapper; }
    const std::shared_ptr<ViewTransform>& viewTransform() const { return m_transform; }
    MouseHandler& mouseHandler() const { return *m_mouseHandler; }
    AbstractRenderer& renderer() const { return *m_renderer; }
    SelectionHandler& selectionHandler() const { return *m_selection; }
    const Views::GuideGeometry& guideGeometry() const { return *m_guideGeometry; }
    const Views::ItemGeometry& itemGeometry() const { return *m_itemGeometry; }
    const ViewLayout& viewLayout() const { return m_layout; }
    bool isLayoutDirty() const { return m_layoutDirty; }

    void setMouseHandler(std::unique_ptr<MouseHandler> handler);
    void setRenderer(std::unique_ptr<AbstractRenderer> renderer);
    void setZoomController(PlanTransformController* controller);
    PlanTransformController* zoomController() const { return m_zoomController; }
    void setRowHeight(double height);
    QSizeF itemSize() const { return m_itemSize; }
    void setItemMargins(int left, int top, int right, int bottom);
    void setLaneSpacing(int spacing);
    void setFixedLaneExtent(int extent);
    void setInputIgnored(bool ignored);
    bool isInputIgnored() const { return m_inputIgnored; }

    void addInstance(const Instance& instance);
    void clearItems();
    void itemsChanged();
    void selectInstances(const std::set<Instance>& instances);
    std::set<Instance> selectedInstances() const;
    std::vector<ViewLayout::Area> overflowAreas() const;

    // The month-strict (period) rule of the date mapper.
    void setCurrentDate(const QDate& date);
    // The visible-range rule.
    void showDate(const QDate& date);
    QDate currentDate() const { return m_currentDate; }
    QDate firstVisibleDate() const;
    QDate lastVisibleDate() const;
    // Needed once after construction and again when the logical size or the item grid changes; a
    // changed grid makes it place the shown instances anew.
    void relayout();
    void invalidateLayout();

    // Geometry: pixels at zoom 100 %, zoom and scroll state.
    QSizeF contentSize() const;
    QSizeF zoomFactor() const;
    QSizeF scaledContentSize() const;
    QSize singleStep() const;
    void updateScrollBars();
    void updateTransform();
    void fitLanes();
    void setZoomLimits();
    void centreOn(const QPointF& point);
    // The rectangle of the viewport below and right of the headers.
    QRect contentRect() const;

signals:
    void visibilityChanged(bool visible);
    void selectionChanged(const bitvector& selectedEvents);
    void guidePositionChanged(int id, const QDateTime& from, const QDateTime& to);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Left empty because the valueChanged connections of the scroll bars already renew the
    // transform and repaint the viewport.
    void scrollContentsBy(int, int) override {}

    void headerInstalled(int orientation) override;
    void headerAboutToBeReplaced(int orientation) override;

private:
    void wireMouseHandler();
    void readHeaderSize();
    void relayoutAfterLaneChange();
    void updateGuideAreaSize();
    void giveBuildersContentSize();
    void giveBuildersDateMapper();
    void onZoomLevelChanged();
    void onSelectionChanged();
    void onGuidePositionChanged(int id, int from, int to);
    bool fixedLanesDecideContent() const;
    bool laneAxisCanScroll() const;
    QSize visibleSize() const;
    QDateTime guidePositionToDateTime(const MouseAreaGuide& guide, int position) const;
    void applyDate(const QDate& date, bool periodRule);

    bool m_inputIgnored = false;
    QDate m_currentDate;
    std::unique_ptr<DateMapper> m_dateMapper;
    // Shared with the renderer, the mouse handler and both geometry objects, so a matrix set here
    // is at once valid for drawing and hit testing.
    std::shared_ptr<ViewTransform> m_transform;
    std::unique_ptr<MouseHandler> m_mouseHandler;
    std::shared_ptr<SelectionHandler> m_selection;
    std::shared_ptr<Views::ItemGeometry> m_itemGeometry;
    std::shared_ptr<Views::GuideGeometry> m_guideGeometry;
    // Pixels per cell at zoom 100 %. Only the height has a setter; the width stays 1.
    QSizeF m_itemSize{1, 1};
    // Not owned. The pointer turns null when the controller is destroyed, and the zoom factor then
    // falls back to 1.
    QPointer<PlanTransformController> m_zoomController;
    ViewLayout m_layout;
    // Set by whatever changes the background and reset only in paintEvent, after the rebuild.
    bool m_layoutDirty = true;
    std::unique_ptr<AbstractRenderer> m_renderer;
    // False until the first relayout; before that, wireMouseHandler must not ask for the logical
    // size.
    bool m_wired = false;
};

} // namespace Scheduling
