/*
 * Checks an eDMX pass-through bus: its defaults, its list of universe ids, its current stream form
 * and the shorter forms of older stream versions. addUniverse keeps the list ordered by insertion
 * and free of repeats, whereas the reader takes the list as stored, so removal has to cope with
 * repeats. sampleBus sets the id, the receive fields, the bus word and two universes away from
 * their defaults. It serves both as the source for round trips and as stale content that a read
 * must replace.
 */
#include <gtest/gtest.h>

#include <memory>

#include "devices_test_support.h"
#include "output/edmx_pass_through_bus.h"

namespace edmx_pass_through_bus_test {

using devices_test::StreamBytes;

// The values must stay in step with the bytes spelled out in CurrentStreamForm.
EdmxPassThroughBus sampleBus()
{
    EdmxPassThroughBus bus;
    bus.setId(UserObjectId(4, QStringLiteral("Bus")));
    bus.setReceiveMode(2);
    bus.setReceiveUniverse(0x10);
    bus.setBusWord(3);
    bus.addUniverse(7);
    bus.addUniverse(9);
    return bus;
}

TEST(EdmxPassThroughBus, Defaults)
{
    const EdmxPassThroughBus bus;
    EXPECT_EQ(bus.id(), UserObjectId());
    EXPECT_EQ(bus.receiveMode(), 0);
    EXPECT_EQ(bus.receiveUniverse(), 0);
    EXPECT_EQ(bus.busWord(), 0);
    EXPECT_TRUE(bus.universes().empty());
    EXPECT_EQ(bus.typeNumber(), 710);
}

TEST(EdmxPassThroughBus, UniverseListKeepsOrderWithoutDuplicates)
{
    EdmxPassThroughBus bus;
    // The second 3 is ignored and the first keeps its place, giving 5, 3, 8.
    for (uint32_t id : {5u, 3u, 8u, 3u})
        bus.addUniverse(id);
    EXPECT_EQ(bus.universes(), (std::vector<uint32_t>{5, 3, 8}));
    EXPECT_TRUE(bus.containsUniverse(8));
    EXPECT_FALSE(bus.containsUniverse(4));

    bus.removeUniverse(4);
    EXPECT_EQ(bus.universes(), (std::vector<uint32_t>{5, 3, 8}));
    // The ids that remain keep their relative order; the gap is not filled with the last element.
    bus.removeUniverse(5);
    EXPECT_EQ(bus.universes(), (std::vector<uint32_t>{3, 8}));
}

TEST(EdmxPassThroughBus, RemoveTakesEveryOccurrence)
{
    // A damaged stream may list an id twice.
    const QByteArray bytes = StreamBytes()
                                 .tag(441).u32(1).string(QStringLiteral("B"))
                                 .u8(0).u16(0).u16(0)
                                 .tag(6).u32(3).u32(2).u32(6).u32(2);
    // Reading does not apply the duplicate check of addUniverse, so the list arrives as 2, 6, 2.
    // Removing 2 must then erase both, or the bus would still contain it.
    EdmxPassThroughBus bus = devices_test::readAs<EdmxPassThroughBus>(bytes);
    EXPECT_EQ(bus.universes(), (std::vector<uint32_t>{2, 6, 2}));
    bus.removeUniverse(2);
    EXPECT_EQ(bus.universes(), (std::vector<uint32_t>{6}));
}

TEST(EdmxPassThroughBus, CurrentStreamForm)
{
    // 01b9 is the tag 441 that frames the id. Its name has a length of 6 because "Bus" is three
    // UTF-16 units. The universe list is tag 0006, a count of 2 and two 32-bit ids.
    const QByteArray expected = QByteArray::fromHex("01b9" "00000004" "00000006" "004200750073" // id 4 "Bus"
                                                    "02"                                      // receiveMode
                                                    "0010"                                    // receiveUniverse
                                                    "0003"                                    // busWord
                                                    "0006" "00000002" "00000007" "00000009"); // universes
    const EdmxPassThroughBus bus = sampleBus();
    EXPECT_EQ(devices_test::bytesOf(bus).toHex(), expected.toHex());
    EXPECT_EQ(devices_test::readAs<EdmxPassThroughBus>(expected), bus);

    QString file;
    EXPECT_EQ(devices_test::textCopy(bus, &file), bus);
    // The text form names the element after the class, so renaming the class would change the
    // files.
    EXPECT_TRUE(file.contains(QStringLiteral("<EdmxPassThroughBus"))) << file.toStdString();

    const std::unique_ptr<Archive::ObjectBase> clone(bus.clone());
    const auto* copy = dynamic_cast<const EdmxPassThroughBus*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, bus);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
}

TEST(EdmxPassThroughBus, OlderStreams)
{
    struct Row
    {
        uint16_t version;
        QByteArray bytes;
        EdmxPassThroughBus expected;
    };
    // Builds the expected bus. Receive mode 1 and universe 0x22 are fixed here because the byte
    // prefixes below contain the same values.
    const auto bus = [](int32_t number, const char* name, uint16_t word, std::vector<uint32_t> universes) {
        EdmxPassThroughBus b;
        b.setId(UserObjectId(number, QString::fromUtf8(name)));
        b.setReceiveMode(1);
        b.setReceiveUniverse(0x22);
        b.setBusWord(word);
        for (uint32_t id : universes)
            b.addUniverse(id);
        return b;
    };
    // This older prefix has no tag and no id number. The line feed in the name is expected to
    // become a space, and the number to be 0.
    const QByteArray nameWithLineFeed = StreamBytes().string(QStringLiteral("A\nB")).u8(1).u16(0x22);
    const QByteArray framedId = StreamBytes().tag(441).u32(6).string(QStringLiteral("C")).u8(1).u16(0x22);
    // Each row adds one thing: 699 the bus word, 704 the framed id with its number, and 705 the
    // universe list.
    const Row rows[] = {
        // Kept inside controllers: a name only, no bus word, no universes.
        {696, nameWithLineFeed, bus(0, "A B", 0, {})},
        {699, StreamBytes().append(nameWithLineFeed).u16(9), bus(0, "A B", 9, {})},
        {704, StreamBytes().append(framedId).u16(9), bus(6, "C", 9, {})},
        {705, StreamBytes().append(framedId).u16(9).tag(6).u32(1).u32(12), bus(6, "C", 9, {12})},
    };
    for (const Row& row : rows) {
        // The target starts out filled, so a field that the older form lacks must be reset. For
        // 696 the bus word has to go from 3 to 0 and universes 7 and 9 have to disappear.
        EdmxPassThroughBus read = sampleBus();
        devices_test::readInto(read, row.bytes, row.version);
        EXPECT_EQ(read, row.expected) << row.version;
    }
}

TEST(EdmxPassThroughBus, HugeUniverseCountIsRejected)
{
    // The count is 0x40000000 but one id follows. Four bytes per id make 2^32 bytes in total,
    // which wraps to 0 in 32-bit arithmetic, so a size check done in 32 bits would let this count
    // pass.
    const QByteArray bytes = StreamBytes()
                                 .tag(441).u32(1).string(QStringLiteral("B"))
                                 .u8(0).u16(0).u16(0)
                                 .tag(6).u32(0x40000000).u32(1);
    EdmxPassThroughBus bus;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { bus.read(in); });
              }),
              "Error reading from file");
}

} // namespace edmx_pass_through_bus_test
