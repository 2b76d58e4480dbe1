/*
 * Checks that edits committed to the project reach an engine that is already playing. Most tests
 * follow one pattern: build a small project, load it, start a playback and run some frames, then
 * commit an edit, run one or two more frames and read output levels or engine lookups. The number
 * of frames matters, because a committed change is taken in by a later frame and its effect on the
 * output can need one more. Tests without a playback look only at the engine's indexes.
 */
#include <gtest/gtest.h>

#include "output/dimmer_curve.h"
#include "output/pixel_matrix.h"
#include "playback/output_drivers.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "project_load_test_support.h"

namespace change_intake_test {

using load_test::IntakeRig;
using load_test::removeStored;
using load_test::SmallProject;

TEST(ChangeIntakePass, ARunningSceneShowsItsEditAtOnceAndVanishesWhenDeleted)
{
    IntakeRig rig;
    const auto scene = rig.project.addStaticScene(3, {rig.tilt(90)});
    rig.load();
    rig.engine.scenePlayback(scene)->start(0, 0);
    rig.frames(2);
    EXPECT_EQ(rig.level(12), 90);

    // The edit replaces the look of a scene that is not restarted afterwards, so the new level can
    // only come from the playback already running.
    rig.commit([&] { Archive::edit<StaticScene>(scene)->look.elements = {rig.tilt(30)}; });
    rig.frames(2);
    EXPECT_EQ(rig.level(12), 30);
    EXPECT_TRUE(rig.engine.scenePlayback(scene)->running);

    rig.commit([&] { removeStored<StaticScene>(scene); });
    // One frame is enough for the playback and the element's entries to go; the output level is
    // checked a frame later.
    rig.frames(1);
    EXPECT_EQ(rig.engine.scenePlayback(scene), nullptr);
    EXPECT_TRUE(rig.engine.elementPlayer(rig.project.elements[0])->param(load_test::kTilt)->elements().empty())
        << "its elements went in the same frame, without a fade";
    rig.frames(1);
    EXPECT_EQ(rig.level(12), 0);
    EXPECT_EQ(rig.engine.sceneIndex(3), -1);
}

TEST(ChangeIntakePass, NothingIsAppliedWhileTheCommitHoldsTheChanges)
{
    IntakeRig rig;
    rig.load();
    // Passing false leaves the hold in place after the commit, until releaseHold below. The frames
    // in between must run without taking in the new scene.
    rig.commit([&] { Archive::create<StaticScene>(rig.project.database)->userId.setNumber(8); }, false);
    rig.frames(2);
    EXPECT_EQ(rig.engine.sceneIndex(8), -1);
    rig.engine.releaseHold();
    rig.frames(1);
    EXPECT_NE(rig.engine.sceneIndex(8), -1) << "a new static scene enters the scene index";
}

TEST(ChangeIntakePass, AUniverseThatChangesItsAddressMovesToTheRightDriver)
{
    IntakeRig rig;
    const auto scene = rig.project.addStaticScene(1, {rig.tilt(77)});
    rig.load();
    rig.engine.scenePlayback(scene)->start(0, 0);
    rig.frames(2);
    ASSERT_EQ(rig.level(12), 77);
    // This pointer is used again after the move: the drivers inside the set change, the set itself
    // stays.
    OutputDrivers* set = rig.engine.driverSet(rig.project.controller);
    ASSERT_NE(set->driver(UniverseAddress::ArtNet), nullptr);

    rig.commit([&] {
        // The old universe is fetched before the edit because the assignment below replaces the
        // edited one with a universe built from owner and address alone. Its patch records are
        // then copied back one by one; without them channel 12 would have no fixture.
        const auto before = Archive::get<Universe>(rig.project.universeId);
        auto* moved = Archive::edit<Universe>(rig.project.universeId).get();
        *moved = Universe(before->ownerValue(), UniverseAddress(UniverseAddress::Sacn, 3));
        for (const PatchRecord& record : before->patch())
            moved->insertPatchRecord(record);
    });
    rig.frames(2);
    EXPECT_EQ(set->driver(UniverseAddress::ArtNet), nullptr);
    ASSERT_NE(set->driver(UniverseAddress::Sacn), nullptr);
    EXPECT_EQ(rig.level(12), 77) << "patched again on the new driver";
}

TEST(ChangeIntakePass, AUniverseMovedToAnotherControllerKeepsItsChannels)
{
    IntakeRig rig;
    const auto second = rig.project.addController();
    const auto scene = rig.project.addStaticScene(1, {rig.tilt(66)});
    rig.load();
    rig.engine.scenePlayback(scene)->start(0, 0);
    rig.frames(2);
    // No scene drives channel 400, so its value exists only in the first controller's driver set.
    // Channel 12 could be played afresh after the move, but this one has to be carried over.
    rig.engine.driverSet(rig.project.controller)->parkChannel(static_cast<int32_t>(rig.project.universeId), 400, 9);

    rig.commit([&] {
        // Here the owner changes and the address stays, the reverse of the test before. The patch
        // is again copied from the object fetched first.
        const auto before = Archive::get<Universe>(rig.project.universeId);
        auto* moved = Archive::edit<Universe>(rig.project.universeId).get();
        *moved = Universe(second, before->address());
        for (const PatchRecord& record : before->patch())
            moved->insertPatchRecord(record);
    });
    rig.frames(2);
    EXPECT_EQ(rig.engine.driverSet(rig.project.controller)->driver(UniverseAddress::ArtNet), nullptr);
    EXPECT_EQ(rig.level(12, rig.project.universeId, static_cast<int32_t>(second)), 66);
    EXPECT_EQ(rig.level(400, rig.project.universeId, static_cast<int32_t>(second)), 9) << "the parked channel too";
}

TEST(ChangeIntakePass, AFixtureOfAnotherTypeIsLinkedToItsNewParameters)
{
    IntakeRig rig;
    const auto scene = rig.project.addStaticScene(1, {rig.tilt(55)});
    // A second type: the same channels and more parameters, so the players lay their
    // parameters out anew.
    Archive::ObjectId wider = 0;
    rig.commit([&] {
        auto type = Archive::create<FixtureModel>(rig.project.database);
        // Copying the element of the first type keeps its channels the same. The thirty added
        // parameters, 30 to 59, have no patch offset and so only enlarge the parameter list.
        FixtureModelElement element = Archive::get<FixtureModel>(rig.project.typeId)->elements[0];
        for (uint32_t id = 30; id < 60; ++id)
            element.parameters[id] = load_test::channelParameter(false, Parameter::NO_PATCH_OFFSET);
        type->elements = {element};
        wider = type->objectId();
    });
    rig.load();
    rig.engine.scenePlayback(scene)->start(0, 0);
    rig.frames(2);
    // Confirms the level before the type changes, so that 55 afterwards means the running scene
    // survived the relinking.
    ASSERT_EQ(rig.level(12), 55);
    rig.commit([&] { Archive::edit<Fixture>(rig.project.fixtures[0])->fixtureType = wider; });
    rig.frames(2);
    EXPECT_EQ(rig.level(12), 55);
    EXPECT_EQ(rig.level(14), 55);
}

TEST(ChangeIntakePass, DeletingAFixtureNumberSharedWithAnotherRemovesItForBoth)
{
    IntakeRig rig(2);
    // The first fixture already has number 101, so two fixtures now share it; the lookup answers
    // with the first.
    rig.commit([&] { Archive::edit<Fixture>(rig.project.fixtures[1])->userId.setNumber(101); });
    rig.load();
    EXPECT_EQ(rig.engine.fixtureIdFromUserNumber(101), static_cast<int32_t>(rig.project.fixtures[0]));
    rig.commit([&] { removeStored<Fixture>(rig.project.fixtures[1]); });
    rig.frames(1);
    // The number leads nowhere now, although the first fixture is still in the project and still
    // carries it.
    EXPECT_EQ(rig.engine.fixtureIdFromUserNumber(101), -1);
}

TEST(ChangeIntakePass, ARunningTimelineKeepsItsPositionAndPlaysTheEditedCues)
{
    IntakeRig rig;
    // The second cue is empty and lies at 100000, beyond what these few frames reach, so the first
    // cue must stay in force throughout.
    const auto timeline = rig.project.addTimeline(5, {{0, {rig.tilt(10)}}, {100000, {}}});
    rig.load();
    TimelinePlayback* playback = rig.engine.timelinePlayback(timeline);
    playback->start(0, 0);
    rig.frames(5);
    EXPECT_EQ(rig.level(12), 10);
    const int64_t position = playback->position;
    rig.commit([&] { Archive::edit<Cuelist>(timeline)->cues[0].cueLook.elements = {rig.tilt(120)}; });
    rig.frames(1);
    // The same object must go on playing: a playback built anew would lose its position and the
    // pointer held here would dangle.
    EXPECT_EQ(rig.engine.timelinePlayback(timeline), playback);
    EXPECT_GE(playback->position, position);
    EXPECT_TRUE(playback->running);
    rig.frames(1);
    EXPECT_EQ(rig.level(12), 120);
}

TEST(ChangeIntakePass, ADeletedDimmerCurveLeavesTheEngine)
{
    IntakeRig rig;
    Archive::ObjectId curve = 0;
    // The id is copied out of the commit because it is needed again after loading, first to find
    // the curve and then to remove it.
    rig.commit([&] { curve = Archive::create<DimmerCurve>(rig.project.database)->objectId(); });
    rig.load();
    EXPECT_TRUE(rig.engine.dimmerCurve(curve));
    rig.commit([&] { removeStored<DimmerCurve>(curve); });
    rig.frames(1);
    EXPECT_FALSE(rig.engine.dimmerCurve(curve));
}

} // namespace change_intake_test

namespace change_intake_test {

TEST(ChangeIntakePass, PixelMatrixEditsAreARemovalAndAnAddition)
{
    IntakeRig rig(2);
    rig.commit([&] { Archive::edit<FixtureModel>(rig.project.typeId)->elements[0].flags |= 0x0001; });
    Archive::ObjectId matrixId = 0;
    rig.commit([&] {
        auto matrix = Archive::create<PixelMatrix>(rig.project.database);
        matrix->setSize(QSize(4, 1));
        for (size_t i = 0; i < 2; ++i) {
            matrix->addFixture(PixmatFixtureInfo(rig.project.fixtures[i], rig.project.elements[i],
                                                 QPoint(static_cast<int>(i), 0)),
                               rig.project.database);
        }
        matrixId = matrix->objectId();
    });
    rig.load();
    // Looks the entry up anew on each call. An edit removes the matrix from the index and adds it
    // again, so a pointer kept across frames could refer to an entry that is gone.
    const auto entryOf = [&]() -> const PixelMatrixIndexEntry* {
        auto it = rig.engine.pixelMatrixIndex().find(static_cast<int32_t>(matrixId));
        return it == rig.engine.pixelMatrixIndex().end() ? nullptr : &it->second;
    };
    ASSERT_NE(entryOf(), nullptr);
    // The index maps element ids to pixel numbers: the fixtures at x = 0 and x = 1 of the single
    // row get pixels 0 and 1.
    EXPECT_EQ(entryOf()->pixels, (std::map<int32_t, int32_t>{{static_cast<int32_t>(rig.project.elements[0]), 0},
                                                             {static_cast<int32_t>(rig.project.elements[1]), 1}}));

    rig.commit([&] {
        // The fixture is removed by a key computed from its fixture, element and position, so
        // these must be the values it was added with.
        Archive::edit<PixelMatrix>(matrixId)->removeFixture(
            PixmatFixtureInfo(rig.project.fixtures[0], rig.project.elements[0], QPoint(0, 0)).key64(),
            rig.project.database);
    });
    rig.frames(1);
    // Removing one fixture must keep the matrix itself in the index; the assertion also guards the
    // dereference that follows.
    ASSERT_NE(entryOf(), nullptr);
    EXPECT_EQ(entryOf()->pixels.count(static_cast<int32_t>(rig.project.elements[0])), 0u);

    rig.commit([&] { removeStored<PixelMatrix>(matrixId); });
    rig.frames(1);
    EXPECT_EQ(entryOf(), nullptr);
}

} // namespace change_intake_test
