/*
 * Checks how a trigger's binding is stored: a 16-bit type id, a 32-bit instance id and a tagged
 * map of named properties. Literal bytes fix the layout, and round trips in the binary and the
 * text form cover several value types. Further tests feed bytes made by hand, with a repeated key
 * or an impossible count.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QVariantList>

#include "io_modules/iom_trigger_data.h"
#include "lx_objects_test_support.h"
#include "stream/stream_errors.h"

namespace iom_trigger_data_test {

// The properties hold an int, a string, a bool, a double and a nested list with mixed values, so
// the round trips cover more than plain numbers.
IoMTriggerData bound()
{
    IoMTriggerData data;
    data.typeId = 3;
    data.instanceId = 7;
    data.properties = {{QStringLiteral("level"), 200},
                       {QStringLiteral("name"), QStringLiteral("Lobby")},
                       {QStringLiteral("on"), true},
                       {QStringLiteral("ratio"), 0.25},
                       {QStringLiteral("list"), QVariantList{1, QStringLiteral("x")}}};
    return data;
}

// The record is taken by value, so a caller can pass a filled one and see what read leaves of it.
IoMTriggerData readData(const QByteArray& bytes, IoMTriggerData data = IoMTriggerData())
{
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { data.read(in); }));
    return data;
}

TEST(IoMTriggerData, NewRecordIsUnbound)
{
    const IoMTriggerData data;
    EXPECT_EQ(data.typeId, 0xFFFF);
    EXPECT_EQ(data.instanceId, -1);
    EXPECT_TRUE(data.properties.isEmpty());
}

TEST(IoMTriggerData, StreamFormIsTemplateInstanceAndPropertyMap)
{
    IoMTriggerData data;
    data.typeId = 3;
    data.instanceId = 7;
    // The entry is stored as the key length in bytes, the key in UTF-16, the variant's type 2, its
    // null flag and the value 5.
    data.properties.insert(QStringLiteral("a"), 5);
    const QByteArray expected = QByteArray::fromHex("0003"        // template id
                                                    "00000007"    // instance id
                                                    "0008"        // map
                                                    "00000001"    // one entry
                                                    "000000020061" // key "a"
                                                    "00000002 00 00000005"); // variant int 5
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { data.write(out); }).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(readData(expected), data);

    // An unbound record: the none markers and an empty map.
    EXPECT_EQ(lx_objects_test::binaryBytes([](OutStream& out) { IoMTriggerData().write(out); }).toHex(' '),
              QByteArray::fromHex("FFFF FFFFFFFF 0008 00000000").toHex(' '));
}

TEST(IoMTriggerData, RoundTripsInBothForms)
{
    // The new record takes the empty map through both forms.
    for (const IoMTriggerData& data : {IoMTriggerData(), bound()}) {
        const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { data.write(out); });
        EXPECT_EQ(readData(bytes), data);

        IoMTriggerData text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { data.write(out); },
                                       [&](InStream& in) { text.read(in); });
        EXPECT_EQ(text, data);
    }
    // The same form in an old stream.
    IoMTriggerData old;
    const QByteArray bytes = lx_objects_test::binaryBytes([](OutStream& out) { bound().write(out); }, 300);
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 300, [&](InStream& in) { old.read(in); }));
    EXPECT_EQ(old, bound());
}

TEST(IoMTriggerData, ReadingReplacesThePropertiesAndARepeatedKeyKeepsTheLaterValue)
{
    const QByteArray twice = QByteArray::fromHex("0001 00000002 0008 00000002"
                                                 "000000020061 00000002 00 00000005"  // "a" = 5
                                                 "000000020061 00000002 00 00000009"); // "a" = 9
    // Starts from the five properties of bound(). None may remain, and of the two stored entries
    // the second wins, which leaves "a" = 9 alone.
    const IoMTriggerData data = readData(twice, bound());
    EXPECT_EQ(data.typeId, 1);
    EXPECT_EQ(data.instanceId, 2);
    EXPECT_EQ(data.properties, (QVariantMap{{QStringLiteral("a"), 9}}));
}

TEST(IoMTriggerData, APropertyCountBeyondTheStreamIsRefused)
{
    // The count claims 2147483647 entries, while one key without a value follows.
    const QByteArray damaged = QByteArray::fromHex("0001 00000002 0008 7FFFFFFF 000000020061");
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] { readData(damaged); }), StreamError::ReadingFromFile);
}

} // namespace iom_trigger_data_test
