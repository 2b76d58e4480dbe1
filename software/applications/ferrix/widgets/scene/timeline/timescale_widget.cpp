/*
 * Draws an overview bar of the whole timeline above a ruler of its visible window, and lets the
 * pointer change that window or the time cursor. Two scales are in use: barX() and timeAtBar()
 * span the whole timeline, rulerX() and moveCursorTo() the visible window. hover() picks m_mode
 * and m_grabOffset from the pointer position, and the move handler then acts on them for as long
 * as the left button is down. Changes go to the model or the cursor, whose signals bring the
 * repaint.
 */
#include "widgets/scene/timeline/timescale_widget.h"

#include "interface/interface_constants.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include "korvel_widgets/painting/painting_utils.h"
#include "os/time_format.h"
#include "ru_dev/timeline/time_cursor.h"
#include "ru_dev/timeline/timeline_el_editor.h"

namespace timescale_widget_detail {

// Sizes before scaling, which pass through Korvel::dpiScaled() where they are used. The font size
// is in points and is used as it is.
constexpr double BAR_MARGIN = 7;
constexpr double BAR_TOP = 6;
constexpr double BAR_HEIGHT = 5;
constexpr double MAJOR_TICK = 5;
constexpr double MINOR_TICK = 2;
constexpr double LABEL_INSET = 4;
constexpr double HANDLE_DIAMETER = 11;
constexpr double FONT_POINT_SIZE = 7.95;

} // namespace timescale_widget_detail

using namespace timescale_widget_detail;
using std::chrono::milliseconds;

TimescaleWidget::TimescaleWidget(TimescaleModel* model, TimelineElEditor* editor, TimeCursor* timeCursor,
                                 QWidget* parent)
    : QWidget(parent), m_model(model), m_editor(editor), m_timeCursor(timeCursor)
{
    // As wide as it is given: a narrow window shows the time scale shorter, not the
    // element times beside it past its edge.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    QFont small = font();
    small.setPointSizeF(FONT_POINT_SIZE);
    setFont(small);
    // Measured after setFont(), so that it fits the small font. labelSpan() derives the spacing of
    // the labels from it.
    m_labelWidth = QFontMetricsF(font()).horizontalAdvance(QStringLiteral("##h ##m ##.##s"));
    m_mapper.setTimeRange(m_model->start().count(), m_model->end().count());
    connect(m_model, &TimescaleModel::scaleChanged, this, [this](milliseconds start, milliseconds end) {
        m_mapper.setTimeRange(start.count(), end.count());
        update();
    });
    connect(m_timeCursor, &TimeCursor::timeChanged, this, qOverload<>(&QWidget::update));
}

// The height stacks the text, the bar with its margin above and below, and the long tick: 6 + 5 +
// 6 + 5 = 22 before scaling, plus the font height.
QSize TimescaleWidget::minimumSizeHint() const
{
    return QSize(int(2 * Korvel::dpiScaled(BAR_MARGIN)),
                 int(fontMetrics().height() + 2 * Korvel::dpiScaled(BAR_TOP) + Korvel::dpiScaled(BAR_HEIGHT) +
                     Korvel::dpiScaled(MAJOR_TICK)));
}

QSize TimescaleWidget::sizeHint() const
{
    return QSize(int(Korvel::dpiScaled(400)), minimumSizeHint().height());
}

std::optional<std::pair<int64_t, int64_t>> TimescaleWidget::stepFor(int64_t labelMs)
{
    return InterfaceConstants::timescaleStepFor(labelMs);
}

// A label of 70 pixels on a ruler 700 pixels wide that shows 10000 ms takes 1000 ms. A widget
// without width gives 0 instead of dividing by it.
int64_t TimescaleWidget::labelSpan() const
{
    const int w = width();
    if (w <= 0)
        return 0;
    return int64_t(m_labelWidth) * (m_model->end().count() - m_model->start().count()) / w;
}

// With a width of 214, a margin of 7 and a length of 10000 ms, 2500 ms lies at 2500 * 200 / 10000
// + 7 = 57. An empty timeline puts everything at the left margin.
double TimescaleWidget::barX(int64_t t) const
{
    const double m = Korvel::dpiScaled(BAR_MARGIN);
    const int64_t length = m_model->length().count();
    if (length <= 0)
        return m;
    return double(t) * (width() - 2 * m) / double(length) + m;
}

// The inverse of barX(), held to the bar: a pointer beyond either end gives 0 or the full length,
// and a bar without width gives 0.
int64_t TimescaleWidget::timeAtBar(double x) const
{
    const double m = Korvel::dpiScaled(BAR_MARGIN);
    const double span = width() - 2 * m;
    const double f = span > 0 ? std::clamp((x - m) / span, 0.0, 1.0) : 0.0;
    return int64_t(f * double(m_model->length().count()));
}

// Adding half the span before dividing moves the result by half a pixel, to the middle of a pixel
// column. For a window from 1000 to 3000 ms on 400 pixels, 2000 ms gives (400000 + 1000) / 2000 =
// 200.5.
double TimescaleWidget::rulerX(int64_t t) const
{
    const int64_t start = m_model->start().count();
    const int64_t span = m_model->end().count() - start;
    if (span <= 0)
        return 0;
    return (double(t - start) * width() + double(span / 2)) / double(span);
}

void TimescaleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const double m = Korvel::dpiScaled(BAR_MARGIN);
    const double barTop = Korvel::dpiScaled(BAR_TOP);
    const double barHeight = Korvel::dpiScaled(BAR_HEIGHT);
    const int w = width();
    const int h = height();
    const int64_t start = m_model->start().count();
    const int64_t end = m_model->end().count();

    // 1. The overview bar with the window and its handles.
    painter.fillRect(QRectF(m, barTop, w - 2 * m, barHeight), pal.color(QPalette::AlternateBase));
    const double hs = barX(start);
    const double he = barX(end);
    painter.fillRect(QRectF(hs, barTop, he - hs, barHeight),
                     pal.color(m_mode == Window ? QPalette::Button : QPalette::Text));
    // Antialiasing is for the round handles; restore() turns it off again for the ticks of the
    // ruler.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(pal.window());
    const double radius = Korvel::dpiScaled(HANDLE_DIAMETER) * 0.5;
    const double middle = barTop + barHeight * 0.5;
    auto handle = [&](double x, int which) {
        QPen pen(pal.color(m_mode == which ? QPalette::Button : QPalette::Text), 2, Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
        painter.setPen(pen);
        painter.drawEllipse(QPointF(x, middle), radius, radius);
    };
    // The handle drawn last lies on top where the two overlap, so the start handle comes last
    // while it is the active one.
    if (m_mode == StartHandle) {
        handle(he, EndHandle);
        handle(hs, StartHandle);
    } else {
        handle(hs, StartHandle);
        handle(he, EndHandle);
    }
    painter.restore();

    // 2. The ruler.
    const QFontMetricsF metrics(font());
    const double major = Korvel::dpiScaled(MAJOR_TICK);
    const double minor = Korvel::dpiScaled(MINOR_TICK);
    if (w > 0 && end > start) {
        if (const auto step = stepFor(labelSpan())) {
            const auto [label, tick] = *step;
            // The first multiple of the tick step at or after the window start, then the first
            // label position from there. A start of 2300 with ticks of 500 and labels of 1000
            // gives 2500 and 3000. The label step has to be a multiple of the tick step, or g
            // would pass next without meeting it and the labels would stop.
            int64_t g = tick * int64_t(std::ceil(double(start) / double(tick)));
            int64_t next = label * int64_t(std::ceil(double(g) / double(label)));
            painter.setPen(pal.color(QPalette::Text));
            for (; g <= end; g += tick) {
                const double x = rulerX(g);
                const bool labelled = g == next;
                painter.drawLine(QPointF(x, h - (labelled ? major : minor)), QPointF(x, h));
                if (labelled) {
                    const QString text = formatDuration(int32_t(g), 1);
                    const double textWidth = metrics.horizontalAdvance(text);
                    // A label that would be cut off at an edge is left out, but its tick is drawn
                    // and next still advances.
                    if (x - textWidth / 2 > 0 && x + textWidth / 2 < w)
                        painter.drawText(QPointF(x - textWidth / 2, h - major - metrics.descent()), text);
                    next += label;
                }
            }
        }
    }

    // 3. The cursor and its time.
    const auto time = m_timeCursor->time();
    if (time && m_model->contains(time->count())) {
        const QString text = formatTimecode(time->count(), 2, false, false);
        const double p = Korvel::dpiScaled(LABEL_INSET);
        const double x = rulerX(time->count());
        const double textWidth = metrics.horizontalAdvance(text);
        const double base = h - major;
        double left = x - textWidth / 2 - p;
        // The box is pushed inside the widget while the line below stays at the true time. With a
        // width of 300 and a box of 58, a cursor at 290 wants 261 and gets 242. The limit to 0
        // comes last, so a box wider than the widget starts at the left edge.
        left = std::max(0.0, std::min(left, w - (textWidth + 2 * p)));
        painter.fillRect(QRectF(left, base - metrics.height(), textWidth + 2 * p, metrics.height()),
                         pal.color(QPalette::Window));
        // The accent on the box's window colour reads in both themes; the text colour of a
        // button is meant for the accent's own fill (white in the light theme, on near white).
        painter.setPen(pal.color(QPalette::Button));
        painter.drawText(QPointF(left + p, base - metrics.descent()), text);
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(QPointF(int(x), base), QPointF(int(x), h));
    }
}

void TimescaleWidget::resizeEvent(QResizeEvent* event)
{
    // The mapper serves for the pixels per millisecond that snapping needs; drawing uses rulerX().
    m_mapper.setPixelRange(0, width());
    QWidget::resizeEvent(event);
}

void TimescaleWidget::leaveEvent(QEvent* event)
{
    // Removes the highlight, and makes a press that comes without a move before it look up its
    // mode again.
    m_mode = NoMode;
    update();
    QWidget::leaveEvent(event);
}

void TimescaleWidget::hover(const QPointF& pos)
{
    const double barZone = Korvel::dpiScaled(BAR_HEIGHT) + 2 * Korvel::dpiScaled(BAR_TOP);
    const double x = pos.x();
    if (pos.y() >= barZone) {
        m_mode = Cursor;
    } else {
        const int64_t start = m_model->start().count();
        const int64_t end = m_model->end().count();
        const double hs = barX(start);
        const double he = barX(end);
        // Half the handle's diameter plus one pixel, 6.5 before scaling.
        const double tol = Korvel::dpiScaled(HANDLE_DIAMETER) * 0.5 + 1;
        const bool nearStart = std::abs(x - hs) <= tol;
        const bool nearEnd = std::abs(x - he) <= tol;
        // Where both handles are in reach, the one with room to move must win. At start 0 that is
        // the end handle; with the end at the full length it is the start handle. Otherwise the
        // nearer one is taken, and a tie goes to the end handle.
        if (nearStart &&
            (!nearEnd || (start != 0 && (end == m_model->length().count() || std::abs(x - he) > std::abs(x - hs))))) {
            m_mode = StartHandle;
            // Keeps the handle from jumping to the pointer when dragged: one at 100 grabbed at 103
            // goes to 150 when the pointer reaches 153.
            m_grabOffset = x - hs;
        } else if (nearEnd) {
            m_mode = EndHandle;
            m_grabOffset = x - he;
        } else if (x >= hs && x <= he) {
            m_mode = Window;
            // Measured from the start of the window, because scrollTo() is given the new start.
            m_grabOffset = x - hs;
        } else {
            m_mode = Cursor;
        }
    }
    update();
}

void TimescaleWidget::moveCursorTo(double x)
{
    const int w = width();
    const double f = w > 0 ? std::clamp(x / w, 0.0, 1.0) : 0.0;
    const int64_t start = m_model->start().count();
    const int64_t t = start + int64_t(f * double(m_model->end().count() - start));
    // Without an editor the time is used unsnapped.
    const milliseconds ts = m_editor ? m_editor->snapTime(milliseconds(t), m_mapper.pixelsPerMs()) : milliseconds(t);
    // Both kinds are set; the release clears PointerTime only, so the chosen time stays as
    // SelectedTime.
    m_timeCursor->setTime(ts, TimeCursor::SelectedTime);
    m_timeCursor->setTime(ts, TimeCursor::PointerTime);
}

void TimescaleWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_mode == NoMode)
        hover(event->position());
    if (m_mode == Cursor)
        moveCursorTo(event->position().x());
}

void TimescaleWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The mode is looked up only while the left button is up, so a fast drag keeps its handle even
    // when the pointer runs ahead of it.
    if (!(event->buttons() & Qt::LeftButton)) {
        hover(event->position());
        return;
    }
    const double x = event->position().x();
    switch (m_mode) {
    case StartHandle:
        m_model->setStart(timeAtBar(x - m_grabOffset));
        break;
    case EndHandle:
        m_model->setEnd(timeAtBar(x - m_grabOffset));
        break;
    case Window:
        m_model->scrollTo(timeAtBar(x - m_grabOffset));
        break;
    case Cursor:
        moveCursorTo(x);
        break;
    default:
        break;
    }
}

void TimescaleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_timeCursor->clearTime(TimeCursor::PointerTime);
    // The drag may have ended away from what it held, so the mode is matched to the pointer again.
    hover(event->position());
}

void TimescaleWidget::wheelEvent(QWheelEvent* event)
{
    const int64_t start = m_model->start().count();
    const int64_t span = m_model->end().count() - start;
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        const int w = width();
        const double f = w > 0 ? std::clamp(double(int(event->position().x())) / w, 0.0, 1.0) : 0.0;
        m_model->zoom(start + int64_t(f * double(span)), double(delta.y() / -120));
    } else {
        // The axis with the larger movement counts, the vertical one when they are equal.
        const int d = std::abs(delta.y()) < std::abs(delta.x()) ? delta.x() : delta.y();
        // One wheel step of 120 scrolls by a whole window. Multiplying first keeps smaller steps:
        // 40 on a window of 10000 ms gives 3333, where 40 / 120 alone would be 0.
        m_model->scrollTo(start + span * d / 120);
    }
    event->accept();
}
