/*
 * Checks how archive change signals become flag bits and pending object lists in PlaybackEngine,
 * and when the two reach the change applier. changeOf builds a signal, noteArchiveChange merges it
 * into the engine, and processArchiveChanges passes the collected state to the applier once the
 * hold is released. The fixture installs an applier that records its calls, so a test can compare
 * what was applied with what is still pending. Frames are not needed here: the tests call the
 * processing step themselves.
 */
#include <gtest/gtest.h>

#include "archive/change_signal.h"
#include "engine_test_support.h"
#include "output/fixture.h"
#include "playback/playback_engine.h"

namespace playback_engine_changes_test {

// A change set of objects by id: added (no old), changed (both) or removed (no new).
Archive::ArrayChangeSignal changeOf(int32_t arrayId, std::initializer_list<std::pair<uint32_t, char>> entries)
{
    auto set = std::make_shared<Archive::ArrayChangeSet>();
    for (const auto& [id, what] : entries) {
        Archive::ArrayObjectChange change;
        change.objectId = id;
        // The letter decides which sides exist: 'a' gives only a new object, 'r' only an old one,
        // and 'c' passes both tests and gets both. The fixtures are blank, since the tests compare
        // ids and flags, not contents.
        if (what != 'r')
            change.newObject = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
        if (what != 'a')
            change.oldObject = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture());
        set->insert(std::move(change));
    }
    return Archive::ArrayChangeSignal(1, arrayId, set);
}

std::vector<uint32_t> idsOf(const Archive::ArrayChangeSet& changes)
{
    std::vector<uint32_t> ids;
    for (const Archive::ArrayObjectChange& change : changes)
        ids.push_back(change.objectId);
    return ids;
}

class ChangeIntake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pending map arrives by reference and is copied into the record, so the expectations
        // still see its contents after the engine has emptied its own lists.
        m_engine.setChangeApplier([this](uint32_t flags, std::map<int32_t, Archive::ArrayChangeSet>& pending) {
            m_applied.push_back({flags, pending});
        });
    }

    struct Applied
    {
        uint32_t flags;
        std::map<int32_t, Archive::ArrayChangeSet> pending;
    };
    PlaybackEngine m_engine;
    std::vector<Applied> m_applied;
};

TEST_F(ChangeIntake, HeldChangesAccumulateAndApplyTogetherAfterTheRelease)
{
    m_engine.noteArchiveChange(changeOf(2, {{4, 'a'}}));   // Fixture
    m_engine.noteArchiveChange(changeOf(14, {{1, 'c'}}));  // Timeline
    m_engine.noteArchiveChange(changeOf(2, {{5, 'c'}}));
    // This call comes before releaseHold, so it must leave both the flags and the lists as they
    // are for the later call.
    m_engine.processArchiveChanges();
    EXPECT_TRUE(m_applied.empty()) << "nothing applies while the commit holds its changes";
    EXPECT_EQ(m_engine.changeFlags(), PlaybackEngine::HOLD_BIT | 0x80u | 0x10u);

    m_engine.releaseHold();
    m_engine.processArchiveChanges();
    ASSERT_EQ(m_applied.size(), 1u);
    EXPECT_EQ(m_applied[0].flags, 0x90u);
    // Both signals for array 2 end up in one set, 4 from the first and 5 from the third. If the
    // array were missing, operator[] would insert an empty set and the comparison would fail
    // without throwing.
    EXPECT_EQ(idsOf(m_applied[0].pending[2]), (std::vector<uint32_t>{4, 5}));
    EXPECT_EQ(idsOf(m_applied[0].pending[14]), (std::vector<uint32_t>{1}));
    EXPECT_EQ(m_engine.changeFlags(), 0u);
    EXPECT_TRUE(m_engine.pendingChanges(2).empty());

    m_engine.processArchiveChanges();
    EXPECT_EQ(m_applied.size(), 1u) << "an applied set is not applied again";
}

TEST_F(ChangeIntake, AnObjectAddedAndRemovedWhileHeldDropsOut)
{
    m_engine.noteArchiveChange(changeOf(3, {{7, 'a'}, {8, 'c'}}));
    // Object 7 was added under the same hold, so its removal cancels the entry altogether. Object
    // 8 existed before and stays pending.
    m_engine.noteArchiveChange(changeOf(3, {{7, 'r'}}));
    EXPECT_EQ(idsOf(m_engine.pendingChanges(3)), (std::vector<uint32_t>{8}));
}

TEST_F(ChangeIntake, ArraysSetTheirBitsByTheTable)
{
    struct Row
    {
        int32_t arrayId;
        std::initializer_list<std::pair<uint32_t, char>> changes;
        uint32_t bits;
        // False for arrays that raise at most a flag bit: their object ids are not kept in a
        // pending list.
        bool keepsList;
    };
    const Row rows[] = {
        {19, {{1, 'c'}}, 0x1, true},
        {32, {{1, 'c'}}, 0x100, false},
        {9, {{1, 'c'}}, 0x800, false},
        {54, {{1, 'c'}}, 0x4000000, false},
        {0, {{0, 'c'}}, 0x1000000, false},
        {0, {{4, 'c'}}, 0, false},  // array 0 without the project properties: the hold only
        {99, {{1, 'c'}}, 0, false}, // an array the engine does not follow
    };
    for (const Row& row : rows) {
        // A new engine for each row, because flags accumulate and bits from an earlier row would
        // spoil the exact comparison.
        PlaybackEngine engine;
        engine.noteArchiveChange(changeOf(row.arrayId, row.changes));
        EXPECT_EQ(engine.changeFlags(), PlaybackEngine::HOLD_BIT | row.bits) << row.arrayId;
        EXPECT_EQ(engine.pendingChanges(row.arrayId).empty(), !row.keepsList) << row.arrayId;
    }
}

TEST_F(ChangeIntake, ProjectPropertiesGiveTheOverridePlaybackItsPriority)
{
    auto reader = std::make_unique<engine_test::TableReader>();
    // Wider than 16 bits on purpose: the playback keeps the low 16, so 0x12345 becomes 0x2345.
    reader->priority = 0x12345;
    m_engine.setProjectReader(std::move(reader));

    Archive::ObjectChangeSignal properties(1, 0, 0, {}, {});
    m_engine.projectPropertiesChanged(properties);
    EXPECT_EQ(m_engine.enginePlayback(PlaybackEngine::OverridePlaybackIndex)->priority, 0x2345);
    EXPECT_EQ(m_engine.changeFlags(), PlaybackEngine::HOLD_BIT);

    Archive::ObjectChangeSignal usage(1, 37, 1, {}, {});
    m_engine.projectPropertiesChanged(usage);
    // The hold bit is left from the first signal. The second one adds 0x1000 to it, as nothing was
    // processed in between.
    EXPECT_EQ(m_engine.changeFlags(), PlaybackEngine::HOLD_BIT | 0x1000u);
}

TEST_F(ChangeIntake, ANewProjectFolderMarksFrameArraysOnlyWhileRunning)
{
    m_engine.setProjectFolder(QStringLiteral("/p"));
    EXPECT_EQ(m_engine.frameArrayFolder(), QStringLiteral("/p/framearrays/"));
    EXPECT_EQ(m_engine.changeFlags(), 0u);

    // The launched thread ends at once without running the frame loop it was given. The engine
    // counts as running, yet no frame can consume the flag before the test reads it.
    m_engine.setThreadLauncher([](std::function<void()>) { return std::thread([] {}); });
    ASSERT_TRUE(m_engine.start());
    m_engine.setProjectFolder(QStringLiteral("/q"));
    EXPECT_EQ(m_engine.changeFlags(), 0x800u) << "no hold: the next frame applies it";
    m_engine.stop();
}

} // namespace playback_engine_changes_test
