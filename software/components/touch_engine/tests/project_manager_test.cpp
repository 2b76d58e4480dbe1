/*
 * Tests the manager that turns loaded project data into the models, lookups, skin and settings a
 * touch panel shows. Most tests build the same small space tree, hand it to load(), and read the
 * models back, either as row texts or through their find methods. Others feed host signals through
 * a scripted comms object, to see what reacts to them and what a refresh forgets. Data has to be
 * built anew for every load, because load() empties the pointer it is given.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include "appengine/active_skin.h"
#include "appengine/active_tag_lookup.h"
#include "appengine/date_time_format.h"
#include "appengine/project_loader.h"
#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "appengine/theme_manager.h"
#include "models/event_display_data_cache.h"
#include "models/group_object_model.h"
#include "models/image_cache.h"
#include "models/object_property_lookup.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "models/space_object_model.h"
#include "models/tag_object_model.h"
#include "models/tag_set_object_model.h"
#include "scripted_comms.h"
#include "touch_project_builder.h"

namespace touch_engine_test {

namespace {

// The tree the loader walks in these tests: 1 -> (2 -> (4), 3), with a group and a scene
// in each space; space 2 also names a group the data lacks.
TouchProjectBuilder walkedTree()
{
    TouchProjectBuilder builder;
    builder.root(1)
        .space(1, -1, 1, "Building")
        .space(2, 1, 2, "Hall")
        .space(4, 2, 4, "Stage")
        .space(3, 1, 3, "Office")
        .group(10, 1, 10, "Facade")
        .group(20, 2, 20, "Hall lights")
        .group(40, 4, 40, "Stage lights")
        .scene(100, 1, 1, "All off")
        .scene(200, 2, 2, "Hall on")
        .scene(300, 3, 3, "Office on")
        .scene(400, 4, 4, "Show");
    // This writes past the builder's own calls: the id goes into the space's group list while no
    // group entry is made for it.
    builder.data().spaces[2].groups.insert(99);
    // Tag set 1 holds tags 10 and 11. Tag 11 also drives the skin below: 3 is the default, and 7
    // takes over when that tag becomes active.
    builder.tagSet(1, "Day", 1, true, {{10, "Morning", 1}, {11, "Evening", 2}});
    builder.data().defaultSkin = 3;
    builder.data().taggedSkins = {{11, 7}};
    // Event 5 targets scene 300, which lies in space 3, so its display names resolve to "Office
    // on" and "Office". That needs both the scene and the space model to be filled.
    builder.data().events = {{5, Touch::ProjectData::EventEntry::TARGET_SCENE, 300, true}};
    builder.data().twelveHourClock = 1;
    builder.data().dateFormat = QStringLiteral("yyyy-MM-dd");
    return builder;
}

} // namespace

class ProjectManagerTest : public ::testing::Test
{
protected:
    // Every model's contents, to compare two loads.
    QStringList contents() const
    {
        // The numbers are item roles. Custom roles start at 256, Qt::UserRole, and 0 is the
        // display role. They are tied to each model's role order, so inserting a role in a model
        // changes what is read here.
        QStringList all;
        all << rowTexts(*m_manager.spaceModel(), {257, 258, 260, 261, 264});
        all << rowTexts(*m_manager.groupModel(), {257, 258, 259, 261});
        all << rowTexts(*m_manager.sceneModel(), {257, 258, 259, 260});
        all << rowTexts(*m_manager.tagSetModel(), {257, 0, 261});
        all << rowTexts(*m_manager.tagModel(), {256, 0, 258});
        all << QString::number(m_manager.projectModel()->rootSpaceId());
        all << m_manager.eventDisplayDataCache()->names(5).first;
        return all;
    }

    // The library is declared before the manager, which receives its address, so it is built first
    // and destroyed last.
    ThemeLibrary m_library{false};
    Touch::ProjectManager m_manager{&m_library};
};

TEST_F(ProjectManagerTest, EveryModelStartsEmptyAndTheLookupsAnswerThroughTheModels)
{
    EXPECT_EQ(m_manager.spaceModel()->rowCount(), 0);
    EXPECT_EQ(m_manager.groupModel()->rowCount(), 0);
    EXPECT_EQ(m_manager.sceneModel()->rowCount(), 0);
    EXPECT_EQ(m_manager.tagModel()->rowCount(), 0);
    EXPECT_EQ(m_manager.tagSetModel()->rowCount(), 0);
    EXPECT_TRUE(m_manager.imageCache()->isEmpty());
    EXPECT_TRUE(m_manager.rawData().isNull());
    EXPECT_FALSE(m_manager.dateTimeFormat()->twelveHourClock());
    EXPECT_TRUE(m_manager.dateTimeFormat()->systemClockVisible());
    EXPECT_EQ(m_manager.activeSkin()->activeSkin(), Touch::NO_SKIN_ID);
    // None of these may have a QObject parent. Those read with get() are owned by smart pointers,
    // and a parent would delete them a second time.
    for (QObject* object : std::initializer_list<QObject*>{
             m_manager.activeSkin(), m_manager.dateTimeFormat(), m_manager.systemTimeMonitor(), m_manager.themeManager(),
             m_manager.projectModel(), m_manager.sceneModel().get(), m_manager.spaceModel().get(),
             m_manager.tagModel().get(), m_manager.tagSetModel().get(), m_manager.groupModel().get(),
             m_manager.activeTagLookup().get()})
        EXPECT_EQ(object->parent(), nullptr) << object->metaObject()->className();

    auto data = walkedTree().build();
    m_manager.load(data);
    EXPECT_EQ(data, nullptr) << "the data is consumed";
    // The object property lookup and the event display data see the loaded models.
    EXPECT_EQ(m_manager.objectPropertyLookup()->spaceName(3), "Office");
    // Scene 400 lies in space 4 and tag 11 in tag set 1. The lookup existed before the load, so
    // these answers show that it reads the live models and not a copy made at construction.
    EXPECT_EQ(m_manager.objectPropertyLookup()->sceneSpaceId(400), 4);
    EXPECT_EQ(m_manager.objectPropertyLookup()->tagSetIdOfTag(11), 1);
    EXPECT_EQ(m_manager.objectPropertyLookup()->tagSetName(1), "Day");
    EXPECT_EQ(m_manager.eventDisplayDataCache()->names(5), std::make_pair(QString("Office on"), QString("Office")));
    EXPECT_TRUE(m_manager.eventDisplayDataCache()->displayData(5).showRecurrence);
    EXPECT_TRUE(m_manager.dateTimeFormat()->twelveHourClock());
    EXPECT_EQ(m_manager.dateTimeFormat()->dateFormat(), "yyyy-MM-dd");
}

TEST_F(ProjectManagerTest, TheWalkAddsASpaceBeforeItsSubtreeAndItsGroupsAndScenesAfterIt)
{
    QStringList added;
    // Records one entry per insert signal and looks only at its first row, so the expected list
    // holds as long as the loader adds rows one at a time. The row has to be readable by the time
    // the signal arrives.
    const auto follow = [&added](QAbstractItemModel* model, const char* kind, int idRole) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [=, &added](const QModelIndex&, int first, int) {
            added << QStringLiteral("%1 %2").arg(kind, model->index(first, 0).data(idRole).toString());
        });
    };
    follow(m_manager.spaceModel().get(), "space", Touch::SpaceObjectModel::IdRole);
    follow(m_manager.groupModel().get(), "group", Touch::GroupObjectModel::IdRole);
    follow(m_manager.sceneModel().get(), "scene", Touch::SceneObjectModel::NumberRole);

    // The walk goes depth first: space 1 opens, then 2, then 4. Space 4 has no children, so its
    // group 40 and scene follow at once, then those of space 2, then space 3 with its scene. Group
    // 10 and the scene of space 1 close the list, because a space's own groups and scenes wait for
    // its whole subtree.
    auto data = walkedTree().build();
    m_manager.load(data);
    // Group 99 is named by space 2 but missing: skipped, the walk goes on.
    // Scenes show by their numbers: scene 400 is number 4, and so on.
    EXPECT_EQ(added, (QStringList{"space 1", "space 2", "space 4", "group 40", "scene 4", "group 20", "scene 2",
                                  "space 3", "scene 3", "group 10", "scene 1"}));
    // Parents are the ones from the data, although groups and scenes are added only after the walk
    // has come back up from deeper spaces.
    EXPECT_EQ(m_manager.groupModel()->findGroup(20)->parentSpace(), 2u);
    EXPECT_EQ(m_manager.spaceModel()->findSpace(4)->parentSpace(), 2u);
    EXPECT_FALSE(m_manager.spaceModel()->findSpace(1)->hasParent());
    EXPECT_TRUE(m_manager.spaceModel()->findSpace(4)->sceneRecallAvailable()) << "its pages were handed on";
    EXPECT_TRUE(m_manager.groupModel()->findGroup(40)->intensityOverrideAvailable());
}

TEST_F(ProjectManagerTest, TagsAreLoadedBeforeTheSkinThatFollowsThem)
{
    auto comms = std::make_shared<ScriptedComms>();
    // The lookup is connected to the host before loading, so that the activation sent at the end
    // reaches the skin through it.
    m_manager.activeTagLookup()->setComms(comms);
    auto builder = walkedTree();
    // The bit index is the tag set id: four bits cover ids 0 to 3, and bit 1 hides tag set 1.
    // Hiding does not drop the set, whose tags are still loaded and still switch the skin.
    builder.data().hiddenTagSets = bitvector(4);
    builder.data().hiddenTagSets.set(1);
    auto data = builder.build();
    m_manager.load(data);

    // The last text of each row is the tag set id, so it is 1 for both tags, not the 1 and 2 given
    // to the builder as their order.
    EXPECT_EQ(rowTexts(*m_manager.tagModel(), {256, 0, 258}), (QStringList{"10 Morning 1", "11 Evening 1"}));
    EXPECT_FALSE(m_manager.tagSetModel()->index(0, 0).data(Touch::TagSetObjectModel::NotHiddenRole).toBool());
    EXPECT_EQ(m_manager.parentTagSetLookup()->tagSetOf(11), 1);
    EXPECT_EQ(m_manager.activeSkin()->activeSkin(), 3);
    // The skin watches tag set 1 only if the tag model knew tag 11 when the skin was set up.
    emit comms->tagActivated(11);
    EXPECT_EQ(m_manager.activeSkin()->activeSkin(), 7);
}

TEST_F(ProjectManagerTest, EdgeCasesOfTheWalk)
{
    // Each case changes the same tree and gives the space ids, then the group and scene counts.
    // With root 2, only spaces 2 and 4 remain, so groups 20 and 40 and scenes 200 and 400 make two
    // of each. Space 6 brings no groups or scenes, so with no station space the counts stay at 3
    // and 4.
    const struct
    {
        const char* what;
        std::function<void(TouchProjectBuilder&)> change;
        QStringList spaces;
        int groups;
        int scenes;
    } cases[] = {
        {"a root space that is not held leaves everything empty",
         [](TouchProjectBuilder& b) { b.root(8); }, {}, 0, 0},
        {"a station in no space shows every tree from its top",
         [](TouchProjectBuilder& b) {
             b.root(-1).space(6, -1, 6, "Annex");
         },
         {"1", "2", "3", "4", "6"}, 3, 4},
        {"a child that names its ancestor is walked once",
         [](TouchProjectBuilder& b) { b.data().spaces[4].childSpaces.insert(1); }, {"1", "2", "3", "4"}, 3, 4},
        {"a station in a child space shows its subtree only",
         [](TouchProjectBuilder& b) { b.root(2); }, {"2", "4"}, 2, 2},
    };
    for (const auto& row : cases) {
        auto builder = walkedTree();
        row.change(builder);
        auto data = builder.build();
        m_manager.load(data);
        // The walk inserts space 4 before space 3, yet the rows read 1, 2, 3, 4, so the model
        // places its rows itself and does not append them.
        EXPECT_EQ(rowTexts(*m_manager.spaceModel(), {257}), row.spaces) << row.what;
        EXPECT_EQ(m_manager.groupModel()->rowCount(), row.groups) << row.what;
        EXPECT_EQ(m_manager.sceneModel()->rowCount(), row.scenes) << row.what;
        // The manager is shared by all cases, so it is emptied here to keep one case's rows out of
        // the next case's counts.
        m_manager.clear();
    }
}

TEST_F(ProjectManagerTest, WithoutAPageSetNothingOffersAPageAndTheProjectModelKeepsItsDefaults)
{
    auto builder = walkedTree();
    builder.data().pageSets.clear();
    auto data = builder.build();
    m_manager.load(data);

    ASSERT_EQ(m_manager.spaceModel()->rowCount(), 4);
    for (const uint32_t id : {1u, 2u, 3u, 4u})
        EXPECT_FALSE(m_manager.spaceModel()->findSpace(id)->hasAnyPageTemplate()) << id;
    for (const uint32_t id : {10u, 20u, 40u})
        EXPECT_FALSE(m_manager.groupModel()->findGroup(id)->hasAnyPageTemplate()) << id;
    // Compares with a freshly made model and not with fixed values, so the test keeps holding if a
    // default changes. The root space is still taken from the data, as it is not part of a page
    // set.
    Touch::ProjectModel defaults;
    EXPECT_EQ(m_manager.projectModel()->projectPages(), defaults.projectPages());
    EXPECT_EQ(m_manager.projectModel()->welcomeZoneAMode(), defaults.welcomeZoneAMode());
    EXPECT_EQ(m_manager.projectModel()->initialPage(), defaults.initialPage());
    EXPECT_EQ(m_manager.projectModel()->rootSpaceId(), 1u);
}

TEST_F(ProjectManagerTest, ReloadAfterClearGivesTheSameModelsAndClearingTwiceIsHarmless)
{
    // Taken before anything is loaded, as the reference for clear(). The check that the loaded
    // contents differ matters: if contents() could not tell the two apart, the later comparisons
    // would prove nothing.
    const QStringList empty = contents();
    auto data = walkedTree().build();
    m_manager.load(data);
    const QStringList loaded = contents();
    ASSERT_NE(loaded, empty);

    QSignalSpy cleared(m_manager.activeTagLookup().get(), &Touch::ActiveTagLookup::cleared);
    m_manager.setRawData("raw");
    m_manager.clear();
    EXPECT_EQ(contents(), empty);
    EXPECT_EQ(m_manager.activeSkin()->activeSkin(), Touch::NO_SKIN_ID);
    m_manager.clear();
    EXPECT_EQ(cleared.count(), 1) << "only the first clear empties the lookup";
    EXPECT_EQ(m_manager.rawData(), "raw") << "a clear keeps the raw data";

    // The first load left data null, so a second object is built from the same tree.
    data = walkedTree().build();
    m_manager.load(data);
    EXPECT_EQ(contents(), loaded);
}

TEST_F(ProjectManagerTest, ImagesAreDecodedByContentAndUndecodableOnesKeptAsNull)
{
    QImage red(4, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    const QUuid good = QUuid::createUuid();
    const QUuid bad = QUuid::createUuid();

    auto builder = walkedTree();
    // The cache gets raw bytes with no format name. One entry that cannot be decoded must not stop
    // the load or the other image.
    builder.data().images = {{good, png}, {bad, "not an image"}};
    auto data = builder.build();
    m_manager.load(data);
    EXPECT_EQ(m_manager.imageCache()->image(good).size(), QSize(4, 3));
    EXPECT_EQ(m_manager.imageCache()->image(good).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(m_manager.imageCache()->image(bad).isNull());
    EXPECT_FALSE(m_manager.imageCache()->isEmpty());
}

TEST_F(ProjectManagerTest, RefreshForgetsHostStateAndRebuildingTagsReplacesThem)
{
    auto comms = std::make_shared<ScriptedComms>();
    m_manager.activeTagLookup()->setComms(comms);
    // The space model is connected to the host separately from the tag lookup. Without this call
    // the intensity signal below would not reach space 2.
    m_manager.spaceModel()->setCommsInterface(comms);
    auto data = walkedTree().build();
    m_manager.load(data);

    emit comms->tagActivated(10);
    m_manager.sceneModel()->onSceneStateChanged(300, Touch::Active);
    emit comms->spaceIntensityMasterChanged(2, 0.25);
    // Confirms that the host's values arrived. Otherwise the checks after the refresh could pass
    // on values that had never changed.
    ASSERT_TRUE(m_manager.tagModel()->isTagActive(10));
    ASSERT_EQ(m_manager.spaceModel()->findSpace(2)->remoteIntensityMaster()->value(), 0.25);

    m_manager.refreshRemoteState();
    EXPECT_FALSE(m_manager.tagModel()->isTagActive(10));
    // Row 2 is scene 300, the one set active above.
    EXPECT_EQ(m_manager.sceneModel()->index(2, 0).data(Touch::SceneObjectModel::SceneRole).value<Touch::Scene*>()->state(),
              Touch::Inactive);
    // The remote master goes back to full, 1.0, and does not keep the 0.25 last reported.
    EXPECT_EQ(m_manager.spaceModel()->findSpace(2)->remoteIntensityMaster()->value(), 1.0);
    EXPECT_EQ(m_manager.spaceModel()->rowCount(), 4) << "nothing is reloaded";

    bitvector hidden(8);
    hidden.set(5);
    // The temporary builder lives until the end of this whole statement, so its tag sets can be
    // read during the call. The new set replaces the old one: afterwards tag 10 has no parent set,
    // and spaces are untouched.
    m_manager.rebuildTags({TouchProjectBuilder().tagSet(5, "Season", 1, true, {{50, "Summer", 1}}).data().tagSets},
                          hidden);
    EXPECT_EQ(rowTexts(*m_manager.tagModel(), {256, 0, 258}), (QStringList{"50 Summer 5"}));
    EXPECT_EQ(rowTexts(*m_manager.tagSetModel(), {257, 0, 262}), (QStringList{"5 Season false"}));
    EXPECT_EQ(m_manager.parentTagSetLookup()->tagSetOf(10), -1);
    EXPECT_EQ(m_manager.spaceModel()->rowCount(), 4);
}

TEST(ProjectManagerDeathTest, TheDataIsRequired)
{
    // The manager is made inside the statement because EXPECT_DEATH runs it in a child process and
    // matches the text against what that process writes to stderr. The name in the message tells
    // which check fired: 'data' is the manager's, 'projectData' the loader's.
    EXPECT_DEATH(
        {
            ThemeLibrary library(false);
            Touch::ProjectManager manager(&library);
            std::unique_ptr<Touch::ProjectData> none;
            manager.load(none);
        },
        "Assert: 'data' is FALSE");
    EXPECT_DEATH(Touch::ProjectLoader(nullptr), "Assert: 'projectData' is FALSE");
}

} // namespace touch_engine_test
