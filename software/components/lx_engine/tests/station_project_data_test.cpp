/*
 * Checks the data built for a touch station from the project database: which spaces it covers, how
 * they are sorted and named, and which groups, tag sets, events, images and settings come with
 * them. Each test starts from a new database holding a small tree of spaces with scenes and
 * groups. Most tests then store a station as object 2 and pass that id to buildStationProjectData.
 * Objects are committed one by one as they are added, so everything a test needs must be added
 * before the build.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/object_base.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "io/resource_manager.h"
#include "os/log_dispatch.h"
#include "project/project_properties.h"
#include "scenes/scene.h"
#include "simulation/station_project_data.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace station_project_data_test {

// The project's resource table as the application keeps it at array 37, object 27.
class TestResources : public Archive::ObjectBase, public ResourceManager
{
public:
    // Copies the whole object under its own type, so both the archive base and the resource table
    // are carried over.
    TestResources* clone() const override { return new TestResources(*this); }
};

// Gathers the log text written during its lifetime, so its scope decides which messages a test
// looks at.
class LogCapture
{
public:
    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }
    QString all;

private:
    // Builds the same pair of function and object each time, so the destructor names the very sink
    // the constructor added.
    LogSink sink() { return LogSink{&LogCapture::receive, this}; }
    // Static because the sink holds a plain function pointer; the object comes back through self.
    // The line break keeps a search from matching across the end of one message and the start of
    // the next.
    static void receive(int32_t, int64_t, const char* text, void* self)
    {
        static_cast<LogCapture*>(self)->all += QString::fromUtf8(text) + QLatin1Char('\n');
    }
};

// Holds the database that the tests share with the helpers. Object ids and user numbers are chosen
// to differ, so a mix-up of the two shows in the results.
class StationProjectDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        // Spaces: 0 the project space, 3 "Hall" (20) and 5 (10) in it, 7 (5) in 3.
        addSpace(0, -1, 1, QString());
        addSpace(3, 0, 20, QStringLiteral("Hall"));
        addSpace(5, 0, 10, QString());
        addSpace(7, 3, 5, QString());
        auto* scene = new Scene();
        scene->type = Scene::Static;
        // The name is left empty so that the display name has to be made from the type and the
        // number 4.
        scene->userId = UserObjectId(4, QString());
        scene->location.spaceId = 7;
        add<Scene>(1, scene);
        scene = new Scene();
        scene->location.spaceId = 5;
        add<Scene>(2, scene);
        // Must not turn up in the scene list of a space.
        add<Scene>(6, new Scene()); // no space
        auto* group = new Group();
        group->makeSpaceGroup(3);
        group->userId = UserObjectId(8, QStringLiteral("Lights"));
        group->colour = 0xFF00FF00;
        add<Group>(10, group);
        add<Group>(11, new Group()); // a plain group
        group = new Group();
        group->makeSpaceGroup(5);
        add<Group>(12, group);
    }
    void TearDown() override { Archive::destroyDatabase(m_database); }

    // T is named by the caller because it selects the array: a DayNightTagSet is added as TagSet
    // and so lands in the array of tag sets. The object must come from new, as the handle takes it
    // over.
    template <class T>
    void add(Archive::ObjectId id, T* object)
    {
        Archive::EditContext context(m_database);
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::add(T::ARRAY_ID, id, handle, m_database);
        context.commit();
    }

    // The id is part of the colour, so space 3 gets 0xFF000003 and a colour taken from the wrong
    // space is noticed. A parent of -1 makes a space without a parent.
    void addSpace(Archive::ObjectId id, int32_t parent, int32_t number, const QString& name)
    {
        auto* space = new Space();
        space->location.spaceId = static_cast<Archive::ObjectId>(parent);
        space->userId = UserObjectId(number, name);
        space->colour = 0xFF000000u + id;
        add<Space>(id, space);
    }

    // Returns a station that is not stored yet, so a test can set it up before passing it to add.
    // With the page sets cleared, any page set in the result was supplied by the build.
    TouchStation* station(int32_t space)
    {
        auto* station = new TouchStation();
        station->location.spaceId = static_cast<Archive::ObjectId>(space);
        station->pageSets.clear();
        return station;
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
};

TEST_F(StationProjectDataTest, MissingStationGivesEmptyData)
{
    // No object 40 exists. The result is still an object, filled with defaults; its station space
    // is 0, unlike the -1 of a station that has no space.
    const auto data = buildStationProjectData(40);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->spaces.empty());
    EXPECT_TRUE(data->pageSets.empty());
    EXPECT_EQ(data->stationSpace, 0);
    EXPECT_EQ(data->defaultSkin, 255);
    EXPECT_EQ(data->dateFormat, QStringLiteral("dd/MM/yyyy"));
}

TEST_F(StationProjectDataTest, StationWithoutSpaceCoversEverySpace)
{
    add<TouchStation>(2, station(-1));
    const auto data = buildStationProjectData(2);
    EXPECT_EQ(data->stationSpace, -1);
    ASSERT_EQ(data->spaces.size(), 4u);
    // Depth first, children by user number: 0, 5 (10), 3 (20), 7.
    EXPECT_EQ(data->spaces.at(0).sortOrder, 0);
    EXPECT_EQ(data->spaces.at(5).sortOrder, 1);
    EXPECT_EQ(data->spaces.at(3).sortOrder, 2);
    EXPECT_EQ(data->spaces.at(7).sortOrder, 3);
    // The set of children is ordered by id, so the order for display can only be read from
    // sortOrder.
    EXPECT_EQ(data->spaces.at(0).childSpaces, (std::set<int32_t>{3, 5}));
    // A space without a name is called by its user number, as space 5 with number 10 shows; space
    // 0 has a name of its own.
    EXPECT_EQ(data->spaces.at(0).displayName, QStringLiteral("Project Space"));
    EXPECT_EQ(data->spaces.at(5).displayName, QStringLiteral("Space 10"));
    // Colours are handed on as signed numbers, hence the casts in the expected values.
    EXPECT_EQ(data->spaces.at(3).colour, int32_t(0xFF000003u));
    EXPECT_EQ(data->spaces.at(7).scenes.at(1), (Touch::ProjectData::SceneEntry{4, QStringLiteral("Static 4")}));
    // This is scene 2; scene 6 has no space and is not counted here.
    EXPECT_EQ(data->spaces.at(5).scenes.size(), 1u);

    // Only space groups appear.
    EXPECT_EQ(data->groups.size(), 2u);
    EXPECT_EQ(data->groups.at(10), (Touch::ProjectData::GroupEntry{8, QStringLiteral("Lights"), int32_t(0xFF00FF00)}));
    EXPECT_FALSE(data->groups.contains(11));
    EXPECT_EQ(data->spaces.at(3).groups, std::set<int32_t>{10});

    const auto station = Archive::get<TouchStation>(2);
    const bitvector spaces = spacesOfStation(*station);
    // The length is fixed and does not depend on how many spaces exist; only the set bits tell
    // which are covered.
    EXPECT_EQ(spaces.size(), SelectionSets::SPACE_BITS);
    EXPECT_EQ(spaces.count(), 4u);
}

TEST_F(StationProjectDataTest, StationInAChildSpaceCoversItsSubtree)
{
    add<TouchStation>(2, station(3));
    const auto data = buildStationProjectData(2);
    EXPECT_EQ(data->stationSpace, 3);
    ASSERT_EQ(data->spaces.size(), 3u) << "3, 7 and the parent's entry";
    EXPECT_TRUE(data->spaces.at(0).displayName.isEmpty()) << "the parent's entry only lists its child";
    EXPECT_EQ(data->spaces.at(0).childSpaces, std::set<int32_t>{3});
    EXPECT_FALSE(data->spaces.contains(5));
    // Positions are counted within the covered spaces, with the root still taking 0. Without space
    // 5 in between, 3 moves from position 2 to 1 and 7 from 3 to 2.
    EXPECT_EQ(data->spaces.at(3).sortOrder, 1);
    EXPECT_EQ(data->spaces.at(7).sortOrder, 2);
    EXPECT_EQ(data->groups.size(), 1u) << "the group of space 5 is not covered";
    EXPECT_TRUE(data->spaces.at(7).scenes.contains(1));

    // The default page set shows the station's space.
    ASSERT_EQ(data->pageSets.size(), 1u);
    const PageSet& pageSet = data->pageSets[0];
    EXPECT_TRUE(pageSet.projectPages.empty());
    EXPECT_EQ(pageSet.welcome.zoneA.mode, Touch::Nothing);
    EXPECT_FALSE(pageSet.welcome.zoneA.data.isValid());
    ASSERT_EQ(pageSet.fixturePages.size(), 1u);
    EXPECT_EQ(pageSet.fixturePages.begin()->first, (Touch::FixturePageKey{0, 3}));
    EXPECT_EQ(pageSet.fixturePages.begin()->second, (PageSet::PageList{PageEntry{0, 0}}));

    // The parent has an entry in the data but is not covered, so its bit stays clear.
    const bitvector spaces = spacesOfStation(*Archive::get<TouchStation>(2));
    EXPECT_TRUE(spaces[3]);
    EXPECT_TRUE(spaces[7]);
    EXPECT_FALSE(spaces[0]);
    EXPECT_FALSE(spaces[5]);
}

TEST_F(StationProjectDataTest, StationSettingsTagSetsAndEvents)
{
    auto* tag = new Tag();
    // Object 4 carries user number 3, so the expected name "Tag 3" proves that the number is used
    // and not the id.
    tag->userObjectId = UserObjectId(3, QString());
    add<Tag>(4, tag);
    auto* set = new DayNightTagSet();
    // No tag 99 exists; it has to drop out of the entry while tag 4 stays.
    set->tags = {4, 99};
    set->colour = 0xFF112233;
    // This only clears the listed mark and the set stays in the data, whereas a disabled set is
    // missing altogether.
    set->allowManualOverride = false;
    add<TagSet>(1, set);
    auto* hidden = new EmergencyTagSet();
    hidden->enabled = false;
    add<TagSet>(2, hidden);
    auto* event = new Zelvo::SchedulingEvent();
    event->targetArrayId = Zelvo::SchedulingEvent::SceneArray;
    event->targetObjectId = 1;
    add<Zelvo::SchedulingEvent>(0, event);
    event = new Zelvo::SchedulingEvent();
    event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
    event->targetObjectId = 4;
    // A repeating event carries the recurrence mark; the yearly restart of a counted
    // series alone does not make an event repeat.
    event->rule.setType(Scheduling::RecurrenceType::Daily);
    add<Zelvo::SchedulingEvent>(1, event);
    event = new Zelvo::SchedulingEvent();
    event->targetArrayId = Zelvo::SchedulingEvent::TagArray;
    event->targetObjectId = 4;
    event->recurAnnually = true;
    add<Zelvo::SchedulingEvent>(2, event);
    auto* properties = new ProjectProperties();
    properties->locale.twelveHourClock = true;
    properties->locale.dateFormat = QStringLiteral("MM/dd/yyyy");
    add<ProjectProperties>(0, properties);

    TouchStation* touch = station(-1);
    touch->theme = {QUuid::fromString(QStringLiteral("{4b1c6d0e-6a4d-4bb5-9d0e-0e0f3f3f0a01}")), 7};
    touch->defaultSkin = 2;
    touch->taggedSkins = {{4, 1}};
    touch->accessCodeRequired = true;
    ASSERT_TRUE(touch->setAccessCode(QStringLiteral("0042")));
    touch->setProjectPageNames({{3, QStringLiteral("Rooms")}});
    touch->settingsShortcutVisible = false;
    touch->tagSetDisplayMode = Touch::Paginated;
    // The station's bits name the tag sets it hides.
    touch->visibleTagSets = bitvector(8);
    // Bit 1 stands for tag set 1, which still gets its entry in the data: hiding is passed on
    // separately in hiddenTagSets.
    touch->visibleTagSets.set(1);
    add<TouchStation>(2, touch);

    const auto data = buildStationProjectData(2);
    ASSERT_EQ(data->tagSets.size(), 1u) << "disabled tag sets are left out";
    const auto& entry = data->tagSets[0];
    EXPECT_EQ(entry.objectId, 1);
    EXPECT_EQ(entry.displayName, QStringLiteral("Day or night"));
    EXPECT_EQ(entry.colour, int32_t(0xFF112233));
    EXPECT_FALSE(entry.listed) << "a tag set without manual override is not listed";
    EXPECT_EQ(entry.tags, (std::vector<Touch::ProjectData::TagEntry>{{4, QStringLiteral("Tag 3"), 3}}));

    // Each entry gives the event's id, 1 for a scene or 2 for a tag as its target, the target's
    // id, and whether it repeats. Event 2 recurs annually but has no repeating rule, so its mark
    // is false.
    EXPECT_EQ(data->events, (std::vector<Touch::ProjectData::EventEntry>{{0, 1, 1, false}, {1, 2, 4, true}, {2, 2, 4, false}}));
    EXPECT_EQ(data->theme.uuid, touch->theme.first);
    EXPECT_EQ(data->theme.version, 7);
    EXPECT_EQ(data->defaultSkin, 2);
    EXPECT_EQ(data->taggedSkins, (std::map<int32_t, uint8_t>{{4, 1}}));
    EXPECT_EQ(data->accessCodeRequired, 1);
    EXPECT_EQ(data->accessCode, QStringLiteral("0042"));
    EXPECT_EQ(data->pageTemplates, (std::map<uint8_t, QString>{{3, QStringLiteral("Rooms")}}));
    EXPECT_EQ(data->settingsShortcutVisible, 0);
    EXPECT_EQ(data->tagSetDisplayMode, int32_t(Touch::Paginated));
    EXPECT_EQ(data->hiddenTagSets, touch->visibleTagSets);
    // The display form leaves out the event's id: {1, 2, 4, true} becomes {2, 4, true}.
    EXPECT_EQ(data->events[1].displayEntry(), (Touch::EventDisplayEntry{2, 4, true}));
    EXPECT_EQ(data->twelveHourClock, 1);
    EXPECT_EQ(data->dateFormat, QStringLiteral("MM/dd/yyyy"));
}

TEST_F(StationProjectDataTest, AccessCodeIsPaddedHandedOnAndNeverLogged)
{
    // Codes are text, not numbers: "0042" has to keep its leading zeros and "7" stays a single
    // character.
    const struct
    {
        const char* code;
        const char* expected;
    } cases[] = {{"0042", "0042"}, {"12345", "12345"}, {"7", "7"}};
    for (const auto& row : cases) {
        // Every row starts with an empty database, so station 2 can be added again. The member is
        // set to the new id, which leaves TearDown to destroy the last one.
        Archive::destroyDatabase(m_database);
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        TouchStation* touch = station(-1);
        ASSERT_TRUE(touch->setAccessCode(QString::fromLatin1(row.code)));
        add<TouchStation>(2, touch);
        // Made after the station is stored, so only messages from the build and what follows are
        // searched.
        LogCapture log;
        const auto data = buildStationProjectData(2);
        EXPECT_EQ(data->accessCode, QString::fromLatin1(row.expected)) << row.code;
        // This is a plain text search: for the code "7", a digit 7 anywhere in the captured log
        // makes the check fail.
        EXPECT_FALSE(log.all.contains(QString::fromLatin1(row.expected))) << "the access code reached the log";
    }
}

TEST_F(StationProjectDataTest, ImagesOfTheWelcomeZones)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QUuid logo = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000001}"));
    const QUuid lost = QUuid::fromString(QStringLiteral("{0a1b2c3d-0000-4000-8000-000000000002}"));
    const QString resourceFolder = folder.filePath(QStringLiteral("resources"));
    ASSERT_TRUE(QDir().mkpath(resourceFolder));
    // A failed ASSERT_TRUE in here only leaves the lambda; the test itself goes on.
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The file is named after the id, braces included. The logo is never added by hand, so
    // scanFolder must recognise it by that name.
    writeFile(resourceFolder + QLatin1Char('/') + logo.toString() + QStringLiteral(".png"), "\x89PNG-bytes");
    // A project may name any file for a resource; only files in its resource folder are read.
    const QString outside = folder.filePath(QStringLiteral("outside.png"));
    writeFile(outside, "outside");
    auto* resources = new TestResources();
    resources->scanFolder(resourceFolder);
    // The table accepts a path outside its folder, so it is the build that has to leave this image
    // out.
    ASSERT_EQ(resources->addResource(32, lost, outside).status, ResourceManager::Added);
    {
        // Written out instead of using the add helper, because the array number is given directly
        // and not taken from the type.
        Archive::EditContext context(m_database);
        auto handle = Archive::ObjectPtr<TestResources>::fromNewObject(resources);
        Archive::ObjectId id = 27;
        Archive::add(37, id, handle, m_database);
        context.commit();
    }

    TouchStation* touch = station(-1);
    PageSet pageSet;
    pageSet.welcome.zoneA.mode = Touch::Nothing;
    pageSet.welcome.zoneB.mode = Touch::Image;
    // A leftover value that the build has to replace with the address of the station's image.
    pageSet.welcome.zoneB.data = QStringLiteral("stale");
    touch->pageSets = {pageSet};
    // Slot 0 belongs to zone A, which shows nothing, so setting an image for it must not change
    // that zone.
    touch->setWelcomeImageResource(0, lost);
    touch->setWelcomeImageResource(1, logo);
    add<TouchStation>(2, touch);

    auto data = buildStationProjectData(2);
    ASSERT_EQ(data->pageSets.size(), 1u);
    EXPECT_EQ(data->pageSets[0].welcome.zoneB.data.toString(),
              QStringLiteral("image://projectImages/0a1b2c3d-0000-4000-8000-000000000001"))
        << "slot 1 takes the station's image for slot 1";
    EXPECT_EQ(data->pageSets[0].welcome.zoneA, pageSet.welcome.zoneA) << "a zone that shows no image is kept";
    ASSERT_EQ(data->images.size(), 1u) << "an image outside the resource folder is left out";
    EXPECT_EQ(data->images.at(logo), QByteArray("\x89PNG-bytes"));

    // The same image on both slots is read once.
    {
        Archive::EditContext context(m_database);
        // Images are keyed by their id, so both slots now lead to one entry. The data has to be
        // built again to take in the edit.
        Archive::edit<TouchStation>(2, m_database)->setWelcomeImageResource(0, logo);
        context.commit();
    }
    data = buildStationProjectData(2);
    EXPECT_EQ(data->images.size(), 1u);
}

TEST_F(StationProjectDataTest, SpaceInsideFollowsAncestorsAndStopsAtACycle)
{
    const auto seven = Archive::get<Space>(7);
    EXPECT_TRUE(seven->isInside(3));
    EXPECT_TRUE(seven->isInside(0));
    EXPECT_FALSE(seven->isInside(5));
    // A space does not count as being inside itself.
    EXPECT_FALSE(seven->isInside(7));
    EXPECT_FALSE(Archive::get<Space>(0)->isInside(3));

    // A damaged file: 20 -> 21 -> 20.
    addSpace(20, 21, 1, QString());
    addSpace(21, 20, 2, QString());
    EXPECT_TRUE(Archive::get<Space>(20)->isInside(21));
    // Space 3 is not on the cycle, so the walk finds no match and must end by noticing that it has
    // come round.
    EXPECT_FALSE(Archive::get<Space>(20)->isInside(3));
    add<TouchStation>(2, station(3));
    // Passes once the build returns without a fatal failure; the data itself is not compared.
    EXPECT_NO_FATAL_FAILURE(buildStationProjectData(2));
}

} // namespace station_project_data_test
