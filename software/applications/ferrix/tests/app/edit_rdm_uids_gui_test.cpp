// The fixture's RDM UIDs as a user edits them from the fixture properties: the list's Add
// and Delete, the UID typed and confirmed with the keyboard, Escape, Commit and Undo.

#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/fixture.h"
#include "output/rdm_device_id.h"
#include "property_models/engine_property_models.h"
#include "property_models/fixture_property_model.h"
#include "review_pictures.h"
#include "tests/app/main_window_test_support.h"
#include "tests/app/walkthrough_gui_driver.h"
#include "widgets/edit_rdm_uids_page.h"
#include "widgets/fixture_property_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/zelvo_header_label.h"

namespace edit_rdm_uids_gui_test {
namespace {

using namespace walkthrough_gui_driver;

// Drives the main window and the modal RDM UID helper from one thread. SetUp leaves one fixture
// placed and selected, so that its properties offer the Edit button; run() clicks that button and
// takes the test's steps from a timer while the helper is open. The steps use the keyboard and the
// list's own buttons, and read the result back from the archive after each edit. Once the helper
// has closed, the same UIDs are compared with the properties label and the undo stack.
class EditRdmUidsGuiTest : public WalkthroughWindowTest
{
protected:
    void SetUp() override
    {
        WalkthroughWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // checked here before window() and engine() are used.
        if (HasFatalFailure())
            return;
        window().resize(1600, 1000);
        // The one fixture placed here is the one that selectFixture(0) below and uids() address by
        // id 0.
        ASSERT_TRUE(main_window_test::placeRgbFixtures({QPoint(60, 60)}));
        engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
        ZelvoSelectionManager* selection = engine().editingContext().selectionManager();
        selection->selectFixture(0, SelectionManager::SelectExclusive);
        selection->publishChanges();
        settle();
    }

    QToolButton* editButton()
    {
        return visibleButtonOf(engine().workspaceServices().propertyModels()->fixturePropertyModel()->action(
            FixturePropertyModel::EditRdmDeviceIdsAction));
    }

    // Matches by default action, not by text; null when no visible button carries the action.
    static QToolButton* buttonOf(QWidget* in, QAction* action)
    {
        for (QToolButton* button : in->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }

    // Opens the helper with the fixture's Edit... and takes the steps inside its loop.
    bool run(const std::function<void(EditRdmUidsHelper&)>& steps)
    {
        QToolButton* edit = editButton();
        if (!edit)
            return false;
        // Stays false when the helper never shows, so the caller's ASSERT_TRUE fails instead of
        // passing with no step taken.
        bool ran = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, &window(), [&] {
            EditRdmUidsHelper* helper = nullptr;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* shown = qobject_cast<EditRdmUidsHelper*>(widget); shown && shown->isVisible())
                    helper = shown;
            if (!helper)
                return;
            // Stopped before the steps, which run event loops of their own: another tick there
            // would find the helper still visible and start the steps a second time.
            driver.stop();
            deliverPosted();
            steps(*helper);
            ran = true;
            // An ASSERT that fails inside the steps returns from the steps alone and arrives here
            // with the helper still open; rejecting it is what lets the click below return.
            if (helper->isVisible()) {
                ADD_FAILURE() << "the steps left the helper open";
                helper->reject();
            }
        });
        // Started before the click, because the click does not return until the helper's loop
        // ends.
        driver.start();
        clickCentre(edit);
        settle();
        return ran;
    }

    // Read from the archive, not from the helper's list: edits show here while the helper is still
    // open, before any commit.
    std::vector<uint64_t> uids() const { return Archive::get<Fixture>(0)->rdmUids; }
};

// Keyboard only: Return takes a typed UID, keeps an invalid one with its error, Escape
// leaves the dialog and not the helper, Delete removes the selected UID, Escape on the
// helper asks before throwing edits away, Return commits, and Undo and Redo in the window
// take the commit back and forth as one step.
TEST_F(EditRdmUidsGuiTest, TheKeyboardRoadThroughTheHelperAndUndoAfterCommit)
{
    const uint64_t first = Rdm::DeviceId{0x4f52, 0, 1}.toUint64();
    // The middle number is the part typed after the second colon: "4F52:00000002:3" below gives
    // 0x4f52, 3, 2. It is typed in capitals and the first UID in small letters, so both are
    // covered.
    const uint64_t second = Rdm::DeviceId{0x4f52, 3, 2}.toUint64();
    UndoManager* undo = engine().editingContext().undoManager();
    // Counted before the helper opens, as the base for the single step expected after the commit.
    const int steps = undo->baseStack()->count();
    ASSERT_TRUE(run([&](EditRdmUidsHelper& helper) {
        EditRdmUidsPage* page = helper.uidsPage();
        QToolButton* add = buttonOf(page->listWidget(), page->listWidget()->action(ObjectViewWidget::AddAction));
        ASSERT_NE(add, nullptr);
        EditRdmUidsPage::UidInputDialog* dialog = page->inputDialog();
        const auto typeThenReturn = [&](const QString& text, const std::function<void()>& then) {
            // Queued before Add is clicked, since the click opens the dialog and the typing has to
            // happen while it is up. The text and the follow-up are copied so that the queued call
            // owns them.
            QTimer::singleShot(0, &helper, [&, text, then] {
                QTest::keyClicks(dialog->lineEdit(), text);
                QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
                then();
            });
            clickCentre(add);
        };
        typeThenReturn(QStringLiteral("4f52:00000001"), [&] { EXPECT_FALSE(dialog->isVisible()); });
        EXPECT_EQ(uids(), std::vector<uint64_t>{first});

        // One digit after the colon instead of eight is refused, so the list must still hold the
        // first UID alone.
        typeThenReturn(QStringLiteral("4f52:1"), [&] {
            EXPECT_TRUE(dialog->isVisible()) << "an invalid UID keeps the dialog";
            EXPECT_EQ(dialog->errorLabel()->text(), QStringLiteral("The UID is not valid."));
            QTest::keyClick(dialog->lineEdit(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        });
        EXPECT_TRUE(helper.isVisible()) << "Escape in the dialog leaves the dialog only";
        EXPECT_EQ(uids(), std::vector<uint64_t>{first});

        typeThenReturn(QStringLiteral("4F52:00000002:3"), [] {});
        ASSERT_EQ(page->model().rowCount(), 2);
        QAbstractItemView* view = page->listWidget()->view();
        // Delete acts on the selected row. The first row is 4f52:00000001, so the UID with 3 after
        // its second colon is the one left.
        clickFirstRow(view);
        QTest::keyClick(view, Qt::Key_Delete);
        deliverPosted();
        EXPECT_EQ(uids(), std::vector<uint64_t>{second});

        bool asked = false;
        // Queued ahead of Escape to answer the question while it is shown; if none appears, asked
        // stays false.
        QTimer::singleShot(0, &helper, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (auto* shown = qobject_cast<ZelvoMessageOverlayDialog*>(widget); shown && shown->isVisible()) {
                    asked = true;
                    shown->reject();
                }
            }
        });
        QTest::keyClick(&helper, Qt::Key_Escape);
        deliverPosted();
        EXPECT_TRUE(asked) << "Escape with edits asks first";
        EXPECT_TRUE(helper.isVisible()) << "declined: the helper stays";
        QTest::keyClick(&helper, Qt::Key_Return);
        deliverPosted();
        EXPECT_FALSE(helper.isVisible()) << "Return commits";
    }));
    // The fixture's properties show what the list showed, after Undo and Redo too.
    QLabel* shown = window().propertiesWidget()->fixturePage()->rdmUidLabel();
    const QString secondText = Rdm::DeviceId::fromUint64(second).toString();
    EXPECT_EQ(uids(), std::vector<uint64_t>{second});
    EXPECT_EQ(shown->text(), secondText);
    // Two UIDs added and one deleted make one entry on the stack, not three.
    ASSERT_EQ(undo->baseStack()->count(), steps + 1);
    EXPECT_EQ(undo->undoAction()->text(), QStringLiteral("Undo Edit RDM UIDs"));
    undo->undoAction()->trigger();
    settle();
    // A single undo goes back to before the helper opened, with no UIDs at all, and not to one of
    // the lists in between.
    EXPECT_TRUE(uids().empty());
    EXPECT_EQ(shown->text(), QStringLiteral("None"));
    undo->redoAction()->trigger();
    settle();
    EXPECT_EQ(uids(), std::vector<uint64_t>{second});
    EXPECT_EQ(shown->text(), secondText);
}

} // namespace
} // namespace edit_rdm_uids_gui_test
