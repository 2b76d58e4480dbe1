// The network list of the engine and its selection bridge: rows of the controller and the
// remote devices, what discovery says of them, and the selection of either kind.
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QSortFilterProxyModel>
#include <QtNetwork/QHostAddress>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/plan/item_under_mouse.h"
#include "appengine/plan/space_meta_data.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"
#include "core/progress_handler.h"
#include "groups/space.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "archive/object_transponder.h"
#include "models/network_model.h"
#include "models/network_selection_model_bridge.h"
#include "output/controller.h"
#include "output/node_key.h"
#include "output/remote_device.h"
#include "project/project_defaults.h"
#include "project/zelvo_project.h"
#include "stations/station.h"
#include "theme_test_support.h"

namespace network_model_test {

using Role = NetworkModel::Role;

// One definition is shared by the tests of this file. It is made on first use and outlasts every
// engine the fixture builds on it.
const FlavourDefinition& networkTestFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// Device ids of the fixture's project, in row order 1 to 3.
constexpr Archive::ObjectId RACK = 0;   // type 'r' (114) number 2: found by its number
// While no device has been removed, a device's row is its id plus one, because the controller
// holds row 0: this one is id 1 in row 2.
constexpr Archive::ObjectId LINK = 1;   // type 'o' (111) running station 0: found by serial
constexpr Archive::ObjectId GATEWAY = 2; // type 's' (115) number 7: found by serial

// The bridge's hooks, open to the test.
class OpenNetworkBridge : public NetworkSelectionModelBridge
{
public:
    using NetworkSelectionModelBridge::NetworkSelectionModelBridge;
    using NetworkSelectionModelBridge::indexForObject;
};

// A project with a controller (serial "CTRL1"), space 1 inside the project space, the
// stations 0 ("Lobby", space 1, number 4) and 1 ("Foyer", project space, number 6), and
// the three devices above; the engine made on it.
class NetworkModelTest : public ::testing::Test
{
protected:
    // Leaves the engine made but the project not yet active, so that a test can look at the empty
    // list first. Tests call activate() themselves; the selection fixture further down does it in
    // its own SetUp.
    void SetUp() override
    {
        project.attachDatabase(database.id(), false);
        {
            Archive::EditContext context;
            ProjectDefaults::ensureDefaults(database.id());
            auto* controller = new Controller();
            controller->setSerialNumber(QStringLiteral("CTRL1"));
            addNewObject(0, controller);
            auto* space = new Space();
            space->location.spaceId = 0;
            space->colour = 0xFF2040FFu;
            addNewObject(1, space);
            const struct
            {
                const char* name;
                int32_t number;
                Archive::ObjectId space;
            } stations[] = {{"Lobby", 4, 1}, {"Foyer", 6, 0}};
            // The position in the table becomes the station's id, so "Lobby" is station 0 and
            // "Foyer" station 1. Their names, numbers and spaces all differ, so a test can tell
            // which station a row is showing.
            for (Archive::ObjectId id = 0; id < 2; ++id) {
                auto* station = new Station();
                station->userObjectId = UserObjectId(stations[id].number, QString::fromLatin1(stations[id].name));
                station->location.spaceId = stations[id].space;
                addNewObject(id, station);
            }
            auto* rack = new RemoteDevice(RDKey('r', 2));
            rack->setName(QStringLiteral("Rack"));
            addNewObject(RACK, rack);
            // The key's own number is 1 while its station has number 4. The row is expected to
            // show 4, so the two must stay different for the check to mean anything.
            auto* link = new RemoteDevice(RDKey('o', 1));
            // For this type of device the primary value is the id of the station it runs, here 0
            // for "Lobby". A later test writes 1 to move the device to "Foyer".
            link->setPrimaryValue(0);
            link->setSerialNumber(QStringLiteral("LINK1"));
            addNewObject(LINK, link);
            auto* gateway = new RemoteDevice(RDKey('s', 7));
            gateway->setName(QStringLiteral("Gateway"));
            gateway->setSerialNumber(QStringLiteral("DALI7"));
            addNewObject(GATEWAY, gateway);
            context.commit();
        }
        // Swallows message boxes, which would otherwise wait for a click that never comes.
        Korvel::setMessageBoxRunner([](QMessageBox&) {});
        engine = std::make_unique<ZelvoAppEngine>(nullptr, networkTestFlavour());
        network = engine->deviceServices().networkModel();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(network, nullptr);
    }

    // The project is not closed here: a test that called activate() calls deactivate() before it
    // ends. The list belongs to the engine, so the network pointer must not be used after the
    // reset.
    void TearDown() override
    {
        engine.reset();
        Korvel::setMessageBoxRunner({});
    }

    void activate()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->activateProject(project, folders.path(QStringLiteral("project")), progress);
    }
    void deactivate()
    {
        ProgressHandler progress(nullptr, nullptr, nullptr);
        engine->deactivateProject(progress);
    }

    // Commits the edit with the remote devices' changes routed to the engine.
    template <class Edit>
    void commitDevices(Edit&& edit)
    {
        // Made before the edit starts and destroyed after the engine has been told it is over, so
        // it hears the changes of the whole commit. It listens to the remote devices' array, which
        // means edits to stations or controllers passed through here would not be routed.
        Archive::ArrayTransponder transponder(RemoteDevice::ARRAY_ID, [this](const Archive::ArrayChangeSignal& signal) {
            engine->onRemoteDeviceArrayChanged(signal);
        });
        Archive::EditContext context;
        // Runs with the context open, so whatever the callable adds, removes or edits belongs to
        // one commit. Tests that count signals rely on this: two devices added in one call give a
        // single insertion.
        edit();
        context.commit();
        engine->onArchiveEdited();
    }

    // A discovery reply of a remote device from an address on no interface of the table:
    // the node is listed with its address, and nothing is sent to it.
    void discoverDevice(const char* type, const QString& serial, int number)
    {
        // Discovery speaks in text, so numbers are written as strings. The number a device is
        // looked up by travels under "wheel".
        const Discovery::ReplyMap reply{{QStringLiteral("type"), QString::fromLatin1(type)},
                                        {QStringLiteral("serial"), serial},
                                        {QStringLiteral("port"), QStringLiteral("9")},
                                        {QStringLiteral("version"), QStringLiteral("0.0.1")},
                                        {QStringLiteral("subnet"), QStringLiteral("24")},
                                        {QStringLiteral("wheel"), QString::number(number)}};
        // The reply goes straight into the handler, so the tests need neither a socket nor a
        // device on the network.
        engine->deviceServices().nodeController()->onDiscoveryReply(reply, QHostAddress(QStringLiteral("10.1.2.3")),
                                                                    38007, 99);
    }

    // Reads column 0, the list's single column. A row past the end gives an invalid variant, as
    // the first test checks with row 4 of a list of four.
    QVariant at(int row, int role) const { return network->index(row, 0).data(role); }

    theme_test::ThemeStateGuard themeGuard;
    appengine_test::ScratchUserFolders folders;
    ScratchProjectDatabase database;
    ZelvoProject project{1, false};
    std::unique_ptr<ZelvoAppEngine> engine;
    // Borrowed from the engine, which replaces it with each test; the fixture never deletes it.
    NetworkModel* network = nullptr;
};

TEST_F(NetworkModelTest, TheControllerComesFirstAndEveryDeviceFollows)
{
    // The tester watches the model's signals and indexes from here on and aborts the run on the
    // first inconsistency. It is attached before the project opens, so that filling and emptying
    // the list are checked as well.
    QAbstractItemModelTester tester(network, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Made while the list is still empty and kept until after the project closes, so the same
    // bridge has to follow the rows as they come and go.
    OpenNetworkBridge bridge(*engine->deviceServices().networkModel(), *engine->editingContext().selectionManager(),
                             network);
    EXPECT_EQ(network->rowCount(), 0) << "no rows without a project";
    EXPECT_EQ(network->controllerId(), -1);
    EXPECT_FALSE(bridge.indexForObject(19, 0).isValid());

    activate();
    ASSERT_EQ(network->rowCount(), 4);
    EXPECT_EQ(network->columnCount(), 1);
    EXPECT_EQ(network->rowCount(network->index(0, 0)), 0) << "the rows have no children";
    EXPECT_EQ(at(0, Qt::DisplayRole).toString(), QStringLiteral("Vantix Control"));
    EXPECT_EQ(at(1, Qt::DisplayRole).toString(), QStringLiteral("Rack"));
    EXPECT_EQ(at(2, Qt::DisplayRole).toString(), QStringLiteral("Lobby")) << "a touch device shows its station";
    EXPECT_EQ(at(3, Qt::DisplayRole).toString(), QStringLiteral("Gateway"));

    // The expected answers row by row. Row 2 takes its number from station 0, so it is 4 and not
    // the 1 in the device's own key. Row 1 has no serial because none is stored and nothing has
    // been discovered yet.
    const struct
    {
        int row;
        int array;
        uint id;
        uint station;
        uint8_t model;
        QVariant number;
        QVariant serial;
    } rows[] = {
        {0, 19, 0, NetworkModel::NO_STATION, 7, QVariant(), QStringLiteral("CTRL1")},
        {1, 20, RACK, NetworkModel::NO_STATION, 114, int(2), QVariant()},
        {2, 20, LINK, 0, 111, uint(4), QStringLiteral("LINK1")},
        {3, 20, GATEWAY, NetworkModel::NO_STATION, 115, int(7), QStringLiteral("DALI7")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(at(row.row, Role::ArrayRole), QVariant(row.array));
        EXPECT_EQ(at(row.row, Role::ObjectRole), QVariant(row.id));
        EXPECT_EQ(at(row.row, Role::StationRole), QVariant(row.station));
        EXPECT_EQ(at(row.row, Role::HardwareTypeRole).toUInt(), row.model);
        EXPECT_EQ(at(row.row, Role::DeviceNumberRole), row.number);
        EXPECT_EQ(at(row.row, Role::SerialNumberRole), row.serial);
        const NodeKey key = at(row.row, Role::NodeKeyRole).value<NodeKey>();
        EXPECT_EQ(key.kind(), 0);
        EXPECT_EQ(std::get<0>(key.type()), row.model);
        // The device in row 1 has no serial to be known by, so its key carries an empty
        // identifier; for the others the identifier is the serial in the table.
        EXPECT_EQ(key.identifier(), row.row == 1 ? QString() : row.serial.toString());
        EXPECT_EQ(at(row.row, Role::HardwareVariantRole).toUInt(), 0u) << "nothing discovered";
    }
    EXPECT_FALSE(at(0, Role::SpaceColourRole).isValid());
    EXPECT_FALSE(at(0, Role::SpaceOrderRole).isValid());
    EXPECT_FALSE(at(4, Qt::DisplayRole).isValid()) << "past the last row";
    EXPECT_EQ(bridge.indexForObject(19, 0), network->index(0, 0));
    EXPECT_EQ(bridge.indexForObject(20, GATEWAY), network->index(3, 0));
    // Both the array and the id must match: controller 1 does not exist in the project, and array
    // 50, the stations, has no rows of its own even though station 0 is shown by the touch device.
    EXPECT_FALSE(bridge.indexForObject(19, 1).isValid()) << "not the project's controller";
    EXPECT_FALSE(bridge.indexForObject(50, 0).isValid());

    // Closing the project is announced as one reset, not as four rows removed.
    QSignalSpy reset(network, &QAbstractItemModel::modelReset);
    deactivate();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(network->rowCount(), 0);
    EXPECT_EQ(network->controllerId(), -1);
    EXPECT_FALSE(bridge.indexForObject(19, 0).isValid());
}

// The controller's row keeps only its id: a controller assigned another serial is read again
// at once, as the Network tab's card must show it, not at the next word from discovery.
TEST_F(NetworkModelTest, TheControllerRowIsReadAgainWhenTheControllerChanges)
{
    activate();
    ASSERT_EQ(at(0, Role::SerialNumberRole), QVariant(QStringLiteral("CTRL1")));
    QSignalSpy changed(network, &QAbstractItemModel::dataChanged);
    {
        // Listens to this one controller, object 0, and passes its change to the engine. It has to
        // exist before the commit, and the block ends it before the checks begin.
        Archive::ObjectTransponder transponder(Controller::ARRAY_ID, 0, [this](const Archive::ObjectChangeSignal& signal) {
            engine->onControllerChanged(signal);
        });
        Archive::EditContext context;
        Archive::edit<Controller>(0)->setSerialNumber(QStringLiteral("CTRL2"));
        context.commit();
        engine->onArchiveEdited();
    }
    // How many signals the change causes is left open. It is enough that one of them starts at row
    // 0, the first argument being the top left index.
    bool controllerRow = false;
    for (const QList<QVariant>& arguments : changed)
        controllerRow = controllerRow || arguments.at(0).toModelIndex().row() == 0;
    EXPECT_TRUE(controllerRow) << "the view repaints the controller's card";
    EXPECT_EQ(at(0, Role::SerialNumberRole), QVariant(QStringLiteral("CTRL2")));
    // The node key is built from the serial, so it has to change too; with the old key the
    // controller would still be looked up as "CTRL1".
    EXPECT_EQ(at(0, Role::NodeKeyRole).value<NodeKey>().identifier(), QStringLiteral("CTRL2"));

    deactivate();
    // Cleared after closing, so that what follows counts the direct call alone.
    changed.clear();
    network->onControllerChanged();
    EXPECT_TRUE(changed.isEmpty()) << "no rows without a project";
}

TEST_F(NetworkModelTest, RemovedDevicesLeaveInRunsAndAddedOnesAreAppended)
{
    QAbstractItemModelTester tester(network, QAbstractItemModelTester::FailureReportingMode::Fatal);
    activate();
    QSignalSpy removed(network, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(network, &QAbstractItemModel::rowsInserted);
    // Both devices go in one commit, yet their rows 1 and 3 are not neighbours, so they cannot be
    // reported as one range.
    commitDevices([] {
        Archive::remove(RemoteDevice::ARRAY_ID, Archive::get<RemoteDevice>(RACK));
        Archive::remove(RemoteDevice::ARRAY_ID, Archive::get<RemoteDevice>(GATEWAY));
    });
    ASSERT_EQ(removed.count(), 2) << "rows 1 and 3 are two runs";
    // The arguments are parent, first row and last row. The runs go from the top down, so the
    // second is given in the numbering left by the first: row 3 has become row 2.
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 1);
    EXPECT_EQ(removed[1][1].toInt(), 2) << "row 3 after row 1 went";
    EXPECT_EQ(removed[1][2].toInt(), 2);
    ASSERT_EQ(network->rowCount(), 2);
    EXPECT_EQ(at(1, Role::ObjectRole).toUInt(), LINK);

    // Two rows are left, the controller and LINK, so the new devices take rows 2 and 3 and are
    // reported as one range. They are appended behind the existing rows.
    commitDevices([] {
        addNewObject(5, new RemoteDevice(RDKey('e', 1)));
        addNewObject(6, new RemoteDevice(RDKey('e', 2)));
    });
    ASSERT_EQ(inserted.count(), 1) << "one insertion for the commit";
    EXPECT_EQ(inserted[0][1].toInt(), 2);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(at(2, Role::ObjectRole).toUInt(), 5u);
    EXPECT_EQ(at(3, Role::ObjectRole).toUInt(), 6u);

    // A removed device the list does not hold is passed over.
    removed.clear();
    // Calls the list directly and leaves the archive alone. Device 5 has a row and loses it; the
    // empty pointer beside it matches none, so there is one removal and four rows become three.
    network->removeRemoteDevices({Archive::get<RemoteDevice>(5), Archive::ConstObjectPtr<RemoteDevice>()});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(network->rowCount(), 3);
    deactivate();
}

TEST_F(NetworkModelTest, AModifiedDeviceKeepsItsRowAndFollowsItsNewStation)
{
    QAbstractItemModelTester tester(network, QAbstractItemModelTester::FailureReportingMode::Fatal);
    activate();
    QSignalSpy changed(network, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(network, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(network, &QAbstractItemModel::rowsInserted);

    // A new name is announced once over the whole column, rows 0 to 3, with the display role
    // alone, instead of for the one row that changed.
    commitDevices([] { Archive::edit<RemoteDevice>(RACK)->setName(QStringLiteral("Rack A")); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});
    EXPECT_EQ(at(1, Qt::DisplayRole).toString(), QStringLiteral("Rack A"));

    // Linked to another station, the touch device shows that one's name, number and space.
    changed.clear();
    // This touches the device and not a station: from "Lobby", number 4 in space 1, to "Foyer",
    // number 6 in space 0. The row has to read everything again through the new id.
    commitDevices([] { Archive::edit<RemoteDevice>(LINK)->setPrimaryValue(1); });
    EXPECT_EQ(at(2, Role::StationRole).toUInt(), 1u);
    EXPECT_EQ(at(2, Qt::DisplayRole).toString(), QStringLiteral("Foyer"));
    EXPECT_EQ(at(2, Role::DeviceNumberRole), QVariant(uint(6)));
    EXPECT_EQ(at(2, Role::SpaceColourRole).value<QColor>(), engine->workspaceServices().spaceMetaData()->colour(0));
    // Two signals in a fixed order. The first covers row 2 with an empty role list, which in Qt
    // means that any role may have changed; the second is the same column-wide display change as
    // after the renaming.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2) << "the row itself, every role";
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2);
    EXPECT_TRUE(changed[0][2].value<QList<int>>().isEmpty());
    EXPECT_EQ(changed[1][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});

    // The hover mark names a station, not a device. After the move station 1 must light this row,
    // and station 0, which it ran before, must not.
    engine->canvasServices().itemUnderMouse()->setStation(1);
    EXPECT_TRUE(at(2, Role::HoveredRole).toBool()) << "hovered as the station it now runs";
    engine->canvasServices().itemUnderMouse()->setStation(0);
    EXPECT_FALSE(at(2, Role::HoveredRole).toBool());
    // Across both edits the row stays where it is. A removal and a new insertion would lose the
    // row's selection in a view.
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    deactivate();
}

TEST_F(NetworkModelTest, TheHoveredStationAndItsSpaceShowOnTheTouchDevice)
{
    activate();
    QSignalSpy changed(network, &QAbstractItemModel::dataChanged);
    engine->canvasServices().itemUnderMouse()->setStation(0);
    // Moving the mark gives one signal for the hover role, spread over all rows, so the model need
    // not work out which row was hovered before.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Role::HoveredRole});
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3) << "over the whole column";
    EXPECT_TRUE(at(2, Role::HoveredRole).toBool());
    // None of these rows runs station 0: one is the controller and two are devices without a
    // station.
    for (int row : {0, 1, 3})
        EXPECT_FALSE(at(row, Role::HoveredRole).toBool()) << row;

    const SpaceMetaData& spaces = *engine->workspaceServices().spaceMetaData();
    // Checked first, because two invalid colours compare equal and the next line would then pass
    // with no colour at all.
    ASSERT_TRUE(spaces.colour(1).isValid());
    EXPECT_EQ(at(2, Role::SpaceColourRole).value<QColor>(), spaces.colour(1));
    EXPECT_EQ(at(2, Role::SpaceOrderRole), QVariant(uint(spaces.order(1))));
    EXPECT_FALSE(at(1, Role::SpaceColourRole).isValid()) << "a device without station";
    EXPECT_FALSE(at(1, Role::SpaceOrderRole).isValid());

    changed.clear();
    // The signals are sent by hand with the space data unchanged, so what is tested is how the
    // list passes them on: a colour change names the colour role alone, an order change the order
    // role alone.
    emit engine->workspaceServices().spaceMetaData()->coloursChanged();
    emit engine->workspaceServices().spaceMetaData()->orderChanged();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Role::SpaceColourRole});
    EXPECT_EQ(changed[1][2].value<QList<int>>(), QList<int>{Role::SpaceOrderRole});
    engine->canvasServices().itemUnderMouse()->clear();
    deactivate();
}

TEST_F(NetworkModelTest, DiscoveryTellsSerialNumbersAndReachability)
{
    activate();
    QSignalSpy changed(network, &QAbstractItemModel::dataChanged);
    // Nothing known: the device found by its number is looked for by number, the others
    // are not listed.
    EXPECT_EQ(at(1, Role::ReachabilityRole), QVariant(0u));
    EXPECT_EQ(at(3, Role::ReachabilityRole), QVariant(0u));
    EXPECT_FALSE(at(0, Role::ReachabilityRole).isValid()) << "the controller is not a remote-device model";

    // RACK has no stored serial and is matched by its number 2. One node with that number is known
    // now, so the list can lend the row that node's serial.
    discoverDevice("KUVG4", QStringLiteral("G4-A"), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});
    EXPECT_EQ(at(1, Role::SerialNumberRole), QVariant(QStringLiteral("G4-A"))) << "the one node with its number";
    EXPECT_EQ(at(1, Role::ReachabilityRole), QVariant(1u));
    // For a device found by its number, reachability counts the nodes that answer to it. Of the
    // three nodes now known, G4-A and G4-B have number 2 and G4-C has 3, so the count is 2, and
    // the serial is withdrawn because it could be either.
    discoverDevice("KUVG4", QStringLiteral("G4-B"), 2);
    discoverDevice("KUVG4", QStringLiteral("G4-C"), 3);
    EXPECT_FALSE(at(1, Role::SerialNumberRole).isValid()) << "two nodes answer to number 2";
    EXPECT_EQ(at(1, Role::ReachabilityRole), QVariant(2u));

    // A device with a stored serial is the node of that key, heard at an address.
    discoverDevice("KUVD4", QStringLiteral("DALI7"), 7);
    EXPECT_EQ(at(3, Role::ReachabilityRole), QVariant(1));
    EXPECT_EQ(at(3, Role::SerialNumberRole), QVariant(QStringLiteral("DALI7")));

    // The controller reported by the remote site: online by its state or its connection.
    const struct
    {
        uint8_t state;
        uint32_t connection;
        int reachable;
    } reports[] = {{0, 2, 0}, {1, 2, 1}};
    // Both reports carry the same connection value, 2, so the step from 0 to 1 comes from the
    // state alone.
    for (const auto& report : reports) {
        // Drops the node added in the round before, so that the second report arrives as a new
        // one. The name is the first field of the record below; in the first round there is
        // nothing to drop.
        engine->deviceServices().nodeController()->onRemoteSiteNodeLost(QStringLiteral("site"));
        RemoteSiteNodeRecord record{QStringLiteral("site"), QStringLiteral("device"), QStringLiteral("Main"),
                                    report.state, report.connection};
        // The key has to equal the one in row 0, model 7 with serial "CTRL1", or the report would
        // belong to some other node. The 2 passed next to it is what the hardware variant role
        // gives back.
        engine->deviceServices().nodeController()->onRemoteSiteNodeAdded(NodeKey::ownModel(7, QStringLiteral("CTRL1")),
                                                                         2,
                                                        SoftwareVersion(), 0, record);
        EXPECT_EQ(at(0, Role::ReachabilityRole), QVariant(report.reachable)) << int(report.state);
        EXPECT_EQ(at(0, Role::HardwareVariantRole).toUInt(), 2u) << "known to the remote site";
    }
    deactivate();
}

// The engine's selection behind the network list's selection model.
class NetworkSelectionTest : public NetworkModelTest
{
protected:
    // Adds an open project and an empty selection to the base fixture, so these tests can select
    // straight away.
    void SetUp() override
    {
        NetworkModelTest::SetUp();
        activate();
        selection = engine->editingContext().selectionManager();
        selection->clearAll();
    }
    // Closes the project while the engine still exists; the base then destroys the engine. Tests
    // of this fixture therefore do not deactivate themselves.
    void TearDown() override
    {
        deactivate();
        NetworkModelTest::TearDown();
    }

    // Adds one range per row in the order given. The order is part of the input: {1, 0} and {0, 1}
    // hold the same rows, but the bridge takes the kind it meets last. The model must be the one
    // the bridge works on.
    QItemSelection rows(std::initializer_list<int> rowNumbers, const QAbstractItemModel* model) const
    {
        QItemSelection result;
        for (int row : rowNumbers)
            result.select(model->index(row, 0), model->index(row, 0));
        return result;
    }
    // Sorted, because selectedRows promises no order and the tests compare whole vectors.
    std::vector<int> selectedRows(const QItemSelectionModel& view) const
    {
        std::vector<int> result;
        for (const QModelIndex& index : view.selectedRows())
            result.push_back(index.row());
        std::sort(result.begin(), result.end());
        return result;
    }

    ZelvoSelectionManager* selection = nullptr;
};

TEST_F(NetworkSelectionTest, ARowSelectsItsControllerOrDeviceAndTheOtherKindGoes)
{
    OpenNetworkBridge bridge(*engine->deviceServices().networkModel(), *engine->editingContext().selectionManager(),
                             network);
    bridge.select(network->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(selection->isSelected(20, GATEWAY));
    // With INVALID_OBJECT in place of an id the question is about the array as a whole: no
    // controller may be selected.
    EXPECT_FALSE(selection->isSelected(19, Archive::INVALID_OBJECT));

    bridge.select(network->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(selection->isSelected(19, 0));
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));

    // Devices selected elsewhere: the rows follow; selecting the controller's row alone
    // without clearing still leaves only that row.
    selection->selectRemoteDevices([] {
        SelectionManager::Bits devices(40);
        devices.set(RACK);
        devices.set(GATEWAY);
        return devices;
    }(), SelectionManager::SelectExclusive);
    // The bridge was not called here. It follows the selection manager, so devices selected
    // anywhere else in the program show up as rows 1 and 3.
    EXPECT_EQ(selectedRows(bridge), (std::vector<int>{1, 3}));
    // The flags ask to add to the selection, which would leave rows 0, 1 and 3. Controllers and
    // devices cannot be selected together, so the bridge clears the devices first.
    bridge.select(rows({0}, network), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(selection->isSelected(19, 0));
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));
    EXPECT_EQ(selectedRows(bridge), std::vector<int>{0}) << "the clear flag was added";

    // Of one selection holding both kinds, the kind collected last is taken.
    selection->clearAll();
    // Row 1 is a device and row 0 the controller, collected in that order, so the controller wins.
    // The device must leave the pending set, the manager and the shown rows alike, or the view
    // would differ from the real selection.
    bridge.select(rows({1, 0}, network), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(bridge.pendingControllers().test(0));
    EXPECT_TRUE(bridge.pendingRemoteDevices().none());
    EXPECT_TRUE(selection->isSelected(19, 0));
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));
    EXPECT_EQ(selectedRows(bridge), std::vector<int>{0}) << "the dropped device's row is not shown selected";
    // The same mix the other way round: the controller is collected first and device GATEWAY last,
    // so the device is kept.
    bridge.select(rows({0, 3}, network), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(bridge.pendingControllers().none());
    EXPECT_TRUE(selection->isSelected(20, GATEWAY));
    EXPECT_FALSE(selection->isSelected(19, Archive::INVALID_OBJECT));
    EXPECT_EQ(selectedRows(bridge), std::vector<int>{3}) << "the controller was selected: cleared first";

    // Clearing the bridge empties the engine's selection too, not just the rows shown in the view.
    bridge.clear();
    EXPECT_FALSE(selection->isSelected(19, Archive::INVALID_OBJECT));
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));
}

TEST_F(NetworkSelectionTest, ATouchDeviceAfterPlainDevicesClearsTheView)
{
    OpenNetworkBridge bridge(*engine->deviceServices().networkModel(), *engine->editingContext().selectionManager(),
                             network);
    // RACK runs no station, so selecting it leaves the station array empty. That is the starting
    // point for seeing the station arrive below.
    bridge.select(rows({1}, network), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_FALSE(selection->isSelected(50, Archive::INVALID_OBJECT));
    // The touch device brings its station in, and the plain device goes.
    bridge.select(rows({2}, network), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The flags again ask only to add, but LINK runs station 0 and the two are selected together.
    // The earlier plain device does not stay beside them, so row 2 is left alone.
    EXPECT_TRUE(selection->isSelected(50, 0));
    EXPECT_TRUE(selection->isSelected(20, LINK));
    EXPECT_FALSE(selection->isSelected(20, RACK));
    EXPECT_EQ(selectedRows(bridge), std::vector<int>{2});

    // An empty selection clears both kinds.
    bridge.select(QItemSelection(), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));
    EXPECT_FALSE(selection->isSelected(50, Archive::INVALID_OBJECT));
}

TEST_F(NetworkSelectionTest, ClicksInTheListSelectOneKindAtATime)
{
    QListView view;
    view.setModel(network);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view is the parent and deletes the bridge. That is needed because setSelectionModel does
    // not take ownership.
    auto* bridge =
        new NetworkSelectionModelBridge(*engine->deviceServices().networkModel(),
                                        *engine->editingContext().selectionManager(), network, &view);
    view.setSelectionModel(bridge);
    view.resize(240, 200);
    view.show();
    // The clicks below are aimed at the rows' rectangles, which are dependable once the window is
    // on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Sends the click to the viewport, as item rectangles are given in its coordinates, and aims
    // at the middle of the row.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.visualRect(network->index(row, 0)).center());
    };

    click(1, Qt::NoModifier);
    // With Control held the view adds to the selection, and since both rows are devices the bridge
    // lets them stand together.
    click(3, Qt::ControlModifier);
    EXPECT_TRUE(selection->isSelected(20, RACK));
    EXPECT_TRUE(selection->isSelected(20, GATEWAY));
    EXPECT_EQ(selectedRows(*bridge), (std::vector<int>{1, 3}));

    // The same gesture on the controller's row would normally keep rows 1 and 3. The other kind is
    // cleared instead, in the manager and in the view.
    click(0, Qt::ControlModifier);
    EXPECT_TRUE(selection->isSelected(19, 0));
    EXPECT_FALSE(selection->isSelected(20, Archive::INVALID_OBJECT));
    EXPECT_EQ(selectedRows(*bridge), std::vector<int>{0}) << "the devices' rows went with them";
}

TEST_F(NetworkSelectionTest, ThroughAProxyTheRowsAreMappedOnce)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(network);
    proxy.sort(0, Qt::DescendingOrder);
    OpenNetworkBridge bridge(*engine->deviceServices().networkModel(), *engine->editingContext().selectionManager(),
                             &proxy);
    // The bridge finds the row in the network list and maps it to the proxy, so the index must
    // name the proxy as its model. An index of the list itself would be foreign to a view on the
    // proxy.
    const QModelIndex gateway = bridge.indexForObject(20, GATEWAY);
    ASSERT_TRUE(gateway.isValid());
    EXPECT_EQ(gateway.model(), &proxy);
    EXPECT_EQ(gateway.data().toString(), QStringLiteral("Gateway"));

    // From the manager to the rows: the controller's row has to be mapped into the proxy once on
    // its way to the view.
    selection->selectController(0, SelectionManager::SelectExclusive);
    const QModelIndexList selected = bridge.selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].data().toString(), QStringLiteral("Vantix Control"));

    // And back again: the index belongs to the proxy and must be mapped to the network's row
    // before the device id can be read from it.
    bridge.select(gateway, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(selection->isSelected(20, GATEWAY));

    // A proxy over another model has none of the network's rows.
    QSortFilterProxyModel other;
    // This proxy has no source, so there is nothing to map to. The bridge must answer with an
    // invalid index and not with one from a model its view does not show.
    OpenNetworkBridge stranger(*engine->deviceServices().networkModel(), *engine->editingContext().selectionManager(),
                               &other);
    EXPECT_FALSE(stranger.indexForObject(20, GATEWAY).isValid());
}

} // namespace network_model_test
