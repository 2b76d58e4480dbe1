// Every row of the output-kind table through every reader of it: the protocol names, the
// channel counts, the typed-list validators, the descriptions and numbers, the patch
// views' names, the universe model and the usage index. A new protocol is one row (and
// one driver, which the engine's compile-time check holds to the table); a reader that
// leaves a row out fails here. The outputs helper's pages are walked row by row by its
// GUI test.
#include <gtest/gtest.h>

#include <QtCore/QVariant>

#include "appengine/universe_name_cache.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "naming/object_names.h"
#include "output/controller.h"
#include "output/kinet_power_supply.h"
#include "output/remote_device.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/models/universe_model.h"
#include "scratch_project_database.h"

namespace output_kinds_test {

using appengine_test::store;

constexpr uint32_t SUPPLY_ADDRESS = 0x0A000007; // 10.0.0.7
constexpr Archive::ObjectId SUPPLY = 2;
constexpr Archive::ObjectId KUV_DEVICE = 3;
constexpr Archive::ObjectId WYK_NODE = 4;
constexpr Archive::ObjectId DALI_INTERFACE = 5;
constexpr uint16_t PORT = 1;

// The address a universe of the row's kind has in the project below: numbered kinds use
// number 3; the others name the object that carries them.
UniverseAddress addressFor(const OutputKind& row)
{
    switch (row.keyRule) {
    case UniverseKeyRule::Number: return UniverseAddress(row.kind, 3);
    case UniverseKeyRule::SupplyPort: return UniverseAddress(row.kind, SUPPLY, PORT);
    case UniverseKeyRule::Device: return UniverseAddress(row.kind, KUV_DEVICE);
    case UniverseKeyRule::DevicePort: return UniverseAddress(row.kind, WYK_NODE, PORT);
    case UniverseKeyRule::DaliInterface: return UniverseAddress(row.kind, DALI_INTERFACE);
    }
    return {};
}

// Universe id i + 1 holds a universe of row i.
Archive::ObjectId universeOf(size_t row)
{
    return Archive::ObjectId(row + 1);
}

std::string rowName(const OutputKind& row)
{
    return std::string(row.name) + " (" + std::to_string(row.kind) + ")";
}

TEST(OutputKindsTest, EveryKindIsNamedSizedAndTypedAsItsRowSays)
{
    for (const OutputKind& row : OUTPUT_KINDS) {
        SCOPED_TRACE(rowName(row));
        EXPECT_EQ(ObjectNames::outputProtocolName(row.kind), QString::fromLatin1(row.name));
        EXPECT_EQ(UniverseAddress(row.kind, 0).channelCount(), row.channelCount);
        EXPECT_EQ(outputKind(row.kind), &row);
        const QString validator = ObjectNames::rangeListValidator(row.kind);
        if (row.numberPattern)
            EXPECT_TRUE(validator.contains(QString::fromLatin1(row.numberPattern)));
        else
            EXPECT_EQ(validator, QStringLiteral("*"));
    }
}

// One universe of every kind on the project's controller, with the objects that carry
// them: a KiNET power supply, a KUV DMX device, a WYK node and a DALI interface.
class OutputKindsProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store(0, new Controller());
        auto* supply = new KinetPowerSupply();
        UserObjectId number;
        number.setNumber(2);
        number.setName(QStringLiteral("Supply"));
        supply->setUserObjectId(number);
        supply->setIpAddress(SUPPLY_ADDRESS);
        store(SUPPLY, supply);
        store(KUV_DEVICE, new RemoteDevice(RDKey('e', 1)));
        store(WYK_NODE, new RemoteDevice(RDKey('r', 2)));
        store(DALI_INTERFACE, new DaliInterface());
        for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i)
            store(universeOf(i), new Universe(0, addressFor(OUTPUT_KINDS[i])));
        Archive::EditContext context;
        UsageTracker::activateProject();
        context.commit();
        names.rebuild();
        universes.rebuild();
    }

    ScratchProjectDatabase database;
    UniverseNameCache names;
    UniverseModel universes{PatchCache::instance(), 0};
};

TEST_F(OutputKindsProjectTest, EveryKindIsDescribedNamedAndShownInThePatchViews)
{
    for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
        const OutputKind& row = OUTPUT_KINDS[i];
        SCOPED_TRACE(rowName(row));
        const Archive::ObjectId id = universeOf(i);
        const auto universe = Archive::get<Universe>(id);
        ASSERT_TRUE(universe);
        const QString protocol = QString::fromLatin1(row.name);

        const QString description = ObjectNames::universeName(id);
        EXPECT_FALSE(description.isEmpty());
        switch (row.description) {
        case UniverseDescription::Numbered:
            EXPECT_EQ(description, protocol + QStringLiteral(" universe 4"));
            break;
        case UniverseDescription::ProtocolName:
            EXPECT_EQ(description, protocol);
            break;
        case UniverseDescription::ArtNetAddress:
        case UniverseDescription::SupplyPort:
        case UniverseDescription::RemoteDevice:
        case UniverseDescription::RemoteDevicePort:
        case UniverseDescription::DaliInterface:
            EXPECT_NE(description, protocol);
            break;
        }

        EXPECT_FALSE(names.universeName(id).isEmpty());
        EXPECT_FALSE(names.ownerName(id).isEmpty());
        switch (row.listName) {
        case UniverseListName::SupplyPort:
        case UniverseListName::RemoteDevicePort:
            EXPECT_EQ(names.ownerName(id), QStringLiteral("Port %1").arg(PORT + 1));
            break;
        case UniverseListName::ProtocolAndUniverse:
            // The protocol once, whether the universe's own text names it or not.
            EXPECT_EQ(names.universeName(id), description.startsWith(protocol + QLatin1Char(' '))
                                                  ? description
                                                  : protocol + QLatin1Char(' ') + description);
            EXPECT_FALSE(names.universeName(id).startsWith(protocol + QLatin1Char(' ') + protocol + QLatin1Char(' ')));
            break;
        case UniverseListName::LocalOutput:
        case UniverseListName::ArtNetAddress:
        case UniverseListName::DaliInterfaceHost:
        case UniverseListName::ProtocolName:
            EXPECT_TRUE(names.universeName(id).contains(protocol)) << names.universeName(id).toStdString();
            break;
        }

        const int modelRow = universes.rowOfObject(id);
        ASSERT_GE(modelRow, 0);
        const QModelIndex index = universes.index(modelRow, 0);
        EXPECT_EQ(index.data(UniverseModel::KindRole).toUInt(), row.kind);
        EXPECT_FALSE(universes.index(modelRow, 1).data().toString().isEmpty());
        switch (row.keyRule) {
        case UniverseKeyRule::Number:
            EXPECT_EQ(universe->displayPort(), row.countedFromOne ? 4 : 3);
            break;
        case UniverseKeyRule::SupplyPort:
        case UniverseKeyRule::DevicePort:
            EXPECT_EQ(universe->displayPort(), PORT + 1);
            break;
        case UniverseKeyRule::Device:
        case UniverseKeyRule::DaliInterface:
            break;
        }
    }
}

TEST_F(OutputKindsProjectTest, TheUsageIndexFindsAUniverseOfEveryKind)
{
    for (size_t i = 0; i < OUTPUT_KINDS.size(); ++i) {
        const OutputKind& row = OUTPUT_KINDS[i];
        SCOPED_TRACE(rowName(row));
        const UniverseAddress address = addressFor(row);
        EXPECT_EQ(UsageTracker::findUniverse(0, address), int32_t(universeOf(i)));
        switch (row.usage) {
        case UniverseUsageIndex::NumberBits:
        case UniverseUsageIndex::OnePerOwner:
        case UniverseUsageIndex::ByValue:
            EXPECT_TRUE(UsageTracker::isUniverseAddressUsed(0, address));
            break;
        case UniverseUsageIndex::DevicePortSets: {
            const bitvector ofNode = UsageTracker::universesOfRemoteDevice(int32_t(WYK_NODE));
            EXPECT_TRUE(universeOf(i) < ofNode.size() && ofNode.test(universeOf(i)));
            break;
        }
        case UniverseUsageIndex::SupplyPorts:
            EXPECT_EQ(UsageTracker::kinetUniverseAt(SUPPLY_ADDRESS, PORT), int32_t(universeOf(i)));
            break;
        }
    }
}

} // namespace output_kinds_test
