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
    if (isVisible())
        repaint();
}

void ColourSlider::setGradientStops(const QGradientStops& stops)
{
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
    m_colour.getHsv(&h, &s, &v);
    auto two = [this](const QColor& from, const QColor& to) {
        m_stops = {{0.0, from}, {1.0, to}};
    };
    switch (m_component)
    {
    case Red: two(QColor(0, g, b), QColor(255, g, b)); break;
    case Green: two(QColor(r, 0, b), QColor(r, 255, b)); break;
    case Blue: two(QColor(r, g, 0), QColor(r, g, 255)); break;
    case Hue:
        m_stops.clear();
        for (int i = 0; i <= 6; ++i)
            m_stops.append({i / 6.0, QColor::fromHsv((i % 6) * 60, s, v)});
        break;
    case Saturation: two(QColor::fromHsv(h, 0, v), QColor::fromHsv(h, 255, v)); break;
    case Intensity: two(QColor::fromHsv(h, s, 0), QColor::fromHsv(h, s, 255)); break;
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

void ColourSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, 1, 0) : QLinearGradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(isEnabled() ? m_stops : m_disabledStops);
    const int d = colour_slider_detail::scaledInt(1);
    const QRect bar = horizontal ? rect().adjusted(0, d, 0, -d) : rect().adjusted(d, 0, -d, 0);
    if (!m_stops.isEmpty())
        painter.fillRect(bar, gradient);
    if (m_level == -1.0f)
        return;
    const int l = colour_slider_detail::scaledInt(3);
    const int w = width();
    const int h = height();
    auto triangle = [&painter](Qt::GlobalColor colour, QPoint a, QPoint b, QPoint c) {
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygon({a, b, c}));
    };
    if (horizontal)
    {
        const int x = int((w - 1) * m_level);
        triangle(Qt::black, {x - l, d}, {x + l, d}, {x, d + l});
        triangle(Qt::white, {x - l, h - d}, {x + l, h - d}, {x, h - d - l});
    }
    else
    {
        const int y = h - int((h - 1) * m_level) - 1;
        triangle(Qt::black, {d, y - l}, {d, y + l}, {d + l, y});
        triangle(Qt::white, {w - d, y - l}, {w - d, y + l}, {w - d - l, y});
    }
}

void ColourSlider::trackPointer(const QPoint& position)
{
    float t = 0.0f;
    if (m_orientation == Qt::Horizontal)
        t = width() > 1 ? float(position.x()) / float(width() - 1) : 0.0f;
    else
        t = height() > 1 ? float(position.y()) / float(height() - 1) : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if (m_orientation == Qt::Vertical)
        t = 1.0f - t;
    m_level = t;
    repaint();
    emitLevel();
}

void ColourSlider::emitLevel()
{
    emit levelChanged(m_level);
    emit levelChanged(m_component, m_level);
}

void ColourSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit pressed();
    trackPointer(event->position().toPoint());
}

void ColourSlider::mouseMoveEvent(QMouseEvent* event)
{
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
    event->accept();
    const float steps = float(event->angleDelta().y()) / 120.0f;
    const float perStep = m_component == Hue ? 1.0f / 360.0f : 1.0f / 255.0f;
    const float level = std::clamp(m_level + steps * perStep, 0.0f, 1.0f);
    if (level == m_level)
        return;
    m_level = level;
    repaint();
    emitLevel();
}
