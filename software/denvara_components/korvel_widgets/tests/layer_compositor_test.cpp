#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "image_difference.h"
#include "signal_log.h"
#include "korvel_widgets/canvas/layer_compositor.h"

namespace {

using widgets_test::largestDifference;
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

// A floor plan of 800 x 400 white pixels crossed by black lines one pixel wide, upright and
// level, 37 pixels apart: sampled without filtering, a drawing smaller than the image skips
// some of them whatever its phase.
constexpr int kPlanLineStep = 37;
constexpr int kPlanLineFirst = 20;

QImage thinLinePlan()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = kPlanLineFirst; x < image.width(); x += kPlanLineStep)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = kPlanLineFirst; y < image.height(); y += kPlanLineStep)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The thin-line plan's file, as a layer loads it, drawn whole on the plan's 800 x 400.
void showWhole(ImageLayer& layer, const QString& path)
{
    layer.setFillMode(3);
    layer.loadImage(path, QRect());
    layer.setRect(QRectF(0, 0, 800, 400));
}

// The darkest red value within a device pixel of the image column (or row) `at`, across the
// middle of the other axis, away from the crossing lines.
int darkestNear(const QImage& drawn, double deviceScale, int at, bool upright)
{
    int darkest = 255;
    const int centre = int(std::floor((at + 0.5) * deviceScale));
    const int across = upright ? drawn.height() : drawn.width();
    for (int offset = -1; offset <= 1; ++offset) {
        const int line = centre + offset;
        if (line < 0 || line >= (upright ? drawn.width() : drawn.height()))
            continue;
        // The stretch between the first two crossing lines holds no other line.
        const int from = int(std::ceil((kPlanLineFirst + 2) * deviceScale)) + 1;
        const int to = std::min(across - 1, int(std::floor((kPlanLineFirst + kPlanLineStep - 2) * deviceScale)) - 1);
        for (int along = from; along <= to; ++along)
            darkest = std::min(darkest, qRed(upright ? drawn.pixel(line, along) : drawn.pixel(along, line)));
    }
    return darkest;
}

// Drawn smaller than its pixels, at the zooms a fitted plan takes and at pixel ratios 1 and
// 2, every line stays visibly darker than the paper: at least 40 % of the darkness that its
// share of a device pixel would give (a line a third of a device pixel wide, a third dark).
TEST_F(LayerCompositorTest, ThinLinesStayVisibleWhenTheImageIsDrawnSmaller)
{
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(thinLinePlan().save(path));
    LayerCompositor compositor;
    auto layer = compositor.createImageLayer();
    showWhole(*layer, path);
    struct Row
    {
        double zoom;
        double ratio;
    };
    const Row rows[] = {{0.9, 1}, {0.75, 1}, {0.64, 1}, {0.5, 1}, {0.42, 1}, {0.3, 1}, {0.25, 1},
                        {0.45, 2}, {0.32, 2}, {0.25, 2}, {0.18, 2}, {0.16, 2}};
    // The first paint at a zoom draws the image, the next ones copy what they kept of it.
    for (const Row& row : rows) {
        for (int paint = 1; paint <= 3; ++paint) {
            const double deviceScale = row.zoom * row.ratio;
            QImage drawn(QSize(int(std::ceil(800 * deviceScale)), int(std::ceil(400 * deviceScale))),
                         QImage::Format_RGB32);
            drawn.setDevicePixelRatio(row.ratio);
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            painter.scale(row.zoom, row.zoom);
            compositor.paint(&painter, QRectF(0, 0, 800, 400));
            painter.end();
            const int mostLight = int(255 * (1 - 0.4 * deviceScale));
            for (const bool upright : {true, false}) {
                for (int at = kPlanLineFirst; at < (upright ? 800 : 400); at += kPlanLineStep) {
                    const int darkest = darkestNear(drawn, deviceScale, at, upright);
                    EXPECT_LE(darkest, mostLight)
                        << "zoom " << row.zoom << " at a pixel ratio of " << row.ratio << ", paint " << paint
                        << ": the " << (upright ? "upright" : "level") << " line at " << at << " is drawn as light as "
                        << darkest;
                }
            }
        }
    }
    EXPECT_GT(layer->deviceTilesMade(), 0u) << "the repaints were copied";
}

// Drawn at its size or larger, the image itself is drawn, as crisp as the painter draws it,
// and no halved copy is made; the copies a smaller zoom made are made once, and a new file
// starts without them.
TEST_F(LayerCompositorTest, HalvedCopiesAreMadeOnceForTheZoomsThatNeedThem)
{
    const QString path = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(thinLinePlan().save(path));
    ImageLayer layer;
    showWhole(layer, path);
    const auto paintAt = [&layer](double zoom) {
        QImage drawn(QSize(int(std::ceil(800 * zoom)), int(std::ceil(400 * zoom))), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        painter.scale(zoom, zoom);
        layer.paint(&painter);
        return drawn;
    };
    const QImage large = paintAt(3);
    EXPECT_EQ(layer.halvedCount(), 0u);
    EXPECT_EQ(large.pixel(3 * kPlanLineFirst + 1, 5), qRgb(0, 0, 0)) << "magnified without blurring";
    EXPECT_EQ(large.pixel(3 * kPlanLineFirst + 3, 5), qRgb(255, 255, 255));
    paintAt(0.8);
    EXPECT_EQ(layer.halvedCount(), 0u) << "slightly smaller, the image itself";
    paintAt(0.26);
    EXPECT_EQ(layer.halvedCount(), 2u);
    const QPixmap& quarter = layer.pixmapForScale(0.26);
    EXPECT_EQ(quarter.size(), QSize(200, 100));
    paintAt(0.5);
    paintAt(0.26);
    EXPECT_EQ(layer.halvedCount(), 2u);
    EXPECT_EQ(layer.pixmapForScale(0.26).cacheKey(), quarter.cacheKey()) << "made once";
    EXPECT_EQ(layer.pixmapForScale(0.0001).size(), QSize(1, 1)) << "the halving stops at one pixel";

    layer.setImageFile(path);
    EXPECT_EQ(layer.halvedCount(), 0u);
}

// Painted again at the same zoom, the layer copies pieces kept in device pixels: what they
// show is what drawing the image straight shows, pixel for pixel (but for the last bit or two
// of the smoothing's rounding, which a shift by whole pixels moves), smaller and larger than the
// image, at pixel ratios 1 and 2, where its corner falls between pixels and on half pixels, at
// half opacity and for an image with transparent parts; edges included (what the image leaves
// uncovered keeps what was there). A scroll by whole device pixels makes no piece; one by a
// fraction of a pixel is drawn straight at first, as a zoom under way is.
TEST_F(LayerCompositorTest, RepaintsCopyKeptPiecesThatShowWhatTheImageDrawnStraightShows)
{
    const QString plan = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(thinLinePlan().save(plan));
    QImage clear = thinLinePlan().convertToFormat(QImage::Format_ARGB32);
    QPainter(&clear).fillRect(QRect(100, 50, 300, 200), QColor(0, 120, 255, 90));
    for (int y = 300; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            clear.setPixel(x, y, qRgba(0, 0, 0, 0));
    const QString translucent = dir.filePath(QStringLiteral("translucent.png"));
    ASSERT_TRUE(clear.save(translucent));
    struct Row
    {
        const char* file;
        double zoom;
        double ratio;
        QPointF offset;
        double opacity;
    };
    const Row rows[] = {{"plan.png", 0.3, 1, {0, 0}, 1},         {"plan.png", 0.45, 2, {3.25, 1.5}, 1},
                        {"plan.png", 0.9, 2, {-7.75, 2.3}, 1},   {"plan.png", 1.7, 2, {-0.3, 0.6}, 1},
                        {"plan.png", 3, 1, {0.5, 0.5}, 0.5},     {"translucent.png", 0.45, 2, {1.1, 0.25}, 1},
                        {"translucent.png", 1.3, 1, {0.5, 3}, 1}};
    for (const Row& row : rows) {
        const QString label = QStringLiteral("%1 at zoom %2, ratio %3, corner at (%4, %5), opacity %6")
                                  .arg(QString::fromLatin1(row.file))
                                  .arg(row.zoom)
                                  .arg(row.ratio)
                                  .arg(row.offset.x())
                                  .arg(row.offset.y())
                                  .arg(row.opacity);
        const auto paintOn = [&](LayerCompositor& compositor, QPointF offset) {
            QImage drawn((QSizeF(700, 400) * row.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(row.ratio);
            drawn.fill(QColor(255, 0, 255));
            QPainter painter(&drawn);
            painter.translate(offset);
            painter.scale(row.zoom, row.zoom);
            compositor.paint(&painter, QRectF(-100, -100, 4000, 4000));
            painter.end();
            return drawn;
        };
        const auto makeLayer = [&](LayerCompositor& compositor) {
            auto layer = compositor.createImageLayer();
            showWhole(*layer, dir.filePath(QString::fromLatin1(row.file)));
            layer->setOpacity(row.opacity);
            return layer;
        };
        const auto straight = [&](QPointF offset) {
            LayerCompositor compositor;
            makeLayer(compositor);
            return paintOn(compositor, offset);
        };
        LayerCompositor compositor;
        const auto layer = makeLayer(compositor);
        const QImage expected = straight(row.offset);
        EXPECT_EQ(paintOn(compositor, row.offset), expected) << label.toStdString() << ": the first paint";
        EXPECT_EQ(layer->deviceTilesMade(), 0u) << label.toStdString() << ": the first paint";
        // The smoothing rounds the image's place to a 65,536th of a pixel.
        constexpr int rounding = 2;
        for (int paint = 2; paint <= 3; ++paint)
            EXPECT_LE(largestDifference(paintOn(compositor, row.offset), expected), rounding)
                << label.toStdString() << ": paint " << paint;
        const quint64 made = layer->deviceTilesMade();
        EXPECT_GT(made, 0u) << label.toStdString();
        EXPECT_GE(layer->deviceTileCount(), 1u) << label.toStdString();

        const QPointF scrolled = row.offset + QPointF(7, -3) / row.ratio;
        EXPECT_LE(largestDifference(paintOn(compositor, scrolled), straight(scrolled)), rounding)
            << label.toStdString() << ": scrolled by whole device pixels";
        EXPECT_EQ(layer->deviceTilesMade(), made) << label.toStdString() << ": scrolled by whole device pixels";

        const QPointF between = row.offset + QPointF(0.25, 0.5) / row.ratio;
        EXPECT_EQ(paintOn(compositor, between), straight(between)) << label.toStdString() << ": between pixels";
        EXPECT_EQ(layer->deviceTilesMade(), made) << label.toStdString() << ": between pixels, drawn straight";
        EXPECT_LE(largestDifference(paintOn(compositor, between), straight(between)), rounding)
            << label.toStdString() << ": between pixels, again";
        EXPECT_GT(layer->deviceTilesMade(), made) << label.toStdString() << ": between pixels, again";
    }
}

// The plan paints a frame in bands: each band counted as a paint of its own made the second
// band of a new zoom's first frame take it for a zoom held, and copy pieces for a frame that
// a zoom under way never shows again. A frame's bands are one paint.
TEST_F(LayerCompositorTest, AFramePaintedInBandsIsOnePaint)
{
    const QString plan = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(thinLinePlan().save(plan));
    LayerCompositor compositor;
    auto layer = compositor.createImageLayer();
    showWhole(*layer, plan);
    const auto paintInBands = [&](double zoom) {
        QImage drawn(QSize(1400, 800), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(2);
        drawn.fill(QColor(255, 0, 255));
        QPainter painter(&drawn);
        painter.scale(zoom, zoom);
        for (int band = 0; band < 4; ++band)
            compositor.paint(&painter, QRectF(0, band * 100, 800, 100), band > 0);
        return drawn;
    };
    paintInBands(0.45);
    EXPECT_EQ(layer->deviceTilesMade(), 0u) << "the first frame at a zoom is drawn straight, all of its bands";
    paintInBands(0.45);
    const quint64 made = layer->deviceTilesMade();
    EXPECT_GT(made, 0u) << "the zoom held for a second frame";
    paintInBands(0.5);
    EXPECT_EQ(layer->deviceTilesMade(), made) << "a new zoom's first frame again";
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
