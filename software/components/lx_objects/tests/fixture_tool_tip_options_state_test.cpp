/*
 * Checks the stream form of FixtureToolTipOptionsState, a flag and two sets, by comparing exact
 * bytes and then reading them back. The same state also goes through the text stream as a
 * polymorphic object and through clone, so both have to restore the concrete class. The last test
 * reads into a state that already has content, where the two sets behave differently.
 */
#include <memory>

#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/fixture_tool_tip_options_state.h"
#include "stream/stream_containers.h"

namespace fixture_tool_tip_options_state_test {

TEST(FixtureToolTipOptionsState, NewStateWritesFalseAndTwoEmptySets)
{
    const FixtureToolTipOptionsState state;
    EXPECT_EQ(state.typeNumber(), 674);
    // One byte for the flag, then for each set its tag 9 and a 32-bit count, which is written even
    // when the set is empty.
    EXPECT_EQ(lx_objects_test::binaryBytes([&](OutStream& out) { state.write(out); }).toHex(),
              QByteArray("00" "0009" "00000000" "0009" "00000000"));
}

TEST(FixtureToolTipOptionsState, SwitchTextsThenCodesInAscendingOrder)
{
    auto state = std::make_shared<FixtureToolTipOptionsState>();
    state->flag = true;
    // Inserted out of order and with a repeat: the sets keep one of each in ascending order, so
    // the bytes do not depend on the order of insertion.
    for (const char* text : {"b", "a", "b"})
        state->textKeys.insert(QString::fromLatin1(text));
    for (uint8_t code : {7, 3, 7})
        state->itemCodes.insert(code);

    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { state->write(out); });
    EXPECT_EQ(bytes.toHex(), QByteArray("01"                                                 // flag
                                        "0009" "00000002" "00000002" "0061" "00000002" "0062" // {"a", "b"}
                                        "0009" "00000002" "03" "07"));                       // {3, 7}

    FixtureToolTipOptionsState binary;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { binary.read(in); }));
    EXPECT_TRUE(binary.flag);
    EXPECT_EQ(binary.textKeys, state->textKeys);
    EXPECT_EQ(binary.itemCodes, state->itemCodes);

    // As a polymorphic object, created from its number by the text stream's reader.
    const std::shared_ptr<Archive::ObjectBase> written = state;
    std::shared_ptr<Archive::ObjectBase> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    // The value was written through a base pointer, so the cast succeeds only if the reader
    // created the right class.
    const auto* read = dynamic_cast<FixtureToolTipOptionsState*>(text.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->textKeys, state->textKeys);
    EXPECT_EQ(read->itemCodes, state->itemCodes);

    const std::unique_ptr<Archive::ObjectBase> clone(state->clone());
    const auto* copy = dynamic_cast<FixtureToolTipOptionsState*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->textKeys, state->textKeys);
    EXPECT_EQ(copy->itemCodes, state->itemCodes);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
}

// Reading into a used state is not symmetrical: the stored texts take the place of the old ones,
// while the stored codes join those already there. With {1} present and 5 in the stream the result
// is {1, 5}, so a caller who wants only the stored codes has to start with a new state.
TEST(FixtureToolTipOptionsState, TextsAreReplacedAndCodesAddedOnRead)
{
    FixtureToolTipOptionsState state;
    state.textKeys = {QStringLiteral("old")};
    state.itemCodes = {1};
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("00" "0009" "00000000" "0009" "00000001" "05"),
                                            currentStreamVersion, [&](InStream& in) { state.read(in); }));
    EXPECT_TRUE(state.textKeys.empty());
    EXPECT_EQ(state.itemCodes, (std::set<uint8_t>{1, 5}));
}

} // namespace fixture_tool_tip_options_state_test
