#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QObject>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/fx_table.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "playback/group_fader.h"
#include "playback/output_drivers.h"
#include "playback/output_live.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

namespace project_playback_benchmark {

constexpr int kElements = 2000;
constexpr int kControllers = 4;
constexpr int kUniversesPerController = 8;
constexpr int kElementsPerUniverse = 63; // 8 channels each: 504 of 512
constexpr int kChannelsPerElement = 8;   // 16-bit intensity, cyan, magenta and yellow
constexpr int kCues = 60;                // one a second
constexpr int kFrames = 1000;
constexpr double kPeriodMs = 60.0;

Parameter sixteenBit(uint16_t offset)
{
    Parameter parameter;
    parameter.type = Ltp16Bit;
    parameter.patchOffset = offset;
    parameter.ranges.push_back(ParamRange(0, 0xFFFF, "%", ParamRange::Proportional));
    return parameter;
}

Lkel element(uint32_t fixel, uint8_t parameter, uint16_t value, uint32_t fade)
{
    Lkel lkel;
    lkel.setFixelId(static_cast<uint16_t>(fixel));
    lkel.setFuncId(parameter);
    lkel.setType(Lkel::LKEL_VALUE);
    lkel.setValueOrId(value);
    lkel.setOrderKey(static_cast<uint16_t>(parameter + 1));
    lkel.setTimeA(fade);
    return lkel;
}

// The headline project, stored in a database of its own.
struct HeadlineProject
{
    HeadlineProject()
    {
        bench::registerProjectTypes();
        database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(database);
        Archive::EditContext context(database);
        FxTable::createBuiltIns(database);
        for (int c = 0; c < kControllers; ++c)
            Archive::create<Controller>(database)->setKind(1);
        auto type = Archive::create<FixtureModel>(database);
        FixtureModelElement definition;
        for (uint8_t p = 0; p < 4; ++p)
            definition.parameters[p] = sixteenBit(static_cast<uint16_t>(p * 2));
        definition.patchPoints = {PatchPointData(0, kChannelsPerElement)};
        type->elements = {definition};
        std::vector<Archive::ObjectId> fixtures;
        for (int i = 0; i < kElements; ++i) {
            auto fixture = Archive::create<Fixture>(database);
            fixture->initFromFixtureType(type->objectId(), database);
            fixture->userId.setNumber(i + 1);
            fixtures.push_back(fixture->objectId());
        }
        context.commit();
        for (Archive::ObjectId fixture : fixtures)
            elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));

        Archive::EditContext patch(database);
        for (int u = 0; u < kControllers * kUniversesPerController; ++u) {
            auto* universe = new Universe(static_cast<uint32_t>(u / kUniversesPerController),
                                          UniverseAddress(UniverseAddress::ArtNet, static_cast<uint32_t>(u)));
            for (int k = 0; k < kElementsPerUniverse; ++k) {
                const int i = u * kElementsPerUniverse + k;
                if (i >= kElements)
                    break;
                universe->insertPatchRecord(PatchRecord(elements[static_cast<size_t>(i)], 0,
                                                        static_cast<uint16_t>(k * kChannelsPerElement),
                                                        kChannelsPerElement));
            }
            Archive::ObjectPtr<Universe> handle = Archive::ObjectPtr<Universe>::fromNewObject(universe);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, handle, database);
        }

        // Underneath: a static scene with a colour on every element.
        auto scene = Archive::create<StaticScene>(database);
        for (Archive::ObjectId e : elements) {
            scene->look.elements.push_back(element(e, 1, 0x2000, 0));
            scene->look.elements.push_back(element(e, 2, 0x4000, 0));
            scene->look.elements.push_back(element(e, 3, 0x6000, 0));
        }
        sceneId = scene->objectId();

        // A timeline cueing every second with 2-second crossfades of intensity and
        // colour; the intensity carries an FX of period 2 s.
        auto timeline = Archive::create<Timeline>(database);
        timelineId = timeline->objectId();
        Archive::ObjectPtr<Cuelist> list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist);
        for (int c = 0; c < kCues; ++c) {
            Cue cue;
            cue.cueTime = c * 100;
            for (Archive::ObjectId e : elements) {
                Lkel intensity = element(e, 0, (c % 2) ? 0xFFFF : 0x4000, 200);
                intensity.setEffectType(1);
                intensity.setSubIndexByte(128);
                intensity.setValueA(200);
                cue.cueLook.elements.push_back(intensity);
                cue.cueLook.elements.push_back(element(e, 1, static_cast<uint16_t>(c * 1000), 200));
            }
            list->cues.push_back(std::move(cue));
        }
        Archive::ObjectId listId = timelineId;
        Archive::add(Cuelist::ARRAY_ID, listId, list, database);
        patch.commit();
    }
    ~HeadlineProject()
    {
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(database);
    }

    Archive::DatabaseId database = Archive::NO_DATABASE;
    std::vector<Archive::ObjectId> elements;
    Archive::ObjectId sceneId = 0;
    Archive::ObjectId timelineId = 0;
};

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

// Per-frame work of the whole engine on the headline project while live output runs:
// flush of 32 universes into records, timeline with crossfades and FX, a static scene, a
// fading group fader and an override on a quarter of the elements.
void BM_HeadlineProjectFrames(benchmark::State& state)
{
    HeadlineProject project;
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<PlaybackEngine>();
        engine->loadProject(QStringLiteral("/tmp/headline"), false);
        engine->setSuspended(false);
        GroupFader fader;
        fader.level = 0x10000;
        for (size_t i = 0; i < project.elements.size(); i += 2)
            engine->elementPlayer(project.elements[i])->addMaster(&fader);
        engine->scenePlayback(project.sceneId)->start(0, 0);
        engine->timelinePlayback(project.timelineId)->start(0, 0);
        std::vector<uint32_t> quarter;
        for (size_t i = 0; i < project.elements.size(); i += 4)
            quarter.push_back(project.elements[i]);
        OverrideValues override;
        override.intensity = 0x8000;
        engine->enginePlayback(PlaybackEngine::OverridePlaybackIndex)->applyOverrideToList(quarter, override);
        uint64_t raw = 0;
        state.ResumeTiming();

        std::vector<double> frameMs;
        frameMs.reserve(kFrames);
        const uint64_t postedBefore = OutputLive::postedCount();
        for (int f = 0; f < kFrames; ++f) {
            fader.level = 0x10000 - (f % 100) * 0x10000 / 100; // fading down over 6 s, again and again
            raw += 6;
            const auto begin = std::chrono::steady_clock::now();
            engine->frame(raw);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        const uint64_t records = OutputLive::postedCount() - postedBefore;

        // The flush alone, per universe.
        const auto flushBegin = std::chrono::steady_clock::now();
        constexpr int kFlushRounds = 200;
        for (int r = 0; r < kFlushRounds; ++r) {
            for (OutputDrivers* set : engine->driverSets().list())
                set->flushAll();
        }
        const double flushMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushBegin).count();

        state.PauseTiming();
        // The frames must have done the work: every element's eight channels linked, and
        // levels on them.
        size_t linked = 0;
        size_t lit = 0;
        for (OutputDrivers* set : engine->driverSets().list()) {
            auto* driver = static_cast<const UniverseBasedOutputDriver*>(set->driver(UniverseAddress::ArtNet));
            for (const auto& [key, entry] : driver->entries()) {
                for (const OutputChannel& channel : entry.channels) {
                    linked += channel.patched() ? 1 : 0;
                    lit += channel.level() != 0 ? 1 : 0;
                }
            }
        }
        if (linked != static_cast<size_t>(kElements * kChannelsPerElement) || lit < linked / 2)
            state.SkipWithError("the project did not play");
        state.counters["linked_channels"] = static_cast<double>(linked);
        double sum = 0;
        for (double ms : frameMs)
            sum += ms;
        const double mean = sum / kFrames;
        state.counters["frame_mean_ms"] = mean;
        state.counters["frame_p50_ms"] = percentile(frameMs, 0.50);
        state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
        state.counters["frame_max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
        state.counters["frame_mean_pct_of_60ms"] = 100.0 * mean / kPeriodMs;
        state.counters["frame_p99_pct_of_60ms"] = 100.0 * percentile(frameMs, 0.99) / kPeriodMs;
        const int universes = kControllers * kUniversesPerController;
        state.counters["flush_us_per_universe"] = 1000.0 * flushMs / (kFlushRounds * universes);
        state.counters["records_per_s"] = static_cast<double>(kFlushRounds * universes) / (flushMs / 1000.0);
        state.counters["records_per_frame"] = static_cast<double>(records) / kFrames;
        engine->unloadProject();
        engine.reset();
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
BENCHMARK(BM_HeadlineProjectFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace project_playback_benchmark
