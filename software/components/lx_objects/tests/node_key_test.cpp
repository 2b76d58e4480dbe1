#include <gtest/gtest.h>

#include <map>

#include "devices_test_support.h"
#include "output/node_key.h"

namespace node_key_test {

using devices_test::StreamBytes;

TEST(NodeKey, DefaultKeyIsNull)
{
    const NodeKey key;
    EXPECT_EQ(key.kind(), 0);
    EXPECT_EQ(std::get<0>(key.type()), 255);
    EXPECT_TRUE(key.isNull());
    EXPECT_FALSE(key.isValidForKind());
    EXPECT_FALSE(key.isSupportedModel());
    // Index 0, model 255, then the (null) identifier.
    EXPECT_EQ(devices_test::bytesOf(key).toHex(), QByteArray("00" "ff" "ffffffff"));
}

TEST(NodeKey, NullValidAndSupported)
{
    struct Row
    {
        const char* what;
        NodeKey key;
        bool null, valid, supported;
    };
    const Row rows[] = {
        {"external without model or identifier", NodeKey::externalDevice(0xFFFF, QString()), true, false, false},
        {"external without model, with identifier", NodeKey::externalDevice(0xFFFF, QStringLiteral("A")), false, false,
         false},
        {"own model, empty identifier", NodeKey::ownModel(7, QString()), false, true, true},
        {"no model, with identifier", NodeKey::ownModel(255, QStringLiteral("A")), false, false, false},
        {"controller model 1", NodeKey::ownModel(1, QStringLiteral("S")), false, true, true},
        {"controller model 10", NodeKey::ownModel(10, QStringLiteral("S")), false, true, true},
        {"remote-device model", NodeKey::ownModel(101, QStringLiteral("S")), false, true, false},
        {"model 0", NodeKey::ownModel(0, QStringLiteral("S")), false, true, false},
        {"external 1", NodeKey::externalDevice(1, QStringLiteral("S")), false, true, true},
        {"external 5", NodeKey::externalDevice(5, QStringLiteral("S")), false, true, true},
        {"external 6", NodeKey::externalDevice(6, QStringLiteral("S")), false, true, false},
        {"external 0", NodeKey::externalDevice(0, QStringLiteral("S")), false, true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.key.isNull(), row.null) << row.what;
        EXPECT_EQ(row.key.isValidForKind(), row.valid) << row.what;
        EXPECT_EQ(row.key.isSupportedModel(), row.supported) << row.what;
    }
}

TEST(NodeKey, NamesOfTheModel)
{
    const NodeKey vgk = NodeKey::ownModel(7, QStringLiteral("123"));
    EXPECT_EQ(vgk.typeName(0, false), QStringLiteral("Vantix Control"));
    EXPECT_EQ(vgk.typeName(0, true), QStringLiteral("VGK"));
    EXPECT_EQ(vgk.typeName(255, false), QStringLiteral("Controller"));
    EXPECT_EQ(vgk.displayText(0), QStringLiteral("Vantix Control (123)"));
    EXPECT_EQ(NodeKey::ownModel(104, QStringLiteral("9")).displayText(255), QStringLiteral("Device (9)"));

    const NodeKey pixLite = NodeKey::externalDevice(1, QStringLiteral("X"));
    EXPECT_EQ(pixLite.typeName(0, true), QStringLiteral("A4-S Mk3"));
    EXPECT_EQ(pixLite.typeName(255, false), QStringLiteral("PixLite A4-S Mk3"));
    EXPECT_EQ(pixLite.displayText(0), QStringLiteral("PixLite A4-S Mk3 (X)"));

    const NodeKey unknown = NodeKey::externalDevice(6, QStringLiteral("X"));
    EXPECT_EQ(unknown.typeName(0, true), QStringLiteral("???"));
    EXPECT_EQ(unknown.displayText(0), QStringLiteral("??? (X)"));
}

TEST(NodeKey, StreamFormsByVersion)
{
    // Current form: index byte, model byte or 16-bit id, identifier.
    const NodeKey own = NodeKey::ownModel(3, QStringLiteral("AB"));
    const QByteArray ownBytes = StreamBytes().u8(0).u8(3).string(QStringLiteral("AB"));
    EXPECT_EQ(devices_test::bytesOf(own), ownBytes);
    EXPECT_EQ(ownBytes.toHex(), QByteArray("00" "03" "00000004" "00410042"));

    const NodeKey external = NodeKey::externalDevice(0x0105, QStringLiteral("Z"));
    EXPECT_EQ(devices_test::bytesOf(external).toHex(), QByteArray("01" "0105" "00000002" "005a"));

    // Before 761 there is no index byte and the key is of our own models.
    const QByteArray old = StreamBytes().u8(3).string(QStringLiteral("AB"));
    const NodeKey fromOld = devices_test::readAs<NodeKey>(old, 760);
    EXPECT_EQ(fromOld, own);
    EXPECT_EQ(devices_test::bytesOf(fromOld), ownBytes);

    EXPECT_EQ(devices_test::readAs<NodeKey>(ownBytes, 761), own);
    EXPECT_EQ(devices_test::readAs<NodeKey>(devices_test::bytesOf(external)), external);
}

TEST(NodeKey, BadIndexFailsAndKeepsTheKey)
{
    NodeKey key = NodeKey::ownModel(1, QStringLiteral("kept"));
    const QByteArray bytes = StreamBytes().u8(2).u8(3).string(QStringLiteral("AB"));
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { key.read(in); });
              }),
              "Unhandled NodeKey::TypeVariant variant index");
    EXPECT_EQ(key, NodeKey::ownModel(1, QStringLiteral("kept")));
}

TEST(NodeKey, TextRoundTrip)
{
    for (const NodeKey& original : {NodeKey(), NodeKey::ownModel(7, QStringLiteral("A\u00e9")),
                                    NodeKey::externalDevice(5, QStringLiteral("x"))}) {
        QString file;
        const NodeKey copy = devices_test::textCopy(original, &file);
        EXPECT_EQ(copy, original) << file.toStdString();
        EXPECT_EQ(copy.kind(), original.kind());
        EXPECT_TRUE(file.contains(QStringLiteral("<NodeKey"))) << file.toStdString();
    }
}

TEST(NodeKey, Ordering)
{
    struct Row
    {
        NodeKey a;
        NodeKey b;
        int expected;
    };
    const Row rows[] = {
        // The alternative decides before the identifier.
        {NodeKey::ownModel(5, QStringLiteral("B")), NodeKey::externalDevice(1, QStringLiteral("A")), -1},
        {NodeKey::ownModel(2, QStringLiteral("Z")), NodeKey::ownModel(10, QStringLiteral("A")), -1},
        {NodeKey::ownModel(200, QString()), NodeKey::ownModel(100, QString()), 1},
        {NodeKey::externalDevice(0x8000, QString()), NodeKey::externalDevice(0x7FFF, QString()), 1},
        {NodeKey::ownModel(1, QStringLiteral("a")), NodeKey::ownModel(1, QStringLiteral("B")), 1},
        {NodeKey::ownModel(1, QStringLiteral("A")), NodeKey::ownModel(1, QStringLiteral("AB")), -1},
        {NodeKey::ownModel(1, QStringLiteral("A")), NodeKey::ownModel(1, QStringLiteral("A")), 0},
        {NodeKey::ownModel(1, QString()), NodeKey::ownModel(1, QStringLiteral("")), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NodeKey::compare(row.a, row.b), row.expected)
            << row.a.displayText(0).toStdString() << " vs " << row.b.displayText(0).toStdString();
        EXPECT_EQ(NodeKey::compare(row.b, row.a), -row.expected);
        EXPECT_EQ(row.a < row.b, row.expected < 0);
        EXPECT_EQ(row.a == row.b, row.expected == 0);
    }
}

TEST(NodeKey, MapsStreamInKeyOrder)
{
    std::map<NodeKey, quint32> map;
    map[NodeKey::externalDevice(1, QStringLiteral("A"))] = 2;
    map[NodeKey::ownModel(5, QStringLiteral("B"))] = 1;
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { out << map; });
    const QByteArray expected = StreamBytes()
                                    .tag(8)
                                    .u32(2)
                                    .tag(380).u8(0).u8(5).string(QStringLiteral("B")).u32(1)
                                    .tag(380).u8(1).u16(1).string(QStringLiteral("A")).u32(2);
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    std::map<NodeKey, quint32> copy;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { in >> copy; }));
    EXPECT_EQ(copy, map);
}

} // namespace node_key_test
