/*
 * Checks how a PlaybackEngine fades intensity masters held as 16.16 levels, where 0x10000 is full.
 * A set, raise or lower call takes the current time and stores a target; the level moves when
 * stepGroupFaders is called, here directly or through the rig's frames. An engine without a
 * project is enough for the fades, while the SpaceRig tests load one to see masters attach to
 * element players.
 */
#include <gtest/gtest.h>

#include "playback/play_fix_element.h"
#include "space_test_support.h"

namespace group_fader_test {

using space_test::EventCatcher;
using space_test::SpaceRig;
using namespace GroupFaderKeys;

constexpr GroupFaderKey kGroup = forGroup(4);

// Returns -1 when the key has no fader, because 0 is a valid level: a master faded right down.
int32_t levelOf(const PlaybackEngine& engine, GroupFaderKey key)
{
    const GroupFader* fader = engine.groupFader(key);
    return fader ? fader->level : -1;
}

TEST(GroupFaders, ASetFadesLinearlyAfterItsDelayAndStays)
{
    PlaybackEngine engine;
    engine.setIntensityMaster(kGroup, 1000, 0, 100, 0);
    engine.stepGroupFaders(999);
    EXPECT_EQ(levelOf(engine, kGroup), 0x10000) << "before the start time";
    engine.stepGroupFaders(1050);
    EXPECT_EQ(engine.intensityMasterPercent(kGroup), 50);
    engine.stepGroupFaders(1100);
    EXPECT_EQ(levelOf(engine, kGroup), 0);
    engine.stepGroupFaders(5000);
    EXPECT_EQ(levelOf(engine, kGroup), 0) << "a master below full stays";

    // The fade starts at 0 + 50, so a step at 100 is halfway through its 100 units: half of 0x8000
    // is 0x4000.
    engine.setIntensityMaster(kGroup, 0, 0x8000, 100, 50);
    engine.stepGroupFaders(40);
    EXPECT_EQ(levelOf(engine, kGroup), 0) << "still within the delay";
    engine.stepGroupFaders(100);
    EXPECT_EQ(levelOf(engine, kGroup), 0x4000);
}

TEST(GroupFaders, AMasterThatReachesFullIsRemoved)
{
    PlaybackEngine engine;
    engine.setIntensityMaster(kGroup, 0, 0, 0, 0);
    engine.stepGroupFaders(0);
    engine.setIntensityMaster(kGroup, 10, 0x10000, 20, 0);
    engine.stepGroupFaders(20);
    // At 20 the fade from 10 to 30 is half done, so the fader still exists; the step at 30 reaches
    // full and drops it.
    EXPECT_NE(engine.groupFader(kGroup), nullptr);
    engine.stepGroupFaders(30);
    EXPECT_EQ(engine.groupFader(kGroup), nullptr);
    EXPECT_EQ(engine.intensityMasterPercent(kGroup), 100);
}

TEST(GroupFaders, RaiseLowerAndTheIgnoredKind)
{
    PlaybackEngine engine;
    engine.increaseIntensityMaster(kGroup, 0, 0x1000, 0, 0);
    EXPECT_EQ(engine.groupFader(kGroup), nullptr) << "a raise of a master at full changes nothing";
    engine.decreaseIntensityMaster(kGroup, 0, 0x4000, 0, 0);
    ASSERT_NE(engine.groupFader(kGroup), nullptr);
    EXPECT_EQ(engine.groupFader(kGroup)->target, 0xC000);
    EXPECT_EQ(engine.groupFader(kGroup)->level, 0x10000);
    // Lowering works from the target, not the level: 0xC000 - 0xF000 falls below zero, whereas the
    // unstepped level 0x10000 would have left 0x1000.
    engine.decreaseIntensityMaster(kGroup, 0, 0xF000, 0, 0);
    EXPECT_EQ(engine.groupFader(kGroup)->target, 0) << "lowering below zero stops at zero";
    engine.increaseIntensityMaster(kGroup, 0, 0x20000, 0, 0);
    EXPECT_EQ(engine.groupFader(kGroup)->target, 0x10000);

    const GroupFaderKey ignored = (4u << 16) | IGNORED;
    engine.setIntensityMaster(ignored, 0, 0, 0, 0);
    engine.decreaseIntensityMaster(ignored, 0, 0x4000, 0, 0);
    EXPECT_EQ(engine.groupFader(ignored), nullptr);
    EXPECT_EQ(engine.intensityMasterPercent(ignored), 100);
}

TEST(GroupFaders, ChangesOfSeveralGroupsMakeOneEventAndReachTheirPlayers)
{
    SpaceRig rig;
    const auto first = rig.addGroup({0});
    const auto second = rig.addGroup({1, 2});
    rig.load();
    EventCatcher events;
    rig.engine.setIntensityMaster(forGroup(first), 0, 0x8000, 0, 0);
    rig.engine.setIntensityMaster(forGroup(second), 0, 0x8000, 0, 0);
    // Attaching happens in the set call, before any frame runs. Element 1 is in the second group
    // and element 3 in neither.
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[1])->masters().size(), 1u);
    EXPECT_TRUE(rig.engine.elementPlayer(rig.project.elements[3])->masters().empty());
    rig.frames(1);
    events.deliver();
    ASSERT_EQ(events.faders.size(), 1u);
    EXPECT_EQ(events.faders.front().kind, 1);
    EXPECT_TRUE(events.faders.front().changed.test(first));
    EXPECT_TRUE(events.faders.front().changed.test(second));
    rig.frames(1);
    events.deliver();
    EXPECT_EQ(events.faders.size(), 1u) << "a master resting below full reports nothing";
}

TEST(GroupFaders, AReloadWithTheKeepFlagAttachesTheMastersAgain)
{
    SpaceRig rig;
    const auto space = rig.addSpace();
    rig.place(0, space);
    const auto group = rig.addGroup({1});
    rig.load();
    rig.engine.setIntensityMaster(forSpace(space), 0, 0x8000, 0, 0);
    rig.engine.setIntensityMaster(forGroup(group), 0, 0x8000, 0, 0);
    rig.frames(1);
    rig.engine.unloadProject();
    // The flag decides whether masters outlive the project: with true both are found again, with
    // false the group's fader is gone.
    rig.engine.loadProject(QStringLiteral("/tmp/project"), true);
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[0])->masters().size(), 1u);
    EXPECT_EQ(rig.engine.elementPlayer(rig.project.elements[1])->masters().size(), 1u);
    EXPECT_EQ(rig.engine.groupFader(forSpace(space))->users, 1);
    rig.engine.unloadProject();
    rig.engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(rig.engine.groupFader(forGroup(group)), nullptr);
}

} // namespace group_fader_test
