/*
 * Compares the stored form of KVessaOutputs and KVessaScenes with hand-written hex and reads it
 * back. Streams of version 600 hold outputs as a table whose positions give the output numbers;
 * from 601 on they hold a list of pairs with the number written out. The tests read both forms,
 * feed in damaged counts, and pass the objects through binary, text and clone copies.
 */
#include <gtest/gtest.h>

#include "integrations/kvessa_outputs.h"
#include "integrations/kvessa_scenes.h"
#include "project_settings_test_support.h"

namespace kvessa_outputs_test {

using Output = KVessaOutputs::Output;

Output output(uint8_t number, uint8_t kind, int32_t id)
{
    Output result;
    result.outputNumber = number;
    result.target.targetKind = kind;
    result.target.targetId = id;
    return result;
}

// The table form of older streams: an array of targets framed by 651.
QByteArray legacyTable(const std::vector<std::pair<uint8_t, int32_t>>& targets)
{
    // The count is padded to eight digits because fromHex pairs digits up, and a short number
    // would shift what follows. Four targets give 0022 00000004.
    QByteArray hex = "0022" + QByteArray::number(qulonglong(targets.size()), 16).rightJustified(8, '0');
    // The cast to quint32 keeps an id of -1 at eight digits, ffffffff; id 40 becomes 00000028.
    for (const auto& [kind, id] : targets)
        hex += "028b" + QByteArray::number(kind, 16).rightJustified(2, '0')
            + QByteArray::number(quint32(id), 16).rightJustified(8, '0');
    return QByteArray::fromHex(hex);
}

TEST(KVessaOutputs, NewObjectsWriteEmptyContainers)
{
    EXPECT_EQ(project_settings_test::bodyBytes(KVessaOutputs()).toHex(), QByteArray("0006" "00000000"));
    EXPECT_EQ(project_settings_test::bodyBytes(KVessaScenes()).toHex(), QByteArray("0008" "00000000"));
    EXPECT_EQ(KVessaOutputs::OutputTarget().targetId, -1);
}

TEST(KVessaOutputs, ListFormIsAVectorOfPairs)
{
    KVessaOutputs outputs;
    outputs.outputs = {output(3, 5, 12), output(0, 0, -1)};
    const QByteArray bytes = project_settings_test::bodyBytes(outputs);
    // Each pair opens with 0010 and the output number, then comes the target framed by 028b, which
    // is 651, with one byte of kind and four bytes of id.
    EXPECT_EQ(bytes.toHex(), QByteArray("0006" "00000002"
                                        "0010" "03" "028b" "05" "0000000c"
                                        "0010" "00" "028b" "00" "ffffffff"));
    // An output that drives nothing survives the list form.
    EXPECT_EQ(project_settings_test::readBody<KVessaOutputs>(bytes, 601).outputs, outputs.outputs);
}

TEST(KVessaOutputs, OlderTableKeepsOnlyOutputsThatDriveSomething)
{
    // The kind alone decides what is kept: entry 2 has id 7 but kind 0 and is dropped. The
    // survivors keep their positions 1 and 3 as output numbers, so gaps are not closed up.
    const QByteArray table = legacyTable({{0, -1}, {3, 40}, {0, 7}, {5, 41}});
    const auto read = project_settings_test::readBody<KVessaOutputs>(table, 600);
    EXPECT_EQ(read.outputs, (std::vector<Output>{output(1, 3, 40), output(3, 5, 41)}));
    EXPECT_EQ(project_settings_test::bodyBytes(read).toHex(), QByteArray("0006" "00000002"
                                                                         "0010" "01" "028b" "03" "00000028"
                                                                         "0010" "03" "028b" "05" "00000029"));
}

TEST(KVessaOutputs, OlderTableBeyondSixteenTargetsDropsTheRest)
{
    std::vector<std::pair<uint8_t, int32_t>> targets(18, {0, -1});
    // Positions count from 0, so index 15 is the sixteenth and last target taken, while index 17
    // is lost although its kind is not 0.
    targets[15] = {2, 15};
    targets[17] = {2, 17};
    QByteArray bytes = legacyTable(targets);
    const auto read = project_settings_test::readBody<KVessaOutputs>(bytes, 600);
    EXPECT_EQ(read.outputs, (std::vector<Output>{output(15, 2, 15)}));

    KVessaOutputs empty;
    EXPECT_TRUE(lx_objects_test::readBinary(legacyTable({}), 600, [&](InStream& in) { empty.read(in); }));
    EXPECT_TRUE(empty.outputs.empty());
}

TEST(KVessaOutputs, DamagedCountsAreRefused)
{
    for (uint16_t version : {uint16_t(600), currentStreamVersion}) {
        // The count promises 4294967295 entries with nothing behind it, and both layouts must end
        // in the same error text.
        const QByteArray bytes = QByteArray::fromHex(version < 601 ? "0022" "ffffffff" : "0006" "ffffffff");
        const std::string error = lx_objects_test::runtimeErrorText([&] {
            KVessaOutputs outputs;
            lx_objects_test::readBinary(bytes, version, [&](InStream& in) { outputs.read(in); });
        });
        EXPECT_EQ(error, "Error reading from file") << version;
    }
}

TEST(KVessaOutputs, RoundTripsAndCopies)
{
    KVessaOutputs outputs;
    // Output number 7 appears twice and the numbers are not sorted: order and duplicates must
    // survive, so the outputs cannot be keyed by number.
    outputs.outputs = {output(255, 1, 0), output(7, 200, INT32_MAX), output(7, 0, -1)};
    EXPECT_EQ(project_settings_test::binaryCopy(outputs).outputs, outputs.outputs);
    QString file;
    EXPECT_EQ(project_settings_test::textCopy(outputs, &file).outputs, outputs.outputs);
    EXPECT_TRUE(file.contains(QLatin1String("<KVessaOutputs type=\"651\">"))) << file.toStdString();
    const std::unique_ptr<Archive::ObjectBase> clone(outputs.clone());
    EXPECT_EQ(dynamic_cast<KVessaOutputs&>(*clone).outputs, outputs.outputs);
}

TEST(KVessaScenes, MapFormAndCopies)
{
    KVessaScenes scenes;
    // Entries are written in ascending unsigned key order, 2, 7, ffffffff, whatever order they are
    // given in.
    scenes.sceneNumbers = {{7, 1}, {0xFFFFFFFFu, 255}, {2, 0}};
    const QByteArray bytes = project_settings_test::bodyBytes(scenes);
    EXPECT_EQ(bytes.toHex(), QByteArray("0008" "00000003" "00000002" "00" "00000007" "01" "ffffffff" "ff"));

    KVessaScenes read;
    // This leftover entry must be gone after the read, which replaces the map and does not merge
    // into it.
    read.sceneNumbers = {{99, 9}};
    lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); });
    EXPECT_EQ(read.sceneNumbers, scenes.sceneNumbers);
    EXPECT_EQ(project_settings_test::textCopy(scenes).sceneNumbers, scenes.sceneNumbers);
    const std::unique_ptr<Archive::ObjectBase> clone(scenes.clone());
    EXPECT_EQ(dynamic_cast<KVessaScenes&>(*clone).sceneNumbers, scenes.sceneNumbers);
}

} // namespace kvessa_outputs_test
