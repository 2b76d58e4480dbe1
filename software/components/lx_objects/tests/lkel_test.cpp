/*
 * Checks the compact duration code and Lkel, an element whose fields are packed into four 32-bit
 * words and two duration codes. What a field means, and which payload is streamed, depends on the
 * element's kind. The tests therefore go through setters, stream forms and old layouts kind by
 * kind. The last test writes a long element list to a file and reads it in three ways, with
 * readElements, with the ordinary operator and with decoding deferred, which must agree in
 * elements and in errors.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include <QtCore/QTemporaryDir>

#include "programming/lkel.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/deferred_decoding.h"
#include "stream/stream_containers.h"
#include "stream_version_test_support.h"

namespace lkel_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

TEST(CompactDuration, EncodesInCoarserStepsAsDurationsGrow)
{
    struct Row
    {
        uint32_t duration;
        uint16_t code;
        uint32_t decoded;
    };
    // The two top bits of a code pick the step. Below 0x2000 a code is the duration itself; then
    // steps of 10 count from 8190, steps of 100 from 90090 and steps of 1000 from 1728090. So 8205
    // gives (8205 - 8190) / 10 = 1, code 0x2001, which decodes to 8190 + 10 = 8200. Rounding goes
    // down, and each later range starts a little below its first input: 8192 comes back as 8190.
    const Row rows[] = {
        {0, 0, 0},
        {8191, 8191, 8191},
        {8192, 0x2000, 8190},
        {8205, 0x2001, 8200},
        {90110 - 1, 0x3fff, 90100},
        {90110, 0x4000, 90090},
        {1728490 - 1, 0x7fff, 1728390},
        {1728490, 0x8000, 1728090},
        {0x7fff * 1000 + 1728090 - 1, 0xfffe, 0x7ffe * 1000 + 1728090},
        {0x7fff * 1000 + 1728090, 0xffff, 0x7fff * 1000 + 1728090},
        {34496090, 0xffff, 0x7fff * 1000 + 1728090},
        {0xffffffff, 0xffff, 0x7fff * 1000 + 1728090},
    };
    // Decoding is checked against the expected code, not against the duration, since the coarser
    // ranges do not give the input back.
    for (const Row& row : rows) {
        EXPECT_EQ(encodeDuration(row.duration), row.code) << row.duration;
        EXPECT_EQ(decodeDuration(row.code), row.decoded) << row.duration;
    }
}

TEST(CompactDuration, MillisecondsBecomeTheCentisecondsALookKeepsWithoutWrapping)
{
    // Ten milliseconds make one centisecond and the remainder is cut off, so 12345 gives 1234.
    // Negative input gives 0. LONGEST * 10 + 9 still divides to LONGEST, while one millisecond
    // more would be LONGEST + 1 and is held at the limit.
    const std::pair<int64_t, uint32_t> rows[] = {
        {-5, 0},
        {0, 0},
        {9, 0},
        {12345, 1234},
        {int64_t{CompactDuration::LONGEST} * 10 + 9, CompactDuration::LONGEST},
        {int64_t{CompactDuration::LONGEST} * 10 + 10, CompactDuration::LONGEST},
        // 9999:99:99 typed as a packed clock: past 32 bits of centiseconds, once cast to 0.
        {(9999LL * 3600 + 99 * 60 + 99) * 1000, CompactDuration::LONGEST},
        {INT64_MAX, CompactDuration::LONGEST},
    };
    for (const auto& [milliseconds, centiseconds] : rows)
        EXPECT_EQ(lookCentiseconds(milliseconds), centiseconds) << milliseconds;
    // Ties the two limits together: the longest duration a look keeps is one that reaches the
    // largest code.
    EXPECT_EQ(encodeDuration(CompactDuration::LONGEST), CompactDuration::LARGEST_CODE);
}

Lkel ofType(Lkel::Type type)
{
    // Use this before setting values: setValues and setSubIndex choose where to store by the kind,
    // so a kind set afterwards would leave bits laid out for another one.
    Lkel e;
    e.setType(type);
    return e;
}

TEST(Lkel, FieldsKeepTheirBitsApart)
{
    Lkel e;
    e.setFixelId(0xffff);
    e.setOrderKey(0xfff);
    e.setFadeCurve(0xf);
    e.setFuncId(0xff);
    e.setType(Lkel::LKEL_DMX_RECORDING);
    e.setValueOrId(0x1234);
    e.setExponent(5);
    e.setValueA(0xabc);
    e.setSubIndexByte(0x5a);
    e.setValueC(0x123);
    // Word 0 is full with 16 bits of fixel id, 12 of order key and 4 of fade curve. In word 1 the
    // function id takes the low byte, the kind 0xc the four bits above it, and 0x1234 the upper
    // half. In word 2 the exponent has the three bits from 13, so 5 shows as a000, below the 12
    // bits of value A. Word 3 has the sub-index byte at the bottom and value C at the top.
    EXPECT_EQ(e.words[0], 0xffffffffu);
    EXPECT_EQ(e.words[1], 0x12340cffu);
    EXPECT_EQ(e.words[2], 0xabc0a000u);
    EXPECT_EQ(e.words[3], 0x1230005au);
    // A value too wide for its field keeps its low bits and leaves the neighbours alone.
    e.setOrderKey(0x1001);
    EXPECT_EQ(e.orderKey(), 0x001);
    EXPECT_EQ(e.fixelId(), 0xffff);
    EXPECT_EQ(e.fadeCurve(), 0xf);
}

TEST(Lkel, SetValuesSharesOneExponentAmongTheKindsValues)
{
    struct Row
    {
        Lkel::Type type;
        uint32_t a, b, c;
        uint16_t valueA, valueB, valueC;
        uint8_t exponent;
        uint64_t scaled, secondary, primary;
    };
    // A value has 12 bits, at most 4095, and a decimal exponent that the scaled values share; the
    // largest of them sets it. In the second row 4096 needs exponent 1, so 100, 4096 and 7 are
    // stored as 10, 409 and 0, and read back as 100, 4090 and 0. Flicker, text and pixel matrix
    // keep only the first value. For flicker and text primaryValue then comes from that one as
    // well. 0xffffffff needs 429 with exponent 7, the most that three bits can hold.
    const Row rows[] = {
        {Lkel::LKEL_VALUE, 123456, 0, 0, 1234, 0, 0, 2, 123400, 0, 0},
        {Lkel::LKEL_VALUE, 100, 4096, 7, 10, 409, 0, 1, 100, 4090, 0},
        {Lkel::LKEL_VALUE, 4095, 4095, 4095, 4095, 4095, 4095, 0, 4095, 4095, 4095},
        {Lkel::LKEL_SEQUENCE_REF, 5000, 100, 300, 500, 10, 300, 1, 5000, 100, 300},
        // The third value of kind 5 is not scaled: only its low 12 bits are kept.
        {Lkel::LKEL_SEQUENCE_REF, 1, 2, 0x1005, 1, 2, 5, 0, 1, 2, 5},
        {Lkel::LKEL_FLICKER, 50000, 9, 9, 500, 0, 0, 2, 50000, 0, 50000},
        {Lkel::LKEL_TEXT, 0xffffffff, 1, 1, 429, 0, 0, 7, 4290000000u, 0, 4290000000u},
        {Lkel::LKEL_PIXEL_MATRIX, 70000, 5, 5, 700, 0, 0, 2, 70000, 0, 0},
    };
    for (const Row& row : rows) {
        // A new element for each row, so no bits are left over from the row before.
        Lkel e = ofType(row.type);
        e.setValues(row.a, row.b, row.c);
        // Names the row in a failure by its input, since several rows share a kind.
        const auto trace = testing::Message() << "kind " << int(row.type) << " values " << row.a << ", " << row.b
                                              << ", " << row.c;
        EXPECT_EQ(e.valueA(), row.valueA) << trace;
        EXPECT_EQ(e.valueB(), row.valueB) << trace;
        EXPECT_EQ(e.valueC(), row.valueC) << trace;
        EXPECT_EQ(e.exponent(), row.exponent) << trace;
        EXPECT_EQ(e.scaledValue(), row.scaled) << trace;
        EXPECT_EQ(e.secondaryValue(), row.secondary) << trace;
        EXPECT_EQ(e.primaryValue(), row.primary) << trace;
    }
}

TEST(Lkel, TextKindsKeepTheirSubIndexInTheOptionNibbles)
{
    // A text element has no sub-index byte of its own, as its word 3 is used whole. The sub-index
    // 0xa7 is split, with 0xa in the nibble bits and 7 in the low nibble. The Field readers return
    // 0 for this kind even though small bits and effect type were set, so a sub-index is not taken
    // for an option.
    Lkel text = ofType(Lkel::LKEL_TEXT);
    text.setSmallBits(5);
    text.setEffectType(9);
    text.setSubIndex(0xa7);
    EXPECT_EQ(text.nibbleBits(), 0xa);
    EXPECT_EQ(text.subIndexLowNibble(), 7);
    EXPECT_EQ(text.subIndex(), 0xa7);
    EXPECT_EQ(text.subIndexByte(), 0);
    EXPECT_EQ(text.nibbleField(), 0);
    EXPECT_EQ(text.smallField(), 0);
    EXPECT_EQ(text.fiveBitField(), 0);

    Lkel value = ofType(Lkel::LKEL_VALUE);
    value.setSmallBits(5);
    value.setEffectType(9);
    value.setNibbleBits(3);
    // This kind has the byte, so the sub-index goes there and the nibble bits keep the 3 set just
    // before.
    value.setSubIndex(0xa7);
    EXPECT_EQ(value.subIndexByte(), 0xa7);
    EXPECT_EQ(value.subIndex(), 0xa7);
    EXPECT_EQ(value.nibbleField(), 3);
    EXPECT_EQ(value.smallField(), 5);
    EXPECT_EQ(value.fiveBitField(), 9);

    // Flicker keeps its effect type readable, but not the option fields.
    Lkel flicker = ofType(Lkel::LKEL_FLICKER);
    flicker.setEffectType(9);
    flicker.setSmallBits(5);
    EXPECT_EQ(flicker.fiveBitField(), 9);
    EXPECT_EQ(flicker.smallField(), 0);
}

TEST(Lkel, InitReferenceMakesAWholeSceneReference)
{
    Lkel e;
    // Filled in first, so that the zeros checked below show initReference clearing old values and
    // times and not just writing the id.
    e.setValues(1, 2, 3);
    e.setTimeA(500);
    e.initReference(42);
    EXPECT_EQ(e.getType(), Lkel::LKEL_REFERENCE);
    // A fixel id of 0xffff and a function id of 255, the largest each field can hold, mark the
    // reference as being for the whole scene.
    EXPECT_EQ(e.fixelId(), 0xffff);
    EXPECT_EQ(e.funcId(), 255);
    EXPECT_EQ(e.referenceIdChecked(), 42);
    EXPECT_EQ(e.timeACode, 0);
    EXPECT_EQ(e.valueA(), 0);
    EXPECT_TRUE(e.isReference());

    // Chosen so that the compact code loses nothing: (9000 - 8190) / 10 is exactly 81, and 100
    // lies in the range stored as it is.
    e.setTimeA(9000);
    e.setTimeB(100);
    EXPECT_EQ(e.timeA(), 9000u);
    EXPECT_EQ(e.timeB(), 100u);
}

TEST(LkelDeathTest, IdQueriesStopOnTheWrongKind)
{
    Lkel reference;
    reference.initReference(42);
    // The statement runs in a child process, so the element can be used again afterwards. A Trap
    // reports a condition that is TRUE and an Assert one that is FALSE; value() therefore lists
    // the kinds it refuses, while the id queries list those they accept.
    EXPECT_DEATH(reference.value(), "Trap: 'getType\\(\\) == LKEL_REFERENCE \\|\\| getType\\(\\) == LKEL_FRAME_REF \\|\\| "
                                    "getType\\(\\) == LKEL_SEQUENCE_REF \\|\\| getType\\(\\) == LKEL_FLICKER_COLOUR' is TRUE");
    EXPECT_DEATH(reference.frameReferenceId(), "Assert: 'getType\\(\\) == LKEL_FRAME_REF' is FALSE");
    EXPECT_DEATH(ofType(Lkel::LKEL_VALUE).referenceIdChecked(), "Assert: 'getType\\(\\) == LKEL_REFERENCE' is FALSE");
    EXPECT_DEATH(ofType(Lkel::LKEL_VALUE).sequenceReferenceId(),
                 "Assert: 'getType\\(\\) == LKEL_SEQUENCE_REF \\|\\| getType\\(\\) == LKEL_FLICKER_COLOUR' is FALSE");

    // Two kinds share sequenceReferenceId, so a flicker colour must get its id back without
    // stopping.
    Lkel colour = ofType(Lkel::LKEL_FLICKER_COLOUR);
    colour.setValueOrId(3);
    EXPECT_EQ(colour.sequenceReferenceId(), 3);
    Lkel value = ofType(Lkel::LKEL_VALUE);
    // The highest bit is set, and the result must still be 0x8000 and not a negative number.
    value.setValueOrId(0x8000);
    EXPECT_EQ(value.value(), 0x8000);
}

// The bytes of one element up to its payload, as the stream lists them.
StreamBytes head(uint16_t fixel, uint8_t func, uint16_t orderKey, uint8_t type, uint16_t valueOrId)
{
    // These eleven bytes are the same for each kind. The last three are fade curve 2, option flags
    // 0x11 and effect type 7, the values that sampleValue sets too.
    return StreamBytes().u16(fixel).u8(func).u16(orderKey).u8(type).u16(valueOrId).u8(2).u8(0x11).u8(7);
}

Lkel sampleValue()
{
    // Must agree with head and the payload in the stream form test, field by field. The three
    // values stay below 4096, so the exponent is 0 and they are kept exactly. Time B at 10000 is
    // above 8191 and so goes through the stepped code without losing anything.
    Lkel e = ofType(Lkel::LKEL_VALUE);
    e.setFixelId(0x0102);
    e.setFuncId(3);
    e.setOrderKey(0xfff);
    e.setValueOrId(0x8000);
    e.setFadeCurve(2);
    e.setOptionFlags(0x11);
    e.setEffectType(7);
    e.setSubIndexByte(9);
    e.setValues(1000, 2000, 3000);
    e.setSmallBits(5);
    e.setNibbleBits(6);
    e.setSubIndexLowNibble(0xc);
    e.setTimeA(150);
    e.setTimeB(10000);
    return e;
}

TEST(Lkel, StreamFormListsTheFieldsOneByOne)
{
    // The 12-bit mantissas and the small bit fields are written in whole 16-bit and 8-bit units.
    // Times go out as codes, not durations: 10000 becomes 0x2000 | 181, which is 0x20b5.
    const QByteArray expected = head(0x0102, 3, 0xfff, 0, 0x8000)
                                    .u8(9).u16(1000).u16(2000).u16(3000)   // sub-index, mantissas
                                    .u8(0).u8(5).u8(6).u8(0xc)             // exponent, options, nibble
                                    .u16(150).u16(0x2000 | (10000 - 8190) / 10);
    // The body is the element without its tag; the framed form puts tag 171 in front of the same
    // bytes.
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<Lkel>(), sampleValue(), expected);
    stream_version_test::expectCurrentBytes(stream_version_test::framedForm<Lkel>(), sampleValue(),
                                            StreamBytes().tag(171).append(expected));
}

TEST(Lkel, EveryPayloadShapeSurvivesBothStreamForms)
{
    const auto form = stream_version_test::framedForm<Lkel>();
    Lkel value = sampleValue();
    stream_version_test::expectRoundTrip(form, value, "value");

    // Kinds differ in how word 3 is streamed: whole, in bytes or halves, or as separate sub-index
    // and value fields. Kind 15 is not a named one and takes the three-value payload.
    for (const Lkel::Type type : {Lkel::LKEL_LIVE_VIDEO, Lkel::LKEL_FLICKER, Lkel::LKEL_TEXT_TRANSPARENCY,
                                  Lkel::LKEL_TEXT, Lkel::LKEL_DMX_RECORDING, Lkel::LKEL_PIXEL_MATRIX, Lkel::Type(15)}) {
        Lkel e = sampleValue();
        e.setType(type);
        // Each byte of the word differs, so a lost or swapped part would change the result. Value
        // A is set afterwards because it lies in word 2 and is streamed in front of word 3 for
        // several kinds.
        e.setWord3(0x89abcdef);
        e.setValueA(0x765);
        stream_version_test::expectRoundTrip(form, e, "kind " + std::to_string(int(type)));
    }
}

// The kind is the low four bits of its byte: a byte no writer writes (0xFF) gives kind 15,
// which is stored and streamed with the three-value payload (the engine adds nothing for
// it), and streams back as 15. The stream has no failure of its own for it.
TEST(Lkel, AKindByteKeepsItsLowFourBitsOnly)
{
    const auto body = [](uint8_t type) {
        return QByteArray(head(1, 2, 3, type, 0x4567).u8(9).u16(100).u16(200).u16(300)  // sub-index, mantissas
                              .u8(1).u8(5).u8(6).u8(0xc)                                   // exponent, options, nibble
                              .u16(150).u16(10));
    };
    // 0xff & 0xf is 15, and the fields behind the kind must still be read at their places. Writing
    // gives 0x0f, so the upper four bits are gone after one read.
    const Lkel e = stream_version_test::readVersion(stream_version_test::bodyForm<Lkel>(), body(0xff),
                                                    currentStreamVersion);
    EXPECT_EQ(e.getType(), Lkel::Type(15));
    EXPECT_EQ(e.valueOrId(), 0x4567);
    EXPECT_EQ(e.subIndexByte(), 9);
    EXPECT_EQ(e.valueA(), 100);
    EXPECT_EQ(e.timeBCode, 10);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<Lkel>(), e, body(0x0f));
}

TEST(Lkel, OlderStreamsConvertTheirLayouts)
{
    // Flicker elements of versions up to 56, and of 62, lack the nibble byte and keep
    // their parameter word whole in valueOrId: bits 0-3 nibble, 4-6 small field, 7-11
    // effect type, 12-15 the nibble of word 2.
    const uint16_t packed = 0x9 << 12 | 0x15 << 7 | 0x6 << 4 | 0xa;
    // The packed word is 0x9aea here. After the head come value A, the four bytes of word 3, the
    // exponent, the small bits 1 and the nibble 2. The nibble byte is added only for versions that
    // have it, as an extra byte would shift both times.
    const auto flicker = [&](bool withNibble) {
        StreamBytes b = head(1, 0, 0, 6, packed).u16(0x123).u8(1).u8(2).u8(3).u8(4).u8(0).u8(1).u8(2);
        if (withNibble)
            b.u8(0xd);
        return QByteArray(b.u16(10).u16(20));
    };
    // 0x9aea splits into nibble 0xa, small field 6, effect type 0x15 and word 2 nibble 9. These
    // replace the 1 and 2 streamed separately, and valueOrId is then set to 255. The bytes 1, 2,
    // 3, 4 form word 3 from the lowest byte up.
    const auto convertedFlicker = [](const Lkel& e) {
        EXPECT_EQ(e.nibbleBits(), 0xa);
        EXPECT_EQ(e.smallBits(), 0x6);
        EXPECT_EQ(e.effectType(), 0x15);
        EXPECT_EQ(e.subIndexLowNibble(), 0x9);
        EXPECT_EQ(e.valueOrId(), 255);
        EXPECT_EQ(e.word3(), 0x04030201u);
        EXPECT_EQ(e.timeBCode, 20);
    };
    // With the nibble byte present the word is an ordinary valueOrId, and the separately streamed
    // options count.
    const auto keptFlicker = [&](const Lkel& e) {
        EXPECT_EQ(e.valueOrId(), packed);
        EXPECT_EQ(e.nibbleBits(), 2);
        EXPECT_EQ(e.smallBits(), 1);
        EXPECT_EQ(e.subIndexLowNibble(), 0xd);
    };

    // Pixel-matrix elements before 146, and of 150, swapped the sub-index and time B.
    const auto pixelMatrix = [](uint16_t timeB) {
        return QByteArray(head(1, 4, 0, 11, 0).u8(7).u16(1).u16(0).u16(0).u8(0).u8(0).u8(0).u8(0).u16(0).u16(timeB));
    };
    // Takes the expected time B and sub-index. In the old layout the byte 7 is the time and the
    // 16-bit field is the sub-index, which has only 8 bits: 300 is held at 255, while 40 fits.
    const auto swapped = [](uint16_t timeB, uint8_t subIndex) {
        return [=](const Lkel& e) {
            EXPECT_EQ(e.timeBCode, timeB);
            EXPECT_EQ(e.subIndexByte(), subIndex);
        };
    };

    // Text elements up to 388, and of 400-403, kept the sub-index in the option fields.
    const QByteArray text = head(1, 0, 0, 10, 77).u16(5).u16(0xbeef).u16(0x1234)
                                .u8(3).u8(0x5).u8(0x6).u8(0x2).u16(0).u16(0);
    // The old options trade places: the 5 streamed as small field joins bit 0 of the exponent to
    // make 0x5 | 0x8 = 0xd, and the old nibble 6 becomes the small bits. The exponent is then
    // cleared. With the low nibble 2 the sub-index reads 0xd2.
    const auto movedText = [](const Lkel& e) {
        EXPECT_EQ(e.nibbleBits(), 0x5 | 1 << 3);   // old small field, bit 0 of the exponent
        EXPECT_EQ(e.smallBits(), 0x6);             // old nibble
        EXPECT_EQ(e.exponent(), 0);
        EXPECT_EQ(e.subIndexLowNibble(), 0x2);
        EXPECT_EQ(e.word3(), 0x1234beefu);
        EXPECT_EQ(e.subIndex(), 0xd2);
    };
    const auto keptText = [](const Lkel& e) {
        EXPECT_EQ(e.nibbleBits(), 0x6);
        EXPECT_EQ(e.smallBits(), 0x5);
        EXPECT_EQ(e.exponent(), 3);
    };

    // The rows test the versions on both sides of each change. One threshold is not enough: 62,
    // 150 and 400 to 403 use the older layout again although lower versions already had the newer
    // one.
    const VersionRow<Lkel> rows[] = {
        {"flicker word whole", 56, flicker(false), convertedFlicker},
        {"flicker word split", 57, flicker(true), keptFlicker},
        {"62 keeps the older flicker layout", 62, flicker(false), convertedFlicker},
        {"63 has the nibble again", 63, flicker(true), keptFlicker},
        {"pixel matrix swapped", 145, pixelMatrix(300), swapped(7, 255)},
        {"pixel matrix small time B", 145, pixelMatrix(40), swapped(7, 40)},
        {"pixel matrix in place", 146, pixelMatrix(300), swapped(300, 7)},
        {"150 keeps the swapped layout", 150, pixelMatrix(300), swapped(7, 255)},
        {"151 in place", 151, pixelMatrix(300), swapped(300, 7)},
        {"text sub-index moved", 388, text, movedText},
        {"text sub-index in place", 389, text, keptText},
        {"400 keeps the older text layout", 400, text, movedText},
        {"403 keeps the older text layout", 403, text, movedText},
        {"404 in place", 404, text, keptText},
    };
    stream_version_test::expectVersionRows(stream_version_test::bodyForm<Lkel>(), rows);
}

// A look's element vector as a stream of the version lays it out: `repeat` rounds of one
// element of every payload shape, each with other values.
QByteArray framedElements(uint16_t version, int repeat)
{
    // Has to match the versions in which the reader expects the nibble byte; otherwise each
    // element would be one byte too long or too short for it.
    const bool withNibble = !(version <= 56 || version == 62);
    const uint8_t types[] = {0, 1, 4, 6, 9, 10, 11, 12};
    StreamBytes b;
    // The count covers the undamaged list, 8 kinds times the rounds, so the 40 rounds used below
    // announce 320 elements. Cutting bytes off later leaves this promise unchanged.
    b.tag(6).u32(uint32_t(repeat) * std::size(types));
    for (int r = 0; r < repeat; ++r) {
        for (const uint8_t type : types) {
            // The fixel carries the round number directly behind the tag, which lets the test find
            // a round by searching for the two together.
            b.tag(171).append(head(uint16_t(r), type, uint16_t(0x100 + r), type, uint16_t(0x1234 + r)));
            // The payload takes 6 bytes in the three listed shapes and 7 in the default one, so
            // elements differ in length and the position of one cannot be found by multiplying.
            switch (type) {
            case 4:
            case 9:
            case 10:
                b.u16(0x321).u16(uint32_t(r)).u16(0xbeef);
                break;
            case 6:
                b.u16(0x321).u8(1).u8(2).u8(uint32_t(r)).u8(4);
                break;
            case 12:
                b.u16(0x321).u32(0x10000u + uint32_t(r));
                break;
            default:
                b.u8(uint32_t(r)).u16(1000).u16(2000).u16(uint32_t(r));
                break;
            }
            b.u8(1).u8(5).u8(6);
            if (withNibble)
                b.u8(0xc);
            // Above 255 in each round, so the time does not fit a single byte.
            b.u16(150).u16(uint32_t(300 + r));
        }
    }
    return b;
}

TEST(Lkel, ElementsReadFromAFileAsFromAnyStream)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        // Bytes cut off the end, and the round whose first element's tag is replaced (-1: none).
        int cut;
        int wrongTagAt;
    };
    // The last element, of kind 12, takes 27 bytes, so cutting 7 ends the data within it. A round
    // is 219 bytes, so cutting 2000 removes more than nine of the 40.
    const Row rows[] = {
        {"every payload shape", currentStreamVersion, 0, -1},
        {"without the nibble byte", 56, 0, -1},
        {"pixel matrix swapped", 145, 0, -1},
        {"text sub-index moved", 388, 0, -1},
        {"the data end inside the last element", currentStreamVersion, 7, -1},
        {"the data end far before the count", currentStreamVersion, 2000, -1},
        {"an element with another tag", currentStreamVersion, 0, 20},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("elements.dolk"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bytes = framedElements(row.version, 40);
        if (row.wrongTagAt >= 0) {
            // The first element of that round: its tag and then its fixel, the round's number
            // (no value of the elements holds the tag's byte 0xab).
            const qsizetype at = bytes.indexOf(StreamBytes().tag(171).u16(uint32_t(row.wrongTagAt)).bytes(), 6);
            // The search starts at 6, behind the tag and count of the list. If the pattern were
            // missing, at would be -1 and the write below would go outside the intended element.
            ASSERT_GT(at, 0);
            // Changes only the low byte, turning tag 171 into 172 and leaving the length of the
            // data as it was.
            bytes[at + 1] = char(0xac);
        }
        bytes.chop(row.cut);
        {
            // The bytes go in raw, since the writer itself could produce neither the old layouts
            // nor the damage. The file is closed before the streams below open it.
            BinaryOutStream out(row.version);
            out.open(path);
            out.writeRaw(bytes.constData(), bytes.size());
            out.close();
        }
        // The elements taken from the file's bytes, and the same file read value by value.
        BinaryInStream direct;
        // A stream of its own for each way of reading, so that positions and errors can be
        // compared separately.
        BinaryInStream plain;
        direct.open(path, currentStreamVersion);
        plain.open(path, currentStreamVersion);
        std::vector<Lkel> directElements;
        std::vector<Lkel> plainElements;
        // Stands for no exception, so that success and failure can be compared as plain text.
        std::string directError = "none";
        std::string plainError = "none";
        try {
            Lkel::readElements(direct, directElements);
        } catch (const std::exception& error) {
            directError = error.what();
        }
        try {
            plain >> plainElements;
        } catch (const std::exception& error) {
            plainError = error.what();
        }
        EXPECT_EQ(directError, plainError);
        // Holds after a failure too: the elements read before the error must be the same both
        // ways.
        EXPECT_EQ(directElements, plainElements);

        // And decoded beside the read, as an array's read has them: the list is complete
        // once the read finishes it; a list with a bad element is read at once and fails
        // where it fails the ordinary way.
        BinaryInStream beside;
        beside.open(path, currentStreamVersion);
        std::vector<Lkel> besideElements;
        std::string besideError = "none";
        // Set only when readElements returns normally, and so checked only for the undamaged rows.
        bool emptyUntilFinished = false;
        {
            // Lives in an inner scope while the stream lives on outside it, so the stream must let
            // go of it before the scope ends.
            DeferredDecoding decoding(2);
            beside.setDeferredDecoding(&decoding);
            try {
                Lkel::readElements(beside, besideElements);
                // The read has returned, but the elements are still to come. Code that uses the
                // list before finish would find it empty.
                emptyUntilFinished = besideElements.empty();
                decoding.finish();
            } catch (const std::exception& error) {
                besideError = error.what();
            }
            // Placed after the catch, so the pointer is taken back after a failed read as well.
            beside.setDeferredDecoding(nullptr);
        }
        EXPECT_EQ(besideError, plainError);
        EXPECT_EQ(besideElements, plainElements);
        // For an undamaged list, equal results alone would not do, as both could be wrong. The
        // element count, the end position and the empty remainder show that the list was read to
        // its end.
        if (row.cut == 0 && row.wrongTagAt < 0) {
            EXPECT_EQ(directError, "none");
            EXPECT_EQ(directElements.size(), 320u);
            EXPECT_EQ(direct.position(), plain.position());
            EXPECT_EQ(direct.bytesLeft(), 0);
            EXPECT_TRUE(emptyUntilFinished);
            EXPECT_EQ(beside.position(), plain.position());
        } else {
            // Without this, two reads that both missed the damage would pass as equal.
            EXPECT_NE(directError, "none");
        }
    }
}

} // namespace lkel_test
