// The outputs helper as a user reaches it: the Patch tab's "Configure outputs" in the
// running main window, then its pages driven with mouse and keys from within its modal
// loop. KiNET scans stay on the loop-back network: the scan's address and port come from
// the settings and its one adapter is 127.0.0.3.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtNetwork/QHostAddress>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "../../../../components/kinet_library/tests/kinet_fake_supply.h"
#include "appengine/kinet_discovery_searcher.h"
#include "appengine/usage_tracker.h"
#include "patch/patch_cache.h"
#include "patch/patch_index.h"
#include "commands/patch_commands.h"
#include "plan_tools/fixture_painter.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helpers/configure_outputs/configure_output_properties_page.h"
#include "helpers/configure_outputs/configure_outputs_helper.h"
#include "helpers/configure_outputs/kinet_output_pages.h"
#include "helpers/configure_outputs/universe_helper_pages.h"
#include "kinet_library/discovered_kinet_power_supplies.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "korvel_widgets/input/ip_address_edit.h"
#include "korvel_widgets/input/ip_configuration_widget.h"
#include "korvel_widgets/input/show_more_combo_box.h"
#include "models/zelvo_application_models.h"
#include "models/zelvo_kinet_power_supply_model.h"
#include "output/controller.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"
#include "os/net/network_adapters.h"
#include "project/project_properties.h"
#include "property_models/engine_property_models.h"
#include "ru_dev/models/universe_filter_model.h"
#include "ru_dev/operations/universe_operations.h"
#include "ru_dev/models/universe_model.h"
#include "helper_gui_driver.h"
#include "review_pictures.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/information_popup_button.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/patch/patch_universe_list_view.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/switch_control.h"
#include "widgets/universe_range_edit.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_launch_actions.h"
#include "widgets/zelvo_header_label.h"
#include "widgets/zelvo_segmented_control.h"

namespace configure_outputs_helper_gui_test {
namespace {

using namespace walkthrough_gui_driver;
using Helper = ConfigureOutputsHelper;
using Model = ConfigureOutputsPropertyModel;

// Waits for the condition while events run, for at most ten seconds.
template <class Condition>
bool processUntil(Condition condition)
{
    // The condition is tried before the clock is read, so one that already holds returns without
    // running an event. It is evaluated again after the loop, so it must bear being run several
    // times; callers use that to fetch an editor pointer inside the condition and read it
    // afterwards.
    QElapsedTimer timer;
    timer.start();
    // Each turn handles pending events for about 10 ms and then looks again. The ten-second limit
    // is checked between turns, so a slow handler can overrun it, and the result still comes from
    // the condition and not from the clock.
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The main window is what gets pictured, not the helper page alone, so a call has to stand after
// the state it is meant to show and before the step that changes it.
void picture(const QString& name)
{
    korvel::test::saveReviewPicture(&window(), kit_test::pictureName(name, QStringLiteral("window")));
}

// The helper's page id is optional. No page becomes -1, which lets the tests compare a plain int
// with the page enumerators and print a number when they differ.
int page(Helper& helper)
{
    return helper.currentPageId().value_or(-1);
}

// Goes from the action to the button the tool bar made for it. The result is null when the tool
// bar has no widget for the action or the widget is no tool button, so callers check it before
// use.
QToolButton* toolButton(ObjectViewWidget* view, int kind)
{
    return qobject_cast<QToolButton*>(view->toolBar()->widgetForAction(view->action(kind)));
}

// The assertions here return from this function alone, not from the test that called it. Tests
// therefore check the page they expect after the click rather than rely on this call to stop them.
void clickAction(ObjectViewWidget* view, int kind)
{
    QToolButton* button = toolButton(view, kind);
    ASSERT_NE(button, nullptr);
    // A mouse click on a disabled button does nothing and reports nothing. Checking the action
    // first makes the failure appear here instead of as a puzzling wrong page a few lines later.
    ASSERT_TRUE(view->action(kind)->isEnabled());
    clickCentre(button);
}

// The card is found by the protocol it stands for and not by its position, so this works whatever
// the order of the cards. The protocol page must be the current one, since the click is a real one
// at the card's centre.
void choose(Helper& helper, OutputDriverType protocol)
{
    clickCentre(helper.protocolPage()->button(QVariant::fromValue(protocol)));
}

// Works like choose(), but on the page reached by Add on the KiNET list, which has to be showing.
// With FromNetwork the click can start a scan that runs before the call returns.
void chooseKinetOption(Helper& helper, CreateKinetOutputsPage::Option option)
{
    clickCentre(helper.createKinetPage()->button(QVariant::fromValue(option)));
}

// From the protocol page, KiNET's list and its Add to the page that adds supplies from the
// library.
void openKinetLibraryPage(Helper& helper)
{
    // Must start on the protocol page. The last step is a fatal assertion inside a helper
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when the library page
    // was not reached.
    choose(helper, OutputDriverType::Kinet);
    clickAction(helper.kinetOutputsPage()->listView(), ObjectViewWidget::AddAction);
    chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromLibrary);
    ASSERT_EQ(page(helper), Helper::AddKinetOutputsFromLibrary);
}

// The titles the list's delegate draws, top to bottom.
QStringList rowTitles(QAbstractItemView* view)
{
    // Asks the delegate for the title it would paint, so the tests compare what the user reads and
    // not the model's raw data: a KiNET address of 0 appears here as "No IP address". The view has
    // to use an AbstractZelvoItemDelegate, because the cast is used directly.
    auto* delegate = qobject_cast<AbstractZelvoItemDelegate*>(view->itemDelegate());
    QStringList titles;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        const QModelIndex index = view->model()->index(row, 0);
        // initFrom() fills the option from the whole view, including its rectangle, so the
        // rectangle is replaced by that of the row before the delegate is asked.
        option.rect = view->visualRect(index);
        titles << delegate->rowOptions(option, index).title;
    }
    return titles;
}

// The row is scrolled into sight first, because visualRect() of a row outside the viewport gives a
// point that a click would miss. The event goes to the viewport, which is where an item view takes
// its mouse input. With Ctrl the row joins the selection instead of replacing it.
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    deliverPosted();
}

// Empties the field and then types key by key, so the page reacts to each intermediate text as it
// would for a user. Going through the empty field also means that nothing of the previous text can
// join the new one.
void typeUniverses(CreateUniverseHelperPage* page, const QString& text)
{
    page->rangeEdit()->selectAll();
    QTest::keyClick(page->rangeEdit(), Qt::Key_Backspace);
    QTest::keyClicks(page->rangeEdit(), text);
}

// What a message over the helper said, and the button it was answered with.
struct Answered
{
    // Both strings stay empty when no message was found, so a test that compares them with the
    // expected words fails as well as the timer's own check.
    QString title;
    QString text;
};

// Answers the next message over the helper with the button of the text.
void answerNextMessage(const QString& button, Answered* answered = nullptr)
{
    // The step that raises a message does not return until the message is answered, so the answer
    // has to be queued before that step. The zero timer then fires inside the message's own event
    // loop. The button text is copied into the lambda, but the Answered object is held by pointer
    // and must live until the timer has run.
    QTimer::singleShot(0, &window(), [button, answered] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget);
            // Dialogs that exist but are hidden are passed over, so a message that was answered
            // earlier and not yet deleted is not taken for the present one.
            if (!dialog || !dialog->isVisible())
                continue;
            if (answered) {
                answered->title = dialog->header()->titleLabel()->text();
                answered->text = dialog->header()->subtitleLabel()->text();
                // The wording is normally in the header's subtitle. When that is empty, the first
                // other label with text is taken, and the isEmpty() test keeps later labels from
                // overwriting it.
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (answered->text.isEmpty() && label != dialog->header()->titleLabel() && !label->text().isEmpty())
                        answered->text = label->text();
            }
            for (QAbstractButton* shown : dialog->buttonBox()->buttons()) {
                if (shown->text() == button) {
                    QTest::mouseClick(shown, Qt::LeftButton);
                    // Leaves at once, because the click may have ended the dialog and its list of
                    // buttons should not be walked any further.
                    return;
                }
            }
            ADD_FAILURE() << "no button " << button.toStdString();
            // Without the wanted button the message is rejected after the failure is noted.
            // Otherwise its loop would go on waiting and the whole test run would hang there.
            dialog->reject();
            return;
        }
        ADD_FAILURE() << "no message to answer with " << button.toStdString();
    });
}

// Reads the project itself and not a list on a page. The values are the stored ones: sACN is
// stored from zero, so a typed 1 gives 0 here and a typed 8 gives 7, while Art-Net numbers are
// stored as typed.
std::vector<uint32_t> universeNumbers(UniverseAddress::Kind kind)
{
    std::vector<uint32_t> numbers;
    auto it = Archive::iterateCurrent<Universe>();
    while (it.advance())
        if (it->address().kind() == kind)
            numbers.push_back(it->address().value());
    // The order in which the archive yields its universes is not relied on; sorted, the result can
    // be compared directly with a literal list.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The tests open the helper through run(), and many compare the count of undo steps before and
// after it. A visit that changed something must add exactly one step however many pages were used,
// and a visit that changed nothing or was discarded must add none.
class ConfigureOutputsHelperGuiTest : public WalkthroughWindowTest
{
protected:
    // The base stack of the undo manager, where a finished visit to the helper arrives as a single
    // step. Counts and step names in the tests are read from it.
    QUndoStack& history() { return *engine().editingContext().undoManager()->baseStack(); }

    // Also switches the window to the Patch tab by a real click on the tab, and one test calls it
    // for that effect. The result is null when no visible button carries the action.
    QToolButton* launchButton()
    {
        SelectionContextWidget* selection = showSelectionHome();
        QTabBar* bar = selection->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(selection->tabWidget()->indexOf(selection->patchPage())).center());
        deliverPosted();
        QAction* action = engine().helpServices().helperLaunchActions()->action(HelperLaunchActions::ConfigureOutputs);
        // The button is recognised by the shared action it carries, not by its text, and it has to
        // be visible. run() checks the text separately.
        for (auto* button : selection->patchWidget()->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }

    // Opens the helper from the Patch tab and takes the steps in it; they close it.
    void run(const std::function<void(Helper&)>& steps)
    {
        QToolButton* button = launchButton();
        ASSERT_NE(button, nullptr) << "Configure outputs on the Patch tab";
        EXPECT_EQ(button->defaultAction()->text(), QStringLiteral("Configure outputs"));
        // The click on the button enters the helper's modal loop, and this lambda is run from
        // within that loop. Control comes back here after the helper has closed, so what follows
        // run() in a test sees the finished result.
        const bool drove = driveModalHelper<Helper>(button, [&](Helper& helper) {
            // Focus and the view's Delete key need the helper's window to be the active one,
            // whichever window an earlier test left active.
            helper.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(helper.window()));
            steps(helper);
            // A failed ASSERT inside the steps returns from them early, with the helper still
            // open. Rejecting it ends the modal loop, so one failure does not block the tests that
            // come after.
            if (helper.isVisible()) {
                ADD_FAILURE() << "the steps left the helper open";
                helper.reject();
            }
        });
        EXPECT_TRUE(drove);
        deliverPosted();
        EXPECT_EQ(window().findChild<Helper*>(), nullptr);
    }

    // The same button is Finish on the protocol and list pages, Add on the pages that create
    // outputs and Commit on the settings page. So this call closes the helper on the first two and
    // returns to the list on the others. It asserts that the button is enabled, since a click on a
    // disabled one would pass without effect.
    void finish(Helper& helper)
    {
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        clickCentre(helper.finishButton());
    }

    // On a creation or settings page this goes back to the list; on a list or the protocol page it
    // leaves the helper. Where changes would be lost a message asks first, so answerNextMessage()
    // has to be queued before this call in that case.
    void cancel(Helper& helper) { clickCentre(helper.cancelButton()); }

    // The engine's own model, the one the settings page writes to. Tests read it to see that a
    // control took effect before Commit, and set it directly to prepare values without typing
    // them.
    ConfigureOutputsPropertyModel& properties()
    {
        return *engine().workspaceServices().propertyModels()->configureOutputsPropertyModel();
    }
};

TEST_F(ConfigureOutputsHelperGuiTest, OpensOnTheProtocolsWithTheirCountsAndListsTheDmxOutputs)
{
    const int steps = history().count();
    // The number of DMX outputs is taken from the project and not written down, so the
    // expectations below hold for any number, including none.
    const size_t dmx = universeNumbers(UniverseAddress::Dmx).size();
    run([&](Helper& helper) {
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Outputs"));
        EXPECT_EQ(page(helper), Helper::SelectProtocol);
        EXPECT_EQ(helper.protocolPage()->header()->titleLabel()->text(), QStringLiteral("Select a protocol"));
        EXPECT_TRUE(helper.finishButton()->isVisible());
        EXPECT_TRUE(helper.cancelButton()->isVisible());
        // The protocol page is the first one, so there is nothing to go back to.
        EXPECT_FALSE(helper.backButton()->isVisible());
        const struct
        {
            OutputDriverType protocol;
            QString name;
            size_t count;
        } rows[] = {{OutputDriverType::Dmx, QStringLiteral("DMX"), dmx},
                    {OutputDriverType::ArtNet, QStringLiteral("Art-Net"), 0},
                    {OutputDriverType::Sacn, QStringLiteral("sACN"), 0},
                    {OutputDriverType::Kinet, QStringLiteral("KiNET"), 0}};
        for (const auto& row : rows) {
            CardButton* card = helper.protocolPage()->button(QVariant::fromValue(row.protocol));
            ASSERT_NE(card, nullptr) << row.name.toStdString();
            EXPECT_EQ(card->text(), row.name);
        }
        picture(QStringLiteral("configure_outputs_protocols"));

        choose(helper, OutputDriverType::Dmx);
        ASSERT_EQ(page(helper), Helper::DmxUniverses);
        UniverseHelperPage* list = helper.universePage(OutputDriverType::Dmx);
        EXPECT_EQ(list->model()->rowCount(), int(dmx));
        EXPECT_EQ(list->titleLabel()->text(), dmx ? QStringLiteral("DMX Outputs") : QStringLiteral("There are no DMX outputs"));
        EXPECT_FALSE(list->listView()->action(ObjectViewWidget::AddAction)->isVisible()) << "DMX outputs are fixed";
        EXPECT_TRUE(list->listView()->action(ObjectViewWidget::SettingsAction)->isVisible());
        QStringList expected;
        // The rows show numbers counted from one, so two DMX outputs give the titles "1" and "2".
        for (size_t i = 1; i <= dmx; ++i)
            expected << QString::number(i);
        EXPECT_EQ(rowTitles(list->listView()->view()), expected);
        if (dmx > 0) {
            clickRow(list->listView()->view(), 0);
            // The row has just been selected, so Delete is off because of the protocol and not for
            // want of a selection; the tool tip has to give that reason.
            EXPECT_FALSE(list->listView()->action(ObjectViewWidget::DeleteAction)->isEnabled());
            EXPECT_TRUE(list->listView()->action(ObjectViewWidget::DeleteAction)->toolTip().contains(
                QStringLiteral("cannot be removed")));
            // The key is tried apart from the button, because it reaches the view without passing
            // through the disabled tool button.
            QTest::keyClick(list->listView()->view(), Qt::Key_Delete);
            deliverPosted();
            EXPECT_EQ(universeNumbers(UniverseAddress::Dmx).size(), dmx) << "the key deletes no DMX output";
        }
        picture(QStringLiteral("configure_outputs_dmx"));
        clickCentre(helper.backButton());
        EXPECT_EQ(page(helper), Helper::SelectProtocol);
        finish(helper);
    });
    // The helper was closed with Finish and not with Cancel, and still an empty step on the undo
    // stack would be wrong.
    EXPECT_EQ(history().count(), steps) << "nothing changed, nothing to undo";
}

// The protocol cards from the keyboard: the first has the focus on entry, Up and Down move
// it card by card (no further than the ends), Return chooses the focused card and only that:
// the page's Finish stays unpressed. Escape cancels.
TEST_F(ConfigureOutputsHelperGuiTest, TheProtocolCardsAreChosenFromTheKeyboard)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        const auto card = [&](OutputDriverType protocol) {
            return helper.protocolPage()->button(QVariant::fromValue(protocol));
        };
        // The key goes to whatever widget has the focus, not to a card named by the test, so the
        // checks prove that the focus itself moves. The focus widget is null when the application
        // has no active window, which is why it is asserted.
        const auto press = [](Qt::Key key) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), key);
            deliverPosted();
        };
        // The check on Return below has a meaning only while there is a Finish button on show that
        // Return could press by mistake.
        ASSERT_TRUE(helper.finishButton()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::Dmx)) << "the first card on entry";
        press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::Dmx)) << "Up stops at the first card";
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        // Two steps down from DMX pass Art-Net and reach sACN; the Up that follows goes back to
        // Art-Net, the card Return then chooses.
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::Sacn));
        press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::ArtNet));
        picture(QStringLiteral("configure_outputs_protocols_keyboard"));
        press(Qt::Key_Return);
        ASSERT_TRUE(helper.isVisible()) << "Return on a card did not press Finish";
        EXPECT_EQ(page(helper), Helper::ArtNetUniverses) << "Return chose the focused card";
        clickCentre(helper.backButton());
        ASSERT_EQ(page(helper), Helper::SelectProtocol);
        // Which card has the focus after coming back is not assumed. The loop walks down until
        // KiNET has it, and the limit of ten keys turns a stuck focus into a failure instead of an
        // endless loop.
        for (int keys = 0; keys < 10 && QApplication::focusWidget() != card(OutputDriverType::Kinet); ++keys)
            press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::Kinet));
        press(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), card(OutputDriverType::Kinet)) << "Down stops at the last card";
        // Nothing was changed in this visit, so no message is expected and no answer is queued
        // before the key.
        press(Qt::Key_Escape);
        EXPECT_FALSE(helper.isVisible()) << "Escape cancels";
    });
    EXPECT_EQ(history().count(), steps);
}

// Every kind the output-kind table places on the protocol page has its card there, in its
// place, and a page listing its outputs under its name.
TEST_F(ConfigureOutputsHelperGuiTest, EveryOfferedKindOfTheTableHasItsCardAndItsListPage)
{
    run([&](Helper& helper) {
        // A place of 0 means the kind is not offered on the protocol page. The other places count
        // from one, so place 1 is compared with PROTOCOLS[0]. Adding a kind to the table without
        // its card or its page makes this test fail.
        for (const OutputKind& row : OUTPUT_KINDS) {
            if (row.outputsHelperPlace == 0)
                continue;
            SCOPED_TRACE(row.name);
            const auto protocol = OutputDriverType(row.kind);
            EXPECT_EQ(SelectProtocolHelperPage::PROTOCOLS[size_t(row.outputsHelperPlace - 1)], protocol);
            CardButton* card = helper.protocolPage()->button(QVariant::fromValue(protocol));
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->text(), QString::fromLatin1(row.name));
            choose(helper, protocol);
            ASSERT_NE(page(helper), int(Helper::SelectProtocol)) << "the card opens a page";
            auto* title = helper.currentPage()->findChild<ZelvoTitleLabel*>();
            ASSERT_NE(title, nullptr);
            const QString name = QString::fromLatin1(row.name);
            // Either wording passes, because it depends on the project whether there are outputs
            // of the kind. The name in it has to be the one from the table.
            EXPECT_TRUE(title->text() == name + QStringLiteral(" Outputs")
                        || title->text() == QStringLiteral("There are no %1 outputs").arg(name))
                << title->text().toStdString();
            // choose() needs the protocol page, so each turn of the loop has to end there.
            clickCentre(helper.backButton());
            ASSERT_EQ(page(helper), int(Helper::SelectProtocol));
        }
        finish(helper);
    });
}

TEST_F(ConfigureOutputsHelperGuiTest, SacnUniversesAreAddedFromRangesAndDeletedAsOneStep)
{
    const int steps = history().count();
    // Ids of the universes this visit creates, kept beyond the helper so that the selection can be
    // checked for them after it has closed.
    std::vector<int32_t> added;
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Sacn);
        ASSERT_EQ(page(helper), Helper::SacnUniverses);
        UniverseHelperPage* list = helper.universePage(OutputDriverType::Sacn);
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("There are no sACN outputs"));
        EXPECT_FALSE(list->listView()->action(ObjectViewWidget::DeleteAction)->isVisible());
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        ASSERT_EQ(page(helper), Helper::CreateSacnUniverses);
        CreateSacnUniverseHelperPage* create = helper.createSacnPage();
        EXPECT_EQ(create->titleLabel()->text(), QStringLiteral("Add sACN Outputs"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Add"));
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "an empty text adds nothing";
        typeUniverses(create, QStringLiteral("1-4, 8, 10"));
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        finish(helper);
        ASSERT_EQ(page(helper), Helper::SacnUniverses) << "Add returns to the list and keeps the helper open";
        // The typed "1-4, 8, 10" counts from one and the stored numbers from zero: 1-4 becomes 0
        // to 3, 8 becomes 7 and 10 becomes 9. The titles below show the typed numbers again.
        EXPECT_EQ(universeNumbers(UniverseAddress::Sacn), (std::vector<uint32_t>{0, 1, 2, 3, 7, 9}));
        EXPECT_EQ(rowTitles(list->listView()->view()),
                  (QStringList{"1", "2", "3", "4", "8", "10"}));
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("sACN Outputs"));
        for (int row = 0; row < list->model()->rowCount(); ++row)
            added.push_back(list->model()->index(row, 0).data(Qt::UserRole + 1).toInt());
        picture(QStringLiteral("configure_outputs_sacn"));

        // Numbers that all exist already are refused until a new one joins them.
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        EXPECT_TRUE(create->rangeEdit()->text().isEmpty()) << "the page opens empty";
        typeUniverses(create, QStringLiteral("1-2"));
        EXPECT_EQ(create->errorLabel()->text(), QStringLiteral("All of the specified outputs already exist."));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        picture(QStringLiteral("configure_outputs_sacn_create_error"));
        // The text is now "1-2, 5". One new number is enough for it to be accepted: the two that
        // exist are passed over, and 5 is added as stored number 4.
        QTest::keyClicks(create->rangeEdit(), QStringLiteral(", 5"));
        EXPECT_TRUE(create->errorLabel()->text().isEmpty());
        finish(helper);
        EXPECT_EQ(universeNumbers(UniverseAddress::Sacn), (std::vector<uint32_t>{0, 1, 2, 3, 4, 7, 9}))
            << "only the new one";
        // The list is ordered by number, so after the addition it reads 1, 2, 3, 4, 5, 8, 10 and
        // the new universe is in row 4.
        added.push_back(list->model()->index(4, 0).data(Qt::UserRole + 1).toInt());

        // Two rows deleted at once.
        clickRow(list->listView()->view(), 5);
        // Rows 5 and 6 hold universes 8 and 10, stored as 7 and 9. Ctrl keeps the first row
        // selected while the second joins it.
        clickRow(list->listView()->view(), 6, Qt::ControlModifier);
        EXPECT_EQ(list->selectedUniverses().count(), 2u);
        Answered asked;
        // Queued ahead of the click, since clickAction() does not come back until the question has
        // been answered.
        answerNextMessage(QStringLiteral("Delete"), &asked);
        clickAction(list->listView(), ObjectViewWidget::DeleteAction);
        EXPECT_EQ(asked.title, QStringLiteral("Delete outputs"));
        EXPECT_EQ(asked.text, QStringLiteral("Do you want to delete 2 outputs?"));
        EXPECT_EQ(universeNumbers(UniverseAddress::Sacn), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
        clickCentre(helper.backButton());
        // Seven universes less the two deleted leave five. The card on the protocol page has to
        // follow the changes although they are not committed yet.
        EXPECT_EQ(helper.protocolPage()->button(QVariant::fromValue(OutputDriverType::Sacn))->cardStyle().subtitle,
                  QStringLiteral("5 universes"));
        finish(helper);
    });
    // Two additions and a deletion were made on the way, yet undoing has to take back the whole
    // visit at once.
    ASSERT_EQ(history().count(), steps + 1) << "one step for all of it";
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Configure Outputs"));
    // None of the universes made in the helper may be left selected in the main window, the
    // deleted ones included. An id can lie beyond the end of the set, so the size is compared
    // before the bit is read.
    const auto& selected = engine().editingContext().selectionManager()->selection(30);
    for (int32_t id : added)
        EXPECT_FALSE(size_t(id) < selected.size() && selected.test(size_t(id))) << "universe " << id << " selected";
    history().undo();
    EXPECT_TRUE(universeNumbers(UniverseAddress::Sacn).empty());
    history().redo();
    EXPECT_EQ(universeNumbers(UniverseAddress::Sacn), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // The last undo takes the redone universes out again, which leaves the project without the
    // sACN outputs of this test.
    history().undo();
}

// What the field cannot take stays as typed, never joined into another list ("0-3" read as
// universe 3): the page says which numbers the protocol takes, at either end of its range,
// and Add waits until the list is typed right; the range then added is the one meant.
TEST_F(ConfigureOutputsHelperGuiTest, ARefusedUniverseNumberStaysAsTypedAndIsAnsweredWithTheValidRange)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Sacn);
        clickAction(helper.universePage(OutputDriverType::Sacn)->listView(), ObjectViewWidget::AddAction);
        ASSERT_EQ(page(helper), Helper::CreateSacnUniverses);
        CreateSacnUniverseHelperPage* create = helper.createSacnPage();
        const QString range = QStringLiteral("sACN universes are numbered from 1 to 63999.");
        EXPECT_TRUE(create->errorLabel()->text().isEmpty());

        typeUniverses(create, QStringLiteral("0"));
        EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("0"));
        // Zero is a number, but sACN counts from 1, so the refusal names the whole range and not
        // just the key that was wrong.
        EXPECT_EQ(create->errorLabel()->text(), range);
        EXPECT_TRUE(create->errorLabel()->isVisible());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        picture(QStringLiteral("configure_outputs_sacn_range"));
        helper_gui_driver::onSmallScreen([] { picture(QStringLiteral("configure_outputs_sacn_range_1024x768")); });

        // Typed on, the range stands as typed with the note; Return adds nothing.
        QTest::keyClicks(create->rangeEdit(), QStringLiteral("-3"));
        EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("0-3"));
        EXPECT_EQ(create->errorLabel()->text(), range);
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        // The disabled button carries the same words as the label, so the reason can also be found
        // where the user is stuck.
        EXPECT_EQ(helper.finishButton()->toolTip(), range);
        // Return normally stands for Add here. While Add is off it must neither add a part of the
        // list nor leave the page.
        QTest::keyClick(create->rangeEdit(), Qt::Key_Return);
        EXPECT_EQ(page(helper), Helper::CreateSacnUniverses);
        EXPECT_TRUE(universeNumbers(UniverseAddress::Sacn).empty());

        // What the field cannot take, or cannot take yet, is said beside it; a list that
        // does not end in a universe is not added short.
        const QString unfinished = QStringLiteral("A list ends with a universe, as in 1-4, 8, 10.");
        // One bad entry refuses the whole list: in "63999,64000" the first number is the highest
        // valid one and still nothing can be added. A text ending in a comma or a hyphen is
        // unfinished, not out of range, and gets its own words. The two last rows have no message
        // and can be added.
        const struct
        {
            const char* typed;
            QString said;
            bool addable;
        } rows[] = {
            {"63999,64000", range, false},
            {"1-4, 8x", range, false},
            {"2,", unfinished, false},
            {"1-", unfinished, false},
            {"63999", QString(), true},
            {"2, 4", QString(), true},
        };
        // The rows run on the same page, one after the other, so they also show that a message is
        // replaced by the next: "63999" follows the unfinished "1-" and has to clear what was said
        // about it.
        for (const auto& row : rows) {
            typeUniverses(create, QString::fromLatin1(row.typed));
            EXPECT_EQ(create->rangeEdit()->text(), QString::fromLatin1(row.typed)) << row.typed;
            EXPECT_EQ(create->errorLabel()->text(), row.said) << row.typed;
            // Visibility is checked only where there are words to show; for a valid list just the
            // empty text matters.
            if (!row.said.isEmpty()) {
                EXPECT_TRUE(create->errorLabel()->isVisible()) << row.typed;
            }
            EXPECT_EQ(helper.finishButton()->isEnabled(), row.addable) << row.typed;
            if (!row.addable) {
                EXPECT_EQ(helper.finishButton()->toolTip(), row.said) << row.typed;
                picture(QStringLiteral("configure_outputs_sacn_unfinished"));
            }
        }

        // Left and entered again, the page opens without it; Art-Net says its own range.
        cancel(helper);
        // The valid text "2, 4" was still in the field when the page was left. Leaving it asks
        // nothing and adds nothing, as the count of universes after the run confirms.
        ASSERT_EQ(page(helper), Helper::SacnUniverses);
        clickAction(helper.universePage(OutputDriverType::Sacn)->listView(), ObjectViewWidget::AddAction);
        EXPECT_TRUE(create->errorLabel()->text().isEmpty());
        // The range meant, typed right, is the one added.
        typeUniverses(create, QStringLiteral("1-4"));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        finish(helper);
        ASSERT_EQ(page(helper), Helper::SacnUniverses);
        clickCentre(helper.backButton());
        choose(helper, OutputDriverType::ArtNet);
        clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::AddAction);
        ASSERT_EQ(page(helper), Helper::CreateArtNetUniverses);
        // Art-Net starts at 0, so here only the upper end is tried: 32768 is one more than the
        // last number.
        typeUniverses(helper.createArtNetPage(), QStringLiteral("32768"));
        EXPECT_EQ(helper.createArtNetPage()->rangeEdit()->text(), QStringLiteral("32768"));
        EXPECT_EQ(helper.createArtNetPage()->errorLabel()->text(),
                  QStringLiteral("Art-Net universes are numbered from 0 to 32767."));
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        cancel(helper);
        clickCentre(helper.backButton());
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1);
    // The list was typed as "1-4" and is stored from zero. Neither "2, 4" nor any refused text has
    // left a universe behind.
    EXPECT_EQ(universeNumbers(UniverseAddress::Sacn), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(universeNumbers(UniverseAddress::ArtNet).empty());
    history().undo();
}

TEST_F(ConfigureOutputsHelperGuiTest, TheArtNetBoxesAndTheTypedUniversesFollowEachOther)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::ArtNet);
        UniverseHelperPage* list = helper.universePage(OutputDriverType::ArtNet);
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("There are no Art-Net outputs"));
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        ASSERT_EQ(page(helper), Helper::CreateArtNetUniverses);
        CreateArtNetUniverseHelperPage* create = helper.createArtNetPage();
        EXPECT_EQ(create->titleLabel()->text(), QStringLiteral("Add Art-Net Outputs"));
        EXPECT_TRUE(create->rangeEdit()->hasFocus());

        // Typed text: the boxes show one universe or a whole sub-net, else nothing.
        const struct
        {
            QString typed;
            // An empty string stands for a box that shows nothing, which is expected when the
            // typed list does not fit a single value of that box.
            QString net, subNet, universe;
            // The universe box is disabled only while a whole sub-net is meant, as there is then
            // no single universe to choose.
            bool universeEnabled;
            bool wholeSubNet;
        } typed[] = {
            {"0", "0", "0", "0", true, false},
            {"32767", "127", "15", "15", true, false},
            {"4660", "18", "3", "4", true, false},
            {"288-303", "1", "2", "", false, true},
            {"288-295, 304-311", "", "", "", true, false},
            {"1, 2", "", "", "", true, false},
        };
        // A number is Net * 256 + Sub-Net * 16 + Universe. 4660 is 18 * 256 + 3 * 16 + 4, and
        // 32767 is 127 * 256 + 15 * 16 + 15. 288-303 runs from universe 0 to 15 of Net 1, Sub-Net
        // 2, so it is a whole sub-net. "288-295, 304-311" also has sixteen numbers, but they lie
        // in Sub-Nets 2 and 3, so the boxes stay empty.
        for (const auto& row : typed) {
            SCOPED_TRACE(row.typed.toStdString());
            typeUniverses(create, row.typed);
            EXPECT_EQ(create->netBox()->text(), row.net);
            EXPECT_EQ(create->subNetBox()->text(), row.subNet);
            EXPECT_EQ(create->universeBox()->text(), row.universe);
            EXPECT_EQ(create->universeBox()->isEnabled(), row.universeEnabled);
            EXPECT_EQ(create->wholeSubNetBox()->isChecked(), row.wholeSubNet);
        }

        // The boxes write the text: Net 1, Sub-Net 2 and the whole sub-net.
        typeUniverses(create, QStringLiteral("0"));
        create->netBox()->setFocus();
        // Selecting the content makes the typed digit replace the 0 in the box instead of joining
        // it.
        create->netBox()->selectAll();
        QTest::keyClicks(create->netBox(), QStringLiteral("1"));
        // The other two boxes still hold the zeros that the text "0" gave them, so Net 1 alone
        // means 1 * 256 = 256. Sub-Net 2 then adds 2 * 16 and gives 288.
        EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("256"));
        create->subNetBox()->selectAll();
        QTest::keyClicks(create->subNetBox(), QStringLiteral("2"));
        EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("288"));
        create->wholeSubNetBox()->setFocus();
        // Space switches the check box from the keyboard. Universe 0 of the sub-net widens to all
        // sixteen, 288 to 303.
        QTest::keyClick(create->wholeSubNetBox(), Qt::Key_Space);
        EXPECT_EQ(create->rangeEdit()->text(), QStringLiteral("288-303"));
        EXPECT_EQ(create->addresses().size(), 16);
        EXPECT_TRUE(create->wholeSubNetBox()->isChecked());
        EXPECT_FALSE(create->universeBox()->isEnabled());
        picture(QStringLiteral("configure_outputs_artnet_create"));

        // A key past the top of a box's range: the addresses took the number of the keys
        // before it, and went on without a word. It is said under the box, and Finish waits
        // until the box is typed in again.
        create->wholeSubNetBox()->setFocus();
        QTest::keyClick(create->wholeSubNetBox(), Qt::Key_Space);
        // The third of the cases below types in the universe box, which takes no keys while the
        // whole sub-net is checked.
        ASSERT_TRUE(create->universeBox()->isEnabled());
        const struct
        {
            QSpinBox* box;
            const char* typed;
            const char* range;
            const char* said;
        } past[] = {
            {create->netBox(), "200", "5120", "Net is from 0 to 127."},
            {create->subNetBox(), "20", "32", "Sub-Net is from 0 to 15."},
            {create->universeBox(), "16", "1", "Universe is from 0 to 15."},
        };
        // The key that would leave the range is refused and the keys before it stay. Net "200"
        // stops at 20, and 20 * 256 is 5120. Sub-Net "20" stops at 2, which is 32. Universe "16"
        // stops at 1. The text field therefore holds a valid number, and only the label and the
        // disabled button tell that it is not what was typed.
        for (const auto& row : past) {
            SCOPED_TRACE(row.typed);
            typeUniverses(create, QStringLiteral("0"));
            // There is one label for each box, so the refusal appears beside the box it is about.
            // Typing "0" in the text first puts the boxes back, and no refusal may be left from
            // the turn before.
            QLabel* said = create->refusalLabel(row.box);
            ASSERT_NE(said, nullptr);
            EXPECT_FALSE(said->isVisible());
            row.box->setFocus();
            row.box->selectAll();
            QTest::keyClicks(row.box, QString::fromLatin1(row.typed));
            EXPECT_EQ(create->rangeEdit()->text(), QString::fromLatin1(row.range));
            EXPECT_TRUE(said->isVisible());
            EXPECT_EQ(said->text(), QString::fromLatin1(row.said));
            EXPECT_FALSE(helper.finishButton()->isEnabled()) << "Finish waits";
            if (row.box == create->netBox())
                picture(QStringLiteral("configure_outputs_artnet_create_refused"));
            QTest::keyClick(row.box, Qt::Key_Backspace);
            EXPECT_FALSE(said->isVisible()) << "typing again takes it back";
        }

        typeUniverses(create, QStringLiteral("4660"));
        finish(helper);
        ASSERT_EQ(page(helper), Helper::ArtNetUniverses);
        // The title gives the three parts and the number they make: 18 * 256 + 3 * 16 + 4 = 4660.
        EXPECT_EQ(rowTitles(list->listView()->view()), QStringList{"Net 18 Sub-Net 3 Universe 4 (Port 4660)"});
        picture(QStringLiteral("configure_outputs_artnet"));
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        typeUniverses(create, QStringLiteral("4660"));
        EXPECT_EQ(create->errorLabel()->text(), QStringLiteral("All of the specified outputs already exist."));
        picture(QStringLiteral("configure_outputs_artnet_create_error"));
        // Cancel on the creation page goes back one page.
        cancel(helper);
        EXPECT_EQ(page(helper), Helper::ArtNetUniverses);
        EXPECT_TRUE(helper.isVisible());
        // On the list page the button closes the helper and keeps the universe that was added.
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(universeNumbers(UniverseAddress::ArtNet), std::vector<uint32_t>{4660});
    history().undo();
    EXPECT_TRUE(universeNumbers(UniverseAddress::ArtNet).empty());
}

TEST_F(ConfigureOutputsHelperGuiTest, CancelAsksFirstThenRollsBackAndRestoresTheUniverseSelection)
{
    const int steps = history().count();
    // Held as a copy, because the selection may change while the helper is open and has to be
    // compared with its earlier state afterwards.
    const bitvector before = engine().editingContext().selectionManager()->selection(30);
    // The same visit is made twice. With "Cancel" the question is declined, so the helper stays
    // open and has to be left by a second question; with "Discard" the first answer already closes
    // it.
    for (const char* answer : {"Cancel", "Discard"}) {
        SCOPED_TRACE(answer);
        bool stayed = false;
        run([&](Helper& helper) {
            choose(helper, OutputDriverType::ArtNet);
            clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::AddAction);
            typeUniverses(helper.createArtNetPage(), QStringLiteral("1-3"));
            finish(helper);
            // The new universes are in the project as soon as Add is pressed, before the helper is
            // finished. Cancel therefore has to take them out again and cannot simply drop a list.
            EXPECT_EQ(universeNumbers(UniverseAddress::ArtNet).size(), 3u) << "visible at once";
            Answered asked;
            answerNextMessage(QString::fromLatin1(answer), &asked);
            cancel(helper);
            EXPECT_EQ(asked.title, QStringLiteral("Discard all changes made?"));
            // Read straight after the answered question, while the helper still exists. The value
            // is compared after the run with the answer that was given.
            stayed = helper.isVisible();
            if (!stayed)
                return;
            // Discarding now.
            answerNextMessage(QStringLiteral("Discard"));
            cancel(helper);
        });
        EXPECT_EQ(stayed, QString::fromLatin1(answer) == QLatin1String("Cancel")) << "keeping the changes stays";
        // Both rounds end in a discard, so the project, the undo stack and the selection have to
        // be as before the helper was opened.
        EXPECT_TRUE(universeNumbers(UniverseAddress::ArtNet).empty());
        EXPECT_EQ(history().count(), steps);
        EXPECT_EQ(engine().editingContext().selectionManager()->selection(30), before);
    }
}

TEST_F(ConfigureOutputsHelperGuiTest, EachProtocolsSettingsShowItsOwnGroupsAndCommitAsOneStep)
{
    const int steps = history().count();
    // Fetches the controller anew at each use, so the checks after the run and after the undo read
    // the state of that moment.
    const auto controller = [] { return Archive::get<Controller>(0); };
    // The present values are noted instead of assumed. Each switch is clicked once, so the
    // expected result is the opposite of what was there.
    const bool broadcastBefore = controller()->artNetBroadcastDisabled();
    const bool artSyncBefore = controller()->artSyncEnabled();
    const bool kinetSyncBefore = controller()->kinetSyncEnabled();
    const bool mirroredBefore = controller()->dmxMirrored();
    run([&](Helper& helper) {
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        const struct
        {
            OutputDriverType protocol;
            QString title;
            // Which groups the page shows for the protocol. The eDMX group belongs to all but DMX,
            // and each of the others to its own protocol. The refresh rate is outside these and is
            // expected on every settings page.
            bool edmx, dmx, artNet, kinet, sacn;
            const char* picture;
        } rows[] = {
            {OutputDriverType::Dmx, "DMX Settings", false, true, false, false, false, "configure_outputs_settings_dmx"},
            {OutputDriverType::ArtNet, "Art-Net Settings", true, false, true, false, false,
             "configure_outputs_settings_artnet"},
            {OutputDriverType::Sacn, "sACN Settings", true, false, false, false, true, "configure_outputs_settings_sacn"},
            {OutputDriverType::Kinet, "KiNET Settings", true, false, false, true, false,
             "configure_outputs_settings_kinet"},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.title.toStdString());
            choose(helper, row.protocol);
            // KiNET lists power supplies on a page of its own, while the other three share one
            // kind of page, told apart by the protocol.
            ObjectViewWidget* list = row.protocol == OutputDriverType::Kinet
                                         ? helper.kinetOutputsPage()->listView()
                                         : helper.universePage(row.protocol)->listView();
            clickAction(list, ObjectViewWidget::SettingsAction);
            ASSERT_EQ(page(helper), Helper::OutputProperties);
            EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
            EXPECT_EQ(widget->titleLabel()->text(), row.title);
            EXPECT_TRUE(widget->refreshRateControl()->isVisible());
            EXPECT_EQ(widget->edmxGroup()->isVisible(), row.edmx);
            EXPECT_EQ(widget->dmxGroup()->isVisible(), row.dmx);
            EXPECT_EQ(widget->artNetGroup()->isVisible(), row.artNet);
            EXPECT_EQ(widget->kinetGroup()->isVisible(), row.kinet);
            EXPECT_EQ(widget->sacnGroup()->isVisible(), row.sacn);
            picture(QString::fromLatin1(row.picture));

            // Every turn changes something that belongs to the protocol shown, so that the single
            // undo step at the end is known to hold settings from all four pages.
            switch (row.protocol) {
            case OutputDriverType::Dmx:
                // Nothing is patched on DMX 2: no question.
                clickCentre(widget->mirrorSwitch());
                EXPECT_TRUE(properties().value(Model::DmxMirrored).toBool());
                widget->refreshRateControl()->clickSegment(2);
                // The index of the clicked segment is the value of the refresh rate, so segment 2
                // has to give DmxRefreshRate(2).
                EXPECT_EQ(properties().value(Model::RefreshRate).value<DmxRefreshRate>(), DmxRefreshRate(2));
                break;
            case OutputDriverType::ArtNet:
                clickCentre(widget->artNetBroadcastSwitch());
                clickCentre(widget->artSyncSwitch());
                break;
            case OutputDriverType::Kinet:
                clickCentre(widget->kinetSyncSwitch());
                break;
            case OutputDriverType::Sacn: {
                QLineEdit* password = widget->passwordEdit();
                EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "a secret is masked";
                password->setFocus();
                // Forty keys are typed to show that the field stops at 32 and that the first 32
                // are kept.
                QTest::keyClicks(password, QString(40, QLatin1Char('s')));
                EXPECT_EQ(password->text().size(), 32) << "at most 32 characters";
                // Leaving the field is what hands the password to the model, so the model is read
                // after Tab and not after the last key.
                QTest::keyClick(password, Qt::Key_Tab);
                EXPECT_EQ(properties().value(Model::SecureSacnPassword).toString(), QString(32, QLatin1Char('s')));
                break;
            }
            }
            finish(helper);
            EXPECT_NE(page(helper), Helper::OutputProperties) << "Commit returns to the list";
            clickCentre(helper.backButton());
        }
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1);
    EXPECT_EQ(history().text(history().count() - 1), QStringLiteral("Configure Outputs"));
    EXPECT_EQ(controller()->artNetBroadcastDisabled(), !broadcastBefore);
    EXPECT_EQ(controller()->artSyncEnabled(), !artSyncBefore);
    EXPECT_EQ(controller()->kinetSyncEnabled(), !kinetSyncBefore);
    EXPECT_TRUE(controller()->dmxMirrored());
    EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->sacnPassword(),
              QString(32, QLatin1Char('s')));
    // One undo has to take back what was committed on four separate settings pages.
    history().undo();
    EXPECT_EQ(controller()->artSyncEnabled(), artSyncBefore);
    EXPECT_EQ(controller()->dmxMirrored(), mirroredBefore);
    EXPECT_TRUE(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->sacnPassword().isEmpty());
}

TEST_F(ConfigureOutputsHelperGuiTest, AnInvalidAlternateEdmxAddressNeverLeavesTheSettings)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::ArtNet);
        clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::SettingsAction);
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        // The address fields are hidden until the alternate address is switched on.
        EXPECT_FALSE(widget->edmxAddressGroup()->isVisible());
        clickCentre(widget->alternateIpSwitch());
        ASSERT_TRUE(properties().value(Model::UseAlternateIp).toBool());
        EXPECT_TRUE(widget->edmxAddressGroup()->isVisible());
        EXPECT_TRUE(widget->ipWidget()->form().ipAddressEdit->hasFocus()) << "switching on goes to the address";
        const struct
        {
            const char* address;
            const char* mask;
            QString message;
            // Tells which of the two fields should get the focus after the message: the mask when
            // the mask is at fault, otherwise the address.
            bool maskFocused;
        } rows[] = {
            {"127.0.0.1", "255.0.0.0", "The eDMX IP address is a loopback address.", false},
            {"192.168.1.0", "255.255.255.0", "The eDMX IP address is a local address.", false},
            {"192.168.1.255", "255.255.255.0", "The eDMX IP address is a broadcast address.", false},
            {"192.168.1.10", "255.0.255.0", "The eDMX subnet mask is invalid.", true},
            {"0.0.0.0", "255.255.255.0", "The eDMX IP address is invalid.", false},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.address);
            // The values are put into the model and not typed, so the case rests on the check made
            // at Commit and not on what the fields let through.
            properties().setValue(Model::AlternateIpAddress, QString::fromLatin1(row.address));
            properties().setValue(Model::AlternateSubnetMask, QString::fromLatin1(row.mask));
            Answered told;
            // Commit raises the message and waits for it, so the answer is queued first. A row
            // that was accepted would show up as a timer that finds no message.
            answerNextMessage(QStringLiteral("Ok"), &told);
            finish(helper);
            EXPECT_EQ(told.title, QStringLiteral("The settings are not valid."));
            EXPECT_EQ(told.text, row.message);
            ASSERT_EQ(page(helper), Helper::OutputProperties) << "refused";
            const auto& form = widget->ipWidget()->form();
            QWidget* focused = row.maskFocused ? static_cast<QWidget*>(form.subnetMaskEdit) : form.ipAddressEdit;
            QWidget* now = QApplication::focusWidget();
            // The focus may be on the edit itself or on a widget inside it, and either counts. The
            // class and name of the widget that has it are printed when the check fails.
            EXPECT_TRUE(focused->hasFocus() || focused->isAncestorOf(now))
                << (now ? now->metaObject()->className() : "none") << " "
                << (now ? now->objectName().toStdString() : std::string());
        }
        picture(QStringLiteral("configure_outputs_settings_edmx"));
        properties().setValue(Model::AlternateIpAddress, QStringLiteral("10.1.2.3"));
        properties().setValue(Model::AlternateSubnetMask, QStringLiteral("255.255.255.0"));
        // With a proper address and mask no problem is reported, which shows that the refusals
        // above came from the values and not from the switch.
        EXPECT_EQ(properties().value(Model::AlternateIpProblems).toUInt(), 0u);
        // Off, any stored address passes.
        properties().setValue(Model::AlternateIpAddress, QStringLiteral("127.0.0.1"));
        // Switches the alternate address off with the loop-back address still stored. Commit then
        // passes, as the address is not in use.
        clickCentre(widget->alternateIpSwitch());
        EXPECT_FALSE(properties().value(Model::UseAlternateIp).toBool());
        finish(helper);
        EXPECT_EQ(page(helper), Helper::ArtNetUniverses);

        // Cancel on the settings page with changes asks first and takes them back.
        clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::SettingsAction);
        clickCentre(widget->artSyncSwitch());
        // The value after the click is noted, so the discard can be recognised by the opposite
        // value whatever the setting was at first.
        const bool changed = properties().value(Model::ArtSyncEnabled).toBool();
        Answered asked;
        answerNextMessage(QStringLiteral("Discard"), &asked);
        cancel(helper);
        EXPECT_EQ(asked.title, QStringLiteral("Discard all changes made?"));
        EXPECT_EQ(page(helper), Helper::ArtNetUniverses);
        EXPECT_NE(properties().value(Model::ArtSyncEnabled).toBool(), changed);
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1) << "the committed address settings";
    // 0x7F000001 is 127.0.0.1. The address is kept as it was stored although the switch is off, so
    // turning the setting off does not wipe it.
    EXPECT_EQ(Archive::get<Controller>(0)->alternateIpAddress(), 0x7F000001u);
    EXPECT_FALSE(Archive::get<Controller>(0)->useAlternateIp());
    history().undo();
}

// The one adapter of the scans here, on the loop-back network.
class KinetScanGuiTest : public ConfigureOutputsHelperGuiTest
{
protected:
    void SetUp() override
    {
        // The searcher belongs to the engine, so the base class is set up before it is asked for.
        ConfigureOutputsHelperGuiTest::SetUp();
        KinetDiscoverySearcher* searcher = engine().deviceServices().kinetDiscoverySearcher();
        // The adapters and settings in use are noted before they are replaced, since the engine's
        // searcher is handed back to them in TearDown().
        m_adaptersBefore = searcher->adapters();
        m_settingsBefore = searcher->settings();
        // The search settings stay as they are and only the adapters are exchanged. The searcher
        // is given a pointer to m_adapters, which this fixture owns.
        searcher->setSettings(searcher->settings(), &m_adapters);
        QSettings settings;
        settings.setValue(QStringLiteral("KiNET/ScanAddress"), QStringLiteral("127.0.0.1"));
        // The port is the one the fake supply got, so it has to be written from the running object
        // and cannot be a fixed number.
        settings.setValue(QStringLiteral("KiNET/Port"), int(m_supply.port()));
    }
    void TearDown() override
    {
        // The scan is stopped and waited for before anything it uses is taken away. The adapters
        // and the fake supply are members of this fixture and are destroyed after TearDown().
        DiscoveredKinetPowerSupplies* discovered = engine().deviceServices().discoveredKinetPowerSupplies();
        discovered->cancelScan();
        EXPECT_TRUE(processUntil([discovered] { return !discovered->isScanning(); }));
        // An empty runner removes the one a test may have set. Such a runner holds references to
        // the test's local variables, which are gone by now.
        Korvel::setMessageBoxRunner({});
        QSettings settings;
        // Removing the group takes both keys written in SetUp() with it.
        settings.remove(QStringLiteral("KiNET"));
        engine().deviceServices().kinetDiscoverySearcher()->setSettings(m_settingsBefore, m_adaptersBefore);
        ConfigureOutputsHelperGuiTest::TearDown();
    }

    // Counts the packets of one type that the fake supply has received. The type is in bytes 6 and
    // 7, low byte first, so 0x08 followed by 0x01 reads as 0x0108. The size is tested first, so a
    // shorter packet counts as 0 and its bytes are not read.
    int countReceived(uint16_t type)
    {
        int n = 0;
        for (const auto& pdu : m_supply.received())
            n += pdu.size() >= 8 && uint16_t(pdu[6] | (pdu[7] << 8)) == type;
        return n;
    }

    // Set up with 2, which is why the test that adds this supply expects two KiNET universes, one
    // for each port.
    kinet_fake_supply::FakeSupply m_supply{2};
    NetworkAdapters m_adapters{std::make_unique<kinet_fake_supply::OneAdapter>(kinet_fake_supply::INTERFACE)};
    NetworkAdapters* m_adaptersBefore = nullptr;
    KinetSearchSettings m_settingsBefore;
};

TEST_F(KinetScanGuiTest, TheScanFindsTheSupplyAfterAskingToBlankAndAddsIt)
{
    const int steps = history().count();
    int asked = 0;
    // Stays at -1 if the question is not asked, which keeps that case apart from the wanted 0, a
    // question asked before anything was blanked.
    int blankedBeforeAnswer = -1;
    // Stands in for showing the message box, so no window has to be clicked. The packets are
    // counted before the accepting button is pressed, as only then does the count tell what
    // happened ahead of the answer. The lambda refers to local variables and is removed in
    // TearDown().
    Korvel::setMessageBoxRunner([&](QMessageBox& box) {
        ++asked;
        blankedBeforeAnswer = countReceived(KinetApi::PortOut);
        EXPECT_EQ(box.text(), QStringLiteral("Blank the outputs of the KiNET power supplies found?"));
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
    });
    DiscoveredKinetPowerSupplies* discovered = engine().deviceServices().discoveredKinetPowerSupplies();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Kinet);
        ASSERT_EQ(page(helper), Helper::KinetOutputs);
        KinetOutputsPage* list = helper.kinetOutputsPage();
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("There are no KiNET outputs"));
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        ASSERT_EQ(page(helper), Helper::CreateKinetOutputs);
        picture(QStringLiteral("configure_outputs_kinet_menu"));

        // The scan runs in the page's own wait; the steps there are taken from a timer.
        bool sawScan = false;
        // The click that starts the scan does not return while the scan page waits, so checks on
        // that page cannot stand after it. This timer runs them from inside the wait.
        QTimer during;
        during.setInterval(20);
        QObject::connect(&during, &QTimer::timeout, &window(), [&] {
            if (page(helper) != Helper::DiscoverKinetOutputs)
                return;
            sawScan = true;
            // Until the supply is listed and enabled and the progress bar has moved, the timer
            // simply tries again at its next tick, 20 ms later.
            if (discovered->rowCount() < 1 || !(discovered->flags(discovered->index(0, 0)) & Qt::ItemIsEnabled)
                || helper.discoverPage()->progressBar()->value() <= 0)
                return;
            // Stopped before the checks are made, because the picture and the click can run events
            // and the timer would enter this code a second time.
            during.stop();
            EXPECT_EQ(helper.discoverPage()->header()->titleLabel()->text(),
                      QStringLiteral("1 KiNET power supply discovered."));
            EXPECT_TRUE(helper.discoverPage()->header()->subtitleLabel()->text().startsWith(
                QStringLiteral("Discovering on interface: [127.0.0.3]")))
                << helper.discoverPage()->header()->subtitleLabel()->text().toStdString();
            picture(QStringLiteral("configure_outputs_kinet_scan"));
            // Back ends the scan early and leads to the page with what has been found so far.
            clickCentre(helper.backButton());
        });
        during.start();
        // The found supplies live in the engine and not in the helper, so results of an earlier
        // scan can still be there. Choosing the network then shows them without scanning, and only
        // Refresh brings the scan page this test is about.
        if (discovered->rowCount() > 0 || discovered->isScanning()) {
            // An earlier scan left results: they show without a scan, and Refresh scans.
            chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromNetwork);
            ASSERT_EQ(page(helper), Helper::AddDiscoveredKinetOutputs);
            ASSERT_TRUE(processUntil([&] { return helper.discoveredPage()->refreshAction()->isEnabled(); }));
            clickCentre(helper.discoveredPage()->refreshButton());
        } else {
            chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromNetwork);
        }
        // The page alone would not do: in the case with earlier results it is showing before the
        // scan has begun. sawScan adds the proof that the scan page was passed.
        ASSERT_TRUE(processUntil([&] { return page(helper) == Helper::AddDiscoveredKinetOutputs && sawScan; }));
        during.stop();
        EXPECT_EQ(asked, 1) << "one question for the adapter";
        EXPECT_EQ(blankedBeforeAnswer, 0) << "nothing blanked before the answer";
        // The packets travel over a socket and can arrive a little after the answer, so the count
        // is waited for.
        EXPECT_TRUE(processUntil([&] { return countReceived(KinetApi::PortOut) > 0; })) << "blanked after yes";
        EXPECT_TRUE(processUntil([&] { return helper.discoveredPage()->refreshAction()->isEnabled(); }))
            << "the stopped scan can be run again";

        AddDiscoveredKinetOutputsPage* found = helper.discoveredPage();
        ASSERT_EQ(found->model()->rowCount(), 1);
        EXPECT_EQ(found->titleLabel()->text(), QStringLiteral("1 KiNET power supply discovered."));
        EXPECT_EQ(rowTitles(found->view()), QStringList{"127.0.0.1"});
        EXPECT_EQ(found->model()->index(0, 0).data(DiscoveredPowerSupplyRoleToColumnMapper::NameRole).toString(),
                  QStringLiteral("PDS-60"));
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing selected";
        // With supplies found and none selected, the button tells what to do next and not that
        // something is wrong.
        EXPECT_EQ(helper.finishButton()->toolTip(), QStringLiteral("Select the power supplies to add first."));
        clickRow(found->view(), 0);
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(found->invalidReason(), QString());
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Add"));
        picture(QStringLiteral("configure_outputs_kinet_found"));
        finish(helper);
        ASSERT_EQ(page(helper), Helper::KinetOutputs);
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("KiNET Outputs"));
        EXPECT_EQ(rowTitles(list->listView()->view()), QStringList{"127.0.0.1"});
        // Adding a supply also creates its universes. The fake supply was set up with two ports,
        // so there have to be two.
        EXPECT_EQ(universeNumbers(UniverseAddress::Kinet).size(), 2u) << "one universe per port";

        // The supply now in the project reads as in use on the list of found supplies, and
        // is no longer selected: Add is off and says why.
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromNetwork);
        ASSERT_EQ(page(helper), Helper::AddDiscoveredKinetOutputs) << "the earlier results, no new scan";
        // The row stays in the list but can no longer be selected, so the same supply cannot get
        // into the project twice.
        EXPECT_FALSE(found->model()->flags(found->model()->index(0, 0)) & Qt::ItemIsSelectable);
        EXPECT_FALSE(found->view()->selectionModel()->hasSelection()) << "the added supply left the selection";
        EXPECT_FALSE(found->isValid());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        // The reason differs from the earlier "Select the power supplies": selecting is no longer
        // possible, as the only supply found is in use.
        EXPECT_EQ(helper.finishButton()->toolTip(),
                  QStringLiteral("None of the power supplies found can be added: each is in the project already or "
                                 "reports no ports."));
        clickRow(found->view(), 0);
        EXPECT_FALSE(found->view()->selectionModel()->hasSelection()) << "nor can it be chosen again";
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        // The title has to be readable in full in a large and in a small window.
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            QCoreApplication::processEvents();
            EXPECT_TRUE(helper_gui_driver::shownWhole(found->titleLabel()));
            picture(QStringLiteral("configure_outputs_kinet_found_added_%1").arg(screen.width()));
        }
        window().resize(1024, 768);
        deliverPosted();
        cancel(helper);
        EXPECT_EQ(page(helper), Helper::KinetOutputs);
        finish(helper);
    });
    // The scan, the added supply with its universes and the second look at the results together
    // make one step.
    ASSERT_EQ(history().count(), steps + 1);
    history().undo();
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0u);
}

// A machine without a usable interface.
class NoAdapters : public NetworkAdapterSource
{
public:
    // Reports success with an empty list. That is a machine whose adapters could be read and which
    // has none, and not one where the reading failed.
    bool listAdapters(std::vector<AdapterRecord>& adapters) override
    {
        adapters.clear();
        return true;
    }
    bool readAdapter(uint32_t, AdapterRecord&) override { return false; }
};

TEST_F(KinetScanGuiTest, WithoutAnInterfaceTheScanEndsAtOnceAndFindsNothing)
{
    // A local object that the searcher is given a pointer to, so the searcher has to be set back
    // to the fixture's adapters before this function ends.
    NetworkAdapters none(std::make_unique<NoAdapters>());
    engine().deviceServices().kinetDiscoverySearcher()->setSettings(
        engine().deviceServices().kinetDiscoverySearcher()->settings(), &none);
    DiscoveredKinetPowerSupplies* discovered = engine().deviceServices().discoveredKinetPowerSupplies();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Kinet);
        clickAction(helper.kinetOutputsPage()->listView(), ObjectViewWidget::AddAction);
        chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromNetwork);
        // Supplies left from an earlier test would be shown without a scan. In that case Refresh
        // is pressed, so that a scan without adapters is run either way.
        if (page(helper) == Helper::AddDiscoveredKinetOutputs && discovered->rowCount() > 0) {
            ASSERT_TRUE(processUntil([&] { return helper.discoveredPage()->refreshAction()->isEnabled(); }));
            clickCentre(helper.discoveredPage()->refreshButton());
        }
        ASSERT_TRUE(processUntil([&] { return page(helper) == Helper::AddDiscoveredKinetOutputs; }));
        EXPECT_EQ(discovered->rowCount(), 0);
        EXPECT_EQ(helper.discoveredPage()->titleLabel()->text(),
                  QStringLiteral("No KiNET power supplies discovered on network"));
        // Refresh stays available after an empty scan, so the user can try again once the network
        // is connected.
        EXPECT_TRUE(helper.discoveredPage()->refreshAction()->isEnabled());
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), helper.discoveredPage()->titleLabel()->text())
            << "the title's words";
        clickCentre(helper.backButton());
        EXPECT_EQ(page(helper), Helper::CreateKinetOutputs);
        // On the menu page Cancel returns to the list of outputs; the Finish after it closes the
        // helper.
        cancel(helper);
        finish(helper);
    });
    // Reached even when an assertion in the steps failed, since that returns from the lambda and
    // not from this test. It replaces the pointer to the local object while that object still
    // exists.
    engine().deviceServices().kinetDiscoverySearcher()->setSettings(
        engine().deviceServices().kinetDiscoverySearcher()->settings(), &m_adapters);
}

TEST_F(ConfigureOutputsHelperGuiTest, SuppliesFromTheLibraryAreAddedEditedAndDeleted)
{
    const int steps = history().count();
    run([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(openKinetLibraryPage(helper));
        KinetOutputsPage* list = helper.kinetOutputsPage();
        AddKinetOutputsFromLibraryPage* library = helper.libraryPage();
        EXPECT_EQ(library->titleLabel()->text(), QStringLiteral("Add KiNET power supplies from the library"));
        ASSERT_GT(library->typeBox()->count(), 0);
        EXPECT_EQ(library->typeBox()->currentIndex(), 0);
        EXPECT_EQ(library->quantityBox()->value(), 1);
        // The name is read from the box and not written down, so the test does not depend on which
        // type the library lists first.
        const QString type = library->typeBox()->currentText();
        library->quantityBox()->setFocus();
        library->quantityBox()->selectAll();
        QTest::keyClicks(library->quantityBox(), QStringLiteral("3"));
        picture(QStringLiteral("configure_outputs_kinet_library"));
        finish(helper);
        ASSERT_EQ(page(helper), Helper::KinetOutputs);
        EXPECT_EQ(list->titleLabel()->text(), QStringLiteral("KiNET Outputs"));
        QAbstractItemView* view = list->listView()->view();
        ASSERT_EQ(view->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(view->model()->index(row, 1).data().toString(), type);
        EXPECT_EQ(rowTitles(view), QStringList(3, QStringLiteral("No IP address"))) << "not 0.0.0.0";
        picture(QStringLiteral("configure_outputs_kinet"));

        // The address is edited in place: a click on the selected row.
        clickRow(view, 0);
        // The first click selected the row and this one, on the row already selected, asks for the
        // editor. The editor may open a moment later, which is why it is waited for below.
        clickRow(view, 0);
        IPAddressEdit* editor = nullptr;
        ASSERT_TRUE(processUntil([&] { return (editor = view->findChild<IPAddressEdit*>()) != nullptr; }));
        // Empties the editor, so the address typed next starts from nothing.
        editor->setAddress(0);
        QTest::keyClicks(editor, QStringLiteral("10.0.0.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(view->model()->index(0, 3).data(Qt::EditRole).toUInt(), 0x0A000005u);
        EXPECT_EQ(rowTitles(view).value(0), QStringLiteral("10.0.0.5"));

        // Two deleted; the library page starts at one again.
        clickRow(view, 1);
        clickRow(view, 2, Qt::ControlModifier);
        Answered asked;
        answerNextMessage(QStringLiteral("Delete"), &asked);
        // Deletes with the key instead of the tool button, which has to ask the same question.
        QTest::keyClick(view, Qt::Key_Delete);
        deliverPosted();
        EXPECT_EQ(asked.title, QStringLiteral("Delete outputs"));
        EXPECT_EQ(asked.text, QStringLiteral("Do you want to delete 2 power supplies?"));
        EXPECT_EQ(view->model()->rowCount(), 1);
        clickAction(list->listView(), ObjectViewWidget::AddAction);
        chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromLibrary);
        // The page was left with a quantity of 3. Opened again it must not offer that number, or
        // the next Add would bring three supplies unnoticed.
        EXPECT_EQ(library->quantityBox()->value(), 1);
        cancel(helper);
        EXPECT_EQ(page(helper), Helper::KinetOutputs);
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1);
    // Three supplies were added and two deleted in the same visit, so a single one is left in a
    // single step.
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 1u);
    history().undo();
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0u);
}

// A supply added from the library has no address yet; its row is where the user gives it
// one, by a double click as by a click on the selected row or the edit key. In the Patch
// tab its universes stand under the supply's number and type.
TEST_F(ConfigureOutputsHelperGuiTest, ALibrarySuppliesAddressIsGivenFromItsRow)
{
    QString type;
    run([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(openKinetLibraryPage(helper));
        KinetOutputsPage* list = helper.kinetOutputsPage();
        // Kept outside the lambda, because the labels in the Patch tab are compared with it after
        // the helper has closed.
        type = helper.libraryPage()->typeBox()->currentText();
        helper.libraryPage()->quantityBox()->setValue(2);
        finish(helper);
        ASSERT_EQ(page(helper), Helper::KinetOutputs);
        QAbstractItemView* view = list->listView()->view();
        ASSERT_EQ(view->model()->rowCount(), 2);
        EXPECT_EQ(rowTitles(view), QStringList(2, QStringLiteral("No IP address")));

        // A double click on a row nothing selected yet.
        const QModelIndex first = view->model()->index(0, 0);
        // As a mouse gives it: a press and release, then the double click and its release.
        const QPoint centre = view->visualRect(first).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
        deliverPosted();
        IPAddressEdit* editor = nullptr;
        ASSERT_TRUE(processUntil([&] { return (editor = view->findChild<IPAddressEdit*>()) != nullptr; }))
            << "a double click edits the address";
        EXPECT_TRUE(editor->isVisible());
        picture(QStringLiteral("configure_outputs_kinet_editing"));
        QTest::keyClicks(editor, QStringLiteral("10.0.0.7"));
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(view->model()->index(0, 3).data(Qt::EditRole).toUInt(), 0x0A000007u);

        // The edit key on the current row.
        clickRow(view, 1);
        // The click on another row has to be rid of the first editor before the key is pressed.
        // Otherwise findChild() could return the old editor and the address would be typed into
        // it.
        ASSERT_TRUE(processUntil([&] { return view->findChild<IPAddressEdit*>() == nullptr; }));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        ASSERT_TRUE(processUntil([&] { return (editor = view->findChild<IPAddressEdit*>()) != nullptr; }))
            << "the edit key edits the address";
        // 800 is no octet: Return keeps the editor and stores nothing until it is put right.
        QTest::keyClicks(editor, QStringLiteral("10.0.0.800"));
        EXPECT_TRUE(editor->refusal().startsWith(QStringLiteral("800 is more than 255"))) << editor->refusal().toStdString();
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(view->findChild<IPAddressEdit*>(), editor) << "Return over a refusal leaves the editor open";
        EXPECT_NE(view->model()->index(1, 3).data(Qt::EditRole).toUInt(), 0x0A000050u);
        // The refused text is still in the editor, so it is selected as a whole for the new
        // address to replace it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("10.0.0.8"));
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(view->model()->index(1, 3).data(Qt::EditRole).toUInt(), 0x0A000008u);
        EXPECT_EQ(rowTitles(view), (QStringList{"10.0.0.7", "10.0.0.8"}));
        picture(QStringLiteral("configure_outputs_kinet_addressed"));
        helper.window()->resize(1024, 768);
        deliverPosted();
        picture(QStringLiteral("configure_outputs_kinet_addressed_1024x768"));
        finish(helper);
    });
    ASSERT_FALSE(type.isEmpty());

    // The Patch tab's universe list: each supply's group is named by its number and type.
    window().resize(1600, 1000);
    deliverPosted();
    // Called for its effect of bringing the Patch tab to the front; the button itself is not used.
    ASSERT_NE(launchButton(), nullptr) << "the Patch tab shown";
    PatchUniverseListView* universes = window().contextWidget()->selectionContext()->patchWidget()->universeList();
    deliverPosted();
    QStringList labels;
    for (const GroupingListView::Group& group : universes->groups())
        labels << group.firstIndex.data(universes->groupRole()).toString();
    // The expected labels are built from the supplies in the project, the user number followed by
    // the type, as in "1: " and the type's name.
    QStringList supplies;
    auto it = Archive::iterateCurrent<KinetPowerSupply>();
    while (it.advance())
        supplies << QStringLiteral("%1: %2").arg(it->userObjectId().number()).arg(type);
    ASSERT_EQ(supplies.size(), 2);
    for (const QString& label : supplies)
        EXPECT_TRUE(labels.contains(label)) << label.toStdString() << " in " << labels.join(QStringLiteral(" | ")).toStdString();
    // A label that ends with its colon would be a group whose type is missing, so this is ruled
    // out for every group and not only for the two supplies.
    for (const QString& label : labels)
        EXPECT_FALSE(label.endsWith(QLatin1Char(':')) || label.endsWith(QStringLiteral(": "))) << label.toStdString();
    picture(QStringLiteral("patch_universes_kinet"));
    history().undo();
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0u);
}

// A project from before the eDMX limit, its universe array full with sACN universes: the
// helper's id sets hold every one of them, up to the highest id the array gives.
TEST_F(ConfigureOutputsHelperGuiTest, UniversesUpToTheHighestIdAreSelectedDeletedAndRestored)
{
    // The number of universes to add is the free room in the array, the capacity less the objects
    // already in it. Filling it completely makes the highest possible id occur.
    const int capacity = Archive::arrayCapacity(Universe::ARRAY_ID);
    const int sacn = capacity - int(Archive::objectCount(Universe::ARRAY_ID));
    ASSERT_GT(sacn, 20);
    {
        Archive::EditContext context;
        for (int number = 0; number < sacn; ++number)
            PellixOperations::createUniverse(0, UniverseAddress(UniverseAddress::Sacn, uint32_t(number)));
        // The universes are created outside the helper and committed before the step count is
        // taken, so the expectations on undo concern the visits to the helper alone.
        context.commit();
    }
    deliverPosted();
    const int steps = history().count();
    int32_t highest = -1;
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Sacn);
        UniverseHelperPage* list = helper.universePage(OutputDriverType::Sacn);
        QAbstractItemView* view = list->listView()->view();
        ASSERT_EQ(view->model()->rowCount(), sacn);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        // A set of ids that is too small would lose the high ones, and the count would come out
        // lower than the number of rows.
        EXPECT_EQ(list->selectedUniverses().count(), size_t(sacn)) << "every selected universe is kept";
        const int last = view->model()->rowCount() - 1;
        highest = view->model()->index(last, 0).data(Qt::UserRole + 1).toInt();
        // With the array full, the last universe has to hold the last id, which is the capacity
        // less one.
        EXPECT_EQ(highest, capacity - 1);
        clickRow(view, last);
        ASSERT_EQ(list->selectedUniverses().count(), 1u);
        EXPECT_TRUE(list->selectedUniverses().test(size_t(highest)));
        Answered asked;
        answerNextMessage(QStringLiteral("Delete"), &asked);
        QTest::keyClick(view, Qt::Key_Delete);
        deliverPosted();
        EXPECT_EQ(asked.title, QStringLiteral("Delete an output"));
        EXPECT_EQ(view->model()->rowCount(), sacn - 1);
        // The stored numbers ran from 0 to sacn - 1. With the last one deleted the highest left is
        // sacn - 2.
        EXPECT_EQ(universeNumbers(UniverseAddress::Sacn).back(), uint32_t(sacn - 2)) << "the last universe went";
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1);

    // A selection beyond 80 ids comes back whole when the helper is cancelled.
    const int32_t kept = highest - 1;
    // The universe with the highest id has just been deleted, so its neighbour is used. The set
    // needs one place more than the id, because ids count from zero.
    bitvector selection(size_t(kept) + 1);
    selection.set(size_t(kept));
    engine().editingContext().selectionManager()->selectUniverses(selection,
                                                 ZelvoSelectionManager::ClearFirst | ZelvoSelectionManager::Select);
    const bitvector before = engine().editingContext().selectionManager()->selection(30);
    ASSERT_TRUE(size_t(kept) < before.size() && before.test(size_t(kept)));
    run([&](Helper& helper) {
        // The helper notes the selection as it opens, and the high id has to be in that copy
        // already.
        EXPECT_TRUE(helper.savedUniverseSelection().test(size_t(kept)));
        choose(helper, OutputDriverType::Sacn);
        QAbstractItemView* view = helper.universePage(OutputDriverType::Sacn)->listView()->view();
        clickRow(view, 0);
        answerNextMessage(QStringLiteral("Delete"));
        QTest::keyClick(view, Qt::Key_Delete);
        deliverPosted();
        // The selection is cleared behind the helper's back. If it is there again after Cancel, it
        // was put back from the saved copy and was not merely left alone.
        engine().editingContext().selectionManager()->clearArray(30);
        answerNextMessage(QStringLiteral("Discard"));
        cancel(helper);
    });
    const bitvector after = engine().editingContext().selectionManager()->selection(30);
    EXPECT_TRUE(size_t(kept) < after.size() && after.test(size_t(kept)));
    // The deletion in the second visit was discarded, so the stack still ends with the step of the
    // first. The undo that follows takes back that one and brings the last universe back.
    EXPECT_EQ(history().count(), steps + 1);
    history().undo();
    EXPECT_EQ(universeNumbers(UniverseAddress::Sacn).size(), size_t(sacn));
}

TEST(ConfigureOutputsIdSets, AnIdSetGrowsWithItsIds)
{
    // Starts with no room at all. The set grows to the highest id plus one, 200 + 1 = 201, and the
    // negative id is ignored, which leaves three bits set.
    bitvector set;
    for (const int64_t id : {3, 85, 200, -1})
        setGrowingBit(set, id);
    EXPECT_EQ(set.count(), 3u);
    EXPECT_TRUE(set.test(85));
    EXPECT_TRUE(set.test(200));
    EXPECT_EQ(set.size(), 201u);
}


// A quantity of none (0, or the box emptied) stood in the library page's box while the
// quantity before it stayed behind, and Add added that many without a word. It is refused
// where it is typed, with the range, Add says why it waits and Return adds nothing; the
// quantity typed next is the one added.
TEST_F(ConfigureOutputsHelperGuiTest, AQuantityOfNoSuppliesIsRefusedWhereItIsTyped)
{
    run([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(openKinetLibraryPage(helper));
        AddKinetOutputsFromLibraryPage* library = helper.libraryPage();
        QSpinBox* box = library->quantityBox();
        const QString why = QStringLiteral("Type a quantity from 1 to 100.");
        EXPECT_FALSE(library->quantityRefusal()->isVisible());
        for (const char* typed : {"0", ""}) {
            SCOPED_TRACE(typed);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            // For the empty case this types nothing, and the box stays as the Backspace left it.
            QTest::keyClicks(box, QString::fromLatin1(typed));
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why);
            EXPECT_TRUE(library->quantityRefusal()->isVisible());
            EXPECT_EQ(library->quantityRefusal()->text(), why);
            if (*typed)
                picture(QStringLiteral("configure_outputs_kinet_quantity_refused"));
            QTest::keyClick(box, Qt::Key_Return);
            deliverPosted();
            EXPECT_EQ(page(helper), Helper::AddKinetOutputsFromLibrary);
            // The box keeps what was typed. Putting an earlier quantity back would hide that the
            // input was refused.
            EXPECT_EQ(box->text(), QString::fromLatin1(typed));
            EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0u);
        }
        // The last case of the loop left the box empty, so this makes the quantity 4 and not a
        // number joined to older digits.
        QTest::keyClicks(box, QStringLiteral("4"));
        EXPECT_FALSE(library->quantityRefusal()->isVisible());
        finish(helper);
        ASSERT_EQ(page(helper), Helper::KinetOutputs);
        EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 4u);
        finish(helper);
    });
    history().undo();
}

// An emptied VLAN tag box put the tag before it back as it was left, the alternate address
// settings committed with that tag unexplained. While it shows no tag the page says which
// tags there are and Commit waits; the tag typed next is the one committed.
TEST_F(ConfigureOutputsHelperGuiTest, AnEmptiedVlanTagIsRefusedWhereItIsTyped)
{
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Sacn);
        clickAction(helper.universePage(OutputDriverType::Sacn)->listView(), ObjectViewWidget::SettingsAction);
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        clickCentre(widget->alternateIpSwitch());
        // A valid address and mask are set first, so that the VLAN tag is the only thing that can
        // hold Commit back. The button is checked to be enabled before the tag is emptied.
        properties().setValue(Model::AlternateIpAddress, QStringLiteral("10.1.2.3"));
        properties().setValue(Model::AlternateSubnetMask, QStringLiteral("255.255.255.0"));
        QSpinBox* box = widget->vlanBox();
        ASSERT_TRUE(box->isVisible() && box->isEnabled());
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        const QString why = QStringLiteral("A VLAN tag is a number from 0 to 4094.");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_FALSE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.finishButton()->toolTip(), why);
        EXPECT_TRUE(widget->vlanRefusal()->isVisible());
        EXPECT_EQ(widget->vlanRefusal()->text(), why);
        picture(QStringLiteral("configure_outputs_settings_vlan_refused"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(page(helper), Helper::OutputProperties);
        // Return must not fill the box with the previous tag, as that would commit a number the
        // user had removed.
        EXPECT_TRUE(box->text().isEmpty());
        QTest::keyClicks(box, QStringLiteral("12"));
        EXPECT_FALSE(widget->vlanRefusal()->isVisible());
        finish(helper);
        EXPECT_EQ(page(helper), Helper::SacnUniverses);
        finish(helper);
    });
    // The tag typed after the refusal is the one stored in the controller.
    EXPECT_EQ(Archive::get<Controller>(0)->vlanTag(), 12u);
    history().undo();
}

// What a user types in the helper, confirmed as a user confirms it (Return on the Add page,
// Commit with the focus still in the field), is what the project keeps: one step of the
// window's Undo, and the same after the project is saved, closed and opened by its path.
TEST_F(ConfigureOutputsHelperGuiTest, TypedOutputsAndSettingsStayWithTheProjectOpenedAgain)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Outputs.") + app().projectFileExtension());
    // Gives the file dialogs the path to save to and open from, so it has to live until the
    // project has been opened again. The boxes it collects are checked at the end.
    main_window_test::FileDialogsAnswered answered(file);
    const int steps = history().count();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::ArtNet);
        clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::AddAction);
        CreateArtNetUniverseHelperPage* create = helper.createArtNetPage();
        typeUniverses(create, QStringLiteral("1-3"));
        QTest::keyClick(create->rangeEdit(), Qt::Key_Return);
        deliverPosted();
        ASSERT_EQ(page(helper), Helper::ArtNetUniverses) << "Return adds";
        EXPECT_EQ(universeNumbers(UniverseAddress::ArtNet), (std::vector<uint32_t>{1, 2, 3}));

        clickAction(helper.universePage(OutputDriverType::ArtNet)->listView(), ObjectViewWidget::SettingsAction);
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        clickCentre(widget->alternateIpSwitch());
        IPAddressEdit* address = widget->ipWidget()->form().ipAddressEdit;
        ASSERT_TRUE(address->hasFocus()) << "switching on goes to the address";
        QTest::keyClicks(address, QStringLiteral("10.1.2.3"));
        // The mask is picked from its list with the keyboard. The helper function can fail
        // fatally, so the failure is passed on here instead of going on with a wrong mask.
        ASSERT_NO_FATAL_FAILURE(
            helper_gui_driver::chooseByKeyboard(widget->ipWidget()->form().subnetMaskEdit, QStringLiteral("255.255.255.0")));
        QSpinBox* vlan = widget->vlanBox();
        vlan->setFocus();
        vlan->selectAll();
        QTest::keyClicks(vlan, QStringLiteral("12"));
        // The focus is still in the tag box when Commit is clicked, so the last field must be
        // taken without being left first.
        finish(helper);
        ASSERT_EQ(page(helper), Helper::ArtNetUniverses) << "Commit with the focus in the tag";
        clickCentre(helper.backButton());

        ASSERT_NO_FATAL_FAILURE(openKinetLibraryPage(helper));
        finish(helper);
        QAbstractItemView* supplies = helper.kinetOutputsPage()->listView()->view();
        ASSERT_EQ(supplies->model()->rowCount(), 1);
        clickRow(supplies, 0);
        supplies->setFocus();
        QTest::keyClick(supplies, Qt::Key_F2);
        IPAddressEdit* editor = nullptr;
        ASSERT_TRUE(processUntil([&] { return (editor = supplies->findChild<IPAddressEdit*>()) != nullptr; }));
        QTest::keyClicks(editor, QStringLiteral("10.0.0.9"));
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        clickCentre(helper.backButton());
        finish(helper);
    });
    ASSERT_EQ(history().count(), steps + 1) << "one step for the run";
    // Gathers what the visit changed into one value, so the same comparison can be made after the
    // visit, after redo and after the project is opened again.
    const auto kept = [] {
        const auto controller = Archive::get<Controller>(0);
        std::vector<uint32_t> supplies;
        auto it = Archive::iterateCurrent<KinetPowerSupply>();
        while (it.advance())
            supplies.push_back(it->ipAddress());
        return std::tuple{universeNumbers(UniverseAddress::ArtNet), controller->useAlternateIp(),
                          controller->alternateIpAddress(), controller->alternateSubnetMask(),
                          uint32_t(controller->vlanTag()), supplies};
    };
    const auto expected = std::tuple{std::vector<uint32_t>{1, 2, 3}, true, 0x0A010203u, 0xFFFFFF00u, 12u,
                                     std::vector<uint32_t>{0x0A000009u}};
    EXPECT_EQ(kept(), expected);
    UndoManager* undo = engine().editingContext().undoManager();
    // Uses the actions of the undo manager, as a user would, and not the stack directly as the
    // other tests do.
    undo->undoAction()->trigger();
    deliverPosted();
    EXPECT_TRUE(universeNumbers(UniverseAddress::ArtNet).empty());
    EXPECT_FALSE(Archive::get<Controller>(0)->useAlternateIp());
    EXPECT_EQ(Archive::objectCount(KinetPowerSupply::ARRAY_ID), 0u);
    undo->redoAction()->trigger();
    deliverPosted();
    EXPECT_EQ(kept(), expected);

    ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    deliverPosted();
    EXPECT_EQ(kept(), expected) << "as saved";
    // No further message may have come up while saving, closing and opening; the texts of those
    // that did are printed.
    EXPECT_TRUE(answered.boxes.isEmpty()) << answered.boxes.join(QLatin1Char('|')).toStdString();
}

// A password typed on the sACN settings and left with Escape or Cancel is not kept: the field
// shows the password the project has when the settings open again, and leaving it then
// stores nothing.
TEST_F(ConfigureOutputsHelperGuiTest, APasswordLeftWithCancelIsNotKeptInItsField)
{
    const int steps = history().count();
    // Key_unknown is not pressed. It marks the second round, in which the page is left with the
    // Cancel button instead of Escape.
    for (const Qt::Key leave : {Qt::Key_Escape, Qt::Key_unknown}) {
        SCOPED_TRACE(leave == Qt::Key_Escape ? "Escape" : "Cancel");
        run([&](Helper& helper) {
            choose(helper, OutputDriverType::Sacn);
            ObjectViewWidget* list = helper.universePage(OutputDriverType::Sacn)->listView();
            clickAction(list, ObjectViewWidget::SettingsAction);
            QLineEdit* password = helper.propertiesPage()->propertyWidget()->passwordEdit();
            EXPECT_TRUE(password->text().isEmpty());
            clickCentre(password);
            QTest::keyClicks(password, QStringLiteral("secret"));
            if (leave == Qt::Key_Escape)
                QTest::keyClick(password, leave);
            else
                cancel(helper);
            // The field has not handed its text to the model when the page is left, so the
            // settings count as unchanged and no answer is queued.
            ASSERT_EQ(page(helper), Helper::SacnUniverses) << "back to the list without a question";
            EXPECT_TRUE(properties().value(Model::SecureSacnPassword).toString().isEmpty());

            clickAction(list, ObjectViewWidget::SettingsAction);
            // The same field is used when the page opens again, so its text has to be set back on
            // entry and does not vanish by itself.
            EXPECT_TRUE(password->text().isEmpty()) << "the discarded password still shows";
            clickCentre(password);
            // Leaving the field is the moment it stores its text. Entering it and pressing Tab
            // would therefore bring a discarded password into the project if the field still held
            // it.
            QTest::keyClick(password, Qt::Key_Tab);
            EXPECT_TRUE(properties().value(Model::SecureSacnPassword).toString().isEmpty())
                << "the discarded password was stored";
            finish(helper);
            clickCentre(helper.backButton());
            finish(helper);
        });
        EXPECT_TRUE(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->sacnPassword().isEmpty());
    }
    EXPECT_EQ(history().count(), steps) << "nothing changed";
}

// Delete on the Art-Net, sACN and KiNET lists is off until outputs are selected, and its tool
// tip says so then; with a selection it is on and says what it does.
TEST_F(ConfigureOutputsHelperGuiTest, DeleteOffWithoutASelectionSaysWhy)
{
    run([&](Helper& helper) {
        const struct
        {
            OutputDriverType protocol;
            const char* why;
        } rows[] = {
            {OutputDriverType::ArtNet, "Select the outputs to delete first."},
            {OutputDriverType::Sacn, "Select the outputs to delete first."},
            {OutputDriverType::Kinet, "Select the power supplies to delete first."},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.why);
            choose(helper, row.protocol);
            ObjectViewWidget* list = nullptr;
            // Each list is given some outputs first, as the Delete button is hidden on an empty
            // list and could not show its reason there.
            if (row.protocol == OutputDriverType::Kinet) {
                list = helper.kinetOutputsPage()->listView();
                clickAction(list, ObjectViewWidget::AddAction);
                chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromLibrary);
                finish(helper);
            } else {
                list = helper.universePage(row.protocol)->listView();
                clickAction(list, ObjectViewWidget::AddAction);
                typeUniverses(row.protocol == OutputDriverType::Sacn ? static_cast<CreateUniverseHelperPage*>(helper.createSacnPage())
                                                                      : helper.createArtNetPage(),
                              QStringLiteral("1-2"));
                finish(helper);
            }
            ASSERT_GT(list->view()->model()->rowCount(), 0);
            QAction* remove = list->action(ObjectViewWidget::DeleteAction);
            QToolButton* button = toolButton(list, ObjectViewWidget::DeleteAction);
            ASSERT_NE(button, nullptr);
            // The button is on show although it is disabled, which lets the user point at it and
            // read why.
            EXPECT_TRUE(button->isVisible());
            EXPECT_FALSE(remove->isEnabled());
            EXPECT_TRUE(plainTip(remove->toolTip()).contains(QLatin1String(row.why)))
                << plainTip(remove->toolTip()).toStdString();
            clickRow(list->view(), 0);
            EXPECT_TRUE(remove->isEnabled());
            EXPECT_FALSE(plainTip(remove->toolTip()).contains(QLatin1String(row.why)));
            EXPECT_FALSE(remove->toolTip().isEmpty());
            // Dropping the selection has to bring back both the disabled state and the reason, so
            // these follow the selection and are not just set when the page opens.
            list->view()->clearSelection();
            EXPECT_FALSE(remove->isEnabled());
            EXPECT_TRUE(plainTip(remove->toolTip()).contains(QLatin1String(row.why)));
            clickCentre(helper.backButton());
        }
        // Everything added for the three protocols goes with this one answer, so nothing is left
        // on the undo stack to take back.
        answerNextMessage(QStringLiteral("Discard"));
        cancel(helper);
    });
}

// The secure sACN password takes 32 characters; keys past them, unseen in the masked field,
// are said under it, until the user deletes. What was typed up to the last is committed.
TEST_F(ConfigureOutputsHelperGuiTest, KeysPastTheLongestPasswordAreSaidUnderIt)
{
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Sacn);
        clickAction(helper.universePage(OutputDriverType::Sacn)->listView(), ObjectViewWidget::SettingsAction);
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        QLineEdit* password = widget->passwordEdit();
        QLabel* said = widget->passwordRefusal();
        ASSERT_NE(said, nullptr);
        EXPECT_FALSE(said->isVisible());
        clickCentre(password);
        QTest::keyClicks(password, QString(32, QLatin1Char('p')));
        // The limit itself is allowed: the message belongs to the first key after the 32nd.
        EXPECT_FALSE(said->isVisible()) << "32 are taken";
        QTest::keyClicks(password, QStringLiteral("qq"));
        EXPECT_EQ(password->text(), QString(32, QLatin1Char('p')));
        EXPECT_TRUE(said->isVisible());
        EXPECT_EQ(said->text(), QStringLiteral("A password has at most 32 characters; the keys after them were not taken."));
        picture(QStringLiteral("configure_outputs_settings_password_refused"));
        // Leaves 31 characters, so the "r" typed next is the 32nd and is taken. That is the
        // password expected after Commit, 31 times "p" and one "r".
        QTest::keyClick(password, Qt::Key_Backspace);
        EXPECT_FALSE(said->isVisible()) << "deleting takes it back";
        QTest::keyClicks(password, QStringLiteral("r"));
        EXPECT_FALSE(said->isVisible());
        finish(helper);
        EXPECT_EQ(page(helper), Helper::SacnUniverses);
        clickAction(helper.universePage(OutputDriverType::Sacn)->listView(), ObjectViewWidget::SettingsAction);
        EXPECT_FALSE(said->isVisible()) << "the settings open without it";
        finish(helper);
        clickCentre(helper.backButton());
        finish(helper);
    });
    EXPECT_EQ(Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID)->sacnPassword(),
              QString(31, QLatin1Char('p')) + QLatin1Char('r'));
    history().undo();
}

// A supply's address typed in its row: Escape leaves the row as it was and the helper open,
// Tab keeps the address as Return does, and another supply's address is refused with a word.
TEST_F(ConfigureOutputsHelperGuiTest, ASuppliesTypedAddressIsLeftWithEscapeKeptWithTabAndNeverShared)
{
    run([&](Helper& helper) {
        ASSERT_NO_FATAL_FAILURE(openKinetLibraryPage(helper));
        finish(helper);
        QAbstractItemView* view = helper.kinetOutputsPage()->listView()->view();
        ASSERT_EQ(view->model()->rowCount(), 1);
        // Opens the editor of the first row with the edit key and waits for it. A fatal assertion
        // cannot be used in a lambda that returns a value, so the result may be null and is
        // checked by the caller.
        const auto edit = [&] {
            clickRow(view, 0);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_F2);
            IPAddressEdit* editor = nullptr;
            EXPECT_TRUE(processUntil([&] { return (editor = view->findChild<IPAddressEdit*>()) != nullptr; }));
            return editor;
        };
        IPAddressEdit* editor = edit();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("10.0.0.5"));
        // Sent to the editor, where it has to be used up. If it went on to the helper it would
        // close it, as Escape does on the protocol page.
        QTest::keyClick(editor, Qt::Key_Escape);
        deliverPosted();
        EXPECT_TRUE(helper.isVisible()) << "Escape leaves the row, not the helper";
        EXPECT_EQ(view->model()->index(0, 3).data(Qt::EditRole).toUInt(), 0u);
        EXPECT_EQ(rowTitles(view), QStringList{QStringLiteral("No IP address")});
        // The closed editor may be deleted a little later, so being hidden is accepted as well as
        // being gone.
        ASSERT_TRUE(processUntil([&] { return view->findChild<IPAddressEdit*>() == nullptr || !view->findChild<IPAddressEdit*>()->isVisible(); }));

        editor = edit();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("10.0.0.6"));
        QTest::keyClick(editor, Qt::Key_Tab);
        deliverPosted();
        EXPECT_EQ(view->model()->index(0, 3).data(Qt::EditRole).toUInt(), 0x0A000006u) << "Tab keeps it";

        // A second supply given the first one's address is refused with a word.
        clickAction(helper.kinetOutputsPage()->listView(), ObjectViewWidget::AddAction);
        chooseKinetOption(helper, CreateKinetOutputsPage::Option::FromLibrary);
        finish(helper);
        ASSERT_EQ(view->model()->rowCount(), 2);
        QStringList told;
        // Notes the words of each box and presses no button, so the test can go on and compare
        // them.
        Korvel::setMessageBoxRunner([&told](QMessageBox& box) { told << box.text() + QLatin1Char(' ') + box.informativeText(); });
        // The runner writes to the local list. The guard is declared after that list and so runs
        // before it is destroyed, also when an assertion leaves the steps early.
        const auto restore = qScopeGuard([] { Korvel::setMessageBoxRunner({}); });
        // The list may place the new supply before or after the first one. The row without an
        // address is the new one.
        const int second = view->model()->index(0, 3).data(Qt::EditRole).toUInt() == 0 ? 0 : 1;
        clickRow(view, second);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        // The editor has to be visible too, so that one closed before and not yet deleted is not
        // typed into.
        ASSERT_TRUE(processUntil([&] { return (editor = view->findChild<IPAddressEdit*>()) != nullptr && editor->isVisible(); }));
        QTest::keyClicks(editor, QStringLiteral("10.0.0.6"));
        QTest::keyClick(editor, Qt::Key_Return);
        deliverPosted();
        EXPECT_EQ(view->model()->index(second, 3).data(Qt::EditRole).toUInt(), 0u);
        EXPECT_EQ(told.size(), 1);
        EXPECT_TRUE(told.value(0).contains(QStringLiteral("already used"))) << told.join('|').toStdString();
        clickCentre(helper.backButton());
        finish(helper);
    });
    history().undo();
}

// Mirroring DMX 1 on DMX 2 asks first when fixtures are patched on DMX 2, and then takes
// their patch off it: none is left behind for the DMX 2 that mirroring off brings back.
TEST_F(ConfigureOutputsHelperGuiTest, MirroringTakesThePatchOffDmx2)
{
    ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(200, 200), QPoint(300, 200)}));
    deliverPosted();
    // DMX 2 has the stored address 1, as these count from zero. The result is the id of the
    // universe, and a negative number when there is no such universe.
    const auto dmx2 = [] { return UsageTracker::findUniverse(0, UniverseAddress(UniverseAddress::Dmx, 1)); };
    ASSERT_GE(dmx2(), 0);
    {
        PatchIndex patched;
        // The two fixtures are patched to the first patch group of their type at addresses 10 and
        // 20, from 10 * (fixture + 1), so they do not start on the same channel.
        for (const int32_t fixture : {0, 1}) {
            const FixtureModel* type = FixturePainterPolicy::modelOfFixture(fixture);
            ASSERT_NE(type, nullptr);
            patched.addPatch(fixture, type->patchGroupTotals().begin()->first, dmx2(), uint16_t(10 * (fixture + 1)));
        }
        ASSERT_TRUE(engine().editingContext().undoManager()->push(
            new PatchFixturesCommand(patched, PatchIndex(), engine().editingContext(), {})));
    }
    deliverPosted();
    // The universe is looked up at each call, since mirroring removes it and switching back
    // creates it anew. Without a DMX 2 the count is 0 and the cache is not asked.
    const auto patchedOnDmx2 = [&] {
        const int32_t universe = dmx2();
        return universe < 0 ? 0 : PatchCache::instance()->patchedChannelCount(universe);
    };
    // Takes an id and not an address, so it can still ask for patches on a universe that no longer
    // exists. This is how patches left behind would be found.
    const auto recordsOn = [](int32_t universe) {
        bitvector one(size_t(universe) + 1);
        one.set(size_t(universe));
        return PatchCache::instance()->index().selectUniverses(one).empty() ? 0 : 1;
    };
    ASSERT_GT(patchedOnDmx2(), 0);
    // The id has to be noted now, because it cannot be looked up by address once DMX 2 has gone.
    const int32_t second = dmx2();
    const int steps = history().count();
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Dmx);
        clickAction(helper.universePage(OutputDriverType::Dmx)->listView(), ObjectViewWidget::SettingsAction);
        ConfigureOutputsPropertyWidget* widget = helper.propertiesPage()->propertyWidget();
        Answered asked;
        // The button names what will happen to the patches. The answer is queued before the switch
        // is clicked, as the click waits for it.
        answerNextMessage(QStringLiteral("Unpatch DMX 2"), &asked);
        clickCentre(widget->mirrorSwitch());
        EXPECT_EQ(asked.title, QStringLiteral("Are you sure?"));
        EXPECT_TRUE(properties().value(Model::DmxMirrored).toBool());
        finish(helper);
        clickCentre(helper.backButton());
        finish(helper);
    });
    // Mirroring and the unpatching it causes belong to one step, so one undo brings both back.
    ASSERT_EQ(history().count(), steps + 1);
    deliverPosted();
    EXPECT_LT(dmx2(), 0) << "mirrored: no DMX 2";
    EXPECT_EQ(recordsOn(second), 0) << "no patch left on the DMX 2 that went";

    // Mirroring off again brings an empty DMX 2.
    run([&](Helper& helper) {
        choose(helper, OutputDriverType::Dmx);
        clickAction(helper.universePage(OutputDriverType::Dmx)->listView(), ObjectViewWidget::SettingsAction);
        // Switching mirroring off takes no patch away, so no message is expected here and no
        // answer is queued.
        clickCentre(helper.propertiesPage()->propertyWidget()->mirrorSwitch());
        finish(helper);
        clickCentre(helper.backButton());
        finish(helper);
    });
    deliverPosted();
    ASSERT_GE(dmx2(), 0);
    EXPECT_EQ(patchedOnDmx2(), 0) << "the unpatched fixtures came back on DMX 2";

    // Both undone: the fixtures are patched on DMX 2 as before.
    history().undo();
    // Two visits were finished, so two steps are undone: first the switching off, then the
    // mirroring together with its unpatching.
    history().undo();
    deliverPosted();
    EXPECT_GT(patchedOnDmx2(), 0);
}

// Add on the Art-Net and sACN pages is off until universes are typed, and says so then:
// when the page opens, and when the field is emptied again.
TEST_F(ConfigureOutputsHelperGuiTest, AddOffOnAnEmptyUniverseListSaysWhy)
{
    run([&](Helper& helper) {
        for (const OutputDriverType protocol : {OutputDriverType::ArtNet, OutputDriverType::Sacn}) {
            SCOPED_TRACE(int(protocol));
            choose(helper, protocol);
            clickAction(helper.universePage(protocol)->listView(), ObjectViewWidget::AddAction);
            CreateUniverseHelperPage* create = protocol == OutputDriverType::Sacn
                                                   ? static_cast<CreateUniverseHelperPage*>(helper.createSacnPage())
                                                   : helper.createArtNetPage();
            const QString why = QStringLiteral("Type the universes to add, as in 1-4, 8, 10.");
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why) << "as the page opens";
            // The reason stands on the button alone. The label beside the field is for wrong
            // input, and a page just opened should not look as if there were any.
            EXPECT_TRUE(create->errorLabel()->text().isEmpty()) << "nothing typed is no error";
            typeUniverses(create, QStringLiteral("7"));
            EXPECT_TRUE(helper.finishButton()->isEnabled());
            EXPECT_TRUE(helper.finishButton()->toolTip().isEmpty());
            // A single key empties the field again, as only "7" was typed. This reaches the empty
            // state by editing, where the check above had it from opening the page.
            QTest::keyClick(create->rangeEdit(), Qt::Key_Backspace);
            EXPECT_FALSE(helper.finishButton()->isEnabled());
            EXPECT_EQ(helper.finishButton()->toolTip(), why) << "emptied again";
            if (protocol == OutputDriverType::Sacn)
                picture(QStringLiteral("configure_outputs_sacn_create_empty"));
            cancel(helper);
            clickCentre(helper.backButton());
        }
        finish(helper);
    });
}

} // namespace
} // namespace configure_outputs_helper_gui_test
