#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "archive/array_transponder.h"
#include "output/crossfade_path.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/fx_table.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "output_test_support.h"
#include "playback/output_drivers.h"
#include "playback/override_values.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

// Timelines set their next cue up on the frames before it fires. The output must be the
// output of playing every cue in its own frame, whatever happens between the set-up and
// the cue: these tests run one script of frames twice, with the set-up ahead and without,
// and compare every frame's channel levels.
namespace cue_preparation_test {
namespace {

constexpr int kElements = 96; // a cue of about 290 look elements: set up over two frames
constexpr int kElementsPerUniverse = 24;
constexpr int kUniverses = kElements / kElementsPerUniverse;
constexpr uint16_t kChannels = 9; // 16-bit intensity, cyan, magenta and yellow; 8-bit tilt
constexpr uint8_t kTilt = 9;
constexpr uint8_t kMissingParameter = 7; // no fixture element has it
constexpr int kCues = 30;
constexpr int32_t kCueGap = 50;
constexpr uint64_t kFrameStep = 6;

using output_test::rangedParameter;
using output_test::valueLkel;

// The look of cue c: intensity (with an effect on most elements, some going to 0 without
// one), a colour and a tilt with fades, delays and paths that differ per element; some
// elements get a second colour layer and some sit cues out, one look element names a
// parameter the type lacks (the rest of that element's look elements are not played) and
// one a fixture element that does not exist. Every seventh cue also releases an earlier
// cue's colour, which is played the ordinary way.
std::vector<Lkel> cueLook(const std::vector<Archive::ObjectId>& elements, int c, uint16_t shift)
{
    std::vector<Lkel> look;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Archive::ObjectId e = elements[i];
        if (i % 5 == 2 && c % 3 == 1)
            continue;
        const uint32_t fade = 30 + 25 * static_cast<uint32_t>(i % 3) + 15 * static_cast<uint32_t>(c % 2);
        const uint32_t delay = (i % 4 == 0) ? 8 * static_cast<uint32_t>(c % 3) : 0;
        const uint16_t level = (i % 6 == 1 && c % 2 == 0) ? 0 : static_cast<uint16_t>(0x1800 * (1 + (c + i) % 10));
        Lkel intensity = valueLkel(e, 0, level, fade, delay, static_cast<uint8_t>(i % 4));
        if (i % 3 != 0 && level != 0) {
            intensity.setEffectType(1);
            intensity.setSubIndexByte(static_cast<uint8_t>(48 + 40 * (i % 4)));
            intensity.setValueA(static_cast<uint16_t>(90 + 30 * (c % 4)));
        }
        look.push_back(intensity);
        look.push_back(valueLkel(e, 1, static_cast<uint16_t>(c * 2100 + 17 * i + shift), fade + 10, delay));
        if (i % 8 == 5) {
            // A second layer of the colour in the same look, ordered by its key.
            Lkel layer = valueLkel(e, 1, static_cast<uint16_t>(0xF000 - c * 900), fade / 2, 0, 1);
            layer.setOrderKey(static_cast<uint16_t>(12 + c % 2));
            look.push_back(layer);
        }
        if (i == 11)
            look.push_back(valueLkel(e, kMissingParameter, 0x1234, fade));
        look.push_back(valueLkel(e, kTilt, static_cast<uint16_t>((c * 41 + i + shift) & 0xFF), fade, delay,
                                 static_cast<uint8_t>(i % 2 ? 1 : 0)));
    }
    if (c % 4 == 3)
        look.push_back(valueLkel(4000, 1, 0x7777, 20));
    if (c % 7 == 6) {
        Lkel release = valueLkel(elements[3], 1, 0, 25);
        release.setType(Lkel::LKEL_RELEASE);
        look.insert(look.begin() + 3, release);
    }
    return look;
}

struct PrepProject : output_test::ProjectDb
{
    PrepProject()
    {
        const Archive::ObjectId controller = addController();
        Archive::EditContext context(database);
        // Paths and effect tables that differ: a wrong path or depth shows in the levels.
        CrossfadePath::createBuiltIns(database);
        FxTable::createBuiltIns(database);
        std::vector<Archive::ObjectId> fixtures;
        typeId = output_test::createColourTiltFixtures(kTilt, kElements, fixtures, database);
        context.commit();
        elements = output_test::firstElements(fixtures, database);

        for (int u = 0; u < kUniverses; ++u) {
            const UniverseAddress address(UniverseAddress::ArtNet, static_cast<uint32_t>(u + 1));
            universes.push_back(addObject(output_test::universeOfRow(controller, address, elements,
                                                                     static_cast<size_t>(u * kElementsPerUniverse),
                                                                     kElementsPerUniverse, kChannels)));
        }
        controllerId = static_cast<int32_t>(controller);

        Archive::EditContext looks(database);
        auto scene = Archive::create<StaticScene>(database);
        for (size_t i = 0; i < elements.size(); ++i) {
            scene->look.elements.push_back(valueLkel(elements[i], 1, static_cast<uint16_t>(0x2000 + 91 * i), 0));
            scene->look.elements.push_back(valueLkel(elements[i], 2, 0x4000, 0));
            scene->look.elements.push_back(valueLkel(elements[i], kTilt, 0x30, 0));
        }
        sceneId = scene->objectId();
        auto timeline = Archive::create<Timeline>(database);
        timelineId = timeline->objectId();
        Archive::ObjectPtr<Cuelist> list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist);
        for (int c = 0; c < kCues; ++c) {
            Cue cue;
            cue.cueTime = c * kCueGap;
            cue.cueLook.elements = cueLook(elements, c, 0);
            list->cues.push_back(std::move(cue));
        }
        Archive::ObjectId listId = timelineId;
        Archive::add(Cuelist::ARRAY_ID, listId, list, database);
        looks.commit();
    }

    std::vector<Archive::ObjectId> elements;
    std::vector<Archive::ObjectId> universes;
    int32_t controllerId = 0;
    Archive::ObjectId typeId = 0;
    Archive::ObjectId sceneId = 0;
    Archive::ObjectId timelineId = 0;
};

// One run of the script: a fresh project and engine, the scene underneath, the timeline,
// and per frame whatever the script does before it.
struct PrepRun
{
    explicit PrepRun(bool prepare)
    {
        for (int32_t arrayId : {19, 30, 15, 3, 14, 5, 6, 2, 8, 31, 32, 33}) {
            transponders.push_back(std::make_unique<Archive::ArrayTransponder>(
                arrayId, [this](const Archive::ArrayChangeSignal& signal) { engine.noteArchiveChange(signal); },
                project.database));
        }
        engine.loadProject(QStringLiteral("/tmp/cue-preparation"), false);
        engine.setSuspended(false);
        engine.setCuePreparation(prepare);
        engine.scenePlayback(project.sceneId)->start(0, 0);
        timeline()->start(0, 0);
    }
    ~PrepRun()
    {
        transponders.clear();
        engine.unloadProject();
    }

    TimelinePlayback* timeline() { return engine.timelinePlayback(project.timelineId); }
    void commit(const std::function<void()>& edit)
    {
        Archive::EditContext context(project.database);
        edit();
        context.commit();
        engine.releaseHold();
    }
    // The channel levels of every universe after the frame.
    std::vector<uint8_t> frame()
    {
        raw += kFrameStep;
        engine.frame(raw);
        std::vector<uint8_t> levels;
        const OutputDrivers* set = engine.driverSet(project.controllerId);
        for (Archive::ObjectId universe : project.universes) {
            if (const auto* channels = set ? set->channels(static_cast<int32_t>(universe)) : nullptr) {
                for (const OutputChannel& channel : *channels)
                    levels.push_back(channel.level());
            }
        }
        return levels;
    }

    PrepProject project;
    PlaybackEngine engine;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> transponders;
    uint64_t raw = 0;
};

using Action = std::function<void(PrepRun&)>;
using Condition = std::function<bool(PrepRun&)>;

// A step of a script: an action, taken before the first frame at which its condition
// holds in the run that sets cues up; the run without set-up takes it before the same
// frame (the timeline's positions are the same in both).
struct Step
{
    Condition when;
    Action action;
};

struct ScriptResult
{
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> stepFrames;
    uint32_t preparedCues = 0;
    uint32_t looksPlayed = 0;
};

ScriptResult runScript(bool prepare, int frames, const std::vector<Step>& steps,
                       const std::vector<int>& stepFrames = {})
{
    PrepRun run(prepare);
    ScriptResult result;
    for (int f = 0; f < frames; ++f) {
        const size_t next = result.stepFrames.size();
        if (next < steps.size()) {
            const bool due = prepare ? steps[next].when(run) : next < stepFrames.size() && stepFrames[next] == f;
            if (due) {
                steps[next].action(run);
                result.stepFrames.push_back(f);
            }
        }
        result.frames.push_back(run.frame());
    }
    result.preparedCues = run.timeline()->preparedLooksPlayed;
    result.looksPlayed = run.timeline()->lookCounter;
    return result;
}

void expectSameFrames(const ScriptResult& prepared, const ScriptResult& plain)
{
    ASSERT_EQ(prepared.frames.size(), plain.frames.size());
    for (size_t f = 0; f < plain.frames.size(); ++f) {
        ASSERT_FALSE(plain.frames[f].empty());
        ASSERT_EQ(prepared.frames[f], plain.frames[f]) << "the levels differ after frame " << f;
    }
    EXPECT_EQ(plain.preparedCues, 0u);
    EXPECT_EQ(prepared.looksPlayed, plain.looksPlayed);
    EXPECT_EQ(prepared.stepFrames, plain.stepFrames);
}

const PlayCue* nextCue(PrepRun& run)
{
    TimelinePlayback* timeline = run.timeline();
    if (!timeline->cuelist || timeline->currentCue < 0)
        return nullptr;
    const size_t next = static_cast<size_t>(timeline->currentCue) + 1;
    return next < timeline->cuelist->cues.size() ? &timeline->cuelist->cues[next] : nullptr;
}

// Whether the set-up of the next cue has begun, and whether it went through the whole look.
bool setUpBegun(PrepRun& run)
{
    const PlayCue* cue = nextCue(run);
    return cue && run.timeline()->preparedLook() == &cue->look;
}
bool setUpFinished(PrepRun& run)
{
    return setUpBegun(run) && run.timeline()->preparedElements() == nextCue(run)->look.elements.size();
}
bool setUpUnfinished(PrepRun& run)
{
    return setUpBegun(run) && !setUpFinished(run);
}

constexpr int kFramesPerGap = 8; // 6 units a frame, 50 a cue

} // namespace

TEST(CuePreparation, CuesSetUpAheadGiveTheSameLevelsInEveryFrame)
{
    const int frames = kCues * kFramesPerGap + 20;
    const ScriptResult plain = runScript(false, frames, {});
    const ScriptResult prepared = runScript(true, frames, {});
    expectSameFrames(prepared, plain);
    // Every cue after the first is set up ahead, but those that release an earlier cue's
    // element (played the ordinary way).
    const uint32_t releasing = static_cast<uint32_t>((kCues - 1 - 6) / 7 + 1);
    EXPECT_EQ(prepared.preparedCues, static_cast<uint32_t>(kCues - 1) - releasing);
}

TEST(CuePreparation, WhatHappensBetweenSetUpAndCueGivesTheSameLevels)
{
    std::vector<Step> steps;
    // An override on a share of the elements: the lists the cue lands on change.
    steps.push_back({setUpBegun, [](PrepRun& run) {
                         OverrideValues values;
                         values.intensity = 0x3000;
                         values.red = 0x9000;
                         values.fadeTime = 30;
                         std::vector<uint32_t> share;
                         for (size_t i = 0; i < run.project.elements.size(); i += 3)
                             share.push_back(run.project.elements[i]);
                         run.engine.enginePlayback(PlaybackEngine::OverridePlaybackIndex)
                             ->applyOverrideToList(share, values);
                     }});
    // The cue about to fire is edited.
    steps.push_back({setUpFinished, [](PrepRun& run) {
                         const size_t next = static_cast<size_t>(run.timeline()->currentCue) + 1;
                         run.commit([&] {
                             Archive::edit<Cuelist>(run.project.timelineId)->cues[next].cueLook.elements =
                                 cueLook(run.project.elements, static_cast<int>(next), 0x0400);
                         });
                     }});
    // The fixture type changes its intensity range (the effects' depth follows it).
    steps.push_back({setUpFinished, [](PrepRun& run) {
                         run.commit([&] {
                             Archive::edit<FixtureModel>(run.project.typeId)->elements[0].parameters[0] =
                                 rangedParameter(true, 0, 0xA000);
                         });
                     }});
    // Released before the cue, then started again with a first fade long enough to carry
    // over to the cues after the first.
    steps.push_back({setUpUnfinished, [](PrepRun& run) {
                         run.timeline()->release(run.timeline()->position, 0, 40, false, true);
                     }});
    steps.push_back({[](PrepRun&) { return true; },
                     [](PrepRun& run) { run.timeline()->start(run.engine.engineTime(), 400); }});
    // Fired early (a jump to just past the next cue) before its set-up is finished, and
    // again once it is.
    steps.push_back({setUpUnfinished, [](PrepRun& run) {
                         run.timeline()->setPosition(static_cast<int32_t>(nextCue(run)->time + 1));
                     }});
    steps.push_back({setUpFinished, [](PrepRun& run) {
                         run.timeline()->setPosition(static_cast<int32_t>(nextCue(run)->time));
                     }});
    // A jump back past two cues, which lays the cues up to it again.
    steps.push_back({setUpFinished, [](PrepRun& run) {
                         run.timeline()->setPosition(
                             static_cast<int32_t>(run.timeline()->positionSinceStart - 2 * kCueGap - 7));
                     }});

    const int frames = 28 * kFramesPerGap;
    const ScriptResult prepared = runScript(true, frames, steps);
    ASSERT_EQ(prepared.stepFrames.size(), steps.size()) << "every step found its moment";
    const ScriptResult plain = runScript(false, frames, steps, prepared.stepFrames);
    expectSameFrames(prepared, plain);
    EXPECT_GT(prepared.preparedCues, 10u);
}

} // namespace cue_preparation_test
