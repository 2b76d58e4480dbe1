#pragma once

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QLineF>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <algorithm>

#include "event/instance.h"
#include "model/view_item.h"
#include "views/view_coordinate_mapper.h"
#include "stream/bitvector.h"

class MouseAreaGuide;
class MouseAreaGuideCacheInterface;
class QMouseEvent;

namespace Scheduling {

class ViewTransform;

namespace Views {

class ItemCache;

// Finds items under logical points and item edges near them.
class ItemGeometry
{
public:
    ItemGeometry(std::shared_ptr<ViewTransform> transform, const ItemCache* cache)
        : m_transform(std::move(transform)), m_cache(cache)
    {
    }

    // The item drawn under a fractional cell position: the lane under the point across
    // the flow, and the item margins, which belong to an item only where it goes on.
    Item* itemAt(const QPointF& logicalPoint) const;
    // None for an item drawn inactive.
    Item* activeItemAt(const QPointF& logicalPoint) const;
    // Items whose start (end) lies within halfWidth cells of the cell along the flow.
    std::vector<Item*> itemsStartingNear(int halfWidth, const QPoint& cell) const;
    std::vector<Item*> itemsEndingNear(int halfWidth, const QPoint& cell) const;

    struct Edge
    {
        QPoint cell;
        bool isStart = true;
        Item* item = nullptr;
    };
    // Edges within radius cells of the point along the time axis, in the same column.
    std::vector<Edge> startsNear(const QPoint& cell, int radius, const Item* excluded = nullptr) const;
    std::vector<Edge> endsNear(const QPoint& cell, int radius, const Item* excluded = nullptr) const;

private:
    std::vector<Edge> edgesNear(const QPoint& cell, int radius, const Item* excluded, bool starts) const;

    std::shared_ptr<ViewTransform> m_transform;
    const ItemCache* m_cache;
};

// Finds and draws the guides of a view.
class GuideGeometry
{
public:
    GuideGeometry(std::shared_ptr<ViewTransform> transform, const MouseAreaGuideCacheInterface* guides)
        : m_transform(std::move(transform)), m_guides(guides)
    {
    }

    // The guide when it is visible, interactive and enabled (movable).
    MouseAreaGuide* guide(int id) const;
    MouseAreaGuide* interactiveGuide(int id) const { return guide(id); }
    // The guide whose line lies within tolerance pixels of the widget point. Among guides
    // of one orientation the smaller position wins; of two orientations the preferred one.
    std::optional<int> hitTest(const QPointF& point, double tolerance) const;
    MouseAreaGuide* guideAt(const QPointF& point, double tolerance) const
    {
        const std::optional<int> id = hitTest(point, tolerance);
        return id ? guide(*id) : nullptr;
    }
    int preferredOrientation() const { return m_preferredOrientation; }
    void setPreferredOrientation(int orientation) { m_preferredOrientation = orientation; }
    // Every visible guide whose line crosses the rectangle, with its line across it.
    std::vector<std::pair<MouseAreaGuide*, QLineF>> lines(const QRectF& rect) const;
    std::vector<std::pair<MouseAreaGuide*, QLineF>> guideLines(const QRectF& rect) const { return lines(rect); }
    // The widget coordinate of a guide's line along its axis.
    double linePosition(const MouseAreaGuide& guide) const;

private:
    std::shared_ptr<ViewTransform> m_transform;
    const MouseAreaGuideCacheInterface* m_guides;
    int m_preferredOrientation = 1;
};

} // namespace Views

// The selected items and the selected guide of a view. A press on an unselected item
// selects it at once; a press on a selected one keeps the selection for a drag and
// changes it only on release.
class SelectionHandler : public QObject
{
    Q_OBJECT

public:
    // Operation flags of setItemSelected and setItemsSelected.
    enum Operation
    {
        Select = 1,
        ClearFirst = 4,
    };

    explicit SelectionHandler(QObject* parent = nullptr) : QObject(parent) {}

    void setGuides(MouseAreaGuideCacheInterface* guides) { m_guides = guides; }
    void setMultiSelection(bool allowed) { m_multiSelection = allowed; }

    void clear();
    // An item is pressed (none clears); Control adds or removes when multiple selection is on.
    void pressAt(Views::Item* item, Qt::KeyboardModifiers modifiers);
    void pressItem(Views::Item* item, Qt::KeyboardModifiers modifiers);
    // On release: the change a press on a selected item held back.
    void applyPending();
    void selectGuide(int id);
    void deselectGuide();
    // The item with its linked parts.
    void setItemSelected(Views::Item* item, int operation);
    // Only the listed items; linked parts are left alone. Emits once.
    void setItemsSelected(const std::vector<Views::Item*>& items, int operation);
    const std::vector<Views::Item*>& selectedItems() const { return m_items; }
    const bitvector& selectedEvents() const { return m_events; }
    std::optional<int> selectedGuide() const { return m_guide; }
    // Forgets items without touching them (they are about to be destroyed).
    void forgetItems()
    {
        m_items.clear();
        m_events.clear();
        m_pending.clear();
    }

signals:
    void selectionChanged();

private:
    void setEventBit(const Views::Item* item, bool on);
    void dropGuide();

    std::vector<Views::Item*> m_items;
    bitvector m_events;
    std::vector<std::pair<Views::Item*, int>> m_pending;
    std::optional<int> m_guide;
    MouseAreaGuideCacheInterface* m_guides = nullptr;
    bool m_multiSelection = true;
};

namespace Views {

// The cells of the span a gesture creates, moves or resizes: one rectangle per column
// (time running down) or row (time running across) it touches, earliest first. While an
// item is moved in place it is drawn inactive, so the preview shows the new place.
class SpanGeometry
{
public:
    void setGrid(const QSize& gridSize, int orientation)
    {
        m_gridSize = gridSize;
        m_orientation = orientation;
    }
    void setCoordinateMapper(const ViewCoordinateMapper* mapper) { m_mapper = mapper; }

    void setSpan(const QPoint& a, const QPoint& b);
    void resetAndSetSpan(const QPoint& a, const QPoint& b);
    // Takes the item's span from its instance, not yet shown.
    void beginItem(Item* item);
    void moveBy(const QPoint& delta);
    void setStart(const QPoint& cell);
    void setEnd(const QPoint& cell);
    void reset();

    QPoint startCell() const;
    QPoint endCell() const;
    bool isValid() const { return m_valid; }
    bool isAccepted() const { return m_accepted; }
    // Only a subclass of the mouse handler clears it, to have a refused place drawn apart.
    void setAccepted(bool accepted) { m_accepted = accepted; }
    Item* item() const { return m_item; }
    QPoint initialStart() const { return m_initialStart; }
    QPoint initialEnd() const { return m_initialEnd; }
    const std::vector<QRect>& rects() const { return m_rects; }

private:
    void computeRects(const QPoint& a, const QPoint& b);
    QPoint wrapped(QPoint cell) const;
    void setItemActive(bool active);

    QPoint m_initialStart;
    QPoint m_initialEnd;
    Item* m_item = nullptr;
    QSize m_gridSize{1, 1};
    int m_orientation = 2;
    const ViewCoordinateMapper* m_mapper = nullptr;
    bool m_valid = false;
    bool m_accepted = true;
    std::vector<QRect> m_rects;
};

} // namespace Views

// Counts clicks of one button at one place. Times are monotonic clock readings in units
// of 100 ns.
class ClickCounter
{
public:
    static constexpr qint64 kTicksPerMillisecond = 10000;

    // A clock reading in the units above.
    using Clock = qint64 (*)();

    // A press now, by the counter's clock; returns the count of the series.
    int registerPress(const QMouseEvent& event);
    // A press at the given clock reading.
    int press(Qt::MouseButton button, const QPointF& globalPosition, qint64 time);
    int clickCount() const { return m_count; }
    qint64 lastPress() const { return m_time; }
    // The monotonic clock.
    static qint64 now();
    // The clock presses are timed by: the monotonic clock unless another is set (null
    // restores it), so that a test can let the double-click interval pass at once.
    void setClock(Clock clock) { m_clock = clock ? clock : &ClickCounter::now; }
    qint64 clockReading() const { return m_clock(); }

private:
    Clock m_clock = &ClickCounter::now;
    QPointF m_position;
    Qt::MouseButton m_button = Qt::NoButton;
    int m_count = 0;
    qint64 m_time = 0;
};

// Snaps cells to a step that keeps snap positions at least a minimum on-screen distance
// apart, so the step follows the zoom. Bit 0 of the axes snaps columns, bit 1 rows.
class SnapGrid
{
public:
    enum Mode
    {
        Floor = 0,
        Nearest = 1,
        Ceiling = 2,
    };

    // Recomputes the steps when the axes change.
    void setAxes(int axes);
    int axes() const { return m_axes; }
    // Takes effect at the next change of cell size or axes.
    void setMinimumDistance(int pixels) { m_minimumDistance = uint8_t(pixels < 2 ? 1 : std::min(pixels, 255)); }
    int minimumDistance() const { return m_minimumDistance; }
    // Ignores empty and (fuzzily) unchanged sizes; otherwise recomputes the steps.
    void setCellSize(const QSizeF& cellPixelSize);
    QPoint step() const { return QPoint(m_stepX, m_stepY); }
    int stepAlong(int orientation) const { return orientation == 1 ? m_stepX : m_stepY; }
    QPoint snap(const QPoint& cell, int mode) const;
    static int snapValue(int value, int step, int mode);

private:
    void computeSteps();

    int m_axes = 3;
    uint8_t m_minimumDistance = 3;
    QSizeF m_cellPixelSize{1, 1};
    int m_stepX = 1;
    int m_stepY = 1;
};

} // namespace Scheduling
