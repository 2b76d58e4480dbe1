/*
 * Runs the scheduling model against events stored in a scratch database and checks which instances
 * it builds for a range of days. A test stores its events first, then creates a TestModel and sets
 * the date range, which makes the model load. From there it looks at moved occurrences, automatic
 * ends, generated gap fillers and occurrences that began before the range. The last tests bypass
 * the database signals and hand change lists directly to the model, counting the signals it sends
 * in return. The days lie in June 2024 and the times are in UTC.
 */
#include <map>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "project/project_properties.h"
#include "scratch_project_database.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "util/zelvo_scheduling_model.h"

namespace scheduling_model_test {

using namespace Scheduling;
using Zelvo::SchedulingEvent;

QDate june(int day)
{
    return QDate(2024, 6, day);
}

// UTC agrees with the fixture's calculator, which has a zone offset of 0, so expected and computed
// starts compare directly.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(june(day), QTime(hour, minute), Qt::UTC);
}

// Tags 100.. belong to tag set 3, tags 200.. to tag set 4; scene n is in space n / 10.
class TestModel : public ZelvoSchedulingModel
{
public:
    using ZelvoSchedulingModel::ZelvoSchedulingModel;
    // The upper limits are exclusive: 199 is in set 3, 200 in set 4, and 300 in none, which gives
    // -1.
    int32_t tagSetOfTag(int32_t tagId) const override
    {
        if (tagId >= 100 && tagId < 200)
            return 3;
        if (tagId >= 200 && tagId < 300)
            return 4;
        return -1;
    }
    int32_t spaceOfScene(int32_t sceneId) const override { return sceneId / 10; }
    // Read at each call, so a test can switch the answer while the model is in use.
    bool objectOnly = false;

protected:
    bool isObjectOnlyChange(const Event&, const Event&) const override { return objectOnly; }
};

class SchedulingModel : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        m_calculator.setLocation(GeoCoord{0, 51, 0, 0}, GeoCoord{0, 0, 0, 0}, TimeZoneRule(0, DstRule{}, DstRule{}));
    }

    // A negative duration leaves the end untouched, which makes it automatic; 0 would set a real
    // duration of zero.
    static SchedulingEvent event(uint32_t array, uint32_t target, const QDateTime& start, int64_t duration = -1)
    {
        SchedulingEvent e;
        e.baseExtent.setStartDate(start.date());
        e.baseExtent.setStartTime(start.time());
        if (duration >= 0)
            e.baseExtent.setDuration(duration);
        e.targetArrayId = array;
        e.targetObjectId = target;
        return e;
    }

    static SchedulingEvent tagEvent(uint32_t tag, const QDateTime& start, int64_t duration = -1)
    {
        return event(SchedulingEvent::TagArray, tag, start, duration);
    }

    // Stores a copy, so the caller can go on changing its event. With INVALID_OBJECT the archive
    // picks the id and puts it in the parameter, which is why the parameter is returned. The
    // commit comes before the model is asked to load.
    Archive::ObjectId store(const SchedulingEvent& e, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context;
        auto object = Archive::ObjectPtr<SchedulingEvent>::fromNewObject(new SchedulingEvent(e));
        Archive::add(SchedulingEvent::ARRAY_ID, id, object, m_scratch.id());
        context.commit();
        return id;
    }

    // The id is chosen by the caller because it has to equal what TestModel::tagSetOfTag returns,
    // which is 3 for tags 100 to 199.
    void storeDayNightSet(Archive::ObjectId id, std::vector<Archive::ObjectId> tags, uint32_t timeLimit = 0)
    {
        Archive::EditContext context;
        auto set = new DayNightTagSet();
        set->tags = std::move(tags);
        set->timeout = timeLimit;
        addNewObject(id, set);
        context.commit();
    }

    AstronomicalEventCalculator m_calculator;
};

TEST_F(SchedulingModel, OccurrenceMovedIntoTheRangeIsLoaded)
{
    SchedulingEvent e = tagEvent(100, at(1, 9), 3600);
    e.rule.setType(RecurrenceType::Daily);
    e.recurrenceEnd.setDate(june(5));
    // The series ends on 5 June, so a search by rule alone finds nothing on 20 June. The moved
    // occurrence is looked up by its new date, while seriesDate keeps the 3rd.
    e.exceptionFor(june(3)).setStartDate(june(20));
    const Archive::ObjectId id = store(e);
    TestModel model(m_calculator);
    model.setDateRange(june(20), june(20));
    const auto moved = model.findInstance(int32_t(id), june(20));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->start, at(20, 9));
    EXPECT_EQ(moved->seriesDate, june(3));
}

TEST_F(SchedulingModel, AMoveOntoAnOccurrenceKeepsBoth)
{
    SchedulingEvent e = tagEvent(100, at(1, 9), 3600);
    e.rule.setType(RecurrenceType::Daily);
    e.recurrenceEnd.setDate(june(15));
    e.exceptionFor(june(10)).setStartDate(june(12));
    e.exceptionFor(june(10)).setStartTime(QTime(15, 0));
    const Archive::ObjectId id = store(e);
    TestModel model(m_calculator);
    model.setDateRange(june(12), june(12));
    // Both instances share event id and day, so the start and series date are collected to tell
    // them apart. The expected list also fixes the order by time.
    std::vector<std::pair<QDateTime, QDate>> onThe12th;
    for (const Instance& instance : model.instancesByTime()) {
        if (instance.eventId == int32_t(id) && instance.start.date() == june(12))
            onThe12th.emplace_back(instance.start, instance.seriesDate);
    }
    EXPECT_EQ(onThe12th, (std::vector<std::pair<QDateTime, QDate>>{{at(12, 9), june(12)}, {at(12, 15), june(10)}}));
}

TEST_F(SchedulingModel, AutomaticEndsRunToTheNextEventOfTheGroup)
{
    // No duration is given, so the end comes from the next event in tag set 3: 8:00 to 10:00 is
    // 7200 seconds. Stopping at the 9:00 event of set 4 would give 3600.
    const Archive::ObjectId first = store(tagEvent(100, at(10, 8)));
    store(tagEvent(101, at(10, 10), 600));
    store(tagEvent(200, at(10, 9), 600)); // another tag set: passed over
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    ASSERT_TRUE(model.findInstance(int32_t(first), june(10)).has_value());
    EXPECT_EQ(model.findInstance(int32_t(first), june(10))->duration, 7200);

    storeDayNightSet(3, {100, 101}, 3600);
    // The set was stored after the model had loaded, so the instances have to be built again
    // before the limit of 3600 can cut the 7200.
    model.reload();
    EXPECT_EQ(model.findInstance(int32_t(first), june(10))->duration, 3600) << "capped by the tag set's time limit";
}

TEST_F(SchedulingModel, AutomaticEndWithNothingAfterRunsForTheLongestEnd)
{
    const Archive::ObjectId id = store(tagEvent(100, at(10, 8)));
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    EXPECT_EQ(model.findInstance(int32_t(id), june(10))->duration, ArchiveModel::kLongestAutomaticEnd);
}

TEST_F(SchedulingModel, AutomaticEndMeetingASameStartIsRemoved)
{
    // The automatic event would end where the other one starts, at 8:00, and so have no length. It
    // is dropped and the other instance remains.
    const Archive::ObjectId automatic = store(tagEvent(100, at(10, 8)));
    store(tagEvent(101, at(10, 8), 3 * 3600)); // after it in start order: longer duration
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    EXPECT_FALSE(model.hasInstancesOf(int32_t(automatic)));
    EXPECT_EQ(model.instanceCount(), 1u);
}

TEST_F(SchedulingModel, SceneEventsEndAtTheNextSceneOfTheirSpace)
{
    // Scenes 11 and 12 both divide to space 1, scene 21 to space 2. The end therefore passes over
    // 19:00 and falls at 20:00, two hours after the start.
    const Archive::ObjectId automatic = store(event(SchedulingEvent::SceneArray, 11, at(10, 18)));
    store(event(SchedulingEvent::SceneArray, 21, at(10, 19), 60)); // space 2
    store(event(SchedulingEvent::SceneArray, 12, at(10, 20), 60)); // space 1
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    EXPECT_EQ(model.findInstance(int32_t(automatic), june(10))->duration, 2 * 3600);
}

TEST_F(SchedulingModel, DayOrNightGapsGetTheDefaultTag)
{
    storeDayNightSet(3, {100, 101});
    store(tagEvent(101, at(10, 8), 4 * 3600));
    store(tagEvent(101, at(10, 14), 4 * 3600));
    // This event ends at 10:00, but the first one runs until 12:00. A gap has to be measured from
    // the latest end so far, or it would wrongly start at 10:00.
    store(tagEvent(101, at(10, 9), 3600)); // inside the first: no gap of its own
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    // Generated instances have no stored event, so they are found under the tag set's id plus
    // GeneratedIdBase.
    const auto generated = model.instancesOf(3 + ZelvoSchedulingModel::GeneratedIdBase);
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_EQ(generated[0].get().start, at(10, 12));
    EXPECT_EQ(generated[0].get().duration, 2 * 3600);
    EXPECT_FALSE(generated[0].get().isEventOccurrence);
}

TEST_F(SchedulingModel, OverlappingTagEventsLeaveNoGap)
{
    storeDayNightSet(3, {100});
    store(tagEvent(100, at(10, 8), 4 * 3600));
    // Runs from 11:00 to 13:00 and so overlaps the first event, which ends at 12:00; nothing is
    // left to fill between them.
    store(tagEvent(100, at(10, 11), 2 * 3600));
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    EXPECT_FALSE(model.hasInstancesOf(3 + ZelvoSchedulingModel::GeneratedIdBase));
}

TEST_F(SchedulingModel, EarlierOccurrenceStillRunningIsLoaded)
{
    // Yesterday's 22:00 occurrence runs into today through its automatic end.
    SchedulingEvent e = tagEvent(100, at(1, 22));
    // The first Sunday is 2 June, a day before the range. The model has to look back beyond the
    // first day of the range to find it.
    e.rule.setWeeklyDays(Sunday);
    const Archive::ObjectId id = store(e); // 1 June 2024 is a Saturday
    TestModel model(m_calculator);
    model.setDateRange(june(3), june(3));
    const auto instances = model.instancesOf(int32_t(id));
    // Must stop the test when the list is empty, because back() below needs an element.
    ASSERT_FALSE(instances.empty());
    EXPECT_EQ(instances.back().get().seriesDate, june(2));
}

// A version of a stored event as a change list carries it (copies belong to no array).
Archive::ConstObjectPtr<Event> handle(const SchedulingEvent& e, Archive::ObjectId id)
{
    auto* copy = new SchedulingEvent(e);
    // The id is set by hand so that the copy reports the id of the event it stands for.
    copy->setObjectId(id);
    return Archive::ObjectPtr<SchedulingEvent>::fromNewObject(copy);
}

TEST_F(SchedulingModel, ChangeSetsSortIntoAddedRemovedAndChanged)
{
    SchedulingEvent e = tagEvent(100, at(10, 8), 60);
    Archive::ArrayChangeSet changes;
    // Here the new version comes before the old one: with the second empty the entry is an
    // addition, with the first empty a removal. The pairs in EventChanges::changed run the other
    // way, old before new.
    changes.insert({1, handle(e, 1), {}});
    changes.insert({2, {}, handle(e, 2)});
    changes.insert({3, handle(e, 3), handle(e, 3)});
    // A tag set is not an event, so this entry must appear in none of the three lists.
    changes.insert({4, Archive::ObjectPtr<DayNightTagSet>::fromNewObject(new DayNightTagSet()), {}});
    const EventChanges sorted = EventChanges::fromChangeSet(changes);
    ASSERT_EQ(sorted.added.size(), 1u);
    EXPECT_EQ(sorted.added[0]->objectId(), 1u);
    EXPECT_EQ(sorted.removed, (std::vector<int32_t>{2}));
    ASSERT_EQ(sorted.changed.size(), 1u);
    EXPECT_EQ(sorted.changed[0].second->objectId(), 3u);
}

TEST_F(SchedulingModel, ChangesOfTimingRebuildAndOtherChangesOnlyNotify)
{
    SchedulingEvent e = tagEvent(100, at(10, 8), 60);
    e.rule.setType(RecurrenceType::Daily);
    e.recurrenceEnd.setCount(3);
    const Archive::ObjectId id = store(e);
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(20));
    EXPECT_EQ(model.instancesOf(int32_t(id)).size(), 3u);

    int changed = 0;
    int objects = 0;
    QObject::connect(&model, &AbstractModel::scheduleChanged, [&] { ++changed; });
    QObject::connect(&model, &AbstractModel::scheduleObjectsChanged, [&] { ++objects; });

    // Only the count changes: a change of timing.
    SchedulingEvent longer = e;
    // Nothing is stored here: the database still holds a count of 3, so the five instances can
    // come only from the new version in the change list. The range to 20 June has room for them,
    // 10 to 14 June.
    longer.recurrenceEnd.setCount(5);
    EventChanges counted;
    counted.changed.emplace_back(handle(e, id), handle(longer, id));
    model.processEventChanges(counted);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(model.instancesOf(int32_t(id)).size(), 5u);

    // Only recurring annually changes: a change of timing too.
    SchedulingEvent annual = longer;
    annual.recurAnnually = true;
    EventChanges yearly;
    yearly.changed.emplace_back(handle(longer, id), handle(annual, id));
    model.processEventChanges(yearly);
    EXPECT_EQ(changed, 2);

    // The target only: no signal unless the subclass calls it an object change.
    SchedulingEvent retargeted = annual;
    retargeted.targetObjectId = 101;
    EventChanges target;
    target.changed.emplace_back(handle(annual, id), handle(retargeted, id));
    model.processEventChanges(target);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(objects, 0);
    model.objectOnly = true;
    // The same list is sent again, so the flag alone makes the difference. The final count of 3
    // after the removal shows that this call did not raise scheduleChanged as well.
    model.processEventChanges(target);
    EXPECT_EQ(objects, 1);

    EventChanges removal;
    removal.removed.push_back(int32_t(id));
    model.processEventChanges(removal);
    EXPECT_FALSE(model.hasInstancesOf(int32_t(id)));
    EXPECT_EQ(changed, 3);
}

TEST_F(SchedulingModel, OnlyAChangedSiteReloadsTheInstances)
{
    store(tagEvent(100, at(10, 8), 60));
    TestModel model(m_calculator);
    model.setDateRange(june(10), june(10));
    int changed = 0;
    QObject::connect(&model, &AbstractModel::scheduleChanged, [&] { ++changed; });

    // Builds project properties that differ in latitude and name alone, so each signal below
    // changes exactly one of the two.
    const auto version = [](uint8_t degrees, const QString& name) {
        auto* properties = new ProjectProperties();
        properties->location.latitude = GeoCoord{0, degrees, 0, 0};
        properties->location.longitude = GeoCoord{0, 0, 0, 0};
        properties->name = name;
        return Archive::ConstObjectPtr<Archive::ObjectBase>(Archive::ObjectPtr<ProjectProperties>::fromNewObject(properties));
    };
    model.onProjectPropertiesChanged(
        Archive::ObjectChangeSignal(m_scratch.id(), 0, 0, version(51, "b"), version(51, "a")));
    EXPECT_EQ(changed, 0) << "a new name leaves astronomical times as they are";
    model.onProjectPropertiesChanged(
        Archive::ObjectChangeSignal(m_scratch.id(), 0, 0, version(52, "a"), version(51, "a")));
    EXPECT_EQ(changed, 1);
    // Reloading replaces the instances; if it added to them, there would be two.
    EXPECT_EQ(model.instanceCount(), 1u);
}

} // namespace scheduling_model_test
