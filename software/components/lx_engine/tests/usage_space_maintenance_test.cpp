/*
 * Drives the usage tracker's maintenance calls for spaces, stations, scenes, tags and weekday
 * slots, then reads the outcome back through its query functions. The tests build detached objects
 * that carry an id and pass them to update, add or remove calls inside an edit context. Most
 * expectations run after that context has committed. The steps of a test build on each other:
 * later removals undo what earlier blocks recorded, so their order matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "groups/space.h"
#include "scenes/scene.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "usage_test_support.h"

namespace {

using namespace UsageTracker;
using usage_test::withId;

// Collects the set bits as ids, so that expectations compare members only. Two vectors of 8 and
// 100 bits with just bit 3 set both give {3}.
std::set<size_t> bitsIn(const bitvector& bits)
{
    std::set<size_t> result;
    for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
        result.insert(i);
    return result;
}

// Starts with eight clear bits and grows only for higher ids: {3, 4} stays at 8 bits, {10} gives
// 11, and an empty list gives eight clear bits. The resize has to come before set, which needs an
// index below the size.
bitvector tagBits(std::initializer_list<size_t> ids)
{
    bitvector bits(8);
    for (const size_t id : ids) {
        if (id >= bits.size())
            bits.resize(id + 1);
        bits.set(id);
    }
    return bits;
}

class UsageSpaceMaintenanceTest : public usage_test::UsageFixture
{
protected:
    // Parent -1 makes a top-level space. The default sampler value leaves the space without one.
    static std::shared_ptr<Space> space(Archive::ObjectId id, int32_t parent, uint32_t sampler = Space::NO_PIXEL_MATRIX)
    {
        Space s;
        s.location.spaceId = Archive::ObjectId(parent);
        s.pixelMatrixId = sampler;
        return withId(s, id);
    }

    static std::shared_ptr<Scene> scene(Archive::ObjectId id, int32_t spaceId, std::initializer_list<size_t> tags)
    {
        Scene s;
        s.location.spaceId = Archive::ObjectId(spaceId);
        s.tags = tagBits(tags);
        return withId(s, id);
    }

    static std::shared_ptr<TouchStation> touchStation(Archive::ObjectId id, int32_t spaceId,
                                                      std::map<uint32_t, uint8_t> skins)
    {
        TouchStation s;
        s.location.spaceId = Archive::ObjectId(spaceId);
        s.taggedSkins = std::move(skins);
        return withId(s, id);
    }
};

TEST_F(UsageSpaceMaintenanceTest, SpacesJoinTheirParentAndTakeTheirSampler)
{
    inContext([] {
        updateSpace(*space(1, -1, 6));
        updateSpace(*space(2, 1));
        updateSpace(*space(3, 1));
    });
    EXPECT_EQ(bitsIn(childSpaces(-1, 0, false)), std::set<size_t>{1});
    EXPECT_EQ(bitsIn(childSpaces(1, 0, false)), (std::set<size_t>{2, 3}));
    // The source is packed into 64 bits: the low half holds 45, the number used for spaces here,
    // and the high half the space id 1.
    EXPECT_EQ(samplerSource(6), uint64_t(45) | uint64_t(1) << 32);

    // The arguments are kind, object, old space and new space. Space 3 leaves 1 for 2, so it is a
    // direct child of 2 but still turns up under 1 when the walk includes deeper levels.
    inContext([] { moveToSpace(45, 3, 1, 2); });
    EXPECT_EQ(bitsIn(childSpaces(1, 1, false)), (std::set<size_t>{2, 3}));
    EXPECT_EQ(bitsIn(childSpaces(2, 0, false)), std::set<size_t>{3});

    inContext([] {
        removeSpace(*space(1, -1, 6));
        removeSpace(*space(9, 1)); // never recorded
    });
    EXPECT_TRUE(childSpaces(-1, 0, false).none());
    // All 64 bits set is the answer for a sampler that no longer has a source.
    EXPECT_EQ(samplerSource(6), ~uint64_t(0));
}

TEST_F(UsageSpaceMaintenanceTest, TouchStationsAreCountedWithTheirSkinTags)
{
    Station plain;
    plain.location.spaceId = 2;
    inContext([&] {
        updateStation(*withId(plain, 4));
        // Stations 4 and 5 both become members of space 2, but only the touch station raises the
        // touch count and enters the sets of skin tags 30 and 31.
        updateStation(*touchStation(5, 2, {{30, 1}, {31, 2}}));
    });
    EXPECT_EQ(bitsIn(stationsInSpace(2)), (std::set<size_t>{4, 5}));
    EXPECT_EQ(touchStationCount(), 1u);
    EXPECT_EQ(bitsIn(stationsWithSkinTag(31)), std::set<size_t>{5});

    inContext([&] {
        // Kind 50 stands for stations here. Only station 4 moves, so removing station 5 next
        // leaves space 2 empty and space 3 with station 4.
        moveToSpace(50, 4, 2, 3);
        removeStation(*touchStation(5, 2, {{30, 1}, {31, 2}}));
        removeStation(*touchStation(6, 2, {})); // the count stays at 0
    });
    EXPECT_EQ(bitsIn(stationsInSpace(2)), std::set<size_t>{});
    EXPECT_EQ(bitsIn(stationsInSpace(3)), std::set<size_t>{4});
    EXPECT_EQ(touchStationCount(), 0u);
    EXPECT_TRUE(stationsWithSkinTag(31).none());
    EXPECT_TRUE(committedRecord<TagUsage>()->stationsWithSkinTag->contains(31)) << "the empty set stays";
}

TEST_F(UsageSpaceMaintenanceTest, ScenesTheirTagsAndTheirEvents)
{
    inContext([] {
        updateScene(*scene(7, 1, {3, 4}));
        // Scene 7 can take the event because updateScene, just before, gave it an event set.
        addSceneEvent(12, 7);
        addSceneEvent(13, 8); // no event set: nothing
        updateScene(*scene(7, 1, {3, 4})); // the events stay
        updateScene(*scene(9, 1, {3}));
    });
    EXPECT_EQ(bitsIn(eventsForScene(7)), std::set<size_t>{12});
    EXPECT_TRUE(eventsForScene(8).none());
    EXPECT_EQ(bitsIn(scenesInSpace(1)), (std::set<size_t>{7, 9}));
    EXPECT_EQ(bitsIn(usersOfTag(3).at(48)), (std::set<size_t>{7, 9}));
    // Counts the uses of tags by scenes, not distinct tags: scene 7 has two and scene 9 has one,
    // which makes 3. The repeated update of scene 7 adds nothing, and removing scene 9 later
    // leaves 2.
    EXPECT_EQ(sceneTagCount(), 3);

    inContext([] {
        removeSceneEvent(12, 7);
        removeScene(*scene(9, 1, {3}));
    });
    EXPECT_TRUE(eventsForScene(7).none());
    // Removing the last event keeps an empty set under scene 7, while removing scene 9 itself
    // drops its entry.
    EXPECT_TRUE(committedRecord<SceneUsage>()->eventsOfScene->contains(7));
    EXPECT_FALSE(committedRecord<SceneUsage>()->eventsOfScene->contains(9));
    EXPECT_EQ(bitsIn(scenesInSpace(1)), std::set<size_t>{7});
    EXPECT_EQ(sceneTagCount(), 2);
}

TEST_F(UsageSpaceMaintenanceTest, TagSetsAndTagsKeepTheirPoolsKindsAndEntries)
{
    OccupancyTagSet occupancy;
    occupancy.userObjectId.setNumber(4);
    const auto set = withId(occupancy, 2);
    Tag tag;
    tag.userObjectId.setNumber(6);
    const auto plain = withId(tag, 10);
    const uint8_t kind = uint8_t(TagSet::Type::Occupancy);
    {
        // The context is opened by hand because the queries below have to run before the commit as
        // well as after it.
        Archive::EditContext context;
        addTagSet(*set);
        setTagValue(*plain, 2);
        addTagUsers(tagBits({10}), 16, 40);
        // With no tag bits, user 41 is recorded nowhere, so only 40 shows up under kind 16 below.
        addTagUsers(tagBits({}), 16, 41);
        updateTagReferences(tagBits({10}), 77);
        // The current view counts what the command did; the committed state does not yet.
        EXPECT_EQ(tagSetOfTag(10), 2);
        EXPECT_EQ(tagSetCountOfKind(kind), 0u);
        context.commit();
    }
    EXPECT_EQ(tagSetCountOfKind(kind), 1u);
    EXPECT_FALSE(isNumberFree(46, 4, -1));
    // Tag numbers are pooled per tag set: number 6 is taken in the pool of set 2. Tag sets
    // themselves (46) share the pool with owner -1.
    EXPECT_FALSE(isNumberFree(47, 6, 2));
    EXPECT_EQ(bitsIn(usersOfTag(10).at(16)), std::set<size_t>{40});
    EXPECT_EQ(bitsIn(eventsForTag(10)), std::set<size_t>{77});

    inContext([&] {
        removeTagUsers(tagBits({10}), 16, 40);
        removeTagReferences(tagBits({10}), 77);
    });
    // The entry for kind 16 survives with an empty set, so at(16) still finds it. Removing the tag
    // further down clears the whole map.
    EXPECT_TRUE(usersOfTag(10).at(16).none());
    EXPECT_TRUE(eventsForTag(10).none());

    inContext([&] {
        addStationSkinTags(3, {{10, 0}});
        removeTag(*plain);
    });
    EXPECT_EQ(tagSetOfTag(10), -1);
    EXPECT_TRUE(usersOfTag(10).empty());
    EXPECT_FALSE(committedRecord<TagUsage>()->eventsForTagLookup->contains(10));
    EXPECT_EQ(bitsIn(stationsWithSkinTag(10)), std::set<size_t>{3}) << "skin tags stay";
    EXPECT_TRUE(isNumberFree(47, 6, 2));

    // Dropping the set frees its number 4 and also takes away the pool that held the numbers of
    // its tags.
    inContext([&] { removeTagSet(*set); });
    EXPECT_EQ(tagSetCountOfKind(kind), 0u);
    EXPECT_TRUE(isNumberFree(46, 4, -1));
    EXPECT_FALSE(findNumberPool(47, 2));
    inContext([&] { removeTagSet(*set); }); // never below 0
    EXPECT_EQ(tagSetCountOfKind(kind), 0u);
}

TEST_F(UsageSpaceMaintenanceTest, WeekdaySlots)
{
    DaysOfWeekTag weekdays;
    weekdays.setDays({1, 2, 3, 4, 5}, true);
    const auto workdays = withId(weekdays, 20);
    inContext([&] {
        // The tag is stored here, unlike the other objects, because the removal below depends on
        // its committed days.
        store(*workdays, 20);
        setTagValue(*workdays, 1);
    });
    // Day 7 lies past the last weekday and has to answer -1, as days 0 and 6 do because the tag
    // leaves them out.
    for (uint8_t day = 0; day < 8; ++day)
        EXPECT_EQ(dayOfWeekTag(day), day >= 1 && day <= 5 ? 20 : -1) << int(day);

    inContext([&] {
        setDayTag(21, 2); // another tag takes Tuesday
        setDayTag(21, 9); // no such day
        // The command changed the days before removing the tag: the committed ones count.
        Archive::edit<DaysOfWeekTag>(20)->setDay(5, false);
        // The committed days are still 1 to 5, so slot 5 is released although the edit has just
        // cleared it, and slot 2 is emptied although tag 21 had taken it.
        removeTag(*workdays);
    });
    for (uint8_t day = 0; day < 7; ++day)
        EXPECT_EQ(dayOfWeekTag(day), -1) << int(day);
}

} // namespace
