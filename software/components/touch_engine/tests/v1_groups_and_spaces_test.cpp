/*
 * Checks the V1 group and space lists against a small project of three spaces and four groups. The
 * fixture loads the project into a manager whose models talk to a scripted link, then builds both
 * lists on those models. Writes made through a wrapper are followed out to the commands the link
 * recorded and to the change signals, and a report emitted by the link is followed back to the
 * wrapper. The remaining tests look at wrappers after the models are cleared, at a space added
 * after the lists were built, and at access from QML.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/project_manager.h"
#include "appengine/theme_library.h"
#include "manual_clock.h"
#include "models/group_object_model.h"
#include "models/remote_overrides.h"
#include "models/space_object_model.h"
#include "scripted_comms.h"
#include "touch_project_builder.h"
#include "v1/qml_group_object_model.h"
#include "v1/qml_space_object_model.h"
#include "v1_test_types.h"

namespace touch_engine_test {

// A loaded project and the two V1 lists over its groups and spaces, as a theme context
// makes them.
class V1GroupsAndSpacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both models share the one link, so `calls` holds group and space commands in the order
        // they were sent.
        m_manager.groupModel()->setCommsInterface(m_comms);
        m_manager.spaceModel()->setCommsInterface(m_comms);
        TouchProjectBuilder builder;
        // Space 1 is the root, with spaces 2 and 3 below it. A template list pairs a page template
        // with its option flags. Groups 20 and 23 pass no list and still count as having pages,
        // whereas an explicit `{}`, as for group 22 and space 3, means none.
        builder.root(1)
            .space(1, -1, 1, "Building")
            .space(2, 1, 2, "Hall", {{Touch::SceneRecall, 3}, {Touch::IntensityMaster, 0xFD}})
            .space(3, 1, 3, "Office", {})
            .scene(30, 2, 1, "Hall on")
            .scene(31, 2, 2, "Hall off")
            .group(20, 2, 5, "Downlights")
            .group(21, 2, 1, "Wallwash", {{Touch::ColourOverride, 0}, {Touch::IntensityOverride, 0}})
            .group(22, 3, 2, "Desks", {})
            .group(23, 1, 3, "Facade");
        auto data = builder.build();
        m_manager.load(data);
        // The lists come after `load` because a space added to the model later gets no wrapper, as
        // TheSpaceCountIsReadOnce shows.
        m_groups = std::make_unique<Touch::V1::QmlGroupObjectModel>(m_manager.groupModel().get());
        m_spaces = std::make_unique<Touch::V1::QmlSpaceObjectModel>(m_manager.spaceModel().get());
    }

    // An unknown id gives an invalid QVariant, which `value` turns into a null pointer, so these
    // helpers may be dereferenced only for ids that the project holds.
    Touch::V1::QmlGroup* group(uint id) const { return m_groups->getGroup(id).value<Touch::V1::QmlGroup*>(); }
    Touch::V1::QmlSpace* space(uint id) const { return m_spaces->getSpaceObject(id).value<Touch::V1::QmlSpace*>(); }

    // Members are destroyed in reverse order: the lists go before the manager whose models they
    // were built on, and the manager before the library it was given by pointer. Keep the
    // declarations in this order.
    ManualClock m_clock;
    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    ThemeLibrary m_library{false};
    Touch::ProjectManager m_manager{&m_library};
    std::unique_ptr<Touch::V1::QmlGroupObjectModel> m_groups;
    std::unique_ptr<Touch::V1::QmlSpaceObjectModel> m_spaces;
};

TEST_F(V1GroupsAndSpacesTest, ListsPassTheModelTesterAndNameTheirRoles)
{
    QAbstractItemModelTester groupTester(m_groups.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester spaceTester(m_spaces.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QHash<int, QByteArray> groupRoles = m_groups->roleNames();
    // Roles are checked by number as well as by name, so inserting a role in the middle fails
    // here. 257 is one above Qt::UserRole.
    EXPECT_EQ(groupRoles.value(257), "groupId");
    EXPECT_EQ(groupRoles.value(258), "userNumber");
    EXPECT_EQ(groupRoles.value(259), "name");
    EXPECT_EQ(groupRoles.value(260), "colour");
    EXPECT_EQ(groupRoles.value(263), "colourOverrideAvailable");
    EXPECT_EQ(groupRoles.value(Qt::DisplayRole), "display");
    EXPECT_FALSE(groupRoles.contains(264));
    const QHash<int, QByteArray> spaceRoles = m_spaces->roleNames();
    EXPECT_EQ(spaceRoles.value(257), "spaceId");
    EXPECT_EQ(spaceRoles.value(259), "sortNumber");
    EXPECT_EQ(spaceRoles.value(260), "name");
    EXPECT_EQ(spaceRoles.value(261), "childSpaces");
    EXPECT_EQ(spaceRoles.value(268), "colourOverrideAvailable");
    EXPECT_EQ(m_groups->objectIdRole(), 257);
    EXPECT_EQ(m_spaces->objectIdRole(), 257);
    // Rows follow the user number, not the id or the order of adding: 21, 22, 23 and 20 carry
    // numbers 1, 2, 3 and 5.
    EXPECT_EQ(rowTexts(*m_groups, {257, 259}), (QStringList{"21 Wallwash", "22 Desks", "23 Facade", "20 Downlights"}));
}

TEST_F(V1GroupsAndSpacesTest, WrappersReadTheirObjects)
{
    // Stops the test here if the wrapper is missing, since it is dereferenced below.
    ASSERT_TRUE(group(21));
    EXPECT_EQ(m_groups->getGroup(21), m_groups->getGroup(21)) << "the same wrapper every time";
    EXPECT_FALSE(m_groups->getGroup(99).isValid());
    EXPECT_FALSE(m_spaces->getSpaceObject(99).isValid());
    // With explicit C++ ownership the QML engine's collector leaves a wrapper alone, even once no
    // script refers to it.
    EXPECT_EQ(QQmlEngine::objectOwnership(group(21)), QQmlEngine::CppOwnership);
    EXPECT_EQ(QQmlEngine::objectOwnership(space(2)), QQmlEngine::CppOwnership);

    const Touch::V1::QmlGroup& wallwash = *group(21);
    EXPECT_EQ(wallwash.groupId(), 21u);
    EXPECT_EQ(wallwash.userNumber(), 1u);
    EXPECT_EQ(wallwash.name(), "Wallwash");
    EXPECT_EQ(wallwash.parentSpace(), 2u);
    // Both templates of group 21 were given flags of 0, so availability depends on the entry being
    // present and not on its options.
    EXPECT_TRUE(wallwash.intensityOverrideAvailable());
    EXPECT_TRUE(wallwash.colourOverrideAvailable());
    EXPECT_FALSE(wallwash.colourTemperatureOverrideAvailable());
    EXPECT_TRUE(wallwash.hasAnyPageTemplate());
    EXPECT_FALSE(group(22)->hasAnyPageTemplate());
    // Before any write the override reads -1.0, outside the 0 to 1 values written in these tests.
    EXPECT_EQ(wallwash.intensityOverride(), -1.0);

    const Touch::V1::QmlSpace& hall = *space(2);
    EXPECT_EQ(hall.spaceId(), 2u);
    EXPECT_EQ(hall.name(), "Hall");
    EXPECT_EQ(hall.sceneIds(), (std::vector<int>{30, 31}));
    EXPECT_TRUE(hall.hasParent());
    EXPECT_EQ(hall.parentSpace(), 1u);
    // The siblings of a space include the space itself: space 2 lists 2 and 3, the same as the
    // children of its parent.
    EXPECT_EQ(hall.siblingSpaces(), (std::vector<int>{2, 3}));
    EXPECT_EQ(space(1)->childSpaces(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(space(1)->hasParent());
    EXPECT_EQ(space(1)->parentSpace(), Touch::NO_ID);
    EXPECT_TRUE(hall.sceneRecallAvailable());
    EXPECT_TRUE(hall.intensityMasterAvailable());
    EXPECT_FALSE(hall.colourOverrideAvailable());
    EXPECT_TRUE(hall.hasAnyPageTemplate());
    EXPECT_FALSE(space(3)->hasAnyPageTemplate());
    // Flags 3 read both options; higher bits are dropped.
    using Touch::V1::PageTemplateOptionFlags;
    // 0xFD ends in the bits 01, so the intensity master keeps the first option and not the second,
    // while 3 keeps both. A template the space lacks reads as no options at all.
    EXPECT_EQ(hall.sceneRecallOptions(), PageTemplateOptionFlags(Touch::V1::FirstOption | Touch::V1::SecondOption));
    EXPECT_EQ(hall.intensityMasterOptions(), PageTemplateOptionFlags(Touch::V1::FirstOption));
    EXPECT_EQ(hall.colourOverrideOptions(), PageTemplateOptionFlags());
    EXPECT_EQ(hall.intensityMaster(), 1.0);
    EXPECT_EQ(hall.intensityOverride(), -1.0);
}

TEST_F(V1GroupsAndSpacesTest, AnIntensityWriteIsShownSentAndAnnouncedOnce)
{
    Touch::V1::QmlGroup* wallwash = group(21);
    QSignalSpy changed(wallwash, &Touch::V1::QmlGroup::intensityOverrideChanged);
    // Writing by property name takes the route through the meta-object that QML uses. The second,
    // equal write must add neither a command nor a signal. The values in this test are exact in
    // binary, so plain equality is enough.
    wallwash->setProperty("intensityOverride", 0.5);
    wallwash->setProperty("intensityOverride", 0.5);
    EXPECT_EQ(wallwash->intensityOverride(), 0.5);
    EXPECT_EQ(m_comms->calls, (QStringList{"groupIntensity 21 0.5"}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 0.5);

    Touch::V1::QmlSpace* hall = space(2);
    QSignalSpy master(hall, &Touch::V1::QmlSpace::intensityMasterChanged);
    QSignalSpy override(hall, &Touch::V1::QmlSpace::intensityOverrideChanged);
    // Empties the log of the group's command, so the next comparison sees the two space commands
    // alone.
    m_comms->calls.clear();
    hall->setProperty("intensityMaster", 0.25);
    hall->setProperty("intensityOverride", 0.75);
    EXPECT_EQ(m_comms->calls, (QStringList{"spaceMaster 2 0.25", "spaceIntensity 2 0.75"}));
    EXPECT_EQ(master.count(), 1);
    EXPECT_EQ(override.count(), 1);

    // A host report after the hold reaches the wrapper the same way.
    m_clock.advance(1000);
    // Drops the signal from the local write, so the count of 1 below belongs to the host report.
    changed.clear();
    emit m_comms->groupIntensityOverrideChanged(21, 0.125);
    EXPECT_EQ(wallwash->intensityOverride(), 0.125);
    EXPECT_EQ(changed.count(), 1);

    // The colour overrides are the embedded wrappers over the group's own.
    wallwash->colourOverride()->setIntensity(0.5);
    // Reads the value from the model's own group and not from the wrapper, which proves that the
    // write went through.
    EXPECT_EQ(m_manager.groupModel()->findGroup(21)->remoteColourOverride()->intensity().value(), 0.5);
}

TEST_F(V1GroupsAndSpacesTest, WrappersKeepTheirObjectsAfterTheModelsAreCleared)
{
    Touch::V1::QmlSpace* hall = space(2);
    // The wrapper pointer was taken before the clear and is used after it, and group 20 is looked
    // up only afterwards. Both routes must still reach the object, and a write must still be
    // shown.
    m_manager.clear();
    EXPECT_EQ(hall->name(), "Hall");
    EXPECT_EQ(group(20)->name(), "Downlights");
    m_comms->calls.clear();
    hall->setIntensityOverride(0.5);
    EXPECT_EQ(hall->intensityOverride(), 0.5);
}

TEST_F(V1GroupsAndSpacesTest, SpacesHoldingAGroupWithPagesAreListedOnce)
{
    const QList<int> spaces = m_groups->getSpaceIdsWithGroupTemplatePage();
    // Space 2 holds two groups with pages, space 3 one without, space 1 one with.
    EXPECT_EQ(QSet<int>(spaces.begin(), spaces.end()), (QSet<int>{1, 2}));
    EXPECT_EQ(spaces.size(), 2);
    // These ids come in ascending order, unlike the rows, where 21 precedes 20 because of its user
    // number. An unknown space gives an empty list.
    EXPECT_EQ(m_groups->groupIdsInSpace(2), (std::vector<Touch::GroupId>{20, 21}));
    EXPECT_TRUE(m_groups->groupIdsInSpace(7).empty());
}

TEST_F(V1GroupsAndSpacesTest, TheSpaceCountIsReadOnce)
{
    EXPECT_EQ(m_spaces->count(), 3);
    // The temporary builder lives until the end of the statement, so the space data taken from it
    // stays valid during the call.
    m_manager.spaceModel()->addSpace(9, TouchProjectBuilder().space(9, -1, 9, "Annex").data().spaces.at(9), 1, {});
    EXPECT_EQ(m_spaces->rowCount(), 4);
    EXPECT_EQ(m_spaces->count(), 3);
    EXPECT_FALSE(m_spaces->getSpaceObject(9).isValid()) << "the wrappers are not rebuilt";
}

TEST_F(V1GroupsAndSpacesTest, QmlReadsTheWrappersAndMakesEmptyOnes)
{
    QQmlEngine engine;
    // Context properties are set before the object is created, because its bindings look up both
    // names during creation.
    engine.rootContext()->setContextProperty(QStringLiteral("groupModel"), m_groups.get());
    engine.rootContext()->setContextProperty(QStringLiteral("spaceModel"), m_spaces.get());
    QString errors;
    auto object = createQmlObject(engine,
                                  "import QtQml\n"
                                  "import TouchEngineTest 1.0\n"
                                  "QtObject {\n"
                                  "  property var hall: spaceModel.getSpaceObject(2)\n"
                                  "  property string hallScenes: hall.sceneIds.join(',')\n"
                                  "  property int hallParent: hall.parentSpace\n"
                                  "  property int hallOptions: hall.sceneRecallOptions\n"
                                  "  property string wallwash: groupModel.getGroup(21).name\n"
                                  "  property bool missing: groupModel.getGroup(99) === undefined\n"
                                  "  property Space empty: Space { intensityMaster: 0.5; intensityOverride: 0.5 }\n"
                                  "  property Group emptyGroup: Group { intensityOverride: 0.5 }\n"
                                  "  property string emptyName: empty.name\n"
                                  "  property double emptyMaster: empty.intensityMaster\n"
                                  "  property double emptyOverride: empty.intensityOverride\n"
                                  "  property double emptySpaceId: empty.spaceId\n"
                                  "  property int emptyChildren: empty.childSpaces.length\n"
                                  "  property string emptyGroupName: emptyGroup.name\n"
                                  "  property double emptyGroupOverride: emptyGroup.intensityOverride\n"
                                  "}\n",
                                  &errors);
    // Prints the QML errors when creation fails, as a null object would say nothing about the
    // cause.
    ASSERT_TRUE(object) << errors.toStdString();
    EXPECT_EQ(object->property("hallScenes").toString(), "30,31");
    EXPECT_EQ(object->property("hallParent").toInt(), 1);
    // The flags reach QML as a plain integer, 1 + 2 = 3 for both options.
    EXPECT_EQ(object->property("hallOptions").toInt(), 3);
    EXPECT_EQ(object->property("wallwash").toString(), "Wallwash");
    EXPECT_TRUE(object->property("missing").toBool());
    // A Space made in QML has no object behind it, so the 0.5 written to each intensity is dropped
    // and the defaults 1.0 and -1.0 are read back. Its name is a fixed text, while an empty Group
    // has an empty name.
    EXPECT_EQ(object->property("emptyName").toString(), "Invalid Space");
    EXPECT_EQ(object->property("emptyMaster").toDouble(), 1.0);
    EXPECT_EQ(object->property("emptyOverride").toDouble(), -1.0);
    // Compared as a double because 4294967295, the largest 32-bit unsigned value, does not fit an
    // int.
    EXPECT_EQ(object->property("emptySpaceId").toDouble(), 4294967295.0);
    EXPECT_EQ(object->property("emptyChildren").toInt(), 0);
    EXPECT_EQ(object->property("emptyGroupName").toString(), "");
    EXPECT_EQ(object->property("emptyGroupOverride").toDouble(), -1.0);
    // QML never took over a wrapper it was handed.
    object.reset();
    // Collected objects may be deleted through a posted event, so the deferred deletes are flushed
    // as well. A wrapper that the engine had owned would then be gone before the last lookup.
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(group(21)->name(), "Wallwash");
}

} // namespace touch_engine_test
