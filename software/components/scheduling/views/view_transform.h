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

    void setViewportOffset(const QPoint& offset) { m_viewportOffset = offset; }
    QPoint viewportOffset() const { return m_viewportOffset; }
    QSize headerSize() const { return m_headerSize; }
    void setHeaderSize(int width, int height) { m_headerSize = QSize(width, height); }
    QPoint contentOrigin() const { return m_viewportOffset + QPoint(m_headerSize.width(), m_headerSize.height()); }
    void setViewportRect(const QRect& rect) { m_viewportEnd = QPoint(rect.right() + 1, rect.bottom() + 1); }
    QPoint viewportEnd() const { return m_viewportEnd; }
    QPoint viewportEndMinusOffset() const { return m_viewportEnd - m_viewportOffset; }

    void setItemMargins(int left, int top, int right, int bottom) { m_margins = QMargins(left, top, right, bottom); }
    QMargins itemMargins() const { return m_margins; }
    QMarginsF scaledMargins() const;
    void setLaneSpacing(int spacing) { m_laneSpacing = spacing; }
    int laneSpacing() const { return m_laneSpacing; }
    double scaledLaneSpacing() const;
    void setFixedLaneExtent(int extent)
    {
        m_fixedLaneExtent = extent;
        m_stretchLanes = 0;
    }
    int fixedLaneExtent() const { return m_fixedLaneExtent; }
    double scaledLaneExtent() const;
    bool isLaneStretchingOff() const { return m_stretchLanes == 0; }

    // The cell pixel size along an axis minus the scaled margins across it.
    double innerCellSize(Qt::Orientation axis) const;

    int lanesThatFit() const { return m_lanesValid ? m_lanesThatFit : kUnlimitedLanes; }
    bool lanesLimited() const { return m_lanesValid; }
    void setLanesThatFit(int count)
    {
        m_lanesThatFit = count;
        m_lanesValid = true;
    }
    void clearLanesThatFit() { m_lanesValid = false; }

    // Minus the transform's translation times the unit size, as integers.
    static QPoint scrollOffset(const QTransform& transform);
    QPoint scrollOffset() const { return scrollOffset(m_transform); }
    static QTransform withoutVerticalTranslation(const QTransform& transform);
    static QTransform withoutHorizontalTranslation(const QTransform& transform);

    // Counts inverse computations, so that callers can tell an unchanged transform was
    // not recomputed.
    int inverseComputations() const { return m_inverseComputations; }

private:
    QTransform m_transform;
    QTransform m_inverse;
    QSizeF m_cellPixelSize{1, 1};
    QPoint m_viewportOffset;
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
