#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "gui_application.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "playback/play_fix_element.h"
#include "playback/play_param.h"
#include "playback/playback_api.h"
#include "ru_dev/plan/feedback_element.h"
#include "ru_dev/plan/plan_feedback.h"
#include "ru_dev/plan/plan_feedback_resources.h"
#include "ru_dev/plan/plan_fixture.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "ru_dev/operations/background_operations.h"

namespace plan_feedback_benchmark {

constexpr int cellsPerFixture = 8;

// Every parameter reads a level that moves with each call, as a running show's would.
void movingReading(int32_t elementId, int32_t parameterId, ParameterDescription& output)
{
    static thread_local int32_t step = 0;
    output = ParameterDescription();
    output.percentage = ((elementId * 7 + parameterId * 13 + ++step) % 101) << 16;
}

FixtureModelElement ledCell()
{
    FixtureModelElement element;
    for (const uint32_t id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        Parameter p;
        p.type = Ltp8Bit;
        p.ranges.emplace_back(0, 255, QString());
        element.parameters.emplace(id, p);
    }
    element.flags = FixtureModelElement::CmyMixing;
    return element;
}

// A fixture type of the kind, with cells in a row.
Archive::ObjectId addType(int32_t kind, int cells, int32_t shape)
{
    auto type = Archive::create<FixtureModel>();
    type->spec.modelClass = kind;
    type->spec.shape = shape;
    type->spec.elementWidth = 10;
    type->spec.elementHeight = 10;
    type->spec.geometry.clear();
    for (int i = 0; i < cells; ++i) {
        type->elements.push_back(ledCell());
        type->spec.geometry.emplace_back(i * 65536, 0);
    }
    return type->objectId();
}

// One feedback tick with every element of the plan changed: the engine reports
// eight parameters of each of the 2,000 elements the feedback holds (250 strips of eight
// cells), the timer announces the change, and every fixture item re-reads its cells.
void BM_PlanFeedbackTickAllChanged(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    FeedbackParameterReaderScope reader(&movingReading);
    std::vector<Archive::ObjectId> instances;
    {
        Archive::EditContext context;
        const Archive::ObjectId strip = addType(ModelClassLed, cellsPerFixture, FixtureModelSpec::Square);
        for (int f = 0; f < FEEDBACK_MAX_ELEMENTS / cellsPerFixture; ++f) {
            auto fixture = Archive::create<Fixture>();
            fixture->fixtureType = strip;
            for (int c = 0; c < cellsPerFixture; ++c) {
                auto element = Archive::create<FixtureElement>();
                element->set(fixture->objectId(), uint32_t(c));
                fixture->elementIds.push_back(element->objectId());
                fixture->visibleElementIds.push_back(element->objectId());
            }
            auto instance = Archive::create<FixtureInstance>();
            instance->fixtureId = fixture->objectId();
            instances.push_back(instance->objectId());
        }
        context.commit();
    }
    PlanFeedback feedback(nullptr);
    feedback.start();
    std::vector<std::unique_ptr<PlanFixture>> items;
    for (const Archive::ObjectId id : instances) {
        auto item = std::make_unique<PlanFixture>(&feedback);
        item->setFixtureInstance(*Archive::get<FixtureInstance>(id));
        item->renderer()->setFeedbackEnabled(true);
        items.push_back(std::move(item));
    }
    const PlayParam::ChangeHook* hook = PlayParam::changeHook();
    int64_t elements = 0;
    for (auto _ : state) {
        for (int32_t id = 0; id < FEEDBACK_MAX_ELEMENTS; ++id)
            for (int32_t parameter = 0; parameter < 8; ++parameter)
                hook->function(id, parameter, hook->context);
        for (const auto& item : items)
            item->refreshFeedback();
        elements += FEEDBACK_MAX_ELEMENTS;
    }
    feedback.stop();
    state.counters["elements/s"] = benchmark::Counter(double(elements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanFeedbackTickAllChanged)->Unit(benchmark::kMillisecond);

// The engine's output of every changed element read back for the plan: 2,000 elements with
// five changed parameters each, each read under its own hold of the engine's locks (0), or
// all of them in batches under one hold each (1), as the feedback reads them. No engine
// thread competes for the locks here; with one running, each hold may also wait for a frame.
void BM_PlanFeedbackEngineReads(benchmark::State& state)
{
    std::vector<int32_t> elements;
    std::vector<int32_t> parameters;
    for (int32_t id = 0; id < FEEDBACK_MAX_ELEMENTS; ++id) {
        for (const int32_t parameter : {0, 1, 2, 3, 4}) {
            elements.push_back(id);
            parameters.push_back(parameter);
        }
    }
    std::vector<ParameterDescription> values(elements.size());
    const bool batched = state.range(0) == 1;
    for (auto _ : state) {
        if (batched) {
            for (size_t start = 0; start < elements.size(); start += 1024) {
                const size_t count = std::min<size_t>(1024, elements.size() - start);
                PlaybackAPI::elementParameterValues(elements.data() + start, parameters.data() + start,
                                                    values.data() + start, count);
            }
        } else {
            for (size_t i = 0; i < elements.size(); ++i)
                PlaybackAPI::elementParameterValue(elements[i], parameters[i], values[i]);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["reads/s"] =
        benchmark::Counter(double(elements.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlanFeedbackEngineReads)->ArgName("batched")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame of a plan of 4,000 fixture items (three in four single fixtures, every fourth
// a strip of eight round cells), drawn at three zoom levels: the whole plan, one device
// pixel per plan unit, and close up.
void BM_PlanFixturePaint(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    Archive::ObjectId square = 0;
    Archive::ObjectId strip = 0;
    {
        Archive::EditContext context;
        square = addType(ModelClassSpot, 1, FixtureModelSpec::Square);
        strip = addType(ModelClassLed, cellsPerFixture, FixtureModelSpec::Circular);
        context.commit();
    }
    QGraphicsScene scene;
    constexpr int perRow = 80;
    for (int i = 0; i < 4000; ++i) {
        auto* item = new PlanFixture(nullptr);
        item->setFixtureModel(*Archive::get<FixtureModel>(i % 4 == 3 ? strip : square));
        item->setSpaceColour(qRgba(40 * (i % 6), 120, 200, 255));
        item->setPos((i % perRow) * 100 + 50, (i / perRow) * 50 + 25);
        item->setRotation(i % 5 == 0 ? 30 : 0);
        item->setSelected(i % 17 == 0);
        scene.addItem(item);
    }
    const double zoom = state.range(0) == 0 ? 1920.0 / 8000.0 : state.range(0) == 1 ? 1.0 : 4.0;
    const QRectF source(0, 0, 1920 / zoom, 1080 / zoom);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), source);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // The frame, for comparing what is painted before and after a change of the painting.
    const QByteArray folder = qgetenv("KORVEL_BENCHMARK_PICTURES");
    if (!folder.isEmpty())
        image.save(QStringLiteral("%1/plan_fixture_paint_%2.png").arg(QString::fromLocal8Bit(folder)).arg(state.range(0)));
}
BENCHMARK(BM_PlanFixturePaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The gobo lookups a mover's refresh makes as its wheels turn, over a wheel of ten slots:
// arg 0 slots with a picture, 1 rotating slots whose picture was composed when the element
// was built, 2 slots without any picture (the common "Open"). None allocates.
void BM_GoboPictureLookup(benchmark::State& state)
{
    ensureGuiApplication();
    PlanFeedbackResources resources;
    resources.setFolders(QString(), QString(), QString());
    QImage base(PlanFeedbackResources::GOBO_SIZE, PlanFeedbackResources::GOBO_SIZE, QImage::Format_ARGB32);
    base.fill(Qt::white);
    std::vector<QString> names;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Gobo %1").arg(i);
        resources.pixmaps.emplace(name, QPixmap::fromImage(base));
        const int kind = int(state.range(0));
        names.push_back(kind == 0 ? name : kind == 1 ? name + QStringLiteral(" >>") : QStringLiteral("Open %1").arg(i));
    }
    for (const QString& name : names)
        PellixOperations::goboPixmap(resources, name);
    size_t slot = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&PellixOperations::goboPixmap(resources, names[slot]));
        slot = (slot + 1) % names.size();
    }
}
BENCHMARK(BM_GoboPictureLookup)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

} // namespace plan_feedback_benchmark
