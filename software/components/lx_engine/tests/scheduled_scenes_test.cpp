/*
 * Runs daily events against stored scenes and checks which scene is current in each space and what
 * tilt its fixture shows. The fixture class builds two spaces and three scenes; a test then stores
 * its events, calls startSimulation() to load and reset, and moves the clock with setTime(), which
 * also runs a few frames so that the output follows. Events have to be stored before the load, and
 * the time set after the reset.
 */
#include <gtest/gtest.h>

#include "archive/edit_context.h"

#include "archive/archive_access.h"
#include "playback/playback_command.h"
#include "schedule/schedule_engine.h"
#include "project/project_properties.h"
#include "space_test_support.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

// The schedule starting scenes in the engine as the program makes it: the engine's own
// project reader, tag engine and schedule, the scenes and events stored in the project.
namespace scheduled_scenes_test {

using space_test::SpaceRig;
using Zelvo::SchedulingEvent;

// Start date of the events and the date setTime() sets, so that only the time of day differs
// between steps.
const QDate kDay(2024, 5, 1);

// The ids are filled in by SetUp() and belong to the project inside the rig. Each test gets its
// own rig, so neither events nor engine state carry over.
class ScheduledScenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        space = rig.addSpace();
        other = rig.addSpace();
        // Fixture 0 goes to the first space and fixture 1 to the other, so tilt(0) and tilt(1)
        // each report one space.
        rig.place(0, space);
        rig.place(1, other);
        // Each scene has its own tilt, 90, 40 and 70, so a reading tells which scene is running; 0
        // means that none is.
        welcome = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(90, 0)));
        evening = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(40, 0)));
        elsewhere = rig.addScene(other, Scene::Static, int32_t(rig.staticScene(70, 1)));
    }

    // Takes the whole extent, for events without a fixed start or duration; storeDailyEvent() is
    // the short form for the others. The event names the scene only, and its space is found
    // through the project reader.
    Archive::ObjectId storeEvent(Archive::ObjectId scene, Scheduling::Extent extent)
    {
        auto* event = new SchedulingEvent();
        event->baseExtent = extent;
        event->rule.setType(Scheduling::RecurrenceType::Daily);
        event->targetArrayId = SchedulingEvent::SceneArray;
        event->targetObjectId = scene;
        return rig.project.addObject(event);
    }
    // The duration is in seconds: 15:00 with 3600 runs until 16:00.
    Archive::ObjectId storeDailyEvent(Archive::ObjectId scene, QTime from, int64_t seconds)
    {
        Scheduling::Extent extent;
        extent.setStartDate(kDay);
        extent.setStartTime(from);
        extent.setDuration(seconds);
        return storeEvent(scene, extent);
    }
    void storeLondon()
    {
        auto* properties = new ProjectProperties();
        // 51 degrees 30 minutes north and 0 degrees 7 minutes west; the leading 1 turns the
        // longitude to the west.
        properties->location.latitude = GeoCoord{0, 51, 30, 0};
        properties->location.longitude = GeoCoord{1, 0, 7, 0};
        Archive::EditContext context(rig.project.database);
        // The site lives under one fixed id, so it is added with that id and in its own edit
        // context instead of through addObject().
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::ObjectPtr<ProjectProperties> handle = Archive::ObjectPtr<ProjectProperties>::fromNewObject(properties);
        Archive::add(ProjectProperties::ARRAY_ID, id, handle, rig.project.database);
        context.commit();
    }

    // The simulation starts as the program starts it: a reset, then the user's time.
    void startSimulation()
    {
        rig.load();
        PlaybackCommand reset(PlaybackCommand::ResetSimulation);
        rig.engine.execute(reset);
    }
    // Sends the day and the milliseconds since midnight, so 14:59:40 becomes 53980000. The frames
    // afterwards carry a started scene through to the tilt that the tests read.
    void setTime(QTime time)
    {
        PlaybackCommand command(PlaybackCommand::SetDateTime);
        command.setP0Halves(static_cast<int32_t>(kDay.toJulianDay()), time.msecsSinceStartOfDay());
        rig.engine.execute(command);
        rig.frames(3);
    }
    // The argument is about the schedule: true switches it off, false on again. No frames are run
    // here, so a caller that expects an effect runs them itself.
    void suppress(bool off)
    {
        PlaybackCommand command(PlaybackCommand::SetScheduleSuppressed);
        command.p1 = off ? 1 : 0;
        command.p0 = rig.engine.engineTime();
        rig.engine.execute(command);
    }
    // Answers -1 while no scene runs in the space.
    int32_t current(Archive::ObjectId spaceId) { return rig.state(spaceId).currentScene; }

    SpaceRig rig{2};
    Archive::ObjectId space = 0;
    Archive::ObjectId other = 0;
    Archive::ObjectId welcome = 0;
    Archive::ObjectId evening = 0;
    Archive::ObjectId elsewhere = 0;
};

TEST_F(ScheduledScenes, TheProjectReaderGivesEachStoredSceneItsSpace)
{
    // Reads the stored objects directly, so no load is needed first.
    const PlaybackProjectReader& reader = rig.engine.projectReader();
    EXPECT_EQ(reader.spaceOfScene(int32_t(welcome)), int32_t(space));
    EXPECT_EQ(reader.spaceOfScene(int32_t(elsewhere)), int32_t(other));
    EXPECT_EQ(reader.spaceOfScene(999), -1) << "a missing scene";
    EXPECT_EQ(reader.spaceOfScene(-1), -1);
    Scene unplaced;
    EXPECT_EQ(reader.spaceOfSceneObject(unplaced), -1) << "a scene in no space";
    // An object of another class must give -1 too, not be read as if it were a scene.
    Space notAScene;
    EXPECT_EQ(reader.spaceOfSceneObject(notAScene), -1);
}

TEST_F(ScheduledScenes, ADailyEventStartsItsSceneInItsSpaceAndReleasesItAtTheEnd)
{
    storeDailyEvent(welcome, QTime(15, 0), 3600);
    startSimulation();
    // Twenty seconds before the start: the event must not begin early.
    setTime(QTime(14, 59, 40));
    EXPECT_EQ(current(space), -1);
    EXPECT_EQ(rig.tilt(0), 0);

    setTime(QTime(15, 14));
    EXPECT_EQ(current(space), int32_t(welcome));
    EXPECT_EQ(rig.tilt(0), 90) << "the event's scene lights its space";
    EXPECT_EQ(current(other), -1) << "and no other";
    EXPECT_EQ(rig.tilt(1), 0);

    // One second past the end. The slot is free at once while the output still fades, hence the
    // 200 frames before the tilt is read again.
    setTime(QTime(16, 0, 1));
    EXPECT_EQ(current(space), -1) << "released at the event's end";
    rig.frames(200);
    EXPECT_EQ(rig.tilt(0), 0) << "and faded out";
}

TEST_F(ScheduledScenes, TheNextEventOfTheSpaceTakesOverAndEventsOfOtherSpacesRunBeside)
{
    // The windows are 15:00 to 18:00 and 16:00 to 17:00 in one space and 15:30 to 16:30 in the
    // other. At 16:10 all three are open: the later start wins within the first space, and the
    // other space is unaffected.
    storeDailyEvent(welcome, QTime(15, 0), 3 * 3600);
    storeDailyEvent(evening, QTime(16, 0), 3600);
    storeDailyEvent(elsewhere, QTime(15, 30), 3600);
    startSimulation();
    setTime(QTime(15, 45));
    EXPECT_EQ(current(space), int32_t(welcome));
    EXPECT_EQ(current(other), int32_t(elsewhere));
    setTime(QTime(16, 10));
    EXPECT_EQ(current(space), int32_t(evening));
    EXPECT_EQ(rig.tilt(0), 40);
    EXPECT_EQ(current(other), int32_t(elsewhere)) << "another space's event is not ended by it";
}

TEST_F(ScheduledScenes, AnAutomaticEndIsTheNextSceneEventOfTheSameSpaceOnly)
{
    Scheduling::Extent open;
    open.setStartDate(kDay);
    open.setStartTime(QTime(15, 0));
    // No duration is given; the end follows from the events that come after.
    open.setEndTypeOnly(Scheduling::EventEndType::Auto);
    storeEvent(welcome, open);
    // Runs from 16:00 to 16:10, so it is active at 16:05 and would have ended the open event if
    // spaces were not told apart.
    storeDailyEvent(elsewhere, QTime(16, 0), 600);
    storeDailyEvent(evening, QTime(18, 0), 600);
    startSimulation();
    setTime(QTime(16, 5));
    EXPECT_EQ(current(space), int32_t(welcome)) << "an event of another space does not end it";
    setTime(QTime(18, 5));
    EXPECT_EQ(current(space), int32_t(evening));
}

TEST_F(ScheduledScenes, ARemovedSceneLeavesTheSlotOfItsSpaceInTheSchedule)
{
    storeDailyEvent(welcome, QTime(15, 0), 3600);
    startSimulation();
    setTime(QTime(15, 14));
    const ScheduleEngine& schedule = rig.engine.scheduleEngine();
    ASSERT_EQ(schedule.spaceSlot(int32_t(space)).currentScene, int32_t(welcome));
    // Only the scene is removed; its event stays stored. The frames that follow let the engine
    // take in the change before the slot is read.
    rig.commit([&] { Archive::remove(Scene::ARRAY_ID, Archive::get(Scene::ARRAY_ID, welcome)); });
    rig.frames(2);
    EXPECT_EQ(schedule.spaceSlot(int32_t(space)).currentScene, -1)
        << "the removed version's space is read from the removed object";
}

TEST_F(ScheduledScenes, AnEventFromSunsetStartsAtTheSitesSunset)
{
    // Stored before the load, so that the site is known when the day's events are worked out.
    storeLondon();
    Scheduling::Extent fromSunset;
    fromSunset.setStartDate(kDay);
    fromSunset.setStartAstroTime({Scheduling::AstroType::Sunset, 0});
    // Four hours keep the event open at 21:30 for any sunset in the range below: one at 19:00
    // would still last until 23:00.
    fromSunset.setDuration(4 * 3600);
    storeEvent(evening, fromSunset);
    startSimulation();
    // Sunset in London on the first of May falls between 19:00 and 21:00, whether the
    // clock reads local or universal time.
    setTime(QTime(18, 30));
    EXPECT_EQ(current(space), -1);
    setTime(QTime(21, 30));
    EXPECT_EQ(current(space), int32_t(evening));
    EXPECT_EQ(rig.tilt(0), 40);
}

TEST_F(ScheduledScenes, ASuppressedScheduleStartsNothingUntilItIsOnAgain)
{
    storeDailyEvent(welcome, QTime(15, 0), 3600);
    startSimulation();
    setTime(QTime(14, 0));
    // Switched off before the event begins, so its start at 15:00 passes unused.
    suppress(true);
    setTime(QTime(15, 14));
    EXPECT_EQ(current(space), -1);
    EXPECT_EQ(rig.tilt(0), 0);
    suppress(false);
    // The clock is not set again: frames alone must bring in the event, which at 15:14 still has
    // most of its hour left.
    rig.frames(3);
    EXPECT_EQ(current(space), int32_t(welcome)) << "the schedule catches up when it is on again";
}

TEST_F(ScheduledScenes, ATagEventStartsTheSceneItsTagChoosesAndTheDefaultTagReturns)
{
    const auto day = rig.project.addObject(new Tag);
    const auto night = rig.project.addObject(new Tag);
    auto* set = new DayNightTagSet;
    // The first tag is the default, so day applies whenever no event asks for another.
    set->tags = {day, night};
    set->enabled = true;
    // Without a fade the new scene's tilt can be read in full after the few frames of setTime().
    set->fadeTime = 0;
    rig.project.addObject(set);
    // The scenes are tied to the set by their tags alone; no event names either of them.
    const auto dayScene = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(30, 0)), {day});
    const auto nightScene = rig.addScene(space, Scene::Static, int32_t(rig.staticScene(60, 0)), {night});
    auto* event = new SchedulingEvent();
    event->baseExtent.setStartDate(kDay);
    event->baseExtent.setStartTime(QTime(20, 0));
    event->baseExtent.setDuration(3600);
    event->rule.setType(Scheduling::RecurrenceType::Daily);
    event->targetArrayId = SchedulingEvent::TagArray;
    // The target is the tag. The engine has to find the scene with that tag in the space, which is
    // why the tilt of 60 is checked as well.
    event->targetObjectId = night;
    rig.project.addObject(event);
    startSimulation();
    setTime(QTime(12, 0));
    EXPECT_EQ(current(space), int32_t(dayScene)) << "the set's default tag";
    setTime(QTime(20, 30));
    EXPECT_EQ(current(space), int32_t(nightScene));
    EXPECT_EQ(rig.tilt(0), 60);
    // Half an hour after the event's end at 21:00, the default tag has brought its scene back.
    setTime(QTime(21, 30));
    EXPECT_EQ(current(space), int32_t(dayScene));
}

} // namespace scheduled_scenes_test
