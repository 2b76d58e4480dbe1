/*
 * Stores a small project in an archive database, builds a touch station's project data from it and
 * checks what the loaded models and a QML list show. The fixture fills the database, each test
 * adds one station, and the station's space decides the root of what is listed. builderFor turns
 * the stored objects into a project builder, which LoadedV1Lists loads into the models under test.
 * The station has to be stored before builderFor is called with its id, since the data come from
 * the database.
 */
#include <gtest/gtest.h>

#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "groups/space.h"
#include "models/project_model.h"
#include "models/scene_object_model.h"
#include "review_pictures.h"
#include "scenes/scene.h"
#include "simulation/station_project_data.h"
#include "stations/touch_station.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "v1_lists_fixture.h"
#include "v1_test_types.h"

namespace touch_engine_test {

// A small stored project: the project space 0 holding "Hall" (3, with "Stage" 7 in it)
// and "Office" (5); a group in Hall and one in Office, a scene on Stage and a tag set.
// Touch stations are added by the tests.
class StationProjectViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        // User numbers run against the ids here (space 7 has number 5, space 3 has number 20), so
        // a sort by number cannot be mistaken for a sort by id.
        addSpace(0, -1, 1, QStringLiteral("Building"), 0xff3080c0);
        addSpace(3, 0, 20, QStringLiteral("Hall"), 0xffe0a030);
        addSpace(5, 0, 10, QStringLiteral("Office"), 0xff50b060);
        addSpace(7, 3, 5, QStringLiteral("Stage"), 0xffc04060);
        addGroup(10, 3, 8, QStringLiteral("Downlights"), 0xfff0f0a0);
        addGroup(11, 3, 2, QStringLiteral("Wallwash"), 0xff80c0ff);
        addGroup(12, 5, 4, QStringLiteral("Desks"), 0xffffffff);
        auto* scene = new Scene();
        scene->userId = UserObjectId(4, QStringLiteral("Show"));
        scene->location.spaceId = 7;
        add<Scene>(1, scene);
        auto* tag = new Tag();
        tag->userObjectId = UserObjectId(3, QString());
        add<Tag>(4, tag);
        auto* tagSet = new DayNightTagSet();
        // This 4 is the archive id the tag was stored under just above, not its user number 3.
        tagSet->tags = {4};
        tagSet->allowManualOverride = true;
        add<TagSet>(1, tagSet);
    }
    void TearDown() override { Archive::destroyDatabase(m_database); }

    // Wraps the new object in an archive handle and stores it within an edit context of its own,
    // which is committed before returning. T selects the array through ARRAY_ID, so the
    // DayNightTagSet is added as TagSet to land in the array of tag sets. Callers hand over a
    // fresh object and do not touch the pointer again.
    template <class T>
    void add(Archive::ObjectId id, T* object)
    {
        Archive::EditContext context(m_database);
        auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::add(T::ARRAY_ID, id, handle, m_database);
        context.commit();
    }

    void addSpace(Archive::ObjectId id, int32_t parent, int32_t number, const QString& name, uint32_t colour)
    {
        auto* space = new Space();
        space->location.spaceId = static_cast<Archive::ObjectId>(parent);
        space->userId = UserObjectId(number, name);
        space->colour = colour;
        add<Space>(id, space);
    }

    void addGroup(Archive::ObjectId id, int32_t space, int32_t number, const QString& name, uint32_t colour)
    {
        auto* group = new Group();
        group->makeSpaceGroup(space);
        group->userId = UserObjectId(number, name);
        group->colour = colour;
        add<Group>(id, group);
    }

    // A station in the space (-1 none) whose pages offer scene recall on every space and
    // the intensity override on every group.
    void addStation(Archive::ObjectId id, int32_t space)
    {
        auto* station = new TouchStation();
        station->location.spaceId = static_cast<Archive::ObjectId>(space);
        PageSet pages;
        // The first number of a page key is 0 for a space and 1 for a group, the second is the
        // object's id. Both lists repeat the ids stored by SetUp, so a space or group added there
        // needs its id here as well to get a page.
        for (const uint32_t spaceId : {0u, 3u, 5u, 7u})
            pages.fixturePages[Touch::FixturePageKey{0, spaceId}] = {PageEntry{Touch::SceneRecall, 0}};
        for (const uint32_t groupId : {10u, 11u, 12u})
            pages.fixturePages[Touch::FixturePageKey{1, groupId}] = {PageEntry{Touch::IntensityOverride, 0}};
        station->pageSets = {pages};
        add<TouchStation>(id, station);
    }

    // The project data of the station as the simulation builds it.
    static TouchProjectBuilder builderFor(uint32_t stationId)
    {
        TouchProjectBuilder builder;
        // The function returns a pointer to the data; the content is moved out of it into the
        // builder, which then carries it on its own.
        builder.data() = std::move(*buildStationProjectData(stationId));
        return builder;
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
};

TEST_F(StationProjectViewTest, AStationInNoSpaceShowsEverySpace)
{
    addStation(2, -1);
    LoadedV1Lists lists(builderFor(2));
    // Without a space the station has no root, and nothing is filtered away: all four spaces and
    // all three groups are expected below.
    EXPECT_EQ(lists.manager.projectModel()->rootSpaceId(), Touch::NO_ID);
    // The rows go by user number alone, whatever the depth: Building 1, Stage 5, Office 10, Hall
    // 20. Stage therefore precedes its parent Hall, unlike in the tree order of the QML test.
    EXPECT_EQ(rowTexts(*lists.spaces, {257, 260}), (QStringList{"0 Building", "7 Stage", "5 Office", "3 Hall"}));
    EXPECT_EQ(rowTexts(*lists.groups, {257, 259}), (QStringList{"11 Wallwash", "12 Desks", "10 Downlights"}));
    EXPECT_EQ(lists.manager.sceneModel()->rowCount(), 1);
    EXPECT_EQ(lists.spaces->space(7)->parentSpace(), 3u);
    EXPECT_EQ(lists.tagSets->count(), 1);
}

TEST_F(StationProjectViewTest, AThemeListsTheStationsSpacesAndGroupsInQtQuick)
{
    addStation(2, 0);
    LoadedV1Lists lists(builderFor(2));
    // Zero is a real space id, the project space, and must not be taken for "no space", which is
    // NO_ID.
    ASSERT_EQ(lists.manager.projectModel()->rootSpaceId(), 0u);

    registerV1TestTypes();
    QQuickView view;
    view.setColor(QColor(0x1e, 0x26, 0x30));
    // The three context properties have to be set before the component is created, because its
    // bindings look these names up in the root context.
    view.rootContext()->setContextProperty(QStringLiteral("spaceModel"), lists.spaces.get());
    view.rootContext()->setContextProperty(QStringLiteral("groupModel"), lists.groups.get());
    view.rootContext()->setContextProperty(QStringLiteral("rootId"),
                                           QVariant::fromValue(lists.manager.projectModel()->rootSpaceId()));
    // Three layers feed the list: the sort filter model picks the spaces below rootId, including
    // that space itself, the space group model puts each space's groups after it, and the ListView
    // draws both kinds of row. The label property exists for the test, which reads it back from
    // the delegates.
    const QByteArray qml =
        "import QtQuick\n"
        "import TouchEngineTest 1.0\n"
        "Rectangle {\n"
        "  width: 320; height: 300; color: '#1e2630'\n"
        "  SpaceSortFilterModel { id: spaces; sourceModel: spaceModel; parentSpaceId: rootId; includeParent: true\n"
        "    spaceIdsWithGroupTemplatePage: groupModel.getSpaceIdsWithGroupTemplatePage() }\n"
        "  SpaceGroupModel { id: rows; spaceSortFilterModel: spaces; groupProxyModel: groupModel; rootSpaceId: rootId }\n"
        "  ListView { id: list; objectName: 'list'; anchors.fill: parent; anchors.margins: 10; spacing: 4\n"
        "    model: rows\n"
        "    delegate: Rectangle { width: list.width; height: 34; radius: 4\n"
        "      property string label: (isSpace ? 'space ' : 'group ') + name\n"
        "      color: isSpace ? '#34506c' : '#26323e'\n"
        "      Rectangle { x: isSpace ? 10 : 30; width: 12; height: 12; radius: 6; color: model.colour\n"
        "        anchors.verticalCenter: parent.verticalCenter }\n"
        "      Text { x: isSpace ? 30 : 50; anchors.verticalCenter: parent.verticalCenter; color: 'white'\n"
        "        font.pixelSize: 15; text: name + '  (' + userNumber + ')' } } }\n"
        "}\n";
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl());
    // The unique_ptr owns the root item; setParentItem gives it only a visual parent. Being
    // declared after the view, it is destroyed before the view and its engine.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create(view.rootContext())));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setParentItem(view.contentItem());
    view.resize(320, 300);
    view.show();

    auto* list = root->findChild<QQuickItem*>(QStringLiteral("list"));
    ASSERT_TRUE(list);
    // A ListView creates its delegates during layout, so the layout is forced before they are
    // asked for. All seven rows fit: 7 * 34 + 6 * 4 = 262 of the 280 pixels inside the margins.
    QMetaObject::invokeMethod(list, "forceLayout");
    QStringList labels;
    for (int row = 0; row < list->property("count").toInt(); ++row) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, row));
        labels << (item ? item->property("label").toString() : QStringLiteral("<none>"));
    }
    // Spaces in the project's sort order (the tree depth first, siblings by user number),
    // each followed by its groups by user number.
    EXPECT_EQ(labels, (QStringList{"space Building", "space Office", "group Desks", "space Hall", "group Wallwash",
                                   "group Downlights", "space Stage"}));

    const QImage image = view.grabWindow();
    korvel::test::saveReviewPicture(image, QStringLiteral("touch_space_group_list"));
    // The exact size also shows that one image pixel is one QML unit, which the sample point below
    // relies on. The dot's centre is at x = 10 margin + 10 offset + 6 radius = 26 and y = 10
    // margin + 34 / 2 = 27.
    ASSERT_EQ(image.size(), QSize(320, 300));
    // The first row's colour dot shows the project space's colour.
    EXPECT_EQ(image.pixelColor(26, 27), QColor(0x30, 0x80, 0xc0));
}

} // namespace touch_engine_test
