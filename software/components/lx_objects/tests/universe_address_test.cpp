#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/object_ptr.h"
#include "lx_objects_test_support.h"
#include "output/universe.h"
#include "output/universe_address.h"

namespace universe_address_test {

using Kind = UniverseAddress::Kind;

TEST(UniverseAddress, StreamFormDependsOnTheKind)
{
    struct Row
    {
        const char* what;
        UniverseAddress address;
        QByteArray hex; // after the tag 190 (00be) and the kind as uint32
    };
    const Row rows[] = {
        {"DMX output: 16-bit value", UniverseAddress(Kind::Dmx, 3), "0003"},
        {"Velloc universe", UniverseAddress(Kind::Velloc, 0xFFFF), "ffff"},
        {"Art-Net port-address", UniverseAddress(Kind::ArtNet, 273), "0111"},
        {"KiNET: power supply and port", UniverseAddress(Kind::Kinet, 0x12345678, 2), "12345678" "0002"},
        {"sACN universe", UniverseAddress(Kind::Sacn, 63999), "f9ff"},
        {"DVI output", UniverseAddress(Kind::Dvi, 1), "0001"},
        {"KUV DMX: device only", UniverseAddress(Kind::KuvDmx, 70000), "00011170"},
        {"WYK DMX: device and port", UniverseAddress(Kind::WykDmx, 9, 19), "00000009" "0013"},
        {"WYK SDI: device and port", UniverseAddress(Kind::WykSdi, 10, 1), "0000000a" "0001"},
        {"DALI: interface id", UniverseAddress(Kind::Dali, 0x00010002), "00010002"},
        {"kVessa Quibbet", UniverseAddress(Kind::KVessaQuibbet, 4), "0004"},
        {"unknown kind: 16-bit value", UniverseAddress(3, 7), "0007"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray bytes =
            lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, row.address); });
        EXPECT_EQ(bytes.toHex(), QByteArray("00be") + QByteArray::number(row.address.kind(), 16).rightJustified(8, '0')
                                     + row.hex);

        UniverseAddress binary;
        EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                                [&](InStream& in) { Archive::readFramed(in, binary); }));
        EXPECT_EQ(binary, row.address);

        UniverseAddress text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, row.address); },
                                       [&](InStream& in) { Archive::readFramed(in, text); });
        EXPECT_EQ(text, row.address);
    }
}

TEST(UniverseAddress, ReaderKeepsTheLowSixteenBitsOfTheKind)
{
    // 0x00010010 is read as kind 16, whose value is a uint16.
    UniverseAddress address;
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("00be" "00010010" "0005"), currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, address); }));
    EXPECT_EQ(address, UniverseAddress(Kind::Sacn, 5));
}

TEST(UniverseAddress, NumberPortDeviceAndChannelCountByKind)
{
    struct Row
    {
        const char* what;
        UniverseAddress address;
        uint16_t number;
        uint16_t port;
        uint32_t device;
        int channelCount;
    };
    const Row rows[] = {
        {"DMX", UniverseAddress(Kind::Dmx, 0x10002), 2, 0, 0, 512},
        {"Velloc", UniverseAddress(Kind::Velloc, 7), 7, 0, 0, 512},
        {"Art-Net", UniverseAddress(Kind::ArtNet, 273), 273, 0, 0, 512},
        {"KiNET", UniverseAddress(Kind::Kinet, 40, 3), 3, 3, 0, 512},
        {"sACN stored 0 is opened as 0", UniverseAddress(Kind::Sacn, 0), 0, 0, 0, 512},
        {"DVI", UniverseAddress(Kind::Dvi, 2), 2, 0, 0, 512},
        {"KUV DMX has no number", UniverseAddress(Kind::KuvDmx, 77), 0, 0, 77, 512},
        {"WYK DMX", UniverseAddress(Kind::WykDmx, 78, 5), 5, 5, 78, 512},
        {"WYK SDI", UniverseAddress(Kind::WykSdi, 79, 1), 1, 1, 79, 1536},
        {"DALI without a database", UniverseAddress(Kind::Dali, 0), 0, 0, 0, 64},
        {"kVessa Quibbet", UniverseAddress(Kind::KVessaQuibbet, 1), 1, 0, 0, 16},
        {"unknown kind, port ignored", UniverseAddress(2048, 9, 4), 0, 0, 0, 512},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.address.number(), row.number);
        EXPECT_EQ(row.address.port(), row.port);
        EXPECT_EQ(row.address.device(), row.device);
        EXPECT_EQ(row.address.channelCount(), row.channelCount);
    }
}

TEST(UniverseAddress, ArtNetAddressText)
{
    EXPECT_EQ(artNetAddressText(273), QStringLiteral("1/1/1 (273)"));
    EXPECT_EQ(artNetAddressText(0), QStringLiteral("0/0/0 (0)"));
    EXPECT_EQ(artNetAddressText(0x7FFF), QStringLiteral("127/15/15 (32767)"));
    // Bit 15 is not part of a port-address.
    EXPECT_EQ(artNetAddressText(0x8111), QStringLiteral("1/1/1 (273)"));
}

// A stand-in for the DALI interface class: stored in array 12 with a user number.
class TestDaliInterface : public Archive::PersistentClass<TestDaliInterface, 9189, "TestDaliInterface", 12>,
                          public DaliUniverseOwner
{
public:
    int32_t userNumber() const override { return number; }
    int32_t number = 0;
};

class DaliUniverseNumber : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("Universes");
        m_databaseId = Archive::createDatabase(
            descriptor, {{UniverseAddress::DALI_INTERFACE_ARRAY, Archive::ArrayDescriptor::Binary,
                          QStringLiteral("dali"), 100},
                         {Universe::ARRAY_ID, Archive::ArrayDescriptor::Binary, QStringLiteral("universes"), 100}});
        Archive::setCurrentDatabase(m_databaseId);
    }

    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    Archive::ObjectId storeInterface(int32_t number)
    {
        Archive::EditContext context;
        auto object = Archive::ObjectPtr<TestDaliInterface>::fromNewObject(new TestDaliInterface());
        object->number = number;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(UniverseAddress::DALI_INTERFACE_ARRAY, id, object);
        context.commit();
        return id;
    }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

TEST_F(DaliUniverseNumber, IsTheInterfaceUserNumber)
{
    storeInterface(4);
    const Archive::ObjectId id = storeInterface(0x12345);
    const UniverseAddress address(Kind::Dali, id);
    EXPECT_EQ(address.number(), 0x2345) << "the low 16 bits";
    EXPECT_EQ(address.port(), 0);
    EXPECT_EQ(address.device(), 0u);
    EXPECT_EQ(Universe(0xFFFFFFFF, address).displayPort(), 0x2345) << "shown as the interface's number";

    EXPECT_EQ(UniverseAddress(Kind::Dali, id + 1).number(), 0) << "no such interface";
    EXPECT_EQ(UniverseAddress(Kind::Dali, Archive::INVALID_OBJECT).number(), 0);
}

TEST_F(DaliUniverseNumber, FollowsTheCallingThreadsEdits)
{
    const Archive::ObjectId id = storeInterface(3);
    Archive::EditContext context;
    Archive::ObjectPtr<TestDaliInterface>::castFrom(Archive::edit(UniverseAddress::DALI_INTERFACE_ARRAY, id))->number = 8;
    EXPECT_EQ(UniverseAddress(Kind::Dali, id).number(), 8);
    context.abort();
    EXPECT_EQ(UniverseAddress(Kind::Dali, id).number(), 3);
}

} // namespace universe_address_test
