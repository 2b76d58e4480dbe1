#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QVariantList>

#include "io_modules/iom_trigger_data.h"
#include "io_modules/trigger_condition_data.h"
#include "lx_objects_test_support.h"
#include "stream/stream_errors.h"

namespace iom_trigger_data_test {

IoMTriggerData bound()
{
    IoMTriggerData data;
    data.templateId = 3;
    data.instanceId = 7;
    data.properties = {{QStringLiteral("level"), 200},
                       {QStringLiteral("name"), QStringLiteral("Lobby")},
                       {QStringLiteral("on"), true},
                       {QStringLiteral("ratio"), 0.25},
                       {QStringLiteral("list"), QVariantList{1, QStringLiteral("x")}}};
    return data;
}

IoMTriggerData readData(const QByteArray& bytes, IoMTriggerData data = IoMTriggerData())
{
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { data.read(in); }));
    return data;
}

TEST(IoMTriggerData, NewRecordIsUnbound)
{
    const IoMTriggerData data;
    EXPECT_EQ(data.templateId, 0xFFFF);
    EXPECT_EQ(data.instanceId, 0xFFFFFFFFu);
    EXPECT_TRUE(data.properties.isEmpty());
}

TEST(IoMTriggerData, StreamFormIsTemplateInstanceAndPropertyMap)
{
    IoMTriggerData data;
    data.templateId = 3;
    data.instanceId = 7;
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
    const IoMTriggerData data = readData(twice, bound());
    EXPECT_EQ(data.templateId, 1);
    EXPECT_EQ(data.instanceId, 2u);
    EXPECT_EQ(data.properties, (QVariantMap{{QStringLiteral("a"), 9}}));
}

TEST(IoMTriggerData, APropertyCountBeyondTheStreamIsRefused)
{
    const QByteArray damaged = QByteArray::fromHex("0001 00000002 0008 7FFFFFFF 000000020061");
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] { readData(damaged); }), StreamError::ReadingFromFile);
}

TEST(TriggerConditionData, NewConditionHasNoKindAndNoReferences)
{
    const TriggerConditionData condition;
    EXPECT_EQ(condition.kind, 23);
    EXPECT_EQ(condition.source.typeCode(), 255);
    EXPECT_EQ(condition.source.number(), 0);
    EXPECT_EQ(condition.dateMask, DateTimeMask());
    EXPECT_TRUE(condition.message.bytes.empty());
    EXPECT_TRUE(condition.message.wildcards.empty());
    EXPECT_TRUE(condition.text.isEmpty());
    EXPECT_EQ(condition.parameters, (std::array<uint8_t, 20>{}));
    EXPECT_EQ(condition.ioModuleData(), nullptr);
    EXPECT_EQ(condition.ioModuleInstanceId(), -1);
    EXPECT_EQ(condition.ioModuleTemplateId(), 0xFFFF);
    EXPECT_EQ(condition.daliInterfaceParameter(), -1);
}

TEST(TriggerConditionData, DaliInterfaceByKind)
{
    DaliCommandValue unsetCommand;
    unsetCommand.setUnset();
    DaliCommandValue lineFour = unsetCommand;
    lineFour.bytes[0] = 4;

    struct Case
    {
        const char* what;
        int32_t kind;
        std::function<void(TriggerConditionData&)> set;
        int32_t expected;
    } cases[] = {
        {"kind 13 reads its first word", 13, [](TriggerConditionData& c) { c.setParameterWord(0, 7); }, 7},
        {"kind 13 with no interface", 13, [](TriggerConditionData& c) { c.setParameterWord(0, -1); }, -1},
        {"kind 14 with an unset command", 14, [&](TriggerConditionData& c) { c.setDaliCommand(unsetCommand); }, -1},
        {"kind 14 reads the command's line", 14, [&](TriggerConditionData& c) { c.setDaliCommand(lineFour); }, 4},
        {"kind 12 has none", 12, [](TriggerConditionData& c) { c.setParameterWord(0, 7); }, -1},
        {"no kind has none", 23, [](TriggerConditionData& c) { c.setParameterWord(0, 7); }, -1},
    };
    for (const Case& c : cases) {
        TriggerConditionData condition;
        condition.kind = c.kind;
        c.set(condition);
        EXPECT_EQ(condition.daliInterfaceParameter(), c.expected) << c.what;
    }
}

TEST(TriggerConditionData, ParameterWordsAreLittleEndian)
{
    TriggerConditionData condition;
    condition.setParameterWord(0, 0x01020304);
    condition.setParameterWord(4, -2);
    const std::array<uint8_t, 20> expected = {4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(condition.parameters, expected);
    EXPECT_EQ(condition.parameterWord(0), 0x01020304);
    EXPECT_EQ(condition.parameterWord(4), -2);

    DaliCommandValue command;
    command.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    condition.setDaliCommand(command);
    EXPECT_EQ(condition.daliCommand(), command);
    EXPECT_EQ(condition.parameters[13], 0); // the command ends at byte 13
}

TEST(TriggerConditionData, BoundConditionReportsItsInstanceAndTemplate)
{
    TriggerConditionData condition;
    condition.kind = TriggerConditionData::IO_MODULE_KIND;
    condition.setIoModuleData(std::make_shared<IoMTriggerData>(bound()));
    EXPECT_EQ(condition.ioModuleInstanceId(), 7);
    EXPECT_EQ(condition.ioModuleTemplateId(), 3);

    // A fresh binding has no instance or template yet.
    condition.setIoModuleData(std::make_shared<IoMTriggerData>());
    EXPECT_EQ(condition.ioModuleInstanceId(), -1);
    EXPECT_EQ(condition.ioModuleTemplateId(), 0xFFFF);
}

TEST(TriggerConditionData, ACopyOwnsItsBinding)
{
    TriggerConditionData source;
    source.kind = TriggerConditionData::IO_MODULE_KIND;
    source.text = QStringLiteral("return true");
    source.source = RDKey(101, 2);
    source.message.bytes = {1, 2};
    source.message.wildcards = {TriggerWildcard{1, 2, 3, 4, 5}};
    source.dateMask.hours.set(23);
    source.setParameterWord(1, 99);
    source.setIoModuleData(std::make_shared<IoMTriggerData>(bound()));

    TriggerConditionData copy(source);
    ASSERT_NE(copy.ioModuleData(), nullptr);
    EXPECT_NE(copy.ioModuleData(), source.ioModuleData());
    EXPECT_EQ(*copy.ioModuleData(), *source.ioModuleData());
    EXPECT_EQ(copy.kind, source.kind);
    EXPECT_EQ(copy.text, source.text);
    EXPECT_EQ(copy.source, source.source);
    EXPECT_EQ(copy.message, source.message);
    EXPECT_EQ(copy.dateMask, source.dateMask);
    EXPECT_EQ(copy.parameters, source.parameters);

    copy.ioModuleData()->properties[QStringLiteral("level")] = 1;
    copy.ioModuleData()->instanceId = 8;
    EXPECT_EQ(source.ioModuleData()->properties.value(QStringLiteral("level")), QVariant(200));
    EXPECT_EQ(source.ioModuleInstanceId(), 7);

    // Assignment copies alike, and an unbound source leaves the copy unbound.
    TriggerConditionData assigned;
    assigned = source;
    EXPECT_NE(assigned.ioModuleData(), source.ioModuleData());
    EXPECT_EQ(*assigned.ioModuleData(), bound());
    assigned = TriggerConditionData();
    EXPECT_EQ(assigned.ioModuleData(), nullptr);
    EXPECT_EQ(TriggerConditionData(TriggerConditionData()).ioModuleData(), nullptr);
}

} // namespace iom_trigger_data_test
