// The project reads of the playback engine as the program makes the engine: no reader
// handed in, so the engine's own reader answers from the current database.
#include <gtest/gtest.h>

#include <optional>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "output_test_support.h"
#include "playback/engine_neighbours.h"
#include "playback/playback_engine.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"
#include "project/project_properties.h"
#include "scenes/static_scene.h"

namespace stored_project_reader_test {
namespace {

// Puts the one project properties object into the test database that the base provides. The helper
// can run before or after an engine is built, since the reader looks the object up when asked.
struct StoredProject : output_test::ProjectDb
{
    void addProperties(const LocationData& location, int32_t priority)
    {
        auto* properties = new ProjectProperties;
        properties->location = location;
        properties->playbackParameter = priority;
        // The context spans the add and is committed before the helper returns, so a read straight
        // after the call already finds the properties.
        Archive::EditContext context(database);
        Archive::ObjectPtr<ProjectProperties> handle = Archive::ObjectPtr<ProjectProperties>::fromNewObject(properties);
        Archive::ObjectId id = ProjectProperties::OBJECT_ID;
        Archive::add(ProjectProperties::ARRAY_ID, id, handle, database);
        context.commit();
    }
};

TEST(StoredProjectReader, TheSiteAndTheOverridePriorityComeFromTheProjectProperties)
{
    StoredProject project;
    // Built while the database has no properties. The same reader must answer 7 further down, so
    // it cannot keep what it found at construction.
    const PlaybackEngine engine;
    const PlaybackProjectReader& reader = engine.projectReader();
    AstroClock::Angle latitude;
    AstroClock::Angle longitude;
    EXPECT_FALSE(reader.siteLocation(latitude, longitude)) << "no project properties";
    EXPECT_EQ(reader.overridePriority(), 0);

    LocationData london;
    // The order is hemisphere, degrees, minutes, seconds. A 1 in the longitude's hemisphere means
    // west, so the second value is 0° 7' 39" W.
    london.latitude = GeoCoord{0, 51, 30, 26};
    london.longitude = GeoCoord{1, 0, 7, 39};
    project.addProperties(london, 7);
    ASSERT_TRUE(reader.siteLocation(latitude, longitude));
    EXPECT_EQ(latitude.hemisphere, 0);
    EXPECT_EQ(latitude.degrees, 51);
    EXPECT_EQ(latitude.minutes, 30);
    EXPECT_EQ(latitude.seconds, 26);
    EXPECT_EQ(longitude.hemisphere, 1) << "west";
    EXPECT_EQ(longitude.minutes, 7);
    EXPECT_EQ(longitude.seconds, 39);
    EXPECT_EQ(reader.overridePriority(), 7);
}

TEST(StoredProjectReader, AnUnsetCoordinateIsNoSite)
{
    StoredProject project;
    LocationData half;
    // The longitude keeps its default. One coordinate alone must not yield a site, so the call
    // returns false rather than pairing the latitude with a zero.
    half.latitude = GeoCoord{0, 51, 30, 26};
    project.addProperties(half, 0);
    const PlaybackEngine engine;
    AstroClock::Angle latitude;
    AstroClock::Angle longitude;
    EXPECT_FALSE(engine.projectReader().siteLocation(latitude, longitude));
}

TEST(StoredProjectReader, CuesPlaybackGroupsAndControllersOfStoredObjects)
{
    StoredProject project;
    auto* cuelist = new Cuelist;
    Cue first;
    first.cueTime = 0;
    Cue last;
    last.cueTime = 4500;
    // The times 0 and 4500 differ, so an answer taken from the first cue would show up as 0.
    cuelist->cues = {first, last};
    const auto withCues = int32_t(project.addObject(cuelist));
    const auto withoutCues = int32_t(project.addObject(new Cuelist));

    // Three kinds of object separate the answers below: a scene in group 3, a timeline left
    // without a group, and a timeline in group 2.
    auto* grouped = new StaticScene;
    grouped->playbackGroupId = 3;
    const auto scene = int32_t(project.addObject(grouped));
    auto* timeline = new Timeline;
    const auto ungrouped = int32_t(project.addObject(timeline));
    auto* groupedTimeline = new Timeline;
    groupedTimeline->playbackGroupId = 2;
    const auto inGroup = int32_t(project.addObject(groupedTimeline));

    const auto controller = int32_t(project.addController());
    const auto universe = int32_t(project.addUniverse(controller, UniverseAddress(UniverseAddress::Dmx, 1)));

    const PlaybackEngine engine;
    const PlaybackProjectReader& reader = engine.projectReader();
    struct CueCase
    {
        int32_t timeline;
        int32_t expected;
    };
    // An empty cue list, an id with no object and a negative id give the same 0, so a caller
    // cannot tell them apart by this result.
    for (const CueCase& c : {CueCase{withCues, 4500}, CueCase{withoutCues, 0}, CueCase{99, 0}, CueCase{-1, 0}}) {
        SCOPED_TRACE(c.timeline);
        EXPECT_EQ(reader.lastCueTime(c.timeline), c.expected);
    }
    struct GroupCase
    {
        int32_t array;
        int32_t object;
        std::optional<int32_t> expected;
    };
    // Two kinds of "no group" must stay distinct: -1 is an existing object outside a group, while
    // nullopt means no such object or an array, like that of the cue lists, whose objects have no
    // playback group.
    for (const GroupCase& c : {GroupCase{StaticScene::ARRAY_ID, scene, 3},
                               GroupCase{Timeline::ARRAY_ID, ungrouped, -1},
                               GroupCase{Timeline::ARRAY_ID, inGroup, 2},
                               GroupCase{StaticScene::ARRAY_ID, 99, std::nullopt},
                               GroupCase{Cuelist::ARRAY_ID, withCues, std::nullopt},
                               GroupCase{Timeline::ARRAY_ID, -1, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << c.array << "/" << c.object);
        EXPECT_EQ(reader.playbackGroupOf(c.array, c.object), c.expected);
    }
    EXPECT_EQ(reader.controllerOfUniverse(universe), controller);
    // The next id has no universe behind it, so it gives -1, just as a negative id does.
    EXPECT_EQ(reader.controllerOfUniverse(universe + 1), -1);
    EXPECT_EQ(reader.controllerOfUniverse(-1), -1);
}

} // namespace
} // namespace stored_project_reader_test
