/*
 * Checks how a trigger script forms its display name and how its id and source text are written
 * and read. The first test fixes the bytes of the current form; the second reads older layouts,
 * where the id was not framed and, at version 69, a compiled form followed the source.
 */
#include <gtest/gtest.h>

#include "exact_rows_test_support.h"
#include "stream_version_test_support.h"
#include "triggers/trigger_script.h"

namespace trigger_script_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

TEST(TriggerScript, StreamFormAndName)
{
    TriggerScript script;
    EXPECT_EQ(script.typeNumber(), 187);
    // Without a name, displayName() builds one from the number, so 4 gives "Trigger Script 4".
    // Once a name is set, it is used alone.
    script.id = UserObjectId(4, QString());
    EXPECT_EQ(script.displayName(), QStringLiteral("Trigger Script 4"));
    script.id.setName(QStringLiteral("Lobby"));
    EXPECT_EQ(script.displayName(), QStringLiteral("Lobby"));
    script.source = QStringLiteral("return 1");
    stream_version_test::expectCurrentBytes(
        stream_version_test::bodyForm<TriggerScript>(), script,
        StreamBytes().tag(441).u32(4).string(QStringLiteral("Lobby")).string(QStringLiteral("return 1")));
    stream_version_test::expectRoundTrip(stream_version_test::bodyForm<TriggerScript>(), script);
}

TEST(TriggerScript, VersionGates)
{
    using S = TriggerScript;
    // The id changes order as well as framing: name then number below 300, tag 441, number, then
    // name from 300.
    const VersionRow<S> rows[] = {
        {"name, number and a compiled form at 69", 69,
         StreamBytes().string(QStringLiteral("A")).u32(2).string(QStringLiteral("x")).u32(3).hex("010203"),
         [](const S& s) {
             // The count 3 and its three bytes after the source belong to the compiled form;
             // neither checked field may pick them up.
             EXPECT_EQ(s.id, UserObjectId(2, QStringLiteral("A")));
             EXPECT_EQ(s.source, QStringLiteral("x"));
         }},
        {"nothing after the source from 70", 70, StreamBytes().string(QStringLiteral("A")).u32(2).string(QStringLiteral("x")),
         [](const S& s) { EXPECT_EQ(s.source, QStringLiteral("x")); }},
        {"plain id at 299", 299, StreamBytes().string(QStringLiteral("B")).u32(7).string(QStringLiteral("y")),
         [](const S& s) { EXPECT_EQ(s.id, UserObjectId(7, QStringLiteral("B"))); }},
        {"framed id from 300", 300, StreamBytes().tag(441).u32(7).string(QStringLiteral("B")).string(QStringLiteral("y")),
         [](const S& s) { EXPECT_EQ(s.id, UserObjectId(7, QStringLiteral("B"))); }},
    };
    exact_rows_test::expectVersionRows(stream_version_test::bodyForm<TriggerScript>(), rows);
}

} // namespace trigger_script_test
