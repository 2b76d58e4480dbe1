/*
 * Tests the name property over selections of remote devices and stations: when it shows one name,
 * when it becomes a placeholder, and how a write becomes a single undo step across two arrays.
 * Tests add objects in committed edits, select them by id, then read the model's value and flags
 * or write through setValue. The model hears of a new selection through a Qt connection and of
 * commits through one transponder for each array. An object without a name of its own takes part
 * with a generated one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QUndoStack>

#include "command_test_support.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helper_context_test_support.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/remote_device.h"
#include "property_models/device_name_property_model.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "stations/touch_station.h"

namespace device_name_property_model_test {
namespace {

using Model = DeviceNamePropertyModel;
// Tests compare the flags with this value as a whole integer, so an unexpected Placeholder bit
// fails them just as a missing bit does.
constexpr int SHOWN = AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible;

// The model over an editing context without an engine, told of the selection and of the
// commits of the two arrays as the engine's fan-out tells it.
class DeviceNamePropertyModelTest : public ::testing::Test
{
protected:
    DeviceNamePropertyModelTest()
    {
        inContext([] { UsageTracker::getOrCreateAll(); });
        // The model is also the connection's context object, so Qt drops the connection when the
        // model is destroyed.
        QObject::connect(&editing.selectionManager, &ZelvoSelectionManager::selectionChanged, &deviceName,
                         [this](const IdChangeSet& deselected, const IdChangeSet& selected) {
                             deviceName.onSelectionChanged(deselected, selected);
                         });
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            RemoteDevice::ARRAY_ID,
            [this](const Archive::ArrayChangeSignal&) { deviceName.onRemoteDevicesChanged(); }));
        arrays.push_back(std::make_unique<Archive::ArrayTransponder>(
            Station::ARRAY_ID, [this](const Archive::ArrayChangeSignal&) { deviceName.onStationsChanged(); }));
    }

    template <class Function>
    static void inContext(Function&& function)
    {
        command_test::commitEditWithUsage(std::forward<Function>(function));
    }

    Model& model() { return deviceName; }
    ZelvoSelectionManager& selection() { return editing.selectionManager; }
    QUndoStack& stack() { return *editing.undoManager.baseStack(); }

    // The id starts as INVALID_OBJECT and is passed into the add; tests select and look up the
    // object by what comes back. T picks the array, and a TouchStation added here is later found
    // under Station::ARRAY_ID.
    template <class T>
    Archive::ObjectId add(T* object)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
            Archive::add(Archive::arrayOf<T>(), id, handle);
        });
        return id;
    }
    Archive::ObjectId addDevice(uint8_t type, uint8_t number, const QString& name = {})
    {
        auto* device = new RemoteDevice(RDKey(type, number));
        device->setName(name);
        return add(device);
    }

    void select(Archive::ArrayId array, std::initializer_list<Archive::ObjectId> ids)
    {
        SelectionManager::Bits bits(selection().selectionOfKind(array));
        for (const Archive::ObjectId id : ids)
            bits.set(id);
        selection().select(array, bits, SelectionManager::SelectExclusive);
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    helper_context_test::EditingContextFixture editing;
    // Built from the editing fixture, so it must stay declared below it.
    Model deviceName{editing.editing};
    // Declared last and so destroyed first: the callbacks call into deviceName, which must still
    // exist while they can run.
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> arrays;
};

TEST_F(DeviceNamePropertyModelTest, GeneratedNamesThatDifferAreAPlaceholder)
{
    const Archive::ObjectId one = addDevice('r', 1);
    const Archive::ObjectId two = addDevice('r', 2);
    select(RemoteDevice::ARRAY_ID, {one});
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Remote DMX 1"));
    // Neither device has a name of its own and their generated names differ, so there is no single
    // value to show.
    select(RemoteDevice::ARRAY_ID, {one, two});
    EXPECT_FALSE(model().value(Model::Name).isValid());
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN | AbstractPropertyModel::Placeholder);
    EXPECT_FALSE(model().setValue(Model::Name, QString())) << "an empty name over names that differ";
    // Neither the refused write nor the commits that added the devices put anything on this stack.
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(model().propertyIds(), QList<int>{0});
    // Property 0 is the one id listed, so id 1 must give no value and refuse writes.
    EXPECT_FALSE(model().value(1).isValid());
    EXPECT_FALSE(model().setValue(1, QStringLiteral("x")));
}

TEST_F(DeviceNamePropertyModelTest, RenamesDevicesAndStationsInOneCommandAndClearsACommonName)
{
    const Archive::ObjectId rack = addDevice('r', 1, QStringLiteral("Rack"));
    auto* touch = new TouchStation();
    // The station keeps its name inside userObjectId, unlike the device, yet the two must count as
    // one common name.
    touch->userObjectId = UserObjectId(3, QStringLiteral("Rack"));
    const Archive::ObjectId station = add<TouchStation>(touch);
    selection().lock();
    select(RemoteDevice::ARRAY_ID, {rack});
    select(Station::ARRAY_ID, {station});
    selection().unlock();
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Rack"));
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN);

    ASSERT_TRUE(model().setValue(Model::Name, QStringLiteral("Stage left")));
    // Two objects in two arrays changed, and one undo step covers both.
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(Archive::get<RemoteDevice>(rack)->name(), QStringLiteral("Stage left"));
    EXPECT_EQ(Archive::get<Station>(station)->userObjectId.name(), QStringLiteral("Stage left"));
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Stage left")) << "follows the commits";

    // Both names now read "Stage left", so an empty name is accepted here although it is refused
    // over names that differ. Each object then falls back to its generated name.
    ASSERT_TRUE(model().setValue(Model::Name, QString())) << "a common name may be cleared";
    EXPECT_TRUE(Archive::get<RemoteDevice>(rack)->name().isEmpty());
    EXPECT_FALSE(model().value(Model::Name).isValid()) << "the generated names differ";
    EXPECT_TRUE(model().flags(Model::Name) & AbstractPropertyModel::Placeholder);
}

TEST_F(DeviceNamePropertyModelTest, AStationLinkShowingAStationTakesNoPart)
{
    auto* link = new RemoteDevice(RDKey('o', 1));
    link->setName(QStringLiteral("Link"));
    // Both links have type 'o'; this value is what sets the linked one apart from the free one,
    // and 0 already counts as showing a station.
    link->setPrimaryValue(0);
    const Archive::ObjectId linked = add(link);
    const Archive::ObjectId free = addDevice('o', 2, QStringLiteral("Spare"));
    select(RemoteDevice::ARRAY_ID, {linked, free});
    // If the linked device took part, "Link" and "Spare" would differ and the value would be
    // invalid.
    EXPECT_EQ(model().value(Model::Name).toString(), QStringLiteral("Spare"));
    select(RemoteDevice::ARRAY_ID, {linked});
    EXPECT_FALSE(model().value(Model::Name).isValid());
    // With no object taking part there is no value, but no Placeholder flag either: an empty set
    // is not treated as names that differ.
    EXPECT_EQ(int(model().flags(Model::Name)), SHOWN);
}

} // namespace
} // namespace device_name_property_model_test
