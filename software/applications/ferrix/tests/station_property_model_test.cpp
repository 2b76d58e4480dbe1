/*
 * Checks how the station property model reads, limits and edits the selected stations, and how the
 * property widget on top of it behaves. A test adds stations with linked remote devices to the
 * archive, selects them, and then looks at values, flags and actions. Changes to the two arrays
 * are forwarded to the models, so an edit comes back to the model by the same route as a change
 * made elsewhere. Network state is supplied by filling in a node's info and emitting the
 * controller's signals by hand. Edits are verified in the archived stations and, for the widget,
 * by the number of commands on the undo stack.
 */
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtWidgets/QComboBox>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "appengine/zelvo_length_strategy.h"
#include "output/remote_device.h"
#include "property_model_test_support.h"
#include "property_models/station_property_model.h"
#include "review_pictures.h"
#include "widgets/zelvo_progressive_disclosure_button.h"
#include "widgets/properties/station_property_widget.h"
#include "ru_dev/operations/space_operations.h"
#include "stations/touch_station.h"

namespace station_property_model_test {
namespace {

using Model = StationPropertyModel;
// The two flags are independent. Visible alone is a field that is shown but cannot be edited, and
// Enabled alone is a hidden one; the tests compare whole values to tell these apart.
constexpr int SHOWN = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;
constexpr int VISIBLE = AbstractPropertyModel::Visible;

class StationPropertyModelTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        // Both arrays are watched because the model's state depends on both: values come from
        // stations, while the actions also depend on the selected remote devices.
        for (const Archive::ArrayId array : {RemoteDevice::ARRAY_ID, Station::ARRAY_ID}) {
            arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
                array, [this](const Archive::ArrayChangeSignal& signal) { models().onArrayChanged(signal); }));
        }
        inContext([this] {
            // The spaces have equal outlines but different positions, and their ids differ, which
            // is what the tests on mixed spaces need.
            spaceA = PellixOperations::createSpace({}, QPolygonF(QRectF(0, 0, 1000, 1000)), -1);
            spaceB = PellixOperations::createSpace(QPointF(2000, 0), QPolygonF(QRectF(0, 0, 1000, 1000)), -1);
        });
    }

    Model& model() { return *models().stationPropertyModel(); }
    ZelvoSelectionManager& selection() { return *engine.editingContext().selectionManager(); }
    NodeController& nodes() { return *engine.deviceServices().nodeController(); }

    // A touch panel (or the mobile app), with a station link device of its own whose
    // serial names it on the network.
    Archive::ObjectId addStation(int32_t space, QPointF at, uint8_t modelClass = StationModel::TouchScreen,
                                 bool followsDevice = false, Touch::Orientation orientation = Touch::Landscape)
    {
        // The id is filled in when the station is added to the archive. The link device is built
        // from it, so the station has to go in first.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto* station = new TouchStation();
            station->model.modelClass = modelClass;
            station->location = SpaceLocation(Archive::ObjectId(space), at);
            station->simulationFollowsDevice = followsDevice;
            station->simulationOrientation = orientation;
            auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(station);
            Archive::add(Station::ARRAY_ID, id, handle);
            // The id is part of the key, the primary value and the serial number, which keeps the
            // links of several stations apart. For id 3 the key gets 23 and the serial becomes
            // LINK3.
            auto* link = new RemoteDevice(RDKey('o', uint8_t(20 + id)));
            link->setPrimaryValue(id);
            link->setSerialNumber(serialOf(id));
            auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(link);
            Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
            Archive::add(RemoteDevice::ARRAY_ID, deviceId, device);
            // The tracker is updated after both objects are in the archive. The device lookups by
            // station id in these tests go through it.
            UsageTracker::updateRemoteDevice(*device);
        });
        return id;
    }
    static QString serialOf(Archive::ObjectId station) { return QStringLiteral("LINK%1").arg(station); }
    // Built from the same serial as the link device, so a node reported under this key belongs to
    // that station.
    static NodeKey keyOf(Archive::ObjectId station) { return NodeKey::ownModel('o', serialOf(station)); }

    // The device of the station as the network reports it: online at an address with the
    // orientation it shows, or heard of but without an address.
    void report(Archive::ObjectId station, bool online, Touch::Orientation orientation = Touch::Portrait)
    {
        const NodeKey key = keyOf(station);
        // A node is introduced once; later reports replace the info of the existing entry.
        if (!nodes().isNodeKnown(key))
            nodes().onRemoteSiteNodeAdded(key, 0, SoftwareVersion(), 0, RemoteSiteNodeRecord{});
        NodeInfo info;
        info.model = key.type();
        // Having a sender address is what makes the device online here. Without one the node is
        // known but still counts as offline.
        if (online)
            info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        info.deviceSettings.orientation = orientation;
        // The info is replaced as a whole, so an offline report also wipes the address left by an
        // earlier online one. The signal follows the assignment, so a listener that reads the
        // entry finds the new state.
        nodes().entry(key)->info() = info;
        emit nodes().nodeConfigChanged(key);
    }

    // The stations with their devices, as a click on the plan selects them; a hidden
    // action reports itself disabled, and the actions show only with the devices.
    void selectWithDevices(std::initializer_list<Archive::ObjectId> stations)
    {
        // The selection stays locked until both kinds are set. An early return added between here
        // and unlock() would leave it locked.
        selection().lock();
        select(stations);
        SelectionManager::Bits devices(selection().selectionOfKind(RemoteDevice::ARRAY_ID));
        // Devices are numbered in their own array, so a station's id cannot be used as the
        // device's bit and has to be looked up.
        for (const Archive::ObjectId id : stations)
            devices.set(size_t(UsageTracker::remoteDeviceOfStation(int32_t(id))));
        selection().select(RemoteDevice::ARRAY_ID, devices, SelectionManager::SelectExclusive);
        selection().unlock();
    }

    // Selects stations without their devices, which keeps the actions hidden. An empty list clears
    // the station selection.
    void select(std::initializer_list<Archive::ObjectId> stations)
    {
        SelectionManager::Bits bits(selection().selectionOfKind(Station::ARRAY_ID));
        for (const Archive::ObjectId id : stations)
            bits.set(id);
        selection().select(Station::ARRAY_ID, bits, SelectionManager::SelectExclusive);
    }

    int32_t spaceA = -1;
    int32_t spaceB = -1;
};

TEST_F(StationPropertyModelTest, NothingSelected)
{
    // Selecting a station first makes this a test of going back to nothing, not just of the
    // model's initial state.
    select({addStation(spaceA, {100, 200})});
    select({});
    EXPECT_EQ(model().value(Model::SelectionCount).toUInt(), 0u);
    for (const int id : {Model::EditInterfaceAction, Model::PreviewInterfaceAction}) {
        EXPECT_FALSE(model().action(id)->isEnabled()) << id;
        EXPECT_TRUE(model().action(id)->isVisible()) << id << ": no remote device is selected either";
    }
    // The ids have gaps at 1 and 5, and code that walks them must not assume a continuous range.
    // Id 2 is a listed property but has no action behind it.
    EXPECT_EQ(model().propertyIds(), (QList<int>{0, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(model().action(2), nullptr);
    EXPECT_EQ(model().action(Model::EditInterfaceAction)->text(), QStringLiteral("Edit interface..."));
}

TEST_F(StationPropertyModelTest, MixedClassesAndSpacesLimitTheEditors)
{
    const Archive::ObjectId panel = addStation(spaceA, {100, 200});
    const Archive::ObjectId phone = addStation(spaceA, {300, 200}, StationModel::MobileTouchApplication);
    const Archive::ObjectId far = addStation(spaceB, {100, 200});
    selectWithDevices({panel});
    EXPECT_EQ(int(model().flags(Model::AllowsMobilePairing)), SHOWN);
    EXPECT_EQ(model().value(Model::X).toDouble(), 100.0);
    EXPECT_TRUE(model().action(Model::EditInterfaceAction)->isEnabled());
    EXPECT_TRUE(model().action(Model::PreviewInterfaceAction)->isEnabled());

    // The stations differ in class and x (100 and 300) but share y (200). A value on which they
    // disagree reads as invalid, while the common y is still given.
    selectWithDevices({panel, phone});
    EXPECT_TRUE(model().action(Model::EditInterfaceAction)->isEnabled()) << "one space";
    EXPECT_FALSE(model().value(Model::ModelClass).isValid());
    EXPECT_EQ(int(model().flags(Model::AllowsMobilePairing)), int(AbstractPropertyModel::Enabled)) << "hidden";
    EXPECT_FALSE(model().value(Model::X).isValid());
    EXPECT_EQ(model().value(Model::Y).toDouble(), 200.0);
    // A mixed value can still be edited: writing x would set it for both stations.
    EXPECT_EQ(int(model().flags(Model::X)), SHOWN);
    EXPECT_FALSE(model().action(Model::PreviewInterfaceAction)->isEnabled());

    // With two spaces the position fields become read-only, even though both stations have x 100
    // and y 200. The edit action stays visible because both devices are selected, but it is
    // disabled.
    selectWithDevices({panel, far});
    EXPECT_TRUE(model().action(Model::EditInterfaceAction)->isVisible());
    EXPECT_FALSE(model().value(Model::Space).isValid());
    EXPECT_EQ(int(model().flags(Model::X)), VISIBLE);
    EXPECT_EQ(int(model().flags(Model::Y)), VISIBLE);
    EXPECT_FALSE(model().action(Model::EditInterfaceAction)->isEnabled());
    EXPECT_EQ(model().value(Model::SelectionCount).toUInt(), 2u);
}

TEST_F(StationPropertyModelTest, EditsAreOneCommandEach)
{
    const Archive::ObjectId a = addStation(spaceA, {100, 200});
    const Archive::ObjectId b = addStation(spaceA, {300, 400});
    // No devices are selected here; editing values does not need them.
    select({a, b});
    // An absolute value goes to each selected station and leaves the other coordinate alone, so y
    // stays 200 and 400.
    ASSERT_TRUE(model().setValue(Model::X, 500.0));
    EXPECT_EQ(Archive::get<Station>(a)->location.position, QPointF(500, 200));
    EXPECT_EQ(Archive::get<Station>(b)->location.position, QPointF(500, 400));
    EXPECT_EQ(model().value(Model::X).toDouble(), 500.0);
    // An offset is applied to each station's own value: 400 becomes 410 for the second one. A
    // space id is no quantity, so offsetting it is refused.
    ASSERT_TRUE(model().offsetValue(Model::Y, 10.0));
    EXPECT_EQ(Archive::get<Station>(b)->location.position, QPointF(500, 410));
    EXPECT_FALSE(model().offsetValue(Model::Space, 1));

    ASSERT_TRUE(model().setValue(Model::AllowsMobilePairing, false));
    EXPECT_FALSE(Archive::get<TouchStation>(a)->allowsMobilePairing);
    // Setting a value that the stations already have returns false, so callers cannot read false
    // as an error alone.
    EXPECT_FALSE(model().setValue(Model::AllowsMobilePairing, false)) << "nothing to change";
    ASSERT_TRUE(model().setValue(Model::SimulationOrientation, uint(Touch::Portrait)));
    EXPECT_EQ(Archive::get<TouchStation>(b)->simulationOrientation, Touch::Portrait);
    EXPECT_EQ(model().value(Model::SimulationOrientation).value<Touch::Orientation>(), Touch::Portrait);
    ASSERT_TRUE(model().setValue(Model::UsesDeviceOrientation, true));
    EXPECT_TRUE(Archive::get<TouchStation>(a)->simulationFollowsDevice);
    // The canvas size can be read through the model but not set through it.
    EXPECT_FALSE(model().setValue(Model::CanvasSize, QSize(1, 1)));

    ASSERT_TRUE(model().setValue(Model::Space, uint(spaceB)));
    EXPECT_EQ(Archive::get<Station>(a)->location.spaceId, Archive::ObjectId(spaceB));
    EXPECT_EQ(model().value(Model::Space).toUInt(), uint(spaceB));
}

TEST_F(StationPropertyModelTest, TheSimulatedOrientationFollowsAnOnlineDevice)
{
    const Archive::ObjectId a = addStation(spaceA, {100, 200}, StationModel::TouchScreen, true, Touch::Landscape);
    const Archive::ObjectId b = addStation(spaceA, {300, 200}, StationModel::TouchScreen, true, Touch::Landscape);
    // Index 0 is a real device, so code that took zero for "no device" would fail in this test.
    ASSERT_EQ(UsageTracker::remoteDeviceOfStation(int32_t(a)), 0);
    select({a});
    EXPECT_EQ(model().value(Model::SimulationOrientation).value<Touch::Orientation>(), Touch::Landscape)
        << "the device is offline";
    EXPECT_EQ(int(model().flags(Model::SimulationOrientation)), SHOWN);

    // The station stores Landscape and its device reports Portrait. Once online, the reported
    // value is shown and the field can no longer be edited.
    report(a, true, Touch::Portrait);
    EXPECT_EQ(model().value(Model::SimulationOrientation).value<Touch::Orientation>(), Touch::Portrait);
    EXPECT_EQ(int(model().flags(Model::SimulationOrientation)), VISIBLE) << "the device decides";

    // The second station follows its device too, but with no address its stored Landscape applies.
    // Against the Portrait of the first the value is mixed, and one online device is enough to
    // keep the field read-only.
    report(b, false);
    select({a, b});
    EXPECT_FALSE(model().value(Model::SimulationOrientation).isValid()) << "one online, one offline";
    EXPECT_EQ(int(model().flags(Model::SimulationOrientation)), VISIBLE);

    select({a});
    // The address is removed before the loss is announced, so whoever reacts to nodeLost already
    // finds the device offline.
    report(a, false);
    emit nodes().nodeLost(keyOf(a));
    EXPECT_EQ(model().value(Model::SimulationOrientation).value<Touch::Orientation>(), Touch::Landscape);
    EXPECT_EQ(int(model().flags(Model::SimulationOrientation)), SHOWN) << "editable again";
}

// The station page's Orientation box went off without a word while a panel's device, online,
// reported its own orientation. It says why, and says nothing once the device goes offline.
TEST_F(StationPropertyModelTest, TheOrientationBoxSaysWhyItIsOffWhileTheDeviceDecides)
{
    const Archive::ObjectId a = addStation(spaceA, {100, 200}, StationModel::TouchScreen, true, Touch::Landscape);
    select({a});
    StationPropertyWidget panel(engine.workspaceServices());
    panel.disclosure()->setChecked(true);
    // The size is taken after the disclosure is opened, so the hint covers the opened section.
    // expandedTo() takes the larger of each dimension: a hint of 250 by 400 would give 320 by 400.
    panel.resize(panel.sizeHint().expandedTo(QSize(320, 0)));
    panel.show();
    QComboBox* orientation = panel.orientationBox();
    ASSERT_TRUE(orientation->isEnabled()) << "the device is offline";
    EXPECT_EQ(orientation->toolTip(), QString());

    // The selection is not touched again, so the box has to change from the network signal alone
    // while the widget is open.
    report(a, true, Touch::Portrait);
    EXPECT_FALSE(orientation->isEnabled());
    EXPECT_EQ(orientation->toolTip(), QStringLiteral("The panel's device is online and reports its orientation: "
                                                     "turn off \"Use physical orientation\" to choose one here."));
    korvel::test::saveReviewPicture(&panel, QStringLiteral("station_orientation_off"));

    report(a, false);
    emit nodes().nodeLost(keyOf(a));
    EXPECT_TRUE(orientation->isEnabled());
    EXPECT_EQ(orientation->toolTip(), QString());
}

TEST_F(StationPropertyModelTest, ActionsHideUnlessEveryStationComesWithItsDevice)
{
    const Archive::ObjectId a = addStation(spaceA, {100, 200});
    select({a});
    EXPECT_FALSE(model().action(Model::EditInterfaceAction)->isVisible()) << "one station, no device";
    // Select adds to the selection, where SelectExclusive is used elsewhere to replace it. Device
    // 0 belongs to the first station added, so now each selected station has its device.
    selection().selectObject(RemoteDevice::ARRAY_ID, 0, SelectionManager::Select);
    EXPECT_TRUE(model().action(Model::EditInterfaceAction)->isVisible());
    EXPECT_TRUE(model().action(Model::PreviewInterfaceAction)->isVisible());

    std::vector<int32_t> previewed;
    model().setInterfacePreview([&](int32_t station) { previewed.push_back(station); });
    // trigger() does nothing on a disabled action, so the recorded id also proves that the action
    // was enabled for one station with its device.
    model().action(Model::PreviewInterfaceAction)->trigger();
    EXPECT_EQ(previewed, std::vector<int32_t>{int32_t(a)});
}

// "Edit interface..." hands the editor installed for it every selected station, and nothing else.
TEST_F(StationPropertyModelTest, EditInterfaceHandsTheEditorTheSelectedStations)
{
    const Archive::ObjectId panel = addStation(spaceA, {100, 200});
    // This station is left unselected and is added between the other two, so passing on a range of
    // ids instead of the exact selection would show up.
    addStation(spaceA, {200, 200});
    const Archive::ObjectId phone = addStation(spaceA, {300, 200}, StationModel::MobileTouchApplication);
    // The devices are needed here, since a hidden action reports itself disabled and triggering it
    // would not reach the editor.
    selectWithDevices({panel, phone});
    std::vector<size_t> edited;
    model().setInterfaceEditor([&edited](const bitvector& stations) {
        // The set bits are visited in ascending order until npos, so the expected list is in id
        // order, not in the order of selection.
        for (size_t id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id))
            edited.push_back(id);
    });
    model().action(Model::EditInterfaceAction)->trigger();
    EXPECT_EQ(edited, (std::vector<size_t>{size_t(panel), size_t(phone)}));
}

TEST_F(StationPropertyModelTest, ThePanelHandsRoundedPositionsToTheModelAndShowsWhatTheModelKeeps)
{
    const Archive::ObjectId a = addStation(spaceA, {100, 200});
    select({a});
    // Whole millimetres on screen, so what the box shows is what the model keeps.
    engine.workspaceServices().lengthStrategy()->setUnit(Korvel::LengthUnit::Millimeters);
    StationPropertyWidget panel(engine.workspaceServices());
    panel.ensurePolished();
    LengthSpinBox* x = panel.xBox();
    EXPECT_EQ(x->value(), 100);
    const QSize canvas = model().value(Model::CanvasSize).toSize();
    // The limits are compared when the model offers a canvas size; an invalid one leaves nothing
    // to compare with.
    if (canvas.isValid()) {
        EXPECT_EQ(x->maximum(), canvas.width());
        EXPECT_EQ(panel.yBox()->maximum(), canvas.height());
    }

    // Counts are taken relative to this point, as the stack may already hold commands from setting
    // up the stations.
    const int before = stack().count();
    // Typing 12.6 stores 13 and adds one command. Typing 13.2 also rounds to 13, which is already
    // stored, so the count stays at one and the box must drop 13.2 for 13.
    const struct
    {
        double typed;
        double stored;
        int commands;
    } rows[] = {
        {12.6, 13, 1},   // rounded to whole millimetres
        {13.2, 13, 0},   // the same place: refused, and the box shows the model's value again
    };
    int commands = 0;
    for (const auto& row : rows) {
        // The value is set silently and the signal emitted by hand, so the widget's handler runs
        // once with exactly the typed number.
        x->setValueSilently(row.typed);
        emit x->valueChanged(row.typed);
        commands += row.commands;
        EXPECT_EQ(Archive::get<Station>(a)->location.position.x(), row.stored) << row.typed;
        EXPECT_EQ(x->value(), row.stored) << row.typed;
        EXPECT_EQ(stack().count(), before + commands) << row.typed;
    }

    // The orientation list asks the model even for the item already shown.
    QComboBox* orientation = panel.orientationBox();
    ASSERT_EQ(orientation->currentData().value<Touch::Orientation>(), Touch::Landscape);
    EXPECT_EQ(orientation->itemText(0), QStringLiteral("Landscape"));
    EXPECT_EQ(orientation->itemText(1), QStringLiteral("Portrait"));
    // activated() stands for a user's choice and is emitted even when the current item is picked
    // again. Item 0 is the stored Landscape, so the model refuses it, while item 1 adds one
    // command.
    emit orientation->activated(0);
    EXPECT_EQ(stack().count(), before + commands) << "nothing to change";
    emit orientation->activated(1);
    EXPECT_EQ(stack().count(), before + commands + 1);
    EXPECT_EQ(Archive::get<TouchStation>(a)->simulationOrientation, Touch::Portrait);
}

} // namespace
} // namespace station_property_model_test
