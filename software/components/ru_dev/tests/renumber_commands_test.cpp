/*
 * Checks that renumbering a group through the undo stack queues timeline rebuilds for its space,
 * and that renumber commands merge and are titled by kind. The first test parks the builder's
 * worker inside an unrelated timeline, so the pending count shows what each run queued. The second
 * needs no builder and looks at stack entries, titles and merge ids.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "framebuilding/timeline_builder.h"
#include "ru_dev/commands/renumber_commands.h"
#include "held_timeline_builder.h"
#include "timeline_test_support.h"

namespace renumber_commands_test {
namespace {

using namespace timeline_test;

// Frame arrays name the groups of a space by their numbers, so renumbering one of them
// must rebuild the timelines that render any group of that space, on every run.
class SetGroupNumberCommandTest : public TimelineTest
{
};

TEST_F(SetGroupNumberCommandTest, RenumberingASpaceGroupRebuildsItsSpacesTimelinesOnEveryRun)
{
    const uint16_t renumbered = addSpaceGroup(5);
    const uint16_t sibling = addSpaceGroup(5);
    const uint16_t plain = addSpaceGroup(-1);
    // The element names the sibling, not the group to be renumbered, so a queued rebuild shows
    // that the whole space was considered.
    addElement(element(RENDERED_KIND, {FixOrGroupKey::group(sibling)}), 0, newFrameArray());
    uint32_t other = 0;
    inContext([&] { other = uint32_t(Archive::create<Timeline>()->objectId()); });

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    HeldTimelineBuilder builder(folder.path());
    // The worker waits inside another timeline's build, so what a run queues stays pending.
    ASSERT_TRUE(builder.hold(other));
    // Read after the hold, so that whatever the held build adds is part of the baseline.
    const uint32_t held = TimelineBuilder::pendingCount();

    ASSERT_TRUE(undo.push(new SetGroupNumberCommand(plain, 40)));
    EXPECT_EQ(TimelineBuilder::pendingCount(), held) << "a group of no space";

    ASSERT_TRUE(undo.push(new SetGroupNumberCommand(renumbered, 41)));
    EXPECT_EQ(groupNumber(renumbered), 41);
    EXPECT_GT(TimelineBuilder::pendingCount(), held);

    // The queue has to drain before the next hold; rebuilds left from the push would otherwise
    // satisfy the check after the undo.
    builder.release();
    TimelineBuilder::waitUntilIdle();
    ASSERT_TRUE(builder.hold(other));
    stack().undo();
    EXPECT_NE(groupNumber(renumbered), 41);
    EXPECT_GT(TimelineBuilder::pendingCount(), held) << "undo queues the rebuild again";
    builder.release();
}

TEST_F(SetGroupNumberCommandTest, EachKindMergesOnlyWithItsOwnKindAndIsTitled)
{
    addThreeGroups(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    ASSERT_TRUE(undo.push(new SetGroupNumberCommand(int32_t(a), 20)));
    ASSERT_TRUE(undo.push(new SetGroupNumberCommand(int32_t(a), 21)));
    EXPECT_EQ(stack().count(), 1) << "renumbering the same group again merges";
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Group Number"));
    EXPECT_FALSE(undo.push(new SetGroupNumberCommand(int32_t(b), 21))) << "a number another group holds";
    // One undo crosses both merged pushes, from 21 straight to 1 and not to 20.
    stack().undo();
    EXPECT_EQ(groupNumber(a), 1);

    SetFixtureNumberCommand fixture(0, 5);
    SetSceneNumberCommand scene(0, 5);
    EXPECT_EQ(fixture.text(), QStringLiteral("Set Fixture Number"));
    EXPECT_EQ(scene.text(), QStringLiteral("Set Scene Number"));
    EXPECT_NE(fixture.id(), scene.id());
}

} // namespace
} // namespace renumber_commands_test
