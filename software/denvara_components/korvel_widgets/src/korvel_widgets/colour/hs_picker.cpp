#include "korvel_widgets/colour/hs_picker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "korvel_widgets/painting/painting_utils.h"

namespace hs_picker_detail {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Clockwise angle from straight up of the direction (dx right, dy down), as a fraction
// of a full turn.
double hueOf(double dx, double dy)
{
    double angle = std::atan2(dx, -dy);
    if (angle < 0)
        angle += TWO_PI;
    return angle / TWO_PI;
}

// Degrees or 0..255 of a stored fraction; a fraction below 0 (nothing selected) gives 0
// rather than wrapping round to a huge unsigned value.
uint toUnsigned(float fraction, float scale)
{
    const float value = fraction * scale;
    return value > 0.0f ? uint(value) : 0u;
}

} // namespace hs_picker_detail

HSPicker::HSPicker(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

HSPicker::~HSPicker() = default;

void HSPicker::setHueSaturation(uint hue, uint saturation)
{
    m_hue = float(std::min(hue, 360u)) / 360.0f;
    m_saturation = float(std::min(saturation, 255u)) / 255.0f;
    repaint();
}

void HSPicker::clearSelection()
{
    m_hue = -1.0f;
    update();
}

void HSPicker::addOverlay(HSPickerOverlay* overlay)
{
    m_overlays.append(overlay);
    connect(overlay, &HSPickerOverlay::changed, this, qOverload<>(&QWidget::update));
    update();
}

QPoint HSPicker::pointFor(float hue, float saturation) const
{
    const double angle = hs_picker_detail::TWO_PI * hue;
    const int x = int(std::sin(angle) * saturation * m_radius + width() / 2);
    const int y = int(height() / 2 - std::cos(angle) * saturation * m_radius);
    return QPoint(x, y);
}

QSize HSPicker::sizeHint() const
{
    const int side = int(Korvel::dpiScaled(200));
    return QSize(side, side);
}

QSize HSPicker::minimumSizeHint() const
{
    const int side = int(Korvel::dpiScaled(100));
    return QSize(side, side);
}

void HSPicker::ensureDisc()
{
    const int diameter = std::min(width(), height()) & ~1;
    if (m_discPixmaps && m_discPixmaps->first.width() == diameter)
        return;
    const int r = diameter / 2;
    QImage colour(diameter, diameter, QImage::Format_ARGB32);
    QImage grey(diameter, diameter, QImage::Format_ARGB32);
    colour.fill(0);
    grey.fill(0);
    const long long r2 = (long long)r * r;
    for (int y = 0; y < diameter; ++y)
    {
        const int b = y >= r ? y - r : r - 1 - y;
        const int dy = y >= r ? b : -b;
        auto* colourLine = reinterpret_cast<QRgb*>(colour.scanLine(y));
        auto* greyLine = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < diameter; ++x)
        {
            const int a = x >= r ? x - r : r - 1 - x;
            if ((long long)a * a + (long long)b * b > r2)
                continue;
            const int dx = x >= r ? a : -a;
            const double saturation = std::min(1.0, std::sqrt(double(a * a + b * b)) / r);
            const double hue = (a == 0 && b == 0) ? 0.0 : hs_picker_detail::hueOf(dx, dy);
            const QColor c = QColor::fromHsvF(float(std::min(hue, 1.0)), float(saturation), 1.0f, 1.0f);
            colourLine[x] = c.rgba();
            const int g = (11 * c.red() + 16 * c.green() + 5 * c.blue()) >> 5;
            greyLine[x] = qRgb(g, g, g);
        }
    }
    m_discPixmaps = std::make_unique<std::pair<QPixmap, QPixmap>>(QPixmap::fromImage(colour),
                                                                   QPixmap::fromImage(grey));
    m_radius = r;
}

void HSPicker::paintEvent(QPaintEvent*)
{
    if (m_painting)
        return;
    m_painting = true;
    ensureDisc();
    QPainter painter(this);
    const QPixmap& disc = isEnabled() ? m_discPixmaps->first : m_discPixmaps->second;
    painter.drawPixmap((width() - disc.width()) / 2, (height() - disc.height()) / 2, disc);
    if (m_hue != -1.0f)
    {
        const int m = int(Korvel::dpiScaled(9));
        const QPoint centre = pointFor(m_hue, m_saturation);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(centre.x() - m / 2, centre.y() - m / 2, m, m));
    }
    for (HSPickerOverlay* overlay : m_overlays)
        overlay->paint(painter, *this);
    m_painting = false;
}

void HSPicker::select(QMouseEvent* event, bool press)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!m_discPixmaps)
        ensureDisc();
    const QPoint position = event->position().toPoint();
    int dx = position.x() - width() / 2;
    int dy = position.y() - height() / 2;
    long long dist2 = (long long)dx * dx + (long long)dy * dy;
    const long long r2 = (long long)m_radius * m_radius;
    if (dist2 > r2)
    {
        if (press)
            return;
        const int length = int(std::sqrt(double(dist2)));
        dx = dx * m_radius / length;
        dy = dy * m_radius / length;
        const QPoint rim(dx + width() / 2, dy + height() / 2);
        QCursor::setPos(screen(), mapToGlobal(rim));
        m_pointerWarped = true;
        dist2 = r2;
    }
    double hue = 0;
    if (dy != 0)
        hue = hs_picker_detail::hueOf(dx, dy);
    else
        hue = dx < 0 ? 0.75 : 0.25;
    m_hue = float(hue);
    m_saturation = m_radius > 0 ? float(std::sqrt(double(dist2)) / m_radius) : 0.0f;
    emit colourSelectInProgress(hs_picker_detail::toUnsigned(m_hue, 360.0f),
                                hs_picker_detail::toUnsigned(m_saturation, 255.0f));
    repaint();
}

void HSPicker::mousePressEvent(QMouseEvent* event)
{
    select(event, true);
    setCursor(Qt::BlankCursor);
}

void HSPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointerWarped)
    {
        m_pointerWarped = false;
        return;
    }
    select(event, false);
}

void HSPicker::mouseReleaseEvent(QMouseEvent*)
{
    unsetCursor();
    // A release that follows no selection (a press outside the disc) has no colour to
    // report; a hue of -1 must never reach receivers as a wrapped unsigned value.
    if (m_hue < 0.0f)
        return;
    emit colourSelectFinished(hs_picker_detail::toUnsigned(m_hue, 360.0f),
                              hs_picker_detail::toUnsigned(m_saturation, 255.0f));
}
