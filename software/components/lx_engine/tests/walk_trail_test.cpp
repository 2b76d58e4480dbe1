#include <gtest/gtest.h>

#include <vector>

#include "play_test_support.h"
#include "playback/walk_trail.h"

using play_test::definition;
using play_test::kPan;
using play_test::kTilt;
using play_test::Playback;
using play_test::Rig;

namespace {

// A rig of two parameters: on pan an element fading over a settled one (the walk meets
// both), on tilt a settled element over an older one (steady: the walk skips it).
struct TrailRig
{
    TrailRig() : rig({{kPan, definition(false)}, {kTilt, definition(false)}})
    {
        panBelow = rig.add(lower, kPan, 10, 0);
        rig.add(lower, kTilt, 30, 0);
        rig.add(upper, kTilt, 40, 0);
        rig.frame();
        panTop = rig.add(upper, kPan, 20, 100);
    }

    Rig rig;
    Playback lower{0};
    Playback upper{1};
    PlayEl* panBelow = nullptr;
    PlayEl* panTop = nullptr;
};

// Walks the rig `times` times inside one trail walk.
void walk(WalkTrail& trail, Rig& rig, int times = 1)
{
    trail.begin();
    for (int i = 0; i < times; ++i)
        rig.frame();
    trail.end();
}

} // namespace

TEST(WalkTrail, RecordsTheElementsTheWalkMeetsInItsOrderAndNothingOutsideAWalk)
{
    TrailRig t;
    WalkTrail trail;
    EXPECT_TRUE(trail.lastWalk().empty());

    walk(trail, t.rig);
    const std::vector<PlayEl*> crossfading{t.panTop, t.panBelow};
    EXPECT_EQ(trail.lastWalk(), crossfading);
    EXPECT_EQ(t.rig.param(kTilt).output, 40);
    EXPECT_EQ(t.rig.param(kPan).output, 10); // the walk itself is unchanged: nothing faded yet

    // Refreshes outside a walk leave the trail as it was.
    t.upper.position = 50;
    t.rig.frame();
    EXPECT_EQ(trail.lastWalk(), crossfading);
    EXPECT_EQ(t.rig.param(kPan).output, 15);

    // The fade ended: the walk stops at pan's top element, which then settles.
    t.upper.position = 100;
    walk(trail, t.rig);
    EXPECT_EQ(trail.lastWalk(), (std::vector<PlayEl*>{t.panTop}));
    EXPECT_EQ(t.rig.param(kPan).output, 20);
    walk(trail, t.rig);
    EXPECT_TRUE(trail.lastWalk().empty());
    EXPECT_EQ(t.rig.param(kPan).output, 20);
}

TEST(WalkTrail, AWalkThatMeetsMoreThanItsRoomRecordsWhatFitsAndTheNextMakesRoom)
{
    TrailRig t;
    WalkTrail trail;
    // 40 refreshes of the rig meet 80 elements; a first walk has room for 64.
    walk(trail, t.rig, 40);
    ASSERT_EQ(trail.lastWalk().size(), 64u);
    for (size_t i = 0; i < 64; i += 2) {
        EXPECT_EQ(trail.lastWalk()[i], t.panTop) << i;
        EXPECT_EQ(trail.lastWalk()[i + 1], t.panBelow) << i;
    }

    // The next walk makes room for what the last one met and a quarter more.
    walk(trail, t.rig, 40);
    ASSERT_EQ(trail.lastWalk().size(), 80u);
    EXPECT_EQ(trail.lastWalk()[78], t.panTop);
    EXPECT_EQ(trail.lastWalk()[79], t.panBelow);
    walk(trail, t.rig, 40);
    EXPECT_EQ(trail.lastWalk().size(), 80u);

    // A shorter walk after a longer one (its trail padded past its end) records just its own.
    walk(trail, t.rig);
    EXPECT_EQ(trail.lastWalk(), (std::vector<PlayEl*>{t.panTop, t.panBelow}));
}
