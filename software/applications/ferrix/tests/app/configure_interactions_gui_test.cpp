// The interactions helper as a user reaches it: the Control tab of the main window, its
// Interactions card, and the helper driven with the mouse inside its own event loop. A
// binding is created and changed, another deleted, and Finish makes them one project step.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "helper_gui_driver.h"
#include "main_window_test_support.h"
#include "helpers/configure_interactions/configure_interaction_bindings_helper.h"
#include "helpers/configure_interactions/interaction_binding_summary_page.h"
#include "helpers/configure_interactions/interaction_bindings_list_page.h"
#include "helpers/configure_interactions/interaction_property_pages.h"
#include "helpers/configure_interactions/interaction_transform_card_button.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "review_pictures.h"
#include "tests/kit_test_support.h"
#include "widgets/control/control_context_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_tab_widget.h"

namespace configure_interactions_gui_test {
namespace {

using Helper = ConfigureInteractionBindingsHelper;

using helper_gui_driver::app;
using helper_gui_driver::deliverPosted;
using helper_gui_driver::window;
// The steps below run inside the helper's event loop: an ASSERT there (a click on what does
// not show or is off) ends the step, and the helper is closed after it whatever it did.
using helper_gui_driver::click;

void clickRow(Helper& helper, const QString& text)
{
    auto* page = qobject_cast<HelperListPage*>(helper.currentPage());
    ASSERT_NE(page, nullptr);
    QListView* view = page->view();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data().toString() == text) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            QApplication::processEvents();
            return;
        }
    }
    FAIL() << "no row " << text.toStdString();
}

void clickListAction(Helper& helper, int kind)
{
    ObjectViewWidget* view = helper.listPage()->listView();
    for (auto* tool : view->findChildren<QToolButton*>())
        if (tool->defaultAction() == view->action(kind))
            return click(tool);
    FAIL() << "no button for action " << kind;
}

// The project closed (unsaved changes dropped) and opened again from its file with File,
// Open... and the file dialog's next answer.
void closeAndOpenAgain()
{
    app().setProjectModified(false);
    running_app::deselectAndCloseProject();
    deliverPosted();
    ASSERT_EQ(app().project(), nullptr);
    KorvelApp::openAction->trigger();
    deliverPosted();
    ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
    ASSERT_NE(app().project(), nullptr);
}

// A space of the id and name added to the project, and the interaction library read again
// so that the helper offers its properties.
void addSpace(Archive::ObjectId id, const QString& name)
{
    Archive::EditContext context;
    auto* space = new Space();
    space->userId = UserObjectId(id, name);
    auto handle = Archive::ObjectPtr<Space>::fromNewObject(space);
    Archive::add(Space::ARRAY_ID, id, handle);
    if (auto library = InteractionPropertyLibrary::forEdit())
        library->rebuild();
    context.commit();
    deliverPosted();
}

// The summary page's reason why Create interaction is off shown whole at both screen sizes
// (on a small screen at scale 2 the page scrolls: whole once scrolled to) and pictured under
// the name and the screen's width; the window then has its test size again.
void expectTheReasonShownWholeOnEachScreen(Helper& helper, const QString& picture)
{
    auto* reason = helper.summaryPage()->errorLabel();
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        QCoreApplication::processEvents();
        helper.pageScroller()->ensureWidgetVisible(reason, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(helper_gui_driver::shownWhole(reason));
        helper_gui_driver::picture(picture + QStringLiteral("_%1").arg(screen.width()));
    }
    window().resize(1280, 860);
    QCoreApplication::processEvents();
}

class ConfigureInteractionsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app().setQuitOnLastWindowClosed(false);
        window().resize(1280, 860);
        ASSERT_TRUE(kit_test::showActive(&window()));
        ASSERT_TRUE(app().onNewProject());
        deliverPosted();
        QCoreApplication::processEvents();
        ZelvoStateMachine::flushQueuedCalls(app().engine()->editingContext().stateMachine());
        deliverPosted();
        // A space whose intensity master the binding drives; the library is read when the
        // helper opens.
        addSpace(SPACE, QStringLiteral("Atrium"));
    }

    void TearDown() override
    {
        PopoverWidget::closePopovers();
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
        deliverPosted();
    }

    // Opens the helper from the Control tab's Interactions card and runs the step inside its
    // event loop; the helper is closed afterwards whatever the step did.
    void runInHelper(const std::function<void(Helper&)>& step)
    {
        auto* tabs = window().findChild<ZelvoTabWidget*>(QStringLiteral("selectionContextTabWidget"));
        ASSERT_NE(tabs, nullptr);
        auto* control = window().findChild<ControlContextWidget*>(QStringLiteral("controlContextWidget"));
        ASSERT_NE(control, nullptr);
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(control)).center());
        QApplication::processEvents();
        ASSERT_TRUE(control->isVisible()) << "the Control tab is shown";
        CardButton* card = control->card(ControlContextWidget::InteractionsCard);
        EXPECT_EQ(card->defaultAction(),
                  app().engine()->helpServices().helperLaunchActions()->action(
                      HelperLaunchActions::ConfigureInteractions));

        bool driven = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Helper* helper = nullptr;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* found = qobject_cast<Helper*>(widget); found && found->isVisible())
                    helper = found;
            if (!helper || driven)
                return;
            driven = true;
            poll.stop();
            step(*helper);
            // A step that stopped half-way leaves the helper open: close it without asking.
            if (helper->isVisible())
                helper->done(QDialog::Rejected);
        });
        poll.start(5);
        click(card);
        QElapsedTimer deadline;
        deadline.start();
        while (!driven && deadline.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        deliverPosted();
        ASSERT_TRUE(driven) << "the helper opened";
    }

    static constexpr Archive::ObjectId SPACE = 7;
    static constexpr Archive::ObjectId DOOMED = 5;

    // A binding of the source to the target stored at DOOMED, as a project holds it.
    static void storeBinding(const InteractionPropertyKey& source, const InteractionPropertyKey& target)
    {
        Archive::EditContext context;
        auto* binding = new InteractionBinding();
        binding->setSourceKey(source);
        binding->setTargetKey(target);
        auto handle = Archive::ObjectPtr<InteractionBinding>::fromNewObject(binding);
        Archive::ObjectId id = DOOMED;
        Archive::add(InteractionBinding::ARRAY_ID, id, handle);
        context.commit();
        deliverPosted();
    }
};

TEST_F(ConfigureInteractionsGuiTest, TheInteractionsCardOpensTheHelperWhoseCreateEditAndDeleteAreOneStep)
{
    // A binding the helper deletes.
    {
        storeBinding(InteractionPropertyKey(LombaIntegration::pushButtonPropertyId, 19, 0), InteractionPropertyKey(LombaIntegration::intensityMasterPropertyId, Space::ARRAY_ID, SPACE));
    }
    QUndoStack& history = *app().engine()->editingContext().undoManager()->baseStack();
    const int steps = history.count();
    ASSERT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
    runInHelper([&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Interactions"));
        EXPECT_EQ(helper.listPage()->titleLabel()->text(), QStringLiteral("Interactions"));
        clickListAction(helper, ObjectViewWidget::AddAction);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_FALSE(helper.finishButton()->isEnabled());

        // The push button has one provider and one instance: straight back to the summary.
        click(helper.summaryPage()->sourceCard());
        ASSERT_EQ(helper.currentPageId(), Helper::PropertyPage);
        clickRow(helper, QStringLiteral("Push Button"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Suppress Schedule"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        korvel::test::saveReviewPicture(&window(), kit_test::pictureName(QStringLiteral("interactions_helper_window"),
                                                                         QStringLiteral("default")));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
        ASSERT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 2);

        // Edited: the output becomes the space's intensity master, which the on/off input
        // cannot drive without a transform.
        QAbstractItemView* list = helper.listPage()->listView()->view();
        const auto select = [&](bool doomed) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if ((index.data(Qt::UserRole + 1).toUInt() == DOOMED) == doomed)
                    list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            }
        };
        select(false);
        clickListAction(helper, ObjectViewWidget::EditAction);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit changes"));
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Intensity Master"));
        if (helper.currentPageId() == Helper::PropertyProviderPage)
            clickRow(helper, QStringLiteral("Atrium"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "on/off to level needs a transform";
        // Back to an on/off output: the controller's second digital output.
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Digital Output"));
        ASSERT_EQ(helper.currentPageId(), Helper::PropertyInstancePage);
        EXPECT_EQ(helper.instancePage()->header()->titleLabel()->text(), QStringLiteral("Select an output port"));
        const QModelIndex second = helper.instancePage()->view()->model()->index(1, 0);
        clickRow(helper, second.data().toString());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);

        // Deleted after the confirmation, which runs an event loop of its own.
        select(true);
        QTimer::singleShot(0, &helper, [&helper] {
            for (auto* button : helper.window()->findChildren<QPushButton*>())
                if (button->isVisible() && button->text() == QLatin1String("Delete"))
                    return QTest::mouseClick(button, Qt::LeftButton);
            ADD_FAILURE() << "no Delete button";
        });
        clickListAction(helper, ObjectViewWidget::DeleteAction);
        EXPECT_FALSE(Archive::get<InteractionBinding>(DOOMED));
        EXPECT_EQ(history.count(), steps) << "nothing reaches the project before Finish";
        click(helper.finishButton());
    });
    ASSERT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
    InteractionBinding stored;
    for (auto it = Archive::iterate<InteractionBinding>(); it.advance();)
        stored = *it;
    EXPECT_EQ(stored.sourceKey().propertyId, LombaIntegration::pushButtonPropertyId);
    EXPECT_EQ(stored.targetKey().propertyId, LombaIntegration::digitalOutputPropertyId);
    EXPECT_EQ(stored.targetKey().channel, 1u);
    ASSERT_EQ(history.count(), steps + 1);
    EXPECT_EQ(history.text(steps), QStringLiteral("Configure Interactions"));
    history.undo();
    deliverPosted();
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
    EXPECT_TRUE(Archive::get<InteractionBinding>(DOOMED)) << "one undo takes back all three";
}

// "Create interaction" stays off until the binding can be made, and says why in its tool
// tip: no input, no output, then, with both chosen, the properties the two still need, which
// the page says too.
TEST_F(ConfigureInteractionsGuiTest, CreateInteractionSaysWhyItIsOff)
{
    runInHelper([&](Helper& helper) {
        clickListAction(helper, ObjectViewWidget::AddAction);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        InteractionBindingSummaryPage& summary = *helper.summaryPage();
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("No input."));
        click(summary.sourceCard());
        clickRow(helper, QStringLiteral("Push Button"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("No output."));
        EXPECT_FALSE(summary.errorLabel()->isVisible()) << "the empty output card says it";
        click(summary.sinkCard());
        clickRow(helper, QStringLiteral("Intensity Master"));
        if (helper.currentPageId() == Helper::PropertyProviderPage)
            clickRow(helper, QStringLiteral("Atrium"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Create interaction"));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        const QString why = helper.finishButton()->toolTip();
        EXPECT_TRUE(why.startsWith(QStringLiteral("The properties for ")) &&
                    why.endsWith(QStringLiteral(" are not set yet.")))
            << why.toStdString();
        EXPECT_TRUE(summary.transformCard()->isVisible());
        ASSERT_TRUE(summary.errorLabel()->isVisible()) << "the page says it as well";
        EXPECT_EQ(summary.errorLabel()->text(), why);
        expectTheReasonShownWholeOnEachScreen(helper, QStringLiteral("interactions_missing_properties"));
    });
}


// The active scene of one space as the input and that of another as the output: Create
// interaction stood off with nothing on the page to say why, where other incomplete choices
// say theirs. An output of scenes ignores the scenes of another space: the page says so, as
// the button's tip does.
TEST_F(ConfigureInteractionsGuiTest, TheActiveSceneOfAnotherSpaceSaysWhyCreateIsOff)
{
    addSpace(8, QStringLiteral("Hall"));
    runInHelper([&](Helper& helper) {
        clickListAction(helper, ObjectViewWidget::AddAction);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        InteractionBindingSummaryPage& summary = *helper.summaryPage();
        const auto choose = [&](CardButton* card, const QString& space) {
            click(card);
            clickRow(helper, QStringLiteral("Active Scene"));
            if (helper.currentPageId() == Helper::PropertyProviderPage)
                clickRow(helper, space);
        };
        choose(summary.sourceCard(), QStringLiteral("Atrium"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        choose(summary.sinkCard(), QStringLiteral("Hall"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        const QString why = QStringLiteral("This output will always ignore this input.");
        EXPECT_EQ(helper.finishButton()->toolTip(), why);
        ASSERT_TRUE(summary.errorLabel()->isVisible()) << "the page says it as well";
        EXPECT_EQ(summary.errorLabel()->text(), why);
        expectTheReasonShownWholeOnEachScreen(helper, QStringLiteral("interactions_ignored_input"));
    });
}

// "Commit changes" on an interaction as it is stored changes nothing: the list comes back,
// Cancel there closes the helper without asking to discard, and the project keeps no step.
// A change made and taken back before the commit is no change either.
TEST_F(ConfigureInteractionsGuiTest, CommitChangesOnAnUnchangedInteractionLeavesNothingToDiscard)
{
    {
        storeBinding(InteractionPropertyKey(LombaIntegration::pushButtonPropertyId, 19, 0), InteractionPropertyKey(LombaIntegration::suppressSchedulePropertyId, 19, 0));
    }
    QUndoStack& history = *app().engine()->editingContext().undoManager()->baseStack();
    const int steps = history.count();
    runInHelper([&](Helper& helper) {
        QAbstractItemView* list = helper.listPage()->listView()->view();
        const auto editTheOne = [&] {
            list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
            clickListAction(helper, ObjectViewWidget::EditAction);
            ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
            EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit changes"));
        };
        editTheOne();
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
        EXPECT_FALSE(helper.undoManager()->canUndo()) << "nothing to keep or discard";

        // Out to another output and back to the stored one before the commit.
        editTheOne();
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Digital Output"));
        if (helper.currentPageId() == Helper::PropertyInstancePage)
            clickRow(helper, helper.instancePage()->view()->model()->index(0, 0).data().toString());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Suppress Schedule"));
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
        EXPECT_FALSE(helper.undoManager()->canUndo());

        // Cancel asks only about changes there are: with none it closes the helper at once.
        QString asked;
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Discard"), &asked);
        click(helper.cancelButton());
        EXPECT_EQ(asked, QString()) << "no message";
        EXPECT_FALSE(helper.isVisible());
    });
    EXPECT_EQ(history.count(), steps);
    const auto stored = Archive::get<InteractionBinding>(DOOMED);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->targetKey().propertyId, LombaIntegration::suppressSchedulePropertyId);
}

// Edit and Delete of the list are off until the selection they act on, and their tool tips
// say which selection that is; on, they say what they do.
TEST_F(ConfigureInteractionsGuiTest, TheListsEditAndDeleteSayWhyTheyAreOff)
{
    {
        Archive::EditContext context;
        for (const Archive::ObjectId wanted : {Archive::ObjectId(4), DOOMED}) {
            auto* binding = new InteractionBinding();
            binding->setSourceKey(InteractionPropertyKey(LombaIntegration::pushButtonPropertyId, 19, 0));
            binding->setTargetKey(wanted == DOOMED
                                      ? InteractionPropertyKey(LombaIntegration::digitalOutputPropertyId, 19, 0, 0)
                                      : InteractionPropertyKey(LombaIntegration::suppressSchedulePropertyId, 19, 0));
            auto handle = Archive::ObjectPtr<InteractionBinding>::fromNewObject(binding);
            Archive::ObjectId id = wanted;
            Archive::add(InteractionBinding::ARRAY_ID, id, handle);
        }
        context.commit();
        deliverPosted();
    }
    runInHelper([&](Helper& helper) {
        ObjectViewWidget* view = helper.listPage()->listView();
        QAbstractItemView* list = view->view();
        QAction* edit = view->action(ObjectViewWidget::EditAction);
        QAction* remove = view->action(ObjectViewWidget::DeleteAction);
        struct Case
        {
            const char* selection;
            std::vector<int> rows;
            bool editOn;
            bool deleteOn;
            QString editSays;
            QString deleteSays;
        };
        const std::vector<Case> cases = {
            {"none", {}, false, false, QStringLiteral("Select an interaction first."),
             QStringLiteral("Select the interactions to delete first.")},
            {"one", {0}, true, true, QStringLiteral("Modify the selected interaction"),
             QStringLiteral("Remove the selected interaction")},
            {"two", {0, 1}, false, true, QStringLiteral("Select one interaction to edit."),
             QStringLiteral("Remove the selected interaction")},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.selection);
            list->selectionModel()->clearSelection();
            for (const int row : c.rows)
                list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->isEnabled(), c.editOn);
            EXPECT_EQ(remove->isEnabled(), c.deleteOn);
            EXPECT_TRUE(edit->toolTip().contains(c.editSays)) << edit->toolTip().toStdString();
            EXPECT_TRUE(remove->toolTip().contains(c.deleteSays)) << remove->toolTip().toStdString();
        }
        list->selectionModel()->clearSelection();
        helper_gui_driver::picture(QStringLiteral("interactions_list_nothing_selected"));
    });
}


// Ctrl+S while the helper holds work it has not finished is refused, and says so: the file
// would keep the interaction that Cancel then takes back from the project. After Finish,
// Ctrl+S saves it.
TEST_F(ConfigureInteractionsGuiTest, SaveWhileTheHelperHoldsWorkIsRefusedAndSaid)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Interactions.") + app().projectFileExtension());
    std::optional<main_window_test::FileDialogsAnswered> answered(file);
    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    const auto createOne = [](Helper& helper) {
        clickListAction(helper, ObjectViewWidget::AddAction);
        ASSERT_EQ(helper.currentPageId(), Helper::BindingSummaryPage);
        click(helper.summaryPage()->sourceCard());
        clickRow(helper, QStringLiteral("Push Button"));
        click(helper.summaryPage()->sinkCard());
        clickRow(helper, QStringLiteral("Suppress Schedule"));
        click(helper.finishButton());
        ASSERT_EQ(helper.currentPageId(), Helper::BindingsListPage);
        ASSERT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1);
    };
    // What the message of a refused save says.
    const auto saveAndReadMessage = [](Helper& helper) {
        QString said;
        Korvel::setMessageBoxRunner([&said](QMessageBox& box) { said += box.informativeText(); });
        QTest::keyClick(helper.listPage()->listView()->view(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        Korvel::setMessageBoxRunner({});
        return said;
    };
    runInHelper([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(createOne(helper));
        const QString said = saveAndReadMessage(helper);
        EXPECT_EQ(said, QStringLiteral(
            "Finish or cancel Configure Interactions first: its changes are not part of the project until Finish."));
        QString asked;
        helper_gui_driver::answerNextHelperMessage(QStringLiteral("Discard"), &asked);
        click(helper.cancelButton());
        EXPECT_EQ(asked, QStringLiteral("Discard all changes made?"));
    });
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 0);
    answered.emplace(file);
    ASSERT_NO_FATAL_FAILURE(closeAndOpenAgain());
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 0) << "the file keeps no cancelled work";

    runInHelper([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(createOne(helper));
        click(helper.finishButton());
    });
    EXPECT_TRUE(KorvelApp::saveAction->isEnabled());
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    answered.emplace(file);
    ASSERT_NO_FATAL_FAILURE(closeAndOpenAgain());
    EXPECT_EQ(Archive::objectCount(InteractionBinding::ARRAY_ID), 1) << "finished, the interaction is saved";
}

} // namespace
} // namespace configure_interactions_gui_test
