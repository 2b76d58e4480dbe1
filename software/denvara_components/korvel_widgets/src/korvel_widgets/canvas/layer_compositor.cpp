#include "korvel_widgets/canvas/layer_compositor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>

#include "core/fit_rect.h"

namespace {

// Same top-left corner and size under the toolkit's fuzzy equality.
bool sameGeometry(const QRectF& a, const QRectF& b)
{
    return a.topLeft() == b.topLeft() && a.size() == b.size();
}

// The side of a piece of an image kept in device pixels: a window at twice the density takes
// some forty of them, and a small repaint makes no more than a few.
constexpr int kDeviceTileSide = 512;

// The device pixel whose centre lies at or past `edge`: the raster engine fills about the
// pixels whose centres lie inside what it draws, though not to the pixel on every edge, so
// the pieces take one pixel more on each side and leave clear what the image leaves clear.
int firstPixel(double edge)
{
    return int(std::ceil(edge - 0.5));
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

QRectF ImageLayer::opaqueRect() const
{
    if (m_pixmap.isNull() || m_pixmap.hasAlphaChannel())
        return QRectF();
    // Drawn at the whole-unit rectangle paint() rounds to, clipped to the layer's own.
    return QRectF(drawnRect().toRect()) & boundingRect() & rect();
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

bool ImageLayer::DeviceScale::matches(const DeviceScale& other) const
{
    // A scroll by whole device pixels moves the phase by rounding errors only.
    constexpr double samePhase = 1e-6;
    return across == other.across && down == other.down && std::abs(phaseX - other.phaseX) < samePhase &&
           std::abs(phaseY - other.phaseY) < samePhase && target == other.target && source == other.source &&
           smooth == other.smooth;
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
    const bool smoothHint = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& shown = scale >= 1.0 ? m_pixmap : pixmapForScale(scale);
    if (paintDeviceTiles(painter, target, shown, scale < 1.0 || smoothHint))
        return;
    if (scale >= 1.0) {
        painter->drawPixmap(target, m_pixmap);
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smoothHint);
}

bool ImageLayer::paintDeviceTiles(QPainter* painter, const QRect& target, const QPixmap& shown, bool smooth)
{
    // A frame painted in bands counts as one paint: what it decides once, it decides on
    // its first band.
    const bool newPaint = !paintContinues();
    if (newPaint) {
        ++m_paintCount;
        m_spareTiles.clear();
    }
    // Pieces in device pixels only where the painter lays pixels, upright and unturned: a
    // printer or a picture gets the image itself.
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !painter->device())
        return false;
    const QTransform device = painter->deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0)
        return false;
    const QRectF placed = device.mapRect(QRectF(target));
    const QPoint first(firstPixel(placed.left()) - 1, firstPixel(placed.top()) - 1);
    DeviceScale scale;
    scale.across = device.m11();
    scale.down = device.m22();
    scale.phaseX = placed.left() - first.x();
    scale.phaseY = placed.top() - first.y();
    scale.target = target.size();
    scale.source = shown.cacheKey();
    scale.smooth = smooth;
    // A zoom or a place that changes with every paint (a zoom under way, an image dragged)
    // is drawn straight: pieces made for one paint would only add to it.
    if (newPaint) {
        m_heldThisPaint = scale.matches(m_lastScale);
        m_lastScale = scale;
    }
    const bool held = m_heldThisPaint;
    if (!scale.matches(m_tileScale)) {
        if (!held)
            return false;
        dropDeviceTiles();
        m_tileScale = scale;
        m_tileArea.setSize(
            QSize(firstPixel(placed.right()) + 1 - first.x(), firstPixel(placed.bottom()) + 1 - first.y()));
    }
    m_tileArea.moveTopLeft(first);
    if (m_tileArea.isEmpty())
        return false;
    // The device's pixels, and the ones the paint may change.
    const QTransform pixelRatio = painter->worldTransform().inverted() * device;
    QRect needed = m_tileArea &
                   pixelRatio.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()))
                       .toAlignedRect();
    if (painter->hasClipping())
        needed &= device.mapRect(painter->clipBoundingRect()).toAlignedRect();
    if (needed.isEmpty())
        return true;
    const QPoint from = needed.topLeft() - m_tileArea.topLeft();
    const QPoint to = needed.bottomRight() - m_tileArea.topLeft();
    painter->save();
    painter->setWorldTransform(pixelRatio.inverted());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = from.y() / kDeviceTileSide; row <= to.y() / kDeviceTileSide; ++row) {
        for (int column = from.x() / kDeviceTileSide; column <= to.x() / kDeviceTileSide; ++column) {
            const QImage& tile = deviceTile(device, target, shown, column, row);
            painter->drawImage(m_tileArea.topLeft() + QPoint(column, row) * kDeviceTileSide, tile);
        }
    }
    painter->restore();

    // The pieces of other parts of the image stay while they fit in a few windows' worth of
    // pixels (a scroll back finds them); the least recently drawn go first.
    const QSize window = needed.size().expandedTo(
        pixelRatio.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height())).toAlignedRect().size());
    const qsizetype budget = std::max<qsizetype>(qsizetype(48) << 20, qsizetype(3) * window.width() * window.height() * 4);
    qsizetype kept = 0;
    for (const DeviceTile& tile : m_tiles)
        kept += tile.pixels.sizeInBytes();
    while (kept > budget) {
        auto oldest = std::min_element(m_tiles.begin(), m_tiles.end(), [](const DeviceTile& a, const DeviceTile& b) {
            return a.lastPaint < b.lastPaint;
        });
        if (oldest == m_tiles.end() || oldest->lastPaint == m_paintCount)
            break;
        kept -= oldest->pixels.sizeInBytes();
        m_tiles.erase(oldest);
    }
    return true;
}

const QImage& ImageLayer::deviceTile(const QTransform& device, const QRect& target, const QPixmap& shown, int column,
                                     int row)
{
    for (DeviceTile& tile : m_tiles) {
        if (tile.column == column && tile.row == row) {
            tile.lastPaint = m_paintCount;
            return tile.pixels;
        }
    }
    // The piece's pixels counted from the image's first device pixel.
    const QRect piece =
        QRect(column * kDeviceTileSide, row * kDeviceTileSide, kDeviceTileSide, kDeviceTileSide) &
        QRect(QPoint(0, 0), m_tileArea.size());
    // A piece of an opaque image away from its edges is covered whole, and copied as it
    // stands; one on an edge keeps the pixels the image leaves uncovered clear.
    const bool inner = piece.left() > 2 && piece.top() > 2 && piece.right() < m_tileArea.width() - 3 &&
                       piece.bottom() < m_tileArea.height() - 3;
    const QImage::Format format =
        inner && !shown.hasAlphaChannel() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QImage pixels;
    const auto spare = std::find_if(m_spareTiles.begin(), m_spareTiles.end(), [&](const QImage& image) {
        return image.size() == piece.size() && image.format() == format;
    });
    if (spare != m_spareTiles.end()) {
        pixels = std::move(*spare);
        m_spareTiles.erase(spare);
    } else {
        pixels = QImage(piece.size(), format);
    }
    pixels.fill(Qt::transparent);
    {
        // The image drawn as the device would draw it, shifted by whole pixels.
        QPainter tilePainter(&pixels);
        tilePainter.setRenderHint(QPainter::SmoothPixmapTransform, m_tileScale.smooth);
        tilePainter.setTransform(device * QTransform::fromTranslate(-(m_tileArea.left() + piece.left()),
                                                                    -(m_tileArea.top() + piece.top())));
        tilePainter.drawPixmap(target, shown);
    }
    ++m_tilesMade;
    m_tiles.push_back(DeviceTile{column, row, std::move(pixels), m_paintCount});
    return m_tiles.back().pixels;
}

void ImageLayer::dropDeviceTiles()
{
    m_spareTiles.clear();
    for (DeviceTile& tile : m_tiles) {
        if (tile.pixels.width() == kDeviceTileSide && tile.pixels.height() == kDeviceTileSide)
            m_spareTiles.push_back(std::move(tile.pixels));
    }
    m_tiles.clear();
    m_tileScale = DeviceScale();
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
    dropDeviceTiles();
    m_spareTiles.clear();
    m_lastScale = DeviceScale();
    m_tilesMade = 0;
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

QRectF LayerCompositor::opaqueArea() const
{
    QRectF largest;
    for (const auto& layer : m_layers) {
        const int mode = layer->compositionMode();
        if (!layer->isVisible() || layer->opacity() != 1.0 ||
            (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source))
            continue;
        const QRectF area = layer->opaqueRect();
        if (area.width() * area.height() > largest.width() * largest.height())
            largest = area;
    }
    return largest;
}

void LayerCompositor::paint(QPainter* painter, const QRectF& exposed, bool continuesPaint)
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
        layer->setPaintContinues(continuesPaint);
        layer->paint(painter);
    }
    painter->restore();
}
