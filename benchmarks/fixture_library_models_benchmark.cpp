/*
 * Times two costs of the fixture library view over one large synthetic library: rebuilding the
 * tree model, and refiltering it through the sort and filter proxy as search text changes. Both
 * benchmarks share the library and the settings object, which are created on first use and kept
 * until the process exits. Each ensures the GUI application exists before it constructs a model,
 * and does its setup outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QSettings>

#include "fixture_library/fixture_library.h"
#include "korvel_widgets/settings/versioned_settings.h"
#include "models/fixture_library_sort_filter_model.h"
#include "models/fixture_library_tree_model.h"
#include "gui_application.h"

namespace fixture_library_models_benchmark {

constexpr int manufacturerCount = 1000;
constexpr int typesPerManufacturer = 20;

const QString organisation = QStringLiteral("KorvelBenchmark");
const QString application = QStringLiteral("FixtureLibraryModels");

// 20,000 fixture types from 1,000 manufacturers, two modes of ten models each, made once.
FixtureLibrary& syntheticLibrary()
{
    static std::unique_ptr<FixtureLibrary> library = [] {
        auto made = std::make_unique<FixtureLibrary>(QString(), QString(), QString());
        static const int32_t classes[] = {ModelClassSpot, ModelClassWash, ModelClassLed, ModelClassDali};
        for (int m = 0; m < manufacturerCount; ++m) {
            const auto id = uint16_t(m + 1);
            made->addManufacturer({id, FixtureLibraryTypes::Manufacturer::NO_ESTA_ID,
                                   QStringLiteral("Manufacturer %1").arg(id)});
            for (int t = 0; t < typesPerManufacturer; ++t) {
                FixtureModel model;
                // Consecutive values of t pair up as the two modes of one model: t = 6 and t = 7
                // give model 3 with modes 0 and 1. The name adds m to the model number, so for m =
                // 5 and t = 7 it reads "Model 8 mode 2".
                model.spec.key = FixtureModelKey(id, uint32_t(t / 2), uint32_t(t % 2));
                model.spec.name = QStringLiteral("Model %1 mode %2").arg(t / 2 + m).arg(t % 2 + 1);
                // The two modes of a model differ in class: even models get spot and wash, odd
                // ones LED and DALI.
                model.spec.modelClass = classes[t % 4];
                model.spec.uuid = QUuid::createUuid();
                FixtureModelElement element;
                element.patchPoints.emplace_back(0, uint16_t(4 + t));
                model.elements.push_back(element);
                made->addFixtureModel(model, LibrarySource::SystemLibrary, QString());
            }
        }
        return made;
    }();
    return *library;
}

VersionedSettings& benchmarkSettings()
{
    static VersionedSettings settings(organisation, application, SoftwareVersion());
    return settings;
}

void BM_FixtureLibraryTreeRebuild(benchmark::State& state)
{
    ensureGuiApplication();
    FixtureLibraryTreeModel model(&syntheticLibrary(), nullptr, &benchmarkSettings());
    for (auto _ : state) {
        model.rebuild();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["types"] = manufacturerCount * typesPerManufacturer;
}
BENCHMARK(BM_FixtureLibraryTreeRebuild)->Unit(benchmark::kMillisecond);

// One keystroke of the search text, with every manufacturer's rows mapped as in a view
// that expands the tree while a text is entered.
void BM_FixtureLibraryFilterKeystroke(benchmark::State& state)
{
    ensureGuiApplication();
    FixtureLibraryTreeModel tree(&syntheticLibrary(), nullptr, &benchmarkSettings());
    tree.rebuild();
    FixtureLibrarySortFilterModel proxy(&tree);
    auto touchRows = [&proxy] {
        int rows = 0;
        for (int m = 0; m < proxy.rowCount(); ++m)
            rows += proxy.rowCount(proxy.index(m, 0));
        return rows;
    };
    // The proxy maps child rows lazily, so this first pass keeps the initial mapping out of the
    // timings.
    touchRows();
    const QString texts[] = {QStringLiteral("model 1"), QStringLiteral("model 12")};
    int next = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(texts[next]);
        // Flips between 0 and 1, so the filter text changes on every iteration, narrowing and
        // widening in turn.
        next ^= 1;
        benchmark::DoNotOptimize(touchRows());
    }
}
BENCHMARK(BM_FixtureLibraryFilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace fixture_library_models_benchmark
