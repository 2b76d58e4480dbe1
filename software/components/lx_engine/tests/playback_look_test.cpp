/*
 * Applies hand-written looks to a fixture element and checks what they leave on its parameters and
 * what the parameters then output. A PlaybackBase is bound to an engine, applyLook or
 * applyOverride turns Lkels or override values into play elements in the parameters' lists, and
 * refresh() on the player computes output from those lists. Time is mostly set by hand: position
 * moves the fades of a playback's elements, and the elapsed of its cue clocks moves sequences and
 * frames. Cue clocks and flicker holders are shared between playbacks and elements, so several
 * tests count users or references once one side is gone. The frame tests also write files to a
 * temporary project folder, which the engine must be pointed at first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "framebuilding/element_skew.h"
#include "framebuilding/frame_array_files.h"
#include "output/frame_array.h"
#include "output/pixel_matrix.h"
#include "play_test_support.h"
#include "playback/look_context.h"
#include "playback/play_el_special.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "programming/look.h"
#include "scenes/static_scene.h"

namespace playback_look_test {

using namespace play_test;

// Ids 1, 2 and 3 are the colour parameters and id 0 is the intensity, a numbering that the
// override and frame reference tests depend on as well.
constexpr int32_t kCyan = 1;

// One fixture element with intensity, three colour parameters and a 16-bit pan, played by
// an engine that holds its player.
struct LookRig
{
    // The parameters stand in the order in which a look must name them. Only kPan is defined as
    // 16-bit, so plain values give it Ltp16 elements and the other parameters 8-bit ones.
    Rig rig{{{0, definition(false)},
             {1, definition(false)},
             {2, definition(false)},
             {3, definition(false)},
             {kPan, definition(true, 0x1000)}}};
    // Declared after rig and therefore destroyed before it, while the database and curves that rig
    // holds still exist.
    PlaybackEngine engine;
    // Borrowed from the engine, which took the player over from rig; rig.player is moved from
    // after the constructor. The pointer is good until the engine's players are cleared or the
    // project is unloaded.
    PlayFixElement* player = nullptr;
    int32_t fixel = 0;

    LookRig()
    {
        fixel = static_cast<int32_t>(rig.elementId);
        player = engine.players().insert(rig.elementId, std::move(rig.player));
    }
    // A playback that a test declares after its rig is destroyed before this runs. Elements still
    // on the parameters therefore outlive their playback for a moment and must not need it when
    // they are destroyed here.
    ~LookRig() { engine.unloadProject(); }

    // Has to come before a look is applied, because the engine is the playback's way to the
    // players. The link goes one way: the engine is not told of the playback, so tests that need
    // tick() call it themselves.
    void attach(PlaybackBase& playback) { playback.engine = &engine; }
    // Dereferences without a check, so the id must be one that rig defines: 0 to 3 or kPan.
    PlayParam& param(int32_t id) { return *player->param(id); }

    // Builds one look element for the rig's fixture element. The value field does double duty: for
    // a plain value it is the level, for references it is the id or index of what is referred to.
    // The source id becomes the low 16 bits of the play element's key. No times are set, which
    // amounts to a fade of 0 unless the test sets them.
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

// Gives null for an empty list and also for two or more elements, so ASSERT_TRUE(only(...)) checks
// that there is exactly one. The pointer is borrowed from the list and dies with the element.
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

    // INT_MAX as the fourth argument means no fade override, so the element's own 150 and 20
    // count. Another number there, such as the 0 used in many of these tests, replaces the
    // elements' fades.
    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    EXPECT_EQ(playback.lookCounter, 1);
    const auto* first = static_cast<const PlayElHvs*>(only(r.param(0)));
    ASSERT_TRUE(first);
    // The key is the look counter before it was raised, shifted up by 16 bits, joined with the
    // source id. For the first look that is 0 << 16 | 7 = 7, although lookCounter already reads 1.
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
    // New elements go to the front of the list. The list may still hold the first look's element
    // behind it, so only the front is examined.
    const auto* newest = static_cast<const PlayElHvs*>(elements.front().get());
    // 65536 + 7 = 65543: the same source id under another look gives another key, while the low 16
    // bits stay comparable.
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
    // A release carries the source id of what it ends, not a level. The element it is meant for
    // has key 3 and the release belongs to the second look, so comparing whole keys would find
    // nothing.
    Lkel release = r.element(0, 0, Lkel::LKEL_RELEASE, 3);
    release.setTimeA(100);
    second.elements = {release};
    playback.applyLook(second, 0, 0, INT_MAX, false, false);
    // Still exactly one element: the release adds none of its own, and the one it ends stays on
    // the parameter while it fades.
    const PlayEl* element = only(r.param(0));
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->isReleasing()) << "low 16 bits match across looks";
    // The element came in with a fade of 0, so the 100 can only be the release's time.
    EXPECT_EQ(element->fadeTime(), 100);
}

TEST(ApplyLook, ElementsBehindTheParameterSearchAreLost)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    Look look;
    // Parameters are looked up going forward only. Id 1 is found, id 0 lies behind it, and that
    // failed search leaves nothing for kPan either, though kPan alone would have been found.
    // Whoever builds a look must therefore list the parameters of one fixture element in the order
    // the player holds them.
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
    // The mask has bits 0 to fixel - 1, so asking for fixel reads one past its end. A mask shorter
    // than the ids in use is legal, and what lies beyond it counts as not set.
    outside.setFixelMask(std::make_shared<bitvector>(static_cast<size_t>(r.fixel), 0));
    outside.applyLook(set, 0, 0, 0, false, false);
    EXPECT_FALSE(r.param(0).hasElementOf(&outside)) << "a fixture element beyond the mask is outside it";

    PlaybackBase masked;
    r.attach(masked);
    // One bit longer than the mask above, so that fixel is its last valid index and can be set.
    auto mask = std::make_shared<bitvector>(static_cast<size_t>(r.fixel) + 1, 0);
    mask->set(static_cast<size_t>(r.fixel));
    masked.setFixelMask(mask);
    // With a mask, even a look without elements has an effect: parameters of a masked fixture
    // element that the look does not mention get an element leading to their default. These take
    // the fade of the look, as there is no Lkel to give one.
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
    // Position 100 is past the fade of 40, so the default has fully replaced the 200 that the
    // other playback set. Halfway through the fade the output would still show some of it.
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
    // A reference to a static scene that does not exist, flicker on a colour parameter, a
    // sequence that does not exist, a flicker colour with no flicker before it: each is
    // skipped, the rest plays.
    look.elements = {r.element(0, 0xFFF0, Lkel::LKEL_REFERENCE), r.element(kCyan, 0, Lkel::LKEL_FLICKER), r.element(2, 5, Lkel::LKEL_SEQUENCE_REF),
                     r.element(3, 0, Lkel::LKEL_FLICKER_COLOUR), r.element(kPan, 0x100)};
    playback.applyLook(look, 0, 0, 0, false, false);
    EXPECT_TRUE(r.param(0).elements().empty());
    EXPECT_TRUE(r.param(kCyan).elements().empty());
    EXPECT_TRUE(r.param(2).elements().empty());
    EXPECT_TRUE(r.param(3).elements().empty());
    EXPECT_EQ(r.param(kPan).elements().size(), 1u);

    // A sequence without a list for its parameter.
    Look noList;
    LookSequence sequence;
    sequence.appendValue(kPan, 0);
    noList.appendSequence(sequence);
    // Index 0 exists in this look, unlike index 5 above, but the sequence has values for kPan
    // only. Finding the sequence is not enough; it must have a list for the parameter that refers
    // to it.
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
        // Following this reference would never end. It has to be dropped, which shows below in pan
        // holding just the one element that comes from b.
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
    // The reference names parameter 0, yet pan is played too: a scene reference brings in what the
    // scene holds, whatever parameter it is written on.
    Lkel reference = r.element(0, static_cast<uint16_t>(sceneId), Lkel::LKEL_REFERENCE, 9);
    reference.setTimeA(70);
    look.elements = {reference};
    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    const auto* intensity = static_cast<const PlayElHvs*>(only(r.param(0)));
    const auto* pan = static_cast<const PlayElHvs*>(only(r.param(kPan)));
    ASSERT_TRUE(intensity && pan);
    // The scene's elements had source ids 1 and 2. Both now carry the reference's 9, so one
    // release for source id 9 can match all that the reference brought in.
    EXPECT_EQ(intensity->key(), 9u);
    EXPECT_EQ(pan->key(), 9u);
    EXPECT_EQ(pan->fadeTime(), 70) << "the reference's times for the whole reference";

    // A reference to a missing scene adds nothing.
    Look missing;
    missing.elements = {r.element(0, 999, Lkel::LKEL_REFERENCE)};
    playback.applyLook(missing, 0, 0, INT_MAX, false, false);
    // The one element is the earlier reference's: a reference that finds no scene neither adds to
    // the parameter nor clears it.
    EXPECT_EQ(r.param(0).elements().size(), 1u);
}

TEST(ApplyOverride, LevelsDefaultsAndReadBack)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    // As the checks show, the first four places are intensity, red, green and blue, and the sixth
    // is the fade. Levels run to 0x10000. -1 leaves a parameter without an element, whereas -3 on
    // blue does give it one.
    OverrideValues values{0x10000, 0x10000, -1, -3, -1, 25, -1};
    // The engine holds no player for id 4000; such an id is passed over and the rest of the list
    // is still served.
    playback.applyOverrideToList({static_cast<uint32_t>(r.fixel), 4000}, values);
    ASSERT_TRUE(only(r.param(0)));
    EXPECT_EQ(static_cast<const LtpPlayEl<uint8_t>*>(only(r.param(0)))->target, 255);
    // Colours are stored subtractively, so the level is turned round on the way: red 0x10000
    // becomes cyan 0, and red 0 would become 255.
    EXPECT_EQ(static_cast<const LtpPlayEl<uint8_t>*>(only(r.param(kCyan)))->target, 0) << "red full: no cyan";
    EXPECT_TRUE(r.param(2).elements().empty()) << "-1 leaves green alone";
    EXPECT_EQ(only(r.param(3))->fadeTime(), 25);

    // Past the fade of 25, so the output that is read back below has settled.
    playback.position = 100;
    r.player->refresh();
    OverrideValues keep{-2, -1, -1, -1, -1, 0, 0};
    OverrideValues readBack{};
    playback.applyOverride(r.fixel, 0, 0, keep, &readBack);
    // The read-back is on the level scale up to 0x10000 and not the parameter's 8-bit value, hence
    // the conversion of 255 before comparing.
    EXPECT_EQ(readBack.intensity, r.param(0).levelOfValue(255));
}

TEST(SequencePlayEl, StepsThroughTheValuesByTheCueClock)
{
    LookRig r;
    PlaybackBase playback;
    r.attach(playback);
    // hold says how much of each step stays on its value before moving to the next: 0 glides all
    // the way, 4095 stays until the next value is due.
    struct Case
    {
        std::vector<uint32_t> values;
        uint16_t hold;
        int32_t elapsed;
        int32_t expected;
    };
    // Three values make two steps over the period of 100. Elapsed 50 is step position 1.0, the
    // middle value, 0x8000 or about 128. Elapsed 99 is 1.98, which is 0.99 of full and about 252.
    // With full hold, 40 is position 0.8 and stays on 0, while 60 is 1.2 and stays on the middle
    // value.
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
        // Set directly so that the phase is exact; the next refresh() reads it from the clock the
        // element shares.
        playback.cueClocks[0]->elapsed = c.elapsed;
        r.player->refresh();
        EXPECT_NEAR(r.param(kCyan).output, c.expected, 1);
        r.param(kCyan).removePlayback(&playback);
        EXPECT_EQ(playback.cueClocks[0]->users, 0) << "the element gave its use back";
        // Removing the element only lowers the user count. tick() is what drops clocks nobody
        // uses, and without it the next case would not start from an empty list.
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
    // A weak pointer, so that watching the clock does not keep it alive. The owners are then the
    // playback's list and the element, and the two steps below take them away one at a time.
    std::weak_ptr<VideoTimer> clock = playback->cueClocks.at(0);
    playback.reset();
    EXPECT_FALSE(clock.expired()) << "the element still holds it";
    // Destroys the player with its elements, and with them the last owner of the clock. r.player
    // dangles from here on.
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
    // The flicker must come before the flicker colour, since the colour element takes its level
    // from the holder of a flicker already met in the look.
    look.elements = {flicker, r.element(kCyan, 0, Lkel::LKEL_FLICKER_COLOUR)};
    playback.applyLook(look, 0, 0, 0, false, false);
    ASSERT_TRUE(only(r.param(0)));
    ASSERT_TRUE(only(r.param(kCyan)));
    EXPECT_EQ(only(r.param(0))->kind(), PlayElKind::FlickerLtp8);
    EXPECT_EQ(only(r.param(kCyan))->kind(), PlayElKind::SequenceFlicker);
    const auto* element = static_cast<const FlickerLtpPlayEl<uint8_t>*>(only(r.param(0)));
    // Copied so that the holder can still be examined after the flicker element itself is removed
    // further down.
    std::shared_ptr<FlickerResultHolder> holder = element->holder;
    // A stale level put in on purpose: the 0 expected below then proves that refresh() wrote the
    // holder, not that it was never touched.
    holder->flickerOutput = 0x1234;
    r.player->refresh();
    EXPECT_EQ(r.param(0).output, 180) << "the flicker's own parameter shows its target";
    EXPECT_EQ(holder->flickerOutput, 0) << "no amplitude, no flicker";
    EXPECT_EQ(r.param(kCyan).output, 0);

    // With the flicker table at full, the level is the harmonics' amplitudes summed.
    r.rig.curves.setFxTable(FlickerLtpPlayEl<uint8_t>::FLICKER_TABLE, flatTable(0x10000));
    // The element was reached through a const pointer but is not itself a const object, so writing
    // to it is allowed. Amplitudes are bytes with 255 as full: 128 * 65536 / 255 = 32896.
    const_cast<FlickerLtpPlayEl<uint8_t>*>(element)->amplitudes[0] = 128;
    r.player->refresh();
    EXPECT_EQ(holder->flickerOutput, 128 * 0x10000 / 255);
    // 128 + 200 = 328 exceeds 255 and would give 84297, so the sum is cut to 0x10000.
    const_cast<FlickerLtpPlayEl<uint8_t>*>(element)->amplitudes[1] = 200;
    r.player->refresh();
    EXPECT_EQ(holder->flickerOutput, 0x10000) << "at most full";

    // The sequence keeps reading a holder whose flicker a later look replaced.
    r.param(0).removePlayback(&playback);
    // One reference is this test's own copy; the second can only be held elsewhere, by the
    // sequence on cyan.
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
    // Selects effect table 1, the one filled above. Because that table is flat, the clock's phase
    // makes no difference to the expected output.
    transparency.setEffectType(1);
    transparency.setSubIndexByte(255);
    transparency.setValueA(100);
    glass.elements = {transparency};
    layer.applyLook(glass, 0, 0, 0, false, false);
    ASSERT_EQ(r.param(kCyan).elements().size(), 2u);
    EXPECT_EQ(r.param(kCyan).elements().front()->kind(), PlayElKind::TransparencyLtp8);
    EXPECT_TRUE(r.param(kCyan).elements().front()->isTransparency());
    r.player->refresh();
    // The first check ties the output to the same path and interpolation the engine uses, the
    // second to a plain number: 0 + (200 - 0) * 0x8000 / 0x10000 = 100. A change inside
    // interpolate() would slip past the first alone.
    EXPECT_EQ(r.param(kCyan).output, PlayCurves::interpolate(r.rig.curves.crossfadePath(1), 0, 200, 0x8000));
    EXPECT_EQ(r.param(kCyan).output, 100);
}

} // namespace playback_look_test

namespace playback_look_test {

// Frame-array files in a project folder of their own, read by the rig's engine.
struct FrameFiles
{
    explicit FrameFiles(PlaybackEngine& engine)
    {
        // Open files are kept by static functions and not per engine. Closing them here and in the
        // destructor keeps one test from being served a file of another under the same id.
        FrameArrayFiles::closeAll();
        QDir(dir.path()).mkpath(QStringLiteral("framearrays"));
        engine.setProjectFolder(dir.path());
        folder = engine.frameArrayFolder();
    }
    // Runs before the members are destroyed, so the files are closed by the time QTemporaryDir
    // deletes the folder.
    ~FrameFiles() { FrameArrayFiles::closeAll(); }

    // A stored frame array rendered for the target, its file holding the frames.
    uint32_t add(Archive::DatabaseId database, uint32_t frameLength, const std::vector<uint8_t>& bytes,
                 int32_t targetArray = FrameArray::NO_TARGET, int32_t targetObject = FrameArray::NO_TARGET)
    {
        Archive::EditContext context(database);
        Archive::ObjectPtr<FrameArray> handle =
            Archive::ObjectPtr<FrameArray>::fromNewObject(new FrameArray(targetArray, targetObject));
        // Starts out invalid and is filled in by Archive::add with the id the new object receives.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(FrameArray::ARRAY_ID, id, handle, database);
        const QUuid uuid = handle->fileUuid(FrameArray::MAIN_FILE_SLOT);
        context.commit();
        // bytes must hold a whole number of frames, because the file is sized for count frames
        // while the copy below writes all the bytes. Twelve bytes of length 4 make three frames.
        const auto count = static_cast<uint32_t>(bytes.size() / frameLength);
        std::shared_ptr<MappedFileRef> out;
        // EXPECT and not ASSERT, as an ASSERT can only be used in a function returning void. The
        // test goes on after a failure, which is why out is tested before the copy.
        EXPECT_EQ(FrameArrayFiles::openForWriting(static_cast<uint32_t>(id), folder, uuid, frameLength, count, out),
                  1);
        if (out)
            std::copy(bytes.begin(), bytes.end(), out->file()->frame(0));
        return static_cast<uint32_t>(id);
    }
    std::shared_ptr<MappedFileRef> open(uint32_t id) const
    {
        return FrameArrayFiles::open(id, folder, FrameArray::MAIN_FILE_SLOT);
    }

    QTemporaryDir dir;
    QString folder;
};

// A frame source element added straight to a parameter, as a frame reference would add it.
PlayEl* addFrames(LookRig& r, PlaybackBase& playback, int32_t id, std::shared_ptr<MappedFileRef> frames,
                  int32_t channel, bool recording, int32_t period = 100)
{
    PlayParam& param = r.param(id);
    // Calls for the same playback share its first clock, so moving one elapsed moves all the
    // elements added this way.
    std::shared_ptr<VideoTimer> clock = playback.cueClocks.empty() ? playback.addCueClock(0, 0) : playback.cueClocks[0];
    PlayElPtr element = VideoPlayEl::create(&playback, 1, param.is16Bit(), clock, std::move(frames), recording);
    LookContext cue;
    cue.player = r.player;
    Lkel lkel = r.element(id, 0, recording ? Lkel::LKEL_DMX_RECORDING : Lkel::LKEL_FRAME_REF);
    static_cast<VideoPlayEl*>(element.get())->initialise(lkel, param, cue, channel, period);
    // Taken before the move, which leaves element empty. The parameter owns the element from then
    // on, and the returned pointer is valid until it is removed.
    PlayEl* raw = element.get();
    param.addElement(std::move(element), false);
    return raw;
}

TEST(VideoPlayEl, SamplesTheFrameOfTheClocksPhase)
{
    LookRig r;
    FrameFiles files(r.engine);
    const uint32_t id = files.add(r.rig.database, 4, {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33});
    PlaybackBase playback;
    r.attach(playback);
    std::shared_ptr<MappedFileRef> file = files.open(id);
    ASSERT_TRUE(file);
    addFrames(r, playback, kCyan, file, 2, false);
    ASSERT_EQ(playback.cueClocks[0]->users, 1);
    struct Case
    {
        int32_t elapsed;
        int32_t expected;
    };
    // Three frames over a period of 100: 0 gives frame 0, 50 * 3 / 100 gives frame 1 and 99 * 3 /
    // 100 gives frame 2, and channel 2 of those is 12, 22 and 32. Frames are not blended, or 50
    // would show a value between 22 and 32.
    for (const Case& c : {Case{0, 12}, Case{50, 22}, Case{99, 32}}) {
        playback.cueClocks[0]->elapsed = c.elapsed;
        r.player->refresh();
        EXPECT_EQ(r.param(kCyan).output, c.expected) << c.elapsed;
    }
    r.param(kCyan).removePlayback(&playback);
    EXPECT_EQ(playback.cueClocks[0]->users, 0);
    // Only the local variable is left, so neither the element nor the table of open files keeps a
    // counted reference.
    EXPECT_EQ(file.use_count(), 1) << "the element let go of the file";
}

TEST(VideoPlayEl, MissingSourceHoldsTheStartValueAndChannelsBeyondReadZero)
{
    LookRig r;
    FrameFiles files(r.engine);
    PlaybackBase playback;
    r.attach(playback);
    addFrames(r, playback, kCyan, nullptr, 0, false);
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, 0);

    const uint32_t id = files.add(r.rig.database, 2, {200, 201});
    r.param(kCyan).removePlayback(&playback);
    // The frame has channels 0 and 1 only. 5 lies beyond it and -1 before it; both must give 0 and
    // not a neighbouring byte.
    for (int32_t channel : {5, -1}) {
        addFrames(r, playback, kCyan, files.open(id), channel, false);
        r.player->refresh();
        EXPECT_EQ(r.param(kCyan).output, 0) << channel;
        r.param(kCyan).removePlayback(&playback);
    }
}

TEST(DmxRecordPlayEl, SixteenBitParametersReadCoarseAndFine)
{
    LookRig r;
    FrameFiles files(r.engine);
    const uint32_t id = files.add(r.rig.database, 3, {0x12, 0x34, 0x56});
    PlaybackBase playback;
    r.attach(playback);
    // Channel 1 supplies the high byte and channel 2 the low one: 0x34 << 8 | 0x56 = 0x3456. The
    // 8-bit cyan below reads the same channel and takes the 0x34 alone.
    PlayEl* element = addFrames(r, playback, kPan, files.open(id), 1, true);
    EXPECT_EQ(element->kind(), PlayElKind::DmxRecord);
    r.player->refresh();
    EXPECT_EQ(r.param(kPan).output, 0x3456);
    PlayEl* video = addFrames(r, playback, kCyan, files.open(id), 1, false);
    EXPECT_EQ(video->kind(), PlayElKind::Video);
    r.player->refresh();
    EXPECT_EQ(r.param(kCyan).output, 0x34);
}

TEST(ApplyLook, FrameReferencesServeTheColourParametersFromThePixelOfTheElement)
{
    // The element is a pixel (element flag bit 0) of a two-pixel matrix, at its second cell.
    Rig rig{{{0, definition(false)}, {1, definition(false)}, {2, definition(false)}, {3, definition(false)}},
            0x0001};
    PlaybackEngine engine;
    const auto fixel = static_cast<uint16_t>(rig.elementId);
    PlayFixElement* player = engine.players().insert(rig.elementId, std::move(rig.player));
    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(rig.database);
        auto matrix = Archive::create<PixelMatrix>(rig.database);
        matrix->setSize(QSize(2, 1));
        matrix->addFixture(PixmatFixtureInfo(rig.fixtureId, rig.elementId, QPoint(1, 0)), rig.database);
        matrixId = matrix->objectId();
        context.commit();
    }
    // No project is loaded here, so the engine has to be told of the matrix by hand. It is fetched
    // again after the commit, and this must happen before a look needs the element's pixel.
    engine.indexPixelMatrix(Archive::get<PixelMatrix>(matrixId, rig.database));
    FrameFiles files(engine);
    // Two frames of one pixel (three colour bytes each).
    const uint32_t frames = files.add(rig.database, 3, {10, 20, 30, 110, 120, 130}, FrameArray::PIXEL_MATRIX_ARRAY,
                                      static_cast<int32_t>(matrixId));
    const uint32_t elsewhere = files.add(rig.database, 3, {10, 20, 30});

    PlaybackBase playback;
    playback.engine = &engine;
    const auto reference = [&](uint8_t id, uint32_t frameArray) {
        Lkel lkel;
        lkel.setFixelId(fixel);
        lkel.setFuncId(id);
        lkel.setType(Lkel::LKEL_FRAME_REF);
        lkel.setValueOrId(static_cast<uint16_t>(frameArray));
        lkel.setValues(100, 0, 0); // the effect period
        return lkel;
    };
    Look look;
    look.elements = {reference(0, frames), reference(1, frames), reference(2, frames), reference(3, frames)};
    // The third argument, 5, becomes the cueKey of the clock made for this look.
    playback.applyLook(look, 0, 5, 0, false, false);
    EXPECT_TRUE(player->param(0)->elements().empty()) << "only the colour parameters are served";
    ASSERT_EQ(playback.cueClocks.size(), 1u);
    EXPECT_EQ(playback.cueClocks[0]->cueKey, 5);
    EXPECT_EQ(playback.cueClocks[0]->users, 3) << "one clock for the look's media";
    player->refresh();
    EXPECT_EQ(player->param(1)->output, 10);
    EXPECT_EQ(player->param(2)->output, 20);
    EXPECT_EQ(player->param(3)->output, 30);
    // 99 * 2 / 100 = 1, the second of the two frames, whose last byte is 130.
    playback.cueClocks[0]->elapsed = 99;
    player->refresh();
    EXPECT_EQ(player->param(3)->output, 130) << "the last frame at the end of the period";
    for (int32_t id : {1, 2, 3})
        player->param(id)->removePlayback(&playback);

    // A frame array not rendered for a pixel matrix reads outside its frames; a missing
    // one adds nothing.
    Look other;
    // The two failures differ: the array without a matrix target exists, so its element is added
    // and reads 0, whereas the id 0xFFF0 finds nothing and adds no element.
    other.elements = {reference(1, elsewhere), reference(2, 0xFFF0)};
    playback.applyLook(other, 0, 6, 0, false, false);
    ASSERT_EQ(player->param(1)->elements().size(), 1u);
    EXPECT_TRUE(player->param(2)->elements().empty()) << "a missing frame array changes nothing";
    player->refresh();
    EXPECT_EQ(player->param(1)->output, 0);
    engine.unloadProject();
}

TEST(ApplyLook, PixelMatrixElementsGiveEveryPixelIntensityColourAndTemperature)
{
    Rig rig{{{0, definition(false)},
             {1, definition(false)},
             {2, definition(false)},
             {3, definition(false)},
             {4, definition(true)}},
            0x0001};
    PlaybackEngine engine;
    PlayFixElement* player = engine.players().insert(rig.elementId, std::move(rig.player));
    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(rig.database);
        auto matrix = Archive::create<PixelMatrix>(rig.database);
        matrix->setSize(QSize(4, 1));
        matrix->addFixture(PixmatFixtureInfo(rig.fixtureId, rig.elementId, QPoint(3, 0)), rig.database);
        matrixId = matrix->objectId();
        context.commit();
    }
    // setFuncId takes 8 bits, so an id of 256 would arrive as 0 and name another object.
    ASSERT_LT(matrixId, 256u) << "the matrix id sits in the parameter byte";
    engine.indexPixelMatrix(Archive::get<PixelMatrix>(matrixId, rig.database));
    FrameFiles files(engine);
    const uint32_t frames =
        files.add(rig.database, 3, {40, 50, 60}, FrameArray::PIXEL_MATRIX_ARRAY, static_cast<int32_t>(matrixId));

    // In a pixel matrix element the usual fields change meaning: the parameter byte is the matrix,
    // the fixture element id is an angle, and the value is the temperature, which ends up on
    // parameter 4.
    Lkel lkel;
    lkel.setType(Lkel::LKEL_PIXEL_MATRIX);
    lkel.setFuncId(static_cast<uint8_t>(matrixId));
    lkel.setEffectType(1); // linear spread
    lkel.setFixelId(90);   // its angle
    lkel.setSubIndexByte(50); // half of the fade is every pixel's own
    lkel.setValueOrId(0x1234);
    lkel.setTimeA(200);
    // Written raw, since here the field is the frame array's id and not a time to be encoded.
    lkel.timeBCode = static_cast<uint16_t>(frames);
    lkel.setOrderKey(9);
    PlaybackBase playback;
    playback.engine = &engine;
    Look look;
    look.elements = {lkel};
    playback.applyLook(look, 0, 0, INT_MAX, false, false);

    for (int32_t id : {0, 1, 2, 3, 4})
        ASSERT_EQ(player->param(id)->elements().size(), 1u) << id;
    const auto* intensity = static_cast<const PlayElHvs*>(player->param(0)->elements().front().get());
    EXPECT_EQ(intensity->kind(), PlayElKind::Ltp8);
    EXPECT_EQ(intensity->key() & 0xFFFF, 9u);
    // forCell() changes both numbers in place, from the element's fade of 200 and no delay. The
    // expectation uses the same class as the engine, so it checks that the right cell (3, 0) and
    // size 4 by 1 are fed in, not the formula itself.
    int32_t fade = 200;
    int32_t delay = 0;
    ElementSkew(1, 90, 50, 4, 1).forCell(3, 0, fade, delay);
    EXPECT_EQ(intensity->fadeTime(), fade);
    EXPECT_EQ(intensity->startTime(), delay);
    EXPECT_EQ(player->param(1)->elements().front()->kind(), PlayElKind::Video);
    EXPECT_EQ(player->param(4)->elements().front()->kind(), PlayElKind::Ltp16);

    // Fully faded in: full intensity, the frame's colour, the element's temperature.
    playback.position = 1000;
    player->refresh();
    EXPECT_EQ(player->param(0)->output, 255);
    EXPECT_EQ(player->param(1)->output, 40);
    EXPECT_EQ(player->param(2)->output, 50);
    EXPECT_EQ(player->param(3)->output, 60);
    EXPECT_EQ(player->param(4)->output, 0x1234);
    engine.unloadProject();
}

TEST(ApplyLook, DmxRecordingsPlayEveryChannelOfTheElementFromTheRecording)
{
    // A virtual parameter has no channel in a recording to read from, so it needs a level from
    // elsewhere; without one the recorded colours would play under an intensity of 0.
    Parameter virtualIntensity = definition(false);
    virtualIntensity.isVirtual = true;
    const auto patched = [](Parameter parameter, uint16_t offset) {
        parameter.patchOffset = offset;
        return parameter;
    };
    Rig rig{{{0, virtualIntensity},
             {1, patched(definition(false), 0)},
             {2, patched(definition(false), 1)},
             {kPan, patched(definition(true), 2)}}};
    PlaybackEngine engine;
    const auto fixel = static_cast<uint16_t>(rig.elementId);
    PlayFixElement* player = engine.players().insert(rig.elementId, std::move(rig.player));
    FrameFiles files(engine);
    // A recording of six channels; the element's channels start at 2.
    const uint32_t recording = files.add(rig.database, 6, {1, 2, 70, 80, 0x12, 0x34});

    Lkel lkel;
    lkel.setFixelId(fixel);
    lkel.setType(Lkel::LKEL_DMX_RECORDING);
    // The element's first channel, to which each patch offset is added: offsets 0 and 1 read
    // channels 2 and 3 (70 and 80), and the 16-bit offset 2 reads channels 4 and 5 (0x12 and
    // 0x34).
    lkel.setWord3(2);
    lkel.setTimeA(30);
    lkel.timeBCode = static_cast<uint16_t>(recording);
    PlaybackBase playback;
    playback.engine = &engine;
    Look look;
    look.elements = {lkel};
    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    ASSERT_EQ(player->param(0)->elements().size(), 1u);
    EXPECT_EQ(player->param(0)->elements().front()->kind(), PlayElKind::Ltp8) << "a virtual intensity goes full";
    // The fade of 30 applies to the recorded parameters only; the virtual intensity is at full
    // from the start.
    EXPECT_EQ(player->param(0)->elements().front()->fadeTime(), 0);
    for (int32_t id : {1, 2, kPan}) {
        ASSERT_EQ(player->param(id)->elements().size(), 1u) << id;
        EXPECT_EQ(player->param(id)->elements().front()->kind(), PlayElKind::DmxRecord);
        EXPECT_EQ(player->param(id)->elements().front()->fadeTime(), 30) << "the element's own fade";
    }
    playback.position = 100;
    player->refresh();
    EXPECT_EQ(player->param(0)->output, 255);
    EXPECT_EQ(player->param(1)->output, 70);
    EXPECT_EQ(player->param(2)->output, 80);
    EXPECT_EQ(player->param(kPan)->output, 0x1234) << "coarse and fine";

    // A recording that cannot be found adds nothing.
    for (int32_t id : {0, 1, 2, kPan})
        player->param(id)->removePlayback(&playback);
    // The parameters were emptied first so that this check means something. The virtual intensity
    // must stay empty too: going full belongs to a recording that was found.
    lkel.timeBCode = 0xFFF0;
    look.elements = {lkel};
    playback.applyLook(look, 0, 0, INT_MAX, false, false);
    for (int32_t id : {0, 1, 2, kPan})
        EXPECT_TRUE(player->param(id)->elements().empty()) << id;
    engine.unloadProject();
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
    // Created here and not by the engine, so engine.frame() only moves the time forward and the
    // test calls tick() to have the scene played.
    StaticScenePlayback playback(0, 0, static_cast<uint32_t>(sceneId));
    r.attach(playback);
    playback.setScene(Archive::get<StaticScene>(sceneId, r.rig.database));
    r.engine.frame(100);
    // Starting only notes the time and the fade; the look reaches the parameters in a tick() of a
    // later frame.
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
    // The scene's element sets no time, so its own fade is 0. A 35 here would mean that the start
    // fade had been used a second time.
    EXPECT_EQ(only(r.param(0))->fadeTime(), 0);
}

} // namespace playback_look_test
