#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "archive/typed_access.h"
#include "play_test_support.h"
#include "playback/look_context.h"
#include "playback/play_el_special.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/look.h"
#include "scenes/static_scene.h"

namespace playback_look_test {

using namespace play_test;

constexpr int32_t kCyan = 1;

// One fixture element with intensity, three colour parameters and a 16-bit pan, played by
// an engine that holds its player.
struct LookRig
{
    Rig rig{{{0, definition(false)},
             {1, definition(false)},
             {2, definition(false)},
             {3, definition(false)},
             {kPan, definition(true, 0x1000)}}};
    PlaybackEngine engine;
    PlayFixElement* player = nullptr;
    int32_t fixel = 0;

    LookRig()
    {
        fixel = static_cast<int32_t>(rig.elementId);
        player = engine.players().insert(rig.elementId, std::move(rig.player));
    }
    ~LookRig() { engine.unloadProject(); }

    void attach(PlaybackBase& playback) { playback.engine = &engine; }
    PlayParam& param(int32_t id) { return *player->param(id); }

    Lkel element(int32_t id, uint16_t value, Lkel::Type kind = Lkel::LKEL_VALUE, uint16_t sourceId = 1) const
    {
        Lkel lkel;
        lkel.setFixelId(static_cast<uint16_t>(fixel));
        lkel.setFuncId(static_cast<uint8_t>(id));
        lkel.setType(kind);
        lkel.setValueOrId(value);
        lkel.setOrderKey(sourceId);
        return lkel;
    }
};

const PlayEl* only(const PlayParam& param)
{
    return param.elements().size() == 1 ? param.elements().front().get() : nullptr;
}

TEST(ApplyLook, ElementsCarryTheLookCounterAndSourceIdAsKey)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    Lkel intensity = r.element(0, 200, Lkel::LKEL_VALUE, 7);
    intensity.setTimeA(150);
    intensity.setTimeB(20);
    look.elements = {intensity, r.element(kPan, 0x4000, Lkel::LKEL_VALUE, 8)};

    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    EXPECT_EQ(playback.lookCounter, 1);
    const auto* first = static_cast<const PlayElHvs*>(only(r.param(0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key(), 7u);
    EXPECT_EQ(first->fadeTime(), 150) << "the element's own fade";
    EXPECT_EQ(first->startTime(), 20) << "and delay";
    ASSERT_TRUE(only(r.param(kPan)));
    EXPECT_EQ(r.param(kPan).elements().front()->kind(), PlayElKind::Ltp16);

    // A fade override gives every element that fade and no delay.
    Look second;
    second.elements = {r.element(0, 50, Lkel::LKEL_VALUE, 7)};
    playback.applyLook(second, 0, 0, 30, true, false);
    const auto& elements = r.param(0).elements();
    ASSERT_FALSE(elements.empty());
    const auto* newest = static_cast<const PlayElHvs*>(elements.front().get());
    EXPECT_EQ(newest->key(), (1u << 16) | 7u) << "the second look's counter";
    EXPECT_EQ(newest->fadeTime(), 30);
    EXPECT_EQ(newest->startTime(), 0);
}

TEST(ApplyLook, ReleaseElementEndsTheElementsOfItsSourceId)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look first;
    first.elements = {r.element(0, 200, Lkel::LKEL_VALUE, 3)};
    playback.applyLook(first, 0, 0, 0, false, false);
    r.player->refresh();
    Look second;
    Lkel release = r.element(0, 0, Lkel::LKEL_RELEASE, 3);
    release.setTimeA(100);
    second.elements = {release};
    playback.applyLook(second, 0, 0, INT_MAX, false, false);
    const PlayEl* element = only(r.param(0));
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->isReleasing()) << "low 16 bits match across looks";
    EXPECT_EQ(element->fadeTime(), 100);
}

TEST(ApplyLook, ElementsBehindTheParameterSearchAreLost)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    look.elements = {r.element(kCyan, 10), r.element(0, 200), r.element(kPan, 0x100)};
    playback.applyLook(look, 0, 0, 0, false, false);
    EXPECT_EQ(r.param(kCyan).elements().size(), 1u);
    EXPECT_TRUE(r.param(0).elements().empty()) << "behind the search position";
    EXPECT_TRUE(r.param(kPan).elements().empty()) << "and every later element of the fixture element";
}

TEST(ApplyLook, MaskSkipsOtherElementsAndReturnsItsOwnToDefaults)
{
    LookRig r;
    PlaybackBase other;
    r.attach(other);
    Look set;
    set.elements = {r.element(0, 200), r.element(kPan, 0x8000)};
    other.applyLook(set, 0, 0, 0, false, false);

    PlaybackBase outside;
    r.attach(outside);
    outside.setFixelMask(std::make_shared<bitvector>(static_cast<size_t>(r.fixel), 0));
    outside.applyLook(set, 0, 0, 0, false, false);
    EXPECT_FALSE(r.param(0).hasElementOf(&outside)) << "a fixture element beyond the mask is outside it";

    PlaybackBase masked;
    r.attach(masked);
    auto mask = std::make_shared<bitvector>(static_cast<size_t>(r.fixel) + 1, 0);
    mask->set(static_cast<size_t>(r.fixel));
    masked.setFixelMask(mask);
    Look empty;
    empty.setFadeTime(40);
    masked.applyLook(empty, 0, 0, INT_MAX, false, false);
    for (int32_t id : {0, 1, 2, 3, kPan}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(r.param(id).hasElementOf(&masked));
        EXPECT_EQ(r.param(id).elements().front()->fadeTime(), 40) << "the look's own fade";
    }
    r.player->refresh();
    r.player->refresh();
    masked.position = 100;
    other.position = 100;
    r.player->refresh();
    EXPECT_EQ(r.param(0).output, 0);
}

TEST(ApplyLook, ProjectDataErrorsSkipTheElement)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    // Flicker on a colour parameter, a sequence that does not exist, a flicker colour
    // with no flicker before it: each is skipped, the rest plays.
    look.elements = {r.element(kCyan, 0, Lkel::LKEL_FLICKER), r.element(2, 5, Lkel::LKEL_SEQUENCE_REF),
                     r.element(3, 0, Lkel::LKEL_FLICKER_COLOUR), r.element(kPan, 0x100)};
    playback.applyLook(look, 0, 0, 0, false, false);
    EXPECT_TRUE(r.param(kCyan).elements().empty());
    EXPECT_TRUE(r.param(2).elements().empty());
    EXPECT_TRUE(r.param(3).elements().empty());
    EXPECT_EQ(r.param(kPan).elements().size(), 1u);

    // A sequence without a list for its parameter.
    Look noList;
    LookSequence sequence;
    sequence.appendValue(kPan, 0);
    noList.appendSequence(sequence);
    noList.elements = {r.element(2, 0, Lkel::LKEL_SEQUENCE_REF)};
    playback.applyLook(noList, 0, 0, 0, false, false);
    EXPECT_TRUE(r.param(2).elements().empty());
}

TEST(ApplyLook, SceneReferencesPlayTheSceneElementsUnderTheReferenceKey)
{
    LookRig r;
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(r.rig.database);
        auto scene = Archive::create<StaticScene>(r.rig.database);
        Lkel a = r.element(0, 99, Lkel::LKEL_VALUE, 1);
        Lkel b = r.element(kPan, 0x300, Lkel::LKEL_VALUE, 2);
        Lkel selfReference = r.element(kPan, 0, Lkel::LKEL_REFERENCE, 3);
        scene->look.elements = {a, b, selfReference};
        sceneId = scene->objectId();
        // The scene refers to itself through its last element.
        scene->look.elements[2].setValueOrId(static_cast<uint16_t>(sceneId));
        context.commit();
    }
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    Lkel reference = r.element(0, static_cast<uint16_t>(sceneId), Lkel::LKEL_REFERENCE, 9);
    reference.setTimeA(70);
    look.elements = {reference};
    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    const auto* intensity = static_cast<const PlayElHvs*>(only(r.param(0)));
    const auto* pan = static_cast<const PlayElHvs*>(only(r.param(kPan)));
    ASSERT_TRUE(intensity && pan);
    EXPECT_EQ(intensity->key(), 9u);
    EXPECT_EQ(pan->key(), 9u);
    EXPECT_EQ(pan->fadeTime(), 70) << "the reference's times for the whole reference";

    // A reference to a missing scene adds nothing.
    Look missing;
    missing.elements = {r.element(0, 999, Lkel::LKEL_REFERENCE)};
    playback.applyLook(missing, 0, 0, INT_MAX, false, false);
    EXPECT_EQ(r.param(0).elements().size(), 1u);
}

TEST(ApplyOverride, LevelsDefaultsAndReadBack)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    OverrideValues values{0x10000, 0x10000, -1, -3, -1, 25, -1};
    playback.applyOverrideToList({static_cast<uint32_t>(r.fixel), 4000}, values);
    ASSERT_TRUE(only(r.param(0)));
    EXPECT_EQ(static_cast<const LtpPlayEl<uint8_t>*>(only(r.param(0)))->target, 255);
    EXPECT_EQ(static_cast<const LtpPlayEl<uint8_t>*>(only(r.param(kCyan)))->target, 0) << "red full: no cyan";
    EXPECT_TRUE(r.param(2).elements().empty()) << "-1 leaves green alone";
    EXPECT_EQ(only(r.param(3))->fadeTime(), 25);

    playback.position = 100;
    r.player->refresh();
    OverrideValues keep{-2, -1, -1, -1, -1, 0, 0};
    OverrideValues readBack{};
    playback.applyOverride(r.fixel, 0, 0, keep, &readBack);
    EXPECT_EQ(readBack.intensity, r.param(0).levelOfValue(255));
}

TEST(SequencePlayEl, StepsThroughTheValuesByTheCueClock)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    struct Case
    {
        std::vector<uint32_t> values;
        uint16_t hold;
        int32_t elapsed;
        int32_t expected;
    };
    const Case cases[] = {
        {{0, 0x8000, 0x10000}, 0, 0, 0},
        {{0, 0x8000, 0x10000}, 0, 50, 128},
        {{0, 0x8000, 0x10000}, 0, 99, 252},
        {{0, 0x8000, 0x10000}, 4095, 40, 0},
        {{0, 0x8000, 0x10000}, 4095, 60, 128},
        // One value has no steps: it is shown as it is.
        {{0x8000}, 0, 30, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        r.param(kCyan).removePlayback(&playback);
        Look look;
        LookSequence sequence;
        for (uint32_t v : c.values)
            sequence.appendValue(kCyan, v);
        look.appendSequence(sequence);
        Lkel lkel = r.element(kCyan, 0, Lkel::LKEL_SEQUENCE_REF);
        lkel.setValueA(100); // the period
        lkel.setValueC(c.hold);
        look.elements = {lkel};
        playback.applyLook(look, 0, 0, 0, false, false);
        ASSERT_EQ(playback.cueClocks.size(), 1u);
        EXPECT_EQ(playback.cueClocks[0]->users, 1);
        playback.cueClocks[0]->elapsed = c.elapsed;
        r.player->refresh();
        EXPECT_NEAR(r.param(kCyan).output, c.expected, 1);
        r.param(kCyan).removePlayback(&playback);
        EXPECT_EQ(playback.cueClocks[0]->users, 0) << "the element gave its use back";
        playback.tick();
        EXPECT_TRUE(playback.cueClocks.empty());
    }
}

TEST(SequencePlayEl, ElementOutlivingItsPlaybackKeepsItsClock)
{
    LookRig r;
    auto playback = std::make_unique<PlaybackBase>();
    r.attach(*playback);
    Look look;
    LookSequence sequence;
    sequence.appendValue(kCyan, 0);
    sequence.appendValue(kCyan, 0x10000);
    look.appendSequence(sequence);
    look.elements = {r.element(kCyan, 0, Lkel::LKEL_SEQUENCE_REF)};
    playback->applyLook(look, 0, 0, 0, false, false);
    std::weak_ptr<VideoTimer> clock = playback->cueClocks.at(0);
    playback.reset();
    EXPECT_FALSE(clock.expired()) << "the element still holds it";
    r.engine.players().clear();
    EXPECT_TRUE(clock.expired());
}

TEST(FlickerLtpPlayEl, DrivesTheFlickerColourSequencesOfItsFixtureElement)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    LookSequence sequence;
    sequence.appendValue(kCyan, 0);
    sequence.appendValue(kCyan, 0x10000);
    look.appendSequence(sequence);
    Lkel flicker = r.element(0, 180, Lkel::LKEL_FLICKER);
    flicker.setValueA(50);
    flicker.setWord3(0); // all four amplitudes 0
    look.elements = {flicker, r.element(kCyan, 0, Lkel::LKEL_FLICKER_COLOUR)};
    playback.applyLook(look, 0, 0, 0, false, false);
    ASSERT_TRUE(only(r.param(0)));
    ASSERT_TRUE(only(r.param(kCyan)));
    EXPECT_EQ(only(r.param(0))->kind(), PlayElKind::FlickerLtp8);
    EXPECT_EQ(only(r.param(kCyan))->kind(), PlayElKind::SequenceFlicker);
    const auto* element = static_cast<const FlickerLtpPlayEl<uint8_t>*>(only(r.param(0)));
    std::shared_ptr<FlickerResultHolder> holder = element->holder;
    holder->flickerOutput = 0x1234;
    r.player->refresh();
    EXPECT_EQ(r.param(0).output, 180) << "the flicker's own parameter shows its target";
    EXPECT_EQ(holder->flickerOutput, 0) << "no amplitude, no flicker";
    EXPECT_EQ(r.param(kCyan).output, 0);

    // With the flicker table at full, the level is the harmonics' amplitudes summed.
    r.rig.curves.setFxTable(FlickerLtpPlayEl<uint8_t>::FLICKER_TABLE, flatTable(0x10000));
    const_cast<FlickerLtpPlayEl<uint8_t>*>(element)->amplitudes[0] = 128;
    r.player->refresh();
    EXPECT_EQ(holder->flickerOutput, 128 * 0x10000 / 255);
    const_cast<FlickerLtpPlayEl<uint8_t>*>(element)->amplitudes[1] = 200;
    r.player->refresh();
    EXPECT_EQ(holder->flickerOutput, 0x10000) << "at most full";

    // The sequence keeps reading a holder whose flicker a later look replaced.
    r.param(0).removePlayback(&playback);
    EXPECT_GE(holder.use_count(), 2);
}

TEST(TransparencyLtpPlayEl, HalfOpacityLayerOverAWinner)
{
    LookRig r;
    r.rig.curves.setFxTable(1, flatTable(0x8000)); // half opacity at every phase
    PlaybackBase below;
    PlaybackBase layer(0, 1);
    r.attach(below);
    r.attach(layer);
    Look base;
    base.elements = {r.element(kCyan, 0)};
    below.applyLook(base, 0, 0, 0, false, false);
    Look glass;
    Lkel transparency = r.element(kCyan, 200, Lkel::LKEL_TRANSPARENCY);
    transparency.setEffectType(1);
    transparency.setSubIndexByte(255);
    transparency.setValueA(100);
    glass.elements = {transparency};
    layer.applyLook(glass, 0, 0, 0, false, false);
    ASSERT_EQ(r.param(kCyan).elements().size(), 2u);
    EXPECT_EQ(r.param(kCyan).elements().front()->kind(), PlayElKind::TransparencyLtp8);
    EXPECT_TRUE(r.param(kCyan).elements().front()->isTransparency());
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, PlayCurves::interpolate(r.rig.curves.crossfadePath(1), 0, 200, 0x8000));
    EXPECT_EQ(r.param(kCyan).output, 100);
}

} // namespace playback_look_test

namespace playback_look_test {

// A frame source element added straight to a parameter, as a frame reference would add it.
PlayEl* addFrames(LookRig& r, PlaybackBase& playback, int32_t id, std::shared_ptr<const FrameData> frames,
                  int32_t channel, bool recording, int32_t period = 100)
{
    PlayParam& param = r.param(id);
    std::shared_ptr<VideoTimer> clock = playback.cueClocks.empty() ? playback.addCueClock(0, 0) : playback.cueClocks[0];
    PlayElPtr element = VideoPlayEl::create(&playback, 1, param.is16Bit(), clock, std::move(frames), recording);
    LookContext cue;
    cue.player = r.player;
    Lkel lkel = r.element(id, 0, recording ? Lkel::LKEL_DMX_RECORDING : Lkel::LKEL_FRAME_REF);
    static_cast<VideoPlayEl*>(element.get())->initialise(lkel, param, cue, channel, period);
    PlayEl* raw = element.get();
    param.addElement(std::move(element), false);
    return raw;
}

TEST(VideoPlayEl, SamplesTheFrameOfTheClocksPhase)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    auto frames = std::make_shared<FrameData>();
    frames->frameSize = 4;
    frames->frames = 3;
    frames->bytes = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
    addFrames(r, playback, kCyan, frames, 2, false);
    ASSERT_EQ(playback.cueClocks[0]->users, 1);
    struct Case
    {
        int32_t elapsed;
        int32_t expected;
    };
    for (const Case& c : {Case{0, 12}, Case{50, 22}, Case{99, 32}}) {
        playback.cueClocks[0]->elapsed = c.elapsed;
        r.player->refresh();
        EXPECT_EQ(r.param(kCyan).output, c.expected) << c.elapsed;
    }
    r.param(kCyan).removePlayback(&playback);
    EXPECT_EQ(playback.cueClocks[0]->users, 0);
}

TEST(VideoPlayEl, MissingSourceHoldsTheStartValueAndChannelsBeyondReadZero)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    addFrames(r, playback, kCyan, nullptr, 0, false);
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, 0);

    auto frames = std::make_shared<FrameData>();
    frames->frameSize = 2;
    frames->frames = 1;
    frames->bytes = {200, 201};
    r.param(kCyan).removePlayback(&playback);
    addFrames(r, playback, kCyan, frames, 5, false);
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, 0);
}

TEST(DmxRecordPlayEl, SixteenBitParametersReadCoarseAndFine)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    auto frames = std::make_shared<FrameData>();
    frames->frameSize = 3;
    frames->frames = 1;
    frames->bytes = {0x12, 0x34, 0x56};
    PlayEl* element = addFrames(r, playback, kPan, frames, 1, true);
    EXPECT_EQ(element->kind(), PlayElKind::DmxRecord);
    r.player->refresh();
    EXPECT_EQ(r.param(kPan).output, 0x3456);
    PlayEl* video = addFrames(r, playback, kCyan, frames, 1, false);
    EXPECT_EQ(video->kind(), PlayElKind::Video);
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, 0x34);
}

} // namespace playback_look_test

namespace playback_look_test {

TEST(StaticScenePlaybackLook, FirstPlayUsesTheStartFadeThenTheLooksOwn)
{
    LookRig r;
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(r.rig.database);
        auto scene = Archive::create<StaticScene>(r.rig.database);
        scene->look.elements = {r.element(0, 180)};
        sceneId = scene->objectId();
        context.commit();
    }
    StaticScenePlayback playback(0, 0, static_cast<uint32_t>(sceneId));
    r.attach(playback);
    playback.setScene(Archive::get<StaticScene>(sceneId, r.rig.database));
    r.engine.frame(100);
    playback.start(100, 35);
    EXPECT_TRUE(r.param(0).elements().empty()) << "not in the frame of the start";
    r.engine.frame(106);
    playback.tick();
    const PlayEl* element = only(r.param(0));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->fadeTime(), 35);
    EXPECT_EQ(element->playback(), &playback);

    // The scene changed while running: its look is played again at once with its own fade.
    playback.setScene(Archive::get<StaticScene>(sceneId, r.rig.database));
    EXPECT_TRUE(r.param(0).elements().empty()) << "the old elements go without a fade";
    r.engine.frame(107);
    playback.tick();
    ASSERT_TRUE(only(r.param(0)));
    EXPECT_EQ(only(r.param(0))->fadeTime(), 0);
}

} // namespace playback_look_test
