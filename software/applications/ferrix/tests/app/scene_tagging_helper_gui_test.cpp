// The scene tagging helper as a user reaches it in the running main window: the Control
// tab's Tag Scenes card, then scenes picked and tags pressed with the mouse, the helper left
// with Commit, Return, Cancel or Escape. What it committed is one step of the window's
// Undo, and stays with the project saved, closed and opened again by its path.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/scene_commands.h"
#include "commands/space_commands.h"
#include "groups/space.h"
#include "helpers/scene_tagging/scene_tagging_helper.h"
#include "helpers/scene_tagging/scene_tagging_model.h"
#include "helpers/scene_tagging/scene_tagging_page.h"
#include "helpers/scene_tagging/scene_tagging_widget.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "ru_dev/operations/tag_operations.h"
#include "scenes/scene.h"
#include "tagging/display_data_cache.h"
#include "tagging/tagging_proxy_model.h"
#include "tags/tag.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"
#include "tests/app/helper_gui_driver.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "tests/scene_command_members.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/tagging_edit_view.h"

namespace scene_tagging_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using Helper = SceneTaggingHelper;

// Counts on this stack are the measure of a helper run: a test notes count() before it and expects
// one more after a commit and the same number after a discard.
QUndoStack& history()
{
    return *engine().editingContext().undoManager()->baseStack();
}

// Waits for the condition while events run, for at most ten seconds.
template <class Condition>
bool processUntil(Condition condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Reads the scene from the archive, not from the helper's views. The tag's id is the bit's
// position in the scene's tags, and the size check comes first because that set can be shorter
// than the id; such a scene simply lacks the tag. A scene that no longer exists gives false too,
// so a false result alone doesn't prove that the scene is still there.
bool carries(Archive::ObjectId scene, Archive::ObjectId tag)
{
    const auto stored = Archive::get<Scene>(scene);
    return stored && size_t(tag) < stored->tags.size() && stored->tags.test(size_t(tag));
}

// A project of two spaces, Lobby and Atrium, with the scenes Bright and Dim in the Lobby and
// Warm in the Atrium, made as the plan's painters make them, and a tag set Moods {Calm,
// Lively}.
class SceneTaggingHelperGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the engine is used.
        if (HasFatalFailure())
            return;
        UndoManager* undo = engine().editingContext().undoManager();
        for (auto* space : {&lobby, &atrium}) {
            // Both spaces get the same outline, 600 wide, and their positions differ by 700 in x
            // (100 and 800), so they lie side by side without overlapping.
            const double x = space == &lobby ? 100 : 800;
            auto* command = new CreateSpaceCommand(0, QPointF(x, 100), QPolygonF(QRectF(0, 0, 600, 500)),
                                                   engine().editingContext(), engine().nextSpaceColour(),
                                                   engine().workspaceServices().preferences());
            // The id is read only after the push has succeeded. A refused push ends SetUp here,
            // before the command is touched again.
            ASSERT_TRUE(undo->push(command));
            *space = Archive::ObjectId(command->spaceId());
        }
        // The rows hold pointers to the members, so the space ids filled in by the loop above are
        // read when each scene is made, and the new scene ids go straight back into the fixture.
        const struct
        {
            Archive::ObjectId* scene;
            Archive::ObjectId* space;
            QPointF at;
        } scenes[] = {{&bright, &lobby, {200, 200}}, {&dim, &lobby, {300, 200}}, {&warm, &atrium, {900, 200}}};
        for (const auto& row : scenes) {
            auto* command = new CreateSceneCommand(Scene::Static, SpaceLocation(*row.space, row.at), false,
                                                   engine().editingContext(),
                                                   scene_command_test::sceneCommandMembersOf(engine()));
            ASSERT_TRUE(undo->push(command));
            *row.scene = Archive::ObjectId(command->sceneId());
        }
        {
            // The set and its tags are made directly in one edit context, not as commands pushed
            // to the undo manager. commit() comes last, once both tags have been added to the set.
            Archive::EditContext context;
            auto set = Archive::create<CustomTagSet>();
            set->userObjectId = UserObjectId(1, QStringLiteral("Moods"));
            UsageTracker::addTagSet(*set);
            for (auto [tag, name] : {std::pair{&calm, "Calm"}, std::pair{&lively, "Lively"}}) {
                auto created = Archive::create<Tag>();
                // Tells the two passes apart by what has been assigned so far. In the first, tag
                // points to calm itself, so the comparison holds and the number is 1. In the
                // second, calm already has its real id while lively is still INVALID_OBJECT, so
                // the number is 2. This needs the id to be stored at the end of each pass.
                created->userObjectId = UserObjectId(*tag == calm ? 1 : 2, QString::fromLatin1(name));
                PellixOperations::addTagToTagSet(*created, set->objectId());
                *tag = created->objectId();
            }
            context.commit();
        }
        settle();
        // Every test starts with nothing selected in the window. The helper opens according to
        // that selection, so a test that wants scenes chosen beforehand selects and publishes them
        // itself.
        engine().editingContext().selectionManager()->clearArray(-1);
        engine().editingContext().selectionManager()->publishChanges();
        settle();
    }

    // The Control tab's Tag Scenes card.
    QWidget* tagScenesCard()
    {
        showSelectionHome();
        clickControlTab();
        auto* control = window().findChild<ControlContextWidget*>();
        // Null when the Control tab's widget isn't found; run() asserts on the result before it
        // clicks the card.
        return control ? control->card(ControlContextWidget::TagScenesCard) : nullptr;
    }

    // Opens the helper from the card and takes the steps in it; they close it.
    void run(const std::function<void(Helper&)>& steps)
    {
        QWidget* card = tagScenesCard();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisible() && card->isEnabled());
        // The steps run inside the helper's modal session, so run() goes on only once the helper
        // has closed. The return value tells whether the helper was driven at all; without
        // checking it, steps that never ran would pass unnoticed.
        const bool drove = driveModalHelper<Helper>(card, [&](Helper& helper) {
            helper.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(helper.window()));
            steps(helper);
            // An ASSERT that fails within the steps returns from the steps alone and control comes
            // back here with the helper still open. It is closed so that the modal session ends
            // and the test can finish with its failure reported.
            if (helper.isVisible()) {
                ADD_FAILURE() << "the steps left the helper open";
                // The qualified call goes past any override of reject() in the helper, so no
                // question about unsaved changes can keep it open.
                helper.QDialog::reject();
            }
        });
        EXPECT_TRUE(drove);
        // Posted events are delivered first, so that the check below sees whether the helper has
        // really gone from the window's children and not merely been hidden.
        deliverPosted();
        EXPECT_EQ(window().findChild<Helper*>(), nullptr);
    }

    // Found by its object name, as the tag view is. If the name changes in the helper's page this
    // returns null, and the callers use the result unchecked.
    static QListView* sceneList(Helper& helper) { return helper.findChild<QListView*>(QStringLiteral("sceneView")); }
    static TaggingEditView* tagView(Helper& helper)
    {
        return helper.findChild<TaggingEditView*>(QStringLiteral("tagsView"));
    }

    // Without modifiers the click makes this scene the only selected one; with Control it adds the
    // scene to the selection or takes it out again.
    static void clickScene(Helper& helper, Archive::ObjectId scene, Qt::KeyboardModifiers modifiers = {})
    {
        QListView* list = sceneList(helper);
        const QModelIndex row = helper.engine().sceneTaggingModel()->indexForScene(scene);
        ASSERT_TRUE(row.isValid()) << "scene " << scene << " listed";
        // visualRect() is in viewport coordinates, and a row scrolled out of sight would put the
        // click outside the viewport.
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(row).center());
        settle();
    }

    static QModelIndex chipOf(Helper& helper, Archive::ObjectId tag)
    {
        // The model has two levels: the tag sets are its top rows and the tags are the children of
        // their set. The tag's id is read from Qt::UserRole. A tag that isn't shown gives an
        // invalid index, which pressTag() reports as a failure.
        const QAbstractItemModel* model = tagView(helper)->model();
        for (int set = 0; set < model->rowCount(); ++set)
            for (int row = 0; row < model->rowCount(model->index(set, 0)); ++row) {
                const QModelIndex index = model->index(row, 0, model->index(set, 0));
                if (index.data(Qt::UserRole).toUInt() == tag)
                    return index;
            }
        return {};
    }

    static void pressTag(Helper& helper, Archive::ObjectId tag)
    {
        const QModelIndex chip = chipOf(helper, tag);
        ASSERT_TRUE(chip.isValid()) << "tag " << tag << " shown";
        TaggingEditView* view = tagView(helper);
        // A press toggles the tag for the scenes selected in the list. The view isn't scrolled
        // first, so the card has to be in sight already.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(chip).center());
        settle();
    }

    Archive::ObjectId lobby = Archive::INVALID_OBJECT;
    Archive::ObjectId atrium = Archive::INVALID_OBJECT;
    Archive::ObjectId bright = Archive::INVALID_OBJECT;
    Archive::ObjectId dim = Archive::INVALID_OBJECT;
    Archive::ObjectId warm = Archive::INVALID_OBJECT;
    Archive::ObjectId calm = Archive::INVALID_OBJECT;
    Archive::ObjectId lively = Archive::INVALID_OBJECT;
};

TEST_F(SceneTaggingHelperGuiTest, CommittedTagsAreOneUndoStepAndStayWithTheProjectOpenedAgain)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Tagged.") + app().projectFileExtension());
    // Made before anything is saved, since saveCloseAndOpenAgain() below relies on the file
    // dialogs being answered with this file.
    main_window_test::FileDialogsAnswered answered(file);
    const int steps = history().count();
    run([&](Helper& helper) {
        ASSERT_EQ(helper.currentPageId(), Helper::TAGGING_PAGE_ID);
        EXPECT_EQ(sceneList(helper)->model()->rowCount(), 3) << "every space's scenes";
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Tag or untag a scene first."));
        // Return with nothing to commit leaves the helper open.
        QTest::keyClick(sceneList(helper), Qt::Key_Return);
        settle();
        EXPECT_TRUE(helper.isVisible());

        clickScene(helper, bright);
        // Bright is in the Lobby and Warm in the Atrium, so one press tags scenes of two spaces
        // together.
        clickScene(helper, warm, Qt::ControlModifier);
        pressTag(helper, calm);
        // The helper is still open here: a pressed tag reaches the stored scenes at once, before
        // Commit. That is why leaving without a commit has to take it back.
        EXPECT_TRUE(carries(bright, calm));
        EXPECT_TRUE(carries(warm, calm));
        EXPECT_FALSE(carries(dim, calm));
        // A plain click drops Bright and Warm from the selection, so Lively goes to Dim alone. The
        // checks after reopening depend on this split.
        clickScene(helper, dim);
        pressTag(helper, lively);
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        helper_gui_driver::picture(QStringLiteral("scene_tagging_window"));
        clickCentre(helper.finishButton());
        EXPECT_FALSE(helper.isVisible());
    });
    // Two presses changed three scenes, yet the undo history grows by a single step, which takes
    // all of it back at once below.
    ASSERT_EQ(history().count(), steps + 1) << "one step for the run";
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Tag Scenes"));
    UndoManager* undo = engine().editingContext().undoManager();
    ASSERT_TRUE(undo->undoAction()->isEnabled());
    // Triggered through the undo manager's own action, so the test covers whether Undo is enabled
    // as well as what it does.
    undo->undoAction()->trigger();
    settle();
    EXPECT_FALSE(carries(bright, calm));
    EXPECT_FALSE(carries(warm, calm));
    EXPECT_FALSE(carries(dim, lively));
    ASSERT_TRUE(undo->redoAction()->isEnabled());
    undo->redoAction()->trigger();
    settle();
    EXPECT_TRUE(carries(bright, calm) && carries(warm, calm) && carries(dim, lively));

    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    settle();
    // The ids noted before the project was closed are used again here, so these checks also need
    // the objects to keep their ids through saving and opening.
    EXPECT_TRUE(carries(bright, calm));
    EXPECT_TRUE(carries(warm, calm));
    EXPECT_FALSE(carries(dim, calm));
    EXPECT_TRUE(carries(dim, lively));
    EXPECT_FALSE(carries(bright, lively));
    EXPECT_TRUE(answered.boxes.isEmpty()) << answered.boxes.join(QLatin1Char('|')).toStdString();

    // The opened project's scenes show their tags in the helper.
    run([&](Helper& helper) {
        clickScene(helper, bright);
        // The state is a Qt::CheckState held as a number. With only Bright selected a tag is
        // either fully on or off.
        EXPECT_EQ(chipOf(helper, calm).data(Tagging::TagStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(chipOf(helper, lively).data(Tagging::TagStateRole).toInt(), int(Qt::Unchecked));
        QTest::keyClick(sceneList(helper), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(helper.isVisible()) << "Escape without changes closes at once";
    });
}

TEST_F(SceneTaggingHelperGuiTest, EscapeAsksBeforeDiscardingAndThenLeavesTheProjectAsItWas)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        clickScene(helper, bright);
        clickScene(helper, dim, Qt::ControlModifier);
        pressTag(helper, calm);
        ASSERT_TRUE(carries(bright, calm) && carries(dim, calm));
        QString asked;
        // The answer is arranged before the key is pressed, because the question comes up while
        // that key press is being handled. Cancel here answers the question and doesn't press the
        // helper's own Cancel button.
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Cancel"), &asked);
        QTest::keyClick(sceneList(helper), Qt::Key_Escape);
        settle();
        EXPECT_EQ(asked, QStringLiteral("Discard all changes made?"));
        ASSERT_TRUE(helper.isVisible()) << "the user kept the changes";
        EXPECT_TRUE(carries(bright, calm));
        // Each arranged answer serves one message, so the second Escape needs its own.
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Discard"));
        QTest::keyClick(sceneList(helper), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(helper.isVisible());
    });
    // Checked after the helper has closed: the tags were in the stored scenes while it was open,
    // and discarding has removed them.
    EXPECT_FALSE(carries(bright, calm));
    EXPECT_FALSE(carries(dim, calm));
    EXPECT_EQ(history().count(), steps) << "nothing to undo";
}

// The tag cards answer the keyboard: Tab goes from the scenes to the tags, an arrow key
// moves between cards, Space on one gives the tag to the selected scenes or takes it and
// leaves the helper open, and Return commits.
TEST_F(SceneTaggingHelperGuiTest, SpaceOnATagCardTogglesItAndReturnCommits)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        clickScene(helper, bright);
        TaggingEditView* tags = tagView(helper);
        QTest::keyClick(sceneList(helper), Qt::Key_Tab);
        settle();
        ASSERT_TRUE(tags->hasFocus()) << "Tab goes from the scenes to the tags";
        // Sets a known starting card for the arrow key below: Calm and Lively are neighbours in
        // the set, so Right leads from one to the other.
        tags->setCurrentIndex(chipOf(helper, calm));
        QTest::keyClick(tags, Qt::Key_Space);
        settle();
        EXPECT_TRUE(carries(bright, calm));
        ASSERT_TRUE(helper.isVisible());
        QTest::keyClick(tags, Qt::Key_Right);
        EXPECT_EQ(tags->currentIndex(), chipOf(helper, lively));
        // Two presses cancel out, so the commit by Return leaves Bright with Calm alone, and the
        // whole run still counts as one undo step.
        QTest::keyClick(tags, Qt::Key_Space);
        QTest::keyClick(tags, Qt::Key_Space);
        settle();
        EXPECT_FALSE(carries(bright, lively)) << "on and off again";
        ASSERT_TRUE(helper.isVisible());
        QTest::keyClick(tags, Qt::Key_Return);
        settle();
        EXPECT_FALSE(helper.isVisible()) << "Return commits";
    });
    EXPECT_TRUE(carries(bright, calm));
    EXPECT_FALSE(carries(bright, lively));
    EXPECT_EQ(history().count(), steps + 1);
}

// A new project has no scene to tag: the card opens the page that says so, with Close
// alone, and Escape closes it as Close does, as it closes every helper that shows only
// Close.
using SceneTaggingUnavailableGuiTest = WalkthroughWindowTest;

TEST_F(SceneTaggingUnavailableGuiTest, EscapeClosesThePageThatSaysThereIsNothingToTag)
{
    const int steps = history().count();
    // The helper is opened once for each key, so the second pass also shows that the card works
    // again after the first close.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        showSelectionHome();
        clickControlTab();
        auto* control = window().findChild<ControlContextWidget*>();
        ASSERT_NE(control, nullptr);
        bool closed = false;
        const bool drove = driveModalHelper<Helper>(control->card(ControlContextWidget::TagScenesCard), [&](Helper& helper) {
            helper.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(helper.window()));
            ASSERT_EQ(helper.currentPageId(), Helper::ERROR_PAGE_ID);
            EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Close"));
            EXPECT_FALSE(helper.cancelButton()->isVisible());
            if (key == Qt::Key_Escape)
                helper_gui_driver::picture(QStringLiteral("scene_tagging_unavailable"));
            QTest::keyClick(&helper, key);
            settle();
            // Noted before the fallback below closes the helper; read afterwards, it would be true
            // even if the key had done nothing.
            closed = !helper.isVisible();
            if (helper.isVisible())
                helper.QDialog::reject();
        });
        EXPECT_TRUE(drove);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(history().count(), steps);
}

// Opened with scenes selected in the window, the helper shows their space, chosen in the
// space box as the list shows it, and those scenes selected; "All" then lists every scene
// again with the selection kept.
TEST_F(SceneTaggingHelperGuiTest, TheWindowsSelectedScenesOpenOnTheirSpace)
{
    // The order of the passes matters. The first makes two scenes in space 0, which stay in the
    // project, so both passes find 3 + 2 = 5 scenes under "All". With the Lobby first, its pass
    // would find only 3.
    for (const Archive::ObjectId space : {Archive::ObjectId(0), lobby}) {
        SCOPED_TRACE(space);
        Archive::ObjectId first = bright;
        Archive::ObjectId second = dim;
        if (space == 0) {
            for (auto* scene : {&first, &second}) {
                auto* command = new CreateSceneCommand(Scene::Static, SpaceLocation(0, QPointF(50, scene == &first ? 50 : 80)),
                                                       false, engine().editingContext(),
                                                       scene_command_test::sceneCommandMembersOf(engine()));
                ASSERT_TRUE(engine().editingContext().undoManager()->push(command));
                *scene = Archive::ObjectId(command->sceneId());
            }
            settle();
        }
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->clearArray(-1);
        selection->selectObject(Scene::ARRAY_ID, first, SelectionManager::Select);
        selection->selectObject(Scene::ARRAY_ID, second, SelectionManager::Select);
        // Published once, after both scenes are selected, so that the helper opens on the complete
        // selection.
        selection->publishChanges();
        settle();
        run([&](Helper& helper) {
            EXPECT_EQ(helper.engine().sceneTaggingModel()->space(), space);
            QComboBox* combo = helper.findChild<SceneTaggingWidget*>()->spaceCombo();
            // Guards the comparison below: with no entry chosen the box's data is empty and
            // converts to 0, which would pass for space 0 in the first pass.
            ASSERT_GE(combo->currentIndex(), 0);
            EXPECT_EQ(Archive::ObjectId(combo->currentData(Qt::UserRole + 1).toUInt()), space)
                << combo->currentText().toStdString();
            // Only the space's own two scenes are listed: the two new ones for space 0, Bright and
            // Dim for the Lobby.
            EXPECT_EQ(sceneList(helper)->model()->rowCount(), 2);
            EXPECT_EQ(sceneList(helper)->selectionModel()->selectedIndexes().size(), 2);
            // Chosen in the box's open list: the keys move in it, Return takes the choice.
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_F4);
            QAbstractItemView* choices = combo->view();
            ASSERT_TRUE(processUntil([&] { return choices->isVisible(); }));
            // "All" is the last entry. As many steps down as there are entries reach it from
            // wherever the list starts, and the extra presses stay on the last row.
            for (int step = 0; step < combo->count(); ++step)
                QTest::keyClick(choices, Qt::Key_Down);
            QTest::keyClick(choices, Qt::Key_Return);
            settle();
            ASSERT_EQ(combo->currentText(), QStringLiteral("All"));
            EXPECT_EQ(sceneList(helper)->model()->rowCount(), 5);
            EXPECT_EQ(sceneList(helper)->selectionModel()->selectedIndexes().size(), 2);
            // All five scenes are listed now, but only the two kept in the selection may get the
            // tag; Warm stands for the rest.
            pressTag(helper, calm);
            EXPECT_TRUE(carries(first, calm) && carries(second, calm));
            EXPECT_FALSE(carries(warm, calm));
            // The tag just given is an uncommitted change, so Cancel asks first. Discarding it
            // also leaves the scenes untagged for the next pass.
            helper_gui_driver::answerNextHelperMessage(QStringLiteral("Discard"));
            clickCentre(helper.cancelButton());
        });
    }
}

// Opened with no scene selected, a tag pressed has nothing to go on: the page says to select
// scenes first while none is selected, and no more once one is.
TEST_F(SceneTaggingHelperGuiTest, WithNoSceneSelectedThePageSaysToSelectScenesFirst)
{
    run([&](Helper& helper) {
        auto* hint = helper.findChild<QLabel*>(QStringLiteral("selectScenesHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("Select the scenes to tag on the left first."));
        helper_gui_driver::picture(QStringLiteral("scene_tagging_select_first"));
        // With an empty selection the press changes no scene. That is also why the Cancel at the
        // end needs no arranged answer: there is nothing to discard.
        pressTag(helper, calm);
        EXPECT_FALSE(carries(bright, calm) || carries(dim, calm) || carries(warm, calm));
        EXPECT_TRUE(hint->isVisible());
        clickScene(helper, bright);
        EXPECT_FALSE(hint->isVisible());
        // The first Control click adds Dim to the selection and the second takes it out again, so
        // the hint is tested after a scene is deselected while another remains.
        clickScene(helper, dim, Qt::ControlModifier);
        clickScene(helper, dim, Qt::ControlModifier);
        EXPECT_FALSE(hint->isVisible()) << "Bright is still selected";
        // A Control click on the one scene still selected empties the selection, which a plain
        // click would not do.
        clickScene(helper, bright, Qt::ControlModifier);
        EXPECT_TRUE(hint->isVisible()) << "none selected again";
        clickCentre(helper.cancelButton());
    });
}

} // namespace
} // namespace scene_tagging_helper_gui_test
