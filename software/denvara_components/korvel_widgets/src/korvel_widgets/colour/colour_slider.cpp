/*
 * Paints a bar showing how a colour changes along one component, with a pair of handles at the
 * level, and turns pointer and wheel input into new levels. The level runs from 0 to 1, or is -1
 * for none, and is kept apart from m_colour: moving the handle leaves the gradient alone until
 * setColour() is called. Changes of colour or component rebuild the stops and their grey copies.
 * User input ends in emitLevel(), whereas setLevel() and clearLevel() emit nothing, so a listener
 * can call them without starting a loop.
 */
#include "korvel_widgets/colour/colour_slider.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>

#include "korvel_widgets/painting/painting_utils.h"

namespace colour_slider_detail {

// The grey that stands for a colour on a disabled slider, keeping its alpha.
QColor greyOf(const QColor& colour)
{
    // The weights add up to 32 and the shift divides by 32, so white stays 255, while pure green
    // becomes 127 and pure blue 39.
    const int grey = (11 * colour.red() + 16 * colour.green() + 5 * colour.blue()) >> 5;
    return QColor(grey, grey, grey, colour.alpha());
}

int scaledInt(double length)
{
    return int(Korvel::dpiScaled(length));
}

} // namespace colour_slider_detail

ColourSlider::ColourSlider(QWidget* parent) : ColourSlider(NoComponent, Qt::Vertical, parent)
{
}

ColourSlider::ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_component(component), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
    rebuildStops();
}

void ColourSlider::setComponent(Component component)
{
    if (component == m_component)
        return;
    m_component = component;
    rebuildStops();
    update();
}

void ColourSlider::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    rebuildStops();
    // A hidden bar needs only its new stops, as showing it paints it anyway. repaint() draws at
    // once, where update() would wait for the event loop.
    if (isVisible())
        repaint();
}

void ColourSlider::setGradientStops(const QGradientStops& stops)
{
    // Other components have their stops made by rebuildStops(), so stops given from outside would
    // be lost at the next change of colour.
    if (m_component != Temperature)
        return;
    m_stops = stops;
    rebuildDisabledStops();
    update();
}

void ColourSlider::setLevel(float level)
{
    if (level == m_level)
        return;
    // Taken as given, without clamping: callers keep it within 0 to 1, and -1 reads as no level.
    m_level = level;
    repaint();
}

void ColourSlider::clearLevel()
{
    if (m_level == -1.0f)
        return;
    m_level = -1.0f;
    repaint();
}

void ColourSlider::rebuildStops()
{
    // These stops come from setGradientStops() and do not depend on the colour, so a new colour
    // must not wipe them; just the grey copies are made again.
    if (m_component == Temperature)
    {
        rebuildDisabledStops();
        return;
    }
    const int r = m_colour.red();
    const int g = m_colour.green();
    const int b = m_colour.blue();
    int h = 0;
    int s = 0;
    int v = 0;
    // A grey yields hue -1, which fromHsv() accepts as having no hue, so the saturation bar of a
    // grey stays grey from end to end.
    m_colour.getHsv(&h, &s, &v);
    const bool known = m_colour.isValid();
    auto two = [this](const QColor& from, const QColor& to) {
        m_stops = {{0.0, from}, {1.0, to}};
    };
    switch (m_component)
    {
    case Red: two(QColor(0, g, b), QColor(255, g, b)); break;
    case Green: two(QColor(r, 0, b), QColor(r, 255, b)); break;
    case Blue: two(QColor(r, g, 0), QColor(r, g, 255)); break;
    case Hue:
        // The loop appends, so old stops must go first. It places seven stops 60 degrees apart: i
        // = 2 lies at 1/3 with hue 120, and i = 6 wraps to hue 0, ending the bar in the hue it
        // began with.
        m_stops.clear();
        // Without a colour (the shown colours differ) the bar shows every hue at full
        // strength rather than a black bar.
        for (int i = 0; i <= 6; ++i)
            m_stops.append({i / 6.0, QColor::fromHsv((i % 6) * 60, known ? s : 255, known ? v : 255)});
        break;
    case Saturation:
        two(QColor::fromHsv(h, 0, known ? v : 255), QColor::fromHsv(h, 255, known ? v : 255));
        break;
    case Intensity: two(QColor::fromHsv(h, s, 0), QColor::fromHsv(h, s, 255)); break;
    // The inks run against the light channels: level 0 is 255 of the opposite one, and cyan at 0.2
    // stands over red 204.
    case Cyan: two(QColor(255, g, b), QColor(0, g, b)); break;
    case Magenta: two(QColor(r, 255, b), QColor(r, 0, b)); break;
    case Yellow: two(QColor(r, g, 255), QColor(r, g, 0)); break;
    case Alpha: two(QColor(r, g, b, 0), m_colour); break;
    case Temperature:
    case NoComponent: m_stops.clear(); break;
    }
    rebuildDisabledStops();
}

void ColourSlider::rebuildDisabledStops()
{
    m_disabledStops.clear();
    for (const QGradientStop& stop : m_stops)
        m_disabledStops.append({stop.first, colour_slider_detail::greyOf(stop.second)});
}

QSize ColourSlider::hintFor(double length) const
{
    const int along = colour_slider_detail::scaledInt(length);
    // The thickness follows the font, so a horizontal slider is as high as a line of text.
    const int across = fontMetrics().height();
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize ColourSlider::sizeHint() const
{
    return hintFor(200);
}

QSize ColourSlider::minimumSizeHint() const
{
    return hintFor(50);
}

// Built from the same scaled lengths as the triangles in paintEvent(), each cut to whole pixels
// before the sum; change them together, or a handle at either end may be clipped.
int ColourSlider::handleMargin() const
{
    // Half the handle's base and its outline.
    return colour_slider_detail::scaledInt(3) + colour_slider_detail::scaledInt(1);
}

QRect ColourSlider::barRect() const
{
    const int d = colour_slider_detail::scaledInt(1);
    const int m = handleMargin();
    return m_orientation == Qt::Horizontal ? rect().adjusted(m, d, -m, -d) : rect().adjusted(d, m, -d, -m);
}

// Distance of the handle from the bar's start (left, or bottom for a vertical slider).
int ColourSlider::handlePosition() const
{
    const QRect bar = barRect();
    const int length = m_orientation == Qt::Horizontal ? bar.width() : bar.height();
    // The last pixel is length - 1 away from the first: on a bar 201 long, level 0.5 gives 100 and
    // level 1 gives 200. The -1 of a missing level would give a negative distance, but
    // paintEvent() returns before asking.
    return int((length - 1) * m_level);
}

bool ColourSlider::hasTransparentStops() const
{
    return std::any_of(m_stops.begin(), m_stops.end(), [](const QGradientStop& stop) { return stop.second.alpha() != 255; });
}

void ColourSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const QRect bar = barRect();
    if (!m_stops.isEmpty()) {
        // Transparency reads as transparency only over the checkerboard.
        if (hasTransparentStops()) {
            painter.setBrushOrigin(bar.topLeft());
            painter.fillRect(bar, Korvel::checkerboardBrush(colour_slider_detail::scaledInt(4)).brush());
        }
        // The vertical gradient runs from bottom to top, because handlePosition() counts from the
        // bottom. The coordinates are fractions of the bar, as the mode set next says.
        QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, 1, 0) : QLinearGradient(0, 1, 0, 0);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setStops(isEnabled() ? m_stops : m_disabledStops);
        painter.fillRect(bar, gradient);
        // A faint edge keeps an end that matches the window (white on a light palette,
        // black on a dark one) from melting into it.
        QColor edge = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        edge.setAlpha(70);
        painter.setPen(edge);
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so it is shrunk to stay on the bar.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
    }
    // Without a level the gradient stands alone, with no handles.
    if (m_level == -1.0f)
        return;
    const double l = colour_slider_detail::scaledInt(3);
    const double across = colour_slider_detail::scaledInt(1);
    const double w = width();
    const double h = height();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Each handle is outlined in the other one's colour, so both show at either end of
    // any gradient.
    auto triangle = [&painter](Qt::GlobalColor fill, Qt::GlobalColor outline, QPointF a, QPointF b, QPointF c) {
        painter.setPen(QPen(QColor(outline), colour_slider_detail::scaledInt(1), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(QColor(fill));
        painter.drawPolygon(QPolygonF({a, b, c}));
    };
    if (horizontal) {
        // The half pixel puts the tips in the middle of the column. The vertical case subtracts
        // instead, since y grows downwards: a distance of 25 is 25 pixels above the bottom.
        const double x = bar.left() + handlePosition() + 0.5;
        triangle(Qt::black, Qt::white, {x - l, across}, {x + l, across}, {x, across + l});
        triangle(Qt::white, Qt::black, {x - l, h - across}, {x + l, h - across}, {x, h - across - l});
    } else {
        const double y = bar.bottom() - handlePosition() + 0.5;
        triangle(Qt::black, Qt::white, {across, y - l}, {across, y + l}, {across + l, y});
        triangle(Qt::white, Qt::black, {w - across, y - l}, {w - across, y + l}, {w - across - l, y});
    }
}

void ColourSlider::trackPointer(const QPoint& position)
{
    // The level follows the painted bar, so the handle lands under the pointer.
    const QRect bar = barRect();
    float t = 0.0f;
    // The inverse of handlePosition(): on a bar 201 wide, a press 50 from the left gives 0.25,
    // which puts the handle back at 50. A bar one pixel wide would divide by zero, so it gives 0.
    if (m_orientation == Qt::Horizontal)
        t = bar.width() > 1 ? float(position.x() - bar.left()) / float(bar.width() - 1) : 0.0f;
    else
        t = bar.height() > 1 ? float(position.y() - bar.top()) / float(bar.height() - 1) : 0.0f;
    // A drag may leave the bar, and the level then rests at the nearer end.
    t = std::clamp(t, 0.0f, 1.0f);
    // Measured from the top so far, while the level counts from the bottom: 75 down a bar 101 high
    // is 0.75, which becomes 0.25.
    if (m_orientation == Qt::Vertical)
        t = 1.0f - t;
    // Stored before the signals, so a listener that hands the same level back through setLevel()
    // returns at once.
    m_level = t;
    repaint();
    emitLevel();
}

void ColourSlider::emitLevel()
{
    // The same level goes out twice, first bare and then with its component; a listener connected
    // to both overloads would handle each change twice.
    emit levelChanged(m_level);
    emit levelChanged(m_component, m_level);
}

void ColourSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Sent before the first level, so a listener can note the state that the drag is about to
    // change.
    emit pressed();
    trackPointer(event->position().toPoint());
}

void ColourSlider::mouseMoveEvent(QMouseEvent* event)
{
    // An exact match, so the handle stops following while a second button is held down as well.
    if (event->buttons() == Qt::LeftButton)
        trackPointer(event->position().toPoint());
}

void ColourSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

void ColourSlider::wheelEvent(QWheelEvent* event)
{
    // Accepted even when the level is already at its end, so a scroll area around the slider does
    // not start to move instead.
    event->accept();
    // A wheel notch is 120 units, making one degree of hue or one of 255 for the rest. A fine
    // wheel or touchpad sending 30 moves a quarter of that.
    const float steps = float(event->angleDelta().y()) / 120.0f;
    const float perStep = m_component == Hue ? 1.0f / 360.0f : 1.0f / 255.0f;
    const float level = std::clamp(m_level + steps * perStep, 0.0f, 1.0f);
    // At either end the clamp gives back the level it had, and no signal is sent.
    if (level == m_level)
        return;
    m_level = level;
    repaint();
    emitLevel();
}
