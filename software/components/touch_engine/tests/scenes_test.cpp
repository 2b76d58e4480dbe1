/*
 * Follows scenes from the plain list to the screen. SceneObjectModel holds the rows and takes
 * state reports by scene id, QmlSceneObjectModel puts a QmlScene wrapper over each row and passes
 * changes on as resets, and QmlSceneFilterModel narrows the wrappers to one space and sorts them.
 * The last test puts real ListViews over the filter and over the wrapper model. Activation runs
 * the other way, from a wrapper through the model's signal to the host, and the state changes when
 * the host reports back.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "models/scene_object_model.h"
#include "qml_list_view.h"
#include "scripted_comms.h"
#include "v1/qml_scene.h"
#include "v1/qml_scene_filter_model.h"
#include "v1/qml_scene_object_model.h"

namespace touch_engine_test {

namespace {

// Reads through the model interface and the number role, so it works on the filter as well as on
// the source model and shows rows in the order a view would get them.
QStringList numbersOf(const QAbstractItemModel& model)
{
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.index(row, 0).data(Touch::SceneObjectModel::NumberRole).toString();
    return numbers;
}

} // namespace

TEST(SceneObjectModel, RowsInAddingOrderAndTheFirstRowOfAnIdIsTheOneFound)
{
    Touch::SceneObjectModel model;
    // In Fatal mode a breach of the item model rules, such as a wrong row count during a change,
    // aborts the test at the point where it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.addScene(5, UserObjectId(1, "Warm"), 3);
    model.addScene(5, UserObjectId(2, "Twin"), 4);
    model.addScene(6, UserObjectId(0, "Off"), 3);

    EXPECT_EQ(model.rowCount(), 3);
    // Id 5 is held by two rows, and lookups by id answer from the first: "Warm" in space 3, not
    // "Twin" in space 4. An unknown id gives an empty name and space -1.
    EXPECT_EQ(model.sceneName(5), "Warm");
    EXPECT_EQ(model.sceneSpaceId(5), 3);
    EXPECT_EQ(model.sceneSpaceId(9), -1);
    EXPECT_TRUE(model.sceneName(9).isEmpty());

    // The second row of a doubled id is hidden from lookups by id but keeps its own data when read
    // by row.
    const QModelIndex twin = model.index(1, 0);
    EXPECT_EQ(twin.data(257).value<Touch::Scene*>(), model.sceneAt(1).get());
    EXPECT_EQ(twin.data(258).toString(), "Twin");
    EXPECT_EQ(twin.data(259).toInt(), 2);
    EXPECT_EQ(twin.data(260).toInt(), 4);
    // A role the model does not serve, below or above its own range, gives an invalid QVariant.
    EXPECT_FALSE(twin.data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(twin.data(261).isValid());

    // Reports reach only the first row of an id.
    model.onSceneStateChanged(5, Touch::Active);
    model.onSceneStateChanged(42, Touch::Active);
    // The report for id 42, which no row has, passes without effect.
    EXPECT_EQ(model.sceneAt(0)->state(), Touch::Active);
    EXPECT_EQ(model.sceneAt(1)->state(), Touch::Inactive);

    model.setScenes({{7, UserObjectId(4, "Only"), 1}});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.sceneName(7), "Only");
    EXPECT_TRUE(model.sceneName(5).isEmpty());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(SceneObjectModel, RecallAsksTheHostAndOnlyItsReportChangesTheState)
{
    auto comms = std::make_shared<ScriptedComms>();
    Touch::SceneObjectModel model;
    // The engine's two connections.
    QObject::connect(&model, &Touch::SceneObjectModel::sceneActivated, comms.get(),
                     [&](Touch::SceneId id) { comms->activateScene(id); });
    QObject::connect(comms.get(), &Touch::AbstractCommsInterface::sceneStateChanged, &model,
                     &Touch::SceneObjectModel::onSceneStateChanged);
    model.addScene(8, UserObjectId(1, "Evening"), 2);
    Touch::V1::QmlScene wrapper(model.sceneAt(0), nullptr);
    QSignalSpy states(&wrapper, &Touch::V1::QmlScene::stateChanged);

    // The call runs from the wrapper through the scene to the model's sceneActivated signal, and
    // the first connection above hands it to the host. The local state stays as it is, so a host
    // that refuses leaves nothing to undo.
    wrapper.activate();
    EXPECT_EQ(comms->calls, QStringList{"activateScene 8"});
    EXPECT_EQ(wrapper.state(), Touch::V1::SceneState::Inactive) << "nothing changes before the host reports";

    emit comms->sceneStateChanged(8, Touch::Active);
    emit comms->sceneStateChanged(8, Touch::Active);
    ASSERT_EQ(states.count(), 1) << "a repeated state emits nothing";
    EXPECT_EQ(states.at(0).at(0).value<Touch::V1::SceneState>(), Touch::V1::SceneState::Active);
    EXPECT_EQ(wrapper.state(), Touch::V1::SceneState::Active);

    // The same project data again: every scene back to Inactive.
    model.resetSceneStates();
    // The one earlier signal announced Active, and the reset adds the second.
    EXPECT_EQ(states.count(), 2);
    EXPECT_EQ(wrapper.state(), Touch::V1::SceneState::Inactive);
}

TEST(QmlScene, WithoutASceneReadsTheDefaultsAndIgnoresActivation)
{
    Touch::V1::QmlScene scene;
    EXPECT_TRUE(scene.name().isEmpty());
    EXPECT_EQ(scene.number(), -1);
    // Disabled sets a wrapper without a scene apart from a scene that exists but is Inactive.
    EXPECT_EQ(scene.state(), Touch::V1::SceneState::Disabled);
    // Nothing is checked afterwards: the call has to return without using the absent scene.
    scene.activate();
}

TEST(QmlSceneObjectModel, EveryChangeReachesViewsAsOneResetWithTheWrappersAlreadyRebuilt)
{
    Touch::SceneObjectModel scenes;
    scenes.addScene(1, UserObjectId(1, "One"), 3);
    Touch::V1::QmlSceneObjectModel model(&scenes);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.roleNames().value(257), "scene");
    EXPECT_EQ(model.roleNames().value(258), "name");
    EXPECT_EQ(model.roleNames().value(259), "number");
    // The standard Qt names stay beside the model's own, so a delegate can still use "display".
    // Role 260, the space id in the source model, gets no name and cannot be read by name from
    // QML.
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), "display");
    EXPECT_FALSE(model.roleNames().contains(260));

    QStringList seen;
    // The four signals share one signature, so one loop covers them. A single "rows" entry would
    // break the comparison at the end, which proves that views see no row signals from this model.
    for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsInserted,
                        &QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsRemoved}) {
        QObject::connect(&model, signal, [&](const QModelIndex&, int, int) { seen << QStringLiteral("rows"); });
    }
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, [&] { seen << QStringLiteral("about"); });
    // A view that reads the new row when the reset ends finds its wrapper.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        // Runs inside modelReset, as a view's own reading would. If the wrappers were rebuilt
        // after the signal, a row would yield a null or outdated QmlScene here.
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data(257).value<Touch::V1::QmlScene*>()->name();
        seen << QStringLiteral("reset ") + names.join(QLatin1Char(','));
    });

    scenes.addScene(2, UserObjectId(2, "Two"), 3);
    scenes.setScenes({{4, UserObjectId(1, "Four"), 3}});
    scenes.clear();
    // Adding, replacing and clearing give one about/reset pair each. The last entry ends in a
    // space because no names are left to join.
    EXPECT_EQ(seen, (QStringList{"about", "reset One,Two", "about", "reset Four", "about", "reset "}));
}

TEST(QmlSceneFilterModel, OneSpacesScenesInNumberOrderWithTheOffSceneLast)
{
    Touch::SceneObjectModel scenes;
    scenes.addScene(10, UserObjectId(3, "Three"), 1);
    scenes.addScene(11, UserObjectId(0, "Off"), 1);
    scenes.addScene(12, UserObjectId(1, "One"), 1);
    scenes.addScene(13, UserObjectId(2, "Two"), 1);
    scenes.addScene(14, UserObjectId(0, "Other off"), 2);
    Touch::V1::QmlSceneObjectModel wrappers(&scenes);
    Touch::V1::QmlSceneFilterModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(&wrappers);
    QSignalSpy changes(&filter, &Touch::V1::QmlSceneFilterModel::modelChanged);

    EXPECT_EQ(filter.count(), 0) << "space -1 shows nothing";
    EXPECT_FALSE(filter.offScene().isValid());

    filter.setSpaceId(1);
    // Number 0 marks the off scene. It would sort first by number but is placed after 3.
    EXPECT_EQ(numbersOf(filter), (QStringList{"1", "2", "3", "0"}));
    EXPECT_EQ(filter.count(), 4);
    EXPECT_GT(changes.count(), 0);

    // Hiding the off scene removes its row alone. offScene() does not depend on the shown rows, so
    // a theme can offer a separate off button.
    filter.setOffVisible(false);
    EXPECT_EQ(numbersOf(filter), (QStringList{"1", "2", "3"}));
    // The off scene is found whether shown or not.
    auto* off = filter.offScene().value<Touch::V1::QmlScene*>();
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->name(), "Off");

    filter.setSpaceId(3);
    EXPECT_EQ(filter.count(), 0);
    EXPECT_FALSE(filter.offScene().isValid());

    // A scene added later takes its sorted place.
    filter.setSpaceId(1);
    scenes.addScene(15, UserObjectId(0, "Second off"), 1);
    scenes.addScene(16, UserObjectId(2, "Also two"), 1);
    // The off scenes are still hidden, so of the two additions just "Also two" appears: 3 + 1 = 4.
    EXPECT_EQ(filter.count(), 4);
    EXPECT_EQ(filter.offScene().value<Touch::V1::QmlScene*>()->name(), "Off") << "the first in source order";
}

TEST(ScenesInQml, AListViewFollowsTheScenesOfItsSpace)
{
    Touch::SceneObjectModel scenes;
    scenes.addScene(10, UserObjectId(2, "Two"), 1);
    scenes.addScene(11, UserObjectId(0, "Off"), 1);
    Touch::V1::QmlSceneObjectModel wrappers(&scenes);
    Touch::V1::QmlSceneFilterModel filter;
    filter.setSourceModel(&wrappers);
    filter.setSpaceId(1);
    // Mixes plain roles with a property read through the wrapper. QML prints the state as its
    // number, 1 for Inactive and 2 for Active in the texts below.
    QmlListView list(&filter, QStringLiteral("number + ':' + name + ':' + scene.state"));
    ASSERT_TRUE(list.isValid()) << list.errors().toStdString();
    EXPECT_EQ(list.texts(), (QStringList{"2:Two:1", "0:Off:1"}));

    // The scene of space 1 takes its place before "Two", while the one of space 2 must not appear.
    // The state report comes after the rows were added, so the delegate also has to show a later
    // change.
    scenes.addScene(12, UserObjectId(1, "One"), 1);
    scenes.addScene(13, UserObjectId(1, "Elsewhere"), 2);
    scenes.onSceneStateChanged(12, Touch::Active);
    EXPECT_EQ(list.texts(), (QStringList{"1:One:2", "2:Two:1", "0:Off:1"}));

    // The wrapper list itself, straight under a view.
    QmlListView all(&wrappers, QStringLiteral("name + ':' + scene.number"));
    ASSERT_TRUE(all.isValid()) << all.errors().toStdString();
    // Added after the view was built, so the view must follow the wrapper model's reset. Rows
    // appear in source order and from both spaces, as no filter is in between.
    scenes.addScene(14, UserObjectId(5, "Five"), 2);
    EXPECT_EQ(all.texts(), (QStringList{"Two:2", "Off:0", "One:1", "Elsewhere:1", "Five:5"}));
}

} // namespace touch_engine_test
