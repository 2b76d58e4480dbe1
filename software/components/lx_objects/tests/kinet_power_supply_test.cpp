/*
 * Covers a power supply's defaults, its stream form now and in old versions, the choice of its
 * user number, and its creation in a project database. The test of the current form compares
 * bytes: a supply that was read, copied through text or cloned is written again and must give the
 * same hex. Old streams may carry a legacy type number, which read passes to a collector attached
 * to the stream instead of keeping it in the supply. Creation also adds the universes that belong
 * to the supply's ports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "archive/edit_context.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "devices_test_support.h"
#include "output/free_user_numbers.h"
#include "output/kinet_power_supply.h"
#include "output/universe.h"
#include "scratch_project_database.h"

namespace kinet_power_supply_test {

using devices_test::StreamBytes;

// Every field differs from that of a new supply, so one that read, write or clone drops changes
// the bytes.
KinetPowerSupply fullSupply()
{
    const KinetPowerSupplyType type{QStringLiteral("PS"), 2, 3, true};
    KinetPowerSupply supply(type, UserObjectId(7, QStringLiteral("N")), 0xC0A80001);
    supply.setExtraText(QStringLiteral("X"));
    return supply;
}

TEST(KinetPowerSupply, NewSupply)
{
    const KinetPowerSupply supply;
    EXPECT_EQ(supply.ipAddress(), 0x0A000000u);
    EXPECT_EQ(KinetPowerSupply::ipAddressText(supply.ipAddress()), QStringLiteral("10.0.0.0"));
    EXPECT_EQ(supply.portCount(), 0u);
    EXPECT_EQ(supply.protocolVersion(), 0);
    EXPECT_FALSE(supply.chromasic());
    EXPECT_EQ(supply.userObjectId(), UserObjectId());
    EXPECT_TRUE(supply.typeName().isEmpty());
    EXPECT_TRUE(supply.extraText().isEmpty());
    // The highest byte comes first: C0 is 192, A8 is 168, 00 is 0 and FF is 255.
    EXPECT_EQ(KinetPowerSupply::ipAddressText(0xC0A800FF), QStringLiteral("192.168.0.255"));
}

TEST(KinetPowerSupply, CurrentStreamForm)
{
    const KinetPowerSupply supply = fullSupply();
    const QByteArray expected = QByteArray::fromHex(
        "00000004" "00500053"             // type name "PS"
        "00000002"                        // port count
        "03" "01"                         // protocol version, chromasic
        "c0a80001"                        // 192.168.0.1
        "01b9" "00000007" "00000002" "004e" // UserObjectId 7, "N"
        "00000002" "0058");               // extra text "X"
    EXPECT_EQ(devices_test::bytesOf(supply).toHex(), expected.toHex());
    EXPECT_EQ(devices_test::bytesOf(devices_test::readAs<KinetPowerSupply>(expected)), expected);
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(supply)), expected);
    // clone hands over a raw pointer, which the unique_ptr then owns. The cast to a reference
    // throws if the copy has another type.
    const std::unique_ptr<Archive::ObjectBase> clone(supply.clone());
    EXPECT_EQ(devices_test::bytesOf(dynamic_cast<const KinetPowerSupply&>(*clone)), expected);
}

TEST(KinetPowerSupply, OldStreams)
{
    const auto readWithCollector = [](const QByteArray& bytes, uint16_t version,
                                      const std::shared_ptr<LegacyStreamedData>& collector) {
        KinetPowerSupply supply;
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
            // Context value 0 gives the object id under which the legacy number is filed. Both
            // values must be set before read, which relies on them.
            in.setContextValue(0, QVariant(uint(5)));
            in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
            supply.read(in);
        }));
        return supply;
    };

    // Version 99: a legacy type number instead of the type's fields; the number before
    // the name.
    auto collector = std::make_shared<LegacyStreamedData>();
    // An entry for id 5 exists already; reading must replace its 1 with the 12 that leads the
    // stream.
    collector->section<KinetPowerSupplyLegacy>().powerSupplyTypeIndex[5] = 1;
    const QByteArray v99 =
        StreamBytes().u32(12).u32(0x0A000005).u32(70000).string(QStringLiteral("A")).string(QString());
    const KinetPowerSupply old = readWithCollector(v99, 99, collector);
    EXPECT_TRUE(old.typeName().isEmpty());
    EXPECT_EQ(old.portCount(), 0u);
    EXPECT_EQ(old.ipAddress(), 0x0A000005u);
    EXPECT_EQ(old.userObjectId(), UserObjectId(70000, QStringLiteral("A")));
    EXPECT_EQ(collector->section<KinetPowerSupplyLegacy>().powerSupplyTypeIndex,
              (std::map<Archive::ObjectId, uint32_t>{{5, 12}}));

    // Version 100 has the fields and leaves the collector alone; 299 keeps 32-bit numbers.
    auto untouched = std::make_shared<LegacyStreamedData>();
    // 70000 does not fit into 16 bits, so reading the number in a narrower form would fail here.
    const QByteArray v299 = StreamBytes()
                                .string(QStringLiteral("PS")).u32(4).u8(2).boolean(false)
                                .u32(1).u32(70000).string(QStringLiteral("B")).string(QStringLiteral("E"));
    for (uint16_t version : {100, 299}) {
        const KinetPowerSupply supply = readWithCollector(v299, version, untouched);
        EXPECT_EQ(supply.typeName(), QStringLiteral("PS"));
        EXPECT_EQ(supply.portCount(), 4u);
        EXPECT_EQ(supply.protocolVersion(), 2);
        EXPECT_EQ(supply.userObjectId().number(), 70000);
        EXPECT_EQ(supply.extraText(), QStringLiteral("E"));
    }
    // findSection returns null where nothing was filed, whereas section, as used above, gives a
    // new collector a section to write to.
    EXPECT_EQ(untouched->findSection<KinetPowerSupplyLegacy>(), nullptr);

    // Without a collector the legacy number is dropped.
    EXPECT_TRUE(devices_test::readAs<KinetPowerSupply>(v99, 99).typeName().isEmpty());
}

TEST(KinetPowerSupply, NumberChoice)
{
    FreeUserNumbers pool(80);
    // With 3 reserved the next free number is 4, although 1 and 2 were not reserved here.
    pool.reserve(3, true);
    EXPECT_EQ(KinetPowerSupply::chooseNumber(5, pool), 5);
    // Taken, outside the pool or none: the pool's next free number.
    EXPECT_EQ(KinetPowerSupply::chooseNumber(3, pool), int32_t(pool.peekNext()));
    EXPECT_EQ(KinetPowerSupply::chooseNumber(500, pool), int32_t(pool.peekNext()));
    EXPECT_EQ(KinetPowerSupply::chooseNumber(0, pool), int32_t(pool.peekNext()));
    // Still 4 after four calls, so choosing a number does not take it from the pool.
    EXPECT_EQ(pool.peekNext(), 4u);
}

TEST(KinetPowerSupply, CreationAddsOneUniversePerPort)
{
    const ScratchProjectDatabase scratch;
    const Archive::DatabaseId database = scratch.id();
    FreeUserNumbers pool(80);
    Archive::ObjectId supplyId = Archive::INVALID_OBJECT;
    {
        // The new objects are committed and the context is closed before the supply is read back.
        Archive::EditContext context(database);
        supplyId = KinetPowerSupply::create(KinetPowerSupplyType{QStringLiteral("PDS-150e"), 3, 1, false}, 9,
                                            QStringLiteral("Roof"), 0x0A000102, pool, database);
        context.commit();
    }
    const auto supply = Archive::get<KinetPowerSupply>(supplyId, database);
    ASSERT_TRUE(supply);
    EXPECT_EQ(supply->typeName(), QStringLiteral("PDS-150e"));
    EXPECT_EQ(supply->portCount(), 3u);
    EXPECT_EQ(supply->protocolVersion(), 1);
    EXPECT_EQ(supply->userObjectId(), UserObjectId(9, QStringLiteral("Roof")));
    EXPECT_EQ(supply->ipAddress(), 0x0A000102u);
    EXPECT_TRUE(supply->extraText().isEmpty());

    // Three ports give universes with ports 0, 1 and 2, each pointing to the supply by its object
    // id. The loop runs over all universes in the database, so it relies on the scratch project
    // having none of its own.
    std::set<uint16_t> ports;
    auto it = Archive::iterate<Universe>(database);
    while (it.advance()) {
        EXPECT_EQ(it->address().kind(), UniverseAddress::Kinet);
        EXPECT_EQ(it->address().value(), supplyId);
        EXPECT_EQ(it->ownerValue(), 0u);
        ports.insert(it->address().port());
    }
    EXPECT_EQ(ports, (std::set<uint16_t>{0, 1, 2}));
}

} // namespace kinet_power_supply_test
