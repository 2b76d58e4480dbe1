/*
 * Supplies the measuring, placing, hit testing and painting of a pill-shaped segmented control
 * through one delegate shared by its instances. Minimum segment widths add up to the size hint;
 * segmentGeometries then spreads any spare width and returns a position and width for each
 * segment. Hit testing and painting work from the x and width held in the segments, so those must
 * be up to date before either runs. The delegate methods take what varies from the control and
 * segments passed in.
 */
#include "widgets/zelvo_segmented_control.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "appengine/style/zelvo_style.h"
#include "korvel_widgets/painting/painting_utils.h"

namespace zelvo_segmented_detail {

// Truncates, so a scaled length of 3.75 becomes 3 and sums of such lengths stay whole pixels.
int scaledInt(int length)
{
    return int(Korvel::dpiScaled(length));
}

} // namespace zelvo_segmented_detail

using zelvo_segmented_detail::scaledInt;

ZelvoSegmentedControl::ZelvoSegmentedControl(QWidget* parent) : SegmentedControl(Delegate::instance(), parent)
{
    setIconSize(QSize(16, 16));
}

std::shared_ptr<ZelvoSegmentedControl::Delegate> ZelvoSegmentedControl::Delegate::instance()
{
    // Created on first use and kept by this static pointer, so it outlives the controls that come
    // and go.
    static const std::shared_ptr<Delegate> shared = std::make_shared<Delegate>();
    return shared;
}

int ZelvoSegmentedControl::Delegate::height() const
{
    return scaledInt(segmentHeight);
}

int ZelvoSegmentedControl::Delegate::border() const
{
    return scaledInt(borderWidth);
}

int ZelvoSegmentedControl::Delegate::gap() const
{
    // Three quarters of the height inside the border. Multiplying first loses less to integer
    // division: height 24 and border 1 give 66 / 4 = 16, whereas 3 * (22 / 4) would give 15.
    return (3 * (height() - 2 * border())) / 4;
}

// Measures the content alone; the gaps and the rounded ends are added in sizeHint. The icon
// spacing counts only when a segment has both icon and text.
std::vector<int> ZelvoSegmentedControl::Delegate::minimumSegmentWidths(const SegmentedControl& control,
                                                                       const SegmentedControl::Segments& segments)
{
    const QFontMetricsF metrics(control.font());
    std::vector<int> widths;
    widths.reserve(segments.size());
    for (const SegmentedControl::Segment& segment : segments) {
        const bool hasIcon = !segment.icon.isNull();
        const bool hasText = !segment.text.isEmpty();
        double width = 0;
        if (hasIcon)
            width += scaledInt(iconWidth);
        if (hasText)
            width += metrics.horizontalAdvance(segment.text);
        if (hasIcon && hasText)
            width += scaledInt(iconSpacing);
        widths.push_back(int(width));
    }
    return widths;
}

QSize ZelvoSegmentedControl::Delegate::sizeHint(const SegmentedControl&, const SegmentedControl::Segments& segments)
{
    // One height covers the two rounded ends, half at each side. Height 24, gap 16 and segments of
    // 40, 30 and 50 give 24 + 32 + 120 = 176.
    int width = height() + gap() * (int(segments.size()) - 1);
    for (const SegmentedControl::Segment& segment : segments)
        width += segment.minimumWidth;
    return QSize(width, height());
}

std::vector<std::pair<double, double>> ZelvoSegmentedControl::Delegate::segmentGeometries(
    const SegmentedControl& control, const SegmentedControl::Segments& segments)
{
    std::vector<std::pair<double, double>> geometries;
    const int n = int(segments.size());
    geometries.reserve(segments.size());
    // Only width beyond the minimum is shared out; a control at or below it keeps the minimum
    // widths.
    const int spare = control.width() - control.minimumSizeHint().width();
    double x = height() / 2;
    for (int i = 0; i < n; ++i) {
        int width = segments[i].minimumWidth;
        // The remainder goes to the first segments, one pixel each, so no spare pixel is lost. In
        // the example above a spare of 5 makes the widths 42, 32 and 51, at x 12, 70 and 118; the
        // last ends at 169, leaving 12 for the right end of a control 181 wide.
        if (spare > 0)
            width += spare / n + (i < spare % n ? 1 : 0);
        geometries.emplace_back(x, width);
        x = int(x + gap() + width);
    }
    return geometries;
}

int ZelvoSegmentedControl::Delegate::segmentAt(int x, const SegmentedControl& control,
                                               const SegmentedControl::Segments& segments)
{
    // Floating point keeps the half pixel of an odd gap; two truncated halves would leave a column
    // between neighbours that belongs to neither.
    const double halfGap = gap() / 2.0;
    const int n = int(segments.size());
    for (int i = 0; i < n; ++i) {
        // Neighbours meet in the middle of their gap, and the outer segments reach the control's
        // edges. In that example the first two meet at 62, which belongs to the second because the
        // right bound is exclusive.
        const double left = i == 0 ? 0 : segments[i].x - halfGap;
        const double right = i == n - 1 ? control.width() : segments[i].x + segments[i].width + halfGap;
        if (x >= left && x < right)
            return i;
    }
    return -1;
}

void ZelvoSegmentedControl::Delegate::paint(const SegmentedControl& control,
                                            const SegmentedControl::Segments& segments, QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = control.palette();
    const bool enabled = control.isEnabled();
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    const QColor base = palette.color(group, QPalette::Base);
    QColor frame = base;
    // A control that is neither focused nor enabled keeps a frame in its fill colour, so no border
    // shows.
    if (control.hasFocus())
        frame = palette.color(QPalette::Button);
    else if (enabled)
        frame = base.darker(114);
    const int b = border();
    painter.setPen(ZelvoStyle::stylePen(frame, b));
    painter.setBrush(base);
    const int half = b / 2;
    painter.drawPath(ZelvoStyle::pillPath(QRectF(control.rect()).adjusted(half, half, -half, -half)));

    const SegmentedControl::Segment* current = nullptr;
    for (const SegmentedControl::Segment& segment : segments) {
        // Relies on at most one segment being checked: a later one would replace this pointer, and
        // the earlier one would not be painted.
        if (segment.checked) {
            current = &segment;
            continue;
        }
        paintSegment(control, segment, painter);
    }
    // The current segment lies on top of its neighbours' hover highlights.
    if (current)
        paintSegment(control, *current, painter);
}

void ZelvoSegmentedControl::Delegate::paintSegment(const SegmentedControl& control,
                                                   const SegmentedControl::Segment& segment, QPainter& painter) const
{
    const QPalette& palette = control.palette();
    const bool enabled = control.isEnabled() && segment.enabled;
    const int H = height();
    const int B = border();

    // Stays invalid for a segment that is neither checked nor hovered while enabled, which is how
    // the test below knows to draw no highlight.
    QColor highlight;
    QColor highlightPen;
    if (segment.checked) {
        if (enabled) {
            highlight = palette.color(QPalette::Active, QPalette::Button);
            highlightPen = highlight.darker(114);
        } else {
            // A disabled checked segment swaps its colours: the text colour fills the pill and the
            // label takes the button colour, so the choice stays readable.
            highlight = highlightPen = palette.color(QPalette::Disabled, QPalette::ButtonText);
        }
    } else if (segment.hovered && enabled) {
        highlight = highlightPen = palette.color(QPalette::Active, QPalette::AlternateBase);
    }
    if (highlight.isValid()) {
        const int c = H - 2 * B;
        const int h = c / 2;
        // The pill reaches about half the inner height beyond the segment on both sides. With
        // height 24 and border 1, a segment at 70 of width 32 gets a pill from 59 to 112. The gap
        // is only three quarters of the inner height, so neighbouring pills overlap: the next one,
        // at 118, starts at 107.
        const QRectF rect(int(segment.x - h + B / 2), B + B / 2, int(2 * h + segment.width - B), c - B);
        painter.setPen(ZelvoStyle::stylePen(highlightPen, 1));
        painter.setBrush(highlight);
        painter.drawPath(ZelvoStyle::pillPath(rect));
    }

    double textLeft = segment.x;
    if (!segment.icon.isNull()) {
        const QPixmap pixmap = SegmentedControl::segmentPixmap(control, segment, control.iconSize());
        // The pixmap's height is in device pixels; dividing by its ratio gives the logical height
        // to centre. 32 pixels at ratio 2 are 16, placed at y 4 in a height of 24.
        painter.drawPixmap(QPointF(segment.x, (H - pixmap.height() / pixmap.devicePixelRatio()) * 0.5), pixmap);
        textLeft += control.iconSize().width() + scaledInt(iconSpacing);
    }
    if (segment.text.isEmpty())
        return;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    QPalette::ColorRole role = QPalette::Text;
    if (segment.checked)
        role = enabled ? QPalette::ButtonText : QPalette::Button;
    painter.setPen(palette.color(group, role));
    painter.setFont(control.font());
    // The segment is as wide as the text's truncated advance; clipping to it would cut the
    // glyphs' edges. The gaps and the pill's rounded ends leave room for the overhang.
    painter.drawText(QRectF(textLeft, 0, segment.x + segment.width - textLeft, H), Qt::AlignCenter | Qt::TextDontClip,
                     segment.text);
}
