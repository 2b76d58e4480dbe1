#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/sequence_word.h"
#include "archive/typed_access.h"
#include "devices_test_support.h"
#include "output/fixture.h"
#include "output/fixture_overrides.h"
#include "scratch_project_database.h"

namespace fixture_overrides_test {

using devices_test::StreamBytes;

TEST(FixtureOverrides, WritesEntriesFramedBy692InKeyOrder)
{
    FixtureOverrides overrides;
    overrides.entries[7] = FixtureOverrideEntry{{}, {}, 0x02000001};
    overrides.entries[5] = FixtureOverrideEntry{{}, {0x0000123456789ABC}, 0x01000003};
    const QByteArray expected = StreamBytes()
                                    .tag(8).u32(2)
                                    .u32(5).tag(692).tag(6).u32(1).hex("0000123456789abc").u32(0x01000003)
                                    .u32(7).tag(692).tag(6).u32(0).u32(0x02000001);
    EXPECT_EQ(devices_test::bytesOf(overrides), expected);

    const auto read = devices_test::readAs<FixtureOverrides>(expected);
    EXPECT_EQ(read.entries, overrides.entries);

    // The entry's number is registered under the name of the class that holds it.
    QString text;
    const FixtureOverrides copy = devices_test::textCopy(overrides, &text);
    EXPECT_EQ(copy.entries, overrides.entries);
    EXPECT_TRUE(text.contains(QStringLiteral("692"))) << text.toStdString();
}

TEST(FixtureOverrides, StreamsBefore658HeldUidsOnly)
{
    const QByteArray bytes = StreamBytes()
                                 .tag(8).u32(3)
                                 .u32(5).tag(6).u32(1).hex("0000000000000001")
                                 .u32(6).tag(6).u32(2).hex("0000000000000002").hex("0000000000000003")
                                 .u32(5).tag(6).u32(0); // a key met twice: the later entry wins
    const auto read = devices_test::readAs<FixtureOverrides>(bytes, 657);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_TRUE(read.entries.at(5).rdmUids.empty());
    EXPECT_EQ(read.entries.at(6).rdmUids, (std::vector<uint64_t>{2, 3}));
    for (const auto& [id, entry] : read.entries)
        EXPECT_EQ(entry.fixtureSequence, FixtureOverrideEntry::UNKNOWN_SEQUENCE) << id;
}

TEST(FixtureOverrides, EffectiveUidsComeFromAnEntryEvenWhenItIsEmpty)
{
    Fixture fixture;
    fixture.setObjectId(4);
    fixture.rdmUids = {1, 2};
    FixtureOverrides overrides;
    EXPECT_EQ(fixture.effectiveRdmUids(nullptr), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(fixture.effectiveRdmUids(&overrides), (std::vector<uint64_t>{1, 2}));
    overrides.entries[4].rdmUids = {9};
    EXPECT_EQ(fixture.effectiveRdmUids(&overrides), (std::vector<uint64_t>{9}));
    overrides.entries[4].rdmUids.clear();
    EXPECT_TRUE(fixture.effectiveRdmUids(&overrides).empty());
}

class OverridesProject : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    Archive::ObjectId addFixture(std::vector<uint64_t> uids, Archive::ObjectId objectId = Archive::INVALID_OBJECT)
    {
        Archive::EditContext context(m_scratch.id());
        auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
        fixture->rdmUids = std::move(uids);
        Archive::add(Fixture::ARRAY_ID, objectId, fixture, m_scratch.id());
        context.commit();
        return objectId;
    }

    uint32_t sequenceOf(Archive::ObjectId id) { return Archive::get<Fixture>(id, m_scratch.id()).sequence(); }
    std::vector<uint64_t> uidsOf(Archive::ObjectId id) { return Archive::get<Fixture>(id, m_scratch.id())->rdmUids; }

    int apply(const FixtureOverrides& overrides)
    {
        Archive::EditContext context(m_scratch.id());
        const int added = overrides.apply(m_scratch.id());
        context.commit();
        return added;
    }
};

TEST_F(OverridesProject, ApplyingAddsUnusedUidsToTheFixtureTheEntryWasMadeFor)
{
    const Archive::ObjectId first = addFixture({});
    const Archive::ObjectId second = addFixture({20});
    const Archive::ObjectId unknown = addFixture({});
    // The entry was made for the first fixture; later edits change only the low 24 bits.
    const uint32_t firstSequence = Archive::SequenceWord::advanced(sequenceOf(first), 5);

    FixtureOverrides overrides;
    overrides.entries[first] = FixtureOverrideEntry{{}, {30, 20, 10, 10}, firstSequence};
    overrides.entries[unknown] = FixtureOverrideEntry{{}, {40}, FixtureOverrideEntry::UNKNOWN_SEQUENCE};
    overrides.entries[99] = FixtureOverrideEntry{{}, {50}, sequenceOf(first)};
    EXPECT_EQ(apply(overrides), 2);
    // 20 is the second fixture's already; each UID goes in once, in order.
    EXPECT_EQ(uidsOf(first), (std::vector<uint64_t>{10, 30}));
    EXPECT_EQ(uidsOf(second), (std::vector<uint64_t>{20}));
    EXPECT_TRUE(uidsOf(unknown).empty());
}

TEST_F(OverridesProject, AFixtureThatReplacedTheOriginalIsLeftAlone)
{
    const Archive::ObjectId id = addFixture({});
    FixtureOverrides overrides;
    overrides.entries[id] = FixtureOverrideEntry{{}, {7}, sequenceOf(id)};
    {
        Archive::EditContext context(m_scratch.id());
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, id, m_scratch.id()), m_scratch.id());
        context.commit();
    }
    EXPECT_EQ(addFixture({}, id), id);
    EXPECT_NE(Archive::SequenceWord::generation(sequenceOf(id)),
              Archive::SequenceWord::generation(overrides.entries[id].fixtureSequence));

    EXPECT_EQ(apply(overrides), 0);
    EXPECT_TRUE(uidsOf(id).empty());
}

} // namespace fixture_overrides_test
