#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "signal_log.h"
#include "korvel_widgets/canvas/layer_compositor.h"

namespace {

using widgets_test::SignalLog;

// A layer that fills its rectangle with one colour.
class FillLayer : public CompositableLayer
{
public:
    explicit FillLayer(QColor colour) : colour(colour) {}
    void paint(QPainter* painter) override { painter->fillRect(rect(), colour); }
    QColor colour;
};

class LayerCompositorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A 200 by 100 image: left half red, right half blue.
    QString writeImage(const QString& name, QSize size = QSize(200, 100))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(LayerCompositorTest, LoadingAnnouncesTheOldAndNewAreaOnce)
{
    LayerCompositor compositor;
    auto layer = compositor.createImageLayer();
    layer->setRect(QRectF(0, 0, 100, 100));
    layer->setFillMode(3);
    SignalLog<QRectF> spy(&compositor, &LayerCompositor::invalidated);
    const QString path = writeImage(QStringLiteral("a.png"));

    layer->loadImage(path, QRect());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(layer->imageSize(), QSize(200, 100));
    EXPECT_FALSE(layer->pixmap().isNull());

    layer->loadImage(path, QRect());
    EXPECT_EQ(spy.count(), 1) << "the same path and clip load nothing";

    layer->loadImage(path, QRect(0, 0, 50, 40));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(layer->imageSize(), QSize(50, 40));

    layer->setImageFile(dir.filePath(QStringLiteral("missing.png")));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_TRUE(layer->pixmap().isNull());
    EXPECT_FALSE(layer->imageSize().isValid());
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 100, 100));
}

// setImageFile reads the file anew also when it is the one shown, as the picker's view
// needs for a file changed on disk; loadImage reads nothing for the file and clip shown.
TEST_F(LayerCompositorTest, SetImageFileReadsTheSameFileAnew)
{
    const QString path = writeImage(QStringLiteral("again.png"));
    ImageLayer layer;
    layer.setImageFile(path);
    ASSERT_EQ(layer.pixmap().toImage().pixelColor(150, 50), QColor(Qt::blue));
    QImage changed(300, 100, QImage::Format_RGB32);
    changed.fill(Qt::green);
    ASSERT_TRUE(changed.save(path));
    layer.loadImage(path, layer.clipRect());
    EXPECT_EQ(layer.imageSize(), QSize(200, 100)) << "loadImage keeps what it shows";
    layer.setImageFile(path);
    EXPECT_EQ(layer.imageSize(), QSize(300, 100));
    EXPECT_EQ(layer.pixmap().toImage().pixelColor(150, 50), QColor(Qt::green));
}

TEST_F(LayerCompositorTest, UndecodableFileLeavesTheLayerEmpty)
{
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all");
    file.close();
    ImageLayer layer;
    layer.loadImage(path, QRect());
    EXPECT_TRUE(layer.pixmap().isNull());
    EXPECT_FALSE(layer.imageSize().isValid());
}

TEST_F(LayerCompositorTest, FillModesPlaceTheImage)
{
    ImageLayer layer;
    layer.setRect(QRectF(0, 0, 100, 100));
    layer.loadImage(writeImage(QStringLiteral("b.png")), QRect());
    struct Row
    {
        int mode;
        QRectF drawn;
        QRectF bounds;
    };
    const Row rows[] = {
        {0, QRectF(0, 0, 200, 100), QRectF(0, 0, 100, 100)},
        {1, QRectF(0, 25, 100, 50), QRectF(0, 25, 100, 50)},
        {2, QRectF(-50, 0, 200, 100), QRectF(-50, 0, 200, 100)},
        {3, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100)},
        {7, QRectF(), QRectF()},
    };
    for (const Row& row : rows) {
        layer.setFillMode(row.mode);
        EXPECT_EQ(layer.drawnRect(), row.drawn) << "mode " << row.mode;
        EXPECT_EQ(layer.boundingRect(), row.bounds) << "mode " << row.mode;
    }
}

TEST_F(LayerCompositorTest, CoveringImageIsClippedToItsRectangleWhenPainted)
{
    LayerCompositor compositor;
    auto layer = compositor.createImageLayer();
    layer->setRect(QRectF(50, 0, 100, 100));
    layer->setFillMode(2);
    layer->loadImage(writeImage(QStringLiteral("c.png")), QRect());

    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    compositor.paint(&painter, QRectF(0, 0, 200, 100));
    painter.end();
    // Drawn at (0, 0, 200, 100) but only inside (50, 0, 100, 100).
    EXPECT_EQ(canvas.pixel(10, 50), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(60, 50), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(140, 50), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(160, 50), qRgb(255, 255, 255));
}

TEST_F(LayerCompositorTest, OpacityVisibilityAndCompositionModePerLayer)
{
    LayerCompositor compositor;
    auto hidden = compositor.createImageLayer();
    hidden->setRect(QRectF(0, 0, 10, 10));
    hidden->setFillMode(3);
    hidden->loadImage(writeImage(QStringLiteral("d.png")), QRect());
    hidden->setVisible(false);
    auto transparent = compositor.createImageLayer();
    transparent->setRect(QRectF(10, 0, 10, 10));
    transparent->setFillMode(3);
    transparent->loadImage(writeImage(QStringLiteral("d.png")), QRect());
    transparent->setOpacity(0);
    auto half = compositor.createImageLayer();
    half->setRect(QRectF(20, 0, 10, 10));
    half->setFillMode(3);
    half->loadImage(writeImage(QStringLiteral("e.png"), QSize(2, 2)), QRect());
    half->setOpacity(0.5);
    auto multiplied = compositor.createImageLayer();
    multiplied->setRect(QRectF(30, 0, 10, 10));
    multiplied->setFillMode(3);
    multiplied->loadImage(writeImage(QStringLiteral("e.png"), QSize(2, 2)), QRect());
    multiplied->setCompositionMode(QPainter::CompositionMode_Multiply);

    QImage canvas(40, 10, QImage::Format_RGB32);
    canvas.fill(QColor(0, 255, 0));
    QPainter painter(&canvas);
    compositor.paint(&painter, canvas.rect());
    painter.end();
    EXPECT_EQ(canvas.pixel(2, 5), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(12, 5), qRgb(0, 255, 0));
    const QColor blended = canvas.pixelColor(22, 5);
    EXPECT_NEAR(blended.red(), 128, 2);
    EXPECT_NEAR(blended.green(), 128, 2);
    // Red times green is black.
    EXPECT_EQ(canvas.pixel(32, 5), qRgb(0, 0, 0));
}

TEST_F(LayerCompositorTest, StackOrderAndRemoval)
{
    LayerCompositor compositor;
    SignalLog<QRectF> spy(&compositor, &LayerCompositor::invalidated);
    auto bottom = compositor.createImageLayer();
    auto middle = compositor.createImageLayer();
    auto top = compositor.createImageLayer();
    EXPECT_EQ(spy.count(), 0) << "layers with an empty rectangle announce nothing when created";
    bottom->setRect(QRectF(0, 0, 10, 10));
    ASSERT_EQ(spy.count(), 1);
    bottom->setFillMode(3);
    ASSERT_EQ(spy.count(), 2) << "without an image only the stretched mode covers the rectangle";

    compositor.raiseLayer(bottom);
    const std::vector<std::shared_ptr<CompositableLayer>> raised{middle, top, bottom};
    EXPECT_EQ(compositor.layers(), raised);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 10, 10));

    compositor.moveLayer(bottom, middle);
    const std::vector<std::shared_ptr<CompositableLayer>> back{bottom, middle, top};
    EXPECT_EQ(compositor.layers(), back);
    EXPECT_EQ(spy.count(), 4);

    auto stranger = std::make_shared<ImageLayer>();
    compositor.moveLayer(stranger, nullptr);
    compositor.removeLayer(stranger);
    EXPECT_EQ(compositor.layers(), back);
    EXPECT_EQ(spy.count(), 4);

    compositor.removeLayer(bottom);
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 10, 10));
    bottom->setRect(QRectF(0, 0, 20, 20));
    EXPECT_EQ(spy.count(), 5) << "a removed layer no longer forwards its changes";
}

TEST_F(LayerCompositorTest, ClearAnnouncesTheUnionAlsoWhenEmpty)
{
    LayerCompositor compositor;
    SignalLog<QRectF> spy(&compositor, &LayerCompositor::invalidated);
    compositor.clear();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.lastValue().isNull());

    compositor.createImageLayer()->setRect(QRectF(0, 0, 10, 10));
    compositor.createImageLayer()->setRect(QRectF(20, 20, 10, 10));
    EXPECT_EQ(compositor.boundingRect(), QRectF(0, 0, 30, 30));
    compositor.clear();
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 30, 30));
    EXPECT_TRUE(compositor.layers().empty());
}

TEST_F(LayerCompositorTest, SetFillModeAnnouncesOnlyAChangedArea)
{
    ImageLayer layer;
    layer.setRect(QRectF(0, 0, 100, 50));
    layer.setFillMode(3);
    layer.loadImage(writeImage(QStringLiteral("f.png")), QRect());
    SignalLog<QRectF> spy(&layer, &CompositableLayer::invalidated);
    layer.setFillMode(1);
    EXPECT_EQ(spy.count(), 0) << "same aspect ratio, same area";
    layer.setFillMode(0);
    EXPECT_EQ(spy.count(), 0) << "natural size clipped to the rectangle is the rectangle";
    layer.setRect(QRectF(0, 0, 100, 100));
    spy.clear();
    layer.setFillMode(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 100, 100));
}

TEST_F(LayerCompositorTest, MovingAndResizingAnnounceOldAndNewArea)
{
    FillLayer layer(Qt::red);
    SignalLog<QRectF> spy(&layer, &CompositableLayer::invalidated);
    layer.setRect(QRectF(0, 0, 10, 10));
    layer.setRect(QRectF(0, 0, 10, 10));
    EXPECT_EQ(spy.count(), 1);
    layer.setPosition(QPointF(20, 0));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.lastValue(), QRectF(0, 0, 30, 10));
    layer.setPosition(QPointF(20, 0));
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
