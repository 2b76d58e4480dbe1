/*
 * Draws a row of segments of which at most one is current, and turns clicks and arrow keys into a
 * change of the current one. The control keeps the segments, the current and hovered indexes and a
 * cached size, while a delegate measures, places, hit-tests and paints. A change of content drops
 * the cached size; the next request measures the minimum widths first and then the total, and
 * layout spreads the real width over the segments. Hit tests and painting read the positions and
 * widths that layout stored, so they depend on it having run.
 */
#include "korvel_widgets/input/segmented_control.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "korvel_widgets/painting/painting_utils.h"
#include "os/failed_check.h"

SegmentedControl::SegmentedControl(QWidget* parent) : SegmentedControl(DefaultSegmentedControlDelegate::instance(), parent)
{
}

SegmentedControl::SegmentedControl(std::shared_ptr<Delegate> delegate, QWidget* parent)
    : QWidget(parent), m_delegate(std::move(delegate))
{
    // The delegate is dereferenced without a check from here on, so a null one must stop at this
    // point.
    KORVEL_ASSERT(m_delegate != nullptr);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Move events have to arrive with no button held, or hovering would only be noticed during a
    // drag.
    setAttribute(Qt::WA_MouseTracking);
    // Icons start as squares as high as a line of text, cut to whole pixels: a font height of 17.6
    // gives 17 by 17.
    const int side = static_cast<int>(QFontMetricsF(font()).height());
    m_iconSize = QSize(side, side);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::insertSegment(int index, const QIcon& icon, const QString& text, const QVariant& data)
{
    // A negative index or one past the end appends, which is what the add methods rely on when
    // they pass -1. The index returned is the one really used.
    if (index < 0 || index >= count())
        index = count();
    Segment segment;
    segment.icon = icon;
    segment.text = text;
    segment.data = data;
    m_segments.insert(m_segments.begin() + index, segment);
    // The same segments stay current and hovered, now one place further on.
    if (m_currentIndex >= index)
        ++m_currentIndex;
    // An index of -1 is below every insert position, so it stays -1: inserting a first segment
    // does not make it current.
    if (m_hoverIndex >= index)
        ++m_hoverIndex;
    invalidateSizeHint();
    return index;
}

int SegmentedControl::insertTextSegment(int index, const QString& text, const QVariant& data)
{
    return insertSegment(index, QIcon(), text, data);
}

int SegmentedControl::addSegment(const QString& text, const QVariant& data)
{
    return insertSegment(-1, QIcon(), text, data);
}

int SegmentedControl::addIconSegment(const QIcon& icon, const QVariant& data)
{
    return insertSegment(-1, icon, QString(), data);
}

// Takes the segment out and moves both indexes with the ones behind it: with segment 3 current,
// removing 1 leaves 2 current. Removing the current segment leaves none current, and no neighbour
// takes its place. No currentIndexChanged is emitted in either case.
void SegmentedControl::removeSegment(int index)
{
    if (index < 0 || index >= count())
        return;
    m_segments.erase(m_segments.begin() + index);
    if (m_currentIndex == index)
        m_currentIndex = -1;
    else if (m_currentIndex > index)
        --m_currentIndex;
    // setHoverIndex indexes the segments with the old value unless it is -1, so it must never
    // point past the end after a removal.
    if (m_hoverIndex == index)
        m_hoverIndex = -1;
    else if (m_hoverIndex > index)
        --m_hoverIndex;
    invalidateSizeHint();
}

void SegmentedControl::setSegmentText(int index, const QString& text)
{
    if (index < 0 || index >= count() || m_segments[index].text == text)
        return;
    m_segments[index].text = text;
    invalidateSizeHint();
}

void SegmentedControl::setSegmentIcon(int index, const QIcon& icon)
{
    if (index < 0 || index >= count())
        return;
    m_segments[index].icon = icon;
    invalidateSizeHint();
}

void SegmentedControl::setSegmentToolTip(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    m_segments[index].toolTip = text;
}

// Enabling changes no width, so a repaint is enough and the cached size stays. A current segment
// that is disabled stays current.
void SegmentedControl::setSegmentEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count() || m_segments[index].enabled == enabled)
        return;
    m_segments[index].enabled = enabled;
    update();
}

void SegmentedControl::setIconSize(const QSize& size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    invalidateSizeHint();
}

QVariant SegmentedControl::segmentData(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_segments[index].data;
}

// With no current segment the index is -1, which segmentData answers with an invalid QVariant.
QVariant SegmentedControl::currentData() const
{
    return segmentData(m_currentIndex);
}

// Returns the first match, so of segments with equal data only the one with the lowest index can
// be found; -1 means none.
int SegmentedControl::findData(const QVariant& value) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_segments[i].data == value)
            return i;
    }
    return -1;
}

// Takes -1 to clear the selection and ignores other indexes out of range. It does not look at the
// enabled flag: clicks and keys check that themselves, so code may select a disabled segment.
void SegmentedControl::setCurrentIndex(int index)
{
    if (index == m_currentIndex || index < -1 || index >= count())
        return;
    if (m_currentIndex >= 0)
        m_segments[m_currentIndex].checked = false;
    m_currentIndex = index;
    if (index >= 0)
        m_segments[index].checked = true;
    // Index and checked flags both hold the new state before this, so a slot that asks the control
    // sees the new segment.
    emit currentIndexChanged(index);
    update();
}

QSize SegmentedControl::sizeHint() const
{
    return minimumSizeHint();
}

QSize SegmentedControl::minimumSizeHint() const
{
    ensureSizeHint();
    return m_cachedSizeHint;
}

void SegmentedControl::invalidateSizeHint()
{
    // A default QSize is invalid, which is the mark ensureSizeHint looks for before measuring
    // again. updateGeometry then makes a parent layout ask for the new hint.
    m_cachedSizeHint = QSize();
    updateGeometry();
    update();
}

// Measures only when the cache was dropped, so repeated hint requests from layouts and painting
// cost nothing. New minimum widths make the stored positions outdated, hence the dirty flag that
// showEvent checks.
void SegmentedControl::ensureSizeHint() const
{
    if (m_cachedSizeHint.isValid())
        return;
    // The widths are part of what the delegate measures next, so they live in the segments.
    auto* self = const_cast<SegmentedControl*>(this);
    const std::vector<int> minimumSegmentWidths = m_delegate->minimumSegmentWidths(*this, m_segments);
    KORVEL_ASSERT(minimumSegmentWidths.size() == m_segments.size());
    for (size_t i = 0; i < m_segments.size(); ++i)
        self->m_segments[i].minimumWidth = minimumSegmentWidths[i];
    m_cachedSizeHint = m_delegate->sizeHint(*this, m_segments);
    m_geometryDirty = true;
}

// The delegate may ask for the minimum size while it computes, which can set the dirty flag again;
// the flag is therefore cleared last.
void SegmentedControl::layoutSegments()
{
    const std::vector<std::pair<double, double>> segmentGeometries = m_delegate->segmentGeometries(*this, m_segments);
    KORVEL_ASSERT(segmentGeometries.size() == m_segments.size());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        m_segments[i].x = segmentGeometries[i].first;
        m_segments[i].width = segmentGeometries[i].second;
    }
    m_geometryDirty = false;
}

// Mouse positions are fractional while the delegate tests whole pixels, so 12.5 is tested as 13.
int SegmentedControl::segmentAtX(double x) const
{
    return m_delegate->segmentAt(static_cast<int>(std::lround(x)), *this, m_segments);
}

void SegmentedControl::setHoverIndex(int index)
{
    if (index == m_hoverIndex)
        return;
    if (m_hoverIndex >= 0)
        m_segments[m_hoverIndex].hovered = false;
    m_hoverIndex = index;
    if (index >= 0)
        m_segments[index].hovered = true;
    update();
}

// A click on another enabled segment emits currentIndexChanged first and clicked second; a click
// on the current one emits clicked alone.
void SegmentedControl::clickSegment(int index)
{
    if (index < 0 || index >= count())
        return;
    if (m_segments[index].enabled)
        setCurrentIndex(index);
    // Disabled segments announce the click too, so that callers can explain why.
    emit clicked(index);
}

bool SegmentedControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = segmentAtX(help->pos().x());
        if (index >= 0) {
            // A segment without a tip of its own hides the control's tip over it.
            const Segment& segment = m_segments[index];
            if (!segment.toolTip.isEmpty()) {
                // The tip is bound to this rectangle, so it goes away when the mouse moves on to a
                // neighbouring segment.
                const QRect area(static_cast<int>(segment.x), 0, static_cast<int>(segment.width), height());
                QToolTip::showText(help->globalPos(), segment.toolTip, this, area);
            }
            return true;
        }
    }
    return QWidget::event(event);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    ensureSizeHint();
    QPainter painter(this);
    m_delegate->paint(*this, m_segments, painter);
}

void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}

void SegmentedControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_geometryDirty)
        layoutSegments();
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int index = segmentAtX(event->position().x());
    if (index >= 0)
        clickSegment(index);
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    // A disabled segment counts as no segment for hovering, so moving onto one also clears the
    // highlight of the segment before it.
    int index = segmentAtX(event->position().x());
    if (index >= 0 && !m_segments[index].enabled)
        index = -1;
    setHoverIndex(index);
    QWidget::mouseMoveEvent(event);
}

void SegmentedControl::leaveEvent(QEvent* event)
{
    setHoverIndex(-1);
    QWidget::leaveEvent(event);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    if (event->key() == Qt::Key_Left)
        step = -1;
    else if (event->key() == Qt::Key_Right)
        step = 1;
    // Steps over disabled segments and stops at the ends without wrapping: from 1 with 2 disabled,
    // Right goes to 3. With no current segment, or none left to go to, the key falls through to
    // QWidget, which leaves it to the parent. Keys do not emit clicked.
    if (step != 0 && m_currentIndex >= 0) {
        for (int i = m_currentIndex + step; i >= 0 && i < count(); i += step) {
            if (m_segments[i].enabled) {
                setCurrentIndex(i);
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

QPixmap SegmentedControl::segmentPixmap(const SegmentedControl& control, const Segment& segment, const QSize& size)
{
    if (segment.icon.isNull())
        return {};
    const QIcon::Mode mode = !control.isEnabled() || !segment.enabled ? QIcon::Disabled
                             : segment.hovered                        ? QIcon::Active
                                                                      : QIcon::Normal;
    QPixmap pixmap = segment.icon.pixmap(size, control.devicePixelRatioF(), mode, segment.checked ? QIcon::On : QIcon::Off);
    // QIcon may return a pixmap smaller than asked for but does not enlarge one. Scaling works in
    // device pixels, so a 16 by 16 icon at ratio 2 is scaled to fit 32 by 32, and the ratio set
    // afterwards makes it measure 16 again.
    if (pixmap.deviceIndependentSize().width() < size.width()) {
        const qreal ratio = pixmap.devicePixelRatio();
        pixmap = pixmap.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(ratio);
    }
    return pixmap;
}

// The default look.

namespace {

double segmentedEndInset()
{
    return Korvel::dpiScaled(4);
}

qreal segmentTextAdvance(const QFontMetricsF& metrics, const SegmentedControl::Segment& segment)
{
    return segment.text.isEmpty() ? 0.0 : metrics.horizontalAdvance(segment.text);
}

} // namespace

std::shared_ptr<DefaultSegmentedControlDelegate> DefaultSegmentedControlDelegate::instance()
{
    // Controls made without a delegate of their own share this one object, so anything stored in
    // it would be common to them all.
    static const std::shared_ptr<DefaultSegmentedControlDelegate> shared = std::make_shared<DefaultSegmentedControlDelegate>();
    return shared;
}

std::vector<int> DefaultSegmentedControlDelegate::minimumSegmentWidths(const SegmentedControl& control,
                                                                       const SegmentedControl::Segments& segments)
{
    const QFontMetricsF metrics(control.font());
    std::vector<int> widths;
    widths.reserve(segments.size());
    for (const SegmentedControl::Segment& segment : segments) {
        const bool hasIcon = !segment.icon.isNull();
        const bool hasText = !segment.text.isEmpty();
        // The 8 is a padding of 4 on each side, and the 4 is the gap between icon and text. An
        // icon of 16 with text of 30.5 needs 16 + 4 + 8 + 30.5 = 58.5, stored as 58.
        const int fixed = (hasIcon ? control.iconSize().width() : 0) + (hasIcon && hasText ? 4 : 0) + 8;
        widths.push_back(static_cast<int>(fixed + segmentTextAdvance(metrics, segment)));
    }
    return widths;
}

QSize DefaultSegmentedControlDelegate::sizeHint(const SegmentedControl& control, const SegmentedControl::Segments& segments)
{
    // Besides the two end insets there is one pixel for each separator between neighbours, so
    // three segments add 2. The minimum widths must already be stored in the segments.
    double width = 2 * segmentedEndInset() + static_cast<double>(segments.size()) - 1;
    for (const SegmentedControl::Segment& segment : segments)
        width += segment.minimumWidth;
    const double height = std::max<double>(QFontMetricsF(control.font()).height(), control.iconSize().height()) + 8;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

std::vector<std::pair<double, double>> DefaultSegmentedControlDelegate::segmentGeometries(
    const SegmentedControl& control, const SegmentedControl::Segments& segments)
{
    std::vector<std::pair<double, double>> geometries;
    geometries.reserve(segments.size());
    const int count = static_cast<int>(segments.size());
    // Asking for the minimum size also refreshes outdated minimum widths, so this has to come
    // before the loop reads them.
    const int extra = control.width() - control.minimumSizeHint().width();
    double x = segmentedEndInset();
    for (int i = 0; i < count; ++i) {
        double width = segments[i].minimumWidth;
        // Whole pixels are shared out and the remainder goes to the first segments: 11 extra
        // pixels over three give 4, 4 and 3. When the control is narrower than its minimum, the
        // segments keep their minimum widths. The division is inside the loop, so it never runs
        // with no segments.
        if (extra > 0)
            width += extra / count + (i < extra % count ? 1 : 0);
        geometries.emplace_back(x, width);
        // The extra pixel leaves room for the separator, which paint steps over in the same way.
        x += width + 1;
    }
    return geometries;
}

int DefaultSegmentedControlDelegate::segmentAt(int x, const SegmentedControl&, const SegmentedControl::Segments& segments)
{
    for (size_t i = 0; i < segments.size(); ++i) {
        // The right edge is excluded: a segment at 10 with width 30 takes 10 to 39, the separator
        // at 40 belongs to none, and the next starts at 41.
        if (x >= segments[i].x && x < segments[i].x + segments[i].width)
            return static_cast<int>(i);
    }
    return -1;
}

void DefaultSegmentedControlDelegate::paint(const SegmentedControl& control, const SegmentedControl::Segments& segments,
                                            QPainter& painter)
{
    const QPalette& palette = control.palette();
    const QPalette::ColorGroup group = control.isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor lineColour = palette.color(group, QPalette::Button);
    const bool hoverShown = control.underMouse() && control.isEnabled();
    // Checked wins over hovered. The hovered flag counts only while the mouse is over an enabled
    // control, so a flag left set does not show.
    auto fillOf = [&](const SegmentedControl::Segment& segment) {
        if (segment.checked)
            return palette.brush(group, QPalette::Highlight);
        if (segment.hovered && hoverShown)
            return palette.brush(group, QPalette::Light);
        return palette.brush(group, QPalette::Base);
    };

    const double w = control.width();
    const double h = control.height();
    const double r = segmentedEndInset();
    painter.setPen(lineColour);
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (!segments.empty()) {
        // The rounded ends fill the insets outside the first and last segments in those segments'
        // own colours, so a checked end segment is coloured right up to the border. Each outline
        // runs from the top around one corner, down the side and around the other. The half-pixel
        // offsets centre the one-pixel pen on a pixel.
        QPainterPath left(QPointF(r, 0.5));
        left.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 90, 90);
        left.lineTo(0.5, h - r - 0.5);
        left.arcTo(QRectF(0.5, h - 2 * r - 0.5, 2 * r, 2 * r), 180, 90);
        painter.setBrush(fillOf(segments.front()));
        painter.drawPath(left);

        QPainterPath right(QPointF(w - 2 * r - 0.5, 0.5));
        right.arcTo(QRectF(w - 2 * r - 0.5, 0.5, 2 * r, 2 * r), 90, -90);
        right.lineTo(w - 0.5, h - r - 0.5);
        right.arcTo(QRectF(w - 2 * r - 0.5, h - 2 * r - 0.5, 2 * r, 2 * r), 0, -90);
        painter.setBrush(fillOf(segments.back()));
        painter.drawPath(right);
    }
    // Straight lines and segment fills need no smoothing; only the corners above do.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawLine(QPointF(r, 0.5), QPointF(w - r - 0.5, 0.5));
    painter.drawLine(QPointF(r, h - 0.5), QPointF(w - r - 0.5, h - 0.5));

    const QFontMetricsF metrics(control.font());
    const QSize iconSize = control.iconSize();
    double x = r;
    for (size_t i = 0; i < segments.size(); ++i) {
        const SegmentedControl::Segment& segment = segments[i];
        // Starts one pixel down and ends one short of the bottom, which keeps the border lines
        // just drawn. It also covers the inner parts of the two end shapes.
        painter.fillRect(QRectF(x, 1, segment.width, h - 2), fillOf(segment));

        const bool hasIcon = !segment.icon.isNull();
        const bool hasText = !segment.text.isEmpty();
        const double advance = segmentTextAdvance(metrics, segment);
        const double contentWidth = advance + (hasIcon ? iconSize.width() : 0) + (hasIcon && hasText ? 4 : 0);
        // Can be slightly negative, since minimum widths are cut to whole pixels: a width of 58
        // with content of 50.5 leaves -0.5, and the content is still centred.
        const double spare = segment.width - 8 - contentWidth;
        const double contentStart = x + 4 + spare / 2;
        double contentX = contentStart;
        if (hasIcon) {
            painter.drawPixmap(QPointF(contentX, 4), SegmentedControl::segmentPixmap(control, segment, iconSize));
            contentX += iconSize.width() + 4;
        }
        if (hasText) {
            const QColor textColour = segment.checked ? palette.color(group, QPalette::HighlightedText)
                                      : segment.enabled ? palette.color(group, QPalette::Text)
                                                        : palette.color(QPalette::Disabled, QPalette::Text);
            painter.setPen(textColour);
            painter.drawText(QRectF(contentX, 4, advance, h - 8), Qt::AlignCenter, segment.text);
            // The separator below uses the painter's current pen and would otherwise take the text
            // colour.
            painter.setPen(lineColour);
        }
        // Adds up to x plus the segment's width: with width 60 and content 40, spare is 12, the
        // content starts at x + 10, and 10 + 40 + 6 + 4 = 60. Painting thus keeps step with the
        // positions that segmentGeometries gave out.
        x = contentStart + contentWidth + (spare - spare / 2) + 4;
        if (i + 1 < segments.size()) {
            painter.drawLine(QPointF(x + 0.5, 0.5), QPointF(x + 0.5, h - 0.5));
            x += 1;
        }
    }
}
