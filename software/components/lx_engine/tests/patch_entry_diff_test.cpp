/*
 * Checks diffPatchEntrySets, which compares an old and a new set of patch records and fills one
 * set with the entries only the new side holds and another with those only the old side holds. A
 * table of cases covers PatchRecord; a second test covers ZmvPatchRecord, where the diff and set
 * equality disagree.
 */
#include <gtest/gtest.h>

#include "output/patch_record.h"
#include "patch/patch_entry_diff.h"

namespace patch_entry_diff_test {

using Entries = std::set<PatchRecord>;
using ZmvEntries = std::set<ZmvPatchRecord>;

TEST(PatchEntryDiff, GivesWhatEachSideAloneHolds)
{
    const PatchRecord a(1, 0, 0, 4);
    const PatchRecord b(1, 1, 4, 2);
    const PatchRecord c(2, 0, 10, 4);
    const struct
    {
        const char* what;
        Entries before;
        Entries after;
        Entries added;
        Entries removed;
    } rows[] = {
        {"equal sets", {a, b, c}, {a, b, c}, {}, {}},
        {"nothing before", {}, {a, c}, {a, c}, {}},
        {"nothing after", {a, c}, {}, {}, {a, c}},
        {"an element moved to another start", {a, c}, {a, PatchRecord(2, 0, 20, 4)}, {PatchRecord(2, 0, 20, 4)}, {c}},
        {"interleaved", {a, c}, {b}, {b}, {a, c}},
        {"a new channel count is another entry", {a}, {PatchRecord(1, 0, 0, 5)}, {PatchRecord(1, 0, 0, 5)}, {a}},
    };
    for (const auto& row : rows) {
        Entries added;
        Entries removed;
        diffPatchEntrySets(row.before, row.after, added, removed);
        EXPECT_EQ(added, row.added) << row.what;
        EXPECT_EQ(removed, row.removed) << row.what;
    }
}

TEST(PatchEntryDiff, ZmvRecordsThatDifferOnlyInTheirCountAreTheSameEntry)
{
    const ZmvEntries before{ZmvPatchRecord(3, 1, 0, 8), ZmvPatchRecord(4, 1, 8, 8)};
    const ZmvEntries after{ZmvPatchRecord(3, 1, 0, 16), ZmvPatchRecord(4, 1, 8, 8)};
    ASSERT_NE(before, after) << "the sets themselves differ";
    ZmvEntries added;
    ZmvEntries removed;
    // Record 3 goes from a count of 8 to 16: set equality sees that, the diff reports nothing.
    diffPatchEntrySets(before, after, added, removed);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());

    // Both result sets are still empty here, so they can be reused. A second value of 2 instead of
    // 1 does make a new entry, and record 4 goes because the new set lacks it.
    diffPatchEntrySets(before, ZmvEntries{ZmvPatchRecord(3, 2, 0, 8)}, added, removed);
    EXPECT_EQ(added, ZmvEntries{ZmvPatchRecord(3, 2, 0, 8)});
    EXPECT_EQ(removed, before);
}

} // namespace patch_entry_diff_test
