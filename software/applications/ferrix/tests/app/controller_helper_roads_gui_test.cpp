// Controller-side helpers of the main window on roads the other window tests do not walk,
// against the stand-in controller on loop-back, on a project saved and opened again by its
// path, each reached as a user reaches it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/node_watcher.h"
#include "comms/remote_site_node_record.h"
#include "controller_page_test_support.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "stand_in_controller_test_support.h"
#include "helper_gui_driver.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "main_window_test_support.h"
#include "network_tab_driver.h"
#include "models/live_output_manager.h"
#include "os/clock.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "project/build_info.h"
#include "property_models/controller_property_model.h"
#include "property_models/engine_property_models.h"
#include "property_models/remote_device_property_model.h"
#include "tests/app/running_app.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_helper_roads_gui_test {
namespace {

using comms_test::waitFor;
using controller_comms_gui_support::applyCommsSettings;
using controller_comms_gui_support::addRemoteSiteOnlyController;
using controller_comms_gui_support::bindTheProjectsController;
using controller_comms_gui_support::nodes;
using controller_page_test::isAt;
using helper_gui_driver::subtitleOf;
using helper_gui_driver::titleOf;
using running_app::app;
using running_app::engine;

void picture(QWidget* helper, const QString& name)
{
    controller_page_test::helperPicture(helper, name, QStringLiteral("controller_roads"));
}

// Each test's controller is new to the table, which remembers logins by controller for as
// long as the program runs.
QString nextSerial()
{
    // The count lasts for the whole run of the program, so two tests in one run never share a
    // serial. The number is padded with zeros to at least four digits: the first call gives
    // ROAD0001, the twelfth ROAD0012.
    static int count = 0;
    return QStringLiteral("ROAD%1").arg(++count, 4, 10, QLatin1Char('0'));
}

// The images the "firmware" search path finds while it lives, in place of the shipped ones.
class ShippedFirmware
{
public:
    // The old search paths are read in the initialiser, before the body replaces them, so the
    // destructor has the real list to put back.
    ShippedFirmware(const QStringList& names, const QByteArray& image)
        : m_paths(QDir::searchPaths(QStringLiteral("firmware")))
    {
        for (const QString& name : names) {
            QFile file(m_dir.filePath(name));
            // Once a file fails to open or is written short, m_written stays false and the names
            // after it are not tried. A constructor cannot use ASSERT to stop the test, so the
            // failure is kept for isValid().
            m_written = m_written && file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
        }
        // This replaces the whole list rather than adding to it, so a name not written above is
        // not found through "firmware" at all.
        QDir::setSearchPaths(QStringLiteral("firmware"), {m_dir.path()});
    }
    // The body of a destructor runs before the members are destroyed, so the search path stops
    // pointing at the temporary directory before that directory is removed.
    ~ShippedFirmware() { QDir::setSearchPaths(QStringLiteral("firmware"), m_paths); }
    // A copy would put the old paths back when it died, while the first object still counted on
    // its own directory being searched.
    ShippedFirmware(const ShippedFirmware&) = delete;
    ShippedFirmware& operator=(const ShippedFirmware&) = delete;

    // To be asserted right after construction. Without it, a directory or image that could not be
    // written would show up later as a puzzling state of the helper's start page.
    bool isValid() const { return m_dir.isValid() && m_written; }

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
    bool m_written = true;
};

template <class Helper>
void logIn(Helper& helper)
{
    HelperLoginWidget* login = helper.loginPage()->loginWidget();
    QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
    QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
    QTest::keyClick(login->passwordWidget()->lineEdit(), Qt::Key_Return);
}

class ControllerHelperRoadsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_dialogs = std::make_unique<main_window_test::FileDialogsAnswered>(m_dir.filePath(QStringLiteral("roads.vnproj")));
        ASSERT_TRUE(app().onNewProject());
        {
            // The block ends the edit context before the project is saved and closed below.
            Archive::EditContext context;
            auto controller = Archive::edit<Controller>(0);
            ASSERT_TRUE(controller);
            controller->setKind(7);
            controller->setSerialNumber(m_fake.key().identifier(), 0);
            UsageTracker::commitWithUsage(context);
        }
        main_window_test::saveCloseAndOpenAgain();
        ASSERT_TRUE(Archive::get<Controller>(0));
        // Read after the project was opened again, so it shows that the serial came back from the
        // saved file and is not left over from the edit above.
        ASSERT_EQ(Archive::get<Controller>(0)->indexedName(0), m_fake.key().identifier());
        m_fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        // The listeners must be up before the next line, which hands the discovery port to the
        // table. The && chain stops at the first listener that fails.
        ASSERT_TRUE(m_fake.listenForSessions() && m_fake.listenForDatagrams() && m_fake.listenForDiscovery());
        applyCommsSettings(m_fake.discoveryPort(), true);
        engine().workspaceServices().controllerPropertyModel()->refreshFromProject();
        helper_gui_driver::showWindowForPictures();
        ASSERT_TRUE(waitFor([&] { return nodes().isConnected(m_fake.key()) && m_fake.sessionCount() > 0; }, 10000));
    }

    // Google Test calls this even when an ASSERT in SetUp failed, so no step may rely on the
    // controller having connected or the project having been saved.
    void TearDown() override
    {
        // The source set by loseTheController() captures this fixture, and the table outlives the
        // fixture. Left in place, it would be called on a destroyed object.
        nodes().setTickSource({});
        // Off the network first: a table that still looks would connect to the fake again.
        applyCommsSettings(9, false);
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); }, 10000);
        // Tests edit the project after SetUp saved it. The modified mark is cleared before the
        // close is asked for, and the answers to file dialogs are kept until after it.
        app().setProjectModified(false);
        app().canCloseProject();
        m_dialogs.reset();
    }

    void runTheOpenProject() { controller_page_test::standInRunsTheOpenProject(m_fake); }

    // Silent, its session closed and, on the table's clock, not heard for longer than the
    // table keeps a node: the table drops it at its sweep.
    void loseTheController()
    {
        // The source reads m_offset through the fixture at every call, so raising the offset
        // further down moves the table's clock at once, without setting the source again.
        nodes().setTickSource([this] { return int64_t(tickCount()) + m_offset; });
        // Replies stop before the sessions close. In the other order the table could hear the
        // controller in between and connect to it again.
        m_fake.setDropReplies(true);
        m_fake.closeSessions();
        waitFor([&] { return !nodes().isConnected(m_fake.key()); });
        // One millisecond past the limit, so the node is too old whether the table compares with >
        // or >=. The offset is added to and never taken back, so the clock does not run backwards
        // when the controller returns or is lost a second time.
        m_offset += NodeController::LOCAL_PRESENCE_MS + 1;
        // Called directly, so that the test does not depend on when the table would next sweep by
        // itself.
        nodes().sweepNodes();
    }

    void bringTheControllerBack()
    {
        // Replies must be on before the request goes out, or the answer to it would be dropped. A
        // single request is sent here and nothing is waited for; the callers ask again while they
        // wait.
        m_fake.setDropReplies(false);
        nodes().discoveryController().sendDiscoveryRequest();
    }

    // The controller page's "Reload firmware..." button, reached through the controller's
    // card on the Network tab.
    static QToolButton* reloadControllerFirmwareButton()
    {
        if (!network_tab_driver::selectOnNetworkTab(Controller::ARRAY_ID, 0))
            return nullptr;
        QAction* reload =
            engine().workspaceServices().controllerPropertyModel()->action(ControllerPropertyModel::ReloadFirmware);
        return network_tab_driver::pageButton(helper_gui_driver::window().propertiesWidget()->controllerPage(), reload);
    }

    // The visible button of the window's tool bars that triggers the action.
    static QToolButton* windowButton(QAction* action)
    {
        QToolButton* found = nullptr;
        waitFor([&] {
            // The same action may sit on several buttons, some of them hidden, so the match is by
            // action and visibility. If several visible buttons match, the last one found is
            // taken; if none turns up in time, the result is null.
            for (QToolButton* button : app().mainWindow()->findChildren<QToolButton*>()) {
                if (button->defaultAction() == action && button->isVisible())
                    found = button;
            }
            return found != nullptr;
        });
        return found;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<main_window_test::FileDialogsAnswered> m_dialogs;
    FakeController m_fake{QStringLiteral("VGK"), nextSerial()};
    // How far the table's clock runs ahead of the real one, in milliseconds. Zero until
    // loseTheController() is first called.
    int64_t m_offset = 0;
};

// Live Output switched on while the controller runs the project but wants a login: the
// helper opens on the login page. Once the controller drops out, Finish is no longer on
// offer, as it would switch live output on to a controller that is gone; back on the
// network, the helper goes on by itself and Finish switches it on.
TEST_F(ControllerHelperRoadsGuiTest, LiveOutputLostAfterTheLoginTakesFinishAwayUntilTheControllerIsBack)
{
    runTheOpenProject();
    LiveOutputManager& manager = *engine().deviceServices().liveOutputManager();
    // The project and login state reach the manager over the network, so its readiness is waited
    // for. Without the right state the button could be off, or the helper could open on another
    // page.
    ASSERT_TRUE(waitFor([&] { return manager.readiness() == LiveOutputManager::ReadyNotLoggedIn; }, 10000))
        << "readiness " << manager.readiness();
    QToolButton* button = windowButton(manager.liveOutputAction);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    // An ASSERT inside the lambda leaves only the lambda, and the checks after it still run. The
    // starting values are therefore the failing ones: finishWhileLost is true and finished is
    // false, so a drive cut short cannot pass.
    QList<HelperPageId> pages;
    bool finishWhileLost = true;
    QString lostReason;
    bool finished = false;
    EXPECT_TRUE(helper_gui_driver::driveWhenShown<EnableLiveOutputHelper>(
        [&] { QTest::mouseClick(button, Qt::LeftButton); }, [&](EnableLiveOutputHelper& helper) {
            // The helper is already on its first page when this runs, and pageChanged reports
            // later pages only, so the first one is added by hand.
            pages.append(*helper.currentPageId());
            QObject::connect(&helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
            ASSERT_TRUE(isAt(helper, EnableOutputHelper::LOGIN_PAGE));
            logIn(helper);
            ASSERT_TRUE(waitFor([&] { return isAt(helper, EnableOutputHelper::FINISH_PAGE); }, 10000));
            loseTheController();
            ASSERT_TRUE(waitFor([&] { return manager.readiness() == LiveOutputManager::NotReady; }));
            // The change of readiness may reach the helper through posted events. They are
            // delivered before the button is read, so that its settled state is judged.
            helper_gui_driver::deliverPosted();
            finishWhileLost = helper.finishButton()->isVisible() && helper.finishButton()->isEnabled();
            EXPECT_TRUE(isAt(helper, EnableOutputHelper::START_PAGE));
            lostReason = subtitleOf(helper.startPage()->header());
            picture(&helper, QStringLiteral("live_output_lost"));
            bringTheControllerBack();
            // The request is repeated at every poll, so one datagram that goes missing does not
            // fail the test.
            ASSERT_TRUE(waitFor([&] {
                nodes().discoveryController().sendDiscoveryRequest();
                return !isAt(helper, EnableOutputHelper::START_PAGE);
            }, 10000));
            // The table remembers logins, so the helper may skip the login page after the
            // controller returns. Both ways are accepted, which is why only the first and last
            // entries of pages are compared below.
            if (isAt(helper, EnableOutputHelper::LOGIN_PAGE))
                logIn(helper);
            ASSERT_TRUE(waitFor([&] { return isAt(helper, EnableOutputHelper::FINISH_PAGE); }, 10000));
            ASSERT_TRUE(helper.finishButton()->isEnabled());
            QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
            finished = !helper.isVisible();
        }));
    EXPECT_FALSE(finishWhileLost) << "Finish offered for a controller that is gone";
    EXPECT_TRUE(lostReason.endsWith(QStringLiteral(" is not online."))) << lostReason.toStdString();
    EXPECT_TRUE(finished);
    EXPECT_EQ(pages.first(), EnableOutputHelper::LOGIN_PAGE);
    EXPECT_EQ(pages.last(), EnableOutputHelper::FINISH_PAGE);
    EXPECT_TRUE(manager.liveOutputAction->isChecked()) << "switched on once the controller was back";
    // The manager belongs to the running application, so live output left on would carry over into
    // the next test.
    manager.liveOutputAction->setChecked(false);
}

// "View log..." of a controller the table knows only from the remote site: the log cannot be
// asked for there, so the helper stays on its start page, which says why, rather than
// showing a log page that would soon call the log empty.
TEST_F(ControllerHelperRoadsGuiTest, ViewLogOfAControllerOnlyOnTheRemoteSiteSaysWhyAndAsksForNoLog)
{
    const NodeKey remote = addRemoteSiteOnlyController(m_fake.key().identifier());
    bindTheProjectsController(remote);

    std::vector<HelperPageId> shown;
    QString title;
    QString subtitle;
    bool cancelOn = false;
    controller_page_test::runFromControllerPage<ControllerLogViewerHelper>(
        ControllerPropertyModel::ViewLog, [&](ControllerLogViewerHelper& helper) {
            ASSERT_TRUE(waitFor([&] { return helper.currentPageId().has_value(); }));
            helper_gui_driver::deliverPosted();
            // The history is read after posted events were delivered, so a log page opened by a
            // queued step would be in it and fail the comparison with the start page alone.
            for (const auto& entry : helper.history())
                shown.push_back(entry.id);
            title = titleOf(helper.startPage()->header());
            subtitle = subtitleOf(helper.startPage()->header());
            cancelOn = helper.cancelButton()->isVisible() && helper.cancelButton()->isEnabled();
            picture(&helper, QStringLiteral("log_remote_only"));
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
    EXPECT_EQ(shown, std::vector<HelperPageId>{ControllerLogViewerHelper::START_PAGE});
    EXPECT_EQ(title, QStringLiteral("The log cannot be viewed."));
    EXPECT_EQ(subtitle, QStringLiteral("Viewing the log is not supported via cloud."));
    EXPECT_TRUE(cancelOn);
    EXPECT_NE(nodes().logNode(), remote) << "no log was asked for";
}

// "Reload firmware..." on the controller page, refused by the controller with each of its
// refusals: the outcome says the upload failed and why, and Retry sends the image again.
TEST_F(ControllerHelperRoadsGuiTest, AFirmwareReloadTheControllerRefusesSaysWhyAndRetries)
{
    const QByteArray image(3000, 'v');
    const ShippedFirmware firmware({QStringLiteral("vgk.app")}, image);
    ASSERT_TRUE(firmware.isValid());

    struct Outcome
    {
        QString title;
        QString subtitle;
        bool retryOn = false;
    };
    const uint64_t refusals[] = {0x7FFFFFFFFFFFFFFEull, 0x7FFFFFFFFFFFFFFDull, 0x7FFFFFFFFFFFFFFCull,
                                 0x7FFFFFFFFFFFFFF0ull};
    std::vector<Outcome> outcomes;
    int results = 0;
    QToolButton* button = reloadControllerFirmwareButton();
    ASSERT_NE(button, nullptr);
    network_tab_driver::runFromButton<ReloadControllerFirmwareHelper>(
        button, [&](ReloadControllerFirmwareHelper& helper) {
            ASSERT_TRUE(waitFor([&] {
                return isAt(helper, ReloadControllerFirmwareHelper::START_PAGE) && helper.nextButton()->isEnabled();
            })) << subtitleOf(helper.startPage()->header()).toStdString();
            QObject::connect(&nodes(), &NodeController::nodeUploadResult, &helper, [&](const NodeKey& key, int) {
                results += key == m_fake.key();
            });
            // Set before the click, since the upload may start and be answered from there on.
            m_fake.setAckValue(refusals[0]);
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            if (isAt(helper, ReloadControllerFirmwareHelper::LOGIN_PAGE))
                logIn(helper);
            // Row 0 judges the attempt started above. Each later row first sets its own refusal
            // and then presses the next button, which by then reads Retry, so four rows make four
            // uploads.
            for (size_t row = 0; row < std::size(refusals); ++row) {
                if (row > 0) {
                    m_fake.setAckValue(refusals[row]);
                    QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
                }
                ASSERT_TRUE(waitFor([&] { return isAt(helper, ReloadControllerFirmwareHelper::FINISH_PAGE); }, 10000))
                    << "row " << row;
                Outcome outcome;
                outcome.title = titleOf(helper.finishPage()->header());
                outcome.subtitle = subtitleOf(helper.finishPage()->header());
                outcome.retryOn = helper.nextButton()->isVisible() && helper.nextButton()->isEnabled() &&
                                  helper.nextButton()->text() == QStringLiteral("Retry");
                outcomes.push_back(outcome);
                if (row == 0)
                    picture(&helper, QStringLiteral("firmware_refused"));
            }
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
    // Checked first, as a drive that stopped at row 1 would leave one outcome and the loop below
    // would pass on that alone.
    ASSERT_EQ(outcomes.size(), std::size(refusals));
    for (size_t row = 0; row < outcomes.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(outcomes[row].title, QStringLiteral("Upload Failed"));
        EXPECT_EQ(outcomes[row].subtitle, QStringLiteral("There was a remote error."));
        EXPECT_TRUE(outcomes[row].retryOn);
    }
    EXPECT_EQ(results, int(std::size(refusals))) << "each attempt sent the image and heard its refusal";
    EXPECT_EQ(m_fake.uploadKind(), NodeController::FIRMWARE_TRANSFER_KIND);
    // A prefix is compared, so bytes after the image in the received data do not matter.
    EXPECT_TRUE(m_fake.uploadedData().startsWith(image));
    m_fake.setAckValue(std::nullopt);
}

// A reload that succeeded on a controller that still reports another version offers Retry.
// Retried while the controller has left the network, or while it is busy with another
// transfer, nothing is sent: the outcome is a failure that says why, never the previous
// "Upload Succeeded" with a wait for a reboot that will not come.
TEST_F(ControllerHelperRoadsGuiTest, AFirmwareReloadRetriedWhileTheControllerIsGoneOrBusySaysWhyItDidNotStart)
{
    const QByteArray image(3000, 'v');
    const ShippedFirmware firmware({QStringLiteral("vgk.app")}, image);
    ASSERT_TRUE(firmware.isValid());
    m_fake.setReplyPair(QStringLiteral("version"), QStringLiteral("0.9.1"));
    nodes().discoveryController().sendDiscoveryRequest();
    ASSERT_TRUE(waitFor([&] { return nodes().nodeInfo(m_fake.key()).hasFlag(NodeInfo::FirmwareMismatch); }, 10000));

    // What one attempt came to: the pages entered since the list was last cleared, and the finish
    // page's words and button once the helper rests.
    struct Outcome
    {
        QList<HelperPageId> pages;
        QString title;
        QString subtitle;
        bool retryOn = false;
    };
    QString name;
    Outcome succeeded;
    Outcome whileGone;
    bool retryOnWhenBack = false;
    Outcome whileBusy;
    int uploads = 0;
    int uploadsWhileBusy = 0;
    QToolButton* button = reloadControllerFirmwareButton();
    ASSERT_NE(button, nullptr);
    network_tab_driver::runFromButton<ReloadControllerFirmwareHelper>(
        button, [&](ReloadControllerFirmwareHelper& helper) {
            using Helper = ReloadControllerFirmwareHelper;
            ASSERT_TRUE(waitFor([&] { return isAt(helper, Helper::START_PAGE) && helper.nextButton()->isEnabled(); }))
                << subtitleOf(helper.startPage()->header()).toStdString();
            // Taken while the controller is online; the expected reasons of both retries are built
            // from it after the helper has gone.
            name = helper.watcher().displayName();
            QObject::connect(&nodes(), &NodeController::nodeUploadResult, &helper,
                             [&](const NodeKey& key, int) { uploads += key == m_fake.key(); });
            QList<HelperPageId> pages;
            bool retried = false;
            QObject::connect(&helper, &HelperWidget::pageChanged, &helper, [&](HelperPageId id) {
                pages.append(id);
                // A wait for a reboot after a retry that sent nothing would never end: the
                // test presses Finish, as the user would give up.
                if (id == Helper::REBOOT_PAGE && retried) {
                    // Queued, so the click comes after the page change has finished and not from
                    // inside its signal.
                    QMetaObject::invokeMethod(
                        &helper, [&] { QTest::mouseClick(helper.finishButton(), Qt::LeftButton); },
                        Qt::QueuedConnection);
                }
            });
            // The outcome once the helper has come to rest on a page of its own.
            const auto outcome = [&](Outcome& into) {
                // The reboot page counts as a resting place too, so a retry that wrongly waits for
                // a reboot is recorded and fails on its pages rather than by a timeout.
                ASSERT_TRUE(waitFor([&] {
                    return !pages.isEmpty() && (pages.last() == Helper::FINISH_PAGE || pages.last() == Helper::REBOOT_PAGE);
                }, 10000));
                helper_gui_driver::deliverPosted();
                into.pages = pages;
                into.title = titleOf(helper.finishPage()->header());
                into.subtitle = subtitleOf(helper.finishPage()->header());
                into.retryOn = helper.nextButton()->isVisible() && helper.nextButton()->isEnabled() &&
                               helper.nextButton()->text() == QStringLiteral("Retry");
                pages.clear();
            };

            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            if (isAt(helper, Helper::LOGIN_PAGE))
                logIn(helper);
            // The table lets the controller go once the image is in, and hears it again
            // after its restart.
            ASSERT_TRUE(waitFor([&] {
                nodes().discoveryController().sendDiscoveryRequest();
                return isAt(helper, Helper::FINISH_PAGE);
            }, 10000));
            // The helper already rests on the finish page and no further change is due. The list
            // is set to that page so that the wait in outcome() is met at once.
            pages = {Helper::FINISH_PAGE};
            outcome(succeeded);
            // Set only now, because the reboot page is a proper stop during the first, successful
            // reload and must not be finished early there.
            retried = true;
            ASSERT_TRUE(succeeded.retryOn);

            loseTheController();
            // Page changes caused by losing the controller are delivered and then cleared, so the
            // list holds just what the click on Retry brings.
            helper_gui_driver::deliverPosted();
            pages.clear();
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            outcome(whileGone);
            picture(&helper, QStringLiteral("firmware_retry_gone"));
            // Leaving here keeps whileBusy empty, and its checks below then fail as well.
            if (!isAt(helper, Helper::FINISH_PAGE))
                return;

            bringTheControllerBack();
            retryOnWhenBack = waitFor([&] {
                nodes().discoveryController().sendDiscoveryRequest();
                return helper.nextButton()->isEnabled();
            }, 10000);
            // Another transfer holds the controller: an upload it never acknowledges.
            m_fake.setAcknowledges(false);
            auto other = QSharedPointer<QBuffer>::create();
            other->setData(QByteArray(5000, 'o'));
            other->open(QIODevice::ReadOnly);
            // Started on the table itself, not through the helper, so the helper meets a transfer
            // it knows nothing about.
            ASSERT_TRUE(nodes().reloadFirmware(m_fake.key(), other));
            // Runs however the lambda is left, a failed ASSERT included. The upload is cancelled
            // before acknowledgements come back on, so it cannot resume and complete.
            const auto otherEnds = qScopeGuard([&] {
                nodes().cancelUpload(m_fake.key());
                m_fake.setAcknowledges(true);
            });
            // Retry is pressed only once the helper's own watcher sees the transfer; a click
            // before that would not test the busy case.
            ASSERT_TRUE(waitFor([&] { return helper.watcher().isTransferring(); }));
            pages.clear();
            QTest::mouseClick(helper.nextButton(), Qt::LeftButton);
            outcome(whileBusy);
            // Copied before the guard cancels the other upload, so a result reported for that
            // cancel is not counted.
            uploadsWhileBusy = uploads;
            picture(&helper, QStringLiteral("firmware_retry_busy"));
            if (isAt(helper, Helper::FINISH_PAGE))
                QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        });
    EXPECT_EQ(succeeded.title, QStringLiteral("Upload Succeeded"));
    EXPECT_EQ(succeeded.subtitle, QStringLiteral("However, the firmware versions don't match."));
    // The two retries differ in the button: Retry is off while the controller is gone and stays on
    // while it is merely busy, as trying again may then work.
    const struct
    {
        const char* what;
        const Outcome& outcome;
        QString reason;
        bool retryOn;
    } retries[] = {
        {"gone", whileGone, name + QStringLiteral(" is not online."), false},
        {"busy", whileBusy, name + QStringLiteral(" is currently performing a file transfer."), true},
    };
    for (const auto& retry : retries) {
        SCOPED_TRACE(retry.what);
        // The whole list is compared, so a reboot page anywhere between reload and finish fails
        // the test.
        EXPECT_EQ(retry.outcome.pages, (QList<HelperPageId>{ReloadControllerFirmwareHelper::RELOAD_PAGE,
                                                            ReloadControllerFirmwareHelper::FINISH_PAGE}))
            << "no wait for a reboot";
        EXPECT_EQ(retry.outcome.title, QStringLiteral("Upload Failed"));
        EXPECT_EQ(retry.outcome.subtitle, retry.reason);
        EXPECT_EQ(retry.outcome.retryOn, retry.retryOn);
    }
    EXPECT_TRUE(retryOnWhenBack) << "Retry comes back with the controller";
    EXPECT_EQ(uploadsWhileBusy, 1) << "only the first attempt sent the image";
}

// "Reload firmware..." on the page of a remote device the program sees only through the
// remote site: the image cannot go that way, so the start page says so, as the
// controller's does, and Reload Firmware stays off with the same words.
TEST_F(ControllerHelperRoadsGuiTest, AFirmwareReloadOfARemoteDeviceOnlyOnTheRemoteSiteSaysItIsNotSupported)
{
    const ShippedFirmware firmware({QStringLiteral("vgw.app")}, QByteArray(2000, 'w'));
    ASSERT_TRUE(firmware.isValid());
    const QString serial = QStringLiteral("RD%1").arg(m_fake.key().identifier());
    Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context;
        auto* added = new RemoteDevice(RDKey(111, 1));
        added->setSerialNumber(serial);
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(added);
        Archive::add(RemoteDevice::ARRAY_ID, deviceId, handle);
        UsageTracker::updateRemoteDevice(*handle);
        UsageTracker::commitWithUsage(context);
    }
    // Model 111 and the serial are those of the device just added to the project, which is how the
    // table's entry and the project's device come to be the same one. Nothing on loop-back answers
    // for it, so the remote site stays its only source.
    const NodeKey remote = NodeKey::ownModel(111, serial);
    nodes().onRemoteSiteNodeAdded(remote, 0, BuildInfo::softwareVersion(), 512,
                                  RemoteSiteNodeRecord{"s1", "dev-7", "Lobby", 1, 0});
    nodes().setRemoteSiteStatus(remote, 1);

    ASSERT_TRUE(network_tab_driver::selectOnNetworkTab(RemoteDevice::ARRAY_ID, deviceId));
    QAction* action = engine().workspaceServices().propertyModels()->remoteDevicePropertyModel()->action(
        RemoteDevicePropertyModel::ReloadFirmwareAction);
    QToolButton* button =
        network_tab_driver::pageButton(helper_gui_driver::window().propertiesWidget()->devicePage(), action);
    ASSERT_NE(button, nullptr);
    bool found = false;
    QString title;
    QString subtitle;
    // Starts as true, the failing value, so a drive that stops early cannot pass the check that
    // the button is off.
    bool nextOn = true;
    QString nextTip;
    EXPECT_TRUE(network_tab_driver::runFromButton<ReloadRemoteDeviceFirmwareHelper>(
        button, [&](ReloadRemoteDeviceFirmwareHelper& helper) {
            ASSERT_TRUE(waitFor([&] { return isAt(helper, ReloadRemoteDeviceFirmwareHelper::START_PAGE); }));
            helper_gui_driver::deliverPosted();
            // Shows that the refusal is about the way the device is reached: a device that was not
            // found at all would be refused for another reason.
            found = helper.watcher().isFound();
            title = titleOf(helper.startPage()->header());
            subtitle = subtitleOf(helper.startPage()->header());
            nextOn = helper.nextButton()->isEnabled();
            nextTip = helper.nextButton()->toolTip();
            picture(&helper, QStringLiteral("firmware_device_remote_only"));
            QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        }));
    EXPECT_TRUE(found) << "the remote site knows the device";
    EXPECT_EQ(title, QStringLiteral("The firmware cannot be reloaded."));
    EXPECT_EQ(subtitle, QStringLiteral("Firmware reload is not supported via cloud."));
    EXPECT_FALSE(nextOn);
    EXPECT_EQ(nextTip, subtitle);
}

} // namespace
} // namespace controller_helper_roads_gui_test
