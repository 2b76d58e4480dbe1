#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include <QObject>

#include "allocation_counter.h"
#include "archive/archive_access.h"
#include "archive/array_object_change.h"
#include "archive/change_signal.h"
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
constexpr int kUniversesPerController = 8;
constexpr int kElementsPerUniverse = 63; // 8 channels each: 504 of 512
constexpr int kChannelsPerElement = 8;   // 16-bit intensity, cyan, magenta and yellow
constexpr int kCues = 60;                // one a second
constexpr int kFrames = 1000;
constexpr double kPeriodMs = 60.0;

// Universes and controllers of a project of `elements` elements: 63 elements a universe,
// eight universes a controller (the headline project: 32 universes on 4 controllers).
int universesFor(int elements)
{
    return (elements + kElementsPerUniverse - 1) / kElementsPerUniverse;
}
int controllersFor(int elements)
{
    return (universesFor(elements) + kUniversesPerController - 1) / kUniversesPerController;
}

Lkel element(uint32_t fixel, uint8_t parameter, uint16_t value, uint32_t fade)
{
    Lkel lkel = bench::level(fixel, parameter, value);
    lkel.setTimeA(fade);
    return lkel;
}

// The headline project (or one of the same make with another element count), stored in
// a database of its own.
struct HeadlineProject
{
    explicit HeadlineProject(int elementCount = kElements)
    {
        bench::registerProjectTypes();
        database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(database);
        Archive::EditContext context(database);
        FxTable::createBuiltIns(database);
        for (int c = 0; c < controllersFor(elementCount); ++c)
            Archive::create<Controller>(database)->setKind(1);
        auto type = Archive::create<FixtureModel>(database);
        type->elements = {bench::fourSixteenBitParameters()};
        const std::vector<Archive::ObjectId> fixtures =
            bench::createNumberedFixtures(type->objectId(), elementCount, database);
        context.commit();
        for (Archive::ObjectId fixture : fixtures)
            elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));

        Archive::EditContext patch(database);
        for (int u = 0; u < universesFor(elementCount); ++u) {
            auto* universe = new Universe(static_cast<uint32_t>(u / kUniversesPerController),
                                          UniverseAddress(UniverseAddress::ArtNet, static_cast<uint32_t>(u)));
            for (int k = 0; k < kElementsPerUniverse; ++k) {
                const int i = u * kElementsPerUniverse + k;
                if (i >= elementCount)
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

// The engine playing the project: a static scene underneath, the timeline with crossfades
// and FX, a group fader on every other element and an override on a quarter of them.
struct PlayingEngine
{
    explicit PlayingEngine(const HeadlineProject& project)
    {
        engine = std::make_unique<PlaybackEngine>();
        engine->loadProject(QStringLiteral("/tmp/headline"), false);
        engine->setSuspended(false);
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
    }
    ~PlayingEngine()
    {
        engine->unloadProject();
        engine.reset();
    }

    // One frame `ticks` raw units (10 ms) after the previous one; the fader fades down
    // over 100 frames, again and again.
    void frame(uint64_t ticks)
    {
        fader.level = 0x10000 - static_cast<int32_t>(frames % 100) * 0x10000 / 100;
        raw += ticks;
        ++frames;
        engine->frame(raw);
    }

    // The frames did the work: every element's channels linked, and levels on them.
    bool played(size_t elementCount, size_t& linked) const
    {
        linked = 0;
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
        return linked == elementCount * kChannelsPerElement && lit >= linked / 2;
    }

    std::unique_ptr<PlaybackEngine> engine;
    GroupFader fader;
    uint64_t raw = 0;
    uint64_t frames = 0;
};

// The mean, median, p99 and worst of the frame times as counters; returns the mean.
double frameCounters(benchmark::State& state, const std::vector<double>& frameMs, const char* prefix)
{
    double sum = 0;
    for (double ms : frameMs)
        sum += ms;
    const double mean = sum / static_cast<double>(frameMs.size());
    const std::string p(prefix);
    state.counters[p + "mean_ms"] = mean;
    state.counters[p + "p50_ms"] = percentile(frameMs, 0.50);
    state.counters[p + "p99_ms"] = percentile(frameMs, 0.99);
    state.counters[p + "max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    return mean;
}

// Per-frame work of the whole engine on the headline project while live output runs,
// frames back to back (the caches stay warm): flush of 32 universes into records, timeline
// with crossfades and FX, a static scene, a fading group fader and an override on a
// quarter of the elements.
void BM_HeadlineProjectFrames(benchmark::State& state)
{
    HeadlineProject project;
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    for (auto _ : state) {
        state.PauseTiming();
        auto playing = std::make_unique<PlayingEngine>(project);
        state.ResumeTiming();

        std::vector<double> frameMs;
        frameMs.reserve(kFrames);
        const uint64_t postedBefore = OutputLive::postedCount();
        for (int f = 0; f < kFrames; ++f) {
            const auto begin = std::chrono::steady_clock::now();
            playing->frame(6);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        }
        const uint64_t records = OutputLive::postedCount() - postedBefore;

        // The flush alone, per universe.
        const auto flushBegin = std::chrono::steady_clock::now();
        constexpr int kFlushRounds = 200;
        for (int r = 0; r < kFlushRounds; ++r) {
            for (OutputDrivers* set : playing->engine->driverSets().list())
                set->flushAll();
        }
        const double flushMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushBegin).count();

        state.PauseTiming();
        size_t linked = 0;
        if (!playing->played(kElements, linked))
            state.SkipWithError("the project did not play");
        state.counters["linked_channels"] = static_cast<double>(linked);
        const double mean = frameCounters(state, frameMs, "frame_");
        state.counters["frame_mean_pct_of_60ms"] = 100.0 * mean / kPeriodMs;
        state.counters["frame_p99_pct_of_60ms"] = 100.0 * percentile(frameMs, 0.99) / kPeriodMs;
        const int universes = universesFor(kElements);
        state.counters["flush_us_per_universe"] = 1000.0 * flushMs / (kFlushRounds * universes);
        state.counters["records_per_s"] = static_cast<double>(kFlushRounds * universes) / (flushMs / 1000.0);
        state.counters["records_per_frame"] = static_cast<double>(records) / kFrames;
        playing.reset();
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
BENCHMARK(BM_HeadlineProjectFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The engine playing the project for paced frames, settled: the first frames start every
// element's fade.
std::unique_ptr<PlayingEngine> settledEngine(const HeadlineProject& project)
{
    auto playing = std::make_unique<PlayingEngine>(project);
    for (int f = 0; f < 10; ++f)
        playing->frame(2);
    return playing;
}

// What a paced frame meets between two frames: the thread asleep for 20 ms while other
// work cools the caches, or (Evict) every cache and translation entry of this core pushed
// out on purpose, so that each frame starts from memory whatever else the host runs.
enum class Between
{
    Sleep,
    Evict,
};

// Writes one byte of every line of a buffer four times the size of the last-level cache
// (32 MB here), in 4 KB pages, twice: what the frame left in the caches and the TLB is gone.
class CacheEvictor
{
public:
    static constexpr size_t kBytes = size_t{128} << 20;

    CacheEvictor() : m_buffer(new uint8_t[kBytes]) { std::fill_n(m_buffer.get(), kBytes, uint8_t{0}); }
    void evict()
    {
        for (int round = 0; round < 2; ++round) {
            for (size_t at = 0; at < kBytes; at += 64)
                m_buffer[at] = static_cast<uint8_t>(m_buffer[at] + 1);
        }
        benchmark::DoNotOptimize(m_buffer.get());
        benchmark::ClobberMemory();
    }

private:
    std::unique_ptr<uint8_t[]> m_buffer;
};

// A fixed piece of work of about a paced frame's length on a warm core (a dependent chain
// of integer steps with data-dependent loads and branches over 64 KB), timed as the frames
// are: its CPU time after the same 20 ms sleep against back to back shows how much slower
// the host runs any work that wakes after a sleep (its cores' clocks and idle states, a
// virtual machine's wake-up), a factor the engine's paced figure carries and its code
// cannot change.
class HostControlWork
{
public:
    HostControlWork() : m_data(1u << 14)
    {
        for (size_t i = 0; i < m_data.size(); ++i)
            m_data[i] = static_cast<uint32_t>(i) * 2654435761u;
    }
    void run()
    {
        uint32_t a = 1;
        for (int round = 0; round < 2; ++round) {
            for (uint32_t value : m_data) {
                a = a * 33 + value;
                if (a & 0x100)
                    a ^= m_data[(a >> 3) & 0x3FFF];
            }
        }
        benchmark::DoNotOptimize(a);
    }

    // The mean CPU time of `runs` runs, each after a sleep to the next 20 ms step or
    // back to back.
    double meanMs(int runs, bool paced)
    {
        double sum = 0;
        auto next = std::chrono::steady_clock::now();
        for (int r = 0; r < runs; ++r) {
            if (paced) {
                next += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(next);
            }
            const double begin = threadCpuMs();
            run();
            sum += threadCpuMs() - begin;
        }
        return sum / runs;
    }

private:
    std::vector<uint32_t> m_data;
};

// The engine playing the project frame by frame with cold caches: each frame starts after
// a 20 ms sleep, as the engine really runs, or after the caches were evicted (Between).
// Measured is the CPU time of the frame on this thread (neither the sleep nor the
// eviction is counted), per frame and per output channel, and the frames' heap
// allocations (a paced frame makes none); the argument is the element
// count (250 or the headline project's 2,000), which shows whether the cost per channel
// holds as the working set outgrows the caches.
void pacedFrames(benchmark::State& state, bool prepareCues, Between between = Between::Sleep)
{
    constexpr int kPacedFrames = 500;
    constexpr auto kPacedPeriod = std::chrono::milliseconds(20);
    const int elementCount = static_cast<int>(state.range(0));
    HeadlineProject project(elementCount);
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    std::unique_ptr<CacheEvictor> evictor;
    if (between == Between::Evict)
        evictor = std::make_unique<CacheEvictor>();
    for (auto _ : state) {
        state.PauseTiming();
        auto playing = settledEngine(project);
        playing->engine->setCuePreparation(prepareCues);
        state.ResumeTiming();

        std::vector<double> cpuMs;
        cpuMs.reserve(kPacedFrames);
        // The frames in which the timeline fires a cue (its look counter moves) lay
        // thousands of elements and are the slowest; they are measured apart as well.
        std::vector<double> cueMs;
        std::vector<double> otherMs;
        const PlaybackBase* timeline = playing->engine->timelinePlayback(project.timelineId);
        // The heap allocations of the frames themselves (not of the sleep, the eviction or
        // the bookkeeping here, which the count skips).
        uint64_t allocations = 0;
        bench::AllocationCount counted;
        counted.pause();
        auto next = std::chrono::steady_clock::now();
        for (int f = 0; f < kPacedFrames; ++f) {
            if (evictor) {
                evictor->evict();
            } else {
                next += kPacedPeriod;
                std::this_thread::sleep_until(next);
            }
            const uint16_t looksBefore = timeline->lookCounter;
            const uint64_t allocationsBefore = counted.count();
            counted.resume();
            const double begin = threadCpuMs();
            playing->frame(2);
            const double ms = threadCpuMs() - begin;
            counted.pause();
            allocations += counted.count() - allocationsBefore;
            cpuMs.push_back(ms);
            (timeline->lookCounter != looksBefore ? cueMs : otherMs).push_back(ms);
        }

        state.PauseTiming();
        size_t linked = 0;
        if (!playing->played(static_cast<size_t>(elementCount), linked))
            state.SkipWithError("the project did not play");
        state.counters["linked_channels"] = static_cast<double>(linked);
        const double mean = frameCounters(state, cpuMs, "cpu_");
        state.counters["cpu_ns_per_channel"] = 1.0e6 * mean / static_cast<double>(linked);
        double cueSum = 0;
        for (double ms : cueMs)
            cueSum += ms;
        state.counters["cue_frames"] = static_cast<double>(cueMs.size());
        state.counters["cpu_cue_frame_mean_ms"] = cueMs.empty() ? 0.0 : cueSum / static_cast<double>(cueMs.size());
        if (!otherMs.empty())
            state.counters["cpu_other_p99_ms"] = percentile(otherMs, 0.99);
        state.counters["prepared_cues"] = static_cast<double>(timeline->preparedLooksPlayed);
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / kPacedFrames;
        playing.reset();
        if (between == Between::Sleep) {
            // Measured beside the frames, in the same run: how much of the paced figure is
            // the host's (1 where a sleep costs nothing).
            HostControlWork control;
            control.meanMs(20, false);
            const double backToBack = control.meanMs(200, false);
            const double paced = control.meanMs(200, true);
            state.counters["host_control_back_to_back_ms"] = backToBack;
            state.counters["host_slowdown_after_sleep"] = paced / backToBack;
        }
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
void BM_HeadlineProjectPacedFrames(benchmark::State& state)
{
    pacedFrames(state, true);
}
BENCHMARK(BM_HeadlineProjectPacedFrames)->Arg(250)->Arg(kElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// The paced frames with the caches evicted before each instead of the sleep: the cost of
// a frame that finds nothing in cache, without the noise of what else the host runs and
// how deeply its core idled.
void BM_HeadlineProjectColdFrames(benchmark::State& state)
{
    pacedFrames(state, true, Between::Evict);
}
BENCHMARK(BM_HeadlineProjectColdFrames)->Arg(250)->Arg(kElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Art-Net flush of the headline project's 32 universes as a paced frame meets it: the
// thread wakes every 20 ms and flushes what the previous frame computed, the universes'
// level arrays cooled by the sleep. Measured is the CPU time of the flush alone (the frame
// that follows it is not counted).
void BM_HeadlineProjectPacedFlush(benchmark::State& state)
{
    constexpr int kPacedFrames = 300;
    constexpr auto kPacedPeriod = std::chrono::milliseconds(20);
    HeadlineProject project;
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    for (auto _ : state) {
        state.PauseTiming();
        auto playing = settledEngine(project);
        state.ResumeTiming();

        std::vector<double> flushUs;
        flushUs.reserve(kPacedFrames);
        const std::vector<OutputDrivers*>& sets = playing->engine->driverSets().list();
        auto next = std::chrono::steady_clock::now();
        for (int f = 0; f < kPacedFrames; ++f) {
            next += kPacedPeriod;
            std::this_thread::sleep_until(next);
            const double begin = threadCpuMs();
            for (OutputDrivers* set : sets)
                set->flushAll();
            flushUs.push_back(1000.0 * (threadCpuMs() - begin));
            playing->frame(2);
        }

        state.PauseTiming();
        size_t linked = 0;
        if (!playing->played(kElements, linked))
            state.SkipWithError("the project did not play");
        double sum = 0;
        for (double us : flushUs)
            sum += us;
        state.counters["flush_mean_us"] = sum / static_cast<double>(flushUs.size());
        state.counters["flush_p50_us"] = percentile(flushUs, 0.50);
        state.counters["flush_p99_us"] = percentile(flushUs, 0.99);
        playing.reset();
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
BENCHMARK(BM_HeadlineProjectPacedFlush)->Unit(benchmark::kMillisecond)->Iterations(1);

// The paced frames with every cue played the ordinary way, its whole set-up in the frame
// that fires it: the figure the set-up ahead is measured against.
void BM_HeadlineProjectPacedFramesUnprepared(benchmark::State& state)
{
    pacedFrames(state, false);
}
BENCHMARK(BM_HeadlineProjectPacedFramesUnprepared)->Arg(kElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap allocations of the engine's frames, frames back to back as in a long show: the
// headline project's make at 250 elements and at the 2,000 a project holds, 3,000 frames of
// 60 ms (three minutes of show: every cue of the timeline fires three times, the first time
// included), from the first frame on. The counters say how many there were, in how many
// frames, and the worst frame. (The one frame that still allocates is the first that posts
// live output: Qt's queue of posted events grows once to hold a flush's events.)
void BM_HeadlineProjectFrameAllocations(benchmark::State& state)
{
    constexpr int kCountedFrames = 3000;
    const int elementCount = static_cast<int>(state.range(0));
    HeadlineProject project(elementCount);
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    for (auto _ : state) {
        state.PauseTiming();
        auto playing = std::make_unique<PlayingEngine>(project);
        state.ResumeTiming();

        uint64_t total = 0;
        uint64_t framesAllocating = 0;
        uint64_t worst = 0;
        {
            bench::AllocationCount allocations;
            for (int f = 0; f < kCountedFrames; ++f) {
                const uint64_t before = allocations.count();
                playing->frame(6);
                const uint64_t made = allocations.count() - before;
                framesAllocating += made != 0 ? 1 : 0;
                worst = std::max(worst, made);
            }
            total = allocations.count();
        }

        state.PauseTiming();
        size_t linked = 0;
        // Three minutes on, the levels are wherever the show left them: the patch is checked.
        playing->played(static_cast<size_t>(elementCount), linked);
        if (linked != static_cast<size_t>(elementCount) * kChannelsPerElement) {
            state.SkipWithError("the project did not play");
            break;
        }
        state.counters["linked_channels"] = static_cast<double>(linked);
        state.counters["allocations"] = static_cast<double>(total);
        state.counters["allocations_per_frame"] = static_cast<double>(total) / kCountedFrames;
        state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
        state.counters["worst_frame_allocations"] = static_cast<double>(worst);
        playing.reset();
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
BENCHMARK(BM_HeadlineProjectFrameAllocations)->Arg(250)->Arg(kElements)->Unit(benchmark::kMillisecond)->Iterations(1);

// A project's scenes arriving at a running engine as added objects, as after an open they
// may: the headline project playing (its 2,000 players with their elements on), then 400
// static scenes made in its database, each with a look on a share of the elements, and the
// engine's pass over those changes. Nothing plays the new scenes yet, so the players need
// not be touched.
void BM_ScenesAddedToAPlayingEngine(benchmark::State& state)
{
    constexpr int kScenes = 400;
    QObject receiver;
    OutputLive::setReceiver(&receiver);
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<HeadlineProject>();
        auto playing = settledEngine(*project);
        std::vector<Archive::ObjectId> scenes;
        {
            Archive::EditContext context(project->database);
            for (int s = 0; s < kScenes; ++s) {
                auto scene = Archive::create<StaticScene>(project->database);
                for (size_t e = static_cast<size_t>(s % 4); e < project->elements.size(); e += 4)
                    scene->look.elements.push_back(element(project->elements[e], 1, static_cast<uint16_t>(s * 97), 0));
                scenes.push_back(scene->objectId());
            }
            context.commit();
        }
        auto added = std::make_shared<Archive::ArrayChangeSet>();
        for (Archive::ObjectId id : scenes) {
            Archive::ArrayObjectChange change;
            change.objectId = id;
            change.newObject = Archive::get<StaticScene>(id, project->database);
            added->insert(std::move(change));
        }
        playing->engine->noteArchiveChange(Archive::ArrayChangeSignal(project->database, StaticScene::ARRAY_ID, added));
        playing->engine->releaseHold();
        state.ResumeTiming();

        playing->engine->processArchiveChanges();

        state.PauseTiming();
        for (Archive::ObjectId id : scenes) {
            if (!playing->engine->scenePlayback(id)) {
                state.SkipWithError("a scene did not reach the engine");
                break;
            }
        }
        playing.reset();
        project.reset();
        state.ResumeTiming();
    }
    OutputLive::setReceiver(nullptr);
}
BENCHMARK(BM_ScenesAddedToAPlayingEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace project_playback_benchmark
