#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "output_test_support.h"
#include "playback/group_fader.h"
#include "playback/output_live.h"
#include "playback/override_values.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/lkel.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"

// The output of the whole engine, frame after frame, folded into one number: a project
// with a static scene underneath, a timeline whose cues crossfade intensity (with an
// effect), colours and an 8-bit parameter with fades, delays and paths that differ per
// element, a fading group fader on half the elements and overrides on a quarter and then
// on another share. Any change to how looks are laid on the parameters, how the play
// elements combine or how the channels go out shows up here as another digest.
namespace {

constexpr int kElements = 120;
constexpr int kElementsPerUniverse = 40;
constexpr int kUniverses = kElements / kElementsPerUniverse;
constexpr uint16_t kChannels = 9; // 16-bit intensity, cyan, magenta and yellow; 8-bit tilt
constexpr int32_t kTilt = 9;
constexpr int kCues = 24;
constexpr int32_t kCueGap = 50; // half a second
constexpr int kFrames = 200;

using output_test::valueLkel;

// What both digest projects share: fixtures of colour and tilt whose first elements are
// the ones played, the scene and timeline ids, and the timeline's cue list stored at its id.
struct DigestProjectBase : output_test::ProjectDb
{
    void makeElements(int count)
    {
        Archive::EditContext context(database);
        std::vector<Archive::ObjectId> fixtures;
        output_test::createColourTiltFixtures(kTilt, count, fixtures, database);
        context.commit();
        elements = output_test::firstElements(fixtures, database);
    }
    // Inside the caller's edit context.
    void storeCues(std::vector<Cue> cues)
    {
        Archive::ObjectPtr<Cuelist> list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist);
        list->cues = std::move(cues);
        Archive::ObjectId listId = timelineId;
        Archive::add(Cuelist::ARRAY_ID, listId, list, database);
    }

    // Loads the project into `engine` and plays it as both digests do: the fader on every
    // other element, the scene and the timeline from the start, and `first` on a quarter of
    // the elements. Returns the override playback, for the overrides that follow.
    PlaybackBase* startPlaying(PlaybackEngine& engine, const QString& path, GroupFader& fader,
                               const OverrideValues& first) const
    {
        engine.loadProject(path, false);
        engine.setSuspended(false);
        for (size_t i = 0; i < elements.size(); i += 2)
            engine.elementPlayer(elements[i])->addMaster(&fader);
        engine.scenePlayback(sceneId)->start(0, 0);
        engine.timelinePlayback(timelineId)->start(0, 0);
        PlaybackBase* overrides = engine.enginePlayback(PlaybackEngine::OverridePlaybackIndex);
        std::vector<uint32_t> quarter;
        for (size_t i = 0; i < elements.size(); i += 4)
            quarter.push_back(elements[i]);
        overrides->applyOverrideToList(quarter, first);
        return overrides;
    }

    std::vector<Archive::ObjectId> elements;
    Archive::ObjectId sceneId = 0;
    Archive::ObjectId timelineId = 0;
};

struct DigestProject : DigestProjectBase
{
    DigestProject()
    {
        const Archive::ObjectId first = addController();
        const Archive::ObjectId second = addController();
        makeElements(kElements);

        for (int u = 0; u < kUniverses; ++u) {
            addObject(output_test::universeOfRow(u < 2 ? first : second,
                                                 UniverseAddress(UniverseAddress::ArtNet, static_cast<uint32_t>(u + 1)),
                                                 elements, static_cast<size_t>(u * kElementsPerUniverse),
                                                 kElementsPerUniverse, kChannels));
        }

        Archive::EditContext looks(database);
        auto scene = Archive::create<StaticScene>(database);
        for (size_t i = 0; i < elements.size(); ++i) {
            const Archive::ObjectId e = elements[i];
            scene->look.elements.push_back(valueLkel(e, 1, static_cast<uint16_t>(0x2000 + 97 * i), 0));
            scene->look.elements.push_back(valueLkel(e, 2, 0x4000, 0));
            scene->look.elements.push_back(valueLkel(e, 3, 0x6000, 0));
            scene->look.elements.push_back(valueLkel(e, kTilt, 0x30, 0));
        }
        sceneId = scene->objectId();

        auto timeline = Archive::create<Timeline>(database);
        timelineId = timeline->objectId();
        std::vector<Cue> cues;
        for (int c = 0; c < kCues; ++c) {
            Cue cue;
            cue.cueTime = c * kCueGap;
            for (size_t i = 0; i < elements.size(); ++i) {
                const Archive::ObjectId e = elements[i];
                // Every seventh element sits out every third cue, so older cues stay on it.
                if (i % 7 == 3 && c % 3 == 1)
                    continue;
                const uint32_t fade = 40 + 30 * static_cast<uint32_t>(i % 3) + 20 * static_cast<uint32_t>(c % 2);
                const uint32_t delay = (i % 5 == 0) ? 10 * static_cast<uint32_t>(c % 3) : 0;
                Lkel intensity = valueLkel(e, 0, (c % 2) ? 0xFFFF : static_cast<uint16_t>(0x1000 * (c % 8)), fade,
                                              delay, static_cast<uint8_t>(i % 4));
                if (i % 3 != 0) {
                    intensity.setEffectType(1);
                    intensity.setSubIndexByte(static_cast<uint8_t>(64 + 32 * (i % 4)));
                    intensity.setValueA(static_cast<uint16_t>(100 + 25 * (c % 4)));
                }
                cue.cueLook.elements.push_back(intensity);
                cue.cueLook.elements.push_back(
                    valueLkel(e, 1, static_cast<uint16_t>(c * 2500 + 13 * i), fade + 20, delay));
                if (c % 3 == 0)
                    cue.cueLook.elements.push_back(
                        valueLkel(e, 3, static_cast<uint16_t>(0xFFFF - c * 1700), fade / 2, 0, 1));
                if (c % 2 == 1)
                    cue.cueLook.elements.push_back(
                        valueLkel(e, kTilt, static_cast<uint16_t>((c * 37 + i) & 0xFF), fade, delay));
            }
            cues.push_back(std::move(cue));
        }
        storeCues(std::move(cues));
        looks.commit();
    }
};

// 64-bit FNV-1a.
struct Digest
{
    uint64_t value = 0xcbf29ce484222325ull;
    void add(uint8_t byte)
    {
        value ^= byte;
        value *= 0x100000001b3ull;
    }
    void add(const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            add(bytes[i]);
    }
};

// The records the receiver holds, taken in as they arrive: each one's controller and bytes
// into the digest, and a count of the bytes that carry a level.
struct OutputDigest
{
    Digest digest;
    size_t records = 0;
    size_t litBytes = 0;

    template <typename Receiver>
    void takeNewRecords(const Receiver& receiver)
    {
        for (size_t r = records; r < receiver.records.size(); ++r) {
            const LiveOutputRecord& record = receiver.records[r];
            digest.add(static_cast<uint8_t>(receiver.controllers[r]));
            digest.add(record.bytes.data(), record.bytes.size());
            for (uint8_t byte : record.bytes)
                litBytes += byte != 0 ? 1 : 0;
        }
        records = receiver.records.size();
    }
};

} // namespace

TEST(PlaybackOutputDigest, TwoHundredFramesOfCueChangesCrossfadesEffectFaderAndOverridesGiveTheSameOutput)
{
    DigestProject project;
    PlaybackEngine engine;
    GroupFader fader;
    OverrideValues first;
    first.intensity = 0x8000;
    first.red = 0x4000;
    PlaybackBase* overrides = project.startPlaying(engine, QStringLiteral("/tmp/digest"), fader, first);

    output_test::ScopedReceiver live;
    OutputDigest output;
    uint64_t raw = 0;
    for (int f = 0; f < kFrames; ++f) {
        if (f == 90) {
            // A second override, fading in on another share of the elements.
            std::vector<uint32_t> share;
            for (size_t i = 1; i < project.elements.size(); i += 3)
                share.push_back(project.elements[i]);
            OverrideValues second;
            second.intensity = 0x2000;
            second.green = 0xC000;
            second.blue = -1;
            second.colourTemperature = -1;
            second.fadeTime = 80;
            second.crossfadePath = 1;
            overrides->applyOverrideToList(share, second);
        }
        fader.level = 0x10000 - (f % 70) * 0x10000 / 70;
        raw += 6;
        engine.frame(raw);
        live.receiver.deliver();
        output.takeNewRecords(live.receiver);
    }

    // Every universe every frame but the first, which sends nothing after the load.
    EXPECT_EQ(output.records, static_cast<size_t>((kFrames - 1) * kUniverses));
    EXPECT_GT(output.litBytes, output.records * kElementsPerUniverse * 4) << "the frames carry levels";
    EXPECT_EQ(output.digest.value, 0x9baec6faadbabeccull) << std::hex << output.digest.value;
    engine.unloadProject();
}

// The shape the frame's cost is measured on: every cue of the timeline crossfades every
// element's intensity (with an effect) and cyan over the same fade, a cue a second, so that
// at any frame each intensity holds the cue fading in and the two before it, whose effects
// still show through; a static scene underneath, a fading group fader on half the elements
// and an override on a quarter. Unlike the project above, whose elements each time their
// own way, here most elements of a cue share its timing, and the few that differ sit among
// them: every eleventh sits out every fourth cue, every thirteenth fades longer, a
// second override fades in on a share and is taken over by a third, and at last all the
// overrides fade out, the cues' effects showing again beneath them. The frames are of the
// paced engine's 20 ms, and the digest of every channel is checked at each hundredth
// frame, so that a difference shows where it starts.
namespace {

constexpr int kPacedElements = 126;
constexpr int kPacedUniverses = kPacedElements / 63;
constexpr int kPacedFrames = 700;
constexpr int kPacedCues = 14;

struct PacedProject : DigestProjectBase
{
    PacedProject()
    {
        const Archive::ObjectId controller = addController();
        makeElements(kPacedElements);
        for (int u = 0; u < kPacedUniverses; ++u)
            addObject(output_test::universeOfRow(controller,
                                                 UniverseAddress(UniverseAddress::ArtNet, static_cast<uint32_t>(u + 1)),
                                                 elements, static_cast<size_t>(u * 63), 63, kChannels));

        Archive::EditContext looks(database);
        auto scene = Archive::create<StaticScene>(database);
        for (Archive::ObjectId e : elements) {
            scene->look.elements.push_back(valueLkel(e, 1, 0x2000, 0));
            scene->look.elements.push_back(valueLkel(e, 2, 0x4000, 0));
            scene->look.elements.push_back(valueLkel(e, 3, 0x6000, 0));
        }
        sceneId = scene->objectId();

        auto timeline = Archive::create<Timeline>(database);
        timelineId = timeline->objectId();
        std::vector<Cue> cues;
        for (int c = 0; c < kPacedCues; ++c) {
            Cue cue;
            cue.cueTime = c * 100;
            for (size_t i = 0; i < elements.size(); ++i) {
                const Archive::ObjectId e = elements[i];
                if (i % 11 == 5 && c % 4 == 2)
                    continue;
                const uint32_t fade = i % 13 == 7 ? 330 : 200;
                Lkel intensity = valueLkel(e, 0, (c % 2) ? 0xFFFF : 0x4000, fade);
                intensity.setEffectType(1);
                intensity.setSubIndexByte(128);
                intensity.setValueA(200);
                cue.cueLook.elements.push_back(intensity);
                cue.cueLook.elements.push_back(valueLkel(e, 1, static_cast<uint16_t>(c * 1000), fade));
            }
            cues.push_back(std::move(cue));
        }
        storeCues(std::move(cues));
        looks.commit();
    }
};

} // namespace

TEST(PlaybackOutputDigest, PacedFramesOfCuesSharingTheirTimingGiveTheSameOutputFrameByFrame)
{
    PacedProject project;
    PlaybackEngine engine;
    GroupFader fader;
    fader.level = 0x10000;
    OverrideValues first;
    first.intensity = 0x8000;
    PlaybackBase* overrides = project.startPlaying(engine, QStringLiteral("/tmp/paced-digest"), fader, first);

    output_test::ScopedReceiver live;
    OutputDigest output;
    std::vector<uint64_t> checkpoints;
    uint64_t raw = 0;
    for (int f = 0; f < kPacedFrames; ++f) {
        if (f == 230 || f == 415) {
            // Another override fading in on a share of the elements (the second over the first
            // where they meet), then a third taking over part of it.
            std::vector<uint32_t> share;
            for (size_t i = f == 230 ? 1 : 2; i < project.elements.size(); i += 3)
                share.push_back(project.elements[i]);
            OverrideValues values;
            values.intensity = f == 230 ? 0x2000 : 0xE000;
            values.fadeTime = f == 230 ? 150 : 60;
            values.crossfadePath = f == 230 ? 1 : 0;
            overrides->applyOverrideToList(share, values);
        }
        if (f == 520) {
            // The overrides fade out: the effects of the cues below them come back.
            overrides->releaseAt(static_cast<int64_t>(raw), 120);
        }
        fader.level = 0x10000 - (f % 100) * 0x10000 / 100;
        raw += 2;
        engine.frame(raw);
        live.receiver.deliver();
        output.takeNewRecords(live.receiver);
        if (f % 100 == 99)
            checkpoints.push_back(output.digest.value);
    }

    EXPECT_EQ(output.records, static_cast<size_t>((kPacedFrames - 1) * kPacedUniverses));
    EXPECT_GT(output.litBytes, output.records * 63 * 4) << "the frames carry levels";
    // The digest after frames 100, 200, ... 700.
    const std::vector<uint64_t> expected = {
        0x0214aa3eb0ab5d18ull,
        0x6f580495fc0da01eull,
        0x0b1b38250663289aull,
        0x789fd6bd7a0b8b71ull,
        0x84e403f6bcdb5601ull,
        0xf98746792c226ab4ull,
        0x2398af851ebc5470ull,
    };
    std::string printed;
    for (uint64_t value : checkpoints)
        printed += std::to_string(value) + "\n";
    EXPECT_EQ(checkpoints, expected) << printed;
    engine.unloadProject();
}

// A player writes its channels after each refresh by the shape of its patch record: each
// parameter in turn in two bytes or in one (written without the run's entries), or any
// other mapping entry by entry. Whatever the shape, every channel carries its parameter's
// byte.
TEST(PlaybackOutputRuns, EveryShapeOfRecordSendsEachParametersByteOnItsChannel)
{
    struct Shape
    {
        const char* name;
        // Per parameter id 0..5: width (0: none, 1: 8-bit, 2: 16-bit) and patch offset.
        std::array<std::pair<int, uint16_t>, 6> parameters;
        uint16_t channels;
        uint16_t firstChannel;
    };
    const Shape shapes[] = {
        {"two bytes each, in turn", {{{2, 0}, {2, 2}, {2, 4}, {2, 6}}}, 8, 0},
        {"one byte each, in turn", {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}}, 4, 20},
        {"colour before a 16-bit intensity", {{{2, 1}, {1, 0}, {0, 0}, {0, 0}}}, 3, 40},
        {"two bytes each, a gap between", {{{2, 0}, {2, 3}, {0, 0}, {0, 0}}}, 5, 60},
        // Past a multiple of four parameters.
        {"two bytes each, six in turn", {{{2, 0}, {2, 2}, {2, 4}, {2, 6}, {2, 8}, {2, 10}}}, 12, 80},
    };

    output_test::ProjectDb db;
    const Archive::ObjectId controller = db.addController();
    std::vector<Archive::ObjectId> fixtures;
    {
        Archive::EditContext context(db.database);
        int number = 1;
        for (const Shape& shape : shapes) {
            auto type = Archive::create<FixtureModel>(db.database);
            FixtureModelElement definition;
            for (size_t p = 0; p < shape.parameters.size(); ++p) {
                const auto [width, offset] = shape.parameters[p];
                if (width != 0)
                    definition.parameters[static_cast<uint32_t>(p)] = output_test::rangedParameter(width == 2, offset);
            }
            definition.patchPoints = {PatchPointData(0, shape.channels)};
            type->elements = {definition};
            auto fixture = Archive::create<Fixture>(db.database);
            fixture->initFromFixtureType(type->objectId(), db.database);
            fixture->userId.setNumber(number++);
            fixtures.push_back(fixture->objectId());
        }
        context.commit();
    }
    const std::vector<Archive::ObjectId> elements = output_test::firstElements(fixtures, db.database);
    auto* universe = new Universe(static_cast<uint32_t>(controller), UniverseAddress(UniverseAddress::ArtNet, 1));
    for (size_t s = 0; s < std::size(shapes); ++s)
        universe->insertPatchRecord(PatchRecord(elements[s], 0, shapes[s].firstChannel, shapes[s].channels));
    db.addObject(universe);
    Archive::ObjectId sceneId = 0;
    {
        Archive::EditContext context(db.database);
        auto scene = Archive::create<StaticScene>(db.database);
        for (size_t s = 0; s < std::size(shapes); ++s) {
            for (uint8_t p = 0; p < shapes[s].parameters.size(); ++p) {
                if (shapes[s].parameters[p].first != 0)
                    scene->look.elements.push_back(
                        valueLkel(elements[s], p, static_cast<uint16_t>(0x1357 + 0x2468 * (p + 1) + 0x0F1 * s), 0));
            }
        }
        sceneId = scene->objectId();
        context.commit();
    }

    PlaybackEngine engine;
    engine.loadProject(QStringLiteral("/tmp/output-runs"), false);
    engine.setSuspended(false);
    engine.scenePlayback(sceneId)->start(0, 0);
    output_test::ScopedReceiver live;
    engine.frame(6);
    engine.frame(12); // sends what the first frame computed
    live.receiver.deliver();
    ASSERT_FALSE(live.receiver.records.empty());
    const LiveOutputRecord& record = live.receiver.records.back();
    constexpr int kLevels = 68; // kind, mask, port address
    for (size_t s = 0; s < std::size(shapes); ++s) {
        SCOPED_TRACE(shapes[s].name);
        const PlayFixElement* player = engine.elementPlayer(elements[s]);
        ASSERT_NE(player, nullptr);
        std::vector<int> expected(shapes[s].channels, 0);
        for (int32_t p = 0; p < static_cast<int32_t>(shapes[s].parameters.size()); ++p) {
            const auto [width, offset] = shapes[s].parameters[static_cast<size_t>(p)];
            if (width == 0)
                continue;
            const uint16_t output = player->param(p)->output;
            ASSERT_NE(output, 0) << "parameter " << p;
            if (width == 2) {
                expected[offset] = output >> 8;
                expected[offset + 1u] = output & 0xFF;
            } else {
                expected[offset] = output & 0xFF;
            }
        }
        for (uint16_t c = 0; c < shapes[s].channels; ++c)
            EXPECT_EQ(record.bytes[kLevels + shapes[s].firstChannel + c], expected[c]) << "channel " << c;
    }
    engine.unloadProject();
}
