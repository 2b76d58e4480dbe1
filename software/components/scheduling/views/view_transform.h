#pragma once

#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

namespace Scheduling {

// Maps a calendar view's logical grid of cells to viewport pixels. Shared by pointer
// between the view, its renderer, its mouse handler and the geometries, so all of them
// measure the same way. Unscaled pixel lengths are scaled for the screen when used.
class ViewTransform
{
public:
    static constexpr int kUnlimitedLanes = 2147483647;

    explicit ViewTransform(int orientation = 2) : m_orientation(orientation) {}

    int orientation() const { return m_orientation; }

    const QTransform& transform() const { return m_transform; }
    const QTransform& inverse() const { return m_inverse; }
    QSizeF cellPixelSize() const { return m_cellPixelSize; }
    // Stores it only when it differs; then its inverse and the cell pixel size.
    void setTransform(const QTransform& transform);

    // The same three under their other names: logical to pixel, pixel to logical and
    // the size of one cell in pixels.
    const QTransform& toView() const { return m_transform; }
    const QTransform& fromView() const { return m_inverse; }
    QSizeF cellSize() const { return m_cellPixelSize; }

    // Pixels kept free around the cell area (left, top, right, bottom); the left and top
    // ones are the viewport offset.
    QMargins contentMargins() const { return m_contentMargins; }
    void setContentMargins(int left, int top, int right, int bottom)
    {
        m_contentMargins = QMargins(left, top, right, bottom);
    }
    void setViewportOffset(const QPoint& offset)
    {
        m_contentMargins.setLeft(offset.x());
        m_contentMargins.setTop(offset.y());
    }
    QPoint viewportOffset() const { return QPoint(m_contentMargins.left(), m_contentMargins.top()); }
    QSize headerSize() const { return m_headerSize; }
    void setHeaderSize(int width, int height) { m_headerSize = QSize(width, height); }
    QPoint contentOrigin() const { return viewportOffset() + QPoint(m_headerSize.width(), m_headerSize.height()); }
    void setViewportRect(const QRect& rect) { m_viewportEnd = QPoint(rect.left() + rect.width(), rect.top() + rect.height()); }
    QPoint viewportEnd() const { return m_viewportEnd; }
    // The viewport end less the right and bottom content margins.
    QPoint contentEnd() const { return m_viewportEnd - QPoint(m_contentMargins.right(), m_contentMargins.bottom()); }
    QPoint viewportEndMinusOffset() const { return contentEnd(); }

    void setItemMargins(int left, int top, int right, int bottom) { m_margins = QMargins(left, top, right, bottom); }
    QMargins itemMargins() const { return m_margins; }
    QMarginsF scaledMargins() const;
    QMarginsF itemMarginsPx() const { return scaledMargins(); }
    void setLaneSpacing(int spacing) { m_laneSpacing = spacing; }
    int laneSpacing() const { return m_laneSpacing; }
    void setItemSpacing(int spacing) { m_laneSpacing = spacing; }
    int itemSpacing() const { return m_laneSpacing; }
    double scaledLaneSpacing() const;
    double itemSpacingPx() const { return scaledLaneSpacing(); }
    // Sets the thickness and stops the items of a cell from sharing its extent.
    void setFixedLaneExtent(int extent)
    {
        m_fixedLaneExtent = extent;
        m_stretchLanes = 0;
    }
    int fixedLaneExtent() const { return m_fixedLaneExtent; }
    double scaledLaneExtent() const;
    bool isLaneStretchingOff() const { return m_stretchLanes == 0; }
    // Set: the items of a cell share its extent across the flow; clear: each has the
    // fixed item thickness.
    bool fillsCell() const { return m_stretchLanes != 0; }
    void setFillsCell(bool fills) { m_stretchLanes = fills ? 1 : 0; }
    bool hasFixedThickness() const { return !fillsCell(); }
    int itemThickness() const { return m_fixedLaneExtent; }
    void setItemThickness(int thickness) { m_fixedLaneExtent = thickness; }
    double itemThicknessPx() const { return scaledLaneExtent(); }

    // The cell pixel size along an axis minus the scaled margins across it.
    double innerCellSize(Qt::Orientation axis) const;
    // The same by flow orientation: 1 the cell width, otherwise its height.
    double usableCellExtent(int orientation) const
    {
        return innerCellSize(orientation == 1 ? Qt::Horizontal : Qt::Vertical);
    }

    int lanesThatFit() const { return m_lanesValid ? m_lanesThatFit : kUnlimitedLanes; }
    bool lanesLimited() const { return m_lanesValid; }
    void setLanesThatFit(int count)
    {
        m_lanesThatFit = count;
        m_lanesValid = true;
    }
    void clearLanesThatFit() { m_lanesValid = false; }
    // The optional limit of items per cell, under its other name.
    int maximumItems() const { return lanesThatFit(); }
    bool hasMaximumItems() const { return lanesLimited(); }
    void setMaximumItems(int count) { setLanesThatFit(count); }
    void clearMaximumItems() { clearLanesThatFit(); }

    // Minus the transform's translation times the unit size, as integers.
    static QPoint scrollOffset(const QTransform& transform);
    QPoint scrollOffset() const { return scrollOffset(m_transform); }
    static QTransform withoutVerticalTranslation(const QTransform& transform);
    static QTransform withoutHorizontalTranslation(const QTransform& transform);
    // The transform for a header that scrolls along one axis only: the top header keeps
    // the horizontal scroll, the side header the vertical one.
    QTransform withoutVerticalScroll() const { return withoutVerticalTranslation(m_transform); }
    QTransform withoutHorizontalScroll() const { return withoutHorizontalTranslation(m_transform); }

    // Counts inverse computations, so that callers can tell an unchanged transform was
    // not recomputed.
    int inverseComputations() const { return m_inverseComputations; }

private:
    QTransform m_transform;
    QTransform m_inverse;
    QSizeF m_cellPixelSize{1, 1};
    QMargins m_contentMargins;
    QSize m_headerSize{0, 0};
    QPoint m_viewportEnd;
    QMargins m_margins;
    int m_laneSpacing = 0;
    int m_stretchLanes = 1;
    int m_fixedLaneExtent = 0;
    int m_lanesThatFit = 0;
    bool m_lanesValid = false;
    int m_orientation;
    int m_inverseComputations = 0;
};

} // namespace Scheduling
