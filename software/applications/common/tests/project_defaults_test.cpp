/*
 * Runs ProjectDefaults and repairTimelines against a project database and checks which objects
 * stand at which places afterwards. ensureDefaults fills the gaps of a database and may run again,
 * while apply adds what a new project takes from its initialiser and is called here after
 * ensureDefaults. Changes are made inside an EditContext and committed before the later checks
 * read them with get; getCurrent reads the context's own view before that. Several checks compare
 * object addresses as well as values, to show that an object was left alone and not replaced by an
 * equal one.
 */
#include "project/project_defaults.h"

#include <gtest/gtest.h>

#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "audio_buses/audio_buses.h"
#include "dali/dali_scene.h"
#include "output/dimmer_curve.h"
#include "output/fixture_tool_tip_options_state.h"
#include "output/function.h"
#include "groups/group.h"
#include "io_modules/iom_type_tracker.h"
#include "triggers/trigger.h"
#include "project/gui_features.h"
#include "project/object_folder.h"
#include "project/project_initialiser.h"
#include "project/project_properties.h"
#include "project/project_replication.h"
#include "project/text_slot_values.h"
#include "programming/cue_list.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "view_states/onboarding_state.h"
#include "view_states/plan_item_mask_state.h"
#include "view_states/project_view_states.h"
#include "timecode_buses/timecode_buses.h"

namespace project_defaults_test {

// Tests the dynamic type, so that a wrong class at the right place is noticed. A null pointer
// gives false as well, which lets one check cover a missing object and a wrong one.
template <class T>
bool ConstObjectPtrOf(const Archive::ConstObjectPtr<Archive::ObjectBase>& object)
{
    return dynamic_cast<const T*>(object.get()) != nullptr;
}

// Gives each test an empty database of its own, so the object counts below do not depend on the
// order in which the tests run.
class ProjectDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_databaseId = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    }
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    // Opens and commits a context of its own, so it must not be called while a test holds one open
    // on the same thread. Tests that need the defaults inside their own context call
    // ProjectDefaults::ensureDefaults directly.
    void ensureDefaults()
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureDefaults(m_databaseId);
        context.commit();
    }

    // Object counts of the arrays the defaults fill.
    std::vector<int32_t> counts() const
    {
        // The counts stand in the order of the array list below.
        // TwoRunsInOneContextOnAFreshDatabase compares this result with counts gathered by a list
        // of its own, so both lists must name the same arrays in the same order.
        std::vector<int32_t> result;
        for (Archive::ArrayId array : {0, 1, 5, 15, 28, 31, 32, 33, 35, 37, 42})
            result.push_back(Archive::objectCount(array, m_databaseId));
        return result;
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

TEST_F(ProjectDefaultsTest, CreatesTheDefaultsAtTheirPlacesOnce)
{
    ensureDefaults();
    struct Place
    {
        Archive::ArrayId array;
        Archive::ObjectId object;
    };
    // These places are only checked for being filled; the checks after the loop also look at the
    // class of some objects and at exact counts, which would show a surplus object.
    for (const Place& place : {Place{0, 0},  Place{0, 2},   Place{0, 3},   Place{0, 4},   Place{0, 5},   Place{0, 6},
                               Place{0, 8},  Place{0, 9},   Place{0, 10},  Place{0, 13},  Place{0, 15},  Place{0, 18},
                               Place{0, 21}, Place{0, 17},  Place{28, 0},  Place{28, 3},  Place{35, 0},  Place{35, 1},
                               Place{35, 2}, Place{35, 3},  Place{35, 4},  Place{35, 5},  Place{35, 6},  Place{35, 7},
                               Place{35, 8}, Place{35, 9},  Place{35, 11}, Place{35, 12}, Place{35, 13}, Place{35, 15},
                               Place{42, 0}})
        EXPECT_TRUE(Archive::get(place.array, place.object, m_databaseId)) << place.array << "/" << place.object;
    EXPECT_TRUE(Archive::get<TimecodeBuses>(3, m_databaseId));
    EXPECT_TRUE(Archive::get<AudioBuses>(4, m_databaseId));
    EXPECT_TRUE(ConstObjectPtrOf<DaliSceneDirectory>(Archive::get(0, 8, m_databaseId)));
    EXPECT_TRUE(ConstObjectPtrOf<TriggerDirectory>(Archive::get(0, 7, m_databaseId)));
    EXPECT_TRUE(Archive::get<FixtureToolTipOptionsState>(15, m_databaseId));
    EXPECT_EQ(Archive::objectCount(31, m_databaseId), 8);
    EXPECT_EQ(Archive::objectCount(32, m_databaseId), 14);
    EXPECT_EQ(Archive::objectCount(33, m_databaseId), 18);

    // A second run, in the same context or a later one, creates nothing.
    const auto before = counts();
    {
        // The earlier defaults are committed by now, so both runs in this context meet a complete
        // database and the counts must not move.
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureDefaults(m_databaseId);
        ProjectDefaults::ensureDefaults(m_databaseId);
        context.commit();
    }
    EXPECT_EQ(counts(), before);
}

// A fresh database: the first run's objects exist only in the context's own view when
// the second run looks for them, so it must see them there rather than add them again.
TEST_F(ProjectDefaultsTest, TwoRunsInOneContextOnAFreshDatabase)
{
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::ensureDefaults(m_databaseId);
        // Both pointers are taken between the two runs, while nothing is committed, which is why
        // they come from getCurrent and not from get.
        const auto properties = Archive::getCurrent(0, ProjectProperties::OBJECT_ID, m_databaseId);
        const auto group = Archive::getCurrent(Group::ARRAY_ID, 1, m_databaseId);
        EXPECT_NO_THROW(ProjectDefaults::ensureDefaults(m_databaseId));
        // Comparing addresses is stricter than comparing contents: a second run that put an equal
        // new object in this place would fail here.
        EXPECT_EQ(Archive::getCurrent(0, ProjectProperties::OBJECT_ID, m_databaseId).get(), properties.get())
            << "the second run replaced nothing";
        EXPECT_EQ(Archive::getCurrent(Group::ARRAY_ID, 1, m_databaseId).get(), group.get());
        context.commit();
    }
    const auto once = counts();
    // A second database gets a single run as the yardstick, so the test needs no fixed numbers
    // that would change with the set of defaults. TearDown knows only m_databaseId, so this one is
    // destroyed in the test itself.
    Archive::DatabaseId single = Archive::createDatabase(Archive::projectDatabaseDescriptor(),
                                                         Archive::projectArrayDescriptors());
    {
        Archive::EditContext context(single);
        ProjectDefaults::ensureDefaults(single);
        context.commit();
    }
    std::vector<int32_t> expected;
    for (Archive::ArrayId array : {0, 1, 5, 15, 28, 31, 32, 33, 35, 37, 42})
        expected.push_back(Archive::objectCount(array, single));
    Archive::destroyDatabase(single);
    EXPECT_EQ(once, expected) << "two runs in one context create what one run creates";
}

// Makes a project with exactly one gap by removing the audio buses at place 4, then runs the
// defaults again. The neighbour at place 3 serves as the witness that filled places are not
// touched.
TEST_F(ProjectDefaultsTest, KeepsExistingObjectsAndAddsOnlyTheMissing)
{
    ensureDefaults();
    {
        Archive::EditContext context(m_databaseId);
        auto buses = Archive::get(0, 4, m_databaseId);
        Archive::remove(0, buses, m_databaseId);
        context.commit();
    }
    const auto timecode = Archive::get(0, 3, m_databaseId);
    ensureDefaults();
    EXPECT_TRUE(Archive::get<AudioBuses>(4, m_databaseId));
    // The object that was there is the same stored object.
    EXPECT_EQ(Archive::get(0, 3, m_databaseId).get(), timecode.get());
}

TEST_F(ProjectDefaultsTest, AnotherClassAtADefaultsPlaceAbortsWithTheDatabaseError)
{
    {
        Archive::EditContext context(m_databaseId);
        // Place 4 of array 0 belongs to AudioBuses, as the first test shows. A TimecodeBuses
        // object there is neither a gap to fill nor a default to keep.
        auto squatter = Archive::ObjectPtr<TimecodeBuses>::fromNewObject(new TimecodeBuses());
        Archive::ObjectId id = 4;
        Archive::add(0, id, squatter, m_databaseId);
        context.commit();
    }
    Archive::EditContext context(m_databaseId);
    try {
        ProjectDefaults::ensureDefaults(m_databaseId);
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test too.
        FAIL() << "no archive exception";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), 16);
    }
}

// The functions come from apply, not from ensureDefaults. The total of 28 guards against missing
// or surplus ones, and the rows sample eight of them by id, name and category.
TEST_F(ProjectDefaultsTest, NewProjectGetsTheBuiltInFunctions)
{
    ensureDefaults();
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::apply(m_databaseId, PellixProjectInitialiser());
        context.commit();
    }
    EXPECT_EQ(Archive::objectCount(1, m_databaseId), 28);
    struct Row
    {
        Archive::ObjectId id;
        const char* name;
        int32_t category;
    };
    const Row rows[] = {{0, "Intensity", 1}, {8, "Pan", 2}, {10, "Colour Mode", 4}, {11, "Colour", 4},
                        {17, "Gobo <>", 8},  {22, "Iris", 16}, {6, "White", 128}, {27, "Brightness", 128}};
    for (const Row& row : rows) {
        const auto function = Archive::get<Function>(row.id, m_databaseId);
        // Stops the test at a missing function, since the next lines read through the pointer; the
        // id in the message tells which row it was.
        ASSERT_TRUE(function) << row.id;
        EXPECT_EQ(function->name, QLatin1String(row.name)) << row.id;
        EXPECT_EQ(function->category, row.category) << row.id;
    }
}

TEST_F(ProjectDefaultsTest, SingletonsCarryTheirCreationValues)
{
    ensureDefaults();
    const auto replication = Archive::get<ProjectReplication>(0, m_databaseId);
    ASSERT_TRUE(replication);
    // The replication starts with the UUID of its database, so the two can be compared without
    // knowing either value.
    EXPECT_EQ(replication->replicationUuid, Archive::databaseUuid(m_databaseId));
    EXPECT_TRUE(Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId));
    EXPECT_TRUE(Archive::get<OnboardingState>(OnboardingState::OBJECT_ID, m_databaseId));
    EXPECT_EQ(Archive::objectCount(ObjectFolder::ARRAY_ID, m_databaseId), 4);
}

// The tracker keeps one set of flags for each of the arrays 16, 17 and 18. In a new project there
// are no owners and all 32768 flags of each set are on, which means that every id can still be
// given out.
TEST_F(ProjectDefaultsTest, NewProjectHasEveryHandlerTypeIdFree)
{
    ensureDefaults();
    const auto tracker = Archive::get<IoMTypeTracker>(IoMTypeTracker::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(tracker);
    EXPECT_TRUE(tracker->owners.empty());
    // With exactly three entries and the three keys found in the loop, no other array can have an
    // entry.
    ASSERT_EQ(tracker->freeTypeIds.size(), 3u);
    for (uint32_t array : {16u, 17u, 18u}) {
        ASSERT_TRUE(tracker->freeTypeIds.contains(array)) << array;
        EXPECT_EQ(tracker->freeTypeIds.at(array).size(), 32768u) << array;
        EXPECT_TRUE(tracker->freeTypeIds.at(array).all()) << array;
    }
}

TEST_F(ProjectDefaultsTest, BuiltInGroupsAreAddedOnceWithGroupOneInsideGroupZero)
{
    ensureDefaults();
    const auto all = Archive::get<Group>(0, m_databaseId);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->kind(), GroupKind::BuiltIn);
    EXPECT_EQ(all->userId.name(), QStringLiteral("All Groups"));
    // Group 1 is the first key of group 0, so its index is 0 and not merely some valid position.
    EXPECT_EQ(all->indexOfKey(FixOrGroupKey::group(1)), 0);
    EXPECT_EQ(Archive::get<Group>(2, m_databaseId)->userId.name(), QStringLiteral("All Pixel Matrices"));

    // A project that lacks "All Pixel Matrices" gets it back; group 0 keeps one key.
    {
        Archive::EditContext context(m_databaseId);
        Archive::remove(Group::ARRAY_ID, Archive::get(Group::ARRAY_ID, 2, m_databaseId), m_databaseId);
        context.commit();
    }
    ensureDefaults();
    EXPECT_TRUE(Archive::get<Group>(2, m_databaseId));
    const auto after = Archive::get<Group>(0, m_databaseId);
    // Group 0 was complete, so the second run must leave the same object in place. Its single key
    // shows that group 1 was not inserted a second time when group 2 was restored.
    EXPECT_EQ(after.get(), all.get());
    EXPECT_EQ(after->keys.size(), 1u);
}

// The features object exists only in the open context when the defaults run. They have to look at
// that view: judged by the committed state alone, the place would seem empty and a second object
// would be added to it.
TEST_F(ProjectDefaultsTest, GuiFeaturesAddedEarlierInTheSameContextAreKept)
{
    Archive::EditContext context(m_databaseId);
    auto features = Archive::ObjectPtr<GuiFeatures>::fromNewObject(new GuiFeatures());
    Archive::ObjectId id = GuiFeatures::OBJECT_ID;
    Archive::add(0, id, features, m_databaseId);
    ProjectDefaults::ensureDefaults(m_databaseId);
    context.commit();
    EXPECT_TRUE(Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_databaseId));
}

TEST_F(ProjectDefaultsTest, NewProjectTakesTheInitialisersChoices)
{
    ensureDefaults();
    PellixProjectInitialiser initialiser;
    // The three texts are name, author and notes, in that order. The first and the last contain a
    // line break, because the two are treated differently.
    initialiser.projectNames = {QStringLiteral("Atrium\nNorth"), QStringLiteral("Ada"), QStringLiteral("line one\nline two")};
    initialiser.lengthUnit = Korvel::LengthUnit::Meters;
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::apply(m_databaseId, initialiser);
        context.commit();
    }
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(properties);
    // A project name is a single line, so its line break became a space: "Atrium\nNorth" reads
    // "Atrium North". The notes below keep theirs.
    EXPECT_EQ(properties->name, QStringLiteral("Atrium North"));
    EXPECT_EQ(properties->author, QStringLiteral("Ada"));
    EXPECT_EQ(properties->notes, QStringLiteral("line one\nline two"));
    EXPECT_EQ(properties->lengthUnit, Korvel::LengthUnit::Meters);
    EXPECT_EQ(properties->projectLevel, 12);
    EXPECT_EQ(properties->location, initialiser.location);
    EXPECT_EQ(properties->locale, ProjectProperties::defaultDateFormat());
}

// Both objects must exist even though they start empty, so that readers find an object and not a
// null pointer.
TEST_F(ProjectDefaultsTest, TextSlotsAndPlanItemMasksHaveTheirPlaces)
{
    ensureDefaults();
    const auto textSlots = Archive::get<TextSlotValues>(TextSlotValues::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(textSlots);
    EXPECT_TRUE(textSlots->slotValues.empty());
    const auto masks = Archive::get<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID, m_databaseId);
    ASSERT_TRUE(masks);
    EXPECT_TRUE(masks->maskedItems.empty());
}

TEST_F(ProjectDefaultsTest, EveryTimelineGetsACueListOfItsOwnId)
{
    {
        Archive::EditContext context(m_databaseId);
        // Neither timeline has a cue list yet. Timeline 2 stays that way until the defaults run,
        // and timeline 5 gets one below.
        for (Archive::ObjectId wanted : {2u, 5u}) {
            auto timeline = Archive::ObjectPtr<Timeline>::fromNewObject(new Timeline());
            Archive::ObjectId id = wanted;
            Archive::add(Timeline::ARRAY_ID, id, timeline, m_databaseId);
        }
        // Timeline 5 already has cues: they stay.
        auto kept = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist());
        kept->insertCue(0, 10);
        Archive::ObjectId id = 5;
        Archive::add(Cuelist::ARRAY_ID, id, kept, m_databaseId);
        context.commit();
    }
    ensureDefaults();
    // One list was created for timeline 2 and the one of timeline 5 was kept, which makes two; a
    // list under an id without a timeline would raise the count.
    EXPECT_EQ(Archive::objectCount(Cuelist::ARRAY_ID, m_databaseId), 2);
    const auto created = Archive::get<Cuelist>(2, m_databaseId);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->cues.empty());
    const auto existing = Archive::get<Cuelist>(5, m_databaseId);
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->cues.size(), 1u);
}

TEST_F(ProjectDefaultsTest, NewProjectGetsEightPlaybackGroups)
{
    ensureDefaults();
    {
        Archive::EditContext context(m_databaseId);
        ProjectDefaults::apply(m_databaseId, PellixProjectInitialiser());
        context.commit();
    }
    EXPECT_EQ(Archive::objectCount(PlaybackGroup::ARRAY_ID, m_databaseId), 8);
    // Ids and names are gathered in the order of the iteration. The checks of the first and last
    // entry therefore also need the groups to come in ascending order of their numbers, from 1 "A"
    // to 8 "H".
    std::vector<std::pair<int32_t, QString>> groups;
    auto it = Archive::iterate<PlaybackGroup>(m_databaseId);
    while (it.advance())
        groups.emplace_back(it->id.number(), it->id.name());
    ASSERT_EQ(groups.size(), 8u);
    EXPECT_EQ(groups.front(), (std::pair<int32_t, QString>{1, QStringLiteral("A")}));
    EXPECT_EQ(groups.back(), (std::pair<int32_t, QString>{8, QStringLiteral("H")}));
}

// Both timelines start with a cue list of one cue, and only timeline 2 is then damaged. Afterwards
// timeline 2 must have lost its cues and timeline 1 must still have its own.
TEST_F(ProjectDefaultsTest, RepairingTimelinesClearsTheCueListsOfRepairedOnes)
{
    {
        Archive::EditContext context(m_databaseId);
        for (Archive::ObjectId wanted : {1u, 2u}) {
            auto timeline = Archive::ObjectPtr<Timeline>::fromNewObject(new Timeline());
            timeline->setLength(10000);
            Archive::ObjectId id = wanted;
            Archive::add(Timeline::ARRAY_ID, id, timeline, m_databaseId);
            auto cues = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist());
            cues->insertCue(0, 0);
            // A cue list belongs to the timeline with the same id, so the wanted number is set
            // again for the second add.
            id = wanted;
            Archive::add(Cuelist::ARRAY_ID, id, cues, m_databaseId);
        }
        context.commit();
    }
    {
        // Timeline 2 holds two overlapping elements, as a damaged file might, and a media
        // element whose clip does not exist.
        Archive::EditContext context(m_databaseId);
        auto timeline = Archive::edit<Timeline>(2, m_databaseId);
        TimelineChangeKeys keys;
        TimelineEl element;
        element.value.setKind(8);
        element.linkedRows.insert(FixOrGroupKey::fixture(1));
        // The first element reaches to 2000 and the second starts at 1000, so they overlap by 1000
        // on the same row.
        timeline->addElement(element, 0, 2000, 0, 0, -1, -1, keys);
        timeline->addElement(element, 1000, 3000, 0, 0, -1, -1, keys);
        context.commit();
    }
    std::map<Archive::ObjectId, TimelineChangeKeys> keys;
    std::map<Archive::ObjectId, TimelineRepairLog> logs;
    {
        Archive::EditContext context(m_databaseId);
        repairTimelines(m_databaseId, keys, logs);
        context.commit();
    }
    // Only a timeline that needed repair has a log, while the change keys checked below have an
    // entry for both timelines.
    EXPECT_EQ(logs.size(), 1u);
    ASSERT_TRUE(logs.count(2));
    // The repair moved the start of the second element from 1000 to 2000, where the first one
    // ends, and left its 3000 as it was.
    EXPECT_EQ(Archive::get<Timeline>(2, m_databaseId)->elementTimes(1), (std::pair<int32_t, int32_t>{2000, 3000}));
    EXPECT_TRUE(Archive::get<Cuelist>(2, m_databaseId)->cues.empty());
    EXPECT_EQ(Archive::get<Cuelist>(1, m_databaseId)->cues.size(), 1u);
    EXPECT_EQ(keys.size(), 2u);
    // Every timeline is indexed.
    EXPECT_EQ(Archive::get<Timeline>(2, m_databaseId)->getSequence().size(), 3u);
}

// Two initialisers are made because one alone could not show that the UUID is fresh each time and
// not a constant.
TEST(ProjectInitialiser, StartsWithANewUuidAndCentimeters)
{
    const PellixProjectInitialiser first;
    const PellixProjectInitialiser second;
    EXPECT_FALSE(first.projectUuid.isNull());
    EXPECT_NE(first.projectUuid, second.projectUuid);
    EXPECT_EQ(first.lengthUnit, Korvel::LengthUnit::Centimeters);
    for (const QString& name : first.projectNames)
        EXPECT_TRUE(name.isEmpty());
}

} // namespace project_defaults_test
