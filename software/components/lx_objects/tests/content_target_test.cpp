/*
 * Checks the stream layouts of content targets and their output masks, byte for byte in the
 * current form and by converted values in older ones. A sample target, its hand-written hex and a
 * field-by-field comparison serve several tests, so the three have to change together. A mask's
 * bytes do not include its image size: the target lends it through a context value on the stream,
 * or the caller passes it to readFramed. Further tests feed in damaged counts and sizes and expect
 * the ordinary read error.
 */
#include <cstring>

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "lx_objects_test_support.h"
#include "output/content_target.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

namespace content_target_test {

// The padding at the end of each row is part of the result, so comparisons cover it too. A null
// image gives an empty array without its plane being touched.
QByteArray imageBytes(const Image& image)
{
    if (image.isNull())
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(image.planeData(0)), int(image.planeSize(0)));
}

// A 3 x 2 mask image: rows of three pixels padded to four bytes.
OutputMask generatedMask()
{
    OutputMask mask;
    mask.kind = OutputMask::Generated;
    mask.enabled = true;
    mask.parameterA = 0x10;
    mask.parameterB = 0x20;
    // Two rows of four bytes make the eight bytes copied below. If the size changes, the pixel
    // array must change with it, or memcpy would run past one of the two buffers.
    mask.image = OutputMask::makeImage(QSize(3, 2));
    const uint8_t pixels[] = {0xA1, 0xA2, 0xA3, 0, 0xB1, 0xB2, 0xB3, 0};
    std::memcpy(mask.image.planeData(0), pixels, sizeof pixels);
    return mask;
}

// The size matches the 3 x 2 mask image, because the reader works out the image's length from the
// target's size. The coordinates are exact in binary, so they can be compared with EXPECT_EQ and
// written out as hex. Any change here also has to go into sampleTargetHex.
ContentTarget sampleTarget()
{
    ContentTarget target;
    target.size = QSize(3, 2);
    target.angle = 90;
    target.position = QPointF(0.25, 0.5);
    target.firstFlag = true;
    target.value = 7;
    target.byteValue = 1;
    target.mask = generatedMask();
    ContentTargetInstance instance;
    instance.position = QPointF(1.5, 2.0);
    instance.byteValue = 9;
    target.instances[2] = instance;
    return target;
}

// Comparing member by member lets a failure name the field that differs. A new member of
// ContentTarget needs its own line here, or losing it in the stream would go unnoticed by the
// tests that use this helper.
void expectSameTarget(const ContentTarget& actual, const ContentTarget& expected)
{
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.angle, expected.angle);
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_EQ(actual.firstFlag, expected.firstFlag);
    EXPECT_EQ(actual.secondFlag, expected.secondFlag);
    EXPECT_EQ(actual.value, expected.value);
    EXPECT_EQ(actual.byteValue, expected.byteValue);
    EXPECT_EQ(actual.mask.kind, expected.mask.kind);
    EXPECT_EQ(actual.mask.enabled, expected.mask.enabled);
    EXPECT_EQ(actual.mask.parameterA, expected.mask.parameterA);
    EXPECT_EQ(actual.mask.parameterB, expected.mask.parameterB);
    EXPECT_EQ(actual.mask.resourceUuid, expected.mask.resourceUuid);
    EXPECT_EQ(actual.mask.resourceName, expected.mask.resourceName);
    EXPECT_EQ(imageBytes(actual.mask.image), imageBytes(expected.mask.image));
    EXPECT_EQ(actual.instances, expected.instances);
}

// Tag 253 and the current form of sampleTarget().
const QByteArray sampleTargetHex = "00fd"
                                   "00000003" "00000002"                  // size 3 x 2
                                   "0000005a"                             // angle 90
                                   "3fd0000000000000" "3fe0000000000000"  // position (0.25, 0.5)
                                   "01" "00"                              // the two flags
                                   "00000007"                             // value
                                   "01"                                   // byte value
                                   "0192" "01" "01" "10" "20"             // mask: tag 402, kind 1, enabled, parameters
                                   "a1a2a300" "b1b2b300"                  // its image, rows padded to 4 bytes
                                   "0008" "00000001"                      // instances: map of one
                                   "02" "0101"                            // key 2, tag 257
                                   "3ff8000000000000" "4000000000000000"  // position (1.5, 2)
                                   "09";

// These values also matter for old data: a field that a layout does not hold keeps its default
// after reading, as byteValue does with 1 in the older versions below.
TEST(ContentTarget, NewTargetHoldsItsDefaults)
{
    const ContentTarget target;
    EXPECT_FALSE(target.size.isValid());
    EXPECT_EQ(target.angle, 0);
    EXPECT_EQ(target.position, QPointF());
    EXPECT_FALSE(target.firstFlag);
    EXPECT_FALSE(target.secondFlag);
    EXPECT_EQ(target.value, 0u);
    EXPECT_EQ(target.byteValue, 1);
    EXPECT_EQ(target.mask.kind, OutputMask::None);
    EXPECT_TRUE(target.mask.image.isNull());
    EXPECT_TRUE(target.instances.empty());
}

TEST(ContentTarget, CurrentFormByteForByte)
{
    const ContentTarget target = sampleTarget();
    // writeFramed puts tag 253 around the body, hence the leading 00fd. The text form is only
    // checked by a round trip, not against fixed text.
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, target); });
    EXPECT_EQ(bytes.toHex(), sampleTargetHex);

    ContentTarget binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, binary); }));
    expectSameTarget(binary, target);

    ContentTarget text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, target); },
                                   [&](InStream& in) { Archive::readFramed(in, text); });
    expectSameTarget(text, target);
}

TEST(ContentTarget, MapOfTargetsByKey)
{
    std::map<uint8_t, ContentTarget> targets;
    targets[1] = sampleTarget();
    // Everything but the size stays at its default, so this entry covers a target with no mask
    // image and no instances.
    targets[5].size = QSize(0, 0);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeContentTargets(out, targets); });
    // The map is tag 8, a 32-bit count of 2, then each one-byte key followed by its framed target,
    // lowest key first.
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("0008" "00000002" "01") + QByteArray::fromHex(sampleTargetHex)));

    std::map<uint8_t, ContentTarget> binary;
    binary[9] = ContentTarget(); // replaced by the read
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { readContentTargets(in, binary); }));
    ASSERT_EQ(binary.size(), 2u);
    expectSameTarget(binary.at(1), targets.at(1));
    expectSameTarget(binary.at(5), targets.at(5));

    std::map<uint8_t, ContentTarget> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeContentTargets(out, targets); },
                                   [&](InStream& in) { readContentTargets(in, text); });
    ASSERT_EQ(text.size(), 2u);
    expectSameTarget(text.at(1), targets.at(1));
}

// An older layout: size, angle, position, then what the version holds, then instances.
QByteArray legacyTarget(uint16_t version, QSize size, qint32 angle, QPointF position,
                        const std::function<void(OutStream&)>& middle = {})
{
    // The version goes to the stream as well, so that the basic types are written for the same
    // version the test later reads with. The middle part may be left out for versions that hold
    // nothing there.
    return lx_objects_test::binaryBytes([&](OutStream& out) {
        out << size << angle << position;
        if (middle)
            middle(out);
        out.openTag(StreamTag::Map, true);
        // The count is of stored entries, not of distinct keys: both entries use key 3, so a
        // reader ends up with one instance.
        out << quint32(2);
        out << quint8(3);
        out.openTag(257, true);
        out << QPointF(1, 1) << quint8(4);
        out.closeTag(257);
        out << quint8(3); // the same key again takes the later values
        out.openTag(257, true);
        out << QPointF(6, 7) << quint8(8);
        out.closeTag(257);
        out.closeTag(StreamTag::Map);
    }, version);
}

TEST(ContentTarget, OlderLayoutsReadWithTheirConversions)
{
    // Before 150 the angle counts whole turns; before 175 the position is the centre.
    ContentTarget v149;
    // One turn becomes 360 degrees. The centre (2, 3) of a 10 x 4 target becomes the corner by
    // adding half a pixel and taking off half the size: 2 + 0.5 - 5 = -2.5 and 3 + 0.5 - 2 = 1.5.
    EXPECT_TRUE(lx_objects_test::readBinary(
        legacyTarget(149, QSize(10, 4), 1, QPointF(2, 3), [](OutStream& out) { out << true << true; }), 149,
        [&](InStream& in) { v149.read(in); }));
    EXPECT_EQ(v149.angle, 360);
    EXPECT_EQ(v149.position, QPointF(-2.5, 1.5));
    EXPECT_TRUE(v149.firstFlag);
    EXPECT_TRUE(v149.secondFlag);
    EXPECT_EQ(v149.value, 0u);
    EXPECT_EQ(v149.byteValue, 1);
    EXPECT_EQ(v149.mask.kind, OutputMask::None);
    ASSERT_EQ(v149.instances.size(), 1u);
    EXPECT_EQ(v149.instances.at(3).position, QPointF(6, 7));
    EXPECT_EQ(v149.instances.at(3).byteValue, 8);

    // Version 174: the mask is there, the position still the centre, the angle in degrees.
    ContentTarget v174;
    // The framed mask follows the flags directly, as there is no value yet. With kind 0 it ends
    // after the switch.
    EXPECT_TRUE(lx_objects_test::readBinary(legacyTarget(174, QSize(10, 4), 45, QPointF(2, 3),
                                                         [](OutStream& out) {
                                                             out << false << true;
                                                             out.openTag(402, true);
                                                             out << quint8(0) << true;
                                                             out.closeTag(402);
                                                         }),
                                            174, [&](InStream& in) { v174.read(in); }));
    EXPECT_EQ(v174.angle, 45);
    EXPECT_EQ(v174.position, QPointF(-2.5, 1.5));
    EXPECT_TRUE(v174.mask.enabled);

    // Version 119 has no flags.
    ContentTarget v119;
    // For a 2 x 2 target the centre (0.5, 0.5) gives 0.5 + 0.5 - 1 = 0 on both axes. The instances
    // follow straight after the position.
    EXPECT_TRUE(lx_objects_test::readBinary(legacyTarget(119, QSize(2, 2), 0, QPointF(0.5, 0.5)), 119,
                                            [&](InStream& in) { v119.read(in); }));
    EXPECT_EQ(v119.position, QPointF(0, 0));
    EXPECT_FALSE(v119.firstFlag);

    // 176 adds the value, 300 the byte; 175 already holds the corner.
    ContentTarget v299;
    // The value sits between the flags and the mask. Position and angle are taken as stored, and
    // the missing byte keeps its default of 1.
    EXPECT_TRUE(lx_objects_test::readBinary(legacyTarget(299, QSize(10, 4), 2, QPointF(2, 3),
                                                         [](OutStream& out) {
                                                             out << false << false << quint32(77);
                                                             out.openTag(402, true);
                                                             out << quint8(0) << false;
                                                             out.closeTag(402);
                                                         }),
                                            299, [&](InStream& in) { v299.read(in); }));
    EXPECT_EQ(v299.position, QPointF(2, 3));
    EXPECT_EQ(v299.angle, 2);
    EXPECT_EQ(v299.value, 77u);
    EXPECT_EQ(v299.byteValue, 1);
}

TEST(ContentTarget, TheMaskSizeIsLentThroughTheContextOnlyWhileTheMaskIsRead)
{
    const QByteArray bytes
        = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, sampleTarget()); });
    ContentTarget target;
    QVariant after;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) {
        // A load keeps its collector of old-layout data in the same slot.
        in.setContextValue(OutputMask::SIZE_CONTEXT_INDEX, QStringLiteral("collector"));
        Archive::readFramed(in, target);
        after = in.contextValue(OutputMask::SIZE_CONTEXT_INDEX);
    }));
    // The right pixels show that the mask found the size in the slot, and the unchanged string
    // shows that the slot was restored afterwards. Without the restore, objects read later in a
    // load would find a size where they expect the collector.
    EXPECT_EQ(imageBytes(target.mask.image), imageBytes(generatedMask().image));
    EXPECT_EQ(after, QVariant(QStringLiteral("collector")));
}

TEST(ContentTarget, DamagedCountsAndSizesFailAsReadErrors)
{
    struct Row
    {
        const char* what;
        QByteArray bytes;
    };
    // Each row is valid up to the damaged number, so the failure comes from that number alone. In
    // the second row the lengths added up are tag, size, angle, position, flags, value, byte
    // value, mask head, image and map tag: 53 bytes, which stops just before the instance count.
    const Row rows[] = {
        {"target count", QByteArray::fromHex("0008" "ffffffff" "01")},
        // The sample target up to its instance map, which claims 0xFFFFFFFF entries.
        {"instance count", QByteArray::fromHex("0008" "00000001" "01")
                               + QByteArray::fromHex(sampleTargetHex).left(2 + 8 + 4 + 16 + 2 + 4 + 1 + 6 + 8 + 2)
                               + QByteArray::fromHex("ffffffff")},
        // A mask image of 100000 x 100000 pixels with only a few bytes behind it.
        {"mask size", QByteArray::fromHex("0008" "00000001" "01" "00fd"
                                          "000186a0" "000186a0" "00000000"
                                          "0000000000000000" "0000000000000000" "00" "00" "00000000" "01"
                                          "0192" "01" "01" "00" "00" "0102030405")},
    };
    for (const Row& row : rows) {
        std::map<uint8_t, ContentTarget> targets;
        // A count or size taken from the stream must end in the reader's own error, not in a
        // failed allocation or an endless loop. The map is new for each row, so nothing carries
        // over.
        const std::string error = lx_objects_test::runtimeErrorText([&] {
            lx_objects_test::readBinary(row.bytes, currentStreamVersion,
                                        [&](InStream& in) { readContentTargets(in, targets); });
        });
        EXPECT_EQ(error, StreamError::ReadingFromFile) << row.what;
    }
}

TEST(OutputMask, EachKindWritesItsOwnFields)
{
    // Kind 0 is no mask: the kind and the switch, no image bytes.
    OutputMask none;
    none.enabled = true;
    // The image is set on purpose, to show that kind 0 leaves it out even when there is one.
    none.image = OutputMask::makeImage(QSize(4, 1));
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { OutputMask::writeFramed(out, none); }).toHex(),
              QByteArray("0192" "00" "01"));

    // Kind 2 writes a uuid and a name where kind 1 has its two parameters. The name is a byte
    // count and then UTF-16, so "M" takes 2 bytes. Only the first image byte is set; the expected
    // zeros after it are padding.
    OutputMask fromResource;
    fromResource.kind = OutputMask::FromResource;
    fromResource.resourceUuid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    fromResource.resourceName = QStringLiteral("M");
    fromResource.image = OutputMask::makeImage(QSize(1, 1));
    fromResource.image.planeData(0)[0] = 0x7F;
    const QByteArray bytes
        = lx_objects_test::binaryBytes([&](OutStream& out) { OutputMask::writeFramed(out, fromResource); });
    EXPECT_EQ(bytes.toHex(), QByteArray("0192" "02" "00"
                                        "00112233445566778899aabbccddeeff" // uuid
                                        "00000002" "004d"                  // "M"
                                        "7f000000"));                      // one pixel padded to a word

    OutputMask read;
    // The size is handed over directly here, and it must match the image that was written, since
    // it decides how many bytes are read.
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { OutputMask::readFramed(in, read, QSize(1, 1)); }));
    EXPECT_EQ(read.resourceUuid, fromResource.resourceUuid);
    EXPECT_EQ(read.resourceName, QStringLiteral("M"));
    EXPECT_EQ(imageBytes(read.image), QByteArray::fromHex("7f000000"));

    // Before 178 a resource mask holds no uuid.
    OutputMask v177;
    // The name follows the switch directly, and the uuid stays null instead of taking its bytes
    // from the name.
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("0192" "02" "01" "00000002" "004d" "7f000000"), 177,
                                            [&](InStream& in) { OutputMask::readFramed(in, v177, QSize(1, 1)); }));
    EXPECT_TRUE(v177.resourceUuid.isNull());
    EXPECT_EQ(v177.resourceName, QStringLiteral("M"));
    EXPECT_EQ(imageBytes(v177.image), QByteArray::fromHex("7f000000"));

    // A target without a valid size has a mask without an image.
    OutputMask unsized;
    // The data ends after the two parameters, so trying to read any image byte would fail. QSize()
    // is -1 x -1 and therefore not valid.
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("0192" "01" "01" "05" "06"), currentStreamVersion,
                                            [&](InStream& in) { OutputMask::readFramed(in, unsized, QSize()); }));
    EXPECT_TRUE(unsized.image.isNull());
    EXPECT_EQ(unsized.parameterB, 6);
}

} // namespace content_target_test
