/*
 * Drives the RDM UID helper and its page as a user would, then reads the stored fixtures and the
 * undo history back. UIDs go in through the page's input dialog and reach the fixture at once,
 * while the base undo stack stays empty until accept() turns the session into one step. Calling
 * reject() with changes pending asks first and rolls them back on Discard. Calls that wait on a
 * dialog need their answer queued on a zero timer beforehand, since the test body is blocked while
 * the dialog is open.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "command_test_support.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helper_context_test_support.h"
#include "helper_look_test_support.h"
#include "output/fixture.h"
#include "review_pictures.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "widgets/edit_rdm_uids_page.h"
#include "widgets/object_view_widget.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/zelvo_header_label.h"
#include <QtWidgets/QLabel>

namespace edit_rdm_uids_helper_test {

// Fixture "Wash 1" without UIDs and "Wash 2" holding 4f52:00000007. The helper edits through
// the editing context alone, so no engine is built.
class EditRdmUidsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the fixtures, because addFixture reports numbers and UIDs to the usage
        // trackers.
        inContext([] { UsageTracker::getOrCreateAll(); });
        window.resize(900, 700);
        first = addFixture(1, {});
        // DeviceId takes the manufacturer, then the subdevice, then the device, while the text
        // form puts the subdevice last: {0x4f52, 0, 7} reads 4f52:00000007.
        second = addFixture(2, {Rdm::DeviceId{0x4f52, 0, 7}.toUint64()});
    }

    // Stores a fixture and registers its number and UIDs with the usage trackers inside the same
    // edit. Returns the object id, which is read only after Archive::add.
    uint32_t addFixture(int number, std::vector<uint64_t> uids)
    {
        uint32_t id = 0;
        inContext([&] {
            auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
            fixture->userId = UserObjectId(number, QStringLiteral("Wash %1").arg(number));
            // The parameter is moved from here, so the loop below has to read the UIDs from the
            // fixture.
            fixture->rdmUids = std::move(uids);
            Archive::ObjectId objectId = Archive::INVALID_OBJECT;
            Archive::add(Fixture::ARRAY_ID, objectId, fixture);
            id = fixture->objectId();
            UsageTracker::claimFixtureNumber(*fixture);
            for (const uint64_t uid : fixture->rdmUids)
                UsageTracker::updateFixture(uid, int32_t(id));
        });
        return id;
    }

    template <class Function>
    static void inContext(Function&& function)
    {
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    // Looks the fixture up again on every call and returns a copy, so each check sees what is
    // stored at that moment.
    std::vector<uint64_t> uidsOf(uint32_t fixture) const { return Archive::get<Fixture>(fixture)->rdmUids; }
    QUndoStack& stack() { return *editing.undoManager.baseStack(); }

    // Answers the next confirmation with the button of the text.
    void answerNextDialog(const QString& button)
    {
        // Runs once the event loop turns, so this has to be called before the reject() that opens
        // the dialog. The window is the context object, which drops the call if the window is
        // destroyed first.
        QTimer::singleShot(0, &window, [this, button] {
            for (auto* dialog : window.findChildren<ZelvoMessageOverlayDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                for (auto* push : dialog->findChildren<QPushButton*>()) {
                    if (push->text() == button) {
                        push->click();
                        return;
                    }
                }
            }
            // Reached when no visible dialog has such a button, so a missing question fails the
            // test.
            ADD_FAILURE() << "no dialog with " << button.toStdString();
        });
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    helper_context_test::ApplicationLook look;
    helper_context_test::EditingContextFixture editing;
    // Parent of the helpers. They are locals of the test bodies and are destroyed before this
    // member, so the window does not delete them a second time.
    QWidget window;
    uint32_t first = 0;
    uint32_t second = 0;
};

TEST_F(EditRdmUidsHelperTest, CommitKeepsEveryEditAsOneEditRdmUidsStep)
{
    EditRdmUidsHelper helper(editing.helperContext(), int(first), &window);
    window.show();
    helper.show();
    EditRdmUidsPage* page = helper.uidsPage();
    EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Edit RDM UIDs"));
    EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
    EXPECT_FALSE(helper.cancelButton()->isHidden());
    EXPECT_EQ(page->headerLabel()->titleLabel()->text(), QStringLiteral("Edit the RDM UIDs for %1").arg(page->fixtureName()));
    EXPECT_TRUE(page->fixtureName().contains(QStringLiteral("Wash 1")));
    ASSERT_TRUE(page->undoManager()->isActive());

    // Emitting finished() hands the text straight to the page without the dialog's own check.
    // Upper case and the padded subdevice 007 are accepted and come back as 4f52:abcdef01:7.
    emit page->inputDialog()->finished(QStringLiteral("4F52:ABCDEF01:007"));
    emit page->inputDialog()->finished(QStringLiteral("4f52:00000002"));
    emit page->inputDialog()->finished(QStringLiteral("4f52:00000007")) /* Wash 2 holds it */;
    // Three were sent and two kept. The rows are in UID order, not entry order: 00000002 was
    // entered second but comes first.
    ASSERT_EQ(page->model().rowCount(), 2);
    EXPECT_EQ(page->model().index(0).data().toString(), QStringLiteral("4f52:00000002"));
    EXPECT_EQ(page->model().index(1).data().toString(), QStringLiteral("4f52:abcdef01:7"));
    EXPECT_EQ(stack().count(), 0) << "gathered on the page's own stack";

    // Both additions become a single step on the base stack, so one undo below empties the fixture
    // and one redo brings both UIDs back.
    helper.accept();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit RDM UIDs"));
    EXPECT_EQ(uidsOf(first).size(), 2u);
    stack().undo();
    EXPECT_TRUE(uidsOf(first).empty());
    stack().redo();
    EXPECT_EQ(uidsOf(first).size(), 2u);
}

TEST_F(EditRdmUidsHelperTest, CancelAsksBeforeThrowingChangesAwayAndRollsThemBack)
{
    EditRdmUidsHelper helper(editing.helperContext(), int(first), &window);
    window.show();
    helper.show();
    EditRdmUidsPage* page = helper.uidsPage();
    emit page->inputDialog()->finished(QStringLiteral("4f52:00000003"));
    // The edit is already stored before any commit, which is why cancelling has to roll it back.
    ASSERT_EQ(uidsOf(first).size(), 1u);

    // Queued first, because reject() returns only after the question has been answered.
    answerNextDialog(QStringLiteral("Cancel"));
    helper.reject();
    EXPECT_TRUE(helper.isVisible()) << "declined: the helper stays";
    EXPECT_EQ(uidsOf(first).size(), 1u);

    answerNextDialog(QStringLiteral("Discard"));
    helper.reject();
    EXPECT_FALSE(helper.isVisible());
    EXPECT_TRUE(uidsOf(first).empty()) << "rolled back";
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(EditRdmUidsHelperTest, CancelWithoutChangesClosesAtOnce)
{
    EditRdmUidsHelper helper(editing.helperContext(), int(second), &window);
    window.show();
    helper.show();
    // No answer is queued here: the helper has to close without asking.
    helper.reject();
    EXPECT_FALSE(helper.isVisible());
    EXPECT_EQ(uidsOf(second).size(), 1u);
}

TEST_F(EditRdmUidsHelperTest, DeleteIsOfferedOnlyForASelectedUid)
{
    EditRdmUidsHelper helper(editing.helperContext(), int(second), &window);
    window.show();
    helper.show();
    EditRdmUidsPage* page = helper.uidsPage();
    QAction* remove = page->listWidget()->action(ObjectViewWidget::DeleteAction);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(remove->toolTip().contains(QStringLiteral("Select an RDM address first."))) << "off, it says why";
    EXPECT_EQ(page->listWidget()->view()->selectionMode(), QAbstractItemView::SingleSelection);

    // An empty index list must leave the fixture alone, even if the call arrives while the action
    // is disabled.
    page->removeSelected({});
    EXPECT_EQ(uidsOf(second).size(), 1u) << "nothing selected, nothing removed";

    QAbstractItemView* view = page->listWidget()->view();
    view->selectionModel()->select(page->model().index(0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(remove->toolTip().contains(QStringLiteral("Select an RDM address first.")));
    // Removing the only row also clears the selection, and that disables the action again.
    page->removeSelected(page->listWidget()->selectedIndexes());
    EXPECT_TRUE(uidsOf(second).empty());
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(page->model().rowCount(), 0);
}

TEST_F(EditRdmUidsHelperTest, TheDialogKeepsAnInvalidUidAndHandsOnAValidOne)
{
    EditRdmUidsHelper helper(editing.helperContext(), int(first), &window);
    window.show();
    helper.show();
    EditRdmUidsPage* page = helper.uidsPage();
    EditRdmUidsPage::UidInputDialog* dialog = page->inputDialog();
    // Queued before askForUid(), which returns once the dialog has closed. The captured references
    // therefore stay valid while this runs.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->lineEdit()->placeholderText(), QStringLiteral("Manufacturer:Device(:Subdevice)"));
        // The device part has seven digits here, against eight in the UIDs that are accepted.
        dialog->lineEdit()->setText(QStringLiteral("4f52:0000001:1"));
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible()) << "an invalid UID keeps the dialog";
        korvel::test::saveReviewPicture(&window, QStringLiteral("edit_rdm_uids_dialog_invalid"));
        // The device part is read as hexadecimal and the subdevice as decimal: 00000010 becomes
        // 0x10 and 512 stays 512.
        dialog->lineEdit()->setText(QStringLiteral("4f52:00000010:512"));
        dialog->accept();
    });
    page->askForUid();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(uidsOf(first), std::vector<uint64_t>{(Rdm::DeviceId{0x4f52, 512, 0x10}).toUint64()});
}

TEST_F(EditRdmUidsHelperTest, ReviewPictureOfTheEditRdmUidsHelper)
{
    // Done before the helper is built, so the page loads two rows: the UID from SetUp and this
    // one.
    inContext([&] {
        Archive::edit<Fixture>(second)->rdmUids.push_back(Rdm::DeviceId{0x4f52, 3, 0xabc}.toUint64());
    });
    EditRdmUidsHelper helper(editing.helperContext(), int(second), &window);
    window.show();
    helper.show();
    korvel::test::saveReviewPicture(&window, QStringLiteral("edit_rdm_uids_helper"));
    EXPECT_EQ(helper.uidsPage()->model().rowCount(), 2);
}

} // namespace edit_rdm_uids_helper_test
