/*
 * Paints one timeline row in two passes. draw first walks the row's segments from the window's
 * start, hands elements at rest to drawElement and sets dragged ids aside. It then asks the editor
 * for the target times of those ids and paints them last, on top of the rest. Both methods share
 * one painter, so each puts back the opacity it changes.
 */
#include "widgets/scene/timeline/timeline_row_renderer.h"

#include <vector>

#include <QtGui/QPalette>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "korvel_widgets/painting/painting_utils.h"
#include "programming/timeline_el.h"
#include "ru_dev/timeline/timeline_el_editor.h"
#include "ru_dev/timeline/timeline_row_model.h"
#include "ru_dev/timeline/timescale_model.h"
#include "ru_dev/timeline/timeline_hit.h"

namespace timeline_row_renderer_detail {
constexpr int32_t FLAG_KIND = 100;
} // namespace timeline_row_renderer_detail

using std::chrono::milliseconds;

// Keeps references and owns nothing, so the four objects must outlive the renderer.
TimelineRowRenderer::TimelineRowRenderer(QPainter& painter, TimelineRowModel& rowModel,
                                         const TimePositionMapper& mapper, const TimelineElEditor& editor, int rowTop,
                                         int rowHeight)
    : m_painter(painter), m_rowModel(rowModel), m_mapper(mapper), m_editor(editor), m_rowTop(rowTop),
      m_rowHeight(rowHeight)
{
}

void TimelineRowRenderer::draw(const FixOrGroupKey& key)
{
    const TimelineRowModel::RowSegments* segments = m_rowModel.rowSegments(key);
    if (!segments)
        return;
    m_painter.save();
    int64_t a = m_mapper.start();
    int x0 = m_mapper.timeToPos(a);
    // Segments are keyed by their end time: this finds the first one ending after the window's
    // start, and skips one ending exactly there.
    auto first = segments->upper_bound(int32_t(a));
    // A segment starts where the one before it ends. With ends at 1000 and 3000 and a window from
    // 1500, b is 1000 and a - b is 500, the time hidden at the left.
    int64_t b = first == segments->begin() ? a : std::prev(first)->first;
    // Per row rarely more than a few; reserved once per row, not per element.
    std::vector<uint32_t> dragged;
    for (auto it = first; it != segments->end() && a <= m_mapper.end(); ++it) {
        const int64_t e = it->first;
        const int x1 = m_mapper.timeToPos(e);
        const int32_t ending = it->second.second;
        // A negative value means no element here; a and x0 still move on past the gap.
        if (ending >= 0) {
            if (m_editor.isDragged(uint32_t(ending))) {
                dragged.push_back(uint32_t(ending));
            } else if (x1 - x0 >= 1) {
                drawElement(uint32_t(ending), QRectF(x0, m_rowTop + 1, x1 - x0, m_rowHeight - 1), a - b, false);
            }
        }
        // From here on a equals b, so later elements in this pass get a clip offset of 0.
        a = b = e;
        x0 = x1;
    }
    if (!dragged.empty()) {
        m_painter.setOpacity(m_painter.opacity() * 0.5);
        for (const uint32_t id : dragged) {
            const ElementTimes target = m_editor.dragTarget(id);
            const int64_t start = target.start;
            const int64_t end = target.end;
            if (!m_mapper.containsTime(start) && !m_mapper.containsTime(end))
                continue;
            // An end outside the window is drawn at its edge, and the offset passed on is the
            // hidden time: a start of 1000 clamped to 1500 gives 500.
            const int px0 = m_mapper.clampPixel(m_mapper.timeToPos(start));
            const int px1 = m_mapper.clampPixel(m_mapper.timeToPos(end));
            drawElement(id, QRectF(px0, m_rowTop + 1, px1 - px0, m_rowHeight - 1), m_mapper.clampTime(start) - start,
                        true);
        }
    }
    m_painter.restore();
}

void TimelineRowRenderer::drawElement(uint32_t elementId, const QRectF& rect, int64_t clipOffset, bool dragged)
{
    const QPalette palette = QApplication::palette();
    const double penWidth = Korvel::dpiScaled(1);
    m_painter.setPen(QPen(palette.color(QPalette::WindowText), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (dragged)
        m_painter.setBrush(palette.alternateBase());
    else if (m_editor.isSelected(elementId))
        m_painter.setBrush(palette.highlight());
    else
        m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect.adjusted(0, penWidth / 2, 0, -penWidth / 2));

    // The frame is already drawn, so a cut-off start dims just the name or icon.
    const double opacity = m_painter.opacity();
    if (clipOffset >= 1)
        m_painter.setOpacity(opacity * 0.5);
    const double two = Korvel::dpiScaled(2);
    if (m_rowModel.elementData(elementId).kind() == timeline_row_renderer_detail::FLAG_KIND) {
        const QString name = m_rowModel.elementName(elementId);
        if (!name.isEmpty()) {
            const QRectF textRect = rect.adjusted(two, 0, -two, 0);
            m_painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                               m_painter.fontMetrics().elidedText(name, Qt::ElideRight, int(textRect.width())));
        }
    } else {
        const double three = Korvel::dpiScaled(3);
        // At a scale of 1, a rectangle 20 high leaves an icon of 14, drawn if the rectangle is
        // wider than 2 * 2 + 14 = 18.
        const double side = rect.height() - 2 * three;
        if (side > 0) {
            const qreal ratio = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
            const QPixmap pixmap = m_rowModel.elementIcon(elementId).pixmap(QSize(int(side), int(side)), ratio);
            if (!pixmap.isNull() && rect.width() > 2 * two + pixmap.width() / pixmap.devicePixelRatio())
                Korvel::drawPixmapScaled(&m_painter, QRectF(rect.left() + two, rect.top() + three, side, side), pixmap);
        }
    }
    m_painter.setOpacity(opacity);
}
