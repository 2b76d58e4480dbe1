/*
 * Drives the schedule engine through chosen dates and times and checks which tags and scenes it
 * switches. A test stores tag sets and events in a scratch project, builds an engine on recording
 * targets, calls loadProject and then steps the time with at(). The targets keep their calls as
 * text, which take() hands over and clears, so each comparison covers only what happened since the
 * last one. Log lines are captured as well, because they show whether a step recalculated the day
 * or only moved within it. Later tests cover changes to the project, suppression, the moon caches
 * and stopping background work.
 */
#include <QtCore/QCoreApplication>
#include <atomic>
#include <memory>
#include <string>


#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "os/log_dispatch.h"
#include "project/project_properties.h"
#include "schedule/schedule_engine.h"
#include "interactions/engine_endpoints.h"
#include "interactions/interaction_property_registry.h"
#include "playback/interaction_registry.h"
#include "scratch_project_database.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/lunar_events.h"
#include "util/scheduling_event.h"

namespace schedule_engine_test {

using Zelvo::SchedulingEvent;

// Tags 100-199 are in tag set 3, tags 200-299 in tag set 45 (beyond the slots); scene n
// is in space n / 10.
class Lookup : public SchedulePlaybackModel::Lookup
{
public:
    int32_t tagSetOfTag(int32_t tagId) const override
    {
        if (tagId >= 100 && tagId < 200)
            return 3;
        if (tagId >= 200 && tagId < 300)
            return 45;
        // Stands for a tag that belongs to no set, such as 555 below.
        return -1;
    }
    // Integer division: scene 11 is in space 1 and scene 310 in space 31.
    int32_t spaceOfScene(int32_t sceneId) const override { return sceneId / 10; }
};

// Writes every call down in order as one string, so a test can compare whole sequences. The
// priority of tags and the restart flag of scenes are checked on the spot, since they do not
// appear in the text.
class RecordingTargets : public ScheduleEngine::Targets
{
public:
    void activateTag(int32_t tagId, int32_t priority, int64_t) override
    {
        EXPECT_EQ(priority, ScheduleEngine::SchedulePriority);
        calls.push_back("tag " + std::to_string(tagId));
    }
    void startScene(int32_t sceneId, int32_t, bool restart, int64_t) override
    {
        EXPECT_TRUE(restart);
        calls.push_back("start " + std::to_string(sceneId));
    }
    void releaseScene(int32_t sceneId, int32_t, int64_t) override { calls.push_back("release " + std::to_string(sceneId)); }

    // Swapping with an empty vector returns the calls and clears the record in one step. Tests
    // also call it just to drop what the set-up steps caused.
    std::vector<std::string> take()
    {
        std::vector<std::string> result;
        result.swap(calls);
        return result;
    }
    std::vector<std::string> calls;
};

// Collects the schedule's log lines.
class LogCapture
{
public:
    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }
    bool contains(const std::string& text) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::vector<std::string> lines;
    std::vector<int32_t> levels;

private:
    LogSink sink() { return LogSink{&LogCapture::receive, this}; }
    // Static because the sink takes a plain function pointer; self carries the object. Text and
    // level are added together, so equal indices belong to one message until a test clears only
    // the lines.
    static void receive(int32_t level, int64_t, const char* text, void* self)
    {
        static_cast<LogCapture*>(self)->lines.emplace_back(text);
        static_cast<LogCapture*>(self)->levels.push_back(level);
    }
};

// Counts the posted suppressed-state events.
class SuppressedEvents : public QObject
{
public:
    // Installed on the application object, it sees events for other receivers too. Returning true
    // stops the counted event from being delivered, anything else passes through.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == PlaybackAPI::ScheduleSuppressedChangeEvent::eventType()) {
            states.push_back(static_cast<PlaybackAPI::ScheduleSuppressedChangeEvent*>(event)->suppressed());
            return true;
        }
        return false;
    }
    std::vector<bool> states;
};

// Each test gets its own fixture, and with it a fresh project, registry and record of calls. The
// engines are local to the test bodies and hold the targets, lookup and calculator by reference,
// so they are gone before these members are destroyed.
class ScheduleEngineTest : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        // A fixed place at 51 degrees on the zero meridian with no offset from UTC keeps the
        // expected times independent of the machine's own settings.
        m_calculator.setLocation(GeoCoord{0, 51, 0, 0}, GeoCoord{0, 0, 0, 0}, TimeZoneRule(0, DstRule{}, DstRule{}));
    }

    // The order of the tags matters: a DayNightTagSet uses its first tag as the default, so {150,
    // 100, 101} falls back to 150.
    template <class Set = DayNightTagSet>
    void storeTagSet(Archive::ObjectId id, std::vector<Archive::ObjectId> tags)
    {
        Archive::EditContext context;
        auto* set = new Set();
        set->tags = std::move(tags);
        addNewObject(id, set);
        context.commit();
    }

    // The event repeats daily from the given date, so tests that step to 2 May still find it. The
    // duration is in seconds. The id starts as INVALID_OBJECT, is filled in by Archive::add and is
    // returned for tests that ask about the event later.
    Archive::ObjectId storeEvent(uint32_t array, uint32_t target, const QTime& start, int64_t duration,
                                 const QDate& date = QDate(2024, 5, 1))
    {
        SchedulingEvent e;
        e.baseExtent.setStartDate(date);
        e.baseExtent.setStartTime(start);
        e.baseExtent.setDuration(duration);
        e.rule.setType(Scheduling::RecurrenceType::Daily);
        e.targetArrayId = array;
        e.targetObjectId = target;
        Archive::EditContext context;
        auto object = Archive::ObjectPtr<SchedulingEvent>::fromNewObject(new SchedulingEvent(e));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(SchedulingEvent::ARRAY_ID, id, object, m_scratch.id());
        context.commit();
        return id;
    }

    Archive::ObjectId tagEvent(uint32_t tag, int fromHour, int toHour)
    {
        return storeEvent(SchedulingEvent::TagArray, tag, QTime(fromHour, 0), (toHour - fromHour) * 3600);
    }

    // All steps lie in May 2024, so a test only names the day and the time. The engine gets its
    // time from here and not from the clock.
    void at(ScheduleEngine& engine, int day, int hour, int minute = 0)
    {
        engine.setDateTime(QDate(2024, 5, day), QTime(hour, minute), 0);
    }

    using Calls = std::vector<std::string>;

    AstronomicalEventCalculator m_calculator;
    Lookup m_lookup;
    RecordingTargets m_targets;
    InteractionRegistry m_registry;
};

TEST_F(ScheduleEngineTest, FirstTimeRecalculatesTheDayAndReplaysTheMorning)
{
    storeTagSet(3, {150, 100, 101});
    tagEvent(100, 8, 12);
    tagEvent(101, 6, 7);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    LogCapture log;
    at(engine, 1, 10, 30);
    EXPECT_TRUE(log.contains("[schedule] Recalculate from 2024/05/01 00:00:00 to 2024/05/02 00:00:00"));
    EXPECT_EQ(engine.windowStart(), QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC));
    // Only the state at 10:30 is passed on: tag 101, which ran from 6 to 7, and the default in
    // between are replayed without reaching the targets.
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"})) << "what runs at 10:30";
    EXPECT_EQ(engine.tagSetSlot(3).currentTag, 100);
}

TEST_F(ScheduleEngineTest, TheLatestStartedEventWinsAndTheDefaultReturns)
{
    storeTagSet(3, {150, 100, 101});
    tagEvent(100, 8, 12);
    tagEvent(101, 10, 11);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    Calls calls;
    for (int hour : {7, 8, 10, 11, 12}) {
        at(engine, 1, hour);
        for (const std::string& call : m_targets.take())
            calls.push_back(std::to_string(hour) + ": " + call);
    }
    // Nothing is called at 7, since no event has run yet and the default is not activated by
    // itself. At 11 tag 101 ends and the still running tag 100 takes over again; only when that
    // ends at 12 does the default 150 follow.
    EXPECT_EQ(calls, (Calls{"8: tag 100", "10: tag 101", "11: tag 100", "12: tag 150"}));
}

TEST_F(ScheduleEngineTest, AnEndBeforeAStartOfTheSameTagAtOneInstant)
{
    storeTagSet(3, {150, 100});
    tagEvent(100, 8, 10);
    tagEvent(100, 10, 12);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 9);
    // Drops the activation from 9:00, so the next comparison shows only what 10:00 causes.
    m_targets.take();
    at(engine, 1, 10);
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"})) << "the fresh entry activates the tag again";
    // The end has to be handled before the start. In the other order the end of the first event
    // could take away the entry that the second one has just added.
    EXPECT_EQ(engine.tagSetSlot(3).entries.size(), 1u);
}

TEST_F(ScheduleEngineTest, WithoutADefaultTagTheLastTagStays)
{
    // This kind of set has no default, so 100 is an ordinary tag here although it comes first.
    storeTagSet<TwentyFourHourRhythmTagSet>(3, {100, 101});
    tagEvent(101, 8, 9);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 8);
    at(engine, 1, 9);
    EXPECT_EQ(m_targets.take(), (Calls{"tag 101"}));
    // The slot forgets its tag when the event ends, but the targets get no call, so what was
    // activated last stays in effect.
    EXPECT_EQ(engine.tagSetSlot(3).currentTag, -1);
}

TEST_F(ScheduleEngineTest, ScenesStartAndAreReleased)
{
    storeEvent(SchedulingEvent::SceneArray, 11, QTime(18, 0), 3600);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 18);
    at(engine, 1, 19);
    // Unlike a tag, a scene has no default to return to; its end is passed on as a release.
    EXPECT_EQ(m_targets.take(), (Calls{"start 11", "release 11"}));
}

TEST_F(ScheduleEngineTest, TheWindowEndStaysInTheWindowAndTheNextDayRecalculates)
{
    storeTagSet(3, {150, 100});
    // The two hours from 22:00 end exactly at midnight, on the edge between two windows.
    storeEvent(SchedulingEvent::TagArray, 100, QTime(22, 0), 2 * 3600);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 23);
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"}));
    LogCapture log;
    // The window includes its end, so the end of the event is still applied from the old window.
    // If midnight already belonged to the next day, the recalculation would come first and the
    // return to 150 could be lost.
    at(engine, 2, 0);
    EXPECT_FALSE(log.contains("Recalculate")) << "midnight is the window's own end";
    EXPECT_EQ(m_targets.take(), (Calls{"tag 150"}));
    at(engine, 2, 0, 1);
    EXPECT_TRUE(log.contains("[schedule] Recalculate from 2024/05/02 00:00:00 to 2024/05/03 00:00:00"));
}

TEST_F(ScheduleEngineTest, JumpsBackReplayWithinTheDayAndRecalculateAcrossDays)
{
    storeTagSet(3, {150, 100, 101});
    tagEvent(100, 8, 9);
    tagEvent(101, 10, 11);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 2, 10, 30);
    m_targets.take();
    LogCapture log;
    // Still inside the window of 2 May, so the actions are kept and only the state is reset and
    // replayed up to 8:30, where tag 100 runs.
    at(engine, 2, 8, 30);
    EXPECT_TRUE(log.contains("[schedule] Time jumped back from (2024/05/02 10:30:00) to (2024/05/02 08:30:00) - resetting state"));
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"}));
    log.lines.clear();
    // An earlier day lies outside the window. It is recalculated like any new day, without the
    // message about a jump, and tag 101 is running at 10:30 there too.
    at(engine, 1, 10, 30);
    EXPECT_FALSE(log.contains("jumped back"));
    EXPECT_TRUE(log.contains("Recalculate"));
    EXPECT_EQ(m_targets.take(), (Calls{"tag 101"}));
}

TEST_F(ScheduleEngineTest, SuppressedScheduleCatchesUpWithTheFinalState)
{
    storeTagSet(3, {150, 100, 101});
    tagEvent(100, 11, 12);
    tagEvent(101, 13, 15);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    // Needed before suppressSink() and suppressSource() are used further down, since the endpoints
    // exist only between this call and their removal.
    engine.createInteractionEndpoints(m_registry);
    SuppressedEvents events;
    // Only this test's events count, not those other tests left in the queue.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(),
                                         PlaybackAPI::ScheduleSuppressedChangeEvent::eventType());
    QCoreApplication::instance()->installEventFilter(&events);
    at(engine, 1, 10);
    // Created after the first step, so the message about recalculating stays out and the lines can
    // be compared as a whole.
    LogCapture log;
    engine.setSuppressed(true, 0);
    // Category 5, severity 2, as the log dispatch numbers them.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Schedule is off\n"}));
    EXPECT_EQ(log.levels, (std::vector<int32_t>{5 * 8 + 2 + 130}));
    EXPECT_TRUE(engine.isSuppressed());
    QStringList description;
    EXPECT_EQ(engine.suppressSink()->currentValue(description), InteractionValue::onOff(true));
    EXPECT_EQ(description, QStringList{QStringLiteral("Schedule is off.")});
    for (int hour = 11; hour <= 14; ++hour)
        at(engine, 1, hour);
    EXPECT_TRUE(m_targets.take().empty()) << "nothing is applied while off";
    engine.setSuppressed(false, 0);
    // Tag 100 came and went while the schedule was off and is never activated. Only tag 101, which
    // runs from 13 to 15, is still due at 14:00.
    EXPECT_EQ(m_targets.take(), (Calls{"tag 101"}));
    engine.setSuppressed(false, 0);
    // The state changes are posted and not sent directly, so they reach the filter only when the
    // queue is worked off. This has to happen before the filter is removed.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&events);
    EXPECT_EQ(events.states, (std::vector<bool>{true, false})) << "the same value again posts nothing";
    // Off and on again before the next frame: the source delivers the last value once.
    ASSERT_TRUE(engine.suppressSource()->hasChanged());
    QStringList explanation;
    EXPECT_EQ(engine.suppressSource()->takeValue(explanation), InteractionValue::onOff(false));
    EXPECT_EQ(explanation, QStringList{QStringLiteral("Schedule was turned on.")});
    // Taking the value clears the change, so the same state is not delivered a second time.
    EXPECT_FALSE(engine.suppressSource()->hasChanged());
    engine.removeInteractionEndpoints(m_registry);
}

TEST_F(ScheduleEngineTest, TheSuppressEndpointsLiveFromLoadToUnloadAndSwitchTheSchedule)
{
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    engine.createInteractionEndpoints(m_registry);
    const InteractionPropertyKey key(LombaIntegration::suppressSchedulePropertyId, 19, 0);
    // Source and sink are registered under the same key, and the registry hands out the engine's
    // own objects.
    ASSERT_EQ(m_registry.findSource(key), engine.suppressSource());
    ASSERT_EQ(m_registry.findSink(key), engine.suppressSink());
    EXPECT_FALSE(engine.suppressSource()->hasChanged()) << "nothing is delivered before the first change";

    // Used only up to removeInteractionEndpoints, which takes the endpoints away again.
    SuppressScheduleSink& sink = *engine.suppressSink();
    LogCapture log;
    QStringList explanation{QStringLiteral("Before.")};
    // An empty value adds nothing to the explanation either: the next message still begins with
    // the unchanged "Before."
    sink.apply(InteractionValue(), explanation);
    EXPECT_TRUE(log.lines.empty()) << "none is ignored silently";
    sink.apply(InteractionValue::objectId(3), explanation);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Before. Unexpected value type for Suppress Schedule.\n"}));
    EXPECT_FALSE(engine.isSuppressed());
    log.lines.clear();
    sink.apply(InteractionValue::onOff(true), explanation);
    EXPECT_TRUE(engine.isSuppressed());
    // The sink's sentence is written before the schedule logs its own line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Turning schedule off.\n", "Schedule is off\n"}));
    EXPECT_TRUE(engine.suppressSource()->hasChanged());

    engine.removeInteractionEndpoints(m_registry);
    EXPECT_EQ(engine.suppressSource(), nullptr);
    EXPECT_TRUE(m_registry.sources().empty());
    EXPECT_TRUE(m_registry.sinks().empty());
    engine.unloadProject();
    // Unloading turns the schedule back on, so a project opened later does not start suppressed.
    EXPECT_FALSE(engine.isSuppressed());
    // The change made above was posted but never delivered. Left in the queue, it would reach
    // whichever test works off events next.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), PlaybackAPI::ScheduleSuppressedChangeEvent::eventType());
}

TEST_F(ScheduleEngineTest, SlotsOutsideTheTablesAreIgnored)
{
    tagEvent(200, 8, 9); // its tag maps to set 45, beyond the 40 tag-set slots
    storeEvent(SchedulingEvent::SceneArray, 310, QTime(8, 0), 3600); // space 31 of 30
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 8, 30);
    // Both events are dropped when the day is worked out, before an action exists that could index
    // past the slots.
    EXPECT_TRUE(engine.actions().empty());
    EXPECT_TRUE(m_targets.take().empty());

    Archive::ArrayChangeSet changes;
    auto* beyond = new DayNightTagSet();
    beyond->setObjectId(45);
    // The fields are the id, the new object and the old one; with an empty old object this is an
    // added set. Set 45, space 31 and space -1 must all be turned away before they are used as an
    // index.
    changes.insert(Archive::ArrayObjectChange{45, Archive::ObjectPtr<DayNightTagSet>::fromNewObject(beyond), {}});
    engine.processTagSetChanges(changes);
    engine.processSpaceChanges({31, -1});
    engine.processSceneChanges({{310, 31}});
}

TEST_F(ScheduleEngineTest, RemovedSpacesAndScenesStopBeingCurrent)
{
    storeEvent(SchedulingEvent::SceneArray, 11, QTime(8, 0), 3600);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 8, 30);
    EXPECT_EQ(engine.spaceSlot(1).currentScene, 11);
    // Each pair is a scene and its space. Only the current scene is cleared: the entry of the
    // running event stays until the space itself is reported as changed.
    engine.processSceneChanges({{11, 1}});
    EXPECT_EQ(engine.spaceSlot(1).currentScene, -1);
    EXPECT_EQ(engine.spaceSlot(1).entries.size(), 1u);
    engine.processSpaceChanges({1});
    EXPECT_TRUE(engine.spaceSlot(1).entries.empty());
}

TEST_F(ScheduleEngineTest, ResetForgetsTheWindowWithoutCallingTheTagEngine)
{
    storeTagSet(3, {150, 100});
    tagEvent(100, 8, 12);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 9);
    m_targets.take();
    engine.reset();
    EXPECT_FALSE(engine.windowStart().isValid());
    EXPECT_EQ(engine.tagSetSlot(3).currentTag, -1);
    // The default comes from the project and not from the passing of time, so it survives the
    // reset while the current tag does not.
    EXPECT_EQ(engine.tagSetSlot(3).defaultTag, 150);
    EXPECT_TRUE(m_targets.take().empty());
    // The same time as before counts as a first step again, because there is no window left. The
    // day is recalculated and tag 100 is activated anew.
    at(engine, 1, 9);
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"}));
}

TEST_F(ScheduleEngineTest, ScheduleChangesReprocessTheDay)
{
    storeTagSet(3, {150, 100, 101});
    tagEvent(100, 8, 12);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 9);
    m_targets.take();
    tagEvent(101, 8, 10);
    // Takes effect at the time of the last step, 9:00, without another call to at().
    engine.processScheduleChanges(0);
    // Both start at 08:00; the later in sort order (tag 101) is on top.
    EXPECT_EQ(m_targets.take(), (Calls{"tag 101"}));
}

TEST_F(ScheduleEngineTest, TagSetChangesFollowDefaultsAndEnabling)
{
    storeTagSet(3, {150, 100});
    tagEvent(100, 8, 12);
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    at(engine, 1, 9);
    m_targets.take();

    // The version in the project serves as the old object in all three changes. The new versions
    // are only handed to the engine and never stored, so the project keeps {150, 100} throughout.
    const auto stored = Archive::get<TagSet>(3);
    auto* renamedDefault = new DayNightTagSet();
    renamedDefault->setObjectId(3);
    renamedDefault->tags = {160, 100};
    Archive::ArrayChangeSet defaults;
    defaults.insert({3, Archive::ObjectPtr<DayNightTagSet>::fromNewObject(renamedDefault), stored});
    LogCapture log;
    engine.processTagSetChanges(defaults);
    EXPECT_EQ(engine.tagSetSlot(3).defaultTag, 160);
    EXPECT_FALSE(log.contains("Recalculate")) << "the enabled flag did not change";

    auto* disabled = new DayNightTagSet();
    disabled->setObjectId(3);
    disabled->tags = {160, 100};
    // Changing this flag can add or remove actions for the whole day, so the day is worked out
    // again. The targets are left alone until the next step, which is why take() is empty directly
    // afterwards.
    disabled->enabled = false;
    Archive::ArrayChangeSet enabling;
    enabling.insert({3, Archive::ObjectPtr<DayNightTagSet>::fromNewObject(disabled), stored});
    engine.processTagSetChanges(enabling);
    EXPECT_TRUE(log.contains("Recalculate")) << "recalculated without an update";
    EXPECT_TRUE(m_targets.take().empty());
    at(engine, 1, 9, 1);
    EXPECT_EQ(m_targets.take(), (Calls{"tag 100"})) << "the next step replays the day";

    Archive::ArrayChangeSet removal;
    // An empty new object means the set was removed. Its slot then goes back to no default, no
    // current tag and no entries.
    removal.insert({3, {}, stored});
    engine.processTagSetChanges(removal);
    EXPECT_EQ(engine.tagSetSlot(3).defaultTag, -1);
    EXPECT_EQ(engine.tagSetSlot(3).currentTag, -1);
    EXPECT_TRUE(engine.tagSetSlot(3).entries.empty());
}

TEST_F(ScheduleEngineTest, ThePlaybackModelIgnoresTagsOfNoTagSet)
{
    const Archive::ObjectId kept = tagEvent(100, 8, 9);
    const Archive::ObjectId ignored = tagEvent(555, 9, 10); // in no tag set
    SchedulePlaybackModel model(m_calculator, m_lookup);
    // Both ends count, so giving the same date twice covers that one day.
    model.setDateRange(QDate(2024, 5, 1), QDate(2024, 5, 1));
    EXPECT_TRUE(model.hasInstancesOf(int32_t(kept)));
    EXPECT_FALSE(model.hasInstancesOf(int32_t(ignored)));
}

// Moonrise and moonset follow the project's site, and the moon's caches the schedule's
// day, filled once for that day.
TEST_F(ScheduleEngineTest, TheMoonFollowsTheProjectsSiteAndTheScheduleDay)
{
    // The caches belong to the process and not to the engine. They are cleared here and at the end
    // so that neither this test nor a later one works with values left by another.
    Astro::clearLunarCaches();
    {
        // The block commits the site before loadProject, which passes it on to the moon's
        // formulae: 48 + 51 / 60 = 48.85 and 2 + 21 / 60 = 2.35 degrees.
        Archive::EditContext context;
        auto* properties = new ProjectProperties();
        properties->location.latitude = GeoCoord{0, 48, 51, 0};  // 48° 51' N
        properties->location.longitude = GeoCoord{0, 2, 21, 0};  // 2° 21' E
        addNewObject(ProjectProperties::OBJECT_ID, properties);
        context.commit();
    }
    ScheduleEngine engine(m_targets, m_lookup, m_calculator);
    engine.loadProject();
    EXPECT_NEAR(Astro::lunarSite().latitude, 48.85, 1e-9);
    EXPECT_NEAR(Astro::lunarSite().longitude, -2.35, 1e-9) << "east is negative in the moon's formulae";

    at(engine, 1, 10);
    // The caches are filled off the playback thread.
    engine.waitForTasks();
    // The pair holds the event of the day before and that of the day itself, in this order.
    // Reading it before waitForTasks could find the caches not yet filled.
    const auto [yesterday, today] = Astro::cachedLunarEventPair(Astro::Moonrise);
    ASSERT_TRUE(today.isValid());
    EXPECT_TRUE(yesterday.isValid());
    EXPECT_TRUE(Astro::cachedLunarEventPair(Astro::FullMoon).second.isValid());
    // The return value tells whether anything had to be worked out, so false means the caches
    // already hold 1 May.
    EXPECT_FALSE(Astro::refreshLunarCaches(QDate(2024, 5, 1))) << "the schedule filled the day already";
    at(engine, 2, 10);
    engine.waitForTasks();
    EXPECT_NE(Astro::cachedLunarEventPair(Astro::Moonrise).first, yesterday) << "the next day moved the caches";
    engine.unloadProject();
    Astro::clearLunarCaches();
}

// Stopping the engine ends the moon refresh it started: reset, unload and destruction each
// return only once the running refresh has ended, and drop the ones not started yet, so
// nothing a refresh reads can go while it still runs.
TEST_F(ScheduleEngineTest, StoppingTheEngineEndsTheRefreshesItStarted)
{
    for (const std::string stop : {"reset", "unload", "destroy"}) {
        SCOPED_TRACE(stop);
        // Declared before the engine and so destroyed after it. The refresh refers to both
        // counters and may still be running when the engine goes away.
        std::atomic<int> started{0};
        std::atomic<int> ended{0};
        auto engine = std::make_unique<ScheduleEngine>(m_targets, m_lookup, m_calculator);
        // Runs until the engine stops; the stop flag is the only thing that lets it end.
        engine->setLunarRefresh([&](const QDate&, const std::atomic<bool>& stopping) {
            started.fetch_add(1);
            started.notify_all();
            stopping.wait(false);
            ended.fetch_add(1);
        });
        engine->loadProject();
        at(*engine, 1, 10);
        // Waits until the first refresh is really running. Without it, the stop could come so
        // early that the refresh is dropped unstarted and both counters stay at 0.
        started.wait(0);
        at(*engine, 3, 10); // another day: queued behind the running refresh
        EXPECT_EQ(ended.load(), 0);

        if (stop == "reset")
            engine->reset();
        else if (stop == "unload")
            engine->unloadProject();
        else
            engine.reset();
        EXPECT_EQ(ended.load(), 1) << "the running refresh ended before the stop returned";
        EXPECT_EQ(started.load(), 1) << "the queued one never starts";
        // After "destroy" there is no engine left to go on with; the other two ways leave it
        // usable.
        if (engine) {
            // Stopped, the engine starts the next day's refresh as before.
            at(*engine, 5, 10);
            // Returns once the counter has moved on from 1, which means the second refresh has
            // begun. stopTasks then ends it in the same way and waits for it, so ended is 2 at
            // once.
            started.wait(1);
            engine->stopTasks();
            EXPECT_EQ(ended.load(), 2);
        }
    }
}

} // namespace schedule_engine_test
