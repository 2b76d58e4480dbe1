#include "korvel_widgets/colour/hs_picker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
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

namespace hs_picker_detail {

// The ring of the selection marker is this wide; its dark edges add one pixel each side.
constexpr double MARKER_RING = 2.0;

} // namespace hs_picker_detail

void HSPicker::drawMarker(QPainter& painter, const QRectF& rect, bool enabled)
{
    const double ring = Korvel::dpiScaled(hs_picker_detail::MARKER_RING);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (!enabled)
        painter.setOpacity(0.5);
    // The marker sits on colours of every lightness: a dark band with a light ring in
    // its middle shows on all of them.
    painter.setPen(QPen(QColor(0, 0, 0, 230), ring + 2 * Korvel::dpiScaled(1)));
    painter.drawEllipse(rect);
    painter.setPen(QPen(QColor(255, 255, 255), ring));
    painter.drawEllipse(rect);
    painter.restore();
}

int HSPicker::discMargin() const
{
    // The marker is centred on the middle of its pixel, half a pixel off the point.
    const double half = Korvel::dpiScaled(9) / 2 + Korvel::dpiScaled(hs_picker_detail::MARKER_RING) / 2
                        + Korvel::dpiScaled(1) + 0.5;
    return int(std::ceil(half));
}

int HSPicker::discDiameter() const
{
    return std::max(0, std::min(width(), height()) - 2 * discMargin()) & ~1;
}

void HSPicker::ensureDisc(qreal pixelRatio)
{
    const int diameter = discDiameter();
    m_radius = diameter / 2;
    if (m_discPixmaps && m_discDiameter == diameter && m_discPixelRatio == pixelRatio)
        return;
    // Built in device pixels, so the rim stays smooth on high-density screens; the rim
    // pixels take the part of them the disc covers as their alpha.
    const int side = int(std::ceil(diameter * pixelRatio - 1e-6));
    const double r = side / 2.0;
    QImage colour(side, side, QImage::Format_ARGB32_Premultiplied);
    QImage grey(side, side, QImage::Format_ARGB32_Premultiplied);
    colour.fill(0);
    grey.fill(0);
    for (int y = 0; y < side; ++y) {
        const double dy = y + 0.5 - r;
        auto* colourLine = reinterpret_cast<QRgb*>(colour.scanLine(y));
        auto* greyLine = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - r;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const double coverage = std::clamp(r - distance + 0.5, 0.0, 1.0);
            if (coverage <= 0.0)
                continue;
            const double saturation = std::min(1.0, distance / r);
            const double hue = hs_picker_detail::hueOf(dx, dy);
            const QColor c = QColor::fromHsvF(float(std::min(hue, 1.0)), float(saturation), 1.0f, 1.0f);
            const int alpha = int(coverage * 255.0 + 0.5);
            colourLine[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), alpha));
            const int g = (11 * c.red() + 16 * c.green() + 5 * c.blue()) >> 5;
            greyLine[x] = qPremultiply(qRgba(g, g, g, alpha));
        }
    }
    colour.setDevicePixelRatio(pixelRatio);
    grey.setDevicePixelRatio(pixelRatio);
    m_discPixmaps = std::make_unique<std::pair<QPixmap, QPixmap>>(QPixmap::fromImage(colour),
                                                                   QPixmap::fromImage(grey));
    m_discDiameter = diameter;
    m_discPixelRatio = pixelRatio;
}

void HSPicker::paintEvent(QPaintEvent*)
{
    if (m_painting)
        return;
    m_painting = true;
    QPainter painter(this);
    // The device painted on: the backing store, or the image of a grab or render.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    ensureDisc(target->devicePixelRatioF());
    const QPixmap& disc = isEnabled() ? m_discPixmaps->first : m_discPixmaps->second;
    const int diameter = 2 * m_radius;
    painter.drawPixmap(QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter), disc,
                       QRectF(disc.rect()));
    if (m_hue != -1.0f) {
        const double m = Korvel::dpiScaled(9);
        const QPoint centre = pointFor(m_hue, m_saturation);
        drawMarker(painter, QRectF(centre.x() + 0.5 - m / 2, centre.y() + 0.5 - m / 2, m, m), isEnabled());
    }
    for (HSPickerOverlay* overlay : m_overlays)
        overlay->paint(painter, *this);
    m_painting = false;
}

void HSPicker::select(QMouseEvent* event, bool press)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_radius = discDiameter() / 2;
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
