/*
 * Checks which scheduling events count as generated by a tag rule, and by which kind of rule, and
 * which do not. The fixture stores nine tag sets whose tags name the events they keep; the tests
 * then store events aimed at those tags and ask about them. What decides is the link back from the
 * tag: an event may target a tag, but if the tag does not keep it, it is not generated. Tag ids
 * follow from the order of the addSet calls, so the tables below depend on that order.
 */
#include <gtest/gtest.h>

#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "models/tag_rule_event_test.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace tag_rule_event_test_test {

using Zelvo::SchedulingEvent;

// One tag set of each kind that matters, with tags of the classes their rules need:
// 0 day or night {0 night, 1 day}; 1 type of day {2}; 2 season {3}; 3 opening times {4};
// 4 custom {5}; 5 occupancy {6}; 6 emergency {7}; 7 24-hour rhythm {8}; 8 a day-or-night
// set whose tag 9 is a plain tag. Event i+100 is the one kept in tag i where its class
// keeps one; the opening-times tag keeps 104 and 110.
class TagRuleEventTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        addSet(0, new DayNightTagSet(), {new AstroOrActualTimeTag(), new AstroOrActualTimeTag()});
        addSet(1, new TypeOfDayTagSet(), {new DaysOfWeekTag()});
        addSet(2, new SeasonTagSet(), {new AnnualEventTag()});
        addSet(3, new OpeningTimesTagSet(), {new ComplexScheduleTag()});
        addSet(4, new CustomTagSet(), {new Tag()});
        addSet(5, new OccupancyTagSet(), {new Tag()});
        addSet(6, new EmergencyTagSet(), {new Tag()});
        addSet(7, new TwentyFourHourRhythmTagSet(), {new AstroOrActualTimeTag()});
        addSet(8, new DayNightTagSet(), {new Tag()});
        context.commit();
    }

    void addSet(Archive::ObjectId id, TagSet* set, std::vector<Tag*> tags)
    {
        // The set lists the ids before the tags are stored under them. With m_nextTag at 2 the
        // second set lists tag 2, and the loop below then stores its tag as 2 and moves on to 3,
        // so both loops must count alike.
        for (std::size_t i = 0; i < tags.size(); ++i)
            set->tags.push_back(Archive::ObjectId(m_nextTag + i));
        addNewObject<TagSet>(id, set);
        UsageTracker::addTagSet(*set);
        for (Tag* tag : tags) {
            const Archive::ObjectId tagId = m_nextTag++;
            const uint32_t eventId = 100 + tagId;
            // A plain Tag fails both casts and so keeps no event.
            if (auto* single = dynamic_cast<AutoScheduledObject*>(tag))
                single->scheduleEventId = eventId;
            if (auto* several = dynamic_cast<ComplexAutoScheduledObject*>(tag))
                several->scheduleEventIds = {eventId, 110};
            addNewObject<Tag>(tagId, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    // A new event of that id activating the target, stored in a context of its own.
    static const SchedulingEvent& event(Archive::ObjectId id, uint32_t array, uint32_t target)
    {
        {
            // The context closes with this block, so the lookup below reads the event after its
            // commit.
            Archive::EditContext context;
            auto* stored = new SchedulingEvent();
            stored->baseExtent.setStartDate(QDate(2024, 6, 3));
            stored->baseExtent.setStartTime(QTime(9, 0));
            stored->baseExtent.setDuration(60);
            stored->targetArrayId = array;
            stored->targetObjectId = target;
            addNewObject<SchedulingEvent>(id, stored);
            context.commit();
        }
        return *Archive::get<SchedulingEvent>(id);
    }

    ScratchProjectDatabase database;
    Archive::ObjectId m_nextTag = 0;
};

TEST_F(TagRuleEventTest, OnlyTheEventsKeptInTheTagsOfRuleKindsAreGenerated)
{
    struct Case
    {
        const char* what;
        Archive::ObjectId eventId;
        uint32_t array;
        uint32_t target;
        // The rule kind expected, 255 standing for an event that no rule generated.
        int kind;
    };
    // Events 100 to 109 follow the fixture's pattern of tag id plus 100, yet 105, 106, 107 and 109
    // expect 255, because their tags are plain and keep nothing. The scene row's target 0 is also
    // the night tag's id, but in array 48. Tag 77 lies beyond the ten stored, 0 to 9.
    const std::vector<Case> cases = {
        {"the night tag's own", 100, 47, 0, 1},
        {"the day tag's own", 101, 47, 1, 1},
        {"a user's event on the day tag", 120, 47, 1, 255},
        {"the type of day's own", 102, 47, 2, 3},
        {"the season's own", 103, 47, 3, 6},
        {"an opening period", 104, 47, 4, 4},
        {"another opening period of the tag", 110, 47, 4, 4},
        {"not among the opening periods", 121, 47, 4, 255},
        {"custom", 105, 47, 5, 255},
        {"occupancy", 106, 47, 6, 255},
        {"emergency", 107, 47, 7, 255},
        {"the 24-hour rhythm's own", 108, 47, 8, 2},
        {"a tag of the wrong class", 109, 47, 9, 255},
        {"a scene", 123, 48, 0, 255},
        {"a tag that is gone", 122, 47, 77, 255},
    };
    for (const Case& c : cases) {
        const SchedulingEvent& e = event(c.eventId, c.array, c.target);
        EXPECT_EQ(int(tagRuleKind(e)), c.kind) << c.what;
        EXPECT_EQ(isGeneratedFromTagRules(e), c.kind != 255) << c.what;
    }
}

TEST_F(TagRuleEventTest, TheOpenEditContextCounts)
{
    const SchedulingEvent& user = event(120, 47, 1);
    // Left uncommitted: the answers must follow the edit below while it is still pending, which
    // makes event 120 the day tag's own.
    Archive::EditContext context;
    Archive::edit<AstroOrActualTimeTag>(1)->scheduleEventId = 120;
    EXPECT_TRUE(isGeneratedFromTagRules(user)) << "the tag as this thread sees it";
    EXPECT_TRUE(isTagRuleEventOfKind(TagSet::Type::DayNight, 1, user));
    EXPECT_FALSE(isTagRuleEventOfKind(TagSet::Type::TypeOfDay, 1, user)) << "the day tag is no days-of-week tag";
    EXPECT_FALSE(isTagRuleEventOfKind(TagSet::Type::Custom, 1, user));
}

} // namespace tag_rule_event_test_test
