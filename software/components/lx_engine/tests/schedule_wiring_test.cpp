/*
 * Drives a PlaybackEngine through project loads, commands and archive changes and checks what
 * reaches its schedule engine. The fixture gives the engine a tag engine that records activations
 * and scene requests, and a project reader that computes a scene's space from its id. Tests store
 * objects in the scratch database, load the project, set the simulated time and then read the
 * recordings or the schedule's slots. Without start() the work is done synchronously on the test's
 * thread; tests that call start() poll until the playback thread has acted.
 */
#include <memory>
#include <mutex>

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/change_signal.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "engine_test_support.h"
#include "os/log_dispatch.h"
#include "playback/interaction_registry.h"
#include "playback/playback_engine.h"
#include "project/project_properties.h"
#include "schedule/schedule_engine.h"
#include "scratch_project_database.h"
#include "tags/tag_set_kinds.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace schedule_wiring_test {

using Zelvo::SchedulingEvent;

// Tags 100-199 are in tag set 3; scheduled scene requests are recorded.
class ScheduledTagEngine : public engine_test::RecordingTagEngine
{
public:
    // Any tag outside the range answers -1, no set. Tests store their tag set under id 3 so that
    // the stored set and this answer agree.
    int32_t tagSetOf(uint32_t tagId) const override { return tagId >= 100 && tagId < 200 ? 3 : -1; }
    // The prefix keeps the force flag visible: a forced request for scene 24 is recorded as "start
    // 24", an unforced one as "start? 24". The other arguments are dropped.
    void requestScene(uint32_t sceneId, int32_t, bool force, int64_t) override
    {
        requests.push_back((force ? "start " : "start? ") + std::to_string(sceneId));
    }
    void releaseRequestedScene(uint32_t sceneId, int32_t, int64_t) override
    {
        requests.push_back("release " + std::to_string(sceneId));
    }
    // Kept in call order and not cleared by the fixture, so a comparison covers everything since
    // SetUp().
    std::vector<std::string> requests;
};

// Scene n lies in space n / 10, for stored and removed scenes alike.
class SceneSpaces : public engine_test::TableReader
{
public:
    // Uses nothing but the object's id, so an object of another class can play the scene. Integer
    // division puts scene 24 in space 2.
    int32_t spaceOfSceneObject(const Archive::ObjectBase& scene) const override
    {
        return static_cast<int32_t>(scene.objectId() / 10);
    }
    int32_t spaceOfScene(int32_t sceneId) const override { return sceneId / 10; }
};

// The schedule's log lines, and whether each came from the engine's own thread.
class ThreadLog
{
public:
    // The sink carries this object's address, so the log must stay where it was built until the
    // destructor removes the sink. The mutex and the list already exist when the body runs, so a
    // line may arrive at once.
    explicit ThreadLog(const PlaybackEngine& engine) : m_engine(engine) { addLogSink(sink()); }
    ~ThreadLog() { removeLogSink(sink()); }
    // -1: the line never came; 1: it came on the playback thread; 0: on another.
    int cameOnPlaybackThread(const std::string& text) const
    {
        // Lines are added on whichever thread logs while the test's thread polls here.
        std::lock_guard lock(m_mutex);
        // The first line containing the text decides; later matches are not looked at.
        for (const auto& [line, onEngine] : m_lines) {
            if (line.find(text) != std::string::npos)
                return onEngine ? 1 : 0;
        }
        return -1;
    }

private:
    // Built afresh for both adding and removing, from the same function and the same self pointer,
    // so that both calls name the same sink.
    LogSink sink() { return LogSink{&ThreadLog::receive, this}; }
    static void receive(int32_t, int64_t, const char* text, void* self)
    {
        auto* log = static_cast<ThreadLog*>(self);
        std::lock_guard lock(log->m_mutex);
        // The thread has to be asked for here, within the delivering call; asked later, the answer
        // would be about the test's thread. The text is copied into a string, so the caller's
        // buffer need not last.
        log->m_lines.emplace_back(text, log->m_engine.isPlaybackThread());
    }
    // Held by reference: the engine must outlive the log.
    const PlaybackEngine& m_engine;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, bool>> m_lines;
};

// Owns an engine that is idle until a test calls start(). Until then execute() and the deliver()
// helper do their work before they return, so expectations can follow directly.
class ScheduleWiring : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    void SetUp() override
    {
        auto tags = std::make_unique<ScheduledTagEngine>();
        // The pointer is taken before the move, since the engine owns the tag engine from then on.
        m_tags = tags.get();
        m_engine.setTagEngine(std::move(tags));
        m_engine.setProjectReader(std::make_unique<SceneSpaces>());
    }
    void TearDown() override
    {
        // The thread is stopped first so that the unload does not run beside it. Both calls are
        // also made after tests that did not start the engine, have stopped it already or have
        // unloaded the project.
        m_engine.stop();
        m_engine.unloadProject();
    }

    // Commits before returning, so a load or a change signal that follows finds the object. The
    // default id serves objects whose id no test needs, such as events; tag sets and properties
    // pass a fixed one.
    template <class T>
    Archive::ObjectPtr<T> store(T* object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context;
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::add(Archive::arrayOf<T>(), id, handle, m_scratch.id());
        context.commit();
        return handle;
    }

    // Takes whole degrees; the remaining parts of both coordinates stay 0. The properties go under
    // their fixed object id.
    void storeSite(uint8_t latitude, uint8_t longitude)
    {
        auto* properties = new ProjectProperties();
        properties->location.latitude = GeoCoord{0, latitude, 0, 0};
        properties->location.longitude = GeoCoord{0, longitude, 0, 0};
        store(properties, ProjectProperties::OBJECT_ID);
    }

    // Repeats daily from 1 May 2024, the date that setDateTime() uses. The duration is in seconds,
    // so 8 to 12 gives 4 * 3600 = 14400; toHour must be the later hour of the same day.
    void storeTagEvent(uint32_t tag, int fromHour, int toHour)
    {
        auto* event = new SchedulingEvent();
        event->baseExtent.setStartDate(QDate(2024, 5, 1));
        event->baseExtent.setStartTime(QTime(fromHour, 0));
        event->baseExtent.setDuration((toHour - fromHour) * 3600);
        event->rule.setType(Scheduling::RecurrenceType::Daily);
        event->targetArrayId = SchedulingEvent::TagArray;
        event->targetObjectId = tag;
        store(event);
    }

    // Packs the Julian day and the milliseconds since midnight into the two halves of one
    // parameter: hour 9 becomes 32400000.
    void setDateTime(int hour)
    {
        PlaybackCommand command(PlaybackCommand::SetDateTime);
        command.setP0Halves(static_cast<int32_t>(QDate(2024, 5, 1).toJulianDay()), hour * 3600000);
        m_engine.execute(command);
    }

    // One change of an array, committed and released as the application does it.
    void deliver(int32_t arrayId, Archive::ArrayObjectChange change)
    {
        auto set = std::make_shared<Archive::ArrayChangeSet>();
        set->insert(std::move(change));
        // The order matters: the change is noted, the hold on it is released, and only then is it
        // processed, here on the calling thread.
        m_engine.noteArchiveChange(Archive::ArrayChangeSignal(m_scratch.id(), arrayId, set));
        m_engine.releaseHold();
        m_engine.processArchiveChanges();
    }

    // Reading empties the record, so each call returns only the activations since the previous
    // one.
    std::vector<uint32_t> activatedTags()
    {
        std::vector<uint32_t> tags;
        for (const auto& activation : m_tags->activations)
            tags.push_back(activation.tag);
        m_tags->activations.clear();
        return tags;
    }

    PlaybackEngine m_engine;
    // Not owned; valid as long as the engine keeps the tag engine it was given in SetUp().
    ScheduledTagEngine* m_tags = nullptr;
};

// The second load comes without an unload in between, so an endpoint left over from the first
// would raise a count to 2.
TEST_F(ScheduleWiring, TheLoadRegistersTheSuppressEndpointsAndTheUnloadWithdrawsThem)
{
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(m_engine.interactions().sources().size(), 1u);
    EXPECT_EQ(m_engine.interactions().sinks().size(), 1u);
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    EXPECT_EQ(m_engine.interactions().sources().size(), 1u) << "a second load replaces the pair";
    m_engine.unloadProject();
    EXPECT_TRUE(m_engine.interactions().sources().empty());
    EXPECT_TRUE(m_engine.interactions().sinks().empty());
}

TEST_F(ScheduleWiring, TheDateTimeCommandActivatesThroughTheTagEngine)
{
    auto* set = new DayNightTagSet();
    // The first tag of the set is its default, here 150.
    set->tags = {150, 100};
    store(set, 3);
    storeTagEvent(100, 8, 12);
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    setDateTime(9);
    EXPECT_EQ(activatedTags(), (std::vector<uint32_t>{100}));
    EXPECT_EQ(m_tags->activations.size(), 0u);
    // The event ends at 8:00 plus four hours, exactly this time, so the end is exclusive: at 12:00
    // the event no longer holds the set.
    setDateTime(12);
    EXPECT_EQ(activatedTags(), (std::vector<uint32_t>{150})) << "the set's default tag returns";
}

TEST_F(ScheduleWiring, ArchiveChangesReachTheSchedule)
{
    auto* set = new DayNightTagSet();
    set->tags = {150, 100, 101};
    // Kept because the change delivered below needs the previous version beside the new one.
    const Archive::ConstObjectPtr<Archive::ObjectBase> storedSet = store(set, 3);
    storeTagEvent(100, 8, 12);
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    setDateTime(9);
    // Drops the activation made at 9:00, so that the last expectation sees only what the changes
    // cause.
    activatedTags();

    // A tag set's new default tag.
    auto* renamed = new DayNightTagSet();
    // The new version is not stored, so its id has to be set by hand.
    renamed->setObjectId(3);
    renamed->tags = {160, 100, 101};
    // A change holds the object's id, its new version and its old version, in that order.
    deliver(46, {3, Archive::ObjectPtr<DayNightTagSet>::fromNewObject(renamed), storedSet});
    EXPECT_EQ(m_engine.scheduleEngine().tagSetSlot(3).defaultTag, 160);

    // A new event: the day is expanded again and the later start wins.
    storeTagEvent(101, 8, 10);
    // The change names no object, so the new event can only come from reading the stored events
    // again.
    deliver(52, {});
    // This also covers the change of the default tag: it activated nothing while the event for tag
    // 100 was running.
    EXPECT_EQ(activatedTags(), (std::vector<uint32_t>{101}));
}

TEST_F(ScheduleWiring, RemovedScenesAndSpacesLeaveTheirSlots)
{
    auto* event = new SchedulingEvent();
    event->baseExtent.setStartDate(QDate(2024, 5, 1));
    event->baseExtent.setStartTime(QTime(8, 0));
    event->baseExtent.setDuration(3600);
    event->rule.setType(Scheduling::RecurrenceType::Daily);
    event->targetArrayId = SchedulingEvent::SceneArray;
    // Scene 24 lies in space 2 by the rule of SceneSpaces, so slot 2 is the one to watch.
    event->targetObjectId = 24;
    store(event);
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    setDateTime(8);
    EXPECT_EQ(m_tags->requests, (std::vector<std::string>{"start 24"}));
    const ScheduleEngine& schedule = m_engine.scheduleEngine();
    EXPECT_EQ(schedule.spaceSlot(2).currentScene, 24);

    // The removed scene's space comes from its stored version, read by the project
    // reader; any object with the scene's id stands in for it here.
    auto* stand = new DayNightTagSet();
    stand->setObjectId(24);
    const Archive::ConstObjectPtr<Archive::ObjectBase> scene = Archive::ObjectPtr<DayNightTagSet>::fromNewObject(stand);
    // An empty new version marks a removal. The slot loses its current scene but keeps the event's
    // entry; only the removal of space 2 itself, delivered next, empties the entries.
    deliver(48, {24, {}, scene});
    EXPECT_EQ(schedule.spaceSlot(2).currentScene, -1);
    EXPECT_EQ(schedule.spaceSlot(2).entries.size(), 1u);
    deliver(45, {2, {}, scene});
    EXPECT_TRUE(schedule.spaceSlot(2).entries.empty());
}

TEST_F(ScheduleWiring, APropertiesChangeReachesTheScheduleOnThePlaybackThread)
{
    storeSite(52, 13);
    // On the heap: a mutex on the test's stack is never destroyed as far as the thread
    // sanitizer knows (std::mutex ends without a call), so in a whole-program run it took a
    // later test's mutex at the same stack address for this one, and the two tests' lock
    // orders for a cycle.
    const auto log = std::make_unique<ThreadLog>(m_engine);
    ASSERT_TRUE(m_engine.start());
    m_engine.projectPropertiesChanged(Archive::ObjectChangeSignal(m_scratch.id(), 0, 0, Archive::get(0, 0), {}));
    // Waits for the line from any thread, so that a line from the wrong one fails the next check
    // instead of running into the timeout.
    ASSERT_TRUE(engine_test::eventually(
        [&] { return log->cameOnPlaybackThread("[schedule] Process project properties archive changes") != -1; }));
    EXPECT_EQ(log->cameOnPlaybackThread("[schedule] Process project properties archive changes"), 1);
    // The calculator belongs to the playback thread's work, so it is read only after that has
    // ended; the log line alone does not show that the renewal is finished.
    m_engine.stop();
    // Longitude is in fixed point with 16 fractional bits: 13 degrees are 13 * 65536 = 851968.
    EXPECT_EQ(m_engine.calculator().longitude(), 13 * 65536) << "the site is renewed on the same thread";
}

TEST_F(ScheduleWiring, APropertiesChangeOnAStoppedEngineRunsAtOnce)
{
    storeSite(40, 5);
    // With no playback thread to hand the change to, the call does the work itself: the longitude
    // is there on return and the queue stays empty.
    m_engine.projectPropertiesChanged(Archive::ObjectChangeSignal(m_scratch.id(), 0, 0, Archive::get(0, 0), {}));
    EXPECT_EQ(m_engine.calculator().longitude(), 5 * 65536);
    EXPECT_EQ(m_engine.queuedCommandCount(), 0u);
}

TEST_F(ScheduleWiring, TheSuppressedFlagIsSetOnThePlaybackThreadAndReadOnAnyOther)
{
    m_engine.loadProject(QStringLiteral("/tmp/project"), false);
    ASSERT_TRUE(m_engine.start());
    PlaybackCommand command(PlaybackCommand::SetScheduleSuppressed);
    // Byte 0 of the parameter carries the flag; 1 suppresses the schedule.
    command.p1 = PlaybackCommand::withByte(0, 0, 1);
    m_engine.enqueue(command, false);
    EXPECT_TRUE(engine_test::eventually([&] { return m_engine.scheduleEngine().isSuppressed(); }));
    m_engine.stop();
    // Drops the change notices still waiting for the application object, which a later test's
    // event loop would otherwise receive. It follows stop(), so the playback thread can add no
    // more.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(),
                                         PlaybackAPI::ScheduleSuppressedChangeEvent::eventType());
}

} // namespace schedule_wiring_test
