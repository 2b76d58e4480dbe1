// One frame of dragging a background image over the array's full 300 images: the preview
// moves the image's layer, and the 1600 x 1000 view of the arrange scene repaints whole.
// Goal: under 16 ms a frame. Each image, drawn smaller than its pixels, is drawn smoothly
// from the halved copy of it nearest in size, as on the plan: smoothing 300 full-size
// pixmaps each frame took about twice as long as drawing them unfiltered.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtGui/QPainter>

#include "gui_application.h"
#include "helpers/configure_canvas/arrange_background_element_scene.h"
#include "helpers/configure_canvas/background_element_model.h"
#include "helpers/configure_canvas/background_element_property_model.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "output/background_element.h"

namespace background_arrange_scene_benchmark {

constexpr int imageCount = 300;
constexpr int columns = 20;

// The images in a plain list; only what a drag touches does anything.
class ListedBackgroundModel : public BackgroundElementModel
{
public:
    using BackgroundElementModel::BackgroundElementModel;

    std::map<Archive::ObjectId, BackgroundElement> elements;
    std::vector<Archive::ObjectId> order;

    std::size_t elementCount() const override { return order.size(); }
    Archive::ObjectId elementIdAt(std::size_t index) const override { return order[index]; }
    const BackgroundElement* element(Archive::ObjectId id) const override
    {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : &found->second;
    }
    void loadLayer(ImageLayer& layer, Archive::ObjectId id) override
    {
        const BackgroundElement& stored = elements.at(id);
        layer.loadImage(stored.name(), stored.clipRect().toRect());
        layer.setRect(QRectF(stored.position(), QSizeF(layer.imageSize()) * stored.scale()));
    }
    void createElement(const BackgroundElement& values) override
    {
        const auto id = Archive::ObjectId(order.size());
        elements.emplace(id, values);
        order.push_back(id);
    }
    bool deleteElements(const bitvector&) override { return false; }
    void replaceElement(Archive::ObjectId, const BackgroundElement&) override {}
    void clearElements() override {}
    void offsetElements(const bitvector&, const QPointF&) override {}
    void raiseElements(const bitvector&) override {}
    void lowerElements(const bitvector&) override {}
    void bringElementsToTop(const bitvector&) override {}
    void sendElementsToBottom(const bitvector&) override {}
};

void BM_BackgroundArrangeSceneDragFrame(benchmark::State& state)
{
    ensureGuiApplication();
    QTemporaryDir folder;
    std::vector<QString> files;
    for (int i = 0; i < 4; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 120, 230));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawLine(0, 0, 640, 480);
        painter.end();
        files.push_back(folder.filePath(QStringLiteral("plan%1.png").arg(i)));
        image.save(files.back());
    }

    BackgroundElementPropertyModel properties(nullptr);
    ListedBackgroundModel model(&properties);
    // Overlapping rows: each image covers part of its neighbours.
    for (int i = 0; i < imageCount; ++i) {
        const QPointF position((i % columns) * 560.0, (i / columns) * 400.0);
        model.createElement(BackgroundElement(QUuid(), files[std::size_t(i) % files.size()], 1.0, position,
                                              QRectF(), 0));
    }
    model.rebuildLayers();
    model.updateIcons();
    const QSize canvas(columns * 560 + 80, (imageCount / columns) * 400 + 80);
    model.setCanvasSize(canvas);

    PlanView view;
    view.setScene(model.arrangeScene());
    view.resize(1600, 1000);
    view.show();
    view.fitInView(QRectF(QPointF(0, 0), QSizeF(canvas)), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();

    // Something is drawn: the middle of the view shows an image, not the canvas colour.
    const QColor middle = view.grab().toImage().pixelColor(800, 500);
    if (middle == QGuiApplication::palette().color(QPalette::Base) || middle == Qt::black) {
        state.SkipWithError("the images are not drawn");
        return;
    }

    const Archive::ObjectId dragged = 150;
    model.select(dragged, BackgroundElementModel::SelectAdd | BackgroundElementModel::ClearSelectionFirst);
    int step = 0;
    for (auto _ : state) {
        const QPointF offset((step % 50) * 20.0, (step % 30) * 15.0);
        model.moveSelection(offset, false);
        view.viewport()->repaint();
        ++step;
        benchmark::ClobberMemory();
    }
    model.resetLayerPositions();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BackgroundArrangeSceneDragFrame)->Unit(benchmark::kMillisecond);

} // namespace background_arrange_scene_benchmark
