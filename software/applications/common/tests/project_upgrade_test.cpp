/*
 * Checks the upgrade of old projects by placing objects in a fresh database, running the upgrade
 * as if the project had a given stream version, and reading the objects back. The version is just
 * an argument, so one test can run several upgrades over the same database; most such tests take
 * the unaffected version first, because a run that applies a step changes the data for the runs
 * after it. Values that today's objects no longer hold are handed over in the legacy sections, and
 * library look-ups and warnings go through replaceable functions. Derived fixtures add helpers for
 * trigger actions and for timelines with frame arrays.
 */
#include "project/project_upgrade.h"

#include <gtest/gtest.h>

#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "interface/interface_configuration.h"
#include "interface/interface_font.h"
#include "interface/interface_page.h"
#include "output/composition.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_sampler.h"
#include "output/frame_array.h"
#include "output/function.h"
#include "output/kinet_power_supply.h"
#include "output/pixel_matrix.h"
#include "output/universe.h"
#include "programming/playback_group.h"
#include "project/gui_features.h"
#include "project/pellix_editor_project.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "scenes/scene.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"
#include "triggers/trigger_script.h"
#include "util/scheduling_event.h"
#include "view_states/tab_bar_view_states.h"
#include "dali/dali_interface.h"
#include "output/layout.h"
#include "output/pixture_container.h"
#include "output/remote_device.h"
#include "programming/timeline.h"
#include "project/preset_template_state.h"
#include "scenes/static_scene.h"
#include "stations/station.h"
#include "stations/touch_station.h"
#include "view_states/interface_manager_state.h"
#include "view_states/project_view_states.h"
#include "view_states/user_interface_state.h"

namespace project_upgrade_test {

using ProjectUpgrade::CURRENT_VERSION;

// A project database with its defaults, into which a test places the objects of an old
// project before running the upgrade over it.
class ProjectUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This database lives without a project or folder. The defaults are committed before the
        // test body runs, so tests can edit default objects such as groups 0, 1 and 2 without
        // placing them.
        m_db = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::EditContext context(m_db);
        ProjectDefaults::ensureDefaults(m_db);
        context.commit();
    }
    void TearDown() override { Archive::destroyDatabase(m_db); }

    // Adds the object under the id (INVALID_OBJECT: a new id) in a committed edit.
    template <class T>
    Archive::ObjectId place(T* object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        // Archive::add fills in the id when it is passed as INVALID_OBJECT, which is why the
        // parameter itself is returned. The new object is wrapped in a handle here, so callers
        // pass the result of new and do not delete it.
        Archive::EditContext context(m_db);
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object, 0, 0);
        Archive::add(T::ARRAY_ID, id, handle, m_db);
        context.commit();
        return id;
    }

    void remove(Archive::ArrayId array, Archive::ObjectId id)
    {
        Archive::EditContext context(m_db);
        Archive::remove(array, Archive::get(array, id, m_db), m_db);
        context.commit();
    }

    // The upgrade in one committed context, as the opening runs it.
    void upgrade(uint16_t version)
    {
        // An exception from the run skips the commit, and the context then ends without storing
        // any change. After a normal return the result is committed, so the next call in the same
        // test starts from it.
        Archive::EditContext context(m_db);
        ProjectUpgrade::run(m_db, version, m_legacy, QString(), nullptr, m_libraries);
        context.commit();
    }

    Archive::ObjectId placeFixture(Archive::ObjectId spaceId, uint8_t daliColourType = Fixture::NOT_DALI)
    {
        auto* fixture = new Fixture();
        fixture->daliColourType = daliColourType;
        const Archive::ObjectId fixtureId = place(fixture);
        // A fixture lies in a space only through a FixtureInstance that names both. With
        // INVALID_OBJECT no instance is made, and the fixture counts as unplaced.
        if (spaceId != Archive::INVALID_OBJECT) {
            auto* instance = new FixtureInstance();
            instance->fixtureId = fixtureId;
            instance->location.spaceId = spaceId;
            place(instance);
        }
        return fixtureId;
    }

    Archive::ObjectId placeGroup(const std::vector<FixOrGroupKey>& keys)
    {
        auto* group = new Group();
        group->keys = keys;
        return place(group);
    }

    Archive::DatabaseId m_db = Archive::NO_DATABASE;
    std::shared_ptr<LegacyStreamedData> m_legacy = std::make_shared<LegacyStreamedData>();
    ProjectUpgrade::Libraries m_libraries;
};

// Old files may already lack the objects that an upgrade step removes; the step skips them.
TEST_F(ProjectUpgradeTest, RemovalsOfObjectsAlreadyGoneAreSkipped)
{
    // The defaults hold neither group, so the first run meets ids without an object. These checks
    // keep the test meaningful should the defaults ever change.
    ASSERT_FALSE(Archive::get<Group>(4, m_db));
    ASSERT_FALSE(Archive::get<Group>(3, m_db));
    EXPECT_NO_THROW(upgrade(26));
    EXPECT_FALSE(Archive::get<Group>(4, m_db));

    // A present old group is removed.
    place(new Group(), 4);
    upgrade(26);
    EXPECT_FALSE(Archive::get<Group>(4, m_db));
}

TEST_F(ProjectUpgradeTest, OpeningTimesSetWithOneTagIsUpgradedWithoutItsMissingOpenTag)
{
    auto* closed = new Tag();
    const Archive::ObjectId closedId = place(closed);
    auto* set = new OpeningTimesTagSet();
    // One tag stands for an old set that has already lost its second one. The upgrade keeps the
    // tag at position 0 and appends a new ComplexScheduleTag with number 2 and the name "Open",
    // giving two tags.
    set->tags = {closedId};
    const Archive::ObjectId setId = place(set);
    EXPECT_NO_THROW(upgrade(382));
    const auto upgraded = Archive::get<TagSet>(setId, m_db);
    ASSERT_TRUE(upgraded);
    ASSERT_EQ(upgraded->tags.size(), 2u);
    EXPECT_EQ(upgraded->tags[0], closedId);
    const auto open = Archive::get<ComplexScheduleTag>(upgraded->tags[1], m_db);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->userObjectId.number(), 2);
    EXPECT_EQ(open->userObjectId.name(), QStringLiteral("Open"));
}

TEST_F(ProjectUpgradeTest, OpeningTimesSetLosesItsSecondTag)
{
    std::vector<Archive::ObjectId> tags;
    // Three tags show which one goes: {t0, t1, t2} becomes {t0, t2, new}. The second tag is also
    // removed from the database, not just from the list.
    for (int i = 0; i < 3; ++i)
        tags.push_back(place(new Tag()));
    auto* set = new OpeningTimesTagSet();
    set->tags = tags;
    set->periods = {OpenPeriod(1, QTime(8, 0), 1, QTime(18, 0))};
    // The event id of the period moves to the new tag, whose list of schedule events becomes {77}.
    // Without this the schedule of the old opening times would no longer be reached from a tag.
    set->periods[0].eventId = 77;
    const Archive::ObjectId setId = place(set);
    upgrade(382);
    const auto upgraded = Archive::get<TagSet>(setId, m_db);
    ASSERT_EQ(upgraded->tags.size(), 3u);
    EXPECT_EQ(upgraded->tags[0], tags[0]);
    EXPECT_EQ(upgraded->tags[1], tags[2]);
    EXPECT_FALSE(Archive::get<Tag>(tags[1], m_db));
    const auto open = Archive::get<ComplexScheduleTag>(upgraded->tags[2], m_db);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->scheduleEventIds, std::vector<uint32_t>{77});

    // A version-383 set keeps its tags.
    const size_t before = Archive::get<TagSet>(setId, m_db)->tags.size();
    upgrade(383);
    EXPECT_EQ(Archive::get<TagSet>(setId, m_db)->tags.size(), before);
}

TEST_F(ProjectUpgradeTest, HardwareInputSetGoesWithItsTagsAndTheirUses)
{
    const Archive::ObjectId first = place(new Tag());
    const Archive::ObjectId second = place(new Tag());
    auto* set = new HardwareInputTagSet();
    set->tags = {first, second, 900}; // 900 names a tag an older file already lost
    const Archive::ObjectId setId = place(set);
    auto* scene = new Scene();
    // A scene stores its tags as bits numbered by tag id. Removing the tag has to clear bit number
    // first as well, or the scene would go on naming a tag that no longer exists.
    scene->setTagged(first, true);
    const Archive::ObjectId sceneId = place(scene);
    // The current version is passed on purpose: this removal does not depend on the age of the
    // project.
    EXPECT_NO_THROW(upgrade(CURRENT_VERSION));
    EXPECT_FALSE(Archive::get<TagSet>(setId, m_db));
    EXPECT_FALSE(Archive::get<Tag>(first, m_db));
    EXPECT_FALSE(Archive::get<Tag>(second, m_db));
    EXPECT_FALSE(safeBitTest(Archive::get<Scene>(sceneId, m_db)->tags, uint32_t(first)));
}

// Plain groups of an old project become space groups when all members lie in one space;
// the others stay plain groups.
TEST_F(ProjectUpgradeTest, PlainGroupsBecomeSpaceGroupsOnlyWhenTheirMembersShareASpace)
{
    // Fixtures a and b share space 3, c lies in space 4 and the last one in none. The five groups
    // below each vary one condition, and just {a, b} meets them all.
    const Archive::ObjectId a = placeFixture(3);
    const Archive::ObjectId b = placeFixture(3);
    const Archive::ObjectId c = placeFixture(4);
    const Archive::ObjectId unplaced = placeFixture(Archive::INVALID_OBJECT);
    const Archive::ObjectId oneSpace = placeGroup({FixOrGroupKey::fixture(uint16_t(a)), FixOrGroupKey::fixture(uint16_t(b))});
    const Archive::ObjectId twoSpaces = placeGroup({FixOrGroupKey::fixture(uint16_t(a)), FixOrGroupKey::fixture(uint16_t(c))});
    // A key that names another group rules out the conversion, even though the one fixture beside
    // it does lie in a space.
    const Archive::ObjectId withGroupKey = placeGroup({FixOrGroupKey::fixture(uint16_t(a)), FixOrGroupKey::group(1)});
    const Archive::ObjectId withUnplaced =
        placeGroup({FixOrGroupKey::fixture(uint16_t(a)), FixOrGroupKey::fixture(uint16_t(unplaced))});
    const Archive::ObjectId empty = placeGroup({});

    upgrade(600);

    const auto spaced = Archive::get<Group>(oneSpace, m_db);
    ASSERT_TRUE(spaced);
    EXPECT_TRUE(spaced->isSpaceGroup());
    EXPECT_EQ(spaced->spaceId(), 3);
    // A space group owns a pixel matrix and a fixture sampler under the same id in two different
    // arrays, so one id must lead to both objects.
    ASSERT_NE(spaced->pixelMatrixId(), -1);
    EXPECT_TRUE(Archive::get<PixelMatrix>(spaced->pixelMatrixId(), m_db));
    EXPECT_TRUE(Archive::get<FixtureSampler>(spaced->pixelMatrixId(), m_db));
    // These stay plain for four different reasons: members in two spaces, a group among the
    // members, a member in no space, and no members at all.
    for (Archive::ObjectId kept : {twoSpaces, withGroupKey, withUnplaced, empty}) {
        const auto group = Archive::get<Group>(kept, m_db);
        ASSERT_TRUE(group) << kept;
        EXPECT_TRUE(group->isPlainGroup()) << kept;
    }
    EXPECT_EQ(Archive::get<Group>(twoSpaces, m_db)->keys.size(), 2u);
}

TEST_F(ProjectUpgradeTest, PlainGroupsDropStaleFixtureKeysOnlyUpTo621)
{
    // Both fixtures are left unplaced, which keeps the group from becoming a space group, so just
    // the filtering of its keys is seen.
    const Archive::ObjectId plain = placeFixture(Archive::INVALID_OBJECT);
    const Archive::ObjectId dali = placeFixture(Archive::INVALID_OBJECT, 1);
    // Two of the four keys are stale: 700 names no fixture, and the second names a DALI fixture by
    // a plain fixture key. The last key names the same DALI fixture in the DALI form and must
    // survive.
    const std::vector<FixOrGroupKey> keys = {FixOrGroupKey::fixture(uint16_t(plain)), FixOrGroupKey::fixture(uint16_t(dali)),
                                             FixOrGroupKey::fixture(700), FixOrGroupKey::daliFixture(uint16_t(dali), 1)};
    const Archive::ObjectId old = placeGroup(keys);
    // The whole key list must come through unchanged here. The run for 621 then drops the second
    // and third key and keeps the order of the other two.
    upgrade(700);
    EXPECT_EQ(Archive::get<Group>(old, m_db)->keys, keys);
    upgrade(621);
    const std::vector<FixOrGroupKey> expected = {FixOrGroupKey::fixture(uint16_t(plain)),
                                                 FixOrGroupKey::daliFixture(uint16_t(dali), 1)};
    EXPECT_EQ(Archive::get<Group>(old, m_db)->keys, expected);
}

// A sampler without its pixel matrix may sit at the id the matrix array hands out next.
TEST_F(ProjectUpgradeTest, NewPixelMatrixTakesAnIdFreeInBothArrays)
{
    // The sampler takes id 0 while the matrix array has nothing there. If the upgrade took the
    // first free matrix id alone, adding the new sampler at 0 would collide with this one.
    place(new FixtureSampler(), 0);
    ASSERT_FALSE(Archive::get<PixelMatrix>(0, m_db));
    const Archive::ObjectId a = placeFixture(3);
    const Archive::ObjectId groupId = placeGroup({FixOrGroupKey::fixture(uint16_t(a))});
    EXPECT_NO_THROW(upgrade(600));
    const auto group = Archive::get<Group>(groupId, m_db);
    ASSERT_TRUE(group->isSpaceGroup());
    const Archive::ObjectId matrixId = group->pixelMatrixId();
    EXPECT_NE(matrixId, 0);
    EXPECT_TRUE(Archive::get<PixelMatrix>(matrixId, m_db));
    EXPECT_TRUE(Archive::get<FixtureSampler>(matrixId, m_db));
    // The lone sampler is neither reused nor removed.
    EXPECT_TRUE(Archive::get<FixtureSampler>(0, m_db));
}

TEST_F(ProjectUpgradeTest, IsMissingReadsTheStoredView)
{
    const Archive::ObjectId fixtureId = placeFixture(Archive::INVALID_OBJECT);
    // The whole test runs in one open context that is never committed, because it is about the
    // difference between stored objects and pending changes.
    Archive::EditContext context(m_db);
    EXPECT_TRUE(ProjectUpgrade::isMissing(Fixture::ARRAY_ID, Archive::INVALID_OBJECT, m_db));
    EXPECT_TRUE(ProjectUpgrade::isMissing(Fixture::ARRAY_ID, 1 << 20, m_db));
    EXPECT_TRUE(ProjectUpgrade::removeIfPresent(Fixture::ARRAY_ID, fixtureId, m_db));
    // The removal is still pending, so the stored view has the fixture and it is not missing. The
    // second removeIfPresent does see the pending removal and returns false, so asking twice does
    // no harm.
    EXPECT_FALSE(ProjectUpgrade::isMissing(Fixture::ARRAY_ID, fixtureId, m_db));
    EXPECT_FALSE(ProjectUpgrade::removeIfPresent(Fixture::ARRAY_ID, fixtureId, m_db));
    auto added = Archive::create<Fixture>(m_db);
    // The reverse case: an object added in the open context counts as missing until the context is
    // committed.
    EXPECT_TRUE(ProjectUpgrade::isMissing(Fixture::ARRAY_ID, added->objectId(), m_db));
}

TEST_F(ProjectUpgradeTest, TabsOfMissingObjectsArePruned)
{
    struct Case
    {
        std::vector<uint32_t> tabs;
        uint32_t current;
        std::vector<uint32_t> expectedTabs;
        uint32_t expectedCurrent;
    };
    const Archive::ObjectId a = place(new PixelMatrix());
    const Archive::ObjectId b = place(new PixelMatrix());
    // No pixel matrix is placed under 40, so a tab with this id has to go.
    const uint32_t gone = 40;
    const uint32_t none = Archive::INVALID_OBJECT;
    // In the first case {a, 40, b} with 40 current becomes {a, b} with a current, the first tab
    // left. The second leaves no tab and so no current one. The third had tabs but no current one
    // and gets b. The last has nothing to prune and keeps b current, although a comes first.
    for (const Case& c : {Case{{uint32_t(a), gone, uint32_t(b)}, gone, {uint32_t(a), uint32_t(b)}, uint32_t(a)},
                          Case{{gone}, gone, {}, none},
                          Case{{gone, uint32_t(b)}, none, {uint32_t(b)}, uint32_t(b)},
                          Case{{uint32_t(a), uint32_t(b)}, uint32_t(b), {uint32_t(a), uint32_t(b)}, uint32_t(b)}}) {
        PixelMatrixViewState state;
        state.openIds = c.tabs;
        state.currentId = c.current;
        // The function works directly on the state passed in; the database is used to find out
        // which ids still exist.
        ProjectUpgrade::pruneTabBarState(m_db, state, PixelMatrix::ARRAY_ID);
        EXPECT_EQ(state.openIds, c.expectedTabs);
        EXPECT_EQ(state.currentId, c.expectedCurrent);
    }
}

TEST_F(ProjectUpgradeTest, CurrentProjectStillHasItsReferencesRepaired)
{
    const Archive::ObjectId controllerId = place(new Controller());
    {
        Archive::EditContext context(m_db);
        auto properties = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db);
        // Controller 25 does not exist, so the upgrade must put the one placed controller in its
        // place. Level 0 is raised to 1.
        properties->primaryController = 25;
        properties->projectLevel = 0;
        auto layouts = Archive::edit<LayoutManagerState>(LayoutManagerState::OBJECT_ID, m_db);
        // Layout 12 does not exist either. It is named in three places, the open tabs, the current
        // tab and the plan transforms, and all three must be emptied together.
        layouts->openIds = {12};
        layouts->currentId = 12;
        layouts->planTransforms[12] = PlanTransformData();
        context.commit();
    }
    // Remembered so that the check after the upgrade shows that a project of the current version
    // keeps its value.
    const uint32_t random = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db)->scrambleStart;
    upgrade(CURRENT_VERSION);
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db);
    EXPECT_EQ(properties->primaryController, uint32_t(controllerId));
    EXPECT_EQ(properties->projectLevel, 1);
    EXPECT_EQ(properties->scrambleStart, random);
    const auto layouts = Archive::get<LayoutManagerState>(LayoutManagerState::OBJECT_ID, m_db);
    EXPECT_TRUE(layouts->openIds.empty());
    EXPECT_EQ(layouts->currentId, Archive::INVALID_OBJECT);
    EXPECT_TRUE(layouts->planTransforms.empty());

    // Without controllers the properties name none.
    remove(Controller::ARRAY_ID, controllerId);
    upgrade(CURRENT_VERSION);
    EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db)->primaryController,
              ProjectProperties::NO_CONTROLLER);
}

// An old file without its properties gets them from the set-up in the opening's context, and
// the upgrade brings those up as it would the stored ones: a second open changes nothing more.
TEST_F(ProjectUpgradeTest, PropertiesTheSetUpMadeInTheSameOpeningAreUpgraded)
{
    // The defaults were committed in SetUp, so the properties must be removed again to stand for a
    // file without them.
    remove(ProjectProperties::ARRAY_ID, ProjectProperties::OBJECT_ID);
    {
        Archive::EditContext context(m_db);
        ProjectDefaults::ensureDefaults(m_db);
        Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db)->projectLevel = 0;
        // The run is called directly and not through upgrade(), which would open a context of its
        // own. Here it has to find properties that were made in the same, still uncommitted
        // context.
        ProjectUpgrade::run(m_db, 66, m_legacy, QString(), nullptr, m_libraries);
        context.commit();
    }
    const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->projectLevel, 1);
    // 0xA0 is 0x80 | 0x20, and both bits must be set. Version 66 lies below both of the limits
    // that set them, 465 for 0x80 and 464 for 0x20.
    EXPECT_EQ(properties->uploadResourceKinds & 0xA0u, 0xA0u) << "the touch-station and fixture-type bits";
}

TEST_F(ProjectUpgradeTest, ResourceMaskBitsFollowTheVersion)
{
    // Reads the properties anew on each call, because a handle taken before an upgrade would not
    // show what that upgrade committed.
    auto mask = [&] { return Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db)->uploadResourceKinds; };
    {
        Archive::EditContext context(m_db);
        Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID, m_db)->uploadResourceKinds = 0;
        context.commit();
    }
    // The bits add up over the runs: 608 sets none, 465 sets 0x80, and 464 adds 0x20 to give 0xA0.
    // Since 0x80 remains from the run before, the last check shows 0x20 as the new bit.
    upgrade(608);
    EXPECT_EQ(mask(), 0u);
    upgrade(465);
    EXPECT_EQ(mask(), 0x80u);
    upgrade(464);
    EXPECT_EQ(mask(), 0xA0u);
}

TEST_F(ProjectUpgradeTest, OverlappingAndOversizedPatchIsDropped)
{
    auto* universe = new Universe(0, UniverseAddress(UniverseAddress::Dali, 0));
    // A record gives the patched object, the parameter, the first channel and the number of
    // channels. Records 1 and 2 both claim channel 0, and the first one wins. Record 3 starts at
    // 63 with two channels and would reach 64, past the last DALI address 63. Record 4 on channel
    // 10 touches no other and stays.
    universe->insertPatchRecord(PatchRecord(1, 256, 0, 1));
    universe->insertPatchRecord(PatchRecord(2, 256, 0, 1));
    universe->insertPatchRecord(PatchRecord(3, 256, 63, 2));
    universe->insertPatchRecord(PatchRecord(4, 256, 10, 1));
    const Archive::ObjectId universeId = place(universe);
    upgrade(CURRENT_VERSION);
    const std::set<PatchRecord> expected = {PatchRecord(1, 256, 0, 1), PatchRecord(4, 256, 10, 1)};
    EXPECT_EQ(Archive::get<Universe>(universeId, m_db)->patch(), expected);
}

TEST_F(ProjectUpgradeTest, DaliPatchIsNarrowedToSingleChannelsInTheAffectedVersions)
{
    // The affected versions are not one range with an upper end: 389 and 400 are narrowed, while
    // 399 between them is not. A single comparison with a limit could not meet all three rows.
    for (const auto& [version, narrowed] : {std::pair{400, true}, std::pair{399, false}, std::pair{389, true}}) {
        auto* universe = new Universe(0, UniverseAddress(UniverseAddress::Dali, 0));
        universe->insertPatchRecord(PatchRecord(1, 256, 0, 3));
        const Archive::ObjectId universeId = place(universe);
        upgrade(uint16_t(version));
        // Narrowing changes the channel count alone, 3 to 1, and keeps the first channel at 0.
        const std::set<PatchRecord> expected = {PatchRecord(1, 256, 0, narrowed ? 1 : 3)};
        EXPECT_EQ(Archive::get<Universe>(universeId, m_db)->patch(), expected) << version;
        // Each round places a fresh universe with the same address, so the old one has to go
        // before the next version is tried.
        remove(Universe::ARRAY_ID, universeId);
    }
}

TEST_F(ProjectUpgradeTest, KindTwoControllerOfVersion150GetsItsVideoUniverseOnce)
{
    // A kind-2 controller with video output to a pixel matrix, and one without.
    auto* controller = new Controller();
    controller->setKind(2);
    // Matrix id 0 is a valid id and must count as video output. The second controller keeps the
    // default of this field and so has none. The kind is set first so that the block holds the
    // type asked for here.
    std::get<Controller::Kind2Block>(controller->kindBlock()).dviPixelMatrix = 0;
    const Archive::ObjectId controllerId = place(controller, 3);
    auto* withoutVideo = new Controller();
    withoutVideo->setKind(2);
    const Archive::ObjectId withoutVideoId = place(withoutVideo, 4);
    upgrade(150);
    auto count = [&](Archive::ObjectId owner) {
        int n = 0;
        auto it = Archive::iterate<Universe>(m_db);
        // advance() has to be called before the first read. The condition in the next line groups
        // as (kind matches and owner matches) ? 1 : 0, so a universe is counted when both hold.
        while (it.advance())
            n += it->address().kind() == UniverseAddress::Dvi && it->ownerValue() == uint32_t(owner) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(controllerId), 1);
    EXPECT_EQ(count(withoutVideoId), 0);
    upgrade(CURRENT_VERSION);
    // Version 150 is run a second time over a project that already has its video universe; the
    // count must stay at 1.
    upgrade(150);
    EXPECT_EQ(count(controllerId), 1);
}

TEST_F(ProjectUpgradeTest, FeaturesAreSwitchedByVersion)
{
    auto state = [&](GuiFeature feature) {
        return Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db)->state(int32_t(feature));
    };
    {
        Archive::EditContext context(m_db);
        auto features = Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db);
        // All three start as Disabled so that each change made by the upgrade can be seen.
        features->setState(int32_t(GuiFeature::TimelineAudio), GuiFeatures::Disabled);
        features->setState(int32_t(GuiFeature::KuvD4), GuiFeatures::Disabled);
        features->setState(int32_t(GuiFeature::Interactions), GuiFeatures::Disabled);
        context.commit();
    }
    upgrade(605);
    EXPECT_EQ(state(GuiFeature::KuvD4), GuiFeatures::Disabled);
    // Below its limit, the step turns on two of the features; the audio feature has a lower limit
    // of its own and stays off until the run for 189.
    upgrade(520);
    EXPECT_EQ(state(GuiFeature::KuvD4), GuiFeatures::Enabled);
    EXPECT_EQ(state(GuiFeature::Interactions), GuiFeatures::Enabled);
    EXPECT_EQ(state(GuiFeature::TimelineAudio), GuiFeatures::Disabled);
    upgrade(189);
    // This one goes to Auto and not to Enabled, unlike the other two.
    EXPECT_EQ(state(GuiFeature::TimelineAudio), GuiFeatures::Auto);
}

TEST_F(ProjectUpgradeTest, AdditionalTargetsOfOldCompositionsEnableTheirFeature)
{
    {
        Archive::EditContext context(m_db);
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db)
            ->setState(int32_t(GuiFeature::AdditionalControllerModel5Targets), GuiFeatures::Disabled);
        context.commit();
    }
    auto* composition = new Composition();
    // Target 3 is one of the additional targets. Having a composition with it is enough; its
    // content is left at the defaults.
    composition->contentTargets[3] = ContentTarget();
    place(composition);
    upgrade(200);
    const auto state = [&] {
        return Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db)
            ->state(int32_t(GuiFeature::AdditionalControllerModel5Targets));
    };
    EXPECT_EQ(state(), GuiFeatures::Disabled);
    upgrade(199);
    EXPECT_EQ(state(), GuiFeatures::Enabled);
}

TEST_F(ProjectUpgradeTest, SpaceOutlinesAreClosedBelow431)
{
    auto* open = new Space();
    // Four corners without a return to the start. Below 431 the first point is appended, giving
    // five points that end in (0, 0).
    open->outline = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Archive::ObjectId openId = place(open);
    auto* closed = new Space();
    // This outline already ends where it starts, so it must keep its three points and not get a
    // second closing one.
    closed->outline = {{0, 0}, {1, 0}, {0, 0}};
    const Archive::ObjectId closedId = place(closed);
    upgrade(431);
    EXPECT_EQ(Archive::get<Space>(openId, m_db)->outline.size(), 4u);
    upgrade(430);
    EXPECT_EQ(Archive::get<Space>(openId, m_db)->outline.size(), 5u);
    EXPECT_EQ(Archive::get<Space>(openId, m_db)->outline.back(), QPointF(0, 0));
    EXPECT_EQ(Archive::get<Space>(closedId, m_db)->outline.size(), 3u);
}

TEST_F(ProjectUpgradeTest, FixtureTypeGroupsReplaceGroupThree)
{
    // Two fixture types, one of them marked as legacy, are to give one group each. The mark shows
    // in the group name, "All Wash (Legacy)" beside "All Spot".
    auto* type = new FixtureModel();
    type->spec.name = QStringLiteral("Spot");
    const Archive::ObjectId typeId = place(type);
    auto* legacyType = new FixtureModel();
    legacyType->spec.name = QStringLiteral("Wash");
    legacyType->spec.legacy = true;
    const Archive::ObjectId legacyTypeId = place(legacyType);
    place(new Group(), 3);
    {
        Archive::EditContext context(m_db);
        // The default group 0 is made to refer to group 3, so the removal must clear this key too
        // and not leave it pointing to a missing group.
        Archive::edit<Group>(0, m_db)->insertKey(FixOrGroupKey::group(3), -1);
        context.commit();
    }
    auto fixtureOf = [&](Archive::ObjectId typeOf, int32_t number) {
        auto* fixture = new Fixture();
        fixture->fixtureType = typeOf;
        fixture->daliColourType = 2;
        fixture->userId.setNumber(number);
        return place(fixture);
    };
    // Fixture number 7 is placed before number 3, so ids and user numbers run in opposite order.
    // The expected keys list 3 before 7, which shows that the members are sorted by user number.
    const Archive::ObjectId seven = fixtureOf(typeId, 7);
    const Archive::ObjectId three = fixtureOf(typeId, 3);
    const Archive::ObjectId wash = fixtureOf(legacyTypeId, 1);
    // The defaults may already put keys into group 1, so the check is for two more keys than
    // before, found at the old end of the list.
    const size_t allFixturesBefore = Archive::get<Group>(1, m_db)->keys.size();

    upgrade(299);

    EXPECT_FALSE(Archive::get<Group>(3, m_db));
    EXPECT_FALSE(Archive::get<Group>(0, m_db)->containsKey(FixOrGroupKey::group(3)));
    const auto allFixtures = Archive::get<Group>(1, m_db);
    ASSERT_EQ(allFixtures->keys.size(), allFixturesBefore + 2);
    const auto first = Archive::get<Group>(allFixtures->keys[allFixturesBefore].objectId(), m_db);
    const auto second = Archive::get<Group>(allFixtures->keys[allFixturesBefore + 1].objectId(), m_db);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->userId.name(), QStringLiteral("All Spot"));
    EXPECT_EQ(second->userId.name(), QStringLiteral("All Wash (Legacy)"));
    // The fixtures have DALI colour type 2, so their keys must take the DALI form with that type
    // and not the plain fixture form.
    const std::vector<FixOrGroupKey> spotKeys = {FixOrGroupKey::daliFixture(uint16_t(three), 2),
                                                 FixOrGroupKey::daliFixture(uint16_t(seven), 2)};
    EXPECT_EQ(first->keys, spotKeys);
    EXPECT_EQ(second->keys, std::vector<FixOrGroupKey>{FixOrGroupKey::daliFixture(uint16_t(wash), 2)});
}

TEST_F(ProjectUpgradeTest, PowerSuppliesGetNumbersAfterTheReservedOne)
{
    std::vector<Archive::ObjectId> ids;
    // Numbers {0, 5, 0} become {6, 5, 7}: 5 is kept, and the supplies without a number count on
    // from it in the order they were placed. The free numbers 1 to 4 are not used.
    for (int32_t number : {0, 5, 0}) {
        auto* supply = new KinetPowerSupply();
        supply->setUserObjectId(UserObjectId(number, QString()));
        ids.push_back(place(supply));
    }
    upgrade(33);
    std::vector<int32_t> numbers;
    for (Archive::ObjectId id : ids)
        numbers.push_back(Archive::get<KinetPowerSupply>(id, m_db)->userObjectId().number());
    EXPECT_EQ(numbers, (std::vector<int32_t>{6, 5, 7}));
}

TEST_F(ProjectUpgradeTest, LegacyPowerSupplyTypesTakeTheirPortsAndProtocol)
{
    const Archive::ObjectId known = place(new KinetPowerSupply());
    const Archive::ObjectId unknown = place(new KinetPowerSupply());
    auto& section = m_legacy->section<KinetPowerSupplyLegacy>();
    // The type index of an old supply is kept in the legacy section under the object id. Index 9
    // leads to a known type, index 20 to none.
    section.powerSupplyTypeIndex[known] = 9;
    section.powerSupplyTypeIndex[unknown] = 20;
    // The look-up answers for one name and gives an empty text for anything else, so the result
    // also shows which name the upgrade asks for.
    m_libraries.powerSupplyTypeText = [](const QString& name) {
        return name == QLatin1String("spds480ca75v") ? QStringLiteral("sPDS-480ca 7.5V") : QString();
    };
    upgrade(100);
    const auto nine = Archive::get<KinetPowerSupply>(known, m_db);
    EXPECT_EQ(nine->typeName(), QStringLiteral("sPDS-480ca 7.5V"));
    EXPECT_EQ(nine->portCount(), 16u);
    EXPECT_EQ(nine->protocolVersion(), 2);
    EXPECT_TRUE(nine->chromasic());
    const auto twenty = Archive::get<KinetPowerSupply>(unknown, m_db);
    // An unknown index is no error: the supply gets no ports and no chromasic mark, but still
    // protocol version 2.
    EXPECT_EQ(twenty->portCount(), 0u);
    EXPECT_EQ(twenty->protocolVersion(), 2);
    EXPECT_FALSE(twenty->chromasic());
}

TEST_F(ProjectUpgradeTest, DefaultFontsAndEmptyFontSlotsOfOldInterfacesGo)
{
    auto* font = new InterfaceFont();
    // The comparison is case-sensitive. "Default" is removed along with the slot that uses it,
    // while "default" below stays in place.
    font->fontName = QStringLiteral("Default");
    const Archive::ObjectId fontId = place(font);
    auto* lower = new InterfaceFont();
    lower->fontName = QStringLiteral("default");
    const Archive::ObjectId lowerId = place(lower);
    auto* configuration = new InterfaceConfiguration();
    // Slot 0 names the font that goes and slot 2 names nothing. Both entries have to disappear, so
    // the list ends up empty.
    configuration->header.fonts = {{0, uint32_t(fontId)}, {2, Archive::INVALID_OBJECT}};
    const Archive::ObjectId configurationId = place(configuration);
    auto* other = new InterfaceConfiguration();
    other->header.fonts = {{0, uint32_t(lowerId)}};
    const Archive::ObjectId otherId = place(other);
    upgrade(120);
    EXPECT_FALSE(Archive::get<InterfaceFont>(fontId, m_db));
    EXPECT_TRUE(Archive::get<InterfaceConfiguration>(configurationId, m_db)->header.fonts.empty());
    EXPECT_TRUE(Archive::get<InterfaceFont>(lowerId, m_db));
    EXPECT_EQ(Archive::get<InterfaceConfiguration>(otherId, m_db)->header.fonts.size(), 1u);
}

TEST_F(ProjectUpgradeTest, ForeignPageSwitchersAreDroppedAndOldOnesRenumbered)
{
    auto* configuration = new InterfaceConfiguration();
    const Archive::ObjectId configurationId = place(configuration);
    auto switcherOf = [&](Archive::ObjectId owner) {
        auto* switcher = new InterfacePageSwitcher();
        switcher->configurationId = uint32_t(owner);
        // Number 50 serves as a marker: it must survive the run that drops foreign switchers and
        // change to 1 just in the run for version 13.
        switcher->userObjectId.setNumber(50);
        return place(switcher);
    };
    const Archive::ObjectId own = switcherOf(configurationId);
    // This switcher names another configuration as its owner. The list of the first one still
    // contains it, and that mismatch is what the upgrade looks for.
    const Archive::ObjectId foreign = switcherOf(configurationId + 1);
    {
        Archive::EditContext context(m_db);
        Archive::edit<InterfaceConfiguration>(configurationId, m_db)->pageSwitchers = {uint32_t(own), uint32_t(foreign)};
        context.commit();
    }
    upgrade(63);
    EXPECT_EQ(Archive::get<InterfaceConfiguration>(configurationId, m_db)->pageSwitchers.size(), 2u);
    // The foreign switcher leaves the list, while the one that names this configuration stays with
    // its number.
    upgrade(61);
    EXPECT_EQ(Archive::get<InterfaceConfiguration>(configurationId, m_db)->pageSwitchers,
              std::set<uint32_t>{uint32_t(own)});
    EXPECT_EQ(Archive::get<InterfacePageSwitcher>(own, m_db)->userObjectId.number(), 50);
    upgrade(13);
    EXPECT_EQ(Archive::get<InterfacePageSwitcher>(own, m_db)->userObjectId.number(), 1);
}

// An archive error leaves the edit context without any of the upgrade's changes.
TEST_F(ProjectUpgradeTest, AnArchiveErrorLeavesTheProjectAsLoaded)
{
    // Every id of the pixel matrix array is filled, so the upgrade cannot add the matrix that a
    // new space group needs.
    const int32_t capacity = Archive::arrayCapacity(PixelMatrix::ARRAY_ID, m_db);
    {
        Archive::EditContext context(m_db);
        for (int32_t i = 0; i < capacity; ++i) {
            auto matrix = Archive::ObjectPtr<PixelMatrix>::fromNewObject(new PixelMatrix(), 0, 0);
            // A separate variable is needed because add() may write to the id it is given, and the
            // loop counter should not be handed over for that.
            Archive::ObjectId id = i;
            Archive::add(PixelMatrix::ARRAY_ID, id, matrix, m_db);
        }
        context.commit();
    }
    const Archive::ObjectId a = placeFixture(3);
    const Archive::ObjectId groupId = placeGroup({FixOrGroupKey::fixture(uint16_t(a))});
    {
        // The context is opened here, around the failing run, and ends without a commit. The group
        // must therefore still be plain afterwards, whatever the upgrade had changed before the
        // error.
        Archive::EditContext context(m_db);
        EXPECT_THROW(ProjectUpgrade::run(m_db, 600, m_legacy, QString(), nullptr, m_libraries),
                     Archive::archive_exception);
    }
    EXPECT_TRUE(Archive::get<Group>(groupId, m_db)->isPlainGroup());
}

TEST_F(ProjectUpgradeTest, VideoControllersGetACompositionOfTheirLayoutsSize)
{
    struct Case
    {
        QSize layout;
        QSize expected;
    };
    // A layout of 800 by 600 gives its size unchanged. One of 4000 by 3000 gives 1920 by 1080, so
    // the proportions of a large layout are not kept; with them the width would be 1440.
    for (const Case& c : {Case{{800, 600}, {800, 600}}, Case{{4000, 3000}, {1920, 1080}}}) {
        auto* layout = new Layout();
        layout->properties().size = c.layout;
        const Archive::ObjectId layoutId = place(layout);
        auto* controller = new Controller();
        controller->setKind(4);
        // Kinds 4 and 5 share one block type. It links the controller to the layout whose size the
        // composition takes.
        std::get<Controller::Kind4Or5Block>(controller->kindBlock()).pixtureContainerId = uint32_t(layoutId);
        const Archive::ObjectId controllerId = place(controller);
        upgrade(81);
        bool found = false;
        auto it = Archive::iterate<Composition>(m_db);
        while (it.advance()) {
            if (Archive::ObjectId(it->controllerId) != controllerId)
                continue;
            // The flag is needed because a loop that finds no composition of this controller would
            // check nothing and still pass.
            found = true;
            ASSERT_TRUE(it->findEntry(0));
            EXPECT_EQ(it->findEntry(0)->size, c.expected);
        }
        EXPECT_TRUE(found);
        remove(Controller::ARRAY_ID, controllerId);
    }
}

TEST_F(ProjectUpgradeTest, OldLayoutsBecomeSpacesOfTheSameId)
{
    auto* layout = new Layout();
    // An odd width shows that the scaling is exact: 801 by 600 becomes 8010 by 6000, and the grid
    // of 24 becomes 240, each ten times the old value.
    layout->properties().size = QSize(801, 600);
    layout->properties().gridSpacing = QPoint(24, 24);
    layout->setUserObjectId(UserObjectId(7, QStringLiteral("Ground floor")));
    const Archive::ObjectId layoutId = place(layout, 5);
    auto* videoLayout = new Layout();
    videoLayout->properties().size = QSize(100, 100);
    const Archive::ObjectId videoLayoutId = place(videoLayout, 6);
    auto* controller = new Controller();
    controller->setKind(5);
    // This layout belongs to a video controller, so it must be left alone: same size, no space
    // under its id, and -1 where a converted layout names its space.
    std::get<Controller::Kind4Or5Block>(controller->kindBlock()).pixtureContainerId = uint32_t(videoLayoutId);
    place(controller);

    upgrade(299);

    const auto converted = Archive::get<Layout>(layoutId, m_db);
    EXPECT_EQ(converted->properties().size, QSize(8010, 6000));
    EXPECT_EQ(converted->properties().gridSpacing, QPoint(240, 240));
    EXPECT_EQ(converted->extraInt(), layoutId) << "the layout names its space";
    const auto space = Archive::get<Space>(layoutId, m_db);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->userId.number(), 7);
    // The number of the layout goes over to the space, but its name does not.
    EXPECT_TRUE(space->userId.name().isEmpty());
    // The outline uses the unscaled size, 801 by 600, although the layout itself now has ten times
    // that.
    const std::vector<QPointF> rectangle = {{0, 0}, {801, 0}, {801, 600}, {0, 600}, {0, 0}};
    EXPECT_EQ(space->outline, rectangle); // closed by the outline step of the same upgrade
    EXPECT_EQ(Archive::get<Layout>(videoLayoutId, m_db)->properties().size, QSize(100, 100));
    EXPECT_EQ(Archive::get<Layout>(videoLayoutId, m_db)->extraInt(), -1);
    EXPECT_FALSE(Archive::get<Space>(videoLayoutId, m_db));

    // Each space then gets a space scene with empty content.
    int spaceScenes = 0;
    auto scenes = Archive::iterate<Scene>(m_db);
    while (scenes.advance()) {
        // Scenes of other types or in other spaces may exist as well; just those made for the
        // converted layout are counted.
        if (scenes->type != Scene::StaticContent || scenes->location.spaceId != layoutId)
            continue;
        ++spaceScenes;
        EXPECT_TRUE(Archive::get<StaticScene>(scenes->contentId, m_db));
    }
    EXPECT_EQ(spaceScenes, 1);
}

TEST_F(ProjectUpgradeTest, StaticScenesGetPresetTemplateNumbersBelow710)
{
    auto* first = new Scene();
    // Two scene types are placed because static scenes get a template number and timeline scenes
    // do not.
    first->type = Scene::Static;
    const Archive::ObjectId firstId = place(first);
    auto* timelineScene = new Scene();
    timelineScene->type = Scene::Timeline;
    const Archive::ObjectId timelineSceneId = place(timelineScene);
    upgrade(710);
    auto numbers = [&] { return Archive::get<PresetTemplateState>(PresetTemplateState::OBJECT_ID, m_db)->templateNumbers; };
    EXPECT_EQ(numbers().count(scenePresetTemplateId(firstId)), 0u);
    upgrade(709);
    ASSERT_EQ(numbers().count(scenePresetTemplateId(firstId)), 1u);
    EXPECT_EQ(numbers().count(scenePresetTemplateId(timelineSceneId)), 0u);
    const uint16_t number = numbers().at(scenePresetTemplateId(firstId));
    // A second run must find the number already there and keep it; drawing a new one would change
    // a number that is in use.
    upgrade(709);
    EXPECT_EQ(numbers().at(scenePresetTemplateId(firstId)), number);
}

// The DALI values that old static scenes kept beside their look have no place in today's
// look: the upgrade keeps the format and says for each scene what it dropped.
TEST_F(ProjectUpgradeTest, DroppedValuesOfOldStaticScenesAreLoggedOncePerScene)
{
    auto* scene = new StaticScene();
    scene->userId = UserObjectId(4, QStringLiteral("Foyer"));
    const Archive::ObjectId sceneId = place(scene);
    auto* bare = new StaticScene();
    const Archive::ObjectId bareId = place(bare);
    auto& section = m_legacy->section<StaticSceneLegacySection>();
    // The first scene has values for two elements, 30 and 31, which gives the "2 elements" of the
    // message. The second has an entry without values and must not be mentioned.
    section.daliSceneValues[sceneId] = {{30, DaliEl()}, {31, DaliEl()}};
    section.daliSceneValues[bareId] = {};
    const auto before = Archive::get<StaticScene>(sceneId, m_db);

    // The capture covers the upgrade alone, and it has to be ended by GetCapturedStderr before
    // another one can start.
    testing::internal::CaptureStderr();
    upgrade(400);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "Upgrade: static scene " + std::to_string(sceneId)
                             + " \"Foyer\" (number 4) drops the values of 2 elements that it kept beside its look\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The space after the id matters: without it a search for scene 1 would also find scene 12.
    EXPECT_EQ(log.find("static scene " + std::to_string(bareId) + " "), std::string::npos) << "nothing dropped";
    // Compares addresses and not contents, because an edit that stored an equal copy would also
    // count as a rewrite. The handle taken before the run is held until here.
    EXPECT_EQ(Archive::get<StaticScene>(sceneId, m_db).get(), before.get()) << "the scene itself is not rewritten";
}

TEST_F(ProjectUpgradeTest, TimelineScenesStopLoopingBelow505)
{
    auto* timeline = new Timeline();
    // The looping flag is not just cleared but replaced by the track-end flag. The scene below is
    // what leads the upgrade to this timeline, through its content id.
    timeline->options.flags = TimelineOptions::LOOPING_BIT;
    const Archive::ObjectId timelineId = place(timeline);
    auto* scene = new Scene();
    scene->type = Scene::Timeline;
    scene->contentId = timelineId;
    place(scene);
    upgrade(505);
    EXPECT_EQ(Archive::get<Timeline>(timelineId, m_db)->options.flags, TimelineOptions::LOOPING_BIT);
    upgrade(504);
    EXPECT_EQ(Archive::get<Timeline>(timelineId, m_db)->options.flags, TimelineOptions::TRACK_END_BIT);
}

TEST_F(ProjectUpgradeTest, DaliKeysTakeTheFixturesColourTypeBelow150)
{
    auto* fixture = new Fixture();
    fixture->daliColourType = 1;
    const Archive::ObjectId fixtureId = place(fixture, 300);
    // Bytes 1 and 2 hold the fixture id, high byte first: 0x012C is 300. Byte 3 holds the colour
    // type, here 2, while the fixture placed above has type 1; refreshing the key corrects that
    // byte.
    const FixOrGroupKey stale = FixOrGroupKey::fromBytes({7, 0x01, 0x2C, 2, 0, 0, 0, 0});
    // 0x012D is 301, and no such fixture exists. The key is kept but gets 0xFF as its colour type.
    const FixOrGroupKey gone = FixOrGroupKey::fromBytes({7, 0x01, 0x2D, 2, 0, 0, 0, 0});
    EXPECT_EQ(ProjectUpgrade::refreshDaliKey(m_db, stale), FixOrGroupKey::fromBytes({7, 0x01, 0x2C, 1, 0, 0, 0, 0}));
    EXPECT_EQ(ProjectUpgrade::refreshDaliKey(m_db, gone), FixOrGroupKey::fromBytes({7, 0x01, 0x2D, 0xFF, 0, 0, 0, 0}));
    ASSERT_EQ(fixtureId, 300);

    auto* scene = new StaticScene();
    LookFragment fragment;
    // Two keys of the same fixture that differ just in colour type, 2 and 3. Both become type 1
    // and so fall together in the set: three rows go in and two come out.
    fragment.element.linkedRows = {stale, FixOrGroupKey::fromBytes({7, 0x01, 0x2C, 3, 0, 0, 0, 0}), FixOrGroupKey::group(2)};
    scene->look.appendFragment(fragment);
    const Archive::ObjectId sceneId = place(scene);
    auto* plain = new StaticScene();
    LookFragment plainFragment;
    // A look without DALI keys is the counterpart and must come through unchanged.
    plainFragment.element.linkedRows = {FixOrGroupKey::group(2)};
    plain->look.appendFragment(plainFragment);
    const Archive::ObjectId plainId = place(plain);
    // Group 3 of such old projects goes; this group lies elsewhere.
    auto* group = new Group();
    group->keys = {FixOrGroupKey::group(1), stale};
    const Archive::ObjectId groupId = place(group, 20);

    // The run at the limit itself leaves the stale key in place. The asserts after it make sure
    // that the objects survived, so the second run starts from what was placed.
    upgrade(150);
    ASSERT_TRUE(Archive::get<Group>(groupId, m_db));
    ASSERT_EQ(Archive::get<Group>(groupId, m_db)->keys.size(), 2u);
    EXPECT_EQ(Archive::get<Group>(groupId, m_db)->keys[1], stale);
    ASSERT_TRUE(Archive::get<StaticScene>(sceneId, m_db));
    ASSERT_TRUE(Archive::get<StaticScene>(plainId, m_db));
    upgrade(149);
    const std::set<FixOrGroupKey> expected = {FixOrGroupKey::daliFixture(300, 1), FixOrGroupKey::group(2)};
    EXPECT_EQ(Archive::get<StaticScene>(sceneId, m_db)->look.fragments.at(0).element.linkedRows, expected);
    EXPECT_EQ(Archive::get<StaticScene>(plainId, m_db)->look.fragments.at(0).element.linkedRows,
              std::set<FixOrGroupKey>{FixOrGroupKey::group(2)});
    const std::vector<FixOrGroupKey> groupKeys = {FixOrGroupKey::group(1), FixOrGroupKey::daliFixture(300, 1)};
    // Group keys are a list and keep their order: the refreshed key stays at position 1.
    EXPECT_EQ(Archive::get<Group>(groupId, m_db)->keys, groupKeys);
}

TEST_F(ProjectUpgradeTest, PixelMatrixCellsOfOtherFixturesElementsAreRemovedBelow274)
{
    const Archive::ObjectId a = placeFixture(Archive::INVALID_OBJECT);
    const Archive::ObjectId b = placeFixture(Archive::INVALID_OBJECT);
    auto* element = new FixtureElement();
    // The element belongs to b. The matrix below also pairs it with a, which is the case the
    // upgrade has to find.
    element->set(b, 0);
    const Archive::ObjectId elementOfB = place(element);
    auto* matrix = new PixelMatrix();
    // Of the four cells, the first (a as a whole) and the third (b with its own element) are
    // valid. The second pairs a with an element of b, and the fourth names fixture 900, which does
    // not exist.
    matrix->addFixture(PixmatFixtureInfo(uint32_t(a), PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(0, 0)), m_db);
    matrix->addFixture(PixmatFixtureInfo(uint32_t(a), uint32_t(elementOfB), QPoint(1, 0)), m_db);
    matrix->addFixture(PixmatFixtureInfo(uint32_t(b), uint32_t(elementOfB), QPoint(2, 0)), m_db);
    matrix->addFixture(PixmatFixtureInfo(900, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(3, 0)), m_db);
    const Archive::ObjectId matrixId = place(matrix);
    upgrade(274);
    EXPECT_EQ(Archive::get<PixelMatrix>(matrixId, m_db)->entries().size(), 4u);
    upgrade(273);
    std::vector<PixmatFixtureInfo::Key> keys;
    // Collects the keys in the order the matrix holds them, so the comparison also shows that no
    // further cell is left.
    for (const auto& [key, entry] : Archive::get<PixelMatrix>(matrixId, m_db)->entries())
        keys.push_back(key);
    const std::vector<PixmatFixtureInfo::Key> expected = {{uint32_t(a), PixmatFixtureInfo::WHOLE_FIXTURE},
                                                          {uint32_t(b), uint32_t(elementOfB)}};
    EXPECT_EQ(keys, expected);
}

TEST_F(ProjectUpgradeTest, PlacedFixturesGetAnEffectOrderBelow737)
{
    auto fixtureWith = [&](int32_t order, bool placed) {
        const Archive::ObjectId id = placeFixture(placed ? 2 : Archive::INVALID_OBJECT);
        Archive::EditContext context(m_db);
        // The order is set in a second edit, since placeFixture has already committed the fixture.
        Archive::edit<Fixture>(id, m_db)->effectOrder = order;
        context.commit();
        return id;
    };
    const Archive::ObjectId zero = fixtureWith(0, true);
    const Archive::ObjectId five = fixtureWith(5, true);
    const Archive::ObjectId unset = fixtureWith(-1, true);
    const Archive::ObjectId unplaced = fixtureWith(-1, false);
    upgrade(737);
    EXPECT_EQ(Archive::get<Fixture>(zero, m_db)->effectOrder, 0);
    // Placed fixtures with 0 or -1 get 1, and a positive order such as 5 is kept. The unplaced
    // fixture keeps -1, so the step depends on the placement and not just on the value.
    upgrade(700);
    EXPECT_EQ(Archive::get<Fixture>(zero, m_db)->effectOrder, 1);
    EXPECT_EQ(Archive::get<Fixture>(five, m_db)->effectOrder, 5);
    EXPECT_EQ(Archive::get<Fixture>(unset, m_db)->effectOrder, 1);
    EXPECT_EQ(Archive::get<Fixture>(unplaced, m_db)->effectOrder, -1);
}

TEST_F(ProjectUpgradeTest, StationsGetTheirDeviceTypeAndFreeNumbers)
{
    auto* station = new TouchStation();
    station->model.key = QUuid(QStringLiteral("{800A3FA3-8032-4A85-BB1B-BEC259606A2F}"));
    // Number 250 is not kept. Since the other station holds 1, the next free number is 2.
    station->userObjectId.setNumber(250);
    const Archive::ObjectId stationId = place(station);
    auto* numbered = new TouchStation();
    numbered->userObjectId.setNumber(1);
    const Archive::ObjectId numberedId = place(numbered);
    auto* device = new RemoteDevice(RDKey(uint8_t('p'), 3));
    // The device points to the station by its object id. Its own number must follow the new number
    // of the station, from 3 to 2, or the two would no longer match.
    device->setPrimaryValue(uint32_t(stationId));
    const Archive::ObjectId deviceId = place(device);
    upgrade(358);
    const auto upgraded = Archive::get<Station>(stationId, m_db);
    EXPECT_EQ(upgraded->model.hardwareType, uint8_t('p'));
    EXPECT_EQ(upgraded->userObjectId.number(), 2);
    EXPECT_EQ(Archive::get<RemoteDevice>(deviceId, m_db)->number(), 2);
    // A station whose model key names no known device type gets 255.
    EXPECT_EQ(Archive::get<Station>(numberedId, m_db)->model.hardwareType, 255);
}

TEST_F(ProjectUpgradeTest, DaliInterfacesGetAUniverseAndTheirLegacyPatch)
{
    auto* interfaceObject = new DaliInterface();
    const Archive::ObjectId interfaceId = place(interfaceObject);
    auto* fixture = new Fixture();
    const Archive::ObjectId fixtureId = place(fixture);
    auto* element = new FixtureElement();
    element->set(fixtureId, 0);
    const Archive::ObjectId elementId = place(element);
    {
        Archive::EditContext context(m_db);
        // The fixture has to list its element, because the patch record names the element and not
        // the fixture.
        Archive::edit<Fixture>(fixtureId, m_db)->elementIds = {elementId};
        context.commit();
    }
    // The position in the list gives the channel. Entry 0 holds 0xFFFFFFFF and gives no record,
    // entry 1 names the fixture and gives channel 1 with 9 as the second value of the record, and
    // entry 2 names a fixture that does not exist.
    m_legacy->section<DaliInterfaceLegacySection>().lists[interfaceId] = {
        {0xFFFFFFFFu, 1}, {uint32_t(fixtureId), 9}, {777, 4}};
    upgrade(392);
    const Universe* found = nullptr;
    Archive::ConstObjectPtr<Universe> keep;
    auto it = Archive::iterate<Universe>(m_db);
    while (it.advance()) {
        if (it->address().kind() == UniverseAddress::Dali && it->address().value() == uint32_t(interfaceId)) {
            // The handle is kept beside the plain pointer so that the universe stays valid after
            // the iterator has moved on.
            keep = it.current();
            found = keep.get();
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ownerValue(), 0xFFFFFFFFu);
    EXPECT_EQ(found->patch(), std::set<PatchRecord>{PatchRecord(uint32_t(elementId), 9, 1, 1)});
}

TEST_F(ProjectUpgradeTest, LegacyElementPatchMovesIntoItsUniverse)
{
    const Archive::ObjectId universeId = place(new Universe(0, UniverseAddress(UniverseAddress::Dmx, 0)));
    // In the legacy section the record is stored under the element, here 12, and its first value
    // names the universe. The upgrade turns this round: the universe gets the record, and 12
    // becomes its first value. The second record names universe 600, which does not exist, and is
    // dropped.
    m_legacy->section<FixtureElementLegacySection>().patchRecords[12] = {PatchRecord(uint32_t(universeId), 256, 4, 3),
                                                                         PatchRecord(600, 256, 0, 1)};
    upgrade(361);
    EXPECT_EQ(Archive::get<Universe>(universeId, m_db)->patch(), std::set<PatchRecord>{PatchRecord(12, 256, 4, 3)});
}

TEST_F(ProjectUpgradeTest, AdjustmentsListedByTheirReaderGetAFullMask)
{
    auto* adjustment = new Adjustment();
    // The size of the adjustment decides the size of the new mask image, 4 by 2 pixels.
    adjustment->size = QSize(4, 2);
    // The two parameters must survive the new mask, while the name of the old resource is cleared
    // and a new identifier is set.
    adjustment->mask.parameterA = 3;
    adjustment->mask.parameterB = 9;
    adjustment->mask.resourceName = QStringLiteral("old.png");
    const Archive::ObjectId adjustmentId = place(adjustment);
    // The step follows this list and not the version, so it runs for the current version too. Id
    // 41 has no adjustment and is skipped.
    m_legacy->section<AdjustmentLegacySection>().adjustmentsToUpgrade = {adjustmentId, 41};
    upgrade(CURRENT_VERSION);
    const OutputMask& mask = Archive::get<Adjustment>(adjustmentId, m_db)->mask;
    EXPECT_EQ(mask.kind, OutputMask::Generated);
    EXPECT_EQ(mask.parameterA, 3);
    EXPECT_EQ(mask.parameterB, 9);
    EXPECT_TRUE(mask.resourceName.isEmpty());
    EXPECT_FALSE(mask.resourceUuid.isNull());
    ASSERT_EQ(mask.image.width(), 4);
    ASSERT_EQ(mask.image.height(), 2);
    EXPECT_EQ(mask.image.planeData(0)[0], 255);
}

TEST_F(ProjectUpgradeTest, SwatchesAreResetBelow551)
{
    {
        Archive::EditContext context(m_db);
        auto colours = Archive::edit<ColourDataState>(ColourDataState::OBJECT_ID, m_db);
        // One entry in each list marks the state as changed by the user, so a reset can be told
        // from a run that did nothing.
        colours->colours = {0xFF123456u};
        colours->colourPalette = {0xFF000000u};
        context.commit();
    }
    upgrade(551);
    EXPECT_EQ(Archive::get<ColourDataState>(ColourDataState::OBJECT_ID, m_db)->colourPalette,
              std::vector<uint32_t>{0xFF000000u});
    upgrade(550);
    const auto colours = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID, m_db);
    EXPECT_TRUE(colours->colours.empty());
    // The reset palette has 13 entries. Red, green and blue stand four places apart at 0, 4 and 8,
    // and white is the last, all with full alpha in the top byte.
    ASSERT_EQ(colours->colourPalette.size(), 13u);
    EXPECT_EQ(colours->colourPalette[0], 0xFFFF0000u);
    EXPECT_EQ(colours->colourPalette[4], 0xFF00FF00u);
    EXPECT_EQ(colours->colourPalette[8], 0xFF0000FFu);
    EXPECT_EQ(colours->colourPalette[12], 0xFFFFFFFFu);
}

TEST_F(ProjectUpgradeTest, UnlistedPixelMatricesOf300To308GoAndSpacesForgetThem)
{
    const Archive::ObjectId listed = place(new PixelMatrix());
    place(new FixtureSampler(), listed);
    const Archive::ObjectId unlisted = place(new PixelMatrix());
    place(new FixtureSampler(), unlisted);
    // A matrix without a sampler must be removed as well, and the missing sampler must not raise
    // an error.
    const Archive::ObjectId withoutSampler = place(new PixelMatrix());
    {
        Archive::EditContext context(m_db);
        // The default group 2 is what lists a matrix here. Just one of the three is entered, so
        // the other two have to go.
        Archive::edit<Group>(2, m_db)->keys = {FixOrGroupKey::pixelMatrix(uint16_t(listed))};
        context.commit();
    }
    auto* keeps = new Space();
    keeps->pixelMatrixId = uint32_t(listed);
    const Archive::ObjectId keepsId = place(keeps);
    auto* loses = new Space();
    loses->pixelMatrixId = uint32_t(unlisted);
    // This space names a matrix that goes, so its reference has to be reset; the other space keeps
    // the id of the listed one.
    const Archive::ObjectId losesId = place(loses);
    EXPECT_NO_THROW(upgrade(305));
    EXPECT_TRUE(Archive::get<PixelMatrix>(listed, m_db));
    EXPECT_FALSE(Archive::get<PixelMatrix>(unlisted, m_db));
    EXPECT_FALSE(Archive::get<FixtureSampler>(unlisted, m_db));
    EXPECT_FALSE(Archive::get<PixelMatrix>(withoutSampler, m_db));
    EXPECT_EQ(Archive::get<Space>(keepsId, m_db)->pixelMatrixId, uint32_t(listed));
    EXPECT_EQ(Archive::get<Space>(losesId, m_db)->pixelMatrixId, Space::NO_PIXEL_MATRIX);
}

TEST_F(ProjectUpgradeTest, PixtureContainersTakeTheCapacityOfTheirController)
{
    auto* controller = new Controller();
    controller->setKind(5);
    // The controller refers to container 1, and that one gets 512000 pixels. Container 0 belongs
    // to no controller and gets 256000.
    std::get<Controller::Kind4Or5Block>(controller->kindBlock()).pixtureContainerId = 1;
    place(controller);
    const Archive::ObjectId small = place(new PixtureContainer(), 0);
    const Archive::ObjectId large = place(new PixtureContainer(), 1);
    auto* type = new FixtureModel();
    type->elements.resize(1);
    const Archive::ObjectId typeId = place(type);
    // Of three old pixels just the last is given a fixture type. It must stay at index 2, which is
    // then the first used one, and its user number is the index plus one, 3.
    std::vector<Pixture> pixels(3);
    pixels[2].fixtureModelId = uint16_t(typeId);
    m_legacy->section<PixtureContainerLegacy>().legacyPixels[small] = pixels;
    upgrade(67);
    EXPECT_EQ(Archive::get<PixtureContainer>(small, m_db)->capacity(), 256000u);
    EXPECT_EQ(Archive::get<PixtureContainer>(large, m_db)->capacity(), 512000u);
    const auto container = Archive::get<PixtureContainer>(small, m_db);
    EXPECT_EQ(container->firstUsedIndex(), 2);
    EXPECT_EQ(container->pixel(2).userNumber, 3u);
}

TEST_F(ProjectUpgradeTest, FixtureTypesEmbeddedInOldFixturesBecomeTypesOfTheirOwn)
{
    auto fixtureWithElements = [&](int count) {
        const Archive::ObjectId fixtureId = place(new Fixture());
        std::vector<Archive::ObjectId> elements;
        for (int i = 0; i < count; ++i) {
            auto* element = new FixtureElement();
            // Every element starts with index 9, which is wrong for all of them, so the check at
            // the end shows that the upgrade numbers them anew from 0.
            element->set(fixtureId, 9);
            elements.push_back(place(element));
        }
        Archive::EditContext context(m_db);
        Archive::edit<Fixture>(fixtureId, m_db)->elementIds = elements;
        context.commit();
        return std::pair{fixtureId, elements};
    };
    const auto [first, firstElements] = fixtureWithElements(2);
    const auto [second, secondElements] = fixtureWithElements(2);
    const auto [other, otherElements] = fixtureWithElements(1);
    FixtureModelSpec spot;
    spot.key = FixtureModelKey(12, 3, 0);
    spot.name = QStringLiteral("Spot");
    // The second type is a copy with the same name and another key, so types must be told apart by
    // the key.
    FixtureModelSpec wash = spot;
    wash.key = FixtureModelKey(12, 4, 0);
    auto& fixtures = m_legacy->section<FixtureLegacySection>();
    // Two fixtures carry the same embedded type and must end up sharing one FixtureModel; the
    // third gets its own.
    fixtures.fixtureHeaders = {{first, spot}, {second, spot}, {other, wash}};
    // The group names and the element name are given for the first fixture alone. The shared type
    // is built from it, so both must appear in the type.
    fixtures.patchGroupNames[first] = {{1, QStringLiteral("Colour")}};
    m_legacy->section<FixtureElementLegacySection>().elements[firstElements[1]].name = QStringLiteral("Head");
    // The manufacturer is looked up by the first number of the type key, 12.
    m_libraries.manufacturerName = [](uint16_t id) { return id == 12 ? QStringLiteral("Maker") : QString(); };

    upgrade(61);

    const Archive::ObjectId spotType = Archive::get<Fixture>(first, m_db)->fixtureType;
    EXPECT_EQ(Archive::get<Fixture>(second, m_db)->fixtureType, spotType);
    const Archive::ObjectId washType = Archive::get<Fixture>(other, m_db)->fixtureType;
    EXPECT_NE(washType, spotType);
    const auto type = Archive::get<FixtureModel>(spotType, m_db);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->spec.key, spot.key);
    EXPECT_EQ(type->spec.name, QStringLiteral("Spot"));
    EXPECT_EQ(type->manufacturerName, QStringLiteral("Maker"));
    ASSERT_EQ(type->elements.size(), 2u);
    EXPECT_EQ(type->elements[1].name, QStringLiteral("Head"));
    EXPECT_EQ(type->patchGroupNames.at(1), QStringLiteral("Colour"));
    EXPECT_EQ(Archive::get<FixtureModel>(washType, m_db)->elements.size(), 1u);
    for (size_t i = 0; i < secondElements.size(); ++i)
        EXPECT_EQ(Archive::get<FixtureElement>(secondElements[i], m_db)->elementIndex(), i);
}

TEST_F(ProjectUpgradeTest, DaliFixturesTakeTheirTypesColourTypeAndGearDefaults)
{
    auto* type = new FixtureModel();
    type->spec.modelClass = ModelClassDali;
    type->elements.resize(1);
    // The colour mixing flag of the type's element is what gives the fixture DALI colour type 1.
    type->elements[0].flags = FixtureModelElement::CmyMixing;
    const Archive::ObjectId typeId = place(type);
    auto* fixture = new Fixture();
    fixture->fixtureType = typeId;
    // A value that differs from the default, so the reset of the DALI properties becomes visible.
    // Afterwards they equal the defaults except for a fade rate of 1.
    fixture->daliProperties.maxLevel = 200;
    const Archive::ObjectId fixtureId = place(fixture);
    // The fixtures to treat come from the legacy section. Fixture 1500 does not exist and must be
    // passed over.
    m_legacy->section<FixtureLegacySection>().daliFixtures = {fixtureId, 1500};
    upgrade(379);
    const auto upgraded = Archive::get<Fixture>(fixtureId, m_db);
    EXPECT_EQ(upgraded->daliColourType, 1);
    DaliFixtureProperties expected;
    expected.fadeRate = 1;
    EXPECT_EQ(upgraded->daliProperties, expected);
}

TEST_F(ProjectUpgradeTest, BetaHueTypesWarnAndGetTheirMissingFunctions)
{
    {
        Archive::EditContext context(m_db);
        // These functions are taken out first, so that any of them found later must come from the
        // upgrade. Ids that are already free are skipped.
        for (Archive::ObjectId id : {23, 24, 25, 26, 27})
            ProjectUpgrade::removeIfPresent(Function::ARRAY_ID, id, m_db);
        context.commit();
    }
    // A function of the user's own sits at one of the ids the upgrade wants to fill. It must keep
    // its place and its name.
    place(new Function(QStringLiteral("Mine"), 0), 26);
    auto typeWith = [&](uint32_t functionId, uint16_t flags) {
        auto* type = new FixtureModel();
        type->elements.resize(2);
        // The parameter and the flag are put on the second element, so looking at the first one
        // alone would not be enough.
        type->elements[1].parameters[functionId] = Parameter();
        type->elements[1].flags = flags;
        auto* fixture = new Fixture();
        fixture->fixtureType = place(type);
        place(fixture);
    };
    typeWith(FixtureModelElement::Hue, FixtureModelElement::HsbMixing);
    int warnings = 0;
    m_libraries.warn = [&](const QString& title, const QString&) {
        ++warnings;
        EXPECT_EQ(title, QStringLiteral("Unsupported fixture types"));
    };
    upgrade(36);
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(Archive::get<Function>(25, m_db));
    upgrade(35);
    // One warning for the whole project. Functions 25 and 27 are added and 26 is already taken,
    // while 23 and 24 stay away because the type uses hue mixing alone.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Archive::get<Function>(25, m_db)->name, QStringLiteral("Hue"));
    EXPECT_EQ(Archive::get<Function>(25, m_db)->category, 0x80);
    EXPECT_EQ(Archive::get<Function>(26, m_db)->name, QStringLiteral("Mine"));
    EXPECT_EQ(Archive::get<Function>(27, m_db)->name, QStringLiteral("Brightness"));
    EXPECT_FALSE(Archive::get<Function>(23, m_db));
    EXPECT_FALSE(Archive::get<Function>(24, m_db));
}

TEST_F(ProjectUpgradeTest, BetaProjectWithoutColourFunctionsShowsNoWarning)
{
    auto* type = new FixtureModel();
    type->elements.resize(1);
    // Intensity is not a colour function, so a project of the same old version must open without a
    // message.
    type->elements[0].parameters[FixtureModelElement::Intensity] = Parameter();
    auto* fixture = new Fixture();
    fixture->fixtureType = place(type);
    place(fixture);
    int warnings = 0;
    m_libraries.warn = [&](const QString&, const QString&) { ++warnings; };
    upgrade(35);
    EXPECT_EQ(warnings, 0);
}

TEST_F(ProjectUpgradeTest, DaliTypesGetOneChannelPerPatchPointBelow539)
{
    auto* type = new FixtureModel();
    type->spec.modelClass = ModelClassDali;
    type->elements.resize(1);
    // The two patch points have 3 and 2 channels. Both are cut down to one, keep their indexes 0
    // and 1, and the element gets the matching flag.
    type->elements[0].patchPoints = {PatchPointData(0, 3), PatchPointData(1, 2)};
    const Archive::ObjectId typeId = place(type);
    upgrade(539);
    EXPECT_EQ(Archive::get<FixtureModel>(typeId, m_db)->elements[0].flags, 0);
    upgrade(538);
    const auto upgraded = Archive::get<FixtureModel>(typeId, m_db);
    EXPECT_EQ(upgraded->elements[0].flags, FixtureModelElement::ChannelPerPatchPoint);
    const std::vector<PatchPointData> expected = {PatchPointData(0, 1), PatchPointData(1, 1)};
    EXPECT_EQ(upgraded->elements[0].patchPoints, expected);
}

TEST_F(ProjectUpgradeTest, TheSingleViewStateOfOldProjectsMovesIntoTheViewsStates)
{
    // The objects get different ids, 2 to 5, so a tab list that landed in the wrong view state
    // would not match what is expected there.
    const Archive::ObjectId layoutId = place(new Layout(), 2);
    const uint32_t daliId = uint32_t(place(new DaliInterface(), 3));
    const uint32_t configurationId = uint32_t(place(new InterfaceConfiguration(), 4));
    const uint32_t scriptId = uint32_t(place(new TriggerScript(), 5));
    auto* legacy = new UserInterfaceState();
    legacy->colours = {0xFF010203u};
    // Tab 17 names no layout and is the current one too. After the move it is pruned, and the
    // remaining layout becomes current.
    legacy->layoutTabs.openIds = {uint32_t(layoutId), 17};
    legacy->layoutTabs.currentId = 17;
    // Each view's tabs in the place the old stream gave them; the later list and the one
    // after the interface tabs go nowhere.
    legacy->daliTabs = {{daliId}, daliId};
    legacy->laterTabs = {{scriptId}, scriptId};
    legacy->interfaceTabs = {{configurationId}, configurationId};
    legacy->interfaceValues = {int32_t(daliId)};
    legacy->triggerTabs = {{scriptId}, scriptId};
    legacy->exportChoices[4] = {QStringLiteral("csv")};
    {
        Archive::EditContext context(m_db);
        // Added by hand and not through place(), because the old state sits in array 0 at id 1,
        // where the upgrade looks for it.
        auto handle = Archive::ObjectPtr<UserInterfaceState>::fromNewObject(legacy, 0, 0);
        Archive::ObjectId id = 1;
        Archive::add(0, id, handle, m_db);
        context.commit();
    }
    upgrade(66);
    // Once its content has been taken over, the old object must be gone, or the next opening would
    // find it again.
    EXPECT_FALSE(Archive::get(0, 1, m_db));
    const auto layouts = Archive::get<LayoutManagerState>(LayoutManagerState::OBJECT_ID, m_db);
    EXPECT_EQ(layouts->openIds, std::vector<uint32_t>{uint32_t(layoutId)});
    EXPECT_EQ(layouts->currentId, uint32_t(layoutId));
    EXPECT_EQ(Archive::get<ExportWizardState>(ExportWizardState::OBJECT_ID, m_db)->choices.at(4),
              std::set<QString>{QStringLiteral("csv")});
    const auto dali = Archive::get<DaliViewState>(DaliViewState::OBJECT_ID, m_db);
    EXPECT_EQ(dali->openIds, std::vector<uint32_t>{daliId});
    EXPECT_EQ(dali->currentId, daliId);
    const auto interfaces = Archive::get<InterfaceManagerState>(InterfaceManagerState::OBJECT_ID, m_db);
    EXPECT_EQ(interfaces->openIds, std::vector<uint32_t>{configurationId});
    EXPECT_EQ(interfaces->currentId, configurationId);
    const auto triggers = Archive::get<TriggerViewState>(TriggerViewState::OBJECT_ID, m_db);
    EXPECT_EQ(triggers->openIds, std::vector<uint32_t>{scriptId});
    EXPECT_EQ(triggers->currentId, scriptId);
    // The swatch reset of the same upgrade empties the colours taken over.
    EXPECT_TRUE(Archive::get<ColourDataState>(ColourDataState::OBJECT_ID, m_db)->colours.empty());
}

TEST_F(ProjectUpgradeTest, OpenedProjectIsUpgradedUnlessItIsNew)
{
    PellixEditorProject project(0, 0, false);
    project.setDatabaseId(m_db);
    place(new Group(), 4);
    {
        Archive::EditContext context(m_db);
        // Version 0 stands for a project that has just been created. Nothing may be upgraded then,
        // so group 4, which the run for 26 removes, must still be there.
        ProjectUpgrade::upgradeOpenedProject(project, 0, m_libraries);
        context.commit();
    }
    EXPECT_TRUE(Archive::get<Group>(4, m_db));
    {
        Archive::EditContext context(m_db);
        ProjectUpgrade::upgradeOpenedProject(project, 26, m_libraries);
        context.commit();
    }
    EXPECT_FALSE(Archive::get<Group>(4, m_db));
    // The database belongs to the fixture and is destroyed in TearDown, so the project lets go of
    // it before it goes out of scope.
    project.setDatabaseId(Archive::NO_DATABASE);
}

// Trigger actions of old projects, placed with their parameters in the slots of their kind.
class TriggerUpgradeTest : public ProjectUpgradeTest
{
protected:
    using D = TriggerActionData;

    Archive::ObjectId placeAction(int32_t kind, std::initializer_list<std::pair<int, int32_t>> parameters = {},
                                  Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto* action = new TriggerAction();
        action->setKind(kind);
        for (const auto& [slot, value] : parameters)
            action->data.parameters[size_t(slot)] = value;
        return place(action, id);
    }

    Archive::ObjectId placeTrigger(int32_t number, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto* trigger = new Trigger();
        // The member id is the number the user sees; the parameter id is the place in the archive.
        // Tests give both, and they are usually different.
        trigger->id = UserObjectId(number, QString());
        return place(trigger, id);
    }

    // Returns a copy, so the values read stay the same when the action is upgraded again or
    // removed later.
    TriggerAction action(Archive::ObjectId id) const { return *Archive::get<TriggerAction>(id, m_db); }

    TriggerActionLegacySection& legacyActions() { return m_legacy->section<TriggerActionLegacySection>(); }

    void setFeature(GuiFeature feature, GuiFeatures::State value)
    {
        Archive::EditContext context(m_db);
        Archive::edit<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db)->setState(int32_t(feature), value);
        context.commit();
    }

    GuiFeatures::State feature(GuiFeature feature) const
    {
        return GuiFeatures::State(Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID, m_db)->state(int32_t(feature)));
    }
};

// The release options of start actions are put right on every upgrade, the current
// version included.
TEST_F(TriggerUpgradeTest, StartActionsGetValidReleaseOptionsAndExistingGroups)
{
    const Archive::ObjectId kept = place(new PlaybackGroup());
    const Archive::ObjectId deleted = place(new PlaybackGroup());
    // A group that existed and was removed gives an id that names nothing, as in an old project.
    remove(PlaybackGroup::ARRAY_ID, deleted);
    const struct
    {
        const char* what;
        int32_t kind;
        int32_t flags;
        int32_t group;
        int32_t expectedFlags;
        int32_t expectedGroup;
    } rows[] = {
        {"scene without target, deleted group", ACTION_START_SCENE, 0x00, int32_t(deleted), 0x02, -1},
        {"timeline without target", ACTION_START_TIMELINE, 0x00, -1, 0x01, -1},
        {"valid options, existing group", ACTION_START_SCENE, 0x06, int32_t(kept), 0x06, int32_t(kept)},
        {"unknown group restriction", ACTION_START_TIMELINE, 0x1D, -1, 0x11, -1},
        {"two restrictions at once", ACTION_START_SCENE, 0x0E, int32_t(kept), 0x12, int32_t(kept)},
        {"each valid restriction", ACTION_START_TIMELINE, 0x09, -1, 0x09, -1},
    };
    std::vector<Archive::ObjectId> ids;
    for (const auto& row : rows)
        ids.push_back(placeAction(row.kind, {{D::START_RELEASE_FLAGS, row.flags}, {D::START_RELEASE_GROUP, row.group}}));
    upgrade(CURRENT_VERSION);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const TriggerAction upgraded = action(ids[i]);
        EXPECT_EQ(upgraded.data.parameters[D::START_RELEASE_FLAGS], rows[i].expectedFlags) << rows[i].what;
        EXPECT_EQ(upgraded.data.parameters[D::START_RELEASE_GROUP], rows[i].expectedGroup) << rows[i].what;
    }
}

TEST_F(TriggerUpgradeTest, EnqueueTriggerTakesTheTriggerOfItsLegacyNumberUpTo532)
{
    placeTrigger(7, 3);
    placeTrigger(7, 12); // a later trigger with the same number wins
    placeTrigger(8, 14);
    const Archive::ObjectId resolved = placeAction(ACTION_ENQUEUE_TRIGGER, {{D::TARGET_ID, -1}});
    const Archive::ObjectId unknownNumber = placeAction(ACTION_ENQUEUE_TRIGGER, {{D::TARGET_ID, -1}});
    legacyActions().triggerNumberActions[resolved] = 7;
    // No trigger has number 9, so this action must keep -1 as its target.
    legacyActions().triggerNumberActions[unknownNumber] = 9;
    legacyActions().triggerNumberActions[900] = 8; // an action an older file already lost

    upgrade(533);
    EXPECT_EQ(action(resolved).data.parameters[D::TARGET_ID], -1);

    EXPECT_NO_THROW(upgrade(532));
    EXPECT_EQ(action(resolved).data.parameters[D::TARGET_ID], 12);
    EXPECT_EQ(action(unknownNumber).data.parameters[D::TARGET_ID], -1);
    // The entry for action 900 must be passed over, and no action may be created for it.
    EXPECT_FALSE(Archive::get<TriggerAction>(900, m_db));
}

TEST_F(TriggerUpgradeTest, OldPageAndCompositionActionsTakeTheNumbersOfTheirObjects)
{
    auto* page = new InterfacePage();
    // The page number uses more than 16 bits: 0x10005 has 5 in its low half, and that is the
    // target expected in the end.
    page->userObjectId = UserObjectId(0x10005, QString());
    const Archive::ObjectId pageId = place(page);
    auto* composition = new Composition();
    composition->userId = UserObjectId(6, QString());
    composition->controllerId = 2;
    const Archive::ObjectId compositionId = place(composition);

    const Archive::ObjectId pageAction = placeAction(34);
    const Archive::ObjectId lostPage = placeAction(34);
    const Archive::ObjectId compositionAction = placeAction(ACTION_TARGET_RAMP);
    // Besides a valid pair, one action refers to page 400, which does not exist, and one entry
    // names an action that does not exist. Both have to be passed over.
    legacyActions().pageActions = {{pageAction, uint32_t(pageId)}, {lostPage, 400}, {901, uint32_t(pageId)}};
    legacyActions().compositionActions = {{compositionAction, uint32_t(compositionId)}, {902, uint32_t(compositionId)}};

    upgrade(84);
    // Target 0 and selector -2 are the values before the upgrade. Below 84 the action takes the
    // number of the composition, 6, and its controller, 2.
    EXPECT_EQ(action(compositionAction).data.parameters[D::TARGET_ID], 0);
    EXPECT_EQ(action(compositionAction).data.controllerSelector, -2);

    EXPECT_NO_THROW(upgrade(83));
    EXPECT_EQ(action(compositionAction).data.parameters[D::TARGET_ID], 6);
    EXPECT_EQ(action(compositionAction).data.controllerSelector, 2);
    EXPECT_EQ(action(pageAction).data.parameters[D::TARGET_ID], 0) << "pages are resolved below 59 only";

    EXPECT_NO_THROW(upgrade(58));
    EXPECT_EQ(action(pageAction).data.parameters[D::TARGET_ID], 5) << "the low 16 bits of the page number";
    EXPECT_EQ(action(lostPage).data.parameters[D::TARGET_ID], 0);
    EXPECT_FALSE(Archive::get<TriggerAction>(901, m_db));
    EXPECT_FALSE(Archive::get<TriggerAction>(902, m_db));
}

TEST_F(TriggerUpgradeTest, CustomDaliCommandsOfOldTriggersEnableTheirFeature)
{
    setFeature(GuiFeature::TridonicCustomDaliCommands, GuiFeatures::Disabled);
    auto* trigger = new Trigger();
    trigger->setKind(TRIGGER_DALI_EVENT);
    // For a trigger the custom command is told by sub-kind 4. For an action, in the next test, it
    // is value 3 in byte 2 of the command.
    trigger->match.parameters[TriggerMatchData::DALI_SUB_KIND] = 4;
    place(trigger);
    upgrade(156);
    EXPECT_EQ(feature(GuiFeature::TridonicCustomDaliCommands), GuiFeatures::Disabled);
    upgrade(155);
    EXPECT_EQ(feature(GuiFeature::TridonicCustomDaliCommands), GuiFeatures::Enabled);
}

TEST_F(TriggerUpgradeTest, CustomDaliCommandsOfOldActionsEnableTheirFeature)
{
    setFeature(GuiFeature::TridonicCustomDaliCommands, GuiFeatures::Disabled);
    auto* dali = new TriggerAction();
    dali->setKind(ACTION_DALI_COMMAND);
    dali->data.daliCommand.bytes[2] = 3;
    place(dali);
    upgrade(156);
    EXPECT_EQ(feature(GuiFeature::TridonicCustomDaliCommands), GuiFeatures::Disabled);
    upgrade(155);
    EXPECT_EQ(feature(GuiFeature::TridonicCustomDaliCommands), GuiFeatures::Enabled);
}

// Byte 2 of the command is its kind, byte 3 the parameter (the fade-time code, 255 none),
// byte 5 the command code.
TEST_F(TriggerUpgradeTest, DaliCommandParametersArePutRightByVersion)
{
    const struct
    {
        const char* what;
        uint16_t version;
        uint8_t kind;
        uint8_t parameter;
        uint8_t code;
        uint8_t expected;
    } rows[] = {
        {"kind 10 without parameter gets 0", 264, 10, 0xFF, 0, 0},
        {"kind 10 from 265 on stays", 265, 10, 0xFF, 0, 0xFF},
        {"command without fade loses its parameter", 708, 2, 5, 0, 0xFF},
        {"command 1 keeps it", 708, 2, 5, 1, 5},
        {"command 10 keeps it", 708, 2, 5, 10, 5},
        {"scene command 30 keeps it", 708, 2, 5, 30, 5},
        {"command 31 loses it", 708, 2, 5, 31, 0xFF},
        {"from 709 on nothing changes", 709, 2, 5, 0, 5},
        {"other kinds stay", 100, 1, 5, 0, 5},
    };
    // Each row places its own action and removes it again, so that runs with other versions do not
    // touch it. The limits are 264 and 265 for kind 10, and 708 and 709 for kind 2.
    for (const auto& row : rows) {
        auto* dali = new TriggerAction();
        dali->setKind(ACTION_DALI_COMMAND);
        dali->data.daliCommand.bytes[2] = row.kind;
        dali->data.daliCommand.bytes[3] = row.parameter;
        dali->data.daliCommand.bytes[5] = row.code;
        const Archive::ObjectId id = place(dali);
        upgrade(row.version);
        EXPECT_EQ(action(id).data.daliCommand.bytes[3], row.expected) << row.what;
        remove(TriggerAction::ARRAY_ID, id);
    }
}

TEST_F(TriggerUpgradeTest, DeviceVariablesBesideFixedDevicesAreClearedInTheAffectedVersions)
{
    // The action kinds whose variable is cleared when the action names a fixed device.
    const int32_t kinds[] = {31, 32, 33, 34, 35, 36, 37, 53};
    const struct
    {
        uint16_t version;
        bool cleared;
    } versions[] = {{617, true}, {622, true}, {623, false}, {650, true}, {659, true}, {660, false},
                    {679, false}, {680, true}, {683, true}, {686, true}, {687, false}, {CURRENT_VERSION, false}};
    for (const auto& row : versions) {
        std::vector<Archive::ObjectId> ids;
        for (int32_t kind : kinds) {
            auto* device = new TriggerAction();
            device->setKind(kind);
            // Device number 2 is fixed, so the variable beside it has no use. Clearing writes
            // 0xFFFF, since 0 could be a real variable.
            device->data.device = RDKey(uint8_t('e'), 2);
            *device->deviceVariable() = 3;
            ids.push_back(place(device));
        }
        upgrade(row.version);
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(*action(ids[i]).deviceVariableValue(), row.cleared ? 0xFFFF : 3)
                << "version " << row.version << " kind " << kinds[i];
            remove(TriggerAction::ARRAY_ID, ids[i]);
        }
    }
}

TEST_F(TriggerUpgradeTest, DeviceVariablesThatChooseTheDeviceAreKept)
{
    // Three device types keep their variable even with number 2. Type 'e', which loses it with
    // number 2, keeps it with number 0, where no fixed device is named.
    const RDKey kept[] = {RDKey(uint8_t('t'), 2), RDKey(uint8_t('u'), 2), RDKey(uint8_t('v'), 2), RDKey(uint8_t('e'), 0)};
    std::vector<Archive::ObjectId> ids;
    for (const RDKey& key : kept) {
        auto* device = new TriggerAction();
        device->setKind(35);
        device->data.device = key;
        *device->deviceVariable() = 3;
        ids.push_back(place(device));
    }
    // Kinds outside the fixed set keep their variable too.
    auto* digital = new TriggerAction();
    digital->setKind(ACTION_DIGITAL_OUTPUT);
    digital->data.device = RDKey(uint8_t('e'), 2);
    *digital->deviceVariable() = 3;
    ids.push_back(place(digital));
    // Version 650 lies in a range that clears variables, so a 3 that is left shows the exception
    // and not a step that did not run.
    upgrade(650);
    for (Archive::ObjectId id : ids)
        EXPECT_EQ(*action(id).deviceVariableValue(), 3) << id;
}

TEST_F(TriggerUpgradeTest, OldTriggersDropMissingConditionsAndActionsAndOwnTheRest)
{
    auto* condition = new TriggerCondition();
    // The leading word names the trigger that owns the condition. 77 is a wrong owner and has to
    // be replaced.
    condition->leadingWord = 77;
    const Archive::ObjectId conditionId = place(condition);
    auto* owned = new TriggerCondition();
    const Archive::ObjectId ownedId = place(owned);
    const Archive::ObjectId actionId = placeAction(ACTION_PAUSE_ALL);
    auto* trigger = new Trigger();
    // Missing ids stand at both ends of the list, with the two valid ones between them. The
    // upgrade must drop 600 and 601 and keep the order of the rest.
    trigger->conditionIds = {600, uint32_t(conditionId), uint32_t(ownedId), 601};
    trigger->actionIds = {602, uint32_t(actionId)};
    const Archive::ObjectId triggerId = place(trigger);
    {
        Archive::EditContext context(m_db);
        // The id of the trigger is known only once it has been placed, so the correct owner is
        // entered afterwards. It must be left as it is.
        Archive::edit<TriggerCondition>(ownedId, m_db)->leadingWord = uint32_t(triggerId);
        context.commit();
    }

    upgrade(154);
    EXPECT_EQ(Archive::get<Trigger>(triggerId, m_db)->conditionIds.size(), 4u);
    EXPECT_EQ(Archive::get<TriggerCondition>(conditionId, m_db)->leadingWord, 77u);

    upgrade(153);
    const auto upgraded = Archive::get<Trigger>(triggerId, m_db);
    EXPECT_EQ(upgraded->conditionIds, (std::vector<uint32_t>{uint32_t(conditionId), uint32_t(ownedId)}));
    EXPECT_EQ(upgraded->actionIds, (std::vector<uint32_t>{uint32_t(actionId)}));
    EXPECT_EQ(Archive::get<TriggerCondition>(conditionId, m_db)->leadingWord, uint32_t(triggerId));
    EXPECT_EQ(Archive::get<TriggerCondition>(ownedId, m_db)->leadingWord, uint32_t(triggerId));
    EXPECT_EQ(action(actionId).leadingWord, uint32_t(triggerId));
}

TEST_F(TriggerUpgradeTest, ActionsOnAdditionalOutputsOfOldProjectsEnableTheirFeature)
{
    const struct
    {
        const char* what;
        int32_t kind;
        std::initializer_list<std::pair<int, int32_t>> parameters;
        bool enables;
    } rows[] = {
        {"intensity on output 3", ACTION_MASTER_INTENSITY, {{D::INTENSITY_TARGET_KIND, 4}, {D::INTENSITY_TARGET_ID, 0x0503}}, true},
        {"intensity on output 1", ACTION_INCREASE_INTENSITY, {{D::INTENSITY_TARGET_KIND, 4}, {D::INTENSITY_TARGET_ID, 1}}, false},
        {"intensity on a group", ACTION_DECREASE_INTENSITY, {{D::INTENSITY_TARGET_KIND, 3}, {D::INTENSITY_TARGET_ID, 3}}, false},
        {"colour on output 7", ACTION_SET_RGB, {{D::RGB_TARGET_KIND, 4}, {D::RGB_TARGET_ID, 7}}, true},
        {"colour with only its leading word 4", ACTION_CLEAR_RGB, {{0, 4}, {D::RGB_TARGET_ID, 7}}, false},
        {"target value on output 2", ACTION_TARGET_VALUE, {{D::TARGET_KIND_44, 2}}, true},
        {"target ramp on output 8", ACTION_TARGET_RAMP, {{D::TARGET_KIND_44, 8}}, false},
    };
    // The action step alone, as each whole upgrade of a version below 523 adds playback groups.
    auto flagged = [&](uint16_t version) {
        ProjectUpgrade::RunState state;
        // This context is never committed, so both calls for a row see the action as it was
        // placed.
        Archive::EditContext context(m_db);
        ProjectUpgrade::fixupTriggerActions(version, m_db, state, m_legacy.get());
        return state.additionalTargetsFlag;
    };
    for (const auto& row : rows) {
        const Archive::ObjectId id = placeAction(row.kind, row.parameters);
        EXPECT_FALSE(flagged(200)) << row.what;
        EXPECT_EQ(flagged(199), row.enables) << row.what;
        remove(TriggerAction::ARRAY_ID, id);
    }

    // The whole upgrade hands the flag to the feature step.
    setFeature(GuiFeature::AdditionalControllerModel5Targets, GuiFeatures::Disabled);
    // Output 2 is the lowest that counts. The flag found by the action step must reach the step
    // that switches the features, in the same run.
    placeAction(ACTION_SET_RGB, {{D::RGB_TARGET_KIND, 4}, {D::RGB_TARGET_ID, 2}});
    upgrade(200);
    EXPECT_EQ(feature(GuiFeature::AdditionalControllerModel5Targets), GuiFeatures::Disabled);
    upgrade(199);
    EXPECT_EQ(feature(GuiFeature::AdditionalControllerModel5Targets), GuiFeatures::Enabled);
}

// Timelines whose elements render the pixel matrices named, into the frame arrays named.
class FrameArrayUpgradeTest : public ProjectUpgradeTest
{
protected:
    static constexpr int32_t RENDERED_KIND = 207;

    struct Placed
    {
        Archive::ObjectId timelineId;
        std::vector<uint32_t> elementIds;
    };

    Placed placeTimeline(const std::vector<std::pair<uint16_t, int32_t>>& matrixAndFrameArray)
    {
        auto* timeline = new Timeline();
        timeline->setLength(100000);
        TimelineChangeKeys keys;
        std::vector<uint32_t> elementIds;
        int32_t start = 0;
        for (const auto& [matrix, frameArray] : matrixAndFrameArray) {
            TimelineEl element;
            element.value.setKind(RENDERED_KIND);
            element.linkedRows = {FixOrGroupKey::pixelMatrix(matrix)};
            elementIds.push_back(timeline->addElement(element, start, start + 1000, 0, 0, -1, frameArray, keys));
            // Each element lasts 1000 and starts 2000 after the one before, so none overlap, and
            // the length of 100000 has room for 50.
            start += 2000;
        }
        return {place(timeline), elementIds};
    }

    int32_t frameArrayOf(const Placed& placed, size_t index) const
    {
        return Archive::get<Timeline>(placed.timelineId, m_db)->elementFrameArrayId(placed.elementIds[index]);
    }

    std::pair<int32_t, int32_t> ownerOf(Archive::ObjectId frameArrayId) const
    {
        const auto frameArray = Archive::get<FrameArray>(frameArrayId, m_db);
        // A missing frame array gives (-2, -2), which differs from (-1, -1), the owner of a frame
        // array that belongs to nothing.
        return frameArray ? std::pair(frameArray->targetArray(), frameArray->targetObject()) : std::pair(-2, -2);
    }
};

TEST_F(FrameArrayUpgradeTest, SharedFrameArraysAreSplitBelow503)
{
    place(new FrameArray(8, 1), 5);
    place(new FrameArray(8, 2), 9);
    place(new FrameArray(8, 3), 11);
    // The first element to use 5 keeps it. The second takes the spare 9, and the third, whose
    // frame array 7 does not exist, takes 11. With those gone, the element of the second timeline
    // that also names 5 needs a new one.
    const Placed first = placeTimeline({{1, 5}, {2, 5}, {3, 7}, {4, 1000}});
    const Placed second = placeTimeline({{5, 5}, {6, 1000}, {7, -1}});

    upgrade(503);
    EXPECT_EQ(frameArrayOf(first, 1), 5);
    EXPECT_TRUE(Archive::get<FrameArray>(11, m_db));

    upgrade(502);
    EXPECT_EQ(frameArrayOf(first, 0), 5);
    EXPECT_EQ(frameArrayOf(first, 1), 9) << "the lowest spare frame array";
    EXPECT_EQ(frameArrayOf(first, 2), 11) << "a missing frame array is replaced too";
    EXPECT_EQ(frameArrayOf(first, 3), 1000) << "references from 1000 on are left as they are";
    // With no spare one left, a new frame array keyed by the element's target.
    const int32_t fresh = frameArrayOf(second, 0);
    EXPECT_FALSE(fresh == 5 || fresh == 9 || fresh == 11);
    // The owner is the array number 8, for pixel matrices, and the matrix of the element, 5.
    EXPECT_EQ(ownerOf(fresh), std::pair(8, 5));
    EXPECT_EQ(frameArrayOf(second, 1), 1000);
    EXPECT_EQ(frameArrayOf(second, 2), -1);
    // A spare keeps its owner.
    EXPECT_EQ(ownerOf(9), std::pair(8, 2));
}

TEST_F(FrameArrayUpgradeTest, UnusedFrameArraysGoBelow503)
{
    place(new FrameArray(8, 1), 5);
    // No element needs a replacement here, so 9 stays spare and is removed at the end of the step.
    place(new FrameArray(8, 2), 9);
    const Placed timeline = placeTimeline({{1, 5}});
    upgrade(502);
    EXPECT_EQ(frameArrayOf(timeline, 0), 5);
    EXPECT_TRUE(Archive::get<FrameArray>(5, m_db));
    EXPECT_FALSE(Archive::get<FrameArray>(9, m_db));
}

TEST_F(FrameArrayUpgradeTest, FrameArraysOfSomeOldVersionsTakeTheirElementsMatrixAsOwner)
{
    const struct
    {
        uint16_t version;
        bool owned;
    } rows[] = {{111, true}, {112, false}, {119, false}, {120, true}, {124, true}, {125, false}};
    for (const auto& row : rows) {
        // Starts without an owner. In an affected version it takes that of its element, array 8
        // and matrix 3.
        place(new FrameArray(-1, -1), 5);
        const Placed timeline = placeTimeline({{3, 5}});
        // The whole upgrade of these versions would also add playback groups each time.
        {
            Archive::EditContext context(m_db);
            ProjectUpgrade::fixupFrameArrays(row.version, m_db);
            context.commit();
        }
        EXPECT_EQ(ownerOf(5), row.owned ? std::pair(8, 3) : std::pair(-1, -1)) << row.version;
        remove(Timeline::ARRAY_ID, timeline.timelineId);
        remove(FrameArray::ARRAY_ID, 5);
    }
}

TEST_F(ProjectUpgradeTest, ByteSettingOfOccupancyAndEmergencySetsIsClearedUpTo357)
{
    auto* occupancy = new OccupancyTagSet();
    occupancy->setClass = 3;
    const Archive::ObjectId occupancyId = place(occupancy);
    const Archive::ObjectId emergencyId = place(new EmergencyTagSet());
    const Archive::ObjectId rhythmId = place(new TwentyFourHourRhythmTagSet());
    const uint8_t emergencyDefault = Archive::get<TagSet>(emergencyId, m_db)->setClass;
    const uint8_t rhythmDefault = Archive::get<TagSet>(rhythmId, m_db)->setClass;
    // Guards the test itself: if the default were already 0, the check after the run for 357 could
    // not show that it was cleared.
    ASSERT_NE(emergencyDefault, 0);

    upgrade(358);
    EXPECT_EQ(Archive::get<TagSet>(occupancyId, m_db)->setClass, 3);
    EXPECT_EQ(Archive::get<TagSet>(emergencyId, m_db)->setClass, emergencyDefault);

    upgrade(357);
    EXPECT_EQ(Archive::get<TagSet>(occupancyId, m_db)->setClass, 0);
    EXPECT_EQ(Archive::get<TagSet>(emergencyId, m_db)->setClass, 0);
    // The third kind of set is not part of the step and must keep its own default.
    EXPECT_EQ(Archive::get<TagSet>(rhythmId, m_db)->setClass, rhythmDefault);
}

// Every upgrade regenerates the schedules of the day-night, 24-hour, type-of-day and
// season sets; an event that a tag already owns is refreshed, never doubled.
TEST_F(ProjectUpgradeTest, GeneratedSchedulesOfTimeTagSetsAreBuiltOnceAndRefreshed)
{
    auto astro = [](AstronomicalEvent event) {
        auto* tag = new AstroOrActualTimeTag();
        tag->setAstroEvent(uint8_t(event));
        return tag;
    };
    auto fixed = [](const QTime& time) {
        auto* tag = new AstroOrActualTimeTag();
        tag->setActualTime(time);
        return tag;
    };
    const Archive::ObjectId night = place(astro(AstronomicalEvent::Sunset));
    const Archive::ObjectId day = place(astro(AstronomicalEvent::Sunrise));
    auto* dayNight = new DayNightTagSet();
    // The sunset tag comes first. Just the sunrise tag gets an event, so this set adds one to the
    // count.
    dayNight->tags = {night, day};
    place(dayNight);

    const std::vector<Archive::ObjectId> rhythmTags = {place(fixed(QTime(6, 0))), place(fixed(QTime(18, 0)))};
    auto* rhythm = new TwentyFourHourRhythmTagSet();
    rhythm->tags = rhythmTags;
    place(rhythm);

    auto* working = new DaysOfWeekTag();
    working->setDays({1, 2, 3, 4, 5}, true);
    const Archive::ObjectId workingId = place(working);
    auto* typeOfDay = new TypeOfDayTagSet();
    typeOfDay->tags = {workingId};
    place(typeOfDay);

    auto* spring = new AnnualEventTag();
    // Months count from 0 here: 2 is March, which is why the event starts on 1 March.
    spring->setMonth(2);
    spring->day = 1;
    const Archive::ObjectId springId = place(spring);
    auto* season = new SeasonTagSet();
    season->tags = {springId};
    place(season);

    // Opening times are not regenerated by an upgrade of a version above 382.
    auto* openingTimes = new OpeningTimesTagSet();
    openingTimes->tags = {place(new Tag()), place(new ComplexScheduleTag())};
    openingTimes->addPeriod(1, QTime(9, 0), 1, QTime(17, 0));
    const Archive::ObjectId openingTimesId = place(openingTimes);

    auto eventCount = [&] { return Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID, m_db); };
    auto eventOf = [&](Archive::ObjectId tagId) {
        // Reads the tag, follows its event id and returns the event. A tag that is not scheduled,
        // or has no event yet, keeps INVALID_OBJECT and gives an empty handle, which the check on
        // the sunset tag uses.
        const auto tag = Archive::getCurrent<Tag>(tagId, m_db);
        uint32_t eventId = Archive::INVALID_OBJECT;
        if (auto* scheduled = dynamic_cast<const AutoScheduledObject*>(tag.get()))
            eventId = scheduled->scheduleEventId;
        return Archive::get<Zelvo::SchedulingEvent>(eventId, m_db);
    };
    const int before = eventCount();

    upgrade(400);
    // One event for the day-night set, two for the 24-hour set, and one each for the type of day
    // and the season make five.
    EXPECT_EQ(eventCount(), before + 5);
    const std::vector<Archive::ObjectId> scheduled = {day, rhythmTags[0], rhythmTags[1], workingId, springId};
    std::vector<Archive::ObjectId> events;
    for (Archive::ObjectId tagId : scheduled) {
        const auto event = eventOf(tagId);
        ASSERT_TRUE(event) << tagId;
        EXPECT_EQ(event->targetArrayId, Zelvo::SchedulingEvent::TagArray);
        EXPECT_EQ(event->targetObjectId, tagId);
        events.push_back(event->objectId());
    }
    EXPECT_FALSE(eventOf(night));
    EXPECT_EQ(eventOf(day)->baseExtent.getStartAstroTime().type, Scheduling::AstroType::Sunrise);
    EXPECT_EQ(eventOf(rhythmTags[1])->baseExtent.getStartTime(), QTime(18, 0));
    // A weekday tag covers a whole day: 24 times 3600 seconds is 86400.
    EXPECT_EQ(eventOf(workingId)->baseExtent.getDuration(), 86400);
    EXPECT_EQ(eventOf(springId)->baseExtent.getStartDate(), QDate(2000, 3, 1));
    EXPECT_EQ(Archive::get<OpeningTimesTagSet>(openingTimesId, m_db)->periods[0].eventId, OpenPeriod::NO_EVENT);

    // Opening it again (a current project this time) refreshes the same events.
    {
        Archive::EditContext context(m_db);
        // One time is moved between the runs. The second upgrade must write 19:30 into the event
        // that exists, so the count and the ids stay the same while the start time changes.
        Archive::edit<AstroOrActualTimeTag>(rhythmTags[1], m_db)->setActualTime(QTime(19, 30));
        context.commit();
    }
    upgrade(CURRENT_VERSION);
    EXPECT_EQ(eventCount(), before + 5);
    for (size_t i = 0; i < scheduled.size(); ++i)
        EXPECT_EQ(eventOf(scheduled[i])->objectId(), events[i]);
    EXPECT_EQ(eventOf(rhythmTags[1])->baseExtent.getStartTime(), QTime(19, 30));
}

// With the event array full, a schedule that still lacks its event fails the opening with
// the database's own error; nothing asks the user anything.
TEST_F(ProjectUpgradeTest, FullEventArrayFailsTheOpeningWithItsDatabaseError)
{
    const Archive::ObjectId tagId = place(new AstroOrActualTimeTag());
    auto* rhythm = new TwentyFourHourRhythmTagSet();
    // The tag has no event yet, so the upgrade must add one, and this is what the full array
    // prevents.
    rhythm->tags = {tagId};
    place(rhythm);
    {
        Archive::EditContext context(m_db);
        const int32_t capacity = Archive::arrayCapacity(Zelvo::SchedulingEvent::ARRAY_ID, m_db);
        for (int32_t i = 0; i < capacity; ++i) {
            // Places that are already taken are skipped, since the aim is to fill the gaps and not
            // to replace events.
            if (Archive::getCurrent<Zelvo::SchedulingEvent>(Archive::ObjectId(i), m_db))
                continue;
            auto event = Archive::ObjectPtr<Zelvo::SchedulingEvent>::fromNewObject(new Zelvo::SchedulingEvent(), 0, 0);
            Archive::ObjectId id = Archive::ObjectId(i);
            Archive::add(Zelvo::SchedulingEvent::ARRAY_ID, id, event, m_db);
        }
        context.commit();
    }
    try {
        upgrade(CURRENT_VERSION);
        // Reached when nothing was thrown. Without it the test would pass although the error it is
        // about never came.
        ADD_FAILURE() << "the upgrade went through with a full event array";
    } catch (const Archive::archive_exception& error) {
        EXPECT_EQ(error.code(), 16);
    }
    // The failed context was dropped, so the tag must not hold the id of an event that was never
    // stored.
    EXPECT_EQ(Archive::get<AstroOrActualTimeTag>(tagId, m_db)->scheduleEventId, Archive::INVALID_OBJECT);
}

} // namespace project_upgrade_test
