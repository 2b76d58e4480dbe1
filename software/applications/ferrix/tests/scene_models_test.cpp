/*
 * Tests the scene list model and its filter on a scratch database. Changes reach the model from
 * three sides: archive commits passed on by a transponder, the state monitor, and the hover and
 * space objects handed in as services. The tests watch them through signal spies and through the
 * roles of the rows. The rows start in id order, so row n shows scene n until a scene is removed.
 * A model tester runs beside the model and stops the run when a signal and the rows disagree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data_source.h"
#include "appengine/scene_state_monitor.h"
#include "appengine/usage_tracker.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/scene_models.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"

namespace scene_models_test {
namespace {

// Ten scenes, ids 0 to 9, numbered 1 to 10: scene 0 is the off scene (stored name
// "Dark"), scene 4 has no name, the others are "S<id>"; scenes 2 and 7 lie in space 3,
// the others in space 1. The list is filled and its commits reach it.
class SceneModelTest : public ::testing::Test
{
    // Declared first and therefore destroyed last, after the members that work on the database.
    ScratchProjectDatabase m_scratch;

protected:
    void SetUp() override
    {
        Archive::EditContext context;
        UsageTracker::getOrCreateAll();
        // Relies on a fresh database handing out ids in order from 0, since the loop counter picks
        // the name and space that tests later look up by object id.
        for (int id = 0; id < 10; ++id) {
            auto scene = Archive::create<Scene>();
            scene->type = id == 0 ? uint8_t(3) : uint8_t(Scene::Dynamic);
            // The number is one above the id. Scene 4 thus has number 5 and no name, which is why
            // its row reads "Dynamic 5".
            scene->userId = UserObjectId(id + 1, id == 0 ? QStringLiteral("Dark") : id == 4 ? QString()
                                                                                   : QStringLiteral("S%1").arg(id));
            scene->location.spaceId = (id == 2 || id == 7) ? 3 : 1;
            UsageTracker::updateScene(*scene);
        }
        context.commit();
        services.undoManager = &undo;
        services.itemUnderMouse = &hover;
        services.spaceMetaData = &spaces;
        model = std::make_unique<SceneModel>(services, &monitor);
        // Attached before the model is filled, so that populate() is checked as well.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->populate();
        // Created after the commit above, so the ten scenes enter the model through populate()
        // alone and are not announced a second time.
        transponder = std::make_unique<Archive::ArrayTransponder>(
            Scene::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
                model->onSceneArrayChanged(Archive::ArrayChange<Scene>(signal));
            });
    }
    // Takes things down in the reverse order of their making: the transponder's callback uses the
    // model and the tester watches it, so both go first.
    void TearDown() override
    {
        transponder.reset();
        tester.reset();
        model.reset();
    }

    // Works on the model and on a filter over it alike. The ids come in row order, so a comparison
    // checks the order as well as the content.
    static std::vector<uint> idsOf(const QAbstractItemModel& view)
    {
        std::vector<uint> ids;
        for (int row = 0; row < view.rowCount(); ++row)
            ids.push_back(view.index(row, 0).data(ObjectIdRole).toUInt());
        return ids;
    }

    // This object and the next three are handed to the model by address. They are declared before
    // it and so outlive it.
    UndoManager undo;
    ItemUnderMouse hover;
    NoSpaceMetaData spaces;
    SceneStateMonitor monitor;
    ObjectListServices services;
    std::unique_ptr<SceneModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<Archive::ArrayTransponder> transponder;
};

// Counts the filter's questions, to see whether a setter made it filter again.
class CountingSceneFilter : public SceneFilterModel
{
public:
    using SceneFilterModel::SceneFilterModel;
    // Mutable because the filter's question is a const method. A test sets it to 0 just before the
    // call it wants to judge, as attaching the source and the tester may ask too.
    mutable int asked = 0;

protected:
    // Counts the question and leaves the decision to the real filter, so the rows are those of the
    // class under test.
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++asked;
        return SceneFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

TEST_F(SceneModelTest, RowsNameTheOffSceneAndCarryTheSceneRoles)
{
    ASSERT_EQ(model->rowCount(), 10);
    const QModelIndex off = model->index(0, 0);
    EXPECT_EQ(off.data().toString(), QStringLiteral("Off")) << "whatever its stored name";
    EXPECT_EQ(off.data(Qt::EditRole).toString(), QStringLiteral("Dark"));
    EXPECT_EQ(off.data(SceneModel::OffSceneRole).toInt(), 1);
    EXPECT_EQ(model->index(1, 0).data(SceneModel::OffSceneRole).toInt(), 0);
    EXPECT_EQ(model->index(4, 0).data().toString(), QStringLiteral("Dynamic 5")) << "type name and number";
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("S3"));
    // Scene 3 carries number 4, as numbers start at 1 and ids at 0.
    EXPECT_EQ(model->index(3, 0).data(SceneModel::NumberRole).toUInt(), 4u);
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_EQ(model->index(row, 0).data(SceneModel::ArrayRole).toUInt(), 48u) << row;
    const QVariant state = model->index(5, 0).data(SceneModel::StateRole);
    // QVariant::value gives a default value when the variant holds an unrelated type, so the
    // stored type is checked before the value is trusted.
    EXPECT_STREQ(state.metaType().name(), "PlaybackAPI::SceneState");
    EXPECT_EQ(state.value<PlaybackAPI::SceneState>(), PlaybackAPI::Inactive) << "never reported";
    EXPECT_EQ(model->index(2, 0).data(ZelvoObjectListModel::SpaceColourRole).value<QColor>(), spaces.defaultColour());
    // The flags are compared exactly, so this also shows that the off scene can be neither renamed
    // nor dragged.
    EXPECT_EQ(model->flags(off), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    EXPECT_EQ(SceneModel::indexForScene(model.get(), 7), model->index(7, 0));
}

TEST_F(SceneModelTest, AStateChangeAnnouncesTheStateRoleOfItsRowOnly)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    monitor.setSceneState(5, PlaybackAPI::Active);
    ASSERT_EQ(changed.count(), 1);
    // The first and last index are both row 5, and just one role is named, so a view need not
    // refresh anything else when a scene starts or stops.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model->index(5, 0));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), model->index(5, 0));
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SceneModel::StateRole});
    EXPECT_EQ(model->index(5, 0).data(SceneModel::StateRole).value<PlaybackAPI::SceneState>(), PlaybackAPI::Active);
    monitor.setSceneState(5, PlaybackAPI::Active);
    monitor.setSceneState(40, PlaybackAPI::Modified);
    EXPECT_EQ(changed.count(), 1) << "no change, and a scene not listed";
}

TEST_F(SceneModelTest, HoverAndSpaceFactsRefreshTheirColumn)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    hover.setScene(6);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{SceneModel::HoveredRole});
    // The signal runs to the last row, 9, and not just to the hovered row 6. The row that the
    // hover leaves is thereby refreshed too.
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 9);
    EXPECT_TRUE(model->index(6, 0).data(SceneModel::HoveredRole).toBool());
    EXPECT_FALSE(model->index(5, 0).data(SceneModel::HoveredRole).toBool());
    // Each of the two signals adds one dataChanged, which the spy holds at positions 1 and 2 after
    // the hover's at 0.
    emit spaces.coloursChanged();
    emit spaces.orderChanged();
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[1][2].value<QList<int>>(), QList<int>{ZelvoObjectListModel::SpaceColourRole});
    EXPECT_EQ(changed[2][2].value<QList<int>>(), QList<int>{ZelvoObjectListModel::SpaceOrderRole});
}

TEST_F(SceneModelTest, ARenameIsACommandAndTheRowFollowsTheCommit)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // The new name is pushed as a command. The row text follows when the transponder brings the
    // commit back to the model.
    ASSERT_TRUE(model->setData(model->index(3, 0), QStringLiteral("Evening")));
    EXPECT_EQ(undo.baseStack()->undoText(), QStringLiteral("Set Scene Name"));
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("Evening"));
    // One signal for the rename: it must not be announced once by setData and again by the commit.
    EXPECT_EQ(changed.count(), 1);
    // A refused rename leaves no step behind; otherwise the single undo below would take back an
    // empty change and the row would still read "Evening".
    EXPECT_FALSE(model->setData(model->index(3, 0), QStringLiteral("Evening"))) << "the same name";
    undo.baseStack()->undo();
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("S3"));
}

TEST_F(SceneModelTest, TheFilterDropsTheOffSceneOnRequest)
{
    CountingSceneFilter filter;
    filter.setSourceModel(model.get());
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(filter.rowCount(), 10) << "a fresh filter lists the off scene";
    // False is the restricting value here: it drops the off scene, so 10 rows become 9 and the
    // first id is 1.
    filter.setShowOnlyActive(false);
    EXPECT_EQ(filter.rowCount(), 9);
    EXPECT_EQ(idsOf(filter).front(), 1u);
    filter.asked = 0;
    filter.setShowOnlyActive(false);
    EXPECT_EQ(filter.asked, 0) << "the same flag again filters nothing anew";
    filter.setShowOnlyActive(true);
    EXPECT_EQ(filter.rowCount(), 10);
}

TEST_F(SceneModelTest, TheFilterRestrictsToTheScenesOfOneSpace)
{
    CountingSceneFilter filter;
    filter.setSourceModel(model.get());
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.asked = 0;
    // -1 stands for no restriction, which is also the initial setting, so there is nothing to
    // filter again.
    filter.setSceneFilter(-1);
    EXPECT_EQ(filter.asked, 0) << "lifting no restriction filters nothing anew";
    filter.setSceneFilter(3);
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{2, 7}));
    // No scene lies in space 5. The empty result must stay distinct from no restriction at all,
    // which would list all 10.
    filter.setSceneFilter(5);
    EXPECT_EQ(filter.rowCount(), 0) << "a space without scenes offers none of another space";
    filter.asked = 0;
    filter.setSceneFilter(-1);
    // The rows alone would not show that a limit was set, since none matched. The filter has to
    // compare the setting itself to notice that -1 is a change.
    EXPECT_GT(filter.asked, 0) << "lifting the limit of an empty space filters anew";
    EXPECT_EQ(filter.rowCount(), 10) << "no space chosen lists every scene";
    filter.setSceneFilter(1);
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{0, 1, 3, 4, 5, 6, 8, 9}));
    filter.setShowOnlyActive(false);
    EXPECT_EQ(idsOf(filter), (std::vector<uint>{1, 3, 4, 5, 6, 8, 9})) << "both limits hold together";
    filter.setSceneFilter(3);
    // Lifting the space limit leaves the other one in force: the off scene is still dropped, so 9
    // rows come back and not 10.
    filter.setSceneFilter(-1);
    EXPECT_EQ(filter.rowCount(), 9);
}

TEST_F(SceneModelTest, CommitsAddAndRemoveScenes)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    {
        Archive::EditContext context;
        // Removal and creation share one commit, so the model has to split a single change signal
        // into one removed and one inserted row.
        Archive::remove(Scene::ARRAY_ID, Archive::get<Scene>(8));
        auto scene = Archive::create<Scene>();
        scene->type = Scene::Static;
        scene->userId = UserObjectId(11, QStringLiteral("New"));
        context.commit();
    }
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    // That id 8 is not found also shows that the new scene has not taken over the id of the
    // removed one.
    EXPECT_EQ(model->rowOfObject(8), -1);
    EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), QStringLiteral("New"));
}

} // namespace
} // namespace scene_models_test
