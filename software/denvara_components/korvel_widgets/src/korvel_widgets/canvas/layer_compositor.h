#pragma once

// An ordered stack of rectangular layers painted under a plan, each with its own
// visibility, opacity and composition mode; every change announces the area to repaint.

#include <memory>
#include <vector>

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
class ImageLayer : public CompositableLayer
{
    Q_OBJECT

public:
    using CompositableLayer::CompositableLayer;

    QRectF boundingRect() const override;
    void paint(QPainter* painter) override;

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

private:
    void readImage(const QString& filePath, const QRect& clipRect);

    QString m_filePath;
    QRect m_clipRect;
    QPixmap m_pixmap;
    // m_halved[i] has 1/2^(i+1) of the image's width and height (at least one pixel).
    std::vector<QPixmap> m_halved;
    QSize m_imageSize;
    int m_fillMode = 0;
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
    void paint(QPainter* painter, const QRectF& exposed);

    const std::vector<std::shared_ptr<CompositableLayer>>& layers() const { return m_layers; }

signals:
    void invalidated(QRectF rect);

private:
    std::vector<std::shared_ptr<CompositableLayer>> m_layers;
};
