// The node watcher and what follows a controller through it: the configuration
// checklist, the user accounts editor and the beacons.
#include <gtest/gtest.h>

#include <QtCore/QtEndian>
#include <QtGui/QAction>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/object_ptr.h"
#include "archive/project_database.h"
#include "comms/remote_site_node_record.h"
#include "comms/node_beacon.h"
#include "comms/node_configuration_checklist.h"
#include "comms/node_user_editor.h"
#include "comms/node_watcher.h"
#include "fake_controller_frames.h"
#include "korvel_widgets/selection/selection_manager.h"
#include "node_controller_test_support.h"
#include "output/controller.h"
#include "output/remote_device.h"
#include "scratch_project_database.h"
#include "widgets/password_edit_validator.h"

namespace {

using namespace node_test;

StatusRecord statusWithUsers(const std::map<QString, uint32_t>& users)
{
    StatusRecord status;
    status.users = users;
    status.values[1] = 0x0A000001;
    status.values[2] = 0x08080808;
    status.values[3] = 0x08080404;
    status.values[4] = 3600;
    status.values[5] = 1;
    status.byte3 = 4;
    return status;
}

class NodeWatcherTest : public NodeControllerFixture
{
protected:
    // Connects and waits until the watcher holds the fake's status.
    void watchConnected(const StatusRecord& status)
    {
        fake.setStatus(status);
        startAndConnect();
        watcher.setNodeKey(fake.key());
        ASSERT_TRUE(waitFor([&] { return watcher.status() == status; }));
    }
    void report(const StatusRecord& status)
    {
        fake.setStatus(status);
        fake.sendToSessions(FakeFrames::status(status));
        ASSERT_TRUE(waitFor([&] { return watcher.status() == status; }));
    }

    NodeWatcher watcher{&controller};
};

TEST_F(NodeWatcherTest, AnUnknownNodeAnswersWithDefaults)
{
    int keyChanges = 0;
    int changes = 0;
    QObject::connect(&watcher, &NodeWatcher::nodeKeyChanged, [&] { ++keyChanges; });
    QObject::connect(&watcher, &NodeWatcher::nodeChanged, [&] { ++changes; });
    watcher.setNodeKey(NodeKey());
    EXPECT_EQ(keyChanges + changes, 0) << "the watched key again emits nothing";
    watcher.setNodeKey(NodeKey::ownModel(7, QStringLiteral("NOBODY")));
    EXPECT_EQ(keyChanges, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(watcher.brandIndex(), 0);
    EXPECT_EQ(watcher.userCount(), 0);
    EXPECT_EQ(watcher.controllerSettings().httpPort, 80);
    EXPECT_EQ(watcher.controllerSettings().httpsPort, 443);
    EXPECT_EQ(watcher.controllerSettings().logLevel, 2);
    EXPECT_FALSE(watcher.isFound());
    EXPECT_FALSE(watcher.isInitialised());
    EXPECT_FALSE(watcher.isSameFirmware());
}

TEST_F(NodeWatcherTest, FollowsTheStatusOfAConnectedController)
{
    StatusRecord status = statusWithUsers({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 3}});
    status.projectId = QUuid::createUuid();
    status.configuration = StatusRecord::CONFIG_PROJECT_LOADED | 0x8;
    watchConnected(status);
    EXPECT_TRUE(watcher.isFound());
    EXPECT_TRUE(watcher.isOnLocalNetwork());
    EXPECT_TRUE(watcher.isConnected());
    EXPECT_TRUE(watcher.isSameNetwork());
    EXPECT_TRUE(watcher.isSameFirmware());
    EXPECT_EQ(watcher.userCount(), 2);
    EXPECT_EQ(watcher.adminCount(), 1);
    EXPECT_EQ(watcher.userPermissions(QStringLiteral("bob")), 3u);
    EXPECT_EQ(watcher.userPermissions(QStringLiteral("carl")), 0u);
    EXPECT_TRUE(watcher.isAdmin(QStringLiteral("ann")));
    EXPECT_EQ(watcher.guestPermissions(), 1u);
    const ControllerSettings& settings = watcher.controllerSettings();
    EXPECT_EQ(settings.flags, ControllerSettings::FLAG_NETWORK_UNTOUCHED | 0x8);
    EXPECT_EQ(settings.address, QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address());
    EXPECT_EQ(settings.sntpServer, 0x0A000001u);
    EXPECT_EQ(settings.dns1, 0x08080808u);
    EXPECT_EQ(settings.dns2, 0x08080404u);
    EXPECT_EQ(settings.sntpInterval, 3600u);
    EXPECT_EQ(settings.logLevel, 4);
    EXPECT_TRUE(watcher.isRunningProject(status.projectId));
    EXPECT_FALSE(watcher.isRunningProject(QUuid::createUuid()));
    controller.markOverridesApplied(fake.key());
    EXPECT_FALSE(watcher.isRunningProject(status.projectId)) << "overrides were applied since";
}

TEST_F(NodeWatcherTest, ClockAndTimeZoneTexts)
{
    StatusRecord status = statusWithUsers({});
    status.clock = 1700000000;
    watchConnected(status);
    const QDateTime reported = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(watcher.controllerClock(), reported);
    clock += 2999;
    EXPECT_EQ(watcher.controllerClock(), reported.addSecs(2)) << "whole seconds of the tick count";

    const struct
    {
        int16_t minutes;
        const char* text;
    } rows[] = {{60, "GMT+1"}, {90, "GMT+1.5"}, {-300, "GMT-5"}, {-90, "GMT-1.5"}, {0, "GMT"}};
    for (const auto& row : rows) {
        status.timeZoneOffset = row.minutes;
        report(status);
        EXPECT_EQ(watcher.gmtOffsetText(), QString::fromLatin1(row.text));
        EXPECT_EQ(watcher.toControllerTime(reported), reported.addSecs(row.minutes * 60));
    }
    EXPECT_TRUE(watcher.controllerTimeText().endsWith(QStringLiteral("(GMT)")));
    EXPECT_FALSE(NodeWatcher::timeFormat().contains(QLatin1Char('t')));
}

TEST_F(NodeWatcherTest, ARemoteSiteNodeIsOnlineWithAStateOrALiveConnection)
{
    controller.start();
    const struct
    {
        uint8_t state;
        uint32_t connection;
        bool online;
    } rows[] = {{0, 3, true}, {0, 2, false}, {1, 2, true}};
    for (const auto& row : rows) {
        // A node's own connection state is taken when the site first reports it.
        const NodeKey key = NodeKey::ownModel(7, QStringLiteral("REMOTE%1%2").arg(row.state).arg(row.connection));
        watcher.setNodeKey(key);
        RemoteSiteNodeRecord record{QStringLiteral("site"), QStringLiteral("device"), QStringLiteral("name"), row.state,
                                    row.connection};
        controller.onRemoteSiteNodeAdded(key, 1, SoftwareVersion(), 0, record);
        EXPECT_EQ(watcher.isFound(), row.online) << int(row.state) << ' ' << row.connection;
        EXPECT_TRUE(watcher.isOnRemoteSite());
        EXPECT_FALSE(watcher.isOnLocalNetwork());
    }
}

// Upload through the remote site follows the permission the site reported, which the
// upload itself checks: a controller first found on the LAN and then reported by the
// site was refused whatever the site granted, since nothing reports the status bit the
// page read; one added from the site was offered even where the site denied it.
TEST_F(NodeWatcherTest, UploadThroughTheRemoteSiteFollowsTheReportedPermission)
{
    startAndConnect();
    const RemoteSiteNodeRecord record{QStringLiteral("site"), QStringLiteral("device"), QStringLiteral("name"), 1, 3};
    const NodeKey remoteOnly = NodeKey::ownModel(7, QStringLiteral("REMOTEONLY"));
    for (const NodeKey& key : {fake.key(), remoteOnly}) {
        SCOPED_TRACE(key == remoteOnly ? "added from the site" : "found on the LAN first");
        watcher.setNodeKey(key);
        controller.onRemoteSiteNodeAdded(key, 1, SoftwareVersion(), 512, record);
        ASSERT_TRUE(watcher.isOnRemoteSite());
        EXPECT_TRUE(watcher.canUploadViaRemoteSite()) << "granted until the site reports otherwise";
        controller.setRemoteSitePermissions(key, Cloud::DevicePermission::FileTransfer);
        EXPECT_FALSE(watcher.canUploadViaRemoteSite());
        controller.setRemoteSitePermissions(key, Cloud::DevicePermission::FileAdd | Cloud::DevicePermission::FileTransfer);
        EXPECT_TRUE(watcher.canUploadViaRemoteSite());
    }
}

TEST_F(NodeWatcherTest, EditorsSendOnlyChanges)
{
    NodeEditor editor(&controller);
    watchConnected(statusWithUsers({}));
    editor.setNodeKey(fake.key());
    editor.beginNetworkEdit();
    EXPECT_FALSE(editor.hasNetworkChange());
    EXPECT_TRUE(editor.applyNetworkSettings());
    EXPECT_TRUE(framesOfKind(fake, NetMessage::CONFIGURATION).isEmpty());

    editor.pendingSettings().dns1 = 0x01010101;
    fake.setCommandResult(5);
    EXPECT_FALSE(editor.applyNetworkSettings());
    EXPECT_TRUE(editor.hasNetworkChange()) << "a refused change stays pending";
    fake.setCommandResult(0);
    EXPECT_TRUE(editor.applyNetworkSettings());
    EXPECT_FALSE(editor.isEditing());
    EXPECT_EQ(editor.controllerSettings().dns1, 0x01010101u);
    EXPECT_EQ(framesOfKind(fake, NetMessage::CONFIGURATION).size(), 2);

    editor.beginNetworkEdit();
    editor.setNodeKey(NodeKey());
    EXPECT_FALSE(editor.isEditing()) << "a new key cancels the edit";

    RemoteDeviceEditor stations(&controller);
    stations.setNodeKey(fake.key());
    stations.beginDeviceSettingsEdit();
    EXPECT_TRUE(stations.applyDeviceSettings());
    EXPECT_TRUE(fake.receivedDatagrams().isEmpty()) << "no change, nothing sent";
}

TEST_F(NodeWatcherTest, TheEditorReadsTheStorageAndSendsTheWholeSettingsRecord)
{
    NodeEditor editor(&controller);
    StatusRecord status = statusWithUsers({});
    status.byte1 = NodeEditor::StorageReadOnly;
    status.value64a = 8000000000ull;
    watchConnected(status);
    editor.setNodeKey(fake.key());
    EXPECT_EQ(editor.storageState(), NodeEditor::StorageReadOnly);
    EXPECT_EQ(editor.storageCapacity(), 8000000000ull);

    // The time server, watchdog and log level go out in CONFIGURATION with the rest.
    fake.setCommandResult(0);
    editor.beginNetworkEdit();
    editor.pendingSettings().flags |= ControllerSettings::FLAG_WATCHDOG | ControllerSettings::FLAG_SNTP;
    editor.pendingSettings().sntpServer = 0xC0A80101;
    editor.pendingSettings().sntpInterval = 900;
    editor.pendingSettings().logLevel = 5;
    ASSERT_TRUE(editor.hasNetworkChange());
    ASSERT_TRUE(editor.applyNetworkSettings());
    const QByteArray sent = framesOfKind(fake, NetMessage::CONFIGURATION).last();
    ASSERT_EQ(sent.size(), 57);
    EXPECT_EQ(sent.mid(12, 4), QByteArray::fromHex("0004000A")) << "untouched network, watchdog, SNTP";
    EXPECT_EQ(sent.mid(32, 8), QByteArray::fromHex("C0A8010100000384")) << "192.168.1.1, 900 s";
    EXPECT_EQ(uint8_t(sent[48]), 5);
    // The controller reports the settings it took, and the editor follows.
    ASSERT_TRUE(waitFor([&] { return (editor.status().configuration & 0xA) == 0xA; }));
    EXPECT_EQ(editor.controllerSettings().sntpServer, 0xC0A80101u);
    EXPECT_EQ(editor.controllerSettings().sntpInterval, 900u);
    EXPECT_EQ(editor.controllerSettings().logLevel, 5);
}

TEST_F(NodeWatcherTest, ChecklistFollowsTheFailingItems)
{
    fake.setReplyPair(QStringLiteral("uninitialised"), QStringLiteral("yes"));
    fake.setReplyPair(QStringLiteral("version"), QStringLiteral("0.0.1"));
    NodeConfigurationChecklist checklist(&watcher);
    int changes = 0;
    QObject::connect(&checklist, &NodeConfigurationChecklist::stateChanged, [&] { ++changes; });
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    EXPECT_TRUE(NodeConfigurationChecklist::isNodeReady(watcher)) << "no key: ready";
    watcher.setNodeKey(fake.key());
    EXPECT_EQ(checklist.failed(), 5u);
    EXPECT_EQ(checklist.pending(), 5u);
    EXPECT_EQ(checklist.firstFailure(), 1u);
    EXPECT_FALSE(NodeConfigurationChecklist::isNodeReady(watcher));
    EXPECT_GT(changes, 0);

    checklist.setActive(NodeConfigurationChecklist::Security);
    fake.removeReplyPair(QStringLiteral("uninitialised"));
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return checklist.pending() == 4u; }));
    EXPECT_EQ(checklist.failed(), 5u);
    EXPECT_EQ(checklist.active(), 1u);
    EXPECT_EQ(checklist.firstFailure(), 4u);

    watcher.setNodeKey(NodeKey());
    EXPECT_EQ(checklist.pending(), 0u);
    EXPECT_EQ(checklist.firstFailure(), 0u);
    EXPECT_TRUE(NodeConfigurationChecklist::isNodeReady(watcher));
}

class NodeUserEditorTest : public NodeWatcherTest
{
protected:
    NodeUserEditor editor{&watcher};
};

TEST_F(NodeUserEditorTest, PermissionsOfNewAccounts)
{
    watchConnected(statusWithUsers({}));
    EXPECT_EQ(editor.beginAddUser(), NodeUserEditor::Started);
    EXPECT_EQ(editor.permissions(), 7u) << "the first account administers";
    EXPECT_EQ(editor.changeablePermissions(), 2u);

    report(statusWithUsers({{QStringLiteral("ann"), 7}}));
    EXPECT_EQ(editor.beginAddUser(), NodeUserEditor::Started);
    EXPECT_EQ(editor.permissions(), 3u);
    EXPECT_EQ(editor.changeablePermissions(), 6u);
    editor.setPermission(NodeUserEditor::Control, false);
    EXPECT_EQ(editor.permissions(), 1u);
    EXPECT_EQ(editor.changeablePermissions(), 7u);
    editor.setPermission(NodeUserEditor::Admin, true);
    EXPECT_EQ(editor.permissions(), 7u);
    EXPECT_EQ(editor.changeablePermissions(), 4u);
    editor.setPermission(NodeUserEditor::Status, false);
    EXPECT_EQ(editor.permissions(), 7u) << "an implied bit cannot be cleared";

    std::map<QString, uint32_t> full;
    for (int i = 0; i < NodeUserEditor::MAX_USERS; ++i)
        full[QStringLiteral("user%1").arg(i)] = 1;
    report(statusWithUsers(full));
    EXPECT_EQ(editor.beginAddUser(), NodeUserEditor::TooManyUsers);
    EXPECT_EQ(editor.mode(), NodeUserEditor::NoEdit);
}

TEST_F(NodeUserEditorTest, GuestPermissionsNeverAdminister)
{
    StatusRecord status = statusWithUsers({});
    status.values[5] = 4;
    watchConnected(status);
    editor.beginEditGuest();
    EXPECT_EQ(editor.permissions(), 7u);
    EXPECT_EQ(editor.changeablePermissions(), 0u);
    ASSERT_TRUE(editor.commitEdit());
    const QList<QByteArray> sent = framesOfKind(fake, NetMessage::USER_ACCOUNT);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(uint8_t(sent[0][12]), uint8_t(UserAccountSubKind::USER_SET_GUEST));
}

TEST_F(NodeUserEditorTest, OwnAccountKeepsItsAdministratorRightAndAPlainChangeSendsOnlyPermissions)
{
    fake.addUser(QStringLiteral("ann"), QStringLiteral("secret1"), 4);
    watchConnected(statusWithUsers({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 3}}));
    ASSERT_EQ(controller.login(fake.key(), QStringLiteral("ann"), QStringLiteral("secret1")), NodeController::LoginOk);
    editor.beginEditUser(QStringLiteral("ann"));
    EXPECT_EQ(editor.mode(), NodeUserEditor::ChangingUser);
    EXPECT_EQ(editor.changeablePermissions() & NodeUserEditor::Admin, 0u);
    EXPECT_EQ(editor.deleteUser(QStringLiteral("ann")), NodeUserEditor::LastAdministrator);

    editor.beginEditUser(QStringLiteral("bob"));
    EXPECT_EQ(editor.usernameValidator()->username(), QStringLiteral("bob"));
    ASSERT_TRUE(editor.commitEdit());
    EXPECT_EQ(editor.mode(), NodeUserEditor::NoEdit);
    const QList<QByteArray> sent = framesOfKind(fake, NetMessage::USER_ACCOUNT);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(uint8_t(sent[0][12]), uint8_t(UserAccountSubKind::USER_MODIFY));
    EXPECT_EQ(uint8_t(sent[0][13]), 2) << "neither a new name nor a digest";
    EXPECT_EQ(qFromBigEndian<uint32_t>(sent[0].constData() + 70), 3u);
}

TEST_F(NodeUserEditorTest, AFailedCommitKeepsTheInput)
{
    watchConnected(statusWithUsers({{QStringLiteral("ann"), 7}}));
    ASSERT_EQ(editor.beginAddUser(), NodeUserEditor::Started);
    editor.usernameValidator()->setEnteredUsername(QStringLiteral("carl"));
    editor.passwordValidator()->setPassword(QStringLiteral("longenough"));
    editor.setPermission(NodeUserEditor::Admin, true);
    fake.setCommandResult(9);
    EXPECT_FALSE(editor.commitEdit());
    EXPECT_EQ(editor.mode(), NodeUserEditor::AddingUser);
    EXPECT_EQ(editor.permissions(), 7u);
    EXPECT_EQ(editor.usernameValidator()->username(), QStringLiteral("carl"));
    EXPECT_EQ(editor.passwordValidator()->password(), QStringLiteral("longenough"));
    fake.setCommandResult(0);
    EXPECT_TRUE(editor.commitEdit());
    EXPECT_EQ(editor.mode(), NodeUserEditor::NoEdit);
}

TEST_F(NodeUserEditorTest, DeletingReportsTheRequestAndGuardsTheLastAdministrator)
{
    watchConnected(statusWithUsers({{QStringLiteral("ann"), 7}}));
    EXPECT_EQ(editor.deleteUser(QStringLiteral("ann")), NodeUserEditor::Started) << "the only account may go";
    report(statusWithUsers({{QStringLiteral("ann"), 7}, {QStringLiteral("bob"), 1}}));
    const qsizetype sentBefore = framesOfKind(fake, NetMessage::USER_ACCOUNT).size();
    EXPECT_EQ(editor.deleteUser(QStringLiteral("ann")), NodeUserEditor::LastAdministrator);
    EXPECT_EQ(framesOfKind(fake, NetMessage::USER_ACCOUNT).size(), sentBefore) << "nothing sent";
    fake.setCommandResult(9);
    EXPECT_EQ(editor.deleteUser(QStringLiteral("bob")), NodeUserEditor::RemovalFailed);
}

class BeaconTest : public NodeWatcherTest
{
protected:
    void SetUp() override
    {
        NodeWatcherTest::SetUp();
        QObject::connect(&beacon, &NodeBeacon::nodeBeaconChanged, [this](const NodeKey& key, bool on) {
            beaconEvents.append(QStringLiteral("%1 %2").arg(key.identifier(), on ? QStringLiteral("on") : QStringLiteral("off")));
        });
    }

    ScratchProjectDatabase project;
    NodeBeacon beacon{&controller};
    QStringList beaconEvents;
};

TEST_F(BeaconTest, TheBeaconMovesWithTheSelection)
{
    const NodeKey a = NodeKey::ownModel(7, QStringLiteral("A"));
    const NodeKey b = NodeKey::ownModel(7, QStringLiteral("B"));
    beacon.turnOff();
    EXPECT_TRUE(beaconEvents.isEmpty()) << "no beacon, nothing to say";
    beacon.setBeacon(a, true);
    EXPECT_EQ(controller.selectedNode(), a);
    EXPECT_TRUE(beacon.isBeaconOn(a));
    beacon.setBeacon(a, true);
    beacon.setBeacon(b, true);
    EXPECT_EQ(beaconEvents, (QStringList{"A on", "A off", "B on"}));
    EXPECT_EQ(controller.selectedNode(), b);
    beacon.setBeacon(NodeKey(), true);
    EXPECT_TRUE(controller.beaconNode().isNull()) << "a null key never switches a beacon on";
    beacon.setBeacon(a, false);
    EXPECT_EQ(controller.selectedNode(), a) << "switching off a node that is not selected selects it";
}

TEST_F(BeaconTest, TheActionFollowsTheSelectedController)
{
    {
        Archive::EditContext context;
        auto object = Archive::ObjectPtr<Controller>::fromNewObject(new Controller);
        object->setKind(7);
        object->setSerialNumber(fake.key().identifier());
        Archive::ObjectId id = 0;
        Archive::add(19, id, object);
        auto quiet = Archive::ObjectPtr<RemoteDevice>::fromNewObject(new RemoteDevice(RDKey('q', 1)));
        Archive::ObjectId deviceId = 0;
        Archive::add(20, deviceId, quiet);
        context.commit();
    }
    SelectionManager selection(Archive::selectionArraySizes());
    SelectedNodeBeacon selected(&beacon, &controller, &selection);
    QAction* action = selected.action();
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    EXPECT_EQ(action->text(), QStringLiteral("Beacon"));

    startAndConnect();
    selection.selectObject(19, 0, SelectionManager::SelectExclusive);
    selected.onSelectionChanged();
    EXPECT_EQ(selected.watchedKey(), fake.key());
    EXPECT_TRUE(action->isEnabled());
    action->setChecked(true);
    EXPECT_EQ(beaconEvents, QStringList{"FAKE0001 on"});
    ASSERT_TRUE(waitFor([&] { return !framesOfKind(fake, NetMessage::BEACON).isEmpty(); }));
    action->setChecked(false);
    EXPECT_EQ(beaconEvents, (QStringList{"FAKE0001 on", "FAKE0001 off"}));

    beacon.setBeacon(fake.key(), true);
    EXPECT_TRUE(action->isChecked()) << "the action mirrors the beacon";

    selection.selectObject(20, 0, SelectionManager::SelectExclusive);
    selection.clearArray(19);
    selected.onSelectionChanged();
    EXPECT_TRUE(selected.watchedKey().isNull()) << "a device of type 'q' has no beacon";
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(action->toolTip().contains(QStringLiteral("Select one controller or device.")))
        << action->toolTip().toStdString();

    // The controller again: on, with its own tool tip back.
    selection.selectObject(19, 0, SelectionManager::SelectExclusive);
    selection.clearArray(20);
    selected.onSelectionChanged();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->toolTip().contains(QStringLiteral("Identify associated device"))) << action->toolTip().toStdString();
}

} // namespace
