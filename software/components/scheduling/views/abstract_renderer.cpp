/*
 * Turns a view's layout, items, preview, guides and headers into painter calls. Each pass maps
 * logical cell positions to pixels through the shared ViewTransform, drops what falls outside the
 * given rectangle, and hands the rest to virtual strokes that choose the look, mostly from the
 * palette. The passes do not call one another, so the caller sets their sequence; paintLayout
 * fills the background and so has to come before whatever should stay visible on top of it.
 */
#include "views/abstract_renderer.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include "korvel_widgets/painting/painting_utils.h"
#include "views/item_cache.h"
#include "views/mouse_area_guide.h"
#include "views/view_geometry.h"
#include "views/view_transform.h"

namespace Scheduling {

namespace abstract_renderer_detail {

// Width 0 gives a cosmetic pen, one pixel wide whatever the painter's scale; other widths grow
// with the painter's transform.
QPen strokePen(const QColor& colour, qreal width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(width == 0);
    return pen;
}

// Restores the painter's pen and brush as the stroke found them.
struct PenBrushKeeper
{
    // Must be a named local: a temporary would restore the pen and brush at the end of its own
    // statement, before the stroke is drawn. The painter is held by reference and has to outlive
    // the keeper.
    explicit PenBrushKeeper(QPainter& painter) : painter(painter), pen(painter.pen()), brush(painter.brush()) {}
    ~PenBrushKeeper()
    {
        painter.setPen(pen);
        painter.setBrush(brush);
    }
    QPainter& painter;
    QPen pen;
    QBrush brush;
};

// Contains with the far edges included, as grid lines and anchors are tested.
bool containsInclusive(const QRectF& rect, const QPointF& point)
{
    // Unlike QRectF::contains, this also accepts points on a rectangle of zero width or height.
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() && point.y() <= rect.bottom();
}

} // namespace abstract_renderer_detail

using abstract_renderer_detail::PenBrushKeeper;
using abstract_renderer_detail::strokePen;

// A transform exists from construction on, and setViewTransform ignores null, so the passes can
// use m_transform without checking it.
AbstractRenderer::AbstractRenderer() : m_transform(std::make_shared<ViewTransform>(2)) {}

AbstractRenderer::~AbstractRenderer() = default;

int AbstractRenderer::orientation() const
{
    return m_transform->orientation();
}

void AbstractRenderer::setViewTransform(std::shared_ptr<ViewTransform> transform)
{
    if (transform)
        m_transform = std::move(transform);
}

void AbstractRenderer::setPalette(const QPalette& palette)
{
    m_palette = palette;
    // Called after the new palette is stored, so an override that rebuilds cached colours reads
    // the new ones. It runs even when the palette is equal to the old one.
    paletteChanged();
}

void AbstractRenderer::paintBackground(QPainter& painter, const QRectF& rect)
{
    PenBrushKeeper keep(painter);
    painter.setBrush(QBrush(m_palette.color(QPalette::Base), Qt::SolidPattern));
    // Only the brush is set, so the outline is drawn with whatever pen the painter already has.
    // toRect rounds the edges to whole pixels.
    painter.drawRect(rect.toRect());
}

void AbstractRenderer::paintMajorLines(QPainter& painter, const std::vector<QLineF>& lines)
{
    PenBrushKeeper keep(painter);
    painter.setPen(strokePen(m_palette.color(QPalette::Text), 0));
    painter.drawLines(lines.data(), int(lines.size()));
}

// Draws nothing by default; paintLayout still collects the minor lines, so an override gets them
// ready-made.
void AbstractRenderer::paintMinorLines(QPainter&, const std::vector<QLineF>&) {}

void AbstractRenderer::paintHeaderBackground(QPainter& painter, const QRectF& rect)
{
    paintBackground(painter, rect);
}

void AbstractRenderer::paintLabel0(QPainter& painter, const ViewLayout::Label& label, const QPointF& point)
{
    const double shift = Korvel::dpiScaled(2);
    // drawStaticText takes the top left corner of the text, not its baseline, so paintLayout can
    // align labels by their box.
    painter.drawStaticText(point + QPointF(shift, shift), label.text);
}

void AbstractRenderer::paintCustomLabel(QPainter& painter, const ViewLayout::Label& label, int, const QPointF& point)
{
    paintLabel0(painter, label, point);
}

void AbstractRenderer::paintHeaderSeparator(QPainter& painter, const QLineF& line, int)
{
    // Drops the kind and calls the two-argument overload, so restyling that one changes major and
    // minor separators alike; override this one to tell them apart.
    paintHeaderSeparator(painter, line);
}

void AbstractRenderer::paintHeaderSeparator(QPainter& painter, const QLineF& line)
{
    PenBrushKeeper keep(painter);
    painter.setPen(strokePen(m_palette.color(QPalette::Text), 0));
    painter.drawLine(line);
}

void AbstractRenderer::paintHeaderSection(QPainter& painter, const std::vector<ViewHeader::Label>& labels,
                                          const QRectF& rect, int)
{
    QStringList texts;
    for (const auto& label : labels)
        texts << label.text.text();
    const double inset = Korvel::dpiScaled(2);
    PenBrushKeeper keep(painter);
    painter.setPen(m_palette.color(QPalette::Text));
    // The labels of a section become one line joined with hyphens: "May" and "2024" are drawn as
    // "May-2024".
    painter.drawText(rect.adjusted(inset, inset, -inset, -inset), Qt::AlignLeft | Qt::AlignTop, texts.join(QLatin1Char('-')));
}

void AbstractRenderer::paintItem(QPainter& painter, const QRectF& rect, uint8_t paintState, const Instance*)
{
    PenBrushKeeper keep(painter);
    const double inset = Korvel::dpiScaled(2);
    QColor fill = m_palette.color(QPalette::Highlight);
    // Bit 0x04 of the paint state makes the fill opaque; without it the alpha is 150 of 255 and
    // the grid shows through.
    fill.setAlpha((paintState & 0x04) ? 255 : 150);
    painter.setPen(strokePen(m_palette.color(QPalette::Highlight), 2));
    painter.setBrush(fill);
    painter.drawRect(rect.adjusted(inset, 0, -inset, 0));
}

void AbstractRenderer::paintItemPiece(QPainter& painter, const QRectF& rect, const Views::Item& item)
{
    // The instance pointer is null for an item without one, so a paintItem override must check it
    // before use. It points into what the item holds and should not be kept after the call.
    paintItem(painter, rect, item.paintState, item.instance ? &*item.instance : nullptr);
}

void AbstractRenderer::paintPreview(QPainter& painter, const QRectF& rect, bool)
{
    PenBrushKeeper keep(painter);
    QColor fill = m_palette.color(QPalette::AlternateBase);
    fill.setAlpha(150);
    painter.setPen(strokePen(m_palette.color(QPalette::AlternateBase), 2));
    painter.setBrush(fill);
    painter.drawRect(rect);
}

QFont AbstractRenderer::labelFont(int) const
{
    return QFont();
}

// Paints the areas of one layer in list order, so a later area covers an earlier one where they
// overlap.
void AbstractRenderer::paintAreas(QPainter& painter, const QRectF& rect, const ViewLayout& layout, int layer)
{
    const QPointF origin = m_transform->contentOrigin();
    for (const auto& area : layout.areas) {
        if (area.layer != layer)
            continue;
        // The shift by the content origin comes before the intersection, because rect is in
        // viewport coordinates while the transform's result is not yet. Strokes therefore receive
        // only the visible part of an area.
        const QRectF mapped = m_transform->transform().mapRect(QRectF(area.rect)).translated(origin).intersected(rect);
        if (mapped.isEmpty())
            continue;
        switch (area.kind) {
        case ViewLayout::HoveredCellArea: paintArea0(painter, mapped); break;
        case 1: paintArea1(painter, mapped); break;
        case ViewLayout::EarlierMonthArea: paintArea2(painter, mapped); break;
        case ViewLayout::LaterMonthArea: paintArea3(painter, mapped); break;
        case ViewLayout::CurrentDayArea: paintArea4(painter, mapped); break;
        case ViewLayout::HeaderArea: paintHeaderBackground(painter, mapped); break;
        case ViewLayout::OverflowArea: paintArea6(painter, mapped); break;
        default:
            // Built-in kinds without a case above are skipped silently; only numbers from
            // FirstCustomKind up reach paintCustomArea.
            if (area.kind >= ViewLayout::FirstCustomKind)
                paintCustomArea(painter, area.kind, mapped);
            break;
        }
    }
}

// The order is the stacking: background, layer 0 areas, major lines, minor lines, layer 1 areas,
// labels. Layer 0 therefore lies under the grid and layer 1 over it. No clip is set here, so an
// override that draws outside its rectangle is not cut off.
void AbstractRenderer::paintLayout(QPainter& painter, const QRectF& rect, const ViewLayout& layout)
{
    paintBackground(painter, rect);
    paintAreas(painter, rect, layout, 0);

    const QTransform& t = m_transform->transform();
    auto rowLines = [&](const std::vector<int>& rows, std::vector<QLineF>& lines) {
        for (int row : rows) {
            // Lines are placed from the corner of rect, but areas and labels from contentOrigin,
            // so the two must agree for the grid to line up with them.
            const double y = rect.top() + t.map(QPointF(0, row)).y();
            if (y >= rect.top() && y <= rect.bottom())
                lines.emplace_back(rect.left(), y, rect.right(), y);
        }
    };
    auto columnLines = [&](const std::vector<int>& columns, std::vector<QLineF>& lines) {
        for (int column : columns) {
            const double x = rect.left() + t.map(QPointF(column, 0)).x();
            if (x >= rect.left() && x <= rect.right())
                lines.emplace_back(x, rect.top(), x, rect.bottom());
        }
    };
    std::vector<QLineF> major;
    rowLines(layout.majorRows, major);
    columnLines(layout.majorColumns, major);
    paintMajorLines(painter, major);
    std::vector<QLineF> minor;
    rowLines(layout.minorRows, minor);
    columnLines(layout.minorColumns, minor);
    paintMinorLines(painter, minor);

    paintAreas(painter, rect, layout, 1);

    const QPointF origin = m_transform->contentOrigin();
    const QSizeF cell = m_transform->cellPixelSize();
    const double margin = labelMargin();
    for (const auto& label : layout.labels) {
        QPointF point = origin + t.map(QPointF(label.position));
        // The test uses the unaligned anchor, the corner of the label's cell. A label whose anchor
        // has scrolled out is left out whole, even if its text would reach into rect.
        if (!abstract_renderer_detail::containsInclusive(rect, point))
            continue;
        const QFontMetricsF metrics(labelFont(label.kind));
        const double advance = metrics.horizontalAdvance(label.text.text());
        // In a cell 100 wide, text 40 wide with a margin of 4 starts at 4 for left, 30 for centred
        // and 56 for right. Left wins if several flags are set; with none the text starts at the
        // anchor.
        if (label.alignment & Qt::AlignLeft)
            point.rx() += margin;
        else if (label.alignment & Qt::AlignHCenter)
            point.rx() += (cell.width() - advance) / 2;
        else if (label.alignment & Qt::AlignRight)
            point.rx() += cell.width() - advance - margin;
        if (label.alignment & Qt::AlignTop)
            point.ry() += margin;
        else if (label.alignment & Qt::AlignVCenter)
            point.ry() += (cell.height() - metrics.height()) / 2;
        else if (label.alignment & Qt::AlignBottom)
            point.ry() += cell.height() - metrics.height() - margin;
        // Kinds that are neither ordinary, large nor custom are measured but not drawn.
        if (label.kind == ViewLayout::OrdinaryLabel)
            paintLabel0(painter, label, point);
        else if (label.kind == ViewLayout::LargeLabel)
            paintLabel1(painter, label, point);
        else if (label.kind >= ViewLayout::FirstCustomKind)
            paintCustomLabel(painter, label, label.kind, point);
    }
}

// Works in content coordinates and moves to the viewport at the end. The piece's cells are mapped
// to pixels, reduced by the margins, then divided among the lanes that share them.
std::optional<QRectF> AbstractRenderer::pieceRect(const Views::Item& item, const Views::ItemCache& items) const
{
    const int o = orientation();
    const QMarginsF margins = m_transform->scaledMargins();
    const bool fixedLanes = m_transform->isLaneStretchingOff();
    const double extent = m_transform->scaledLaneExtent();
    const double spacing = m_transform->scaledLaneSpacing();
    QRectF r = m_transform->transform().mapRect(QRectF(item.rect(o)));
    const int kind = item.pieceKind;
    // A side on which the piece is open gets no margin, so it reaches the edge of its cells there.
    r.adjust(Views::Item::openBeforeHorizontal(kind, o) ? 0 : margins.left(),
             Views::Item::openBeforeVertical(kind, o) ? 0 : margins.top(),
             Views::Item::openAfterHorizontal(kind, o) ? 0 : -margins.right(),
             Views::Item::openAfterVertical(kind, o) ? 0 : -margins.bottom());
    // Set before the lanes are counted, so a piece with a single lane, which skips the block
    // below, has the fixed size too. Orientation 2 lays lanes side by side, the other stacks them.
    if (fixedLanes) {
        if (o == 2)
            r.setWidth(extent);
        else
            r.setHeight(extent);
    }
    const QRect logical = item.rect(o);
    // The lane count is taken at one cell, the middle of the piece, and holds for its whole
    // length. Integer division keeps the point on a cell.
    const QPoint centre(logical.left() + logical.width() / 2, logical.top() + logical.height() / 2);
    const int m = std::min(items.laneCountAt(centre), m_transform->lanesThatFit());
    if (m < 1)
        return std::nullopt;
    if (m > 1) {
        // Lanes count from 0, so a piece in lane m or higher has no room and is not drawn.
        if (item.lane >= m)
            return std::nullopt;
        const double size = o == 2 ? r.width() : r.height();
        // Gaps lie only between lanes, hence m - 1 of them. With a size of 98, spacing 4 and three
        // lanes, each is (98 - 8) / 3 = 30 wide; lane 2 starts at 68 and ends at 98, exactly the
        // far edge.
        const double lane = fixedLanes ? extent : (size - (m - 1) * spacing) / m;
        const double shift = item.lane * (lane + spacing);
        if (o == 2) {
            r.translate(shift, 0);
            r.setWidth(lane);
        } else {
            r.translate(0, shift);
            r.setHeight(lane);
        }
    }
    r.translate(m_transform->contentOrigin());
    return r;
}

void AbstractRenderer::paintItems(QPainter& painter, const QRectF& rect, const Views::ItemCache& items)
{
    painter.save();
    // Intersects with the clip already set, so a caller's narrower clip still holds; restore then
    // removes this one.
    painter.setClipRect(rect, Qt::IntersectClip);
    // Items are drawn in cache order, so a later one covers an earlier one where they overlap.
    for (const auto& owned : items.items()) {
        const Views::Item& item = *owned;
        const std::optional<QRectF> r = pieceRect(item, items);
        if (r && r->intersects(rect))
            paintItemPiece(painter, *r, item);
    }
    painter.restore();
}

void AbstractRenderer::paintPreviewPass(QPainter& painter, const QRectF& rect, const Views::SpanGeometry& span)
{
    // Returns before save, so save and restore stay paired.
    if (!span.isValid())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const QPointF origin = m_transform->contentOrigin();
    for (const QRect& cells : span.rects()) {
        const QRectF r = m_transform->toView().mapRect(QRectF(cells)).translated(origin);
        // The stroke gets the full rectangle, not its visible part, so the outline sits on the
        // span's real edges and the clip cuts it. paintAreas passes the cut rectangle instead.
        if (r.intersects(rect))
            paintPreview(painter, r, span.isAccepted());
    }
    painter.restore();
}

void AbstractRenderer::paintGuides(QPainter& painter, const QRectF& rect, const Views::GuideGeometry& guides)
{
    // The painter is neither saved nor clipped here, so a paintGuide override has to put back what
    // it changes, or the next guide inherits it.
    for (const auto& [guide, line] : guides.lines(rect))
        paintGuide(painter, line, guide->state());
}

// Orientation 1 is a band along the top of the area; otherwise the band runs down its left side.
// The header's extent is its thickness, and the background is painted even when there are no
// sections.
void AbstractRenderer::paintHeader(QPainter& painter, const QRectF& area, const ViewHeader& header)
{
    const bool top = header.orientation() == 1;
    const QRectF band = top ? QRectF(area.left(), area.top(), area.width(), header.extent())
                            : QRectF(area.left(), area.top(), header.extent(), area.height());
    paintHeaderBackground(painter, band);
    const auto& sections = header.sections();
    if (sections.empty())
        return;
    const QTransform t = top ? ViewTransform::withoutVerticalTranslation(m_transform->transform())
                             : ViewTransform::withoutHorizontalTranslation(m_transform->transform());
    auto startOf = [&](const ViewHeader::Section& section) {
        return top ? band.left() + t.map(QPointF(section.position, 0)).x()
                   : band.top() + t.map(QPointF(0, section.position)).y();
    };
    auto bandContains = [&](double at) {
        // The far edge is excluded, so a section that starts exactly where the band ends is not
        // drawn.
        return top ? at >= band.left() && at < band.right() : at >= band.top() && at < band.bottom();
    };
    auto sectionRect = [&](double from, double to) {
        return top ? QRectF(from, band.top(), to - from, band.height()) : QRectF(band.left(), from, band.width(), to - from);
    };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const double from = startOf(sections[i]);
        const bool last = i + 1 == sections.size();
        // A section ends where the next one starts, and the last runs to the end of the band.
        // Sections must therefore be in ascending position, or the width would be negative.
        const double to = last ? (top ? band.right() : band.bottom()) : startOf(sections[i + 1]);
        // The separator between two sections takes its kind from the one that starts there, hence
        // i + 1. It is tested apart from the section itself, so it appears even when the section
        // before it starts outside the band.
        if (!last && bandContains(to))
            paintHeaderSeparator(painter,
                                 top ? QLineF(to, band.top(), to, band.bottom()) : QLineF(band.left(), to, band.right(), to),
                                 sections[i + 1].minor ? MinorLine : MajorLine);
        // A section that starts before the band is skipped with its labels, even if it reaches in;
        // one that runs past the end is cut to the band.
        if (bandContains(from))
            paintHeaderSection(painter, sections[i].labels, band.intersected(sectionRect(from, to)), header.orientation());
    }
}

} // namespace Scheduling
