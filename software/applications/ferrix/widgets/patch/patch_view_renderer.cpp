/*
 * Paints a patch of channels as a grid of numbered cells with fixture records laid over it, and
 * keeps the costly parts between paints. paint() has ensureGridRows() fill in the grid image for
 * the rows in view, then splits each record into one segment per grid row and draws these from
 * per-channel caches of paths and texts. Grid and caches each remember the layout key they were
 * made for, and start afresh when currentLayout() differs. Previews of a painter or a drag go
 * through the same record drawing but bypass the caches. Level bars come last, above everything
 * else.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/style/zelvo_style.h"
#include "core/bit_range.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "widgets/patch/patch_view.h"

namespace patch_view_renderer_detail {

double dpi(double length)
{
    return Korvel::dpiScaled(length);
}

// Clamps the range to the set's size before testing it. With 512 bits, start 510 and count 8, bits
// 510 and 511 are tested. Subtracting start from the size, after the check that it is smaller,
// avoids the overflow that start + count could give in 32 bits.
bool anyInRange(const bitvector& bits, uint32_t start, uint32_t count)
{
    if (start >= bits.size() || count == 0)
        return false;
    return anyBitInRange(bits, start, std::min<uint64_t>(count, bits.size() - start));
}

} // namespace patch_view_renderer_detail

using namespace patch_view_renderer_detail;

// The pointers are stored and later used without a null check, so the selection, layout and
// context must be valid for as long as the renderer paints. Layout changes are noticed by
// comparing keys, not by a call into this class.
PatchView::Renderer::Renderer(const PatchModel& patch, const ItemUnderMouse& hover, SelectionHandler* selection,
                              PatchLayout* layout, ViewContext* context)
    : m_patch(patch)
    , m_hover(hover)
    , m_selection(selection)
    , m_layout(layout)
    , m_context(context)
{
}

void PatchView::Renderer::rebuild()
{
    // The grid and the caches follow the new layout at their next use.
    const qreal ratio = m_context->view->devicePixelRatioF();
    // The cell image is made for one pixel ratio, and ensureGridRows() makes it again only when it
    // is null, so it has to be dropped here.
    if (ratio != m_devicePixelRatio)
        m_cellImage = QImage();
    m_devicePixelRatio = ratio;
}

// The stored ratio is used rather than the view's present one, so a move to another screen shows
// in the key only after rebuild() has run.
PatchView::Renderer::LayoutKey PatchView::Renderer::currentLayout() const
{
    return {m_layout->columns, m_layout->channelCount, m_devicePixelRatio};
}

// The grid has its colours baked into pixels and must be drawn again for a new palette. The cached
// paths and texts hold no colours, as pens and brushes are set when they are drawn, so they can
// stay.
void PatchView::Renderer::paletteChanged()
{
    m_palette = m_context->view->palette();
    m_conflictPen = QPen(ZelvoStyle::colour(ZelvoStyle::Negative));
    m_hoverPen = QPen(ZelvoStyle::colour(ZelvoStyle::Positive));
    drawGrid();
}

// Needed when records change while the layout does not: the caches are indexed by channel alone,
// so a different record starting at the same channel would otherwise get the old shape and label.
void PatchView::Renderer::resetCaches()
{
    resizeCaches();
}

void PatchView::Renderer::resizeCaches()
{
    m_cachesLayout = currentLayout();
    // One entry per channel, though only channels where a segment starts are ever filled in.
    // assign() replaces the existing entries too, so an unchanged count still empties the caches.
    const auto count = size_t(std::max(0, m_layout->channelCount));
    m_outlines.assign(count, QPainterPath());
    m_fills.assign(count, QPainterPath());
    m_texts.assign(count, CellTexts());
}

// Gives an empty path when the caches belong to another layout, when the index is out of range, or
// when no segment starting at that channel has been drawn yet. Callers have to cope with an empty
// result.
QPainterPath PatchView::Renderer::fillPath(int cacheIndex) const
{
    if (m_cachesLayout != currentLayout() || cacheIndex < 0 || size_t(cacheIndex) >= m_fills.size())
        return {};
    return m_fills[size_t(cacheIndex)];
}

// Draws those rows from first to last, both inclusive, that the image does not hold yet. It works
// in two passes over the same flags: the first clears the pixel lines, the second draws the cells
// and marks the rows as drawn.
void PatchView::Renderer::ensureGridRows(int first, int last) const
{
    if (m_gridStale || m_gridLayout != currentLayout()) {
        m_gridStale = false;
        m_gridLayout = currentLayout();
        const QSize content = m_layout->contentSize;
        // At least one pixel each way, because a QPainter cannot be opened on a null image.
        const QSize pixels = QSize(int(std::lround(content.width() * m_devicePixelRatio)),
                                   int(std::lround(content.height() * m_devicePixelRatio)))
                                 .expandedTo(QSize(1, 1));
        // Cleared row by row as the rows are drawn: rows never shown cost neither the
        // clearing nor the memory's first touch (a long universe at a high pixel ratio takes
        // tens of megabytes), and an image of the size is drawn over again.
        if (m_grid.size() != pixels)
            m_grid = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_grid.setDevicePixelRatio(m_devicePixelRatio);
        // All rows count as undrawn again even if the image was kept, which is what gets its old
        // pixels cleared before new cells go on top.
        m_gridRowsDrawn.assign(size_t(std::max(0, m_layout->rowCount())), false);
    }
    first = std::max(first, 0);
    // Without rows this makes last -1, and the function returns below before touching any row.
    last = std::min(last, int(m_gridRowsDrawn.size()) - 1);
    // When every row in view is already drawn, as when repainting without scrolling, this runs
    // past last and no painter is opened. Drawn rows further in are skipped by the loops below.
    while (first <= last && m_gridRowsDrawn[size_t(first)])
        ++first;
    if (first > last)
        return;
    // A cell's drawing stays well inside its cell, so rows drawn apart make the same pixels
    // as the whole grid drawn at once. Each row's lines are cleared first, with a line more
    // on either side where the row's edge falls inside a pixel: those lie in the neighbours'
    // empty margins.
    const int rowHeight = m_layout->cellHeight;
    for (int row = first; row <= last; ++row) {
        if (m_gridRowsDrawn[size_t(row)])
            continue;
        const int top = std::max(0, int(std::floor(row * rowHeight * m_devicePixelRatio)) - 1);
        const int bottom = std::min(m_grid.height(), int(std::ceil((row + 1) * rowHeight * m_devicePixelRatio)) + 1);
        // scanLine() counts device pixels, unlike the painter below, which works in logical units
        // because the image carries a device pixel ratio. Zero bytes are transparent in this
        // premultiplied format.
        for (int line = top; line < bottom; ++line)
            std::memset(m_grid.scanLine(line), 0, size_t(m_grid.bytesPerLine()));
    }
    const int inset = int(dpi(6));
    const qreal radius = dpi(4);
    const auto drawCell = [&](QPainter& painter, const QRect& cell) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_palette.brush(QPalette::AlternateBase));
        painter.drawRoundedRect(cell, radius, radius, Qt::AbsoluteSize);
    };
    // Every cell's rounded rectangle is the same one moved by whole cells. At a whole pixel
    // ratio the cells start on whole device pixels, where the rectangle drawn once in a
    // plain colour and copied (onto the cleared image) gives the very pixels drawing it in
    // place does, at a fraction of the cost of filling an antialiased path per cell.
    const QRect firstCell = m_layout->cellRect(0).adjusted(inset, inset, -inset, -inset);
    // A gradient or texture brush can look different from cell to cell, so only a solid one allows
    // copying. An empty cell rectangle would give no image to copy.
    const bool copied = m_devicePixelRatio == std::round(m_devicePixelRatio) && !firstCell.isEmpty()
                        && m_palette.brush(QPalette::AlternateBase).style() == Qt::SolidPattern;
    if (copied && m_cellImage.isNull()) {
        const QSize pixels(int(std::lround(firstCell.width() * m_devicePixelRatio)),
                           int(std::lround(firstCell.height() * m_devicePixelRatio)));
        m_cellImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cellImage.setDevicePixelRatio(m_devicePixelRatio);
        m_cellImage.fill(Qt::transparent);
        QPainter cellPainter(&m_cellImage);
        cellPainter.setRenderHint(QPainter::Antialiasing);
        drawCell(cellPainter, QRect(QPoint(0, 0), firstCell.size()));
    }
    QPainter painter(&m_grid);
    painter.setRenderHint(QPainter::Antialiasing);
    const int columns = m_layout->columns;
    for (int row = first; row <= last; ++row) {
        if (m_gridRowsDrawn[size_t(row)])
            continue;
        // Marked in this pass and not while clearing, since this loop tests the same flag and
        // would otherwise skip the rows just cleared.
        m_gridRowsDrawn[size_t(row)] = true;
        // The last row may be short: with 512 channels in 30 columns, row 17 starts at channel 510
        // and ends after 511 instead of 539.
        const int end = std::min(m_layout->channelCount, (row + 1) * columns);
        for (int channel = row * columns; channel < end; ++channel) {
            const QRect cell = m_layout->cellRect(channel).adjusted(inset, inset, -inset, -inset);
            if (copied)
                painter.drawImage(cell.topLeft(), m_cellImage);
            else
                drawCell(painter, cell);
            // Set again for each cell, because drawCell() leaves the painter without a pen and the
            // number would not show. Channels count from 0 in the code and from 1 on screen.
            painter.setPen(m_palette.color(QPalette::WindowText));
            painter.drawText(cell, Qt::AlignCenter, QString::number(channel + 1));
        }
    }
}

bool PatchView::Renderer::painterCannotPlace() const
{
    return m_activePainter && !m_activePainter->canPlace();
}

// Layers go from back to front: background, grid, records, painter preview, drop preview, levels.
// The lowered opacity covers the grid image alone; records show the disabled state through their
// flag instead.
void PatchView::Renderer::paint(QPainter& painter)
{
    const QWidget* viewport = m_context->view->viewport();
    painter.fillRect(viewport->rect(), m_palette.color(QPalette::Window));
    const bool disabled = painterCannotPlace();
    if (disabled)
        painter.setOpacity(0.5);
    // Has to come before any record is drawn, since cachedPath() and drawTexts() would otherwise
    // reuse shapes and positions of the former layout.
    if (m_cachesLayout != currentLayout())
        resizeCaches();
    // The rows in view: the image's other rows may not be drawn yet.
    const QRect shown = viewport->rect().translated(m_context->scrollOffset);
    // The lower limit of 1 guards the divisions below. With an offset of 130, a viewport 200 high
    // and rows of 50, the view spans 130 to 329, which is rows 2 to 6.
    const int rowHeight = std::max(1, m_layout->cellHeight);
    ensureGridRows(shown.top() / rowHeight, shown.bottom() / rowHeight);
    // Without a universe the image is a single pixel row that no row clears.
    if (m_layout->rowCount() > 0)
        painter.drawImage(-m_context->scrollOffset, m_grid);
    painter.setOpacity(1);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are those of the whole content, as cellRect() gives them; restore()
    // undoes the shift.
    painter.translate(-m_context->scrollOffset);
    for (const PatchModel::Record& record : m_patch.records())
        drawRecord(painter, record, recordFlags(record, disabled));
    if (m_activePainter && m_activePainter->highlightShown()) {
        for (const PatchModel::Record& record : m_activePainter->previewRecords())
            drawRecord(painter, record, Preview);
    }
    if (m_activeDragHandler) {
        for (const PatchModel::Record& record : m_activeDragHandler->previewRecords())
            drawRecord(painter, record, DropPreview);
    }
    drawLevels(painter);
    painter.restore();
}

void PatchView::Renderer::drawLevels(QPainter& painter)
{
    using namespace patch_view_renderer_detail;
    const std::vector<uint8_t>& levels = m_context->view->channelLevels();
    if (levels.empty())
        return;
    // A bar along the foot of each cell, as long as the level is high; the whole foot is
    // the track, so that a channel at 0 reads as sending nothing rather than as absent.
    const int inset = int(std::lround(dpi(8)));
    const int thickness = std::max(2, int(std::lround(dpi(2))));
    const int lift = int(std::lround(dpi(6)));
    const QRect visible = m_context->view->viewport()->rect().translated(m_context->scrollOffset);
    // In the text colour, which stands out on a cell, a record and a selected record alike.
    const QColor bar = m_palette.color(QPalette::WindowText);
    QColor track = bar;
    track.setAlphaF(0.2f);
    painter.setPen(Qt::NoPen);
    const int count = std::min(int(levels.size()), m_layout->channelCount);
    for (int channel = 0; channel < count; ++channel) {
        const QRect cell = m_layout->cellRect(channel);
        if (!cell.intersects(visible))
            continue;
        // QRect::bottom() is the last line inside the rectangle, hence the + 1: the bar's lowest
        // line lies exactly lift above the cell's bottom line.
        const QRect foot(cell.left() + inset, cell.bottom() - lift - thickness + 1, cell.width() - 2 * inset,
                         thickness);
        painter.fillRect(foot, track);
        // Multiplied before dividing, so that integer division keeps its precision: level 128 on a
        // foot 40 wide gives 20, and 255 gives the full 40. Low levels can round to 0, which
        // leaves just the track.
        const int length = foot.width() * levels[size_t(channel)] / 255;
        if (length > 0)
            painter.fillRect(QRect(foot.left(), foot.top(), length, thickness), bar);
    }
}

// Being dragged takes precedence over being hovered. Only a move adds Ghost, as a copy leaves the
// record where it is.
int PatchView::Renderer::recordFlags(const PatchModel::Record& record, bool disabled) const
{
    int flags = disabled ? Disabled : 0;
    if (m_activeDragHandler && m_activeDragHandler->isDragged(record))
        flags |= m_activeDragHandler->dropAction() == Qt::MoveAction ? DragSource | Ghost : DragSource;
    else if (m_hover.isFixtureHovered(record.fixture))
        flags |= Hovered;
    return flags;
}

void PatchView::Renderer::drawRecord(QPainter& painter, const PatchModel::Record& record, int flags)
{
    // Previews never show a conflict, nor does a record being moved away, whose channels become
    // free. A record being copied stays in place, so it can still clash with the drop.
    const bool keptAsIs = (flags & Preview) || (flags & DropPreview)
                          || ((flags & DragSource) && !(m_activeDragHandler
                                                        && m_activeDragHandler->dropAction() == Qt::CopyAction));
    if (!keptAsIs) {
        const bool painted = m_activePainter && m_activePainter->highlightShown()
                             && anyInRange(m_activePainter->highlight(), record.start, record.count);
        const bool dropped = m_activeDragHandler
                             && anyInRange(m_activeDragHandler->dropSet(), record.start, record.count);
        if (painted || dropped)
            flags |= Conflict;
    }
    // A dragged record loses its selected look, while the preview at the drop position takes it
    // on.
    if ((m_selection->isSelected(record) && !(flags & DragSource)) || (flags & DropPreview))
        flags |= Selected;
    for (const RecordSegment& segment : segmentsOf(*m_layout, record, flags))
        drawSegment(painter, record, segment);
}

// Cuts a record at the row ends. With 10 columns, start 7 and count 15 it yields channels 7 to 9,
// 10 to 19 and 20 to 21; the first carries FirstSegment and the last LastSegment. A record within
// one row gets both. The column count must not be 0 when there are channels.
std::vector<PatchView::RecordSegment> PatchView::Renderer::segmentsOf(const PatchLayout& layout,
                                                                      const PatchModel::Record& record, int baseFlags)
{
    std::vector<RecordSegment> segments;
    int channel = int(record.start);
    int remaining = int(record.count);
    bool first = true;
    while (remaining > 0 && channel < layout.channelCount) {
        const int cells = std::min(remaining, layout.columns - channel % layout.columns);
        RecordSegment segment;
        segment.rect = layout.cellRect(channel);
        if (record.count > 1)
            segment.rect.setRight(layout.cellRect(channel + cells - 1).right());
        segment.colour = record.colour;
        segment.cacheIndex = channel;
        segment.flags = baseFlags;
        if (first)
            segment.flags |= FirstSegment;
        remaining -= cells;
        // A record running past the last channel ends the loop with cells remaining, so none of
        // its segments gets this flag and its right side is drawn as continuing.
        if (remaining == 0)
            segment.flags |= LastSegment;
        segments.push_back(segment);
        channel += cells;
        first = false;
    }
    return segments;
}

// Rounds and insets the sides where the record really begins or ends; where it goes on in another
// row, the side runs to the cell edge. With closed false such a side is left without a line, so an
// outline reads as open there. The path runs clockwise from the top left.
QPainterPath PatchView::Renderer::segmentPath(const QRect& rect, int flags, int inset, bool closed)
{
    const bool first = flags & FirstSegment;
    const bool last = flags & LastSegment;
    // Inset and radius add up to a constant, so corners of different insets share a centre: at
    // scale 1, inset 0 gives an edge of 0.5 and radius 10, inset 4 gives 4.5 and 6. The half unit
    // centres the pen's line on the edge.
    const qreal e = dpi(inset) + dpi(1) / 2;
    const qreal r = dpi(10 - inset);
    const QRectF outer(rect);
    const qreal left = outer.left() + (first ? e : 0);
    // Left plus width, because QRect::right() would be one less than the true edge.
    const qreal right = outer.left() + outer.width() - (last ? e : 0);
    const qreal top = outer.top() + e;
    const qreal bottom = outer.top() + outer.height() - e;
    const qreal d = 2 * r;

    QPainterPath path;
    path.moveTo(first ? left + r : left, top);
    path.lineTo(last ? right - r : right, top);
    if (last) {
        path.arcTo(QRectF(right - d, top, d, d), 90, -90);
        path.lineTo(right, bottom - r);
        path.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else if (closed) {
        path.lineTo(right, bottom);
    } else {
        // Lifts the pen, so the top and bottom lines stay unconnected on this side.
        path.moveTo(right, bottom);
    }
    path.lineTo(first ? left + r : left, bottom);
    if (first) {
        path.arcTo(QRectF(left, bottom - d, d, d), 270, -90);
        path.lineTo(left, top + r);
        path.arcTo(QRectF(left, top, d, d), 180, -90);
        if (closed)
            path.closeSubpath();
    } else if (closed) {
        path.lineTo(left, top);
        path.closeSubpath();
    }
    return path;
}

QPainterPath PatchView::Renderer::uncachedPath(const RecordSegment& segment, int inset, bool closed) const
{
    return segmentPath(segment.rect, segment.flags, inset, closed);
}

// Builds the path at first use and keeps it under the segment's first channel. Inset and closed
// are not part of the key, so each cache must always be asked with the same pair: 4 and true for
// fills, 0 and false for outlines.
const QPainterPath& PatchView::Renderer::cachedPath(std::vector<QPainterPath>& cache, const RecordSegment& segment,
                                                    int inset, bool closed)
{
    // Static, so that the returned reference stays valid after the call.
    static const QPainterPath none;
    if (segment.cacheIndex < 0 || size_t(segment.cacheIndex) >= cache.size())
        return none;
    QPainterPath& path = cache[size_t(segment.cacheIndex)];
    if (path.isEmpty())
        path = uncachedPath(segment, inset, closed);
    return path;
}

void PatchView::Renderer::drawSegment(QPainter& painter, const PatchModel::Record& record,
                                      const RecordSegment& segment)
{
    const int flags = segment.flags;
    // Previews are placed anywhere and drawn without the caches, which belong to the
    // records the model holds.
    const bool cached = !(flags & (Preview | DropPreview));
    const QPainterPath fill = cached ? cachedPath(m_fills, segment, 4, true) : uncachedPath(segment, 4, true);
    // A painter's preview is a plain translucent shape: it returns before the outline, colour
    // strip and texts, and puts back the opacity it found.
    if (flags & Preview) {
        const qreal opacity = painter.opacity();
        painter.setOpacity(0.75);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_palette.color(QPalette::WindowText));
        painter.drawPath(fill);
        painter.setOpacity(opacity);
        return;
    }
    if (flags & (Conflict | Hovered)) {
        const QPainterPath outline = cached ? cachedPath(m_outlines, segment, 0, false)
                                            : uncachedPath(segment, 0, false);
        // Conflict wins when the record is hovered as well. The outline is drawn before the fill,
        // which then lies over it.
        painter.setPen((flags & Conflict) ? m_conflictPen : m_hoverPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    const bool selected = flags & Selected;
    QColor brush = m_palette.color(selected ? QPalette::Highlight : QPalette::Base);
    if (flags & Ghost)
        brush.setAlphaF(0.5);
    painter.setPen(m_palette.color(selected ? QPalette::Highlight : QPalette::AlternateBase));
    painter.setBrush(brush);
    painter.drawPath(fill);
    // The colour strip and texts appear once per record, on its first segment, and not at all on a
    // ghost.
    if ((flags & Ghost) || !(flags & FirstSegment))
        return;
    if (segment.colour.isValid()) {
        painter.save();
        // Drawing the whole fill through a narrow clip gives the strip the record's rounded
        // corners. The save and restore around it keep the clip from cutting off the texts that
        // follow.
        painter.setClipRect(QRectF(segment.rect.left(), segment.rect.top(), dpi(14), segment.rect.height()));
        painter.setPen(segment.colour);
        painter.setBrush(segment.colour);
        painter.drawPath(fill);
        painter.restore();
    }
    drawTexts(painter, record, segment);
}

void PatchView::Renderer::drawTexts(QPainter& painter, const PatchModel::Record& record,
                                    const RecordSegment& segment)
{
    CellTexts built;
    CellTexts* texts = &built;
    // The entry is filled once and kept until the caches are emptied, so a changed label shows
    // only after that. A drop preview uses the local object instead, so it cannot overwrite the
    // texts of a record starting at the same channel.
    if (!(segment.flags & DropPreview) && segment.cacheIndex >= 0 && size_t(segment.cacheIndex) < m_texts.size())
        texts = &m_texts[size_t(segment.cacheIndex)];
    if (!texts->built) {
        QRectF area(segment.rect);
        // Leaves room for the colour strip on the left and the rounded end on the right. At scale
        // 1, a segment 100 wide keeps 72 for text if it is the last one, otherwise 76.
        area.adjust(dpi(14) + dpi(4), 0, -(dpi(6) + ((segment.flags & LastSegment) ? dpi(4) : 0)), 0);
        const QFontMetrics metrics(painter.font());
        const int width = std::max(0, int(area.width()));
        QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
        option.setWrapMode(QTextOption::NoWrap);
        const auto prepare = [&](QStaticText& text, const QString& content) {
            text.setTextFormat(Qt::PlainText);
            text.setTextOption(option);
            text.setText(metrics.elidedText(content, Qt::ElideRight, width));
            text.prepare(QTransform(), painter.font());
        };
        prepare(texts->address, QString::number(segment.cacheIndex + 1));
        prepare(texts->label, PatchModel::recordLabel(record));
        const qreal centre = area.center().y();
        // Static text is placed by its top left corner, so the address ends at the middle of the
        // cell and the label begins there.
        texts->addressPosition = QPointF(area.left(), centre - texts->address.size().height());
        texts->labelPosition = QPointF(area.left(), centre);
        texts->built = true;
    }
    const QPalette::ColorGroup group = (segment.flags & Disabled) ? QPalette::Disabled : QPalette::Active;
    // The colour comes from the pen at each draw, so selecting or disabling a record needs no new
    // texts.
    painter.setPen(m_palette.color(group, (segment.flags & Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter.drawStaticText(texts->addressPosition, texts->address);
    painter.drawStaticText(texts->labelPosition, texts->label);
}
