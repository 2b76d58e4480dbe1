// What a writer copied from the file it replaced, traced back through earlier files.

#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "io/copied_ranges.h"

namespace copied_ranges_test {

using CopiedRanges::Range;

TEST(CopiedRanges, TracedRangesAreTheBytesThatComeFromTheOldestFile)
{
    struct Row
    {
        const char* what;
        std::vector<Range> later;
        std::vector<Range> earlier;
        std::vector<Range> expected;
    };
    const Row rows[] = {
        {"the same bytes all through", {{0, 0, 100}}, {{0, 0, 100}}, {{0, 0, 100}}},
        // The middle file got bytes 40-49 anew; the last one got 10-19 anew and moved
        // the rest up by 5.
        {"holes in both",
         {{0, 0, 10}, {25, 20, 80}},
         {{0, 0, 40}, {50, 50, 50}},
         {{0, 0, 10}, {25, 20, 20}, {55, 50, 50}}},
        {"a later range read from two earlier ones", {{7, 30, 40}}, {{0, 100, 50}, {50, 300, 50}}, {{7, 130, 20}, {27, 300, 20}}},
        {"nothing in common", {{0, 0, 10}}, {{10, 10, 10}}, {}},
        {"nothing copied before", {{0, 0, 10}}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CopiedRanges::traced(row.later, row.earlier), row.expected);
    }
}

TEST(CopiedRanges, ARecordHoldsOnlyForTheFileItWasMadeFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("array.dolk"));
    int written = 0;
    const auto write = [&](const QByteArray& bytes) {
        // The file replaced stays, under another name, so that its inode is not the new file's.
        QFile::rename(path, path + QString::number(++written));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return FileIdentity::of(path);
    };
    const FileIdentity first = write(QByteArray(100, 'a'));
    const FileIdentity second = write(QByteArray(100, 'b'));
    ASSERT_NE(first, second);
    CopiedRanges::record(path, second, first, {{10, 10, 50}});
    const auto found = CopiedRanges::find(dir.path() + QStringLiteral("/./array.dolk"), second);
    ASSERT_TRUE(found) << "however the path is spelt";
    ASSERT_EQ(found->sources.size(), 1u);
    EXPECT_EQ(found->sources[0].identity, first);
    EXPECT_FALSE(CopiedRanges::find(path, first));

    // The next file of the path carries the record on, traced; one written whole drops it.
    const FileIdentity third = write(QByteArray(100, 'c'));
    CopiedRanges::record(path, third, second, {{0, 20, 30}});
    const auto traced = CopiedRanges::find(path, third);
    ASSERT_TRUE(traced);
    ASSERT_EQ(traced->sources.size(), 2u);
    EXPECT_EQ(traced->sources[1].identity, first);
    EXPECT_EQ(traced->sources[1].ranges, (std::vector<Range>{{0, 20, 30}}));
    CopiedRanges::record(path, third, second, {});
    EXPECT_FALSE(CopiedRanges::find(path, third));
    EXPECT_EQ(FileIdentity::of(dir.filePath(QStringLiteral("missing"))).size, -1);
}

} // namespace copied_ranges_test
