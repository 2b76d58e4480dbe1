// A tag renamed in place in the tags helper's list of the running main window, reached from
// the Control tab's card: a click on the selected tag opens its name for typing, Return
// puts the name on the tag, Escape leaves it, an emptied name gives the tag its numbered
// name back; the main window's Undo takes the visit back and Redo brings it again, and the
// project saved and opened again by path keeps the name. While the simulator plays, the
// Control tab's tag list, before the save and after the opening, activates the tag clicked
// in the playback engine and marks what the engine has active, one tag of a set at a time,
// and the space plays the scene tagged with it.
#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "helpers/configure_tags/configure_tag_set_page.h"
#include "helpers/configure_tags/configure_tags_helper.h"
#include "helpers/configure_tags/configure_tags_helper_pages.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "helpers/configure_tags/tag_list_widget.h"
#include "helpers/configure_tags/tag_set_kind_widgets.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "ru_dev/models/tag_model.h"
#include "ru_dev/operations/space_operations.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "stream/bitvector.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tests/app/helper_gui_driver.h"
#include "appengine/simulation/simulator_actions.h"
#include "appengine/simulation/simulation_controller.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "playback/playback_api.h"
#include "ru_dev/models/tag_filter_models.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/control/tag_simulation_widget.h"
#include "widgets/tags_view.h"
#include "widgets/object_view_widget.h"

namespace tags_in_window_gui_test {
namespace {

using namespace walkthrough_gui_driver;

using TagsInWindowGuiTest = WalkthroughWindowTest;

constexpr size_t TAG_CAPACITY = 800;

QToolButton* buttonOf(ObjectViewWidget* list, int action)
{
    for (auto* button : list->findChildren<QToolButton*>())
        if (button->defaultAction() == list->action(action) && button->isVisible())
            return button;
    return nullptr;
}

// A click on a tag to select it, unless it is selected already, and a click on the selected
// tag: the view opens its editor once the double-click interval has passed, which is made
// none for the test so that the posted timer is all there is to wait for.
QLineEdit* openNameOf(QAbstractItemView* view, int row)
{
    const int interval = QApplication::doubleClickInterval();
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    QApplication::setDoubleClickInterval(0);
    // A press right after an editor closed does not open it again: the view lets its
    // watch of that run out first.
    QCoreApplication::processEvents();
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    const QPoint at = view->visualRect(index).center();
    if (!view->selectionModel()->isSelected(index))
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    return editor && editor->isVisible() ? editor : nullptr;
}

TEST_F(TagsInWindowGuiTest, ATagRenamedInPlaceIsKeptAndTheControlTabActivatesIt)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Renamed.") + app().projectFileExtension());
    main_window_test::FileDialogsAnswered answered(file);
    ControlContextWidget* control = nullptr;
    ASSERT_NO_FATAL_FAILURE(main_window_test::reopenOnTheControlTab(control));
    Archive::ObjectId tags[2] = {Archive::INVALID_OBJECT, Archive::INVALID_OBJECT};
    const bool drove = driveModalHelper<ConfigureTagsHelper>(
        control->card(ControlContextWidget::TagsCard), [&](ConfigureTagsHelper& helper) {
            const auto closeLeftOpen = qScopeGuard([&helper] {
                if (helper.isVisible())
                    helper.QDialog::reject();
            });
            auto* sets = qobject_cast<TagSetsPage*>(helper.page(ConfigureTagsHelper::TagSets));
            ASSERT_NE(sets, nullptr);
            clickCentre(buttonOf(sets->listView(), ObjectViewWidget::AddAction));
            auto* behaviour = qobject_cast<SelectBehaviourPage*>(helper.currentPage());
            ASSERT_NE(behaviour, nullptr);
            clickCentre(behaviour->button(QVariant::fromValue(TagSet::Type::Custom)));
            auto* list = qobject_cast<TagListTagsWidget*>(helper.tagSetPage()->currentTagsWidget);
            ASSERT_NE(list, nullptr);
            QAbstractItemView* view = list->tagList->view();
            ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 2);
            for (int row = 0; row < 2; ++row)
                tags[row] = Archive::ObjectId(
                    view->model()->index(row, 0, view->rootIndex()).data(TagModel::ObjectIdRole).toInt());
            const QString secondName = ObjectNames::tagName(tags[1]);

            QLineEdit* editor = openNameOf(view, 0);
            ASSERT_NE(editor, nullptr) << "a click on the selected tag opens its name";
            helper_gui_driver::picture(QStringLiteral("tag_list_rename"));
            QTest::keyClicks(editor, QStringLiteral("Lively"));
            QTest::keyClick(editor, Qt::Key_Return);
            deliverPosted();
            EXPECT_EQ(ObjectNames::tagName(tags[0]), QStringLiteral("Lively"));
            EXPECT_TRUE(view->model()->index(0, 0, view->rootIndex()).data().toString().endsWith(
                QStringLiteral(": Lively")));

            editor = openNameOf(view, 1);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QStringLiteral("Calm"));
            QTest::keyClick(editor, Qt::Key_Escape);
            deliverPosted();
            EXPECT_EQ(ObjectNames::tagName(tags[1]), secondName) << "Escape leaves the name";

            // An emptied name is the tag's numbered one, as the tag's own page takes it.
            editor = openNameOf(view, 1);
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QStringLiteral("Calm"));
            QTest::keyClick(editor, Qt::Key_Return);
            deliverPosted();
            ASSERT_EQ(ObjectNames::tagName(tags[1]), QStringLiteral("Calm"));
            editor = openNameOf(view, 1);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), QStringLiteral("Calm"));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClick(editor, Qt::Key_Return);
            deliverPosted();
            EXPECT_EQ(ObjectNames::tagName(tags[1]), secondName);

            clickCentre(helper.finishButton());
            ASSERT_EQ(helper.currentPageId().value_or(-1), ConfigureTagsHelper::TagSets);
            clickCentre(helper.finishButton());
        });
    ASSERT_TRUE(drove);
    ASSERT_EQ(ObjectNames::tagName(tags[0]), QStringLiteral("Lively"));

    QAction* undo = engine().editingContext().undoManager()->undoAction();
    QAction* redo = engine().editingContext().undoManager()->redoAction();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    deliverPosted();
    EXPECT_FALSE(Archive::get<Tag>(tags[0]) && ObjectNames::tagName(tags[0]) == QStringLiteral("Lively"))
        << "Undo takes the visit back";
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    deliverPosted();
    ASSERT_EQ(ObjectNames::tagName(tags[0]), QStringLiteral("Lively"));

    // A space with a scene for each tag, which the tag engine starts while its tag is active.
    Archive::ObjectId scenes[2] = {Archive::INVALID_OBJECT, Archive::INVALID_OBJECT};
    int32_t space = -1;
    {
        Archive::EditContext context;
        space = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 8000, 6000)), 0);
        for (int i = 0; i < 2; ++i) {
            auto content = Archive::create<StaticScene>();
            content->look.setFadeTime(0);
            auto scene = Archive::create<Scene>();
            scene->userId = UserObjectId(70 + i, QString());
            scene->type = Scene::Static;
            scene->contentId = int32_t(content->objectId());
            scene->location = SpaceLocation(Archive::ObjectId(space), QPointF(1000 + 2000 * i, 1000));
            scene->setTagged(tags[i], true);
            scenes[i] = scene->objectId();
        }
        UsageTracker::commitWithUsage(context);
    }
    deliverPosted();

    const auto walkSimulation = [&](const char* when) {
        SCOPED_TRACE(when);
        clickControlTab();
        ControlContextWidget* control = window().findChild<ControlContextWidget*>();
        ASSERT_NE(control, nullptr);
        TagsView* view = control->tagSimulation()->view();
        EXPECT_TRUE(view->isVisible());
        QAbstractItemModel* model = view->model();
        const auto chipOf = [model](Archive::ObjectId tag) {
            for (int set = 0; set < model->rowCount(); ++set) {
                const QModelIndex header = model->index(set, 0);
                for (int row = 0; row < model->rowCount(header); ++row) {
                    const QModelIndex chip = model->index(row, 0, header);
                    if (chip.data(Qt::UserRole).toUInt() == tag)
                        return chip;
                }
            }
            return QModelIndex();
        };
        const auto active = [&](Archive::ObjectId tag) {
            return chipOf(tag).data(TagSetSimulationProxyModel::ActiveRole).toBool();
        };
        ASSERT_TRUE(chipOf(tags[0]).isValid());
        ASSERT_TRUE(chipOf(tags[1]).isValid());
        EXPECT_EQ(chipOf(tags[0]).data().toString(), QStringLiteral("Lively")) << "the name given in the list";
        // The engine plays while the simulator does: Play on the tool bar.
        main_window_test::clickSimulatorButton(SimulatorActions::Play);
        ASSERT_TRUE(engine().simulationServices().simulationController()->projectSimulationInForce());
        for (const int clicked : {1, 0, 1}) {
            SCOPED_TRACE(clicked);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(chipOf(tags[clicked])).center());
            PlaybackAPI::waitForEngine();
            PlaybackAPI::waitForEngine();
            deliverPosted();
            // What the list marks is what the engine has active, and the space plays the scene
            // tagged with it.
            bitvector engineActive(TAG_CAPACITY);
            PlaybackAPI::activeTags(engineActive);
            EXPECT_TRUE(engineActive.test(tags[clicked]));
            EXPECT_FALSE(engineActive.test(tags[1 - clicked])) << "one tag of the set at a time";
            EXPECT_TRUE(active(tags[clicked]));
            EXPECT_FALSE(active(tags[1 - clicked]));
            EXPECT_EQ(PlaybackAPI::spaceState(space).currentScene, int32_t(scenes[clicked])) << "the tagged scene plays";
        }
    };
    walkSimulation("before saving");
    answered.answerOnceMore(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    EXPECT_EQ(ObjectNames::tagName(tags[0]), QStringLiteral("Lively"));

    walkSimulation("opened again");
    saveForReview(QStringLiteral("control_tag_simulation_active"));
}

} // namespace
} // namespace tags_in_window_gui_test
