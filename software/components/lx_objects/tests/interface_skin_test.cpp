/*
 * Covers single skin properties, the skins that hold them by key, sets of skins, and the keys that
 * name a property. Properties are created from a value kind, which is also what a skin's stream
 * stores ahead of each one, so the numbers in the first test and in the hex below belong together.
 * Stream tests compare exact bytes and then read and write again. The others fix what assigning
 * and copying carry over.
 */
#include <memory>

#include <gtest/gtest.h>

#include "interface/interface_skin.h"
#include "interface/skin_property.h"
#include "project_settings_test_support.h"

namespace interface_skin_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(SkinProperty, CreateByValueKind)
{
    struct Row
    {
        int32_t kind;
        int32_t typeNumber; // 0: no property
    };
    // For kinds 1 to 6 the type number is 151 plus the kind, so 3 gives 154. Kinds outside that
    // range yield no property, which is what lets a reader detect a damaged stream.
    const Row rows[] = {{0, 0}, {1, 152}, {2, 153}, {3, 154}, {4, 155}, {5, 156}, {6, 157}, {7, 0}, {-1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const std::unique_ptr<SkinProperty> property = createSkinProperty(row.kind);
        if (row.typeNumber == 0) {
            EXPECT_EQ(property, nullptr);
            continue;
        }
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->typeNumber(), row.typeNumber);
        EXPECT_EQ(property->valueKind(), row.kind);
        EXPECT_TRUE(property->key.isEmpty());
        // A new property has no value at all until one is assigned or read, not a zero or an empty
        // string of its kind.
        EXPECT_FALSE(property->value.isValid());
        EXPECT_EQ(property->flag, 1);
    }
    const auto integer = createSkinProperty(SkinProperty::IntKind);
    EXPECT_EQ(static_cast<IntSkinProperty&>(*integer).minimum, 0);
    EXPECT_EQ(static_cast<IntSkinProperty&>(*integer).maximum, 99);
    const auto floating = createSkinProperty(SkinProperty::DoubleKind);
    const auto& fraction = static_cast<DoubleSkinProperty&>(*floating);
    EXPECT_EQ(fraction.minimum, 0.0);
    EXPECT_EQ(fraction.maximum, 99.0);
    EXPECT_EQ(fraction.step, 1.0);
}

// Key, display name and value are taken from any property. Unit, range and extra text belong to
// the class and are taken only from a source of the same class.
TEST(SkinProperty, AssignCopiesOwnFieldsOnlyFromTheSameClass)
{
    IntSkinProperty target(QStringLiteral("k"), QStringLiteral("K"), 3, QStringLiteral("px"), 1, 9,
                           QStringLiteral("x"), 0);
    const ColourSkinProperty colour(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("red"));
    // The value is copied without conversion, so this integer property now holds the string "red"
    // while its range stays 1 to 9.
    target.assign(colour);
    EXPECT_EQ(target.key, QStringLiteral("c"));
    EXPECT_EQ(target.displayName, QStringLiteral("C"));
    EXPECT_EQ(target.value, QVariant(QStringLiteral("red")));
    EXPECT_EQ(target.unit, QStringLiteral("px"));
    EXPECT_EQ(target.minimum, 1);
    EXPECT_EQ(target.maximum, 9);
    EXPECT_EQ(target.extraText, QStringLiteral("x"));
    EXPECT_EQ(target.flag, 0) << "the flag is never assigned";

    const IntSkinProperty other(QStringLiteral("i"), {}, 5, QStringLiteral("ms"), -2, 2, QStringLiteral("y"));
    target.assign(other);
    EXPECT_EQ(target.unit, QStringLiteral("ms"));
    EXPECT_EQ(target.minimum, -2);
    EXPECT_EQ(target.maximum, 2);
    EXPECT_EQ(target.extraText, QStringLiteral("y"));

    // Integer and double properties both have a range but are still different classes, so the
    // maximum stays 1.0 and does not become 2.
    DoubleSkinProperty fraction(QStringLiteral("d"), {}, 0.5, {}, 0.0, 1.0, 0.1);
    fraction.assign(other);
    EXPECT_EQ(fraction.key, QStringLiteral("i"));
    EXPECT_EQ(fraction.maximum, 1.0);
}

InterfaceSkin sampleSkin()
{
    InterfaceSkin skin(7, QStringLiteral("S"));
    // "b" is added before "a" so that the expected bytes show the order by key and not the order
    // of insertion.
    skin.setProperty(std::make_unique<BoolSkinProperty>(QStringLiteral("b"), QStringLiteral("B"), true));
    skin.setProperty(std::make_unique<IntSkinProperty>(QStringLiteral("a"), QStringLiteral("A"), 2,
                                                       QStringLiteral("px"), 0, 9, QString()));
    skin.transition.first = 250;
    return skin;
}

TEST(InterfaceSkin, StreamFormByteForByte)
{
    // The value kind stands before the frame with tag 151, since the reader needs it to create the
    // right class before reading the fields. A QVariant is its type number, a null flag byte and
    // the data: 2 for int, 1 for bool. The boolean property ends after its value, while the
    // integer one goes on with unit, range and extra text.
    const QByteArray expected = hex("00000002" "0053"          // name "S"
                                    "00000007"                 // number
                                    "00000002"                 // two properties, in key order
                                    "00000001" "0097"          // value kind 1, tag 151
                                    "00000002" "0061"          // key "a"
                                    "00000002" "0041"          // display name "A"
                                    "00000002" "00" "00000002" // QVariant int 2
                                    "00000004" "00700078"      // unit "px"
                                    "00000000" "00000009"      // minimum, maximum
                                    "ffffffff"                 // extra text (null)
                                    "00000003" "0097"          // value kind 3, tag 151
                                    "00000002" "0062"          // key "b"
                                    "00000002" "0042"          // display name "B"
                                    "00000001" "00" "01"       // QVariant bool true
                                    "0093" "000000fa" "00000003"); // tag 147: transition 250, 3
    EXPECT_EQ(bodyBytes(sampleSkin()).toHex(), expected.toHex());
    const InterfaceSkin read = readBody<InterfaceSkin>(expected);
    // Equal bytes after a second write show that no property lost its class, as the integer fields
    // would otherwise be missing.
    EXPECT_EQ(bodyBytes(read).toHex(), expected.toHex());
    ASSERT_NE(read.property(QStringLiteral("a")), nullptr);
    EXPECT_EQ(read.property(QStringLiteral("a"))->valueKind(), SkinProperty::IntKind);
    EXPECT_EQ(read.transition.first, 250);
}

TEST(InterfaceSkin, ReadingKeepsTheLaterOfTwoEqualKeysAndRefusesUnknownKinds)
{
    // Two properties of kind 4, both with the key "k" and a null display name. Their variants have
    // type 0a, a QString, holding "1" and then "2". The skin name is null and the transition is
    // 300, 3.
    const QByteArray twice = hex("ffffffff" "00000000" "00000002"
                                 "00000004" "0097" "00000002" "006b" "ffffffff" "0000000a00" "00000002" "0031"
                                 "00000004" "0097" "00000002" "006b" "ffffffff" "0000000a00" "00000002" "0032"
                                 "0093" "0000012c" "00000003");
    const InterfaceSkin skin = readBody<InterfaceSkin>(twice);
    ASSERT_EQ(skin.properties.size(), 1u);
    EXPECT_EQ(skin.property(QStringLiteral("k"))->value, QVariant(QStringLiteral("2")));

    // The count promises one property, but its kind 7 has no class. The read must end with the
    // stream's error and not go on with a null property.
    const QByteArray unknownKind = hex("ffffffff" "00000000" "00000001" "00000007" "0097");
    InterfaceSkin damaged;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(unknownKind, currentStreamVersion, [&](InStream& in) { damaged.read(in); });
              }),
              "Error reading from file");
}

TEST(InterfaceSkinSet, CopiesAreIndependentAndStreamsRoundTrip)
{
    InterfaceSkinSet set(4);
    set.skins.emplace(QStringLiteral("S"), sampleSkin());
    set.skins.emplace(QStringLiteral("T"), InterfaceSkin(1, QStringLiteral("T")));
    // A skin holds its properties through pointers, so the copy has to duplicate the properties
    // themselves. Otherwise the 40 written below would show up in the original as well.
    InterfaceSkinSet copy = set.copy();
    copy.skins.at(QStringLiteral("S")).properties.at(QStringLiteral("a"))->value = 40;
    EXPECT_EQ(set.skins.at(QStringLiteral("S")).property(QStringLiteral("a"))->value, QVariant(2));
    EXPECT_EQ(copy.skins.at(QStringLiteral("S")).property(QStringLiteral("a"))->value, QVariant(40));

    const QByteArray bytes = bodyBytes(set);
    // The set's number 4, then the count of 2 skins.
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray("0000000400000002"));
    EXPECT_EQ(bytes.mid(8, 2).toHex(), QByteArray("0094")) << "each skin framed by tag 148";
    const InterfaceSkinSet read = readBody<InterfaceSkinSet>(bytes);
    EXPECT_EQ(read.number, 4);
    EXPECT_EQ(read.skins.size(), 2u);
    EXPECT_EQ(bodyBytes(read), bytes);
    // The text form is judged by its binary bytes, so whatever the binary form stores must also
    // survive as text.
    const InterfaceSkinSet text = project_settings_test::textCopy(set);
    EXPECT_EQ(bodyBytes(text), bytes);
}

TEST(SkinPropertyKey, OrderAndStreamForm)
{
    SkinPropertyKey key;
    key.number = -1;
    key.name = QStringLiteral("n");
    // The number -1 is stored as ffffffff, followed by the name with its length of 2 bytes.
    EXPECT_EQ(bodyBytes(key).toHex(), QByteArray("ffffffff00000002006e"));
    const SkinPropertyKey read = readBody<SkinPropertyKey>(bodyBytes(key));
    EXPECT_EQ(read, key);
    SkinPropertyKey later = key;
    later.name = QStringLiteral("o");
    // With equal numbers the name decides the order.
    EXPECT_LT(key, later);
}

} // namespace interface_skin_test
