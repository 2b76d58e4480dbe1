/*
 * Covers small independent helpers: display names for enum codes, colour names, flag groups,
 * object name clean-up and channel keys. Most tests run a table of inputs through one function,
 * with rows at the last valid code and just past it. Unknown input has a defined result in these
 * helpers, such as "Unknown", index 5 or code 255, and the rows hold them to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dali/flag_group_code.h"
#include "lx_objects_test_support.h"
#include "naming/enum_display_names.h"
#include "output/channel_key.h"
#include "output/colour_channel.h"
#include "output/sanitise_object_name.h"

namespace small_helpers_test {

TEST(EnumDisplayNames, Tables)
{
    struct Row
    {
        // A function pointer lets lookups for different enums share one table.
        QString (*name)(uint32_t);
        uint32_t code;
        const char* text;
    };
    // Targets from 2 to 7 are named by code plus one, so 2 reads "Target 3". Code 255 is a special
    // value for all targets, while its neighbour 254 is unknown.
    const Row rows[] = {
        {contentTargetIndexName, 0, "Primary"},
        {contentTargetIndexName, 1, "Secondary"},
        {contentTargetIndexName, 2, "Target 3"},
        {contentTargetIndexName, 7, "Target 8"},
        {contentTargetIndexName, 8, "Unknown"},
        {contentTargetIndexName, 254, "Unknown"},
        {contentTargetIndexName, 255, "All Content Targets"},
        {dimmerCurveName, 0, "Linear"},
        {dimmerCurveName, 2, "5% Preheat"},
        {dimmerCurveName, 7, "Square Law"},
        {dimmerCurveName, 8, "Unknown"},
        {elementShapeName, 0, "Square"},
        {elementShapeName, 1, "Round"},
        {elementShapeName, 2, "Unknown"},
        {spaceTypeName, 2, "Independent Except Off"},
        {spaceTypeName, 3, "Unknown"},
        {skewDirectionName, 0, "Forwards"},
        {skewDirectionName, 4, "Shuffled"},
        {skewDirectionName, 5, "Unknown"},
        {skewDirectionName, 0xFFFFFFFF, "Unknown"},
        {skewTypeName, 6, "Multispeed"},
        {skewTypeName, 7, "Unknown"},
        {skewTypeName, 200, "Unknown"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.name(row.code), QString::fromLatin1(row.text)) << row.text << " for " << row.code;
    // The rows above already looked up skew names without this call; the lookup has to give the
    // right name after it as well.
    initialiseSkewNames();
    EXPECT_EQ(skewTypeName(3), QStringLiteral("Wave"));
}

TEST(ColourChannel, FromNameIgnoresCase)
{
    struct Row
    {
        const char* name;
        int index;
    };
    const Row rows[] = {{"red", 0}, {"Green", 1}, {"BLUE", 2}, {"AMBER", 3}, {"white", 4}, {"cyan", 5}, {"", 5},
                        {"reds", 5}};
    for (const Row& row : rows) {
        ColourChannel channel;
        // Starts from a valid index, so an unrecognised name has to overwrite it with 5 and cannot
        // just leave the channel alone.
        channel.index = 2;
        channel.fromName(QString::fromLatin1(row.name));
        EXPECT_EQ(channel.index, row.index) << row.name;
    }
}

TEST(FlagGroupCode, FirstWordDecides)
{
    struct Row
    {
        std::vector<int> bits;
        int code;
    };
    // Higher groups win over bit 0: bits 0 and 4 give 2, bits 0 and 2 give 1, and bit 0 alone
    // gives 0. Bit 40 lies outside the first word, so it counts as no flag and gives 255.
    const Row rows[] = {
        {{0, 4}, 2}, {{5, 1}, 3}, {{6}, 3}, {{0, 2}, 1}, {{3}, 1}, {{0}, 0}, {{7}, 255}, {{}, 255}, {{40}, 255},
    };
    for (const Row& row : rows) {
        bitvector flags(64);
        for (int bit : row.bits)
            flags.set(bit);
        EXPECT_EQ(flagGroupCode(flags), row.code) << ::testing::PrintToString(row.bits);
    }
    // A default-constructed set has no first word to read and must still give 255.
    EXPECT_EQ(flagGroupCode(bitvector()), 255);
    EXPECT_EQ(flagGroupCode(bitvector(3, 0b100)), 1) << "a set shorter than a word";
}

TEST(SanitiseObjectName, LineFeedsBecomeSpaces)
{
    // Each line feed becomes its own space, so two in a row leave two spaces, and a carriage
    // return is kept.
    EXPECT_EQ(sanitiseObjectName(QStringLiteral("a\nb\n\nc\r")), QStringLiteral("a b  c\r"));
    EXPECT_EQ(sanitiseObjectName(QString()), QString());
}

TEST(ChannelKey, OrderAndStreamForm)
{
    // first, then third, then second as signed, then fourth.
    const std::vector<ChannelKey> ordered = {
        {0, 5, 0, 9},
        {1, 0x80000000, 0, 0}, // second negative when signed
        {1, 0xFFFFFFFF, 0, 0},
        {1, 0, 0, 0},
        {1, 0, 0, 1},
        {1, 0x7FFFFFFF, 0, 0},
        {1, 0x80000000, 1, 0}, // the third decides before the second
        {0x80000000, 0, 0, 0}, // the first is unsigned
    };
    // Comparing neighbours in both directions also catches two keys that the order treats as
    // equal.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(ChannelKey::less(ordered[i], ordered[i + 1])) << i;
        EXPECT_FALSE(ChannelKey::less(ordered[i + 1], ordered[i])) << i;
    }

    // Every field has a different value, so swapped fields would show. The stream keeps the
    // declared order, second before third, although sorting looks at the third first.
    const ChannelKey key{0x01020304, 0xFFFFFFFE, 0x0A0B, 0xC0D0};
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { key.write(out); });
    EXPECT_EQ(bytes.toHex(), QByteArray("01020304" "fffffffe" "0a0b" "c0d0"));
    ChannelKey read;
    // True means that the read consumed all the bytes.
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read, key);
}

} // namespace small_helpers_test
