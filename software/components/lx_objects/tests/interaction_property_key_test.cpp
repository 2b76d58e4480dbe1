/*
 * Checks a key made of a property uuid, two provider numbers and a channel: when it counts as null
 * or valid, how keys compare and sort, and how they look in a stream. The stream test writes a key
 * inside its frame, compares the bytes, reads them back and then repeats the trip in text form.
 * The tests share one property uuid and change no common state.
 */
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "interactions/interaction_property_key.h"
#include "interactions/interaction_property_registry.h"
#include "lx_objects_test_support.h"
#include "stream/stream_containers.h"

namespace interaction_property_key_test {

// Binding a reference copies nothing, so the uuid is read when a test uses it, not while the
// globals of this file are being initialised.
const QUuid& digitalInput = LombaIntegration::digitalInputPropertyId;

TEST(InteractionPropertyKey, NullAndValid)
{
    struct Row
    {
        const char* what;
        InteractionPropertyKey key;
        bool null;
        bool valid;
    };
    // 0xFFFFFFFF in a provider number means none. A key is null when the property and both numbers
    // are unset, so a channel of 3 alone leaves it null. It is valid when all three are set, so
    // (digitalInput, 19, none) is neither null nor valid.
    const Row rows[] = {
        {"default", InteractionPropertyKey(), true, false},
        {"default with a channel", InteractionPropertyKey(QUuid(), 0xFFFFFFFF, 0xFFFFFFFF, 3), true, false},
        {"property without provider", InteractionPropertyKey(digitalInput, 0xFFFFFFFF, 0xFFFFFFFF), false, false},
        {"provider without property", InteractionPropertyKey(QUuid(), 19, 0), false, false},
        {"provider object missing", InteractionPropertyKey(digitalInput, 19, 0xFFFFFFFF), false, false},
        {"complete", InteractionPropertyKey(digitalInput, 19, 0, 2), false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.key.isNull(), row.null) << row.what;
        EXPECT_EQ(row.key.isValid(), row.valid) << row.what;
    }
    const InteractionPropertyKey key;
    EXPECT_TRUE(key.propertyId.isNull());
    EXPECT_EQ(key.channel, 0u);
}

TEST(InteractionPropertyKey, EqualityProviderAndOrder)
{
    const InteractionPropertyKey first(digitalInput, 19, 4, 1);
    const InteractionPropertyKey second(digitalInput, 19, 4, 2);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.sameProvider(second));
    EXPECT_LT(first, second);
    // The provider is both numbers together: object 5 instead of 4 is another provider, while
    // another property or channel on 19/4 is still the same one.
    EXPECT_FALSE(first.sameProvider(InteractionPropertyKey(digitalInput, 19, 5, 1)));
    EXPECT_TRUE(first.sameProvider(InteractionPropertyKey(LombaIntegration::emergencyPropertyId, 19, 4, 0)));

    // Provider ids compare as unsigned numbers.
    EXPECT_LT(InteractionPropertyKey(digitalInput, 19, 1), InteractionPropertyKey(digitalInput, 19, 0x80000000));
    // The first number outranks the second: 19 is below 0x80000000, so the large 0xFFFFFFF0 behind
    // it has no say. A signed comparison would make 0x80000000 negative and reverse the result.
    EXPECT_LT(InteractionPropertyKey(digitalInput, 19, 0xFFFFFFF0), InteractionPropertyKey(digitalInput, 0x80000000, 0));

    // The property decides first, in QUuid order.
    const QUuid low = QUuid::fromString(QStringLiteral("{00000001-0000-0000-0000-000000000000}"));
    const QUuid high = QUuid::fromString(QStringLiteral("{00000002-0000-0000-0000-000000000000}"));
    // Ties are broken from left to right: low before high, then 12 before 45, then channel 3
    // before channel 9. The set relies on this order, and its iteration shows it.
    const std::set<InteractionPropertyKey> sorted = {
        InteractionPropertyKey(high, 0, 0), InteractionPropertyKey(low, 45, 0),
        InteractionPropertyKey(low, 12, 7, 9), InteractionPropertyKey(low, 12, 7, 3)};
    const std::vector<InteractionPropertyKey> expected = {
        InteractionPropertyKey(low, 12, 7, 3), InteractionPropertyKey(low, 12, 7, 9), InteractionPropertyKey(low, 45, 0),
        InteractionPropertyKey(high, 0, 0)};
    EXPECT_EQ(std::vector<InteractionPropertyKey>(sorted.begin(), sorted.end()), expected);
}

TEST(InteractionPropertyKey, StreamsTheUuidAndThreeNumbersInItsFrame)
{
    const InteractionPropertyKey key(LombaIntegration::activeScenePropertyId, 45, 0x80000001, 7);
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, key); });
    EXPECT_EQ(bytes.toHex(), QByteArray("0209"                             // tag 521
                                        "87f9e8af93b047b1832c9e9dc1a1ab33" // property
                                        "0000002d" "80000001" "00000007")); // array, object, channel

    InteractionPropertyKey binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { Archive::readFramed(in, binary); }));
    EXPECT_EQ(binary, key);

    // The same routine name serves both directions.
    InteractionPropertyKey text;
    lx_objects_test::textRoundTrip(
        [&](OutStream& out) {
            out.openTag(InteractionPropertyKey::TYPE_NUMBER, true);
            key.stream(out);
            out.closeTag(InteractionPropertyKey::TYPE_NUMBER);
        },
        [&](InStream& in) {
            in.openTag(InteractionPropertyKey::TYPE_NUMBER);
            text.stream(in);
            in.closeTag(InteractionPropertyKey::TYPE_NUMBER);
        });
    EXPECT_EQ(text, key);

    const InteractionPropertyKey null;
    // Filled with other values first, so a read that left the fields alone would not pass as null.
    InteractionPropertyKey nullRead(digitalInput, 1, 2, 3);
    lx_objects_test::readBinary(lx_objects_test::binaryBytes([&](OutStream& out) { null.write(out); }),
                                currentStreamVersion, [&](InStream& in) { nullRead.read(in); });
    EXPECT_TRUE(nullRead.isNull());
}

} // namespace interaction_property_key_test
