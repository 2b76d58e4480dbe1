#pragma once

// An ordered stack of rectangular layers painted under a plan, each with its own
// visibility, opacity and composition mode; every change announces the area to repaint.

#include <memory>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

class CompositableLayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The area the layer paints on; its rectangle by default.
    virtual QRectF boundingRect() const { return m_rect; }
    virtual void paint(QPainter* painter) = 0;
    // The area in which the layer surely paints every pixel opaque, at full opacity, as the
    // painter rounds it; empty unless a layer knows.
    virtual QRectF opaqueRect() const { return QRectF(); }

    // Set by the compositor before each paint: whether this paint goes on with the one
    // before, one band of a frame after another, rather than beginning a new frame.
    void setPaintContinues(bool continues) { m_paintContinues = continues; }
    bool paintContinues() const { return m_paintContinues; }

    const QRectF& rect() const { return m_rect; }
    void setRect(const QRectF& rect);
    void setPosition(const QPointF& position);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    int compositionMode() const { return m_compositionMode; }
    void setCompositionMode(int mode) { m_compositionMode = mode; }

signals:
    void invalidated(QRectF rect);

private:
    QRectF m_rect;
    bool m_visible = true;
    double m_opacity = 1.0;
    bool m_paintContinues = false;
    int m_compositionMode = 0;
};

// A layer that shows an image file (or a clip rectangle of it) placed by a fill mode:
// 0 natural size at the top left, 1 fitted, 2 covering, 3 stretched.
//
// Shown smaller than its pixels (a floor plan fitted in a window), the image is drawn
// smoothly from the nearest of a series of halved copies of itself, each pixel of a copy
// the average of four of the one before: a line one pixel wide then stays visible, fainter
// as it gets thinner than a screen pixel, at every zoom, where sampling the full image
// would skip it. The copies are made once, as a zoom first needs them.
//
// Painted a second time in a row at the same zoom and pixel ratio, without a turn, the layer
// keeps what it draws there in pieces of the device's own pixels, each drawn as the image is
// drawn, and then copies the pieces a paint needs, unscaled, rather than scaling the image
// (or its copy) again for every paint: a plan at twice the density repaints its floor plan
// at the cost of a copy. A scroll by whole device pixels keeps the pieces; another zoom, or
// the image placed otherwise, makes them anew once it too holds for a second paint.
class ImageLayer : public CompositableLayer
{
    Q_OBJECT

public:
    using CompositableLayer::CompositableLayer;

    QRectF boundingRect() const override;
    void paint(QPainter* painter) override;
    // An image without an alpha channel.
    QRectF opaqueRect() const override;

    // Reads nothing for the file and clip already shown.
    void loadImage(const QString& filePath, const QRect& clipRect);
    // Reads the file anew, also when it is the one shown: a file picked again may have
    // changed on disk since.
    void setImageFile(const QString& filePath);
    void setFillMode(int mode);

    const QString& filePath() const { return m_filePath; }
    const QRect& clipRect() const { return m_clipRect; }
    const QPixmap& pixmap() const { return m_pixmap; }
    const QSize& imageSize() const { return m_imageSize; }
    int fillMode() const { return m_fillMode; }
    // The rectangle the image is drawn into; null for an unknown mode.
    QRectF drawnRect() const;
    // The image or the halved copy drawn where each image pixel covers `devicePixels`
    // pixels of the device (both axes the same or the lesser of the two): the image itself
    // from 1/sqrt(2) up, else the copy nearest in size. Makes the copies it needs.
    const QPixmap& pixmapForScale(double devicePixels);
    // How many halved copies have been made so far.
    std::size_t halvedCount() const { return m_halved.size(); }
    // How many pieces of the image in device pixels are kept, and how many have been made
    // since the image was read.
    std::size_t deviceTileCount() const { return m_tiles.size(); }
    quint64 deviceTilesMade() const { return m_tilesMade; }

private:
    // What fixes the device pixels the image is drawn into, but for a shift by whole pixels.
    struct DeviceScale
    {
        double across = 0;
        double down = 0;
        // Where the image's top left corner falls, less its first device pixel.
        double phaseX = 0;
        double phaseY = 0;
        QSize target;
        qint64 source = 0;
        bool smooth = false;

        bool matches(const DeviceScale& other) const;
    };
    struct DeviceTile
    {
        int column = 0;
        int row = 0;
        QImage pixels;
        quint64 lastPaint = 0;
    };

    void readImage(const QString& filePath, const QRect& clipRect);
    void dropDeviceTiles();
    // Draws the image from pieces in device pixels, made as needed; false (nothing drawn)
    // where the painter cannot take them.
    bool paintDeviceTiles(QPainter* painter, const QRect& target, const QPixmap& shown, bool smooth);
    const QImage& deviceTile(const QTransform& device, const QRect& target, const QPixmap& shown, int column,
                             int row);

    QString m_filePath;
    QRect m_clipRect;
    QPixmap m_pixmap;
    // m_halved[i] has 1/2^(i+1) of the image's width and height (at least one pixel).
    std::vector<QPixmap> m_halved;
    QSize m_imageSize;
    int m_fillMode = 0;
    // The device pixels of the last paint, and those the pieces are made for.
    DeviceScale m_lastScale;
    DeviceScale m_tileScale;
    // The image's device pixels at m_tileScale: the first one and how many along each axis.
    QRect m_tileArea;
    std::vector<DeviceTile> m_tiles;
    // Full-sized pieces of another zoom, whose memory a new piece takes over.
    std::vector<QImage> m_spareTiles;
    quint64 m_paintCount = 0;
    quint64 m_tilesMade = 0;
    // Whether this frame's paint finds the device pixels of the frame before.
    bool m_heldThisPaint = false;
};

class LayerCompositor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~LayerCompositor() override;

    std::shared_ptr<ImageLayer> createImageLayer();
    // Moves the layer just before `before` (to the top when before is null or absent).
    void moveLayer(const std::shared_ptr<CompositableLayer>& layer, const std::shared_ptr<CompositableLayer>& before);
    void raiseLayer(const std::shared_ptr<CompositableLayer>& layer) { moveLayer(layer, nullptr); }
    void removeLayer(const std::shared_ptr<CompositableLayer>& layer);
    void clear();

    // The union of the layers' rectangles.
    QRectF boundingRect() const;
    // The largest area that one layer shown covers with opaque pixels, laid over what is
    // beneath as it stands: what lies under it is never seen. Null where none does.
    QRectF opaqueArea() const;
    // With continuesPaint, the paint is one more band of the frame the last one began: the
    // layers keep what they decide once a frame (whether to draw from kept pieces).
    void paint(QPainter* painter, const QRectF& exposed, bool continuesPaint = false);

    const std::vector<std::shared_ptr<CompositableLayer>>& layers() const { return m_layers; }

signals:
    void invalidated(QRectF rect);

private:
    std::vector<std::shared_ptr<CompositableLayer>> m_layers;
};
