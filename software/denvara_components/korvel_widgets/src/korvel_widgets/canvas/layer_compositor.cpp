#include "korvel_widgets/canvas/layer_compositor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "core/fit_rect.h"

namespace {

// Same top-left corner and size under the toolkit's fuzzy equality.
bool sameGeometry(const QRectF& a, const QRectF& b)
{
    return a.topLeft() == b.topLeft() && a.size() == b.size();
}

} // namespace

void CompositableLayer::setRect(const QRectF& rect)
{
    if (sameGeometry(rect, m_rect))
        return;
    const QRectF old = boundingRect();
    m_rect = rect;
    emit invalidated(old.united(boundingRect()));
}

void CompositableLayer::setPosition(const QPointF& position)
{
    if (position == m_rect.topLeft())
        return;
    const QRectF old = boundingRect();
    m_rect.moveTopLeft(position);
    emit invalidated(old.united(boundingRect()));
}

QRectF ImageLayer::drawnRect() const
{
    const QRectF target = rect();
    switch (m_fillMode) {
    case 0:
        return QRectF(target.topLeft(), QSizeF(m_imageSize.isValid() ? m_imageSize : QSize(0, 0)));
    case 1:
    case 2:
    case 3: {
        QRectF drawn(QPointF(0, 0), QSizeF(m_imageSize.isValid() ? m_imageSize : QSize(0, 0)));
        fitRect(target, m_fillMode, drawn);
        return drawn;
    }
    default:
        return QRectF();
    }
}

QRectF ImageLayer::boundingRect() const
{
    switch (m_fillMode) {
    case 0:
        return rect().intersected(drawnRect());
    case 1:
    case 2:
        return drawnRect();
    case 3:
        return rect();
    default:
        return QRectF();
    }
}

const QPixmap& ImageLayer::pixmapForScale(double devicePixels)
{
    // Each copy halves the pixels a device pixel spans; the copy nearest to one image pixel
    // a device pixel (on a logarithmic scale) is drawn, so that what smoothing is left never
    // spans more than one and a half pixels of it and each of its pixels reaches the device.
    if (!(devicePixels > 0) || devicePixels >= 1.0 / std::numbers::sqrt2 || m_pixmap.isNull())
        return m_pixmap;
    const auto wanted = std::size_t(std::lround(-std::log2(devicePixels)));
    while (m_halved.size() < wanted) {
        const QPixmap& last = m_halved.empty() ? m_pixmap : m_halved.back();
        if (last.width() <= 1 && last.height() <= 1)
            break;
        const QSize half((last.width() + 1) / 2, (last.height() + 1) / 2);
        // The toolkit's smooth scaling averages the source pixels each target pixel covers.
        m_halved.push_back(QPixmap::fromImage(
            last.toImage().scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    return m_halved.empty() ? m_pixmap : m_halved[std::min(wanted, m_halved.size()) - 1];
}

void ImageLayer::paint(QPainter* painter)
{
    if (m_pixmap.isNull())
        return;
    const QRectF drawn = drawnRect();
    if (drawn.isNull())
        return;
    const QRect target = drawn.toRect();
    // Device pixels per image pixel along each axis, through the view's zoom and the
    // screen's pixel ratio.
    const QTransform& device = painter->deviceTransform();
    const double across = std::hypot(device.m11(), device.m12()) * target.width() / m_pixmap.width();
    const double down = std::hypot(device.m21(), device.m22()) * target.height() / m_pixmap.height();
    const double scale = std::max(across, down);
    if (scale >= 1.0) {
        painter->drawPixmap(target, m_pixmap);
        return;
    }
    const QPixmap& shown = pixmapForScale(scale);
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void ImageLayer::loadImage(const QString& filePath, const QRect& clipRect)
{
    if (filePath == m_filePath && clipRect == m_clipRect)
        return;
    readImage(filePath, clipRect);
}

void ImageLayer::setImageFile(const QString& filePath)
{
    readImage(filePath, m_clipRect);
}

void ImageLayer::readImage(const QString& filePath, const QRect& clipRect)
{
    const QRectF old = boundingRect();
    m_filePath = filePath;
    m_clipRect = clipRect;
    if (QFileInfo::exists(filePath)) {
        QImageReader reader(filePath);
        reader.setDecideFormatFromContent(true);
        if (!clipRect.isNull())
            reader.setClipRect(clipRect);
        const QImage image = reader.read();
        m_pixmap = QPixmap::fromImage(image);
        m_imageSize = image.isNull() ? QSize() : image.size();
    } else {
        m_pixmap = QPixmap();
        m_imageSize = QSize();
    }
    m_halved.clear();
    emit invalidated(old.united(boundingRect()));
}

void ImageLayer::setFillMode(int mode)
{
    if (mode == m_fillMode)
        return;
    const QRectF old = boundingRect();
    m_fillMode = mode;
    const QRectF now = boundingRect();
    if (!sameGeometry(old, now))
        emit invalidated(old.united(now));
}

LayerCompositor::~LayerCompositor() = default;

std::shared_ptr<ImageLayer> LayerCompositor::createImageLayer()
{
    auto layer = std::make_shared<ImageLayer>();
    m_layers.push_back(layer);
    connect(layer.get(), &CompositableLayer::invalidated, this, &LayerCompositor::invalidated);
    if (!layer->rect().isEmpty())
        emit invalidated(layer->rect());
    return layer;
}

void LayerCompositor::moveLayer(const std::shared_ptr<CompositableLayer>& layer,
                                const std::shared_ptr<CompositableLayer>& before)
{
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (!layer || it == m_layers.end())
        return;
    std::shared_ptr<CompositableLayer> moved = *it;
    m_layers.erase(it);
    auto target = before ? std::find(m_layers.begin(), m_layers.end(), before) : m_layers.end();
    m_layers.insert(target, moved);
    emit invalidated(moved->boundingRect());
}

void LayerCompositor::removeLayer(const std::shared_ptr<CompositableLayer>& layer)
{
    if (!layer)
        return;
    const auto removed = std::remove(m_layers.begin(), m_layers.end(), layer);
    if (removed == m_layers.end())
        return;
    m_layers.erase(removed, m_layers.end());
    disconnect(layer.get(), nullptr, this, nullptr);
    emit invalidated(layer->boundingRect());
}

void LayerCompositor::clear()
{
    const QRectF area = boundingRect();
    for (const auto& layer : m_layers)
        disconnect(layer.get(), nullptr, this, nullptr);
    m_layers.clear();
    emit invalidated(area);
}

QRectF LayerCompositor::boundingRect() const
{
    QRectF area;
    for (const auto& layer : m_layers)
        area = area.united(layer->rect());
    return area;
}

void LayerCompositor::paint(QPainter* painter, const QRectF& exposed)
{
    painter->save();
    for (const auto& layer : m_layers) {
        if (!layer->isVisible() || layer->opacity() == 0.0)
            continue;
        if (!exposed.intersects(layer->rect()))
            continue;
        painter->setClipRect(exposed.intersected(layer->rect()), Qt::ReplaceClip);
        painter->setOpacity(layer->opacity());
        painter->setCompositionMode(QPainter::CompositionMode(layer->compositionMode()));
        layer->paint(painter);
    }
    painter->restore();
}
