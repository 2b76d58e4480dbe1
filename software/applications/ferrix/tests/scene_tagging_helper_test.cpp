// The scene tagging helper as a user meets it: the space it opens on, the error page of a
// project with nothing to tag, and a run that picks scenes, presses tags, changes space
// and then commits (one undo step) or cancels (the project as it was).
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_selection_manager.h"
#include "helpers/scene_tagging/scene_tagging_error_page.h"
#include "helpers/scene_tagging/scene_tagging_helper.h"
#include "helpers/scene_tagging/scene_tagging_model.h"
#include "helpers/scene_tagging/scene_tagging_page.h"
#include "helpers/scene_tagging/scene_tagging_widget.h"
#include "kit_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "scene_tagging_test_support.h"
#include "tagging/display_data_cache.h"
#include "tagging/tagging_proxy_model.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/tagging_edit_view.h"
#include "widgets/zelvo_header_label.h"

namespace scene_tagging_helper_test {
namespace {

using Project = scene_tagging_test::SceneTaggingModelsProject;

// Opens the helper over a real window and works it with mouse and keyboard. Results are read both
// from the widgets and from the stored scenes, so a test notices when the two disagree.
class SceneTaggingHelperTest : public Project
{
protected:
    void SetUp() override
    {
        build(true, true);
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override
    {
        // The helper was built from the context, models and services that the base class destroys
        // next, so it must go first.
        helper.reset();
        Project::TearDown();
    }

    // The project, and the workspace the helper reads: the object lists alone.
    void build(bool playableScenes, bool enabledTags)
    {
        // The services are taken from the models, which exist only after the project is built.
        Project::build(playableScenes, enabledTags);
        services = std::make_unique<WorkspaceServices>(models->workspaceServices());
    }

    void select(Archive::ArrayId array, std::initializer_list<Archive::ObjectId> ids)
    {
        // The old selection is cleared first, so that a row of a table test does not inherit what
        // the row before it selected.
        ZelvoSelectionManager* selection = &context->selectionManager;
        selection->clearArray(-1);
        for (const Archive::ObjectId id : ids)
            selection->selectObject(array, id, SelectionManager::Select);
    }
    void open(Archive::ArrayId context)
    {
        // The parameter hides the fixture's member of the same name, hence this->context for the
        // editing context. The parameter itself is the array the helper is opened from, or -1 for
        // none in particular.
        helper = std::make_unique<SceneTaggingHelper>(context, this->context->helperContext(*services), &window);
        helper->show();
        // Lets the pending show and layout events run, because the clicks below are aimed at item
        // rectangles.
        QApplication::processEvents();
    }
    SceneTaggingPage* page() const
    {
        return qobject_cast<SceneTaggingPage*>(helper->page(SceneTaggingHelper::TAGGING_PAGE_ID));
    }
    SceneTaggingWidget* tagging() const { return page()->taggingWidget(); }
    // The views are found by object name. If a name changes in the helper, these lookups return
    // null.
    QListView* scenes() const { return helper->findChild<QListView*>(QStringLiteral("sceneView")); }
    TaggingEditView* tags() const { return helper->findChild<TaggingEditView*>(QStringLiteral("tagsView")); }
    // The listed scenes' names in list order.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < scenes()->model()->rowCount(); ++row)
            names << scenes()->model()->index(row, 0).data().toString();
        return names;
    }
    QModelIndex sceneRow(Archive::ObjectId scene) const
    {
        // The index comes from the engine's scene model and is used in the list view as it is, so
        // the view has to show that model directly, without a proxy in between.
        return helper->engine().sceneTaggingModel()->indexForScene(scene);
    }
    void clickScene(Archive::ObjectId scene, Qt::KeyboardModifiers modifiers = {})
    {
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view.
        QTest::mouseClick(scenes()->viewport(), Qt::LeftButton, modifiers, scenes()->visualRect(sceneRow(scene)).center());
    }
    QModelIndex tagChip(Archive::ObjectId tag) const
    {
        // Searches the tags below each tag set. Set rows are not compared, because their ids
        // overlap with those of tags: Seasons and Summer are both 0. A tag that is not listed
        // gives an invalid index.
        const QAbstractItemModel* model = tags()->model();
        for (int set = 0; set < model->rowCount(); ++set)
            for (int row = 0; row < model->rowCount(model->index(set, 0)); ++row) {
                const QModelIndex index = model->index(row, 0, model->index(set, 0));
                if (index.data(Qt::UserRole).toUInt() == tag)
                    return index;
            }
        return {};
    }
    void pressTag(Archive::ObjectId tag)
    {
        QTest::mouseClick(tags()->viewport(), Qt::LeftButton, {}, tags()->visualRect(tagChip(tag)).center());
        // The scene model hears of the commit through the project's change notifications.
        QApplication::processEvents();
    }
    // An invalid index has no data and reads as 0, which is Qt::Unchecked. An unlisted tag
    // therefore looks the same here as one that no selected scene carries.
    int tagState(Archive::ObjectId tag) const { return tagChip(tag).data(Tagging::TagStateRole).toInt(); }
    QUndoStack& history() const { return *context->undoManager.baseStack(); }
    // Which of Bright, Dim and Warm carry the tag, as "110".
    static std::string carriers(Archive::ObjectId tag)
    {
        // Read from the stored scenes, not from the views. The project starts with Summer at
        // "101", Winter at "000", Calm at "001" and Lively at "000".
        std::string row;
        for (const Archive::ObjectId scene : {Bright, Dim, Warm})
            row += carries(scene, tag) ? '1' : '0';
        return row;
    }
    void answerDiscard(bool discard)
    {
        // Call this before the click that opens the dialog. The tests check the outcome right
        // after that click, so the timer has to fire while the click is still being handled.
        QTimer::singleShot(0, &window, [this, discard] {
            auto* dialog = window.findChild<ZelvoMessageOverlayDialog*>();
            // A failed assertion leaves only this lambda; the test itself goes on.
            ASSERT_NE(dialog, nullptr);
            dialogText = dialog->findChildren<QLabel*>().isEmpty() ? QString()
                                                                   : dialog->findChildren<QLabel*>().first()->text();
            for (QAbstractButton* button : dialog->buttonBox()->buttons())
                if (button->text() == (discard ? QStringLiteral("Discard") : QStringLiteral("Cancel")))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    // Declared before the helper and so destroyed after it, as the helper is created with this
    // window.
    QWidget window;
    std::unique_ptr<SceneTaggingHelper> helper;
    QString dialogText;
};

TEST_F(SceneTaggingHelperTest, OpensOnTheSpaceOfItsContextAndSelection)
{
    // One way of opening the helper: the array it is opened from, the array and ids selected
    // beforehand, and the space expected in the combo box and in the model. INVALID_OBJECT in the
    // model goes with "All" in the combo box.
    struct Row
    {
        const char* what;
        Archive::ArrayId context;
        Archive::ArrayId selectedArray;
        std::initializer_list<Archive::ObjectId> selected;
        const char* combo;
        Archive::ObjectId space;
    };
    // Context 48 looks at selected scenes, 45 at selected spaces, and -1 at either. A single space
    // is opened only if the whole selection agrees on it: Bright and Dim are both in the Lobby,
    // while Bright and Warm lie in two spaces and give "All".
    const Row rows[] = {
        {"two scenes of the Lobby", 48, 48, {Bright, Dim}, "Lobby", Lobby},
        {"scenes in two spaces", 48, 48, {Bright, Warm}, "All", Archive::INVALID_OBJECT},
        {"two spaces", 45, 45, {Lobby, Atrium}, "All", Archive::INVALID_OBJECT},
        {"one space", 45, 45, {Atrium}, "Atrium", Atrium},
        {"generic, one space and no scene", -1, 45, {Atrium}, "Atrium", Atrium},
        {"generic, one scene", -1, 48, {Warm}, "Atrium", Atrium},
        {"the space context ignores scenes", 45, 48, {Warm}, "All", Archive::INVALID_OBJECT},
        {"the scene context ignores spaces", 48, 45, {Atrium}, "All", Archive::INVALID_OBJECT},
        {"nothing selected", -1, 48, {}, "All", Archive::INVALID_OBJECT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The selection has to be in place before the helper opens, as that is when the space is
        // chosen.
        select(row.selectedArray, row.selected);
        open(row.context);
        ASSERT_NE(page(), nullptr);
        EXPECT_EQ(helper->currentPageId(), SceneTaggingHelper::TAGGING_PAGE_ID);
        EXPECT_EQ(helper->engine().sceneTaggingModel()->space(), row.space);
        EXPECT_EQ(tagging()->spaceCombo()->currentText(), QLatin1String(row.combo));
        helper.reset();
    }

    select(48, {Bright, Dim});
    open(48);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Bright"), QStringLiteral("Dim")})) << "no Off scene";
    QComboBox* combo = tagging()->spaceCombo();
    EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("All")) << "after every space";
    EXPECT_EQ(scenes()->selectionModel()->selectedIndexes().size(), 2) << "the application's selection";
    // Bright carries Summer and Dim does not, so one of the two selected scenes has it.
    EXPECT_EQ(tagState(Summer), int(Qt::PartiallyChecked));
    EXPECT_EQ(helper->titleLabel()->text(), QStringLiteral("Tag Scenes"));
    EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_FALSE(helper->finishButton()->isEnabled()) << "nothing to commit yet";
    EXPECT_EQ(helper->finishButton()->toolTip(), QStringLiteral("Tag or untag a scene first."));
    EXPECT_TRUE(helper->cancelButton()->isVisible());
    EXPECT_FALSE(helper->backButton()->isVisible());
    EXPECT_EQ(tagging()->instructionLabel()->text(), QStringLiteral("Select tags when scenes should be active"));
    EXPECT_EQ(scenes()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(scenes()->editTriggers(), QAbstractItemView::NoEditTriggers);
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("scene_tagging_helper"), QStringLiteral("dark"));
}

TEST_F(SceneTaggingHelperTest, ChoosingTagsPerSceneSpaceBySpaceAndCommittingLeavesOneUndoStep)
{
    open(-1);
    // The history already holds whatever the setup left there, so the test compares with this
    // count and not with zero.
    const int stepsBefore = history().count();
    EXPECT_EQ(listed().size(), 3) << "all spaces";
    // Bright (with Summer) and Dim (without): Summer is partly set.
    clickScene(Bright);
    // Control adds Dim to the selection; a plain click would replace Bright.
    clickScene(Dim, Qt::ControlModifier);
    EXPECT_EQ(tagState(Summer), int(Qt::PartiallyChecked));
    // Pressing a partly set tag gives it to the selected scenes that lack it. Summer goes from
    // "101" to "111", where the last 1 is Warm's own from the start.
    pressTag(Summer);
    EXPECT_EQ(carriers(Summer), "111") << "given to Dim only; Warm was not selected";
    EXPECT_EQ(tagState(Summer), int(Qt::Checked));
    EXPECT_TRUE(helper->finishButton()->isEnabled());
    EXPECT_TRUE(helper->finishButton()->toolTip().isEmpty());
    // Now both selected scenes carry Summer, so the same press takes it away from them and leaves
    // Warm's: "111" becomes "001".
    pressTag(Summer);
    EXPECT_EQ(carriers(Summer), "001") << "taken from both";
    pressTag(Winter);
    EXPECT_EQ(carriers(Winter), "110");
    // On to the Atrium, with the keyboard as a user would.
    QSignalSpy spaceChanges(helper->engine().sceneTaggingModel(), &SceneTaggingModel::spaceChanged);
    QComboBox* combo = tagging()->spaceCombo();
    combo->setFocus();
    // Moves one entry per key press towards Atrium, whichever side of the current entry it is on.
    // Atrium has to be in the list, since reaching it is the only way out of the loop.
    while (combo->currentText() != QStringLiteral("Atrium"))
        QTest::keyClick(combo, combo->currentIndex() < combo->findText(QStringLiteral("Atrium")) ? Qt::Key_Down
                                                                                                   : Qt::Key_Up);
    EXPECT_EQ(helper->engine().sceneTaggingModel()->space(), Atrium);
    // Stepping through the list can pass other spaces, so more than one change is allowed.
    EXPECT_GE(spaceChanges.count(), 1);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Warm")});
    clickScene(Warm);
    pressTag(Lively);
    EXPECT_EQ(carriers(Lively), "001") << "the Lobby's scenes left the selection with their space";
    EXPECT_EQ(history().count(), stepsBefore) << "the presses stay on the helper's own stack";

    QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
    EXPECT_FALSE(helper->isVisible());
    ASSERT_EQ(history().count(), stepsBefore + 1);
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Tag Scenes"));
    // One undo takes back all four presses, made in two different spaces, and so brings back the
    // tags from before the helper opened.
    history().undo();
    EXPECT_EQ(carriers(Summer), "101");
    EXPECT_EQ(carriers(Winter), "000");
    EXPECT_FALSE(carries(Warm, Lively));
    history().redo();
    EXPECT_EQ(carriers(Summer), "001");
    EXPECT_TRUE(carries(Warm, Lively));
}

TEST_F(SceneTaggingHelperTest, CancelAsksBeforeDiscardingAndThenLeavesTheProjectAlone)
{
    open(-1);
    const int stepsBefore = history().count();
    clickScene(Bright);
    clickScene(Dim, Qt::ControlModifier);
    // With Bright and Dim selected, the presses take Summer from "101" to "111", Calm from "001"
    // to "111" and Lively from "000" to "110".
    pressTag(Summer);
    pressTag(Calm);
    pressTag(Lively);
    ASSERT_EQ(carriers(Calm), "111");

    // The answer is queued before the click, both here and below.
    answerDiscard(false);
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(helper->isVisible()) << "the user kept the changes";
    EXPECT_EQ(dialogText, QStringLiteral("Discard all changes made?"));
    EXPECT_EQ(carriers(Calm), "111");

    answerDiscard(true);
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(helper->isVisible());
    EXPECT_EQ(carriers(Summer), "101");
    // Warm keeps Calm, which it carried before the run; only what the presses added is gone.
    EXPECT_EQ(carriers(Calm), "001");
    EXPECT_EQ(carriers(Lively), "000");
    EXPECT_EQ(history().count(), stepsBefore) << "no undo step";

    // Without changes Cancel closes at once.
    open(-1);
    // No answer is queued this time, because no question is expected.
    QTest::mouseClick(helper->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(helper->isVisible());
}

TEST_F(SceneTaggingHelperTest, HoveringATagOutlinesTheScenesCarryingIt)
{
    open(-1);
    QTest::mouseMove(tags()->viewport(), tags()->visualRect(tagChip(Summer)).center());
    const QPoint at = tags()->visualRect(tagChip(Summer)).center();
    QMouseEvent move(QEvent::MouseMove, at, tags()->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The move is also sent straight to the viewport, so the hover does not depend on the platform
    // delivering the cursor movement above.
    QCoreApplication::sendEvent(tags()->viewport(), &move);
    EXPECT_EQ(helper->engine().displayDataCache()->hoveredTag(), Archive::ObjectId(Summer));
    EXPECT_TRUE(sceneRow(Bright).data(Tagging::HoverRole).toBool());
    EXPECT_TRUE(sceneRow(Warm).data(Tagging::HoverRole).toBool());
    EXPECT_FALSE(sceneRow(Dim).data(Tagging::HoverRole).toBool());
    // The names are joined with a comma and serve as the scene's subtitle.
    EXPECT_EQ(sceneRow(Warm).data(Tagging::TagNamesRole).toString(), QStringLiteral("Summer, Calm"));
    kit_test::saveWidgetPicture(helper.get(), QStringLiteral("scene_tagging_helper_hover"), QStringLiteral("dark"));
}

// A project with nothing to tag opens on the error page, whose only button closes.
class SceneTaggingErrorPageTest : public SceneTaggingHelperTest
{
protected:
    // Builds nothing, because each test first chooses which part of the project is missing. Each
    // must call build before expectErrorPage.
    void SetUp() override {}
    void TearDown() override
    {
        helper.reset();
        // The models are missing if a test ended before its project was built. The base teardown
        // is called directly, as the helper is already gone.
        if (models)
            Project::TearDown();
    }
    // The error page shows the reason; Close closes without changes.
    void expectErrorPage(const char* subtitle, const QString& picture = QString())
    {
        // The inherited setup, which would have shown the window, is replaced by an empty one.
        window.show();
        open(-1);
        auto* error = qobject_cast<SceneTaggingErrorPage*>(helper->page(SceneTaggingHelper::ERROR_PAGE_ID));
        ASSERT_NE(error, nullptr);
        // The tagging page is not merely hidden; it was never added to the helper.
        EXPECT_FALSE(helper->hasPage(SceneTaggingHelper::TAGGING_PAGE_ID));
        EXPECT_EQ(error->header()->titleLabel()->text(), QStringLiteral("Scene tagging is not available."));
        EXPECT_EQ(error->header()->subtitleLabel()->text(), QLatin1String(subtitle));
        // The error page reuses the finish button under another text, and it is enabled although
        // there is nothing to commit.
        EXPECT_EQ(helper->finishButton()->text(), QStringLiteral("Close"));
        EXPECT_TRUE(helper->finishButton()->isEnabled());
        EXPECT_FALSE(helper->cancelButton()->isVisible());
        if (!picture.isEmpty())
            kit_test::saveWidgetPicture(helper.get(), picture, QStringLiteral("dark"));
        const int steps = history().count();
        QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
        EXPECT_FALSE(helper->isVisible());
        EXPECT_EQ(history().count(), steps);
    }
};

TEST_F(SceneTaggingErrorPageTest, OnlyTheOffSceneMeansNoScenesToTag)
{
    build(false, true);
    expectErrorPage("There are no scenes to tag in the project.", QStringLiteral("scene_tagging_error_page"));
}

TEST_F(SceneTaggingErrorPageTest, NoEnabledTagSetMeansNoTags)
{
    // The tags still exist in the project, but all their sets are disabled. Such tags count as
    // none.
    build(true, false);
    expectErrorPage("There are no tags in the project.");
}

TEST_F(SceneTaggingErrorPageTest, WithNeitherScenesNorTagsTheScenesAreNamed)
{
    // Both reasons hold here, and the one about scenes takes precedence.
    build(false, false);
    expectErrorPage("There are no scenes to tag in the project.");
}

} // namespace
} // namespace scene_tagging_helper_test
