// The engine's controller table against the stand-in controller on loop-back: started with
// the settings of its group it finds the controller, and "Reload firmware..." on the
// controller page of the main window runs through the login, the transfer and the reboot
// wait to the outcome.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "command_test_support.h"
#include "app/zelvo_gui.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "comms/discovery_controller.h"
#include "comms/node_controller.h"
#include "controller_comms_test_settings.h"
#include "controller_helper_test_support.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "loopback_comms.h"
#include "node_controller_test_support.h"
#include "os/clock.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/live_output/enable_live_output_helper.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "models/live_output_manager.h"
#include "models/network_model.h"
#include "output/controller.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "widgets/password_edit_widget.h"
#include "widgets/properties/controller_property_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/zelvo_header_label.h"

namespace controller_commissioning_test {
namespace {

using comms_test::waitFor;
using controller_helper_test::shownHelper;

template <class Function>
void inContext(Function&& function)
{
    command_test::commitEditWithUsage(std::forward<Function>(function));
}

// Listens before the engine exists, so the engine's settings can name its port.
struct ListeningFake
{
    ListeningFake()
    {
        listening = fake.listenForSessions() && fake.listenForDatagrams() && fake.listenForDiscovery();
        fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret"));
        QSettings settings;
        controller_comms_test::pointAtLoopback(settings, fake.discoveryPort());
    }
    ~ListeningFake()
    {
        QSettings settings;
        controller_comms_test::keepOffNetwork(settings);
    }
    FakeController fake;
    bool listening = false;
};

// The "firmware" search path, pointed at a folder of the test's own while it lives.
struct FirmwareFolder
{
    FirmwareFolder() : saved(QDir::searchPaths(QStringLiteral("firmware")))
    {
        QDir::setSearchPaths(QStringLiteral("firmware"), {folder.path()});
    }
    ~FirmwareFolder() { QDir::setSearchPaths(QStringLiteral("firmware"), saved); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir folder;
    QStringList saved;
};

class ControllerCommissioningTest : public ::testing::Test
{
protected:
    ControllerCommissioningTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        // The machine's loop-back interface does not offer multicast, so the table would
        // pass it over; the table is shown the loop-back interface it may use, and asked
        // again at once rather than at its next sweep.
        nodes().interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
        nodes().start();
    }

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    FakeController& fake() { return listener.fake; }

    void addController()
    {
        inContext([] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(QStringLiteral("FAKE0001"), 0);
        });
        engine.workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    ListeningFake listener;
    ZelvoAppEngine engine{nullptr, property_model_test::unreadFlavour()};
};

TEST_F(ControllerCommissioningTest, TheEngineStartsItsTableWithTheSettingsOfItsGroup)
{
    ASSERT_TRUE(listener.listening);
    EXPECT_EQ(ZelvoAppEngine::controllerCommsSettingsGroup(), QStringLiteral("ControllerComms"));
    EXPECT_EQ(nodes().settings().discovery.port, fake().discoveryPort());
    ASSERT_TRUE(waitFor([&] { return nodes().isNodeKnown(fake().key()); })) << "found without a start by the test";

    addController();
    NetworkModel& network = *engine.deviceServices().networkModel();
    network.rebuild();
    ASSERT_GE(network.rowCount(), 1);
    const QModelIndex row = network.index(0, 0);
    EXPECT_EQ(row.data(NetworkModel::NodeKeyRole).value<NodeKey>(), fake().key());
    EXPECT_TRUE(row.data(NetworkModel::ReachabilityRole).isValid());
}

TEST_F(ControllerCommissioningTest, ReloadFirmwareFromTheControllerPageLogsInTransfersAndWaitsForTheReboot)
{
    ASSERT_TRUE(listener.listening);
    FirmwareFolder firmware;
    const QByteArray image(3000, 'v');
    firmware.write(QStringLiteral("vgk.app"), image);
    addController();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    ASSERT_FALSE(nodes().isNodeAuthenticated(fake().key())) << "the fake asks for a login";

    engine.editingContext().selectionManager()->clearAll();
    engine.editingContext().selectionManager()->selectObject(Controller::ARRAY_ID, 0,
                                                             SelectionManager::SelectExclusive);
    // The page the properties pane shows for the selected controller, over the engine's model.
    auto page = std::make_unique<ControllerPropertyWidget>(engine.workspaceServices().controllerPropertyModel());
    page->show();
    // The helper lies over the main window.
    engine.mainWindow()->show();
    QToolButton* reload = page->button(ControllerPropertyModel::ReloadFirmware);
    ASSERT_NE(reload, nullptr);
    ASSERT_TRUE(reload->isEnabled());

    const node_test::LogCapture log;
    QStringList seen;
    QList<HelperPageId> pages;
    QString refusal;
    QString finishTitle;
    bool uploaded = false;
    QTimer::singleShot(0, [&] {
        auto* helper = shownHelper<ReloadControllerFirmwareHelper>();
        if (!helper)
            return;
        const auto at = [&](int id) { return helper->currentPageId() == std::optional<HelperPageId>(id); };
        QObject::connect(helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        if (waitFor([&] { return at(ReloadControllerFirmwareHelper::START_PAGE) && helper->nextButton()->isEnabled(); }))
            seen << QStringLiteral("start");
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        if (at(ReloadControllerFirmwareHelper::LOGIN_PAGE))
            seen << QStringLiteral("login");
        HelperLoginWidget* login = helper->loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("Xq7-not-it"));
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        refusal = login->errorLabel()->text();
        login->passwordWidget()->lineEdit()->clear();
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        // The reboot page waits in an event loop of its own, where the waits below do not
        // run: a polling timer plays the reboot from inside it. The controller stays silent
        // to discovery until the table has dropped it, then answers a moment later on the
        // table's clock, so that the wait need not sit out the table's next sweep.
        int64_t offset = 0;
        bool answered = false;
        nodes().setTickSource([&offset] { return int64_t(tickCount()) + offset; });
        fake().setDropReplies(true);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!answered && at(ReloadControllerFirmwareHelper::REBOOT_PAGE) && !nodes().isNodeKnown(fake().key())) {
                ++offset;
                answered = true;
                fake().setDropReplies(false);
            }
            if (answered)
                nodes().discoveryController().sendDiscoveryRequest();
        });
        poll.start(20);
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        uploaded = waitFor([&] { return fake().uploadedData().size() >= image.size(); }, 10000);
        // The table lost the controller with the reload; it is found again by discovery.
        const bool finished = waitFor(
            [&] {
                nodes().discoveryController().sendDiscoveryRequest();
                return at(ReloadControllerFirmwareHelper::FINISH_PAGE);
            },
            10000);
        if (finished)
            seen << QStringLiteral("finish");
        poll.stop();
        fake().setDropReplies(false);
        nodes().setTickSource({});
        finishTitle = helper->finishPage()->header()->titleLabel()->text();
        helper->accept();
        if (helper->isVisible())
            helper->reject();
    });
    QTest::mouseClick(reload, Qt::LeftButton);

    EXPECT_EQ(seen, (QStringList{"start", "login", "finish"}));
    using Helper = ReloadControllerFirmwareHelper;
    EXPECT_EQ(pages, (QList<HelperPageId>{Helper::LOGIN_PAGE, Helper::RELOAD_PAGE, Helper::REBOOT_PAGE, Helper::FINISH_PAGE}))
        << "the reboot wait comes between the transfer and the outcome";
    EXPECT_EQ(refusal, QStringLiteral("Invalid credentials"));
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(fake().uploadKind(), NodeController::FIRMWARE_TRANSFER_KIND);
    EXPECT_TRUE(fake().uploadedData().startsWith(image));
    EXPECT_EQ(finishTitle, QStringLiteral("Upload Succeeded"));
    ASSERT_FALSE(log.lines().isEmpty());
    const QByteArray digest = nodes().passwordDigest(QStringLiteral("s3cret")).toHex();
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("s3cret")) || line.contains(QStringLiteral("Xq7-not-it")) ||
                     line.contains(QString::fromLatin1(digest), Qt::CaseInsensitive))
            << "a password or digest was logged: " << line.toStdString();
    }
    engine.mainWindow()->hide();
}

TEST_F(ControllerCommissioningTest, SwitchingOnLiveOutputLogsInThroughTheLoginPage)
{
    ASSERT_TRUE(listener.listening);
    // The controller runs this project, so only the login stands in the way.
    Archive::setDatabaseUuid(QUuid::createUuid());
    StatusRecord status;
    status.projectId = Archive::databaseUuid();
    fake().setStatus(status);
    addController();
    LiveOutputManager& manager = *engine.deviceServices().liveOutputManager();
    manager.activate();
    ASSERT_TRUE(waitFor([&] { return nodes().isConnected(fake().key()); }));
    ASSERT_TRUE(waitFor([&] { return manager.readiness() == LiveOutputManager::ReadyNotLoggedIn; }));
    engine.mainWindow()->show();

    QList<HelperPageId> pages;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* helper = shownHelper<EnableLiveOutputHelper>();
        if (!helper)
            return;
        pages.append(*helper->currentPageId());
        QObject::connect(helper, &HelperWidget::pageChanged, [&](HelperPageId id) { pages.append(id); });
        title = helper->loginPage()->header()->titleLabel()->text();
        HelperLoginWidget* login = helper->loginPage()->loginWidget();
        QTest::keyClicks(login->usernameEdit(), QStringLiteral("alice"));
        QTest::keyClicks(login->passwordWidget()->lineEdit(), QStringLiteral("s3cret"));
        QTest::mouseClick(helper->nextButton(), Qt::LeftButton);
        waitFor([&] { return helper->currentPageId() == std::optional<HelperPageId>(EnableOutputHelper::FINISH_PAGE); });
        QTest::mouseClick(helper->finishButton(), Qt::LeftButton);
        if (helper->isVisible())
            helper->reject();
    });
    manager.liveOutputAction->setChecked(true);

    EXPECT_EQ(pages, (QList<HelperPageId>{EnableOutputHelper::LOGIN_PAGE, EnableOutputHelper::FINISH_PAGE}));
    EXPECT_TRUE(title.startsWith(QStringLiteral("Security is enabled on ")));
    EXPECT_TRUE(nodes().isLoggedInAs(fake().key(), QStringLiteral("alice")));
    EXPECT_TRUE(manager.liveOutputAction->isChecked());
    manager.liveOutputAction->setChecked(false);
    manager.deactivate();
    engine.mainWindow()->hide();
}

} // namespace
} // namespace controller_commissioning_test
