// The canvas scene of the largest project allowed: 30 spaces, 2,000 fixtures with two
// instances each (4,000 instances) and 500 scenes; and a plan of 10,000 fixtures placed once
// each, in a project whose fixture arrays are raised past what a saved project may hold (2,000
// fixtures), since the painting, not the database, is what is measured. Building and clearing
// the scene, one live-colour tick with its repaint at three zoom levels (goal: under 16 ms), a
// full repaint of the plan in a 1920 x 1080 window, also over a floor plan drawn as a
// background image (goal: at most 12 ms with 10,000 fixtures, at scales 1 and 2),
// the GUI thread's share of live feedback that follows the engine's frames (goal: at most 25 %
// with 2,000 fixtures) and the lookup of the item under the pointer (goal: under 10 us), in
// the Release build.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsView>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "canvas/zelvo_plan_scene.h"
#include "groups/group.h"
#include "groups/space.h"
#include "gui_application.h"
#include "korvel_widgets/canvas/layer_compositor.h"
#include "korvel_widgets/canvas/plan_view.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/layout.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/playback_engine.h"
#include "ru_dev/operations/space_operations.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_feedback.h"
#include "scenes/scene.h"

namespace plan_canvas_scene_benchmark {

constexpr int SPACE_COUNT = 30;
constexpr int FIXTURE_COUNT = 2000;
constexpr int LARGE_FIXTURE_COUNT = 10000;
constexpr int SCENE_COUNT = 500;
constexpr int CANVAS_WIDTH = 30000;
constexpr int CANVAS_HEIGHT = 20000;

void useScratchUserFolders()
{
    static QTemporaryDir folder;
    qputenv("HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
}

void movingReading(int32_t elementId, int32_t parameterId, ParameterDescription& output)
{
    static thread_local int32_t step = 0;
    output = ParameterDescription();
    output.percentage = ((elementId * 7 + parameterId * 13 + ++step) % 101) << 16;
}

// The project: root space over the canvas, 29 rooms in a grid, one single-cell colour
// fixture type; every fixture is placed twice in one room (once in a plan larger than a
// project may hold); scenes lie in the rooms. The 2,000-fixture plan keeps its rooms' rows of
// 20; a larger one packs its rooms tighter.
void buildProject(int fixtureCount)
{
    Archive::EditContext context;
    UsageTracker::getOrCreateAll();
    auto layout = Archive::ObjectPtr<Layout>::fromNewObject(new Layout());
    layout->properties().size = QSize(CANVAS_WIDTH, CANVAS_HEIGHT);
    Archive::ObjectId layoutId = 0;
    Archive::add(Layout::ARRAY_ID, layoutId, layout);
    const int32_t root = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT)), -1);
    std::vector<int32_t> rooms;
    const double roomWidth = CANVAS_WIDTH / 6.0;
    const double roomHeight = CANVAS_HEIGHT / 5.0;
    for (int i = 0; i < SPACE_COUNT - 1; ++i) {
        const QPointF origin((i % 6) * roomWidth + 50, (i / 6) * roomHeight + 50);
        rooms.push_back(PellixOperations::createSpace(
            origin, QPolygonF(QRectF(0, 0, roomWidth - 100, roomHeight - 100)), root));
        Archive::edit<Space>(Archive::ObjectId(rooms.back()))->colour = qRgba(40 + i * 7, 120, 220 - i * 5, 255);
    }
    auto type = Archive::create<FixtureModel>();
    type->spec.modelClass = ModelClassLed;
    type->spec.name = QStringLiteral("Colour");
    FixtureModelElement cell;
    for (const uint32_t id : {0u, 1u, 2u, 3u}) {
        Parameter p;
        p.type = Ltp8Bit;
        p.ranges.emplace_back(0, 255, QString());
        cell.parameters.emplace(id, p);
    }
    cell.flags = FixtureModelElement::CmyMixing;
    type->elements.push_back(cell);
    const Archive::ObjectId typeId = type->objectId();
    const bool large = fixtureCount > FIXTURE_COUNT;
    const int copies = large ? 1 : 2;
    const int perRow = large ? 30 : 20;
    const double stepX = large ? 150 : 200;
    const double stepY = large ? 145 : 250;
    const double side = large ? 90 : 150;
    for (int f = 0; f < fixtureCount; ++f) {
        auto fixture = Archive::create<Fixture>();
        fixture->fixtureType = typeId;
        auto element = Archive::create<FixtureElement>();
        element->set(fixture->objectId(), 0);
        fixture->elementIds.push_back(element->objectId());
        fixture->visibleElementIds.push_back(element->objectId());
        const int32_t room = rooms[size_t(f) % rooms.size()];
        for (int copy = 0; copy < copies; ++copy) {
            auto instance = Archive::create<FixtureInstance>();
            instance->fixtureId = fixture->objectId();
            const int slot = f / int(rooms.size()) * copies + copy;
            instance->location = SpaceLocation(Archive::ObjectId(room),
                                               QPointF(200 + (slot % perRow) * stepX, 200 + (slot / perRow) * stepY));
            instance->width = side;
            instance->height = side;
        }
    }
    for (int s = 0; s < SCENE_COUNT; ++s) {
        auto scene = Archive::create<Scene>();
        scene->type = uint8_t(s % 3);
        scene->userId = UserObjectId(uint32_t(s + 1), QString());
        scene->location = SpaceLocation(Archive::ObjectId(rooms[size_t(s) % rooms.size()]),
                                        QPointF(300 + (s / 29) * 250, roomHeight - 400));
    }
    UsageTracker::activateProject();
    context.commit();
}

// The project's arrays, with room for the fixtures, their elements and instances.
Archive::ArrayDescriptorList arraysFor(int fixtureCount)
{
    Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
    for (Archive::ArrayDescriptor& array : arrays) {
        if (array.arrayId == Fixture::ARRAY_ID || array.arrayId == FixtureElement::ARRAY_ID ||
            array.arrayId == FixtureInstance::ARRAY_ID)
            array.capacity = std::max(array.capacity, 2 * fixtureCount);
    }
    return arrays;
}

struct Fixture_
{
    explicit Fixture_(int fixtureCount = FIXTURE_COUNT) : project(arraysFor(fixtureCount))
    {
        ensureGuiApplication();
        bench::registerProjectTypes();
        useScratchUserFolders();
        buildProject(fixtureCount);
        engine = std::make_unique<ZelvoAppEngine>(nullptr, flavour);
        engine->workspaceServices().spaceMetaData()->rebuild();
    }
    ~Fixture_() { engine.reset(); }

    // The plan with live feedback running: the feedback started, the plan loaded and its
    // fixtures showing what they read.
    ZelvoPlanScene& startLiveFeedback()
    {
        ZelvoPlanScene& scene = *engine->canvasServices().planScene();
        engine->canvasServices().planFeedback()->start();
        scene.loadProject();
        scene.fixtureStore().setFeedbackEnabled(true);
        return scene;
    }

    static inline const OrvaneFlavourDefinition flavour;
    bench::BenchProject project;
    std::unique_ptr<ZelvoAppEngine> engine;
};

void BM_PlanCanvasBuildAndClear(benchmark::State& state)
{
    Fixture_ setup;
    ZelvoPlanScene& scene = *setup.engine->canvasServices().planScene();
    size_t items = 0;
    for (auto _ : state) {
        scene.loadProject();
        items = scene.items().size();
        scene.clear();
    }
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PlanCanvasBuildAndClear)->Unit(benchmark::kMillisecond);

// Shows the view in a 1920 x 1080 window with the area of the plan fitted in it.
void showPlan(QGraphicsView& view, const QRectF& shown)
{
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(1920, 1080);
    // The viewport takes its size only when the view is shown; the zoom fits that size.
    view.show();
    QCoreApplication::processEvents();
    view.fitInView(shown, Qt::KeepAspectRatio);
}

// Zoom 0: the whole canvas in the window; 1: a quarter of it; 2: one room close up.
void BM_PlanCanvasLiveColourTick(benchmark::State& state)
{
    Fixture_ setup;
    FeedbackParameterReaderScope reader(&movingReading);
    ZelvoPlanScene& scene = setup.startLiveFeedback();
    PlanFeedback& feedback = *setup.engine->canvasServices().planFeedback();
    const QRectF views[] = {QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT),
                            QRectF(0, 0, CANVAS_WIDTH / 2.0, CANVAS_HEIGHT / 2.0),
                            QRectF(50, 50, CANVAS_WIDTH / 6.0, CANVAS_HEIGHT / 5.0)};
    const QRectF shown = views[state.range(0)];
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    for (auto _ : state) {
        if (hook) {
            for (int32_t id = 0; id < FEEDBACK_MAX_ELEMENTS; ++id)
                for (int32_t parameter = 0; parameter < 4; ++parameter)
                    hook->function(id, parameter, hook->context);
        }
        scene.fixtureStore().refreshFeedback();
        frame.fill(Qt::white);
        QPainter painter(&frame);
        scene.render(&painter, QRectF(frame.rect()), shown, Qt::KeepAspectRatio);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // A frame for comparing what is painted before and after a change of the painting: the
    // live colours move with every tick, so it is drawn with them off.
    const QByteArray folder = qgetenv("KORVEL_BENCHMARK_PICTURES");
    if (!folder.isEmpty()) {
        scene.fixtureStore().setFeedbackEnabled(false);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        scene.render(&painter, QRectF(frame.rect()), shown, Qt::KeepAspectRatio);
        painter.end();
        frame.save(QStringLiteral("%1/plan_canvas_tick_%2.png").arg(QString::fromLocal8Bit(folder)).arg(state.range(0)));
    }
    scene.clear();
    feedback.stop();
}
BENCHMARK(BM_PlanCanvasLiveColourTick)->ArgName("zoom")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A full repaint of the plan's view in a 1920 x 1080 window, live colours off, as a window
// that was covered or resized paints it (the view's own paint, not the scene's render):
// zoom 0 shows the whole canvas, 1 a quarter, 2 one room; with 2,000 and 10,000 fixtures. The
// frame has the window's pixel ratio (the counter "ratio"), as its backing store has.
void BM_PlanCanvasFullRepaint(benchmark::State& state)
{
    Fixture_ setup(int(state.range(1)));
    ZelvoPlanScene& scene = *setup.engine->canvasServices().planScene();
    scene.loadProject();
    const QRectF views[] = {QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT),
                            QRectF(0, 0, CANVAS_WIDTH / 2.0, CANVAS_HEIGHT / 2.0),
                            QRectF(50, 50, CANVAS_WIDTH / 6.0, CANVAS_HEIGHT / 5.0)};
    const QRectF shown = views[state.range(0)];
    // The plan's own view, as the window shows it.
    PlanView view;
    view.setScene(&scene);
    showPlan(view, shown);
    const qreal ratio = view.viewport()->devicePixelRatioF();
    QImage frame((QSizeF(1920, 1080) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    // The plan's view paints every pixel of the window, as a window's repaint does: the
    // frame is not cleared before each repaint, which would be one more whole-window fill
    // that no window lays.
    frame.fill(Qt::white);
    for (auto _ : state) {
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["fixtures"] = double(scene.fixtureStore().items().size());
    state.counters["ratio"] = ratio;
    const QByteArray folder = qgetenv("KORVEL_BENCHMARK_PICTURES");
    if (!folder.isEmpty()) {
        frame.save(QStringLiteral("%1/plan_canvas_repaint_%2_%3.png")
                       .arg(QString::fromLocal8Bit(folder))
                       .arg(state.range(1))
                       .arg(state.range(0)));
        // The same at a device pixel ratio of 2, as on a screen of twice the density.
        QImage dense(frame.size() * 2, QImage::Format_ARGB32_Premultiplied);
        dense.setDevicePixelRatio(2);
        dense.fill(Qt::white);
        view.viewport()->render(&dense);
        dense.save(QStringLiteral("%1/plan_canvas_repaint_%2_%3_x2.png")
                       .arg(QString::fromLocal8Bit(folder))
                       .arg(state.range(1))
                       .arg(state.range(0)));
    }
    scene.clear();
}
BENCHMARK(BM_PlanCanvasFullRepaint)
    ->ArgNames({"zoom", "fixtures"})
    ->ArgsProduct({{0, 1, 2}, {FIXTURE_COUNT, LARGE_FIXTURE_COUNT}})
    ->Unit(benchmark::kMillisecond);

// A floor plan drawn with lines one pixel wide, 4000 x 2667 pixels, laid over the whole canvas
// as a background image: every eighth pixel a line in each direction.
QString writeFloorPlan(const QTemporaryDir& folder)
{
    QImage plan(4000, 2667, QImage::Format_RGB32);
    plan.fill(Qt::white);
    for (int y = 0; y < plan.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(plan.scanLine(y));
        if (y % 8 == 0)
            std::fill(row, row + plan.width(), qRgb(0, 0, 0));
        else
            for (int x = 0; x < plan.width(); x += 8)
                row[x] = qRgb(0, 0, 0);
    }
    const QString path = folder.filePath(QStringLiteral("floor plan.png"));
    plan.save(path);
    return path;
}

// The full repaint above with a floor plan under the fixtures, the way the plan draws a
// background image: shown smaller than its pixels at zooms 0 and 1, larger at 2 and 3 (goal: at most
// 12 ms with 10,000 fixtures at scales 1 and 2). The frame has the window's pixel ratio times
// the scale asked for (the counter "ratio"): at scale 2 it has the pixels of a screen of twice
// the density, as the window's backing store there has, without a second run under
// QT_SCALE_FACTOR=2.
void BM_PlanCanvasFullRepaintOverFloorPlan(benchmark::State& state)
{
    Fixture_ setup(LARGE_FIXTURE_COUNT);
    ZelvoPlanScene& scene = *setup.engine->canvasServices().planScene();
    scene.loadProject();
    QTemporaryDir folder;
    const std::shared_ptr<ImageLayer> layer = scene.compositor()->createImageLayer();
    layer->setFillMode(3);
    layer->loadImage(writeFloorPlan(folder), QRect());
    layer->setRect(QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT));
    // Zoom 0 fits the canvas, 1 a quarter of it, 2 one room; 3 is the plan's largest zoom,
    // 100 %, where a pixel of the floor plan spans seven and a half of the window's.
    const QRectF views[] = {QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT),
                            QRectF(0, 0, CANVAS_WIDTH / 2.0, CANVAS_HEIGHT / 2.0),
                            QRectF(50, 50, CANVAS_WIDTH / 6.0, CANVAS_HEIGHT / 5.0), QRectF(50, 50, 1920, 1080)};
    PlanView view;
    view.setScene(&scene);
    showPlan(view, views[state.range(0)]);
    if (state.range(0) == 3) {
        view.setTransform(QTransform());
        view.centerOn(views[3].center());
    }
    const qreal ratio = view.viewport()->devicePixelRatioF() * qreal(state.range(1));
    QImage frame((QSizeF(1920, 1080) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::white);
    // The first paint at a zoom makes what it needs of the image at that zoom; the repaints
    // are measured.
    view.viewport()->render(&frame);
    for (auto _ : state) {
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["ratio"] = ratio;
    const QByteArray pictures = qgetenv("KORVEL_BENCHMARK_PICTURES");
    if (!pictures.isEmpty())
        frame.save(QStringLiteral("%1/plan_canvas_floor_plan_%2_x%3.png")
                       .arg(QString::fromLocal8Bit(pictures))
                       .arg(state.range(0))
                       .arg(state.range(1)));
    scene.compositor()->removeLayer(layer);
    scene.clear();
}
BENCHMARK(BM_PlanCanvasFullRepaintOverFloorPlan)
    ->ArgNames({"zoom", "scale"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

// The GUI thread's work for one engine frame of live feedback in a 1920 x 1080 plan view
// showing the whole canvas: the engine marks a share of the 2,000 live elements changed (the
// marking, on the engine's thread, is not timed), then the feedback's tick, the items' refresh
// and the view's repaint of what changed run as the GUI thread runs them. "share" is that
// work against the engine's 60 ms frame (goal: at most 25 % at 2,000 fixtures).
void BM_PlanCanvasFeedbackGuiShare(benchmark::State& state)
{
    Fixture_ setup(int(state.range(0)));
    FeedbackParameterReaderScope reader(&movingReading);
    ZelvoPlanScene& scene = setup.startLiveFeedback();
    PlanFeedback& feedback = *setup.engine->canvasServices().planFeedback();
    QGraphicsView view(&scene);
    showPlan(view, QRectF(0, 0, CANVAS_WIDTH, CANVAS_HEIGHT));
    QCoreApplication::processEvents();
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    // Every frame is far enough from the last for the feedback's share of the GUI thread:
    // what is measured is the work, not the pacing.
    int64_t clock = 0;
    feedback.setClock([&clock] { return clock; });
    int announced = 0;
    QObject::connect(&feedback, &PlanFeedback::feedbackChanged, [&announced] { ++announced; });
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    const int32_t changed = FEEDBACK_MAX_ELEMENTS * int32_t(state.range(1)) / 100;
    int32_t first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (hook) {
            for (int32_t i = 0; i < changed; ++i)
                for (int32_t parameter = 0; parameter < 4; ++parameter)
                    hook->function((first + i) % FEEDBACK_MAX_ELEMENTS, parameter, hook->context);
        }
        first = (first + changed) % FEEDBACK_MAX_ELEMENTS;
        clock += 1000000000;
        // The frame ends: the engine posts the feedback's event.
        if (hook && hook->frameDone)
            hook->frameDone(hook->context);
        state.ResumeTiming();
        // The feedback's tick, the scene gathering the changed areas, the view repainting them.
        const int before = paints.count;
        for (int round = 0; round < 8 && paints.count == before; ++round)
            QCoreApplication::processEvents();
    }
    state.counters["announced"] = benchmark::Counter(double(announced), benchmark::Counter::kAvgIterations);
    state.counters["repaints"] = benchmark::Counter(double(paints.count), benchmark::Counter::kAvgIterations);
    state.counters["share"] = benchmark::Counter(double(state.iterations()) * 1e-3 *
                                                     double(PlaybackEngine::DEFAULT_FRAME_PERIOD),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene.clear();
    feedback.stop();
}
BENCHMARK(BM_PlanCanvasFeedbackGuiShare)
    ->ArgNames({"fixtures", "changed_percent"})
    ->ArgsProduct({{FIXTURE_COUNT, LARGE_FIXTURE_COUNT}, {10, 100}})
    ->Unit(benchmark::kMillisecond);

// The pointer over a fixture in a room (fixture, room and root under it) and over a room's
// empty floor.
void BM_PlanCanvasItemAtPointer(benchmark::State& state)
{
    Fixture_ setup;
    ZelvoPlanScene& scene = *setup.engine->canvasServices().planScene();
    scene.loadProject();
    const auto& fixtures = scene.fixtureStore().items();
    const QPointF overFixture = fixtures.begin()->second->scenePos();
    const QPointF overFloor = overFixture + QPointF(2000, 1800);
    const QPointF at = state.range(0) == 0 ? overFixture : overFloor;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.itemAt(at, ZelvoPlanItemProvider::AllKinds));
    if (!scene.itemAt(overFixture, ZelvoPlanItemProvider::AllKinds))
        state.SkipWithError("nothing under the pointer");
    scene.clear();
}
BENCHMARK(BM_PlanCanvasItemAtPointer)->ArgName("over")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace plan_canvas_scene_benchmark
