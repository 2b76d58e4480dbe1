/*
 * Checks which scheduling events a model shows for a date range and which of them it marks as
 * editable. The fixture fills a scratch project with tag sets, tags and scenes; the tests add
 * events aimed at these, choose visible sets and spaces, and read the resulting instances back.
 * Signal spies count reloads, so that a changed choice is told from a repeated one. Two tests hand
 * view-state and event changes to the model themselves instead of waiting for the archive to
 * deliver them.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "appengine/usage_tracker.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "models/schedule_tag_set_model.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"

namespace schedule_tag_set_model_test {

using Zelvo::SchedulingEvent;

// Date of the events and of the range given to setDateRange, so an event missing from shown() was
// filtered out rather than out of range.
const QDate DAY(2024, 6, 3);

// Ids must lie below size. The size counts too: the model treats sets of different length as
// different choices, so the tests keep to one default.
bitvector bits(std::initializer_list<size_t> ids, size_t size = 40)
{
    bitvector set(size);
    for (size_t id : ids)
        set.set(id);
    return set;
}

// Tag sets (each with its tags; the first is the default where the kind has one):
// 0 custom {0, 1}; 1 custom, disabled {2, 3}; 2 custom with a schedulable default tag and
// tag changes that may not be scheduled {4, 5}; 3 a 24-hour rhythm {6}. Scenes 0 and 1
// stand in spaces 1 and 2. Every event lasts an hour on DAY.
class ScheduleTagSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model already holds a pointer to this calculator from its construction, so a
        // location set here still reaches it.
        m_calculator.setLocation(GeoCoord{0, 51, 0, 0}, GeoCoord{0, 0, 0, 0});
        Archive::EditContext context;
        // Comes before the addSet calls, which enter their sets and tag values in the tracker.
        UsageTracker::getOrCreateAll();
        addSet(0, new CustomTagSet(), {0, 1});
        auto* disabled = new CustomTagSet();
        disabled->enabled = false;
        addSet(1, disabled, {2, 3});
        auto* fixed = new CustomTagSet();
        fixed->allowDefaultTagScheduling = true;
        fixed->allowScheduleEdits = false;
        addSet(2, fixed, {4, 5});
        addSet(3, new TwentyFourHourRhythmTagSet(), {6});
        // Scene and space ids differ on purpose (space = scene + 1), so mixing them up would
        // change the results.
        for (Archive::ObjectId id : {0u, 1u}) {
            auto* scene = new Scene();
            scene->location.spaceId = id + 1;
            addNewObject(id, scene);
        }
        context.commit();
    }

    // Opens no edit context of its own and relies on the caller's. The tag list is filled before
    // the set is added and tracked; afterwards every tag gets its set's id as value, so tag 5 ends
    // up with value 2.
    static void addSet(Archive::ObjectId id, TagSet* set, std::vector<Archive::ObjectId> tags)
    {
        set->tags = tags;
        addNewObject(id, set);
        UsageTracker::addTagSet(*set);
        for (Archive::ObjectId tagId : tags) {
            // Tag 6 needs this type for its scheduleEventId, which marks one event as the set's
            // own.
            Tag* tag = tagId == 6 ? new AstroOrActualTimeTag() : new Tag();
            addNewObject(tagId, tag);
            UsageTracker::setTagValue(*tag, int32_t(id));
        }
    }

    // The tests pass 47 as the array for tags and 48 for scenes. The event is committed on return,
    // so call this outside any open edit context.
    static Archive::ObjectId addEvent(uint32_t array, uint32_t target, int hour)
    {
        Archive::EditContext context;
        auto event = Archive::create<SchedulingEvent>();
        event->baseExtent.setStartDate(DAY);
        event->baseExtent.setStartTime(QTime(hour, 0));
        event->baseExtent.setDuration(3600);
        event->targetArrayId = array;
        event->targetObjectId = target;
        const Archive::ObjectId id = event->objectId();
        context.commit();
        return id;
    }

    // The ids of the events shown on DAY, in id order.
    std::set<int32_t> shown() const
    {
        // A set makes the result independent of the time order the model returns, and several
        // occurrences of one event count once.
        std::set<int32_t> ids;
        for (const Scheduling::Instance& instance : model.instancesByTime())
            if (instance.isEventOccurrence)
                ids.insert(instance.eventId);
        return ids;
    }

    // Does not check for a missing instance: the event must be shown on DAY, so choose sets,
    // spaces and range first.
    bool editable(Archive::ObjectId eventId) const { return model.findInstance(int32_t(eventId), DAY)->editable; }

    // Declaration order matters: the database and the calculator are built before the model that
    // uses them and destroyed after it.
    ScratchProjectDatabase database;
    AstronomicalEventCalculator m_calculator;
    ScheduleTagSetModel model{&m_calculator};
};

TEST_F(ScheduleTagSetModelTest, OnlyTheEventsOfVisibleEnabledTagSetsAndSpacesAreShown)
{
    const Archive::ObjectId plain = addEvent(47, 1, 1);
    // Tag 0 is the default of set 0, which does not allow default tag scheduling; tag 4 below is
    // also a default, but set 2 allows it.
    const Archive::ObjectId defaultTag = addEvent(47, 0, 2);
    const Archive::ObjectId disabled = addEvent(47, 3, 3);
    const Archive::ObjectId schedulableDefault = addEvent(47, 4, 4);
    const Archive::ObjectId inSpace1 = addEvent(48, 0, 5);
    const Archive::ObjectId inSpace2 = addEvent(48, 1, 6);
    // Scene 9 does not exist and so has no space to match; tag 99 below likewise has no set.
    const Archive::ObjectId noScene = addEvent(48, 9, 7);
    const Archive::ObjectId other = addEvent(30, 0, 8);
    const Archive::ObjectId noSet = addEvent(47, 99, 9);

    model.setDateRange(DAY, DAY);
    EXPECT_EQ(shown(), std::set<int32_t>({int32_t(other)})) << "nothing chosen: only other targets";

    // Set 1 is chosen as well, yet event 3's tag stays hidden because that set is disabled.
    model.setVisibleTagSets(bits({0, 1, 2}));
    model.setVisibleSpaces(bits({1}));
    EXPECT_EQ(shown(), std::set<int32_t>({int32_t(plain), int32_t(schedulableDefault), int32_t(inSpace1), int32_t(other)}));
    (void)defaultTag, (void)disabled, (void)inSpace2, (void)noScene, (void)noSet;
}

TEST_F(ScheduleTagSetModelTest, InstancesThatMayNotBeChangedAreMarked)
{
    const Archive::ObjectId plain = addEvent(47, 1, 1);
    const Archive::ObjectId unschedulable = addEvent(47, 5, 2);
    const Archive::ObjectId generated = addEvent(47, 6, 3);
    const Archive::ObjectId placed = addEvent(47, 6, 4);
    const Archive::ObjectId scene = addEvent(48, 0, 5);
    {
        Archive::EditContext context;
        // Links the tag to one of its two events, which is all that tells generated from placed.
        Archive::edit<AstroOrActualTimeTag>(6)->scheduleEventId = generated;
        context.commit();
    }
    model.setVisibleTagSets(bits({0, 2, 3}));
    model.setVisibleSpaces(bits({1}));
    // Here the range follows the choices, the reverse of the test above; both orders must load the
    // events.
    model.setDateRange(DAY, DAY);
    EXPECT_TRUE(editable(plain));
    EXPECT_FALSE(editable(unschedulable)) << "the set's tag changes may not be scheduled";
    EXPECT_FALSE(editable(generated)) << "made by the set from its own settings";
    EXPECT_TRUE(editable(placed)) << "another event of the same tag";
    EXPECT_TRUE(editable(scene));
}

TEST_F(ScheduleTagSetModelTest, OnlyAChangedChoiceReloads)
{
    const Archive::ObjectId scene = addEvent(48, 0, 5);
    model.setDateRange(DAY, DAY);
    // Created after the range is set, so that reload is not counted.
    QSignalSpy reloads(&model, &Scheduling::AbstractModel::scheduleChanged);
    model.setSpaceVisible(1, true);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(shown(), std::set<int32_t>({int32_t(scene)}));
    model.setSpaceVisible(1, true);
    // Hiding a space that is not shown leaves the choice as it was.
    model.setSpaceVisible(30, false);
    model.setVisibleSpaces(model.visibleSpaces());
    EXPECT_EQ(reloads.count(), 1) << "nothing changed";
    model.setSpaceVisible(1, false);
    EXPECT_EQ(reloads.count(), 2);
    EXPECT_TRUE(shown().empty());
    // Neither set holds a space; the length alone makes the difference.
    model.setVisibleSpaces(bitvector(5));
    EXPECT_EQ(reloads.count(), 3) << "a set of another size differs";
}

TEST_F(ScheduleTagSetModelTest, TheChoiceComesFromTheProjectsScheduleView)
{
    const Archive::ObjectId plain = addEvent(47, 1, 1);
    model.loadViewState();
    EXPECT_TRUE(model.visibleTagSets().none()) << "a project without the view state leaves the sets";
    EXPECT_EQ(model.rangeStart().date(), QDate::currentDate());

    // Creates the view state on first use, commits the check mark for set 0 and returns the signal
    // to pass on by hand.
    const auto store = [](bool visible) {
        Archive::EditContext context;
        if (!Archive::getCurrent<ScheduleViewState>(ScheduleViewState::OBJECT_ID))
            addNewObject(ScheduleViewState::OBJECT_ID, new ScheduleViewState());
        Archive::edit<ScheduleViewState>(ScheduleViewState::OBJECT_ID)->setTagSetChecked(0, visible);
        context.commit();
        return Archive::ObjectChangeSignal(0, ScheduleViewState::ARRAY_ID, ScheduleViewState::OBJECT_ID,
                                           Archive::get(ScheduleViewState::ARRAY_ID, ScheduleViewState::OBJECT_ID), {});
    };
    const Archive::ObjectChangeSignal shownNow = store(true);
    // loadViewState moved the range to today, so it has to be put back to DAY before the event can
    // appear.
    model.setDateRange(DAY, DAY);
    QSignalSpy reloads(&model, &Scheduling::AbstractModel::scheduleChanged);
    model.onViewStateChanged(shownNow);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(shown(), std::set<int32_t>({int32_t(plain)}));
    model.onViewStateChanged(shownNow);
    EXPECT_EQ(reloads.count(), 1) << "the same choice again";
}

// An event that sets another tag at the same times has changed for the views.
TEST_F(ScheduleTagSetModelTest, ANewTargetAtTheSameTimesIsAChange)
{
    const Archive::ObjectId id = addEvent(47, 1, 1);
    // Both the old tag's set and the new tag's set are visible, so the event stays shown and only
    // its target differs.
    model.setVisibleTagSets(bits({0, 2}));
    model.setDateRange(DAY, DAY);
    // The old state has to be fetched before the edit, as the change is reported as a pair of old
    // and new.
    const auto before = Archive::get<SchedulingEvent>(id);
    {
        Archive::EditContext context;
        Archive::edit<SchedulingEvent>(id)->targetObjectId = 5;
        context.commit();
    }
    const auto after = Archive::get<SchedulingEvent>(id);
    QSignalSpy objects(&model, &Scheduling::AbstractModel::scheduleObjectsChanged);
    Scheduling::EventChanges changes;
    changes.changed.emplace_back(before, after);
    model.processEventChanges(changes);
    EXPECT_EQ(objects.count(), 1);

    // A fresh spy starts at zero; a pair of equal states must not be announced.
    QSignalSpy again(&model, &Scheduling::AbstractModel::scheduleObjectsChanged);
    Scheduling::EventChanges same;
    same.changed.emplace_back(after, after);
    model.processEventChanges(same);
    EXPECT_EQ(again.count(), 0);
}

} // namespace schedule_tag_set_model_test
