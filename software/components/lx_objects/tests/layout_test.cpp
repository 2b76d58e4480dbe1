/*
 * Checks the stored forms of LayoutProperties, Layout and BackgroundElement, in the current
 * version and in several older ones. Old properties carry their background inside the stream,
 * where newer ones hold only element numbers. Such a background is handed to a LegacyStreamedData
 * collector found through the stream's context values, filed under the array and layout it belongs
 * to. The helpers set up that context and build the old byte layout around a given background, so
 * the tests can vary the background and the version alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "archive/legacy_streamed_data.h"
#include "devices_test_support.h"
#include "output/background_element.h"
#include "output/layout.h"
#include "output/layout_properties.h"

namespace layout_test {

using devices_test::StreamBytes;

// Its sixteen bytes run from 01 to 10 in hex, so a swapped byte order in a stream would be visible
// at once.
const QUuid kImage(QStringLiteral("{01020304-0506-0708-090a-0b0c0d0e0f10}"));

// Reads properties of the version as if they belonged to layout 6 of array 23.
LayoutProperties readWithCollector(const QByteArray& bytes, uint16_t version,
                                   const std::shared_ptr<LegacyStreamedData>& collector)
{
    LayoutProperties properties;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) {
        // The context has to be in place before read runs, since that is where the owner comes
        // from. Slot 0 holds the layout number and slot 1 the array number, while OwnerKey takes
        // the array first: (23, 6).
        in.setContextValue(0, QVariant(uint(6)));
        in.setContextValue(1, QVariant(23));
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(collector));
        properties.read(in);
    }));
    return properties;
}

// Size, colour, the given background bytes, then a hidden grid and an old grid spacing.
QByteArray oldProperties(const QByteArray& backgrounds)
{
    // The background sits in the middle, so the grid fields behind it come out right only if the
    // read consumes exactly the background's bytes. The spacing 250 and the 5 after it are single
    // numbers that serve both axes.
    return StreamBytes()
        .u32(100).u32(50).u32(0xFF000000)
        .append(backgrounds)
        .boolean(false).u32(0xFF00FF00).u32(250).u32(5);
}

TEST(LayoutProperties, NewPropertiesAndTheirStreamForm)
{
    LayoutProperties properties;
    EXPECT_EQ(properties.size, QSize(8000, 6000));
    EXPECT_EQ(properties.backgroundColour, 0xFFFFFFFFu);
    EXPECT_TRUE(properties.backgroundElements.empty());
    EXPECT_TRUE(properties.gridVisible);
    EXPECT_EQ(properties.gridColour, 0xFFA0A0A4u);
    EXPECT_EQ(properties.gridSpacing, QPoint(240, 240));
    EXPECT_EQ(properties.gridSubdivisions, QPoint(4, 4));
    EXPECT_FALSE(properties.extraBool);

    // Moves these two fields off their defaults, so that the read into a new object further down
    // has to bring them in.
    properties.backgroundElements = {3, 9};
    properties.extraBool = true;
    const QByteArray expected = QByteArray::fromHex(
        "00001f40" "00001770"          // size 8000 x 6000
        "ffffffff"                     // background colour
        "0006" "00000002" "00000003" "00000009" // background elements, bare
        "01" "ffa0a0a4"                // grid visible, grid colour
        "000000f0" "000000f0"          // spacing
        "00000004" "00000004"          // subdivisions
        "01");                         // extraBool
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { properties.write(out); });
    // Comparing the hex text makes a mismatch readable in the test output.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    LayoutProperties read;
    EXPECT_TRUE(lx_objects_test::readBinary(expected, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read, properties);
}

TEST(LayoutProperties, GridBeforeVersion763)
{
    // Before 763 the grid has one spacing and one subdivision count: 000000fa gives 250 for both x
    // and y, and 00000005 gives 5 for both. The data ends there, with no byte for extraBool.
    const QByteArray v762 = QByteArray::fromHex("00000064" "00000032" "ff000000" "0006" "00000000" "00" "ff00ff00"
                                                "000000fa" "00000005");
    LayoutProperties properties;
    // Set beforehand to show that a version without the field leaves it as it was; the read does
    // not put it back to its default of false.
    properties.extraBool = true;
    EXPECT_TRUE(lx_objects_test::readBinary(v762, 762, [&](InStream& in) { properties.read(in); }));
    EXPECT_EQ(properties.gridSpacing, QPoint(250, 250));
    EXPECT_EQ(properties.gridSubdivisions, QPoint(5, 5));
    EXPECT_FALSE(properties.gridVisible);
    EXPECT_EQ(properties.gridColour, 0xFF00FF00u);
    EXPECT_TRUE(properties.extraBool);
}

TEST(LayoutProperties, OldBackgroundsGoToTheCollector)
{
    const LayoutPropertiesLegacy::OwnerKey owner(23, 6);

    // 62 to 302: a uuid, a name and a value; a null uuid gives nothing.
    auto collector = std::make_shared<LegacyStreamedData>();
    const QByteArray none = oldProperties(StreamBytes().append(QUuid().toRfc4122()).string(QStringLiteral("x")).u8(1));
    const LayoutProperties plain = readWithCollector(none, 200, collector);
    // This value lies behind the background in the stream, so 250 also shows that the uuid, name
    // and byte were skipped at their full length, although nothing was kept.
    EXPECT_EQ(plain.gridSpacing, QPoint(250, 250));
    // The section is created only when there is a background to put in it, so its absence means
    // that nothing was collected.
    EXPECT_EQ(collector->findSection<LayoutPropertiesLegacy>(), nullptr);

    const QByteArray image =
        oldProperties(StreamBytes().append(kImage.toRfc4122()).string(QStringLiteral("Plan")).u8(7));
    // Version 302 is the last with this layout; the read above used 200, from the middle of the
    // range.
    const LayoutProperties withImage = readWithCollector(image, 302, collector);
    // The background does not become an element number here. It waits in the collector under its
    // owner, and the properties themselves stay without one.
    EXPECT_TRUE(withImage.backgroundElements.empty());
    const LayoutPropertiesLegacy* legacy = collector->findSection<LayoutPropertiesLegacy>();
    // Stops the test here, because the lines below go through the pointer.
    ASSERT_NE(legacy, nullptr);
    ASSERT_EQ(legacy->legacyBackgrounds.count(owner), 1u);
    const BackgroundElement& background = legacy->legacyBackgrounds.at(owner);
    // The old stream gives only the uuid, the name and the last value, 7. The rest is filled in:
    // position (0, 0), no clip rectangle and a scale of 10.0, which is not the 1.0 of a newly made
    // element.
    EXPECT_TRUE(background.equals(
        BackgroundElement(kImage, QStringLiteral("Plan"), 10.0, QPointF(0, 0), QRectF(), 7)));

    // 13 to 61: a resource key and a value; key -1 gives nothing.
    auto older = std::make_shared<LegacyStreamedData>();
    // Both reads share one collector: the first, with key -1 in version 61, must leave it without
    // a section, so the section found after the second can only come from key 12. Together they
    // cover both ends of the range, 61 and 13.
    readWithCollector(oldProperties(StreamBytes().u32(0xFFFFFFFF).u8(2)), 61, older);
    EXPECT_EQ(older->findSection<LayoutPropertiesLegacy>(), nullptr);
    readWithCollector(oldProperties(StreamBytes().u32(12).u8(2)), 13, older);
    ASSERT_NE(older->findSection<LayoutPropertiesLegacy>(), nullptr);
    EXPECT_EQ(older->findSection<LayoutPropertiesLegacy>()->resourceKeyBackgrounds.at(owner),
              (LayoutPropertiesLegacy::ResourceKeyBackground{12, 2}));

    // Up to 12: a name and a value, dropped.
    auto oldest = std::make_shared<LegacyStreamedData>();
    // Reading still has to step over the name and the value, even though they are not kept.
    readWithCollector(oldProperties(StreamBytes().string(QStringLiteral("bg.png")).u8(3)), 12, oldest);
    EXPECT_EQ(oldest->findSection<LayoutPropertiesLegacy>(), nullptr);

    // Without a collector the old background is read and dropped.
    LayoutProperties alone;
    // No context values are set at all here, so the read must cope without an owner as well as
    // without a collector.
    EXPECT_TRUE(lx_objects_test::readBinary(image, 200, [&](InStream& in) { alone.read(in); }));
}

TEST(Layout, NewLayoutAndStreamForms)
{
    Layout layout;
    EXPECT_EQ(layout.userObjectId(), UserObjectId());
    EXPECT_EQ(layout.properties(), LayoutProperties());
    EXPECT_EQ(layout.extraInt(), -1);

    layout.setUserObjectId(UserObjectId(1, QStringLiteral("L")));
    // Set through the layout but stored in its properties: 100 and 50 show up as 00000064 and
    // 00000032 inside the properties frame.
    layout.setGridSpacing(QPoint(100, 50));
    layout.setExtraInt(8);
    // The name's length counts bytes, not characters: "L" takes two bytes as 004c. The tag 00a9 is
    // 169, the same number that frames the properties in the old stream below.
    const QByteArray expected = QByteArray::fromHex(
        "01b9" "00000001" "00000002" "004c" // UserObjectId 1, "L"
        "00a9"                             // LayoutProperties frame
        "00001f40" "00001770" "ffffffff" "0006" "00000000" "01" "ffa0a0a4"
        "00000064" "00000032" "00000004" "00000004" "00"
        "00000008");                       // extraInt
    EXPECT_EQ(devices_test::bytesOf(layout).toHex(), expected.toHex());
    // Writing the object again and comparing bytes covers each streamed field at once, so a field
    // lost in a copy cannot go unnoticed.
    EXPECT_EQ(devices_test::bytesOf(devices_test::readAs<Layout>(expected)), expected);
    EXPECT_EQ(devices_test::bytesOf(devices_test::textCopy(layout)), expected);
    const std::unique_ptr<Archive::ObjectBase> clone(layout.clone());
    EXPECT_EQ(devices_test::bytesOf(dynamic_cast<const Layout&>(*clone)), expected);

    // Version 299: the number before the name, unframed; no extraInt.
    const QByteArray v299 = StreamBytes()
                                .u32(4).string(QStringLiteral("Old"))
                                .tag(169)
                                .append(oldProperties(StreamBytes().append(QUuid().toRfc4122()).string(QString()).u8(0)));
    // Version 299 falls in the range with a uuid background. The uuid is null and there is no
    // collector, so the background leaves no trace.
    const Layout old = devices_test::readAs<Layout>(v299, 299);
    EXPECT_EQ(old.userObjectId(), UserObjectId(4, QStringLiteral("Old")));
    // The old stream has no such field, so the value of a new layout remains.
    EXPECT_EQ(old.extraInt(), -1);
    EXPECT_EQ(old.properties().size, QSize(100, 50));
}

TEST(BackgroundElement, StreamFormAndEquality)
{
    const BackgroundElement element(kImage, QStringLiteral("B"), 2.5, QPointF(1.5, -2), QRectF(0, 0, 10, 20), 9);
    // Coordinates and scale are stored as big-endian 64-bit doubles, with the clip rectangle as x,
    // y, width and height: 4024000000000000 is 10 and 4034000000000000 is 20.
    const QByteArray expected = StreamBytes()
                                    .append(kImage.toRfc4122())
                                    .string(QStringLiteral("B"))
                                    .hex("4004000000000000")                       // scale 2.5
                                    .hex("3ff8000000000000" "c000000000000000")   // position
                                    .hex("0000000000000000" "0000000000000000"
                                         "4024000000000000" "4034000000000000")   // clip rectangle
                                    .u8(9);
    EXPECT_EQ(devices_test::bytesOf(element).toHex(), QByteArray(expected).toHex());
    EXPECT_TRUE(devices_test::readAs<BackgroundElement>(expected).equals(element));
    EXPECT_TRUE(devices_test::textCopy(element).equals(element));
    const std::unique_ptr<Archive::ObjectBase> clone(element.clone());
    EXPECT_TRUE(dynamic_cast<const BackgroundElement&>(*clone).equals(element));

    const BackgroundElement fresh;
    EXPECT_TRUE(fresh.imageUuid().isNull());
    EXPECT_EQ(fresh.scale(), 1.0);
    EXPECT_EQ(fresh.position(), QPointF(0, 0));
    EXPECT_TRUE(fresh.clipRect().isEmpty());
    EXPECT_EQ(fresh.extraByte(), 0);

    struct Row
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(BackgroundElement&);
        bool equal;
    };
    // Position and clip rectangle use Qt's fuzzy comparison, which allows a relative difference of
    // about 1e-12: 1.5 + 1e-14 still counts as equal, 1.5001 does not. The scale is compared
    // exactly, so even 2.5 + 1e-15, a few of the smallest steps a double can take there, makes a
    // difference.
    const Row rows[] = {
        {"a position within the fuzzy tolerance",
         [](BackgroundElement& e) { e.setPosition(QPointF(1.5 + 1e-14, -2)); }, true},
        {"a clip size within the fuzzy tolerance",
         [](BackgroundElement& e) { e.setClipRect(QRectF(0, 0, 10 + 1e-13, 20)); }, true},
        {"a position further off", [](BackgroundElement& e) { e.setPosition(QPointF(1.5001, -2)); }, false},
        {"the scale compares exactly", [](BackgroundElement& e) { e.setScale(2.5 + 1e-15); }, false},
        {"another clip corner", [](BackgroundElement& e) { e.setClipRect(QRectF(1, 0, 10, 20)); }, false},
        {"another name", [](BackgroundElement& e) { e.setName(QStringLiteral("C")); }, false},
        {"another image", [](BackgroundElement& e) { e.setImageUuid(QUuid()); }, false},
        {"another extra byte", [](BackgroundElement& e) { e.setExtraByte(0); }, false},
    };
    for (const Row& row : rows) {
        // Each row starts from a new copy, so one change cannot hide or add to another.
        BackgroundElement changed = element;
        row.change(changed);
        EXPECT_EQ(changed.equals(element), row.equal) << row.what;
    }
}

} // namespace layout_test
