// Choosing the project's controller in the main window, against the stand-in controller on
// loop-back: "Change controller..." on the controller page, and Discover on the Patch tab
// of a project without a controller. A controller too small for the patch leads to the
// page on which whole universes are unpatched; Finish assigns the controller and unpatches
// the checked universes in one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "../controller_helper_test_support.h"
#include "controller_page_test_support.h"
#include "../helper_context_from_engine.h"
#include "appengine/usage_tracker.h"
#include "app/zelvo_app.h"
#include "app/zelvo_app_engine.h"
#include "appengine/zelvo_context_manager.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/patch_commands.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "fixture_library/fixture_library.h"
#include "helper_gui_driver.h"
#include "helpers/assign_controller/assign_controller_helper.h"
#include "helpers/rdm_discovery/rdm_discovery_helper.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/upload_project/upload_project_helper.h"
#include "helpers/assign_controller/validate_patch_helper_page.h"
#include "helpers/assign_remote_device/assign_remote_device_helper.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "dali/dali_interface.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "walkthrough_gui_driver.h"
#include "patch/patch_cache.h"
#include "patched_fixtures_test_support.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "ru_dev/models/universe_model.h"
#include "tests/kit_test_support.h"
#include "widgets/context_widget.h"
#include "widgets/patch/patch_usage_widget.h"
#include "widgets/patch/patch_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/properties/remote_device_property_widget.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/zelvo_header_label.h"
#include "main_window_test_support.h"
#include "models/network_model.h"
#include "widgets/properties/network_context_widget.h"
#include "widgets/password_edit_widget.h"
#include "widgets/style/card_style.h"
#include "widgets/style/device_item_delegate.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "tests/url_open_recorder.h"
#include <QtWidgets/QMessageBox>
#include <QtGui/QTextDocumentFragment>
#include <QtCore/QTemporaryDir>

namespace assign_controller_gui_test {
namespace {

using comms_test::waitFor;

using controller_page_test::app;
using controller_page_test::engine;
using controller_page_test::nodes;
using controller_page_test::runFromControllerPage;

using controller_page_test::isAt;

// Hands every picture on under the group "assign", the same word the tests pass to
// kit_test::pictureName where they save a picture of a window or box that is not a helper.
void picture(QWidget* helper, const QString& name)
{
    controller_page_test::helperPicture(helper, name, QStringLiteral("assign"));
}

// The helper pictured on a 1600 x 1000 and a 1024 x 768 screen, its `button` shown whole on
// each, and the window back to its size for the pictures.
void pictureOnBothScreens(QWidget* helper, QWidget* button, const QString& name)
{
    // The resize is followed by processEvents so that the layout has settled before the button is
    // measured and the picture taken. The check is an EXPECT and not an ASSERT: a button cut off
    // on the large screen still leaves the picture of the small one. A name "x" gives "x_1600" and
    // "x_1024".
    for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
        helper_gui_driver::resizeToScreen(screen.width(), screen.height());
        QCoreApplication::processEvents();
        EXPECT_TRUE(helper_gui_driver::shownWhole(button)) << name.toStdString() << " " << screen.width();
        picture(helper, name + QStringLiteral("_%1").arg(screen.width()));
    }
    // Without this the window would stay at 1024 x 768, and later pictures of the same test would
    // be taken at that size.
    helper_gui_driver::showWindowForPictures();
    QCoreApplication::processEvents();
}

// The count comes from the PatchCache and not from the stored universes, so it shows what the
// cache holds after a commit, an undo or a redo. The cache takes signed ids, hence the cast. A
// universe with nothing patched reads "0", not an empty text.
QString patchCount(Archive::ObjectId universe)
{
    return QString::number(PatchCache::instance()->patchedChannelCount(int32_t(universe)));
}

// Each test gets a new project without a controller and a fake that is already connected but not
// assigned. The application, its engine and its node table are reached through functions and are
// not members here, so whatever SetUp changes in them TearDown has to put back for the next test.
class AssignControllerGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runner is replaced before the project is made, so that a box raised through it from
        // here on returns at once instead of waiting for somebody to press a button. Tests that
        // need the text of a box put in a runner of their own and set this silent one again
        // afterwards.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        ASSERT_TRUE(app().onNewProject());
        // The fake has to listen before the table is told where to look for it, since its
        // discovery port is read two lines further on. The && stops at the first listener that
        // cannot be started, and the ASSERT then ends the set-up.
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        controller_helper_test::applyCommsSettings(nodes(), m_fake.discoveryPort(), true);
        // Both ends are asked: the table must call the node connected and the fake must count a
        // session. Either side may know of the connection before the other, and a test that began
        // in between could talk to a half-open session.
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
    }

    // The order matters. The sessions are closed and the table is given time to notice it before
    // the settings change, so that the next test does not begin with this fake still connected.
    // The result of the wait is not checked: after ten seconds the cleaning up goes on regardless.
    void TearDown() override
    {
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        controller_helper_test::applyCommsSettings(nodes(), 9, false);
        // The project is marked unmodified before it is asked whether it can close, so that the
        // changes the test made do not raise a question about saving them.
        app().setProjectModified(false);
        app().canCloseProject();
        // The runner is emptied last, since closing the project may still raise a box that nobody
        // would answer.
        Korvel::setMessageBoxRunner({});
    }

    // The fake's patch capacity, in its discovery reply and in its status; the table has
    // heard it once this returns. It asks for the status with each discovery reply:
    // discovery is asked now rather than at the table's next sweep.
    void setCapacity(int channels)
    {
        // The number is turned into an unsigned one below, so it must not be negative: -1 would be
        // reported as 4294967295. Callers that compute it, such as load - 8, rely on a patch
        // larger than what they subtract.
        m_fake.setReplyPair(QStringLiteral("patchCapacity"), QString::number(channels));
        // A fresh record is sent with each call, so apart from capacity and clock its fields are
        // back at their defaults, whatever an earlier call reported.
        StatusRecord status;
        status.patchCapacity = uint32_t(channels);
        // Its clock right, so that an upload opens on its start page, not on the clock's.
        status.clock = uint64_t(QDateTime::currentSecsSinceEpoch());
        m_fake.setStatus(status);
        nodes().discoveryController().sendDiscoveryRequest();
        // A time-out here ends only this function, not the test that called it. For 0 the
        // condition can hold before any status has come, because a record that was never filled
        // may read 0 as well; a test that needs a status really heard has to wait for lastStatus
        // too.
        ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).status.patchCapacity == uint32_t(channels); },
                            10000));
    }

    // Universes of the project's controller, each with fixtures of one shipped type
    // patched from channel 0 until it has at least the channels asked for; numbered from
    // the DMX universe given on.
    std::vector<Archive::ObjectId> patchUniverses(const std::vector<int>& channels, uint32_t firstNumber = 21)
    {
        // The first library entry that comes from the system folder supplies the type, so the
        // tests depend on no particular fixture. The pointer leads into the library's own entry
        // and is used only until addFixtureType has been given the model.
        const FixtureModel* shipped = nullptr;
        FixtureLibrary& library = *engine().libraryServices().fixtureLibrary();
        for (const FixtureLibraryEntry* entry : library.entries()) {
            if (library.sourceOf(entry->key) == int(LibrarySource::SystemFolder)) {
                shipped = &entry->current().model;
                break;
            }
        }
        std::vector<Archive::ObjectId> ids;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty list returned. Callers check the size of the list before they index it.
        if (!shipped) {
            ADD_FAILURE() << "no shipped fixture type";
            return ids;
        }
        // One edit context spans the type, the fixtures and all universes, so they reach the
        // project together in the single commit at the end.
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        const Archive::ObjectId type = patched_fixtures_test::addFixtureType(*shipped);
        int number = 1;
        // The address takes the universe number less one: with firstNumber 21 the first universe
        // is given 20 and the second 21. A second call in the same test has to pass another first
        // number, as the one with 31 does, or its addresses would repeat.
        for (size_t i = 0; i < channels.size(); ++i) {
            auto universe = Archive::ObjectPtr<Universe>::fromNewObject(
                new Universe(0, UniverseAddress(UniverseAddress::Dmx, uint32_t(firstNumber - 1 + i))));
            int taken = 0;
            // Fixtures are patched back to back, each starting at the channel where the one before
            // ended, until the wish is met. Whole fixtures overshoot it: 10 channels asked for
            // with a type of 4 are patched at 0, 4 and 8 and take 12. That is why the tests read
            // the real counts back instead of using the numbers they asked for.
            while (taken < channels[i])
                taken += patched_fixtures_test::addPatchedFixture(type, *universe, number++, uint16_t(taken));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::add(Universe::ARRAY_ID, id, universe);
            // The id is known only after add has filled it in. The tracker is told of each
            // universe before the commit, as the load and the cached counts are read as soon as
            // this function returns.
            UsageTracker::universePatched(*universe);
            ids.push_back(id);
        }
        // Controller 0 is the project's controller. Its load is marked out of date before the
        // commit, so that the next controllerLoad(0) counts the new fixtures and does not repeat
        // an earlier sum.
        UsageTracker::invalidateControllerLoad(0);
        UsageTracker::commitWithUsage(context);
        return ids;
    }

    // A DMX universe of the project's controller with nothing patched.
    static Archive::ObjectId addEmptyUniverse()
    {
        // The address 9 lies well below those of patchUniverses, which start at 20, so both can be
        // used in one test without two universes sharing an address.
        Archive::ObjectId universe = Archive::INVALID_OBJECT;
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto object = Archive::ObjectPtr<Universe>::fromNewObject(new Universe(0, UniverseAddress(UniverseAddress::Dmx, 9)));
        Archive::add(Universe::ARRAY_ID, universe, object);
        UsageTracker::universePatched(*object);
        UsageTracker::commitWithUsage(context);
        return universe;
    }

    // Logs in as the stand-in's user where the upload asks for it first.
    static void logInIfAsked(UploadProjectHelper& helper)
    {
        // Does nothing when the upload opened on another page, so it can be called without knowing
        // whether the fake wants a login. It does not wait for the login to succeed: the caller
        // has to wait for the start page before it goes on.
        if (!isAt(helper, UploadProjectHelper::LOGIN_PAGE))
            return;
        HelperLoginWidget* login = helper.loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        helper_gui_driver::click(helper.nextButton());
    }

    // Clicks the fake's row on the controller list.
    void chooseFake(AssignControllerHelper& helper)
    {
        // The ASSERTs below leave only this function. Each caller therefore asks HasFatalFailure
        // straight afterwards and returns, or it would go on pressing buttons with no controller
        // chosen.
        AssignControllerHelperPage* page = helper.selectPage();
        int row = -1;
        // The list is searched again at each poll, because rows appear as the table hears of
        // controllers. A row is recognised by the node key in its edit role and not by its text or
        // position, so other controllers on the network do not disturb the test.
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; i < page->deviceCount(); ++i) {
                if (page->deviceIndex(i).data(Qt::EditRole).value<NodeKey>() == m_fake.key())
                    row = i;
            }
            return row >= 0;
        }));
        QListView* view = page->view();
        // visualRect is given in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the view. The choice counts as made once the helper's editor holds
        // the key, which is what Finish goes by.
        const QRect rect = view->visualRect(page->deviceIndex(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(waitFor([&] { return helper.model().editor().nodeKey() == m_fake.key(); }));
    }

    // Answers each message dialog as it comes, from its own event loop, keeping its title
    // and subtitle.
    void answerMessagesInto(QTimer& catcher, QStringList& messages)
    {
        // A modal dialog holds up the code that raised it, so the test cannot answer it in its
        // next line; a timer still fires inside the dialog's event loop. The list is captured by
        // reference and must outlive the timer. The connection ends with the timer, and stopping
        // the timer is enough to end the answering.
        QObject::connect(&catcher, &QTimer::timeout, [&messages] {
            for (ZelvoMessageOverlayDialog* dialog : app().mainWindow()->findChildren<ZelvoMessageOverlayDialog*>()) {
                if (!dialog->isVisible())
                    continue;
                // Both texts are kept in one entry as "title / subtitle", so comparing the whole
                // list also shows how many dialogs came and in which order.
                messages << dialog->header()->titleLabel()->text() + QStringLiteral(" / ")
                                + dialog->header()->subtitleLabel()->text();
                dialog->accept();
            }
        });
        catcher.start(5);
    }

    // Chooses the fake in Change Controller and presses Finish once it is on: whether the
    // helper stayed open.
    bool finishWithFakeIsRefused()
    {
        // The answer is read off the helper itself: a Finish that is accepted closes it, so a
        // helper still visible after the click has refused. If the fake could not be chosen, false
        // is returned too, but by then a fatal failure has been recorded and the test fails
        // anyway.
        bool refused = false;
        runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                      [&](AssignControllerHelper& helper) {
            chooseFake(helper);
            if (::testing::Test::HasFatalFailure())
                return;
            // The select page shows Finish only when no unpatching is needed; for a controller too
            // small for the patch it shows Next in its place. Callers therefore set a capacity
            // that holds the patch, or have nothing patched, before they come here. Otherwise this
            // wait runs out.
            ASSERT_TRUE(waitFor([&] { return helper.finishButton()->isVisible() && helper.finishButton()->isEnabled(); }));
            helper_gui_driver::click(helper.finishButton());
            refused = helper.isVisible();
        });
        return refused;
    }

    // Clicks the universe's row on the validate-patch page.
    static void toggleUniverse(ValidatePatchHelperPage* page, Archive::ObjectId universe)
    {
        // The row is found by the universe id in role UserRole + 1, so the order of the list does
        // not matter. The click turns the check over and does not set it: a second call for the
        // same universe takes the check away again, which one test uses on purpose.
        QAbstractItemModel* model = page->list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::UserRole + 1).toUInt() == universe) {
                QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                                  page->list()->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "universe " << universe << " is not listed";
    }

    // The test framework makes a new fixture object for each test, so reply pairs, security and a
    // changed key end with the test. The fake is still alive during TearDown, which closes its
    // sessions.
    FakeController m_fake;
};

// Each row of Change controller shows the picture of its controller's model, as its card
// on the Network tab does, beside the room of the check mark, checked or not.
TEST_F(AssignControllerGuiTest, TheControllerRowsShowTheControllersPicture)
{
    runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                  [&](AssignControllerHelper& helper) {
        chooseFake(helper);
        if (::testing::Test::HasFatalFailure())
            return;
        AssignControllerHelperPage* page = helper.selectPage();
        // The index is looked up again because chooseFake keeps the row to itself. An index left
        // invalid means that the row has gone since the click.
        QModelIndex fake;
        for (int i = 0; i < page->deviceCount(); ++i) {
            if (page->deviceIndex(i).data(Qt::EditRole).value<NodeKey>() == m_fake.key())
                fake = page->deviceIndex(i);
        }
        ASSERT_TRUE(fake.isValid());
        const QIcon picture = DeviceItemDelegate::devicePicture(m_fake.key());
        ASSERT_FALSE(picture.isNull()) << "the controller's model has a picture";
        // The style is built from scratch for both check states. Room kept only for a checked row
        // would make the pictures jump sideways as the choice moves, and testing one state alone
        // would miss that.
        for (const Qt::CheckState check : {Qt::Checked, Qt::Unchecked}) {
            SCOPED_TRACE(int(check));
            CardStyle card;
            // The size starts as that of the check mark alone. The delegate is expected to widen
            // it for the picture beside the mark, so anything up to 16 + 32 = 48 means that the
            // picture got too little room.
            card.iconSize = QSize(16, 16);
            card.checkState = check;
            page->delegate()->updateStyleOption(card, fake);
            ASSERT_FALSE(card.icon.isNull()) << "no empty room where the picture goes";
            EXPECT_GT(card.iconSize.width(), 16 + 32) << "the mark's room and the picture";
            const QImage drawn = card.icon.pixmap(card.iconSize).toImage();
            // The picture's half of the drawing is not empty.
            bool inked = false;
            // Only the right half is searched, as the mark stands on the left and would count as
            // ink itself. With an icon 64 wide the search covers columns 32 to 63 and ends at the
            // first pixel that is not fully transparent.
            for (int x = card.iconSize.width() / 2; x < drawn.width() && !inked; ++x)
                for (int y = 0; y < drawn.height() && !inked; ++y)
                    inked = qAlpha(drawn.pixel(x, y)) > 0;
            EXPECT_TRUE(inked);
        }
        pictureOnBothScreens(&helper, helper.cancelButton(), QStringLiteral("change_controller_rows"));
        helper_gui_driver::click(helper.cancelButton());
    });
}

// Over capacity the upload's Next shows the universes to unpatch, with both numbers; the
// checked universes are unpatched in one undo step and the ready page follows.
TEST_F(AssignControllerGuiTest, AnUploadOverCapacityUnpatchesTheCheckedUniversesAndIsReady)
{
    const std::vector<Archive::ObjectId> universes = patchUniverses({10, 60});
    // The universes are indexed below, so a shorter list has to end the test here.
    ASSERT_EQ(universes.size(), 2u);
    const int load = UsageTracker::controllerLoad(0);
    const int large = PatchCache::instance()->patchedChannelCount(int32_t(universes[1]));
    // The fake is assigned while it has ample room and shrinks only afterwards. Had it been too
    // small from the start, the helper would have led to its own unpatch page, and the upload
    // would have had nothing left to unpatch.
    setCapacity(4096);
    ASSERT_FALSE(finishWithFakeIsRefused());
    // Leaves a gap that the large universe closes and the small one does not. With 10 and 60
    // channels the load is 70 and the capacity 40: without the large universe 10 remain and fit,
    // without the small one 60 remain and do not.
    setCapacity(load - large / 2);
    QUndoStack* undo = engine().editingContext().undoManager()->activeStack();
    // Counted after the assignment, which adds a step of its own, so that the comparison at the
    // end sees the unpatching alone.
    const int undoBefore = undo->count();
    bool ready = false;
    runFromControllerPage<UploadProjectHelper>(ControllerPropertyModel::UploadProject, [&](UploadProjectHelper& helper) {
        // The stand-in asks for a login, first.
        logInIfAsked(helper);
        // The page alone is not enough: its verdict depends on the capacity the fake reported, so
        // the wait covers both before Next is pressed.
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.startPage()->patchExceedsCapacity(); }));
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::UNPATCH_PAGE));
        ValidatePatchHelperPage* unpatch = helper.unpatchPage();
        EXPECT_FALSE(helper.nextButton()->isEnabled()) << "nothing checked yet";
        toggleUniverse(unpatch, universes[1]);
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Unpatch"));
        helper_gui_driver::click(helper.nextButton());
        // Unpatch leads back to the start page, which judges the patch again. Its title and the
        // words on Next are the proof that the new load was used.
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE); }));
        ready = helper.startPage()->header()->titleLabel()->text() == QStringLiteral("The project is ready to be uploaded");
        EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Upload Project"));
        // The helper is cancelled without uploading. The unpatching is already committed at this
        // point, which the counts and the undo step checked below confirm.
        helper_gui_driver::click(helper.cancelButton());
    });
    EXPECT_TRUE(ready);
    EXPECT_EQ(PatchCache::instance()->patchedChannelCount(int32_t(universes[1])), 0) << "unpatched";
    EXPECT_EQ(PatchCache::instance()->patchedChannelCount(int32_t(universes[0])) > 0, true) << "kept";
    EXPECT_EQ(undo->count(), undoBefore + 1) << "one undo step";
}

// What is seen in the helper is copied into local variables and checked after it has closed, so
// that one wrong text does not stop the run halfway with the helper open. The project is checked
// last, first as Finish left it and then after one undo.
TEST_F(AssignControllerGuiTest, ATooSmallControllerUnpatchesExactlyTheCheckedUniversesInOneUndoStep)
{
    const std::vector<Archive::ObjectId> universes = patchUniverses({10, 60, 30});
    ASSERT_EQ(universes.size(), 3u);
    // The counts are read back from the cache, since whole fixtures may take more channels than
    // were asked for.
    const int small = PatchCache::instance()->patchedChannelCount(int32_t(universes[0]));
    const int large = PatchCache::instance()->patchedChannelCount(int32_t(universes[1]));
    const int other = PatchCache::instance()->patchedChannelCount(int32_t(universes[2]));
    // The next steps need this: were the small universe as large as the other, checking it alone
    // would be enough and the message about the remaining channels would not appear.
    ASSERT_LT(small, large);
    const int load = UsageTracker::controllerLoad(0);
    // Nothing but these three universes may add to the load, or the numbers expected in the
    // messages would be off.
    ASSERT_EQ(load, small + large + other);
    // Room for all but the large universe.
    setCapacity(load - large);
    // With counts of 10, 60 and 30 the load is 100 and the capacity 40, so 60 channels have to go.
    // Checking the small universe leaves 50 to go; checking the large one instead leaves none, and
    // exactly 40 channels remain.
    const int undoBefore = engine().editingContext().undoManager()->activeStack()->count();

    QString status;
    QString whyBeforeChoice;
    bool nextOnSelect = false;
    // Where it matters the starting values are the opposite of what is expected, here true and
    // further down the text "unset". If the helper is left early, the checks fail instead of
    // passing on values that nobody wrote.
    bool finishWhileTooLarge = true;
    QString whyWhileTooLarge;
    QString statusWhileTooLarge;
    bool statusShownWithSmallOnly = false;
    QString whyAfterLarge = QStringLiteral("unset");
    bool finishAfterLarge = false;
    bool statusHiddenAfterLarge = false;
    runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                  [&](AssignControllerHelper& helper) {
        ASSERT_TRUE(isAt(helper, AssignControllerHelper::SELECT_PAGE));
        if (!helper.finishButton()->isEnabled())
            whyBeforeChoice = helper.finishButton()->toolTip();
        picture(&helper, QStringLiteral("assign_select"));
        chooseFake(helper);
        if (::testing::Test::HasFatalFailure())
            return;
        // The helper learns the capacity from the table's status of the chosen node. Until it has
        // arrived the page cannot tell that the patch is too large, and would not offer the right
        // button.
        ASSERT_TRUE(waitFor([&] { return helper.model().capacity() == load - large; }));
        // Next and Finish take each other's place on this page: with a patch that does not fit,
        // Next must be on and Finish must not show at all.
        nextOnSelect = helper.nextButton()->isVisible() && helper.nextButton()->isEnabled()
                       && !helper.finishButton()->isVisible();
        picture(&helper, QStringLiteral("assign_select_chosen"));
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, AssignControllerHelper::VALIDATE_PAGE));
        ValidatePatchHelperPage* page = helper.validatePage();
        status = page->statusLabel()->text();
        picture(&helper, QStringLiteral("assign_validate"));

        toggleUniverse(page, universes[0]);
        finishWhileTooLarge = helper.finishButton()->isEnabled();
        whyWhileTooLarge = helper.finishButton()->toolTip();
        statusWhileTooLarge = page->statusLabel()->text();
        statusShownWithSmallOnly = page->statusLabel()->isVisible();
        // The second click takes the check off the small universe, so that the large one alone is
        // unpatched. With both left checked the test could not show that exactly the checked ones
        // go.
        toggleUniverse(page, universes[0]);
        toggleUniverse(page, universes[1]);
        finishAfterLarge = helper.finishButton()->isEnabled();
        whyAfterLarge = helper.finishButton()->toolTip();
        statusHiddenAfterLarge = !page->statusLabel()->isVisible();
        picture(&helper, QStringLiteral("assign_validate_fits"));
        helper_gui_driver::click(helper.finishButton());
    });
    EXPECT_EQ(whyBeforeChoice, QStringLiteral("Choose a Vantix Control to assign."))
        << "the project has none and none is chosen: the disabled Commit says so";
    EXPECT_TRUE(nextOnSelect) << "a controller too small for the patch leads on to the unpatch page";
    EXPECT_EQ(status, QStringLiteral("You need to unpatch %1 more channels").arg(large));
    EXPECT_FALSE(finishWhileTooLarge);
    EXPECT_EQ(whyWhileTooLarge, QStringLiteral("You need to unpatch %1 more channels").arg(large - small))
        << "the disabled Finish says what the status line says, as it counts down";
    EXPECT_EQ(whyWhileTooLarge, statusWhileTooLarge);
    EXPECT_TRUE(statusShownWithSmallOnly);
    EXPECT_TRUE(finishAfterLarge);
    EXPECT_TRUE(whyAfterLarge.isEmpty());
    EXPECT_TRUE(statusHiddenAfterLarge);

    const auto controller = Archive::get<Controller>(0);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->indexedName(0), m_fake.key().identifier());
    // The assignment also stores the capacity the controller reported, so the project knows it
    // later without the controller.
    EXPECT_EQ(controller->patchCapacity(), uint32_t(load - large));
    EXPECT_EQ(patchCount(universes[0]), QString::number(small));
    EXPECT_EQ(patchCount(universes[1]), QStringLiteral("0"));
    EXPECT_EQ(patchCount(universes[2]), QString::number(other));
    EXPECT_EQ(engine().editingContext().undoManager()->activeStack()->count(), undoBefore + 1) << "one undo step";

    // One undo has to take back both halves of the step, the controller's name and the patch. Two
    // separate steps would leave one of them in place.
    engine().editingContext().undoManager()->activeStack()->undo();
    EXPECT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());
    EXPECT_EQ(patchCount(universes[1]), QString::number(large)) << "the undo step gives the patch back";
}

// The unpatch page names each universe as the Patch tab does: the DALI universe is "DALI"
// on both, not its interface's own "Interface 0" on one of them.
TEST_F(AssignControllerGuiTest, TheUnpatchPageNamesTheDaliUniverseAsThePatchTabDoes)
{
    Archive::ObjectId dali = Archive::INVALID_OBJECT;
    {
        // A project holds the DALI universe or it does not, depending on how it was made. The test
        // uses the one it finds and adds one otherwise, so it depends on neither.
        auto it = Archive::iterateCurrent<Universe>();
        while (it.advance())
            if (it->address().kind() == UniverseAddress::Dali)
                dali = it->objectId();
    }
    if (dali == Archive::INVALID_OBJECT) {
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        Archive::ObjectId interfaceId = Archive::INVALID_OBJECT;
        auto interface = Archive::ObjectPtr<DaliInterface>::fromNewObject(new DaliInterface());
        // The interface is added before the universe because the universe's address holds the
        // interface's id, which is valid only after this call.
        Archive::add(DaliInterface::ARRAY_ID, interfaceId, interface);
        auto universe = Archive::ObjectPtr<Universe>::fromNewObject(
            new Universe(0, UniverseAddress(UniverseAddress::Dali, uint32_t(interfaceId))));
        Archive::add(Universe::ARRAY_ID, dali, universe);
        UsageTracker::updateUniverseAddress(*universe, true);
        UsageTracker::commitWithUsage(context);
    }
    ASSERT_NE(dali, Archive::INVALID_OBJECT);

    // The Patch tab, with the DALI universe chosen.
    SelectionContextWidget* selection = walkthrough_gui_driver::showSelectionHome();
    // Selecting only notes the change; publishChanges tells the widgets, and the posted events
    // have to be delivered before the tab shows the universe.
    engine().editingContext().selectionManager()->selectUniverse(dali, SelectionManager::SelectExclusive);
    engine().editingContext().selectionManager()->publishChanges();
    helper_gui_driver::deliverPosted();
    QTabBar* bar = selection->tabWidget()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(selection->tabWidget()->indexOf(selection->patchPage())).center());
    helper_gui_driver::deliverPosted();
    // The label is found by its object name, so renaming it in the Patch tab breaks this test at
    // the ASSERT below and not with a crash.
    auto* label = selection->patchWidget()->findChild<ElidedLabel*>(QStringLiteral("patchUniverseNameLabel"));
    ASSERT_NE(label, nullptr);
    const QString onPatchTab = label->text();
    EXPECT_EQ(onPatchTab, QStringLiteral("DALI"));

    const std::vector<Archive::ObjectId> universes = patchUniverses({10});
    ASSERT_EQ(universes.size(), 1u);
    // One channel less than the patch needs is enough to make the helper lead on to its validate
    // page, where the universe names stand.
    setCapacity(UsageTracker::controllerLoad(0) - 1);
    QString onUnpatchPage;
    runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                  [&](AssignControllerHelper& helper) {
        chooseFake(helper);
        if (::testing::Test::HasFatalFailure())
            return;
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, AssignControllerHelper::VALIDATE_PAGE));
        // The page's names, read before its list leaves out the universes without channels.
        QAbstractItemModel* model = helper.validatePage()->checkableModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::UserRole + 1).toUInt() == dali)
                onUnpatchPage = index.data(Qt::DisplayRole).toString();
        }
        picture(&helper, QStringLiteral("assign_validate_dali"));
        // The page was needed only for its names. Leaving by reject assigns nothing and unpatches
        // nothing.
        helper.reject();
    });
    EXPECT_EQ(onUnpatchPage, onPatchTab);
}

// One click on Discover is followed through the whole chain: the welcome page, the choice of the
// fake, Finish, and then the RDM discovery the click was meant for. The discovery opens by itself,
// without a second click.
TEST_F(AssignControllerGuiTest, DiscoverWithoutAControllerOpensTheHelperOnItsWelcomePage)
{
    setCapacity(512);
    const Archive::ObjectId universe = addEmptyUniverse();
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Fixtures);
    app().mainWindow()->show();
    helper_gui_driver::showWindowForPictures();
    engine().editingContext().selectionManager()->selectUniverse(universe, SelectionManager::SelectExclusive);
    PatchWidget* patch = app().mainWindow()->contextWidget()->selectionContext()->patchWidget();
    ASSERT_TRUE(waitFor([&] { return patch->discoverAction()->isVisible(); }));
    QToolButton* discover = nullptr;
    // The action is shown by a tool button that is not named here, so the button is found as the
    // visible one that has the action as its default. The click goes to the button, as a user's
    // would, and does not trigger the action directly.
    ASSERT_TRUE(waitFor([&] {
        for (QToolButton* button : patch->findChildren<QToolButton*>()) {
            if (button->defaultAction() == patch->discoverAction() && button->isVisible())
                discover = button;
        }
        return discover != nullptr;
    }));

    ASSERT_TRUE(discover->isEnabled());
    int triggered = 0;
    // The action outlives the test: the connection ends with the counter's scope.
    QObject counting;
    QObject::connect(patch->discoverAction(), &QAction::triggered, &counting, [&] { ++triggered; });
    ASSERT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());
    QString title;
    QString subtitle;
    QString helperTitle;
    bool selectAfterNext = false;
    // With a controller assigned, Discover goes on to the universe's RDM discovery, which
    // this test closes as soon as it shows.
    bool discoveryShown = false;
    // The discovery can open while the click on Discover is still being handled, when no later
    // line of this test has run. A timer therefore closes it, and notes that it was there. It
    // keeps looking until it is stopped after the wait.
    QTimer discoveryCloser;
    QObject::connect(&discoveryCloser, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            for (RdmDiscoveryHelper* discovery : widget->findChildren<RdmDiscoveryHelper*>()) {
                if (discovery->isVisible()) {
                    discoveryShown = true;
                    discovery->reject();
                }
            }
        }
    });
    discoveryCloser.start(5);
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<AssignControllerHelper>(
        [&] { QTest::mouseClick(discover, Qt::LeftButton, {}, discover->rect().center()); },
        [&](AssignControllerHelper& helper) {
            // Without a current page the failure message prints -100, which tells "no page" apart
            // from the id of a wrong page.
            ASSERT_TRUE(isAt(helper, AssignControllerHelper::WELCOME_PAGE))
                << (helper.currentPageId() ? int(*helper.currentPageId()) : -100);
            title = helper.welcomePage()->header()->titleLabel()->text();
            subtitle = helper.welcomePage()->header()->subtitleLabel()->text();
            helperTitle = helper.titleLabel()->text();
            picture(&helper, QStringLiteral("assign_welcome"));
            helper_gui_driver::click(helper.nextButton());
            selectAfterNext = isAt(helper, AssignControllerHelper::SELECT_PAGE);
            chooseFake(helper);
            if (::testing::Test::HasFatalFailure())
                return;
            // Nothing is patched and the fake reports 512 channels, so Finish stands on the select
            // page and no unpatching comes in between.
            ASSERT_TRUE(helper.finishButton()->isVisible());
            helper_gui_driver::click(helper.finishButton());
        }));
    EXPECT_TRUE(waitFor([&] { return discoveryShown; }));
    discoveryCloser.stop();
    // The way through the helper must not trigger the action again: going on to the discovery
    // after the assignment is part of the first and only trigger.
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(title, QStringLiteral("There is no Vantix Control assigned to the project"));
    // The controller's name with the article it takes.
    EXPECT_EQ(subtitle, QStringLiteral("Discovery requires a Vantix Control."));
    EXPECT_EQ(helperTitle, QStringLiteral("Select a Vantix Control"));
    EXPECT_TRUE(selectAfterNext);
    EXPECT_EQ(Archive::get<Controller>(0)->indexedName(0), m_fake.key().identifier());
}

// A controller whose status reports a capacity of 0 has said nothing of what it holds: the
// unpatch page asked for 24 channels to be unpatched, which would not have made it fit, and
// Commit with nothing patched called it unconfigured. Both say the capacity is not
// reported; the page offers nothing to unpatch. When the capacity arrives while the page
// waits, the page follows it: a patch that fits goes to Commit without a list to unpatch
// from (it offered to unpatch 72 channels against 2048), a patch that does not fit is
// offered for unpatching, each with the channels patched and the capacity.
TEST_F(AssignControllerGuiTest, AControllerThatReportsNoCapacityIsNotGivenChannelsToUnpatch)
{
    setCapacity(0);
    // A capacity of 0 also looks like a status that never came. The time of the last status tells
    // the two apart: here the fake has spoken and has reported 0.
    ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).lastStatus != 0; }, 10000));
    const QString name = QStringLiteral("Vantix Control (%1)").arg(m_fake.key().identifier());

    // With nothing patched, Commit refuses it for what it is: silent, not unconfigured.
    ASSERT_EQ(UsageTracker::controllerLoad(0), 0);
    QStringList messages;
    QTimer catcher;
    answerMessagesInto(catcher, messages);
    const bool refused = finishWithFakeIsRefused();
    catcher.stop();
    EXPECT_TRUE(refused);
    // The list is compared as a whole, so a second dialog fails the test just as a wrong text
    // does.
    EXPECT_EQ(messages, QStringList{QStringLiteral("The selected Vantix Control can't be assigned. / ") + name
                                    + QStringLiteral(" has not reported its capacity.")});
    EXPECT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());

    const std::vector<Archive::ObjectId> universes = patchUniverses({24});
    ASSERT_EQ(universes.size(), 1u);
    const int load = UsageTracker::controllerLoad(0);
    // The row "too small" subtracts 8 from the load, so the load has to be well above that.
    ASSERT_GE(load, 24);
    const QString patched = patchCount(universes[0]);

    // What the page shows once the capacity arrives; the last row commits.
    struct Arrival
    {
        const char* name;
        int capacity;
        QString title;
        bool unpatchOffered;
        bool commitOn;
    };
    // The order of the rows is needed. The first is cancelled and leaves the project without a
    // controller; the second commits, after which choosing the fake again would change nothing and
    // Commit would stay off. The first capacity is 8 short of the load, the second far above it.
    const Arrival arrivals[] = {
        {"too small", load - 8, QStringLiteral("Unpatch some outputs"), true, false},
        {"fits", 2048, name + QStringLiteral(" can hold the project's patch"), false, true},
    };
    for (const Arrival& row : arrivals) {
        SCOPED_TRACE(row.name);
        // The row before left a capacity behind, so the fake falls silent again and each row opens
        // the page in its waiting state.
        setCapacity(0);
        QString waitingTitle;
        QString waitingSubtitle;
        bool offeredWhileWaiting = true;
        bool finishOff = false;
        QString why;
        QString title;
        QString loadLine;
        bool listShown = false;
        bool statusShown = false;
        bool commitOn = false;
        const bool commit = row.commitOn;
        runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                      [&](AssignControllerHelper& helper) {
            chooseFake(helper);
            if (::testing::Test::HasFatalFailure())
                return;
            // With channels patched and no capacity known the select page offers Next, not Finish,
            // since it cannot tell yet whether the patch fits.
            ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isVisible() && helper.nextButton()->isEnabled(); }));
            helper_gui_driver::click(helper.nextButton());
            ASSERT_TRUE(isAt(helper, AssignControllerHelper::VALIDATE_PAGE));
            ValidatePatchHelperPage* page = helper.validatePage();
            waitingTitle = page->header()->titleLabel()->text();
            waitingSubtitle = page->header()->subtitleLabel()->text();
            offeredWhileWaiting = page->list()->isVisible() || page->statusLabel()->isVisible()
                                  || page->loadLabel()->isVisible();
            finishOff = helper.finishButton()->isVisible() && !helper.finishButton()->isEnabled();
            why = helper.finishButton()->toolTip();
            if (commit)
                pictureOnBothScreens(&helper, helper.finishButton(), QStringLiteral("assign_validate_no_capacity"));

            // The capacity changes while the helper stands open on this page. setCapacity runs the
            // event loop as it waits, so the page can follow the new status without being opened
            // again.
            setCapacity(row.capacity);
            // The title differs from the waiting one in both rows, which makes it the sign that
            // the page has followed. A time-out is not reported here, but it leaves the old title,
            // and the comparison with the row's title fails.
            waitFor([&] { return page->header()->titleLabel()->text() != waitingTitle; });
            title = page->header()->titleLabel()->text();
            // A hidden label counts as empty, so its old text cannot pass for a line the user
            // sees.
            loadLine = page->loadLabel()->isVisible() ? page->loadLabel()->text() : QString();
            listShown = page->list()->isVisible();
            statusShown = page->statusLabel()->isVisible();
            commitOn = helper.finishButton()->isEnabled();
            pictureOnBothScreens(&helper, helper.finishButton(),
                                 QStringLiteral("assign_validate_capacity_arrived_") + QString::fromLatin1(row.name).replace(' ', '_'));
            helper_gui_driver::click(commit ? helper.finishButton() : helper.cancelButton());
        });
        EXPECT_EQ(waitingTitle, name + QStringLiteral(" has not reported its capacity."));
        EXPECT_EQ(waitingSubtitle, QStringLiteral("The project's patch is checked against it once it does: wait, or go "
                                                  "Back and choose another Vantix Control."));
        EXPECT_FALSE(offeredWhileWaiting) << "no universes to unpatch and no count of channels";
        EXPECT_TRUE(finishOff);
        EXPECT_EQ(why, waitingTitle) << "the disabled Commit says why";
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(loadLine, QStringLiteral("%1 channels patched; the capacity of %2 is %3.")
                                .arg(load)
                                .arg(name)
                                .arg(row.capacity))
            << "both numbers";
        EXPECT_EQ(listShown, row.unpatchOffered);
        EXPECT_EQ(statusShown, row.unpatchOffered);
        EXPECT_EQ(commitOn, row.commitOn);
    }
    const auto controller = Archive::get<Controller>(0);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->indexedName(0), m_fake.key().identifier());
    // The last row committed with 2048, so that is what the project stores, and not the 0 from
    // before or the capacity of the cancelled row.
    EXPECT_EQ(controller->patchCapacity(), 2048u);
    EXPECT_EQ(patchCount(universes[0]), patched) << "nothing unpatched";
}

// "Upload project..." from the main menu of a project without a controller offered only
// Cancel. It offers the way to assign one first, as Discover does, and goes on to the upload
// to the controller assigned; cancelled, it uploads nowhere.
TEST_F(AssignControllerGuiTest, UploadWithoutAControllerOffersToAssignOneAndGoesOnToTheUpload)
{
    setCapacity(512);
    ASSERT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());
    app().mainWindow()->show();
    helper_gui_driver::showWindowForPictures();
    // The main menu is driven like a user would do it, so the window has to be the active one
    // before the menu is opened.
    ASSERT_TRUE(kit_test::showActive(app().mainWindow()));
    helper_gui_driver::deliverPosted();
    QAction* upload = engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::UploadProject);
    ASSERT_TRUE(upload->isEnabled());

    // The upload helper, when it opens, is looked at and closed.
    QString uploadingTo;
    int uploads = 0;
    // The upload helper follows the assign helper without any further action of the test, so a
    // timer watches for it. It takes the target out of the helper before rejecting it, and counts
    // each one it closes.
    QTimer uploadCloser;
    QObject::connect(&uploadCloser, &QTimer::timeout, [&] {
        for (UploadProjectHelper* helper : app().mainWindow()->findChildren<UploadProjectHelper*>()) {
            if (helper->isVisible()) {
                ++uploads;
                uploadingTo = helper->watcher().nodeKey().identifier();
                helper->reject();
            }
        }
    });
    uploadCloser.start(5);

    // Cancelling comes first because it leaves the project as it was. After the second round a
    // controller is assigned, and the menu entry would open the upload straight away without a
    // welcome page.
    for (const bool assign : {false, true}) {
        SCOPED_TRACE(assign ? "assigned" : "cancelled");
        QString title;
        QString subtitle;
        const bool ran = helper_gui_driver::runFromMainMenu<AssignControllerHelper>(upload, [&](AssignControllerHelper& helper) {
            ASSERT_TRUE(isAt(helper, AssignControllerHelper::WELCOME_PAGE));
            title = helper.welcomePage()->header()->titleLabel()->text();
            subtitle = helper.welcomePage()->header()->subtitleLabel()->text();
            if (!assign) {
                picture(&helper, QStringLiteral("assign_welcome_upload"));
                helper_gui_driver::click(helper.cancelButton());
                return;
            }
            helper_gui_driver::click(helper.nextButton());
            chooseFake(helper);
            if (::testing::Test::HasFatalFailure())
                return;
            helper_gui_driver::click(helper.finishButton());
        });
        EXPECT_TRUE(ran) << "the main menu's entry opened the way to assign a controller";
        EXPECT_EQ(title, QStringLiteral("There is no Vantix Control assigned to the project"));
        EXPECT_EQ(subtitle, QStringLiteral("Uploading the project requires a Vantix Control."));
        if (!assign) {
            // Events already posted are delivered first. An upload wrongly queued by the cancelled
            // helper would then open and be counted, instead of slipping past the check.
            helper_gui_driver::deliverPosted();
            EXPECT_EQ(uploads, 0) << "cancelled: no upload";
            EXPECT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());
        }
    }
    // Exactly one upload is expected over both rounds: none from the cancelled one and one from
    // the round that assigned the fake.
    EXPECT_TRUE(waitFor([&] { return uploads == 1; }));
    uploadCloser.stop();
    EXPECT_EQ(uploadingTo, m_fake.key().identifier()) << "the upload goes to the controller just assigned";
    EXPECT_EQ(Archive::get<Controller>(0)->indexedName(0), m_fake.key().identifier());
    EXPECT_TRUE(upload->isEnabled()) << "on again once the helpers closed";
}

// Choosing the controller already assigned changes nothing, so Commit stays disabled;
// cancelling the empty find-by-address page goes straight back; a controller on the
// network that has not been set up is refused at Commit with the reason.
TEST_F(AssignControllerGuiTest, TheSameControllerTheEmptyFindPageAndANotReadyController)
{
    setCapacity(512);
    {
        // The fake is written into the project directly and not through the helper, because the
        // first half of the test is about opening the helper with a controller that is already
        // assigned.
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(m_fake.key().identifier(), 0);
        UsageTracker::commitWithUsage(context);
    }
    // The edit above bypassed the usual way, so the property model is told to read the project
    // again before the helper is opened from the controller's page.
    engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
    // Message dialogs are answered as they come, from their own event loops.
    QStringList messages;
    QTimer catcher;
    // The catcher runs through both halves of the test. The list must still be empty after the
    // first, so that the single message of the second can be compared alone.
    answerMessagesInto(catcher, messages);

    bool chosen = false;
    bool sameDisabled = false;
    QString whySame;
    bool backOnSelect = false;
    runFromControllerPage<AssignControllerHelper>(ControllerPropertyModel::ChangeController,
                                                  [&](AssignControllerHelper& helper) {
        chosen = waitFor([&] { return helper.selectPage()->selectedDevice() == m_fake.key(); });
        sameDisabled = !helper.finishButton()->isEnabled();
        whySame = helper.finishButton()->toolTip();
        pictureOnBothScreens(&helper, helper.finishButton(), QStringLiteral("assign_select_same"));
        helper_gui_driver::click(helper.selectPage()->findDeviceButton());
        ASSERT_TRUE(isAt(helper, AssignControllerHelper::FIND_PAGE));
        picture(&helper, QStringLiteral("assign_find"));
        // On the find page Cancel leads one page back and does not close the helper. With no
        // address entered there is nothing to lose, so no question may come up on the way.
        helper_gui_driver::click(helper.cancelButton());
        backOnSelect = isAt(helper, AssignControllerHelper::SELECT_PAGE);
    });
    EXPECT_TRUE(chosen) << "the assigned controller is checked";
    EXPECT_TRUE(sameDisabled);
    EXPECT_EQ(whySame, QStringLiteral("The chosen Vantix Control is assigned already. Choose another to change it."));
    EXPECT_TRUE(backOnSelect);
    EXPECT_TRUE(messages.isEmpty()) << "nothing to discard: " << messages.join(QLatin1Char(',')).toStdString();

    {
        // Another serial number is stored, so that choosing the fake is a real change. Otherwise
        // Finish would stay disabled and the refusal could not be reached.
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(QStringLiteral("OTHER01"), 0);
        UsageTracker::commitWithUsage(context);
    }
    m_fake.setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    nodes().discoveryController().sendDiscoveryRequest();
    // The flag comes with a discovery reply, so one is asked for and waited on. Pressing Finish
    // earlier would find a controller that still looks ready, and would assign it.
    ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::Uninitialised); }, 10000));
    const bool refused = finishWithFakeIsRefused();
    catcher.stop();
    m_fake.removeReplyPair(QStringLiteral("uninitialised"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("The selected Vantix Control can't be assigned. / The device requires configuration.")});
    // A refused Finish leaves the controller that was stored before, not an empty one.
    EXPECT_EQ(Archive::get<Controller>(0)->indexedName(0), QStringLiteral("OTHER01"));
}

// The unpatch set holds universe ids 0 to 79: a universe beyond it has no check box and a
// check on it changes nothing.
TEST_F(AssignControllerGuiTest, TheUnpatchSetIsWrittenOnlyWithinItsEightyBits)
{
    // The model is made on its own, without a helper or a page, so the range is tested where the
    // bits are kept and not only where the check boxes are drawn.
    AssignControllerHelperModel model(helperContextOf<DeviceServices>(engine()));
    EXPECT_TRUE(model.setUnpatchUniverse(79, true));
    EXPECT_FALSE(model.setUnpatchUniverse(80, true));
    // This id is larger than a signed 32-bit number can hold: turned into one it would become
    // -294967296 and pass a test that asks only for "below 80". The neighbour 80 checks the exact
    // border.
    EXPECT_FALSE(model.setUnpatchUniverse(4000000000u, true));
    EXPECT_EQ(model.unpatchSet().size(), AssignControllerHelperModel::UNPATCH_BITS);
    EXPECT_EQ(model.unpatchSet().count(), 1u);
    EXPECT_FALSE(model.isUnpatched(80));

    // Rows as the universe model gives them: the universe id in role 257.
    QStandardItemModel rows;
    for (const uint id : {79u, 80u, 4000000000u}) {
        auto* item = new QStandardItem(QString::number(id));
        item->setData(id, Qt::UserRole + 1);
        rows.appendRow(item);
    }
    CheckableUniverseModel checkable(model, nullptr, nullptr);
    checkable.setSourceModel(&rows);
    EXPECT_TRUE(checkable.flags(checkable.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    // The box is checked although no one has clicked it: the check state is read from the helper's
    // model, where 79 was set above.
    EXPECT_EQ(checkable.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    for (int row = 1; row < checkable.rowCount(); ++row) {
        const QModelIndex index = checkable.index(row, 0);
        EXPECT_FALSE(checkable.flags(index).testFlag(Qt::ItemIsUserCheckable)) << row;
        // Setting a check must fail as well as being hidden from the flags, because a caller can
        // write to a model without asking for its flags.
        EXPECT_FALSE(checkable.setData(index, Qt::Checked, Qt::CheckStateRole)) << row;
        EXPECT_FALSE(index.data(Qt::CheckStateRole).isValid()) << row;
    }
    // Unchecking goes the other way, from the page's model into the helper's, so the bit set at
    // the beginning of the test is gone and the set is empty.
    EXPECT_TRUE(checkable.setData(checkable.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.unpatchSet().count(), 0u);
}

// "Change device..." on the page of a remote device: the stand-in plays a DMX node of the
// device's model, and Finish stores its serial number as one undo step.
TEST_F(AssignControllerGuiTest, ChangeDeviceStoresTheChosenDevicesSerialNumber)
{
    constexpr uint8_t DMX_NODE = 114;
    Archive::ObjectId device = Archive::INVALID_OBJECT;
    {
        // Only the model is stored and no serial number, so the project has a device of this kind
        // with no real one assigned to it yet.
        Archive::EditContext context(Archive::CURRENT_DATABASE);
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey(DMX_NODE, 30)));
        Archive::add(RemoteDevice::ARRAY_ID, device, handle);
        UsageTracker::updateRemoteDevice(*handle);
        UsageTracker::commitWithUsage(context);
    }
    // The fake takes on another model and serial number. All later steps go by the new key, so the
    // ASSERT below first makes sure that the fake and the test mean the same node.
    m_fake.rekey(QStringLiteral("KUVG4"), QStringLiteral("R31"));
    const NodeKey node = NodeKey::ownModel(DMX_NODE, QStringLiteral("R31"));
    ASSERT_EQ(m_fake.key(), node);
    nodes().discoveryController().sendDiscoveryRequest();
    // It is enough that the table knows the node; no session with it is asked for. The wait is
    // longer than elsewhere, as the node appears under a key the table has not seen before.
    ASSERT_TRUE(waitFor([&] { return nodes().isNodeKnown(node); }, 20000));

    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    engine().editingContext().selectionManager()->clearAll();
    engine().editingContext().selectionManager()->selectObject(RemoteDevice::ARRAY_ID, device,
                                                               SelectionManager::SelectExclusive);
    engine().editingContext().selectionManager()->publishChanges();
    app().mainWindow()->show();
    helper_gui_driver::showWindowForPictures();
    QToolButton* change = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Several pages of this class may exist in the window, so only a button that is visible
        // and enabled on a visible page is taken.
        for (RemoteDevicePropertyWidget* page : app().mainWindow()->findChildren<RemoteDevicePropertyWidget*>()) {
            QToolButton* button = page->changeDeviceButton();
            if (page->isVisible() && button && button->isVisible() && button->isEnabled())
                change = button;
        }
        return change != nullptr;
    }));
    const int undoBefore = engine().editingContext().undoManager()->activeStack()->count();

    QString title;
    QString pageTitle;
    bool disabledBeforeChoice = false;
    QString whyBeforeChoice;
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<AssignRemoteDeviceHelper>(
        [&] { QTest::mouseClick(change, Qt::LeftButton, {}, change->rect().center()); },
        [&](AssignRemoteDeviceHelper& helper) {
            AssignRemoteDeviceHelperPage* page = helper.selectPage();
            // Exactly one row is expected, the fake under its new model. The clicks below rely on
            // it and take row 0 without searching.
            ASSERT_TRUE(waitFor([&] { return page->deviceCount() == 1; }));
            title = helper.titleLabel()->text();
            pageTitle = page->header()->titleLabel()->text();
            disabledBeforeChoice = !helper.finishButton()->isEnabled();
            whyBeforeChoice = helper.finishButton()->toolTip();
            picture(&helper, QStringLiteral("assign_remote_device"));
            const QRect rect = page->view()->visualRect(page->deviceIndex(0));
            QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, rect.center());
            ASSERT_TRUE(waitFor([&] { return helper.model().editor().nodeKey() == node; }));
            // The editor holding the key and the button being enabled are two separate events, and
            // a click on a button that is still disabled would do nothing.
            ASSERT_TRUE(waitFor([&] { return helper.finishButton()->isEnabled(); }));
            picture(&helper, QStringLiteral("assign_remote_device_chosen"));
            helper_gui_driver::click(helper.finishButton());
        }));
    EXPECT_EQ(pageTitle, QStringLiteral("Assign device"));
    EXPECT_EQ(title, QStringLiteral("Select a KUV G4"));
    EXPECT_TRUE(disabledBeforeChoice) << "nothing chosen yet: nothing to commit";
    EXPECT_EQ(whyBeforeChoice, QStringLiteral("Choose the device to assign."));
    EXPECT_EQ(Archive::get<RemoteDevice>(device)->serialNumber(0), QStringLiteral("R31"));
    EXPECT_EQ(engine().editingContext().undoManager()->activeStack()->count(), undoBefore + 1);

    // Opened again, the assigned device is the chosen one: Commit stays off and says why.
    bool sameChosen = false;
    bool sameDisabled = false;
    QString whySame;
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<AssignRemoteDeviceHelper>(
        [&] { QTest::mouseClick(change, Qt::LeftButton, {}, change->rect().center()); },
        [&](AssignRemoteDeviceHelper& helper) {
            // The assigned device is found again by its serial number and checked by the page
            // itself, without a click.
            sameChosen = waitFor([&] { return helper.selectPage()->selectedDevice() == node; });
            sameDisabled = !helper.finishButton()->isEnabled();
            whySame = helper.finishButton()->toolTip();
            pictureOnBothScreens(&helper, helper.finishButton(), QStringLiteral("assign_remote_device_same"));
            helper_gui_driver::click(helper.cancelButton());
        }));
    EXPECT_TRUE(sameChosen) << "the assigned device is checked";
    EXPECT_TRUE(sameDisabled);
    EXPECT_EQ(whySame, QStringLiteral("The chosen device is assigned already. Choose another to change it."));
    EXPECT_EQ(engine().editingContext().undoManager()->activeStack()->count(), undoBefore + 1) << "nothing more";
}

// The text of the controller's card on the Network tab, as its delegate draws it; empty
// when the tab shows no controller.
QString controllerCardText()
{
    NetworkContextWidget* network = helper_gui_driver::window().contextWidget()->selectionContext()->networkContext();
    if (!network)
        return QString();
    const QAbstractItemModel* model = network->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The controller is told from the other rows by the array it comes from, so the text that
        // is being tested plays no part in finding it.
        if (index.data(NetworkModel::ArrayRole).toInt() == int(NetworkModel::CONTROLLER_ARRAY))
            return DeviceItemDelegate::deviceText(index);
    }
    return QString();
}

// Once assigned, the controller's page showed no IP address row and its web interface off
// ("The controller offers no web interface."), and the Network tab's card still read
// "(Unassigned)", until the controller was lost and found again. From the first time the
// page sees it, it shows what the controller reports, after the assignment and after the
// project is opened again; the capacity it reports later is the one shown.
TEST_F(AssignControllerGuiTest, AnAssignedControllerIsShownAsItReportsFromTheFirstTimeItIsSeen)
{
    // A controller without security, whose every session is open without a login.
    m_fake.setSecurity(false);
    // The open sessions began while the fake still had security. Closing them makes the table
    // connect anew, this time without a login.
    m_fake.closeSessions();
    ASSERT_TRUE(waitFor([&] {
        // The request is sent again at each poll, since a single one may be answered before the
        // old session is gone. The wait ends when both sides are connected and the table no longer
        // asks for a login.
        nodes().discoveryController().sendDiscoveryRequest();
        return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0 && !nodes().needsLogin(m_fake.key());
    }, 10000));
    setCapacity(2048);
    ASSERT_TRUE(Archive::get<Controller>(0)->indexedName(0).isEmpty());
    engine().workspaceServices().contextManager()->setContext(ZelvoContext::Network);
    app().mainWindow()->show();
    helper_gui_driver::showWindowForPictures();
    helper_gui_driver::deliverPosted();
    EXPECT_TRUE(controllerCardText().endsWith(QStringLiteral("(Unassigned)"))) << controllerCardText().toStdString();

    ASSERT_FALSE(finishWithFakeIsRefused());
    ASSERT_EQ(Archive::get<Controller>(0)->indexedName(0), m_fake.key().identifier());
    ControllerPropertyModel* model = engine().workspaceServices().controllerPropertyModel();
    QAction* web = model->action(ControllerPropertyModel::ViewWebInterface);
    // Used twice, after the assignment and after the project has been opened again. The page is
    // fetched anew on each call, because opening a project may replace the widgets an earlier
    // pointer led to.
    const auto shownAsReported = [&](const char* when) {
        SCOPED_TRACE(when);
        ControllerPropertyWidget* page = controller_page_test::controllerPage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(waitFor([&] { return page->addressValue()->isVisible(); }))
            << "the IP address row; web interface tool tip: " << web->toolTip().toStdString();
        EXPECT_EQ(page->addressValue()->text(), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(web->isEnabled()) << web->toolTip().toStdString();
        EXPECT_EQ(page->capacityValue()->text(), QStringLiteral("2048"));
        const QString card = controllerCardText();
        EXPECT_TRUE(card.contains(m_fake.key().identifier())) << card.toStdString();
        EXPECT_FALSE(card.contains(QStringLiteral("Unassigned"))) << card.toStdString();
    };
    shownAsReported("assigned");

    // No browser can be started: the user hears so, with the address, in the window.
    {
        // The object stands in the way of both schemes for as long as this block lasts, so the
        // rest of the test has the usual handling of addresses again.
        NoBrowser noBrowser({QStringLiteral("http"), QStringLiteral("https")});
        QStringList boxes;
        Korvel::setMessageBoxRunner([&boxes](QMessageBox& box) {
            boxes << box.text() + QStringLiteral(" / ")
                         + QTextDocumentFragment::fromHtml(box.informativeText()).toPlainText();
            // Pictures are taken of the first box only, and the box is shown without running it,
            // so the runner returns and the click on the button comes to its end.
            if (boxes.size() == 1) {
                for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                    helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                    box.show();
                    if (QTest::qWaitForWindowExposed(&box))
                        korvel::test::saveReviewPicture(
                            &box, kit_test::pictureName(QStringLiteral("no_browser_%1").arg(screen.width()),
                                                        QStringLiteral("assign")));
                    box.hide();
                }
                helper_gui_driver::showWindowForPictures();
            }
        });
        ControllerPropertyWidget* page = controller_page_test::controllerPage();
        ASSERT_NE(page, nullptr);
        QToolButton* button = controller_page_test::actionButton(page, ControllerPropertyModel::ViewWebInterface);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The runner holds a reference to the list of this block, so it is replaced before the
        // list goes out of scope.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], QStringLiteral("No web browser could be started. The controller's web interface is at this "
                                           "address: / ")
                                + model->webInterfaceUrl().toString());
        EXPECT_TRUE(model->webInterfaceUrl().toString().contains(QStringLiteral("127.0.0.1")));
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        main_window_test::FileDialogsAnswered files(folder.filePath(QStringLiteral("reported.vnproj")));
        // The whole way is taken, saving, closing and opening, because the page has to show the
        // reported values for a project that was just read from its file, with no assignment
        // having taken place.
        ASSERT_NO_FATAL_FAILURE(main_window_test::saveCloseAndOpenAgain());
    }
    shownAsReported("opened again");

    // The capacity the controller reports later: the page follows it, and Upload checks
    // the patch against it.
    const std::vector<Archive::ObjectId> universes = patchUniverses({24});
    ASSERT_EQ(universes.size(), 1u);
    const int load = UsageTracker::controllerLoad(0);
    const QString name = QStringLiteral("Vantix Control (%1)").arg(m_fake.key().identifier());
    struct Report
    {
        const char* name;
        int capacity;
        QString shown;
        bool uploadable;
        QString note;
    };
    // One patch is tried against three reports. Not knowing the capacity does not stop the upload,
    // it only adds a note; a capacity 8 below the load does stop it; ample room leaves no note at
    // all.
    const Report reports[] = {
        {"none", 0, QStringLiteral("Not reported"), true,
         name + QStringLiteral(" has not reported its capacity: the %1 patched channels cannot be checked against it.")
                    .arg(load)},
        {"too small", load - 8, QString::number(load - 8), false,
         QStringLiteral("%1 channels are patched; the capacity of %2 is %3. Unpatch Outputs shows the universes to unpatch.")
             .arg(load)
             .arg(name)
             .arg(load - 8)},
        {"large enough", 4096, QStringLiteral("4096"), true, QString()},
    };
    for (const Report& row : reports) {
        SCOPED_TRACE(row.name);
        setCapacity(row.capacity);
        ControllerPropertyWidget* page = controller_page_test::controllerPage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(waitFor([&] { return page->capacityValue()->text() == row.shown; }))
            << page->capacityValue()->text().toStdString();
        if (row.capacity == 0) {
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                helper_gui_driver::deliverPosted();
                korvel::test::saveReviewPicture(app().mainWindow(),
                                                kit_test::pictureName(QStringLiteral("controller_page_capacity_not_reported_%1")
                                                                          .arg(screen.width()),
                                                                      QStringLiteral("assign")));
            }
            helper_gui_driver::showWindowForPictures();
        }
        // The controller's page says that the patch no longer fits, with both numbers.
        const QString fit = row.uploadable ? QString()
                                           : QStringLiteral("The project's patch no longer fits: %1 channels are "
                                                            "patched, and the capacity of %2 is %3.")
                                                 .arg(load)
                                                 .arg(name)
                                                 .arg(row.capacity);
        // The label counts only while it is visible, and a hidden one equals an empty text. The
        // same comparison thus serves the rows with the warning and those without it.
        EXPECT_TRUE(waitFor([&] { return (page->capacityWarning()->isVisible() ? page->capacityWarning()->text()
                                                                                : QString()) == fit; }))
            << page->capacityWarning()->text().toStdString();
        if (!row.uploadable) {
            for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
                helper_gui_driver::resizeToScreen(screen.width(), screen.height());
                helper_gui_driver::deliverPosted();
                korvel::test::saveReviewPicture(
                    app().mainWindow(),
                    kit_test::pictureName(QStringLiteral("controller_page_patch_too_large_%1").arg(screen.width()),
                                          QStringLiteral("assign")));
            }
            helper_gui_driver::showWindowForPictures();
        }
        bool ready = false;
        QString note;
        bool noteShown = false;
        QString subtitle;
        bool stateShown = false;
        QString next;
        bool nextOn = false;
        QString unpatchLoad;
        bool listShown = false;
        // This fake has no security, so the upload opens without a login page and the start page
        // can be read at once.
        runFromControllerPage<UploadProjectHelper>(ControllerPropertyModel::UploadProject,
                                                   [&](UploadProjectHelper& helper) {
            UploadProjectStartPage* start = helper.startPage();
            ready = start->header()->titleLabel()->text() == QStringLiteral("The project is ready to be uploaded");
            note = start->capacityNote()->text();
            // isHidden tells whether the label itself was hidden. isVisible would also be false
            // whenever the page around it does not show, and could not tell the two cases apart.
            noteShown = !start->capacityNote()->isHidden();
            subtitle = start->header()->subtitleLabel()->text();
            stateShown = !start->projectState()->isHidden();
            if (isAt(helper, UploadProjectHelper::START_PAGE)) {
                nextOn = helper.nextButton()->isEnabled();
                next = helper.nextButton()->text();
                if (!row.note.isEmpty())
                    pictureOnBothScreens(&helper, helper.nextButton(),
                                         QStringLiteral("upload_capacity_") + QString::fromLatin1(row.name).replace(' ', '_'));
                // Over capacity Next offers the universes to unpatch, as Change controller does.
                if (!row.uploadable && nextOn) {
                    helper_gui_driver::click(helper.nextButton());
                    if (isAt(helper, UploadProjectHelper::UNPATCH_PAGE)) {
                        unpatchLoad = helper.unpatchPage()->loadLabel()->text();
                        listShown = helper.unpatchPage()->list()->isVisible();
                        pictureOnBothScreens(&helper, helper.nextButton(), QStringLiteral("upload_unpatch_list"));
                    }
                }
            }
            // Each row ends with Cancel, also from the unpatch page, so nothing is unpatched and
            // the next row meets the same load.
            helper_gui_driver::click(helper.cancelButton());
        });
        EXPECT_EQ(ready, row.uploadable);
        EXPECT_EQ(noteShown ? note : QString(), row.note);
        // Next is on even when the patch does not fit, because it then leads to the list of
        // universes and not to the upload.
        EXPECT_TRUE(nextOn) << "Next leads on in every row";
        if (!row.uploadable) {
            EXPECT_EQ(subtitle, name + QStringLiteral(" cannot support the current number of patched channels."));
            EXPECT_FALSE(stateShown) << "nothing between the reason and the numbers";
            EXPECT_EQ(next, QStringLiteral("Unpatch Outputs"));
            EXPECT_EQ(unpatchLoad, QStringLiteral("%1 channels patched; the capacity of %2 is %3.")
                                       .arg(load)
                                       .arg(name)
                                       .arg(row.capacity));
            EXPECT_TRUE(listShown) << "the universes to unpatch";
        }
    }
}


// One capacity: with the controller reporting fewer channels than the project stored when
// it was assigned, the Patch header, the controller page, the upload and a patch's check
// all hold the patch to what it reports, with one count of the patched channels. The
// upload's unpatch list offers only the universes with channels; the unpatch and its Undo
// keep the capacity the controller reports.
TEST_F(AssignControllerGuiTest, TheReportedCapacityServesTheHeaderThePageTheChecksAndTheUnpatch)
{
    // This universe has no channels and is there to be left out: the list of the upload is checked
    // against its id further down.
    const Archive::ObjectId empty = addEmptyUniverse();
    std::vector<Archive::ObjectId> universes = patchUniverses({10, 30});
    ASSERT_EQ(universes.size(), 2u);
    int load = UsageTracker::controllerLoad(0);
    // The project stores 4096 with the assignment and the fake then goes down to 16. From here on
    // the stored and the reported number differ, and each place checked below has to use the
    // second.
    setCapacity(4096);
    ASSERT_FALSE(finishWithFakeIsRefused());
    ASSERT_EQ(Archive::get<Controller>(0)->patchCapacity(), 4096u) << "stored as it was assigned";
    constexpr int REPORTED = 16;
    ASSERT_GT(load, REPORTED);
    setCapacity(REPORTED);

    auto* header = app().mainWindow()->findChild<PatchUsageWidget*>(QStringLiteral("patchUsageLabel"));
    ASSERT_NE(header, nullptr);
    // The percentage is a whole number and may pass 100: 40 channels used of 16 read as 40 * 100 /
    // 16 = 250%.
    const auto used = [](int channels) {
        return QStringLiteral("Used %1 of 16 channels (%2%)").arg(channels).arg(channels * 100 / REPORTED);
    };
    EXPECT_TRUE(waitFor([&] { return header->text() == used(load); })) << header->text().toStdString();
    {
        // The header on the Patch tab, over capacity.
        SelectionContextWidget* selection = walkthrough_gui_driver::showSelectionHome();
        QTabBar* bar = selection->tabWidget()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->tabRect(selection->tabWidget()->indexOf(selection->patchPage())).center());
        for (const QSize screen : {QSize(1600, 1000), QSize(1024, 768)}) {
            helper_gui_driver::resizeToScreen(screen.width(), screen.height());
            helper_gui_driver::deliverPosted();
            EXPECT_TRUE(helper_gui_driver::shownWhole(header)) << screen.width();
            korvel::test::saveReviewPicture(
                app().mainWindow(),
                kit_test::pictureName(QStringLiteral("patch_header_reported_capacity_%1").arg(screen.width()),
                                      QStringLiteral("assign")));
        }
        helper_gui_driver::showWindowForPictures();
    }
    ControllerPropertyWidget* page = controller_page_test::controllerPage();
    ASSERT_NE(page, nullptr);
    const QString name = QStringLiteral("Vantix Control (%1)").arg(m_fake.key().identifier());
    EXPECT_TRUE(waitFor([&] {
        return page->capacityWarning()->text()
               == QStringLiteral("The project's patch no longer fits: %1 channels are patched, and the capacity of %2 "
                                 "is 16.")
                      .arg(load)
                      .arg(name);
    })) << page->capacityWarning()->text().toStdString();
    // More patched while the page shows: the header and the page count the same channels.
    const std::vector<Archive::ObjectId> more = patchUniverses({7}, 31);
    ASSERT_EQ(more.size(), 1u);
    universes.push_back(more[0]);
    ASSERT_GT(UsageTracker::controllerLoad(0), load);
    load = UsageTracker::controllerLoad(0);
    // Header and page are compared in one condition, so they have to agree on the new load at the
    // same moment and not one after the other.
    EXPECT_TRUE(waitFor([&] {
        return header->text() == used(load) && page->capacityWarning()->text().contains(QStringLiteral(": %1 channels").arg(load));
    })) << header->text().toStdString() << " / " << page->capacityWarning()->text().toStdString();

    // A patch that fits 4096 channels but not 16 is refused, naming 16.
    QStringList refusals;
    Korvel::setMessageBoxRunner([&](QMessageBox& box) { refusals << box.text() + QLatin1Char(' ') + box.informativeText(); });
    PatchIndex added;
    // One point of an existing fixture is copied and moved to channel 400, past the channels
    // patched above. The empty check stops after the first match, so a single fixture's worth is
    // added and the refusal can only come from the capacity.
    for (const PatchPoint& point : PatchCache::instance()->index()) {
        if (point.universeId == int32_t(universes[0]) && added.empty()) {
            PatchPoint copy = point;
            copy.firstChannel = 400;
            added.insert(copy);
        }
    }
    ASSERT_FALSE(added.empty());
    {
        // The command is prepared but not pushed, so the undo stack and the patch stay as they
        // are. prepare does the checking and reports through the message box runner set above.
        PatchFixturesCommand patch(added, PatchIndex(), engine().editingContext(), {});
        EXPECT_FALSE(patch.prepare());
    }
    Korvel::setMessageBoxRunner([](QMessageBox&) {});
    EXPECT_EQ(refusals, QStringList{QStringLiteral("There is insufficient capacity to add this patch. Adding this patch "
                                                   "will exceed the maximum of 16 patched channels.")});

    QUndoStack* undo = engine().editingContext().undoManager()->activeStack();
    const int undoBefore = undo->count();
    QString note;
    QString next;
    std::vector<uint> offered;
    std::vector<int> offeredChannels;
    runFromControllerPage<UploadProjectHelper>(ControllerPropertyModel::UploadProject, [&](UploadProjectHelper& helper) {
        // Security is on again here, as each test has its own fake, so the upload may open on the
        // login page.
        logInIfAsked(helper);
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE) && helper.startPage()->patchExceedsCapacity(); }));
        note = helper.startPage()->capacityNote()->text();
        next = helper.nextButton()->text();
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(isAt(helper, UploadProjectHelper::UNPATCH_PAGE));
        ValidatePatchHelperPage* unpatch = helper.unpatchPage();
        QAbstractItemModel* list = unpatch->list()->model();
        // Ids and channel counts are taken from the list before any universe is checked, so they
        // show what the page offers by itself.
        for (int row = 0; row < list->rowCount(); ++row) {
            offered.push_back(list->index(row, 0).data(Qt::UserRole + 1).toUInt());
            offeredChannels.push_back(list->index(row, 0).data(UniverseModel::PatchedChannelsRole).toInt());
        }
        pictureOnBothScreens(&helper, helper.nextButton(), QStringLiteral("upload_unpatch_only_patched"));
        // All three universes are checked, which brings the load down to 0. The header is expected
        // to follow, and undo and redo then move between the full load and none.
        for (const Archive::ObjectId universe : universes)
            toggleUniverse(unpatch, universe);
        ASSERT_TRUE(waitFor([&] { return helper.nextButton()->isEnabled(); }));
        helper_gui_driver::click(helper.nextButton());
        ASSERT_TRUE(waitFor([&] { return isAt(helper, UploadProjectHelper::START_PAGE); }));
        helper_gui_driver::click(helper.cancelButton());
    });
    EXPECT_EQ(next, QStringLiteral("Unpatch Outputs"));
    EXPECT_EQ(note, QStringLiteral("%1 channels are patched; the capacity of %2 is 16. Unpatch Outputs shows the "
                                   "universes to unpatch.")
                        .arg(load)
                        .arg(name))
        << "the last words name the button";
    EXPECT_EQ(std::count(offered.begin(), offered.end(), uint(empty)), 0) << "nothing to unpatch there";
    for (const Archive::ObjectId universe : universes)
        EXPECT_EQ(std::count(offered.begin(), offered.end(), uint(universe)), 1);
    EXPECT_EQ(std::count(offeredChannels.begin(), offeredChannels.end(), 0), 0) << "only universes with channels";

    ASSERT_EQ(undo->count(), undoBefore + 1);
    // The assignment had stored 4096. The step that unpatches also writes down the capacity it
    // worked against, which is 16.
    EXPECT_EQ(Archive::get<Controller>(0)->patchCapacity(), uint32_t(REPORTED)) << "the unpatch stores it";
    EXPECT_TRUE(waitFor([&] { return header->text() == used(0); })) << header->text().toStdString();

    // Undo gives the patch back, not the capacity the controller no longer reports (which
    // the header would show once the controller is gone); nor does Redo.
    undo->undo();
    // The step changed both the patch and the stored capacity, but undoing it gives back only the
    // patch: the load returns while the capacity stays at 16 and does not go back to 4096.
    EXPECT_EQ(Archive::get<Controller>(0)->patchCapacity(), uint32_t(REPORTED));
    EXPECT_EQ(UsageTracker::controllerLoad(0), load);
    EXPECT_TRUE(waitFor([&] { return header->text() == used(load); })) << header->text().toStdString();
    // Redo takes the patch away again and is held to the same rule, so the number stays the same
    // in both directions.
    undo->redo();
    EXPECT_EQ(Archive::get<Controller>(0)->patchCapacity(), uint32_t(REPORTED));
    EXPECT_EQ(UsageTracker::controllerLoad(0), 0);
    EXPECT_TRUE(waitFor([&] { return header->text() == used(0); })) << header->text().toStdString();
}


} // namespace
} // namespace assign_controller_gui_test
