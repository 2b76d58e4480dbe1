// The controller pages on an engine whose controller table is filled by hand: device rows,
// the controller list, find-device, login, network, firmware and finish pages, and the
// prepare-controller module.

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "helper_context_from_engine.h"
#include "archive/typed_access.h"
#include "cloud/cloud_types.h"
#include "comms/node_configuration_checklist.h"
#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "helpers/commissioning/controller_pages.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "helpers/commissioning/find_device_page.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/commissioning/prepare_controller_helper_module.h"
#include "helpers/firmware_reload/reload_firmware_helpers.h"
#include "output/remote_device.h"
#include "appengine/zelvo_selection_manager.h"
#include "property_models/remote_device_property_model.h"
#include <QtGui/QAction>
#include "live_output_test_support.h"
#include "models/direct_connect_addresses_model.h"
#include "widgets/util/helper/card_widgets.h"
#include "models/discovered_devices_model.h"
#include "output/direct_connect_addresses.h"
#include "project/project_defaults.h"
#include "appengine/host_address_patterns.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/user_database_page.h"
#include "widgets/password_edit_widget.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace commissioning_pages_test {
namespace {

using comms_test::waitFor;

// Answers the helper's message dialogs as they come, remembering title and text.
class MessageCatcher
{
public:
    // Polls every 5 ms instead of waiting for one dialog, so a test creates the catcher first and
    // then runs the step that may raise a message. The timer fires in whichever event loop is
    // running, including one that a dialog opens for itself.
    MessageCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<ZelvoMessageOverlayDialog*>(widget);
                // A widget stays in allWidgets() until it is deleted, so the visibility test keeps
                // a closed dialog from being recorded again on the next tick.
                if (!dialog || !dialog->isVisible())
                    continue;
                // Both texts are joined into one string, which the tests compare whole, for
                // example "The settings are not valid. / The subnet mask is invalid.". A dialog
                // without a subtitle would still end in " / ".
                messages << dialog->header()->titleLabel()->text() + QStringLiteral(" / ") +
                                dialog->header()->subtitleLabel()->text();
                dialog->accept();
            }
        });
        m_timer.start(5);
    }
    QStringList messages;

private:
    // As a member the timer dies with the catcher, which also ends the callback that captured
    // this.
    QTimer m_timer;
};

// Fixture for the tests that need a live engine and a node table. The tests fill that table
// themselves, with addNode() or by writing to an entry and emitting nodeConfigChanged, so no real
// controller takes part.
class CommissioningPagesTest : public live_output_test::LiveOutputTest
{
protected:
    void SetUp() override
    {
        // A child widget counts as visible only while its window is shown. The helpers get this
        // window as parent, and checks such as the one in MessageCatcher rely on isVisible().
        window.resize(900, 700);
        window.show();
    }
    // A shown helper whose current page 0 is a plain start page.
    HelperWidget& startHelper()
    {
        // Replaces and deletes a helper from an earlier call, so references to that one end here.
        // The page gets the helper as parent and is deleted with it. Id 0 is taken from now on;
        // tests add their own pages from 1.
        helper = std::make_unique<HelperWidget>(&window);
        helper->addPage(0, new HelperInfoPage(helper.get()));
        helper->show();
        helper->showPage(0);
        return *helper;
    }
    // Declared before the helper, so it is destroyed after it. In the other order the window would
    // delete its child first, and the unique_ptr would delete it a second time.
    QWidget window;
    std::unique_ptr<HelperWidget> helper;
};

// --- Device rows ----------------------------------------------------------------------------

QList<QStandardItem*> deviceRow(bool online, const QString& address, int siteStatus, const QString& siteName,
                                bool secure, bool configured, bool firmware, const QVariant& project,
                                const QString& projectName)
{
    // The items are plain pointers without an owner until the row is appended to a model, which
    // then deletes them. A returned row can therefore be given to one model only.
    QList<QStandardItem*> row;
    for (int column = 0; column < DiscoveredDevicesModel::COLUMN_COUNT; ++column)
        row << new QStandardItem;
    row[0]->setData(QStringLiteral("VGK (ROW1)"), Qt::DisplayRole);
    row[0]->setData(online, DiscoveredDevicesModel::OnlineRole);
    // The status is a set of bits. The tests below use 1 (bit 0) and 8 (bit 3), which the
    // description treats alike for an online device but not for an offline one.
    row[0]->setData(QVariant::fromValue(Cloud::DeviceStatusFlags::fromInt(siteStatus)),
                    DiscoveredDevicesModel::RemoteSiteStatusRole);
    row[0]->setData(secure, DiscoveredDevicesModel::SecurityInitialisedRole);
    row[0]->setData(configured, DiscoveredDevicesModel::ConfiguredRole);
    row[0]->setData(firmware, DiscoveredDevicesModel::FirmwareUpToDateRole);
    row[DiscoveredDevicesModel::AddressColumn]->setData(address, Qt::DisplayRole);
    // Stored as the variant it came in, because two empty forms differ: a null QUuid gives the
    // line "No project loaded", while an invalid QVariant gives no project line.
    row[DiscoveredDevicesModel::ProjectUuidColumn]->setData(project, Qt::EditRole);
    row[DiscoveredDevicesModel::ProjectNameColumn]->setData(projectName, Qt::DisplayRole);
    row[DiscoveredDevicesModel::RemoteSiteColumn]->setData(siteName, Qt::DisplayRole);
    return row;
}

TEST(DeviceRowsTest, DescriptionLinesFollowReachabilityHealthProjectAndAddress)
{
    const QUuid project = QUuid::createUuid();
    struct Case
    {
        const char* name;
        QList<QStandardItem*> row;
        QStringList lines;
    };
    // The lines come in a fixed order: reachability, then health or project, then address. With
    // secure, configured and firmware all false, the three problems share one comma-separated line
    // that takes the place of "Project: Atrium". An empty address leaves its line out, and an
    // offline device shows its reachability line alone, even with a project set.
    const std::vector<Case> cases = {
        {"healthy on the network", deviceRow(true, "10.0.0.5", 0, "", true, true, true, project, "Atrium"),
         {"Project: Atrium", "IP Address: 10.0.0.5"}},
        {"unnamed project", deviceRow(true, "10.0.0.5", 0, "", true, true, true, project, ""),
         {"Project: Unnamed", "IP Address: 10.0.0.5"}},
        {"no project", deviceRow(true, "10.0.0.5", 0, "", true, true, true, QUuid(), ""),
         {"No project loaded", "IP Address: 10.0.0.5"}},
        {"invalid project value", deviceRow(true, "10.0.0.5", 0, "", true, true, true, QVariant(), ""),
         {"IP Address: 10.0.0.5"}},
        {"health problems, no project line",
         deviceRow(true, "10.0.0.5", 0, "", false, false, false, project, "Atrium"),
         {"Security is uninitialised, Requires configuration, Requires firmware reload", "IP Address: 10.0.0.5"}},
        {"on a remote site without a name", deviceRow(true, "", 1, "", true, true, true, project, "Atrium"),
         {"Connected to Remote Site", "Project: Atrium"}},
        {"on a named remote site", deviceRow(true, "", 8, "Harbour", true, true, true, QUuid(), ""),
         {"Connected to Harbour", "No project loaded"}},
        {"offline", deviceRow(false, "", 0, "", true, true, true, project, ""), {"Offline"}},
        {"offline, known to the site", deviceRow(false, "", 1, "", true, true, true, project, ""),
         {"Offline - Connected to Remote Site"}},
        {"offline, bit 3 alone", deviceRow(false, "", 8, "Harbour", true, true, true, project, ""), {"Offline"}},
    };
    // Built without its two collaborators: the description is worked out from the data of the
    // index alone.
    CheckedDeviceItemDelegate delegate(nullptr, nullptr);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new model for each case keeps the row under test at index 0. The model also takes over
        // the items of the case and deletes them at the end of the pass, so a case cannot be used
        // twice.
        QStandardItemModel model;
        model.appendRow(row.row);
        EXPECT_EQ(delegate.descriptionLines(model.index(0, 0)), row.lines);
    }
}

TEST(DeviceRowsTest, RowActionsAreTheBeaconForAnAddressAndConfigureForAProblemOnceEnabled)
{
    // Row 0 has an address and one problem, the uninitialised security. Row 1 has neither, being
    // reachable through a remote site, so the two rows separate the conditions for the two
    // actions.
    QStandardItemModel model;
    model.appendRow(deviceRow(true, "10.0.0.5", 0, "", false, true, true, QUuid(), ""));
    model.appendRow(deviceRow(true, "", 1, "", true, true, true, QUuid(), ""));
    CheckedDeviceItemDelegate delegate(nullptr, nullptr);
    // Starts from an empty CardStyle on each call, so the ids are those that this one update
    // added, in their order on the card.
    const auto ids = [&](int row) {
        CardStyle card;
        delegate.updateStyleOption(card, model.index(row, 0));
        QList<int> result;
        for (const CardStyle::Action& action : card.actions)
            result << action.id;
        return result;
    };
    EXPECT_EQ(ids(0), QList<int>{CheckedDeviceItemDelegate::BeaconAction});
    EXPECT_TRUE(ids(1).isEmpty()) << "no address: no beacon";
    // Configuring is off by default and is switched on for the whole delegate, not for a row. Row
    // 0 then gets it in front of the beacon because of its problem.
    delegate.setConfigureEnabled(true);
    EXPECT_EQ(ids(0), (QList<int>{CheckedDeviceItemDelegate::ConfigureAction, CheckedDeviceItemDelegate::BeaconAction}));
    EXPECT_TRUE(CheckedDeviceItemDelegate::actionToolTip(0).contains(QStringLiteral("Beacon")));
    EXPECT_TRUE(CheckedDeviceItemDelegate::actionToolTip(1).contains(QStringLiteral("Configure controller...")));

    // The remote-device delegate builds its lines in a static function, so no delegate is needed.
    // It words and joins the problems as the controller rows do, again without a project line.
    QStandardItemModel remote;
    remote.appendRow(deviceRow(true, "10.0.0.9", 0, "", true, false, false, QUuid(), ""));
    EXPECT_EQ(RemoteDeviceItemDelegate::descriptionLines(remote.index(0, 0)),
              (QStringList{"Requires configuration, Requires firmware reload", "IP Address: 10.0.0.9"}));
}

// --- The controller list ------------------------------------------------------------------

TEST_F(CommissioningPagesTest, TheControllerListTitlesItselfAndKeepsAChoiceOfItsModelOnly)
{
    // This local helper hides the fixture's member of the same name, which stays empty here.
    // Several tests below do the same when they need their own set of pages.
    HelperWidget helper(&window);
    auto* page = new DiscoveredControllerHelperPage(&helper, engine.deviceServices());
    helper.addPage(0, page);
    helper.show();
    helper.showPage(0);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("No Vantix Controls online"));
    addNode(readyInfo(QUuid()));
    // The list follows the node table through the event loop, so the new row is waited for. The
    // title and selection checks below need it.
    ASSERT_TRUE(waitFor([&] { return page->deviceCount() == 1; }));
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Online Vantix Controls"));
    EXPECT_FALSE(page->cloudBox()->isVisibleTo(page)) << "no remote-site connection";

    QSignalSpy changed(page, &DiscoveredDeviceHelperPage::deviceChanged);
    // The key has a model that this page does not list, so the call must leave the selection empty
    // instead of storing a key without a row.
    page->selectDevice(NodeKey::ownModel(111, QStringLiteral("TOUCH1")));
    EXPECT_TRUE(page->selectedDevice().isNull()) << "not a controller";
    page->selectDevice(key());
    EXPECT_EQ(page->selectedDevice(), key());
    EXPECT_EQ(page->deviceIndex(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The selection can be read back at once, but its signal may come later through the event
    // loop. The last emission is compared, since more than one is allowed.
    ASSERT_TRUE(waitFor([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.last()[0].value<NodeKey>(), key());

    // Called twice on purpose. The single click below must give exactly one findDeviceRequested,
    // so a repeated call may not connect a second time.
    page->addFindDeviceButton();
    page->addFindDeviceButton();
    ASSERT_NE(page->findDeviceButton(), nullptr);
    page->retranslateUi();
    EXPECT_EQ(page->findDeviceButton()->text(), QStringLiteral("Find Vantix Control using IP address or hostname"));
    QSignalSpy find(page, &DiscoveredDeviceHelperPage::findDeviceRequested);
    QTest::mouseClick(page->findDeviceButton(), Qt::LeftButton);
    EXPECT_EQ(find.count(), 1);
}

// --- Find device --------------------------------------------------------------------------

TEST(AddressDialogTest, OnlyWholeAddressesWithAnOptionalPortAreAccepted)
{
    // The dialog takes its pattern from outside, so this covers hostAddressRegex() and the
    // dialog's own texts together without opening it.
    QWidget host;
    FindDevicePage::AddressInputDialog dialog(&host);
    dialog.setValidator(hostAddressRegex());
    // A host name needs at least one dot, so "controller" is refused and "controller.example.com"
    // is not. A label may not begin with a hyphen, a colon needs a port after it, and 70000 is
    // above the highest port, 65535.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"10.0.0.5", true},       {"10.0.0.5:9000", true}, {"controller.example.com", true},
        {"controller", false},    {"10.0.0.5:70000", false},    {"-bad.example.com", false},
        {"10.0.0.5:", false},
    };
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dialog.validator().match(QString::fromLatin1(text)).hasMatch(), accepted);
    }
    EXPECT_EQ(dialog.titleText(), QStringLiteral("Enter the address of your device"));
    EXPECT_EQ(dialog.errorText(), QStringLiteral("The IP address or hostname is not valid."));
}

TEST_F(CommissioningPagesTest, AddressEditsBecomeOneStepForwardAndAreRolledBackBackward)
{
    // Reads the list from the archive again on each call, so a check sees the stored state and not
    // an old copy. A missing list reads as an empty set.
    const auto addresses = [] {
        const auto list = Archive::get<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID);
        return list ? list->addresses : std::set<QString>();
    };
    // A project always holds the list, empty at first.
    inContext([] { ProjectDefaults::ensureObject<DirectConnectAddresses>(0, DirectConnectAddresses::OBJECT_ID, 0); });
    // The find page edits through the engine's undo manager. Its edits stay open while the page is
    // shown: going back undoes them, going forward turns them into one undo step. The start and
    // end pages exist to give it both directions.
    HelperWidget helper(&window);
    auto* start = new HelperInfoPage(&helper);
    auto* page = new FindDevicePage(&helper, *engine.editingContext().undoManager(),
                                    *engine.deviceServices().directConnectAddressesModel());
    auto* end = new HelperInfoPage(&helper);
    helper.addPage(0, start);
    helper.addPage(1, page);
    helper.addPage(2, end);
    helper.show();
    // Page 0 is shown first so that back() has a page to return to.
    helper.showPage(0);
    helper.showPage(1);
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Find a device"));
    // Emitting finished stands for the user closing the dialog, which is not opened here. An
    // invalid QVariant stands for a dialog closed without an address and must add nothing.
    emit page->addressDialog()->finished(QStringLiteral("10.0.0.5:9000"));
    emit page->addressDialog()->finished(QStringLiteral("controller.example.com"));
    emit page->addressDialog()->finished(QVariant());
    EXPECT_EQ(addresses(), (std::set<QString>{"10.0.0.5:9000", "controller.example.com"}));
    // Two addresses were added during this visit, and a single step back must remove both.
    helper.back();
    EXPECT_TRUE(addresses().empty()) << "rolled back";

    helper.showPage(1);
    emit page->addressDialog()->finished(QStringLiteral("10.0.0.7"));
    // Counted after the edit but before leaving, so the one extra step comes from going forward
    // and not from typing the address.
    const int before = stack().count();
    helper.showPage(2);
    ASSERT_EQ(stack().count(), before + 1);
    // Steps are numbered from 0, so the newest one is at count() - 1.
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Edit direct connection addresses"));
    EXPECT_EQ(addresses(), std::set<QString>{"10.0.0.7"});
}

// --- Login --------------------------------------------------------------------------------

TEST(NodeLoginResultsTest, EachResultHasItsMessage)
{
    // An empty text means there is nothing to report, which covers being logged in already as well
    // as a new login. Failures the user cannot correct by typing again, such as a busy or unknown
    // node, share the communication message.
    const std::vector<std::pair<int, QString>> cases = {
        {NodeController::LoginNotSent, "There was a communication error"},
        {NodeController::LoginNoAnswer, "The login attempt timed out"},
        {NodeController::LoginRefused, "Invalid credentials"},
        {NodeController::LoginRefusedOtherBits, "This user has insufficient privileges"},
        {NodeController::LoginOk, ""},
        {NodeController::LoginAlreadyLoggedIn, ""},
        {NodeController::LoginUnknownNode, "There was a communication error"},
        {NodeController::LoginBusy, "There was a communication error"},
        {NodeController::LoginNoSession, "There was a communication error"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(NodeLoginPage::resultText(result), text) << result;
}

TEST_F(CommissioningPagesTest, LoginNeedsAFoundControllerAndBothFieldsAndOnlyFinishLogsIn)
{
    // The key is set before any node is added, so the login page first meets a controller that is
    // not there. The node is added further down with the page still open, and the page has to
    // follow.
    HelperWidget helper(&window);
    auto* start = new HelperInfoPage(&helper);
    auto* login = new NodeLoginPage(&helper, &nodes());
    helper.addPage(0, start);
    helper.addPage(1, login);
    helper.show();
    helper.showPage(0);
    login->watcher()->setNodeKey(key());
    helper.showPage(1);
    HelperLoginWidget* fields = login->loginWidget();
    // The name in the literal is only a marker that is swapped for the watcher's display name, so
    // the check does not depend on how names are built.
    EXPECT_EQ(fields->errorLabel()->text(), QStringLiteral("VGK (LIVE0001) is not online.").replace("VGK (LIVE0001)", login->watcher()->displayName()));
    EXPECT_EQ(fields->passwordWidget()->lineEdit()->echoMode(), QLineEdit::Password) << "masked";
    EXPECT_EQ(login->invalidReason(), fields->errorLabel()->text()) << "offline: the error's words";

    addNode(readyInfo(QUuid()));
    // A multicast key and no rights: the controller asks for a login.
    nodes().entry(key())->setMulticastKey(1);
    nodes().entry(key())->setGroups(0);
    // The entry was written directly, so the change is announced by hand. The page must have
    // cleared its error and set its title by the time emit returns, as there is no wait.
    emit nodes().nodeConfigChanged(key());
    EXPECT_TRUE(fields->errorLabel()->text().isEmpty());
    EXPECT_EQ(login->header()->titleLabel()->text(),
              QStringLiteral("Security is enabled on %1").arg(login->watcher()->displayName()));
    // Reasons come one at a time in the order of the fields: the username first, then the password
    // once a name is typed. Next stays disabled meanwhile and shows the same words as its tooltip.
    EXPECT_EQ(login->invalidReason(), QStringLiteral("Type the username first."));
    QTest::keyClicks(fields->usernameEdit(), QStringLiteral("admin"));
    EXPECT_FALSE(login->isValid()) << "no password";
    EXPECT_FALSE(helper.nextButton()->isEnabled());
    EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("Type the password first."));
    // Return in the empty password field still tries, and says why it failed.
    QTest::keyClick(fields->passwordWidget()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(fields->errorLabel()->text(), QStringLiteral("There was a communication error"));
    QTest::keyClicks(fields->passwordWidget()->lineEdit(), QStringLiteral("secret"));
    EXPECT_TRUE(login->isValid());
    EXPECT_TRUE(helper.nextButton()->isEnabled());
    EXPECT_EQ(login->invalidReason(), QString());
    EXPECT_EQ(helper.nextButton()->text(), QStringLiteral("Log in"));
    // With this flag, going back from a later page passes over the login instead of asking for it
    // again.
    EXPECT_TRUE(login->flags & HelperPage::SkipOnBack);

    // Holds the last result, not a number of attempts. Back, Forward and Cancel must return true
    // and leave it as it is, whereas the attempt made on Finish fails and keeps the page open by
    // returning false.
    const int attempts = login->lastResult();
    EXPECT_TRUE(login->pageLeft(HelperLeaveReason::Back));
    EXPECT_TRUE(login->pageLeft(HelperLeaveReason::Forward));
    EXPECT_TRUE(login->pageLeft(HelperLeaveReason::Cancel));
    EXPECT_EQ(login->lastResult(), attempts);
    EXPECT_FALSE(login->pageLeft(HelperLeaveReason::Finish)) << "Finish tries, and the login cannot be sent";
    EXPECT_NE(login->lastResult(), int(NodeController::LoginOk));

    // Leaving and coming back counts as a new entry, so the credentials typed earlier must be
    // gone.
    helper.showPage(0);
    helper.showPage(1);
    EXPECT_TRUE(fields->usernameEdit()->text().isEmpty()) << "cleared on entry";
}

// --- Network, firmware and finish ---------------------------------------------------------

TEST_F(CommissioningPagesTest, NetworkSettingsAreCheckedBeforeTheyAreSent)
{
    // The editor keeps pending settings beside those of the controller. The page writes nothing to
    // the controller here: validateSettings() judges the pending ones and may correct the gateway
    // among them.
    HelperWidget helper(&window);
    NodeEditor editor(&nodes());
    editor.setNodeKey(key());
    auto* page = new ConfigureDeviceNetworkPage(&helper, editor);
    helper.addPage(0, page);
    helper.show();
    helper.showPage(0);
    EXPECT_FALSE(page->isValid()) << "nothing changed";
    EXPECT_EQ(page->invalidReason(), QStringLiteral("Nothing to commit yet: change a setting first."));
    const auto ip = [](const char* text) { return uint32_t(QHostAddress(QString::fromLatin1(text)).toIPv4Address()); };
    struct Case
    {
        const char* address;
        const char* mask;
        const char* gateway;
        bool valid;
        QString message;
        // The gateway left in the pending settings after the check, which differs from the one put
        // in when the check has replaced it.
        const char* keptGateway;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "255.0.0.0", "0.0.0.0", false, "The IP address is a loopback address.", "0.0.0.0"},
        {"192.168.1.20", "255.0.255.0", "0.0.0.0", false, "The subnet mask is invalid.", "0.0.0.0"},
        {"192.168.1.0", "255.255.255.0", "0.0.0.0", false, "The IP address is a local address.", "0.0.0.0"},
        {"192.168.1.255", "255.255.255.0", "0.0.0.0", false, "The IP address is a broadcast address.", "0.0.0.0"},
        {"192.168.1.20", "255.255.255.0", "192.168.1.255", false, "The default gateway address is invalid.",
         "192.168.1.255"},
        {"192.168.1.20", "255.255.255.0", "10.0.0.1", true, "", "192.168.1.20"},
        {"0.0.0.0", "255.255.255.0", "0.0.0.0", false, "The IP address is invalid.", "0.0.0.0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.address);
        // A new catcher for each row, so the wait below cannot be satisfied by the message of the
        // row before.
        MessageCatcher catcher;
        ControllerSettings& pending = editor.pendingSettings();
        pending.address = ip(row.address);
        pending.netmask = ip(row.mask);
        pending.gateway = ip(row.gateway);
        EXPECT_EQ(page->validateSettings(), row.valid);
        // Read from the editor again, because the check may have written to the gateway.
        EXPECT_EQ(editor.pendingSettings().gateway, ip(row.keptGateway));
        if (!row.valid) {
            // The verdict is returned directly, but the dialog with its reason is waited for.
            ASSERT_TRUE(waitFor([&] { return !catcher.messages.isEmpty(); }));
            EXPECT_EQ(catcher.messages.last(), QStringLiteral("The settings are not valid. / ") + row.message);
        }
    }
    // The last row was refused and still the page is valid: isValid() tells that something has
    // changed, while validateSettings() tells whether it can be used.
    EXPECT_TRUE(page->isValid()) << "the pending settings differ";
    EXPECT_EQ(page->invalidReason(), QString());
}

TEST_F(CommissioningPagesTest, AMissingEmptyOrUnreadableFirmwareFileStopsBeforeAnythingIsSent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // The inner block closes the file at once, leaving it on disk with a length of zero.
        QFile empty(folder.filePath(QStringLiteral("empty.app")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    // A folder with a firmware name exists as a path but cannot be read as a file, so testing for
    // existence alone would let it through.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.app")));
    // The controller is online and ready, which leaves the file as the sole reason for the reload
    // to stop.
    addNode(readyInfo(QUuid()));
    for (const QString& name : {QStringLiteral("missing.app"), QStringLiteral("empty.app"), QStringLiteral("folder.app")}) {
        SCOPED_TRACE(name.toStdString());
        HelperWidget helper(&window);
        auto* start = new HelperInfoPage(&helper);
        auto* page = new ReloadFirmwarePage(&helper, nodes(), folder.filePath(name));
        helper.addPage(0, start);
        helper.addPage(1, page);
        helper.show();
        helper.showPage(0);
        // Showing the page starts the reload, so the target, both spies and the catcher have to be
        // in place before showPage(1).
        page->setTarget(key());
        QSignalSpy results(&nodes(), &NodeController::nodeUploadResult);
        QSignalSpy complete(page, &ReloadFirmwarePage::complete);
        MessageCatcher catcher;
        helper.showPage(1);
        ASSERT_TRUE(waitFor([&] { return !complete.isEmpty(); }));
        // A file that cannot be used ends with the cancelled result, as no transfer took place
        // that could have failed. The missing nodeUploadResult and the unset Uploading flag
        // confirm that the controller was not involved.
        EXPECT_EQ(page->result(), int(NodeController::TransferCancelled));
        EXPECT_EQ(catcher.messages, QStringList{"The firmware file was not found. / Try reinstalling Vantix"});
        EXPECT_TRUE(results.isEmpty()) << "no transfer was started";
        EXPECT_FALSE(nodes().nodeInfo(key()).hasFlag(NodeInfo::Uploading));
    }
}

TEST_F(CommissioningPagesTest, TheFinishPageShowsEachResult)
{
    HelperWidget helper(&window);
    // The watcher points to a controller that is not in the table yet. The results can be shown
    // without it, but Retry at the end of the test depends on it.
    NodeWatcher watcher(&nodes());
    watcher.setNodeKey(key());
    auto* page = new UploadFinishedPage(&helper, watcher);
    helper.addPage(0, page);
    helper.show();
    helper.showPage(0);
    // The order of the rows matters. Code 4 has no text of its own and shows what code 3 left
    // behind; placed after code 2 it would read "The connection failed.".
    const std::vector<std::tuple<int, QString, QString>> cases = {
        {0, "Upload Succeeded", ""},
        {1, "Upload Failed", "The upload timed out."},
        {2, "Upload Failed", "The connection failed."},
        {3, "Upload Failed", "There was a remote error."},
        {4, "Upload Failed", "There was a remote error."},
    };
    for (const auto& [code, title, subtitle] : cases) {
        SCOPED_TRACE(code);
        page->setResult(code);
        EXPECT_EQ(page->header()->titleLabel()->text(), title);
        EXPECT_EQ(page->header()->subtitleLabel()->text(), subtitle) << "code 4 keeps the one before";
        // Success leaves nothing but Finish. A failure offers Next, which acts as Retry here, and
        // Cancel.
        EXPECT_EQ(page->buttonMask(), code == 0 ? HelperNavigationMask(HelperNavigation::Finish)
                                                : HelperNavigation::Next | HelperNavigation::Cancel);
    }
    // The page still holds the failed code 4, so its validity now depends on the target being
    // online, which addNode() changes.
    EXPECT_FALSE(page->isValid()) << "Retry waits for the target";
    addNode(readyInfo(QUuid()));
    EXPECT_TRUE(page->isValid());
}

// --- Controller firmware -----------------------------------------------------------------

TEST_F(CommissioningPagesTest, TheControllerFirmwarePagesSayWhyTheirButtonIsOff)
{
    // The shipped image, from a folder of the test's own.
    const QStringList searchPaths = QDir::searchPaths(QStringLiteral("firmware"));
    QTemporaryDir firmware;
    // Search paths belong to the whole process. They were saved above and are put back once the
    // missing image has been checked, so that later tests do not look in this temporary folder.
    QDir::setSearchPaths(QStringLiteral("firmware"), {firmware.path()});
    {
        QFile image(firmware.filePath(QStringLiteral("vgk.app")));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("image");
    }
    // Builds a new helper on each call, because the test needs one made while the image exists and
    // another made after it is removed.
    auto reloadHelper = [this] {
        auto made = std::make_unique<ReloadControllerFirmwareHelper>(helperContextOf<DeviceServices>(engine),
                                                                     live_output_test::SERIAL, &window);
        made->show();
        made->showPage(ReloadControllerFirmwareHelper::START_PAGE);
        return made;
    };
    const std::unique_ptr<ReloadControllerFirmwareHelper> helper = reloadHelper();
    // The rows share one node table and run in order. The offline row has to be first, since the
    // loop adds the controller from the second row on and does not take it away again.
    struct Row
    {
        const char* what;
        bool online;
        uint32_t flags;
        // %1: the controller's name; empty when the reload can start.
        QString reason;
    } rows[] = {
        {"not online", false, 0, QStringLiteral("%1 is not online.")},
        {"uninitialised", true, NodeInfo::Uninitialised,
         QStringLiteral("The security settings of %1 need to be initialised before it can be used.")},
        {"on another network", true, NodeInfo::WrongNetwork, QStringLiteral("%1 is on the wrong network.")},
        {"transferring", true, NodeInfo::Uploading, QStringLiteral("%1 is currently performing a file transfer.")},
        {"ready", true, 0, QString()},
    };
    for (const Row& row : rows) {
        if (row.online) {
            NodeInfo info = readyInfo(QUuid());
            // Assigned, not combined, so a row has exactly its own flags.
            info.flags = row.flags;
            addNode(info);
        }
        // arg() is skipped for an empty reason, since a string without %1 has no place for the
        // name.
        const QString reason = row.reason.isEmpty() ? QString() : row.reason.arg(helper->watcher().displayName());
        EXPECT_EQ(helper->nextButton()->isEnabled(), reason.isEmpty()) << row.what;
        EXPECT_EQ(helper->nextButton()->toolTip(), reason) << row.what;
        if (!reason.isEmpty()) {
            EXPECT_EQ(helper->startPage()->header()->subtitleLabel()->text(), reason)
                << row.what << ": the subtitle's words";
        }
    }

    // Without the image the controller's readiness is of no use.
    QFile::remove(firmware.filePath(QStringLiteral("vgk.app")));
    EXPECT_EQ(reloadHelper()->nextButton()->toolTip(), QStringLiteral("The firmware file is not found."));
    QDir::setSearchPaths(QStringLiteral("firmware"), searchPaths);

    // A failed reload: Retry waits for the controller, and says so while it is gone.
    helper->finishPage()->setResult(int(NodeController::TransferTimeout));
    // The result is set before the page is shown, so the page opens in its failed state with
    // Retry. The controller is still online from the "ready" row.
    helper->showPage(ReloadControllerFirmwareHelper::FINISH_PAGE);
    EXPECT_TRUE(helper->nextButton()->toolTip().isEmpty()) << "the controller is there";
    // Takes the controller off the network by hand: its entry is blanked, the fixture's pending
    // item is dropped, and the signal tells the open helper to look again.
    nodes().entry(key())->info() = NodeInfo();
    pending.erase(key());
    emit nodes().nodeConfigChanged(key());
    EXPECT_FALSE(helper->nextButton()->isEnabled());
    EXPECT_EQ(helper->nextButton()->toolTip(),
              QStringLiteral("Waiting for %1: Retry is available once it is found on the network again.")
                  .arg(helper->watcher().displayName()));
}

// --- Remote-device firmware --------------------------------------------------------------

TEST_F(CommissioningPagesTest, ARemoteDeviceStartsOnItsStartPageOnlyWhenTheProjectNamesIt)
{
    // A touch station of model 113 named by its serial number, found on our network: there
    // is no firmware file for its model.
    RemoteDevice station(RDKey(113, 1));
    // The serial number makes the difference in this test. With it the helper can form the node
    // key and begin on the start page; without it the user has to choose a device first.
    station.setSerialNumber(QStringLiteral("TS0001"));
    const NodeKey stationKey = NodeKey::ownModel(113, QStringLiteral("TS0001"));
    // The node has to be in the table before its entry is filled in below. The sender address is
    // what makes it count as found on our network.
    nodes().onRemoteSiteNodeAdded(stationKey, 0, SoftwareVersion(1, 0, 0), 0, RemoteSiteNodeRecord{});
    NodeInfo info;
    info.model = stationKey.type();
    info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    nodes().entry(stationKey)->info() = info;
    emit nodes().nodeConfigChanged(stationKey);
    {
        ReloadRemoteDeviceFirmwareHelper helper(helperContextOf<DeviceServices>(engine), station, &window);
        ASSERT_TRUE(helper.initialise());
        EXPECT_EQ(helper.currentPageId(), std::optional<HelperPageId>(ReloadRemoteDeviceFirmwareHelper::START_PAGE));
        // A model without a firmware file leaves just the prefix, with no name after it. The start
        // page reports that as a file not found and keeps Next off, although the device itself is
        // there.
        EXPECT_EQ(helper.resource(), QStringLiteral("firmware:"));
        helper.startPage()->retranslateUi();
        EXPECT_EQ(helper.startPage()->header()->subtitleLabel()->text(), QStringLiteral("The firmware file is not found."));
        EXPECT_EQ(helper.startPage()->header()->titleLabel()->text(), QStringLiteral("The firmware cannot be reloaded."));
        EXPECT_FALSE(helper.startPage()->isValid());
        EXPECT_EQ(helper.nextButton()->toolTip(), QStringLiteral("The firmware file is not found."));
    }
    // A remote I/O unit of model 114 with a number but no serial: chosen on the network first.
    RemoteDevice unit(RDKey(114, 1));
    // The station of model 113 is still in the table, but this unit is of model 114, so the list
    // shows no matching device. The model does have a file name, so the resource is complete
    // before a device is chosen.
    ReloadRemoteDeviceFirmwareHelper helper(helperContextOf<DeviceServices>(engine), unit, &window);
    ASSERT_TRUE(helper.initialise());
    EXPECT_EQ(helper.currentPageId(), std::optional<HelperPageId>(ReloadRemoteDeviceFirmwareHelper::SELECT_PAGE));
    EXPECT_EQ(helper.resource(), QStringLiteral("firmware:kuvg4.app"));
    EXPECT_EQ(helper.selectPage()->header()->titleLabel()->text(), QStringLiteral("No matching devices online"));
}

TEST_F(CommissioningPagesTest, ReloadFirmwareOfTheRemoteDevicePageOpensTheHelperOnThatDevice)
{
    // Passes changes of the device array on to the models. It has to exist before the device is
    // added below, or they would not hear of it through this route.
    arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
        RemoteDevice::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
    // Filled in by Archive::add(), and needed afterwards to select the new device.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    inContext([&] {
        // The character 'r' is 114, the model of the remote I/O unit in the test above. This one
        // has a serial number, so the helper is expected on its start page.
        auto* device = new RemoteDevice(RDKey(uint8_t('r'), uint8_t(30)));
        device->setSerialNumber(QStringLiteral("R30"));
        auto handle = Archive::ObjectPtr<RemoteDevice>::fromNewObject(device);
        Archive::add(RemoteDevice::ARRAY_ID, id, handle);
    });
    // The action works on the current selection, so the device has to be the only thing selected.
    engine.editingContext().selectionManager()->clearAll();
    engine.editingContext().selectionManager()->selectObject(RemoteDevice::ARRAY_ID, id,
                                                             SelectionManager::SelectExclusive);
    QAction* reload = models().remoteDevicePropertyModel()->action(RemoteDevicePropertyModel::ReloadFirmwareAction);
    ASSERT_NE(reload, nullptr);
    std::optional<HelperPageId> page;
    NodeKey target;
    // trigger() does not return until the helper is closed, so a timer started beforehand has to
    // find the helper, note its state and close it from inside that event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* helper = qobject_cast<ReloadRemoteDeviceFirmwareHelper*>(widget)) {
                // The helper can be seen before its first page is chosen. Such a tick is passed
                // over and the next one looks again.
                if (!helper->currentPageId())
                    continue;
                // Stopped before the helper is closed, so no later tick meets it again. Page and
                // target are copied first, and the return leaves the widget list, which may be out
                // of date after the close.
                poll.stop();
                page = helper->currentPageId();
                target = helper->watcher().nodeKey();
                helper->reject();
                return;
            }
        }
    });
    poll.start(5);
    reload->trigger();
    // Covers a run in which no helper appeared. The page is then still empty and the comparison
    // fails.
    poll.stop();
    EXPECT_EQ(page, std::optional<HelperPageId>(ReloadRemoteDeviceFirmwareHelper::START_PAGE));
    EXPECT_EQ(target, NodeKey::ownModel(uint8_t('r'), QStringLiteral("R30")));
}

// --- Prepare controller -------------------------------------------------------------------

TEST_F(CommissioningPagesTest, ThePrepareModuleFixesItemsInOrderWithALoginOnlyWhereNeeded)
{
    HelperWidget& helper = startHelper();
    // The module adds its pages to the given helper and moves between them there, so the test
    // follows it by asking which page is current.
    PrepareControllerHelperModule module(helper, nodes());
    NodeInfo info = readyInfo(QUuid());
    // Two items are open at once, so the test can see which the module takes first. Security must
    // come before the network, and firmware is not due.
    info.setFlag(NodeInfo::Uninitialised, true);
    info.setFlag(NodeInfo::WrongNetwork, true);
    addNode(info);
    module.setNodeKey(key());
    EXPECT_EQ(module.rebootWaitPage()->mainText(),
              QStringLiteral("Waiting for %1 to reboot...").arg(module.editor().displayName()));
    // The steps below work on the checklist page, so the test stops if it was not shown.
    ASSERT_TRUE(module.showFirstPage());
    EXPECT_FALSE(module.isComplete());
    ASSERT_EQ(module.checklist().firstFailure(), uint32_t(NodeConfigurationChecklist::Security));
    QTest::mouseClick(module.checklistPage()->taskButton(NodeConfigurationChecklist::Security), Qt::LeftButton);
    EXPECT_TRUE(module.securityPage()->isCurrentPage()) << "no login for an uninitialised controller";
    EXPECT_EQ(module.activeItem(), uint32_t(NodeConfigurationChecklist::Security));
    // While one of the module's steps is open, rejecting the helper ends that step only and does
    // not close the helper.
    helper.reject();
    EXPECT_TRUE(module.checklistPage()->isCurrentPage()) << "Cancel goes back to the checklist";
}

// The checklist's Next stays off until the controller is ready and says what stands in the
// way: the first task still to do, in the words of its card, or that the controller is offline.
TEST_F(CommissioningPagesTest, TheChecklistsNextSaysWhichTaskIsStillToDo)
{
    HelperWidget& helper = startHelper();
    NodeEditor editor(&nodes());
    // The checklist reads the editor's node, and the page takes its reasons from both. Setting the
    // key on the editor is therefore enough to point all three at the controller.
    NodeConfigurationChecklist checklist(&editor);
    addNode(readyInfo(QUuid()));
    editor.setNodeKey(key());
    auto* page = new ConfigureNodeChecklistPage(&helper, checklist, editor);
    page->setButtonMask(HelperNavigation::Next | HelperNavigation::Cancel);
    // Id 0 belongs to the start page from startHelper().
    helper.addPage(1, page);
    helper.showPage(1);
    struct Row
    {
        const char* what;
        uint32_t flags;
        bool offline;
        QString reason;
    };
    // Each row after the second drops the task named before it, so the reason moves from security
    // to network to firmware. With all three open only the security task is named. The offline row
    // has no flag set, so the missing address alone must turn Next off.
    const Row rows[] = {
        {"ready", 0, false, QString()},
        {"all three to do", NodeInfo::Uninitialised | NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch, false,
         QStringLiteral("The security needs initialising.")},
        {"network and firmware", NodeInfo::WrongNetwork | NodeInfo::FirmwareMismatch, false,
         QStringLiteral("The network settings need configuring.")},
        {"firmware", NodeInfo::FirmwareMismatch, false, QStringLiteral("The firmware needs updating.")},
        {"offline", 0, true, QStringLiteral("%1 is offline.")},
    };
    for (const Row& row : rows) {
        NodeInfo info = readyInfo(QUuid());
        // Added to the flags of a newly made info, so nothing is carried over from the row before.
        info.flags |= row.flags;
        // A null sender address is what makes a node count as offline. The node itself stays in
        // the table.
        if (row.offline)
            info.senderAddress.setIp(QHostAddress());
        addNode(info);
        // Lets updates that were queued by the change reach the page before it is asked.
        QCoreApplication::processEvents();
        const QString reason = row.offline ? row.reason.arg(editor.displayName()) : row.reason;
        EXPECT_EQ(page->invalidReason(), reason) << row.what;
        EXPECT_EQ(helper.nextButton()->isEnabled(), reason.isEmpty()) << row.what;
        EXPECT_EQ(helper.nextButton()->toolTip(), reason) << row.what;
    }
    // The last row left the controller offline, so the page's own label must give the same words
    // as the tooltip.
    EXPECT_EQ(page->offlineLabel()->text(), QStringLiteral("%1 is offline.").arg(editor.displayName()));
}

TEST_F(CommissioningPagesTest, AFailedFirmwareReloadIsReportedAndReturnsToTheChecklist)
{
    HelperWidget& helper = startHelper();
    PrepareControllerHelperModule module(helper, nodes());
    NodeInfo info = readyInfo(QUuid());
    // Firmware is the only open item, so fixNextItem() has to choose it.
    info.setFlag(NodeInfo::FirmwareMismatch, true);
    addNode(info);
    module.setNodeKey(key());
    ASSERT_TRUE(module.showFirstPage());
    ASSERT_EQ(module.checklist().firstFailure(), uint32_t(NodeConfigurationChecklist::Firmware));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile image(folder.filePath(QStringLiteral("vgk.app")));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        // The image must not be empty, or the reload would stop at the file check and report a
        // missing file instead of a failed transfer.
        image.write(QByteArray(2048, 'v'));
    }
    const QStringList saved = QDir::searchPaths(QStringLiteral("firmware"));
    // The page finds the image through the process-wide "firmware" prefix, so the folder has to be
    // in place before the item is fixed. The saved paths are put back after the wait.
    QDir::setSearchPaths(QStringLiteral("firmware"), {folder.path()});
    MessageCatcher catcher;
    // The transfer ends with a lost connection, as the table reports it.
    QTimer reporter;
    // The moment at which the firmware page starts to listen is not known here, so the result is
    // sent every 20 ms. Limiting it to the time that page is current keeps further results from
    // arriving once the checklist is back, and so keeps the message count at one.
    QObject::connect(&reporter, &QTimer::timeout, [&] {
        if (module.firmwarePage()->isCurrentPage())
            emit nodes().nodeUploadResult(key(), NodeController::TransferSessionReset);
    });
    reporter.start(20);
    // A controller without a session needs no login: straight to the firmware page.
    module.fixNextItem();
    EXPECT_FALSE(module.loginPage()->isCurrentPage());
    // Both conditions are needed: the message shows that the failure was reported, and the page
    // shows that the module went back once it had been answered.
    ASSERT_TRUE(waitFor([&] { return !catcher.messages.isEmpty() && module.checklistPage()->isCurrentPage(); }));
    reporter.stop();
    QDir::setSearchPaths(QStringLiteral("firmware"), saved);
    // The whole list is compared, so a second message would fail the test as well. The subtitle is
    // the wording for a lost session.
    EXPECT_EQ(catcher.messages, QStringList{"The firmware reload failed. / The connection failed."});
}

} // namespace
} // namespace commissioning_pages_test
