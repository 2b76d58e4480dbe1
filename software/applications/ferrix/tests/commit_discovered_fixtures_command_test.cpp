/*
 * Pushes commands that turn discovered rows into patched fixtures and checks the project after the
 * commit, after undo and after a refusal. Each case combines rows with a PatchIndex of what is
 * patched already: a row with a fixture id updates that fixture, a row without one creates a
 * fixture, and an indexed fixture that no row names is deleted. The project is compared as text
 * rows, to which the test class adds names, types and RDM uid owners. A change missing from those
 * rows would pass unnoticed, so new kinds of state belong there too.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/commit_discovered_fixtures_command.h"
#include "fixture_commands_test_support.h"
#include "fixture_library/fixture_library.h"

namespace commit_discovered_fixtures_command_test {
namespace {

using namespace fixture_commands_test;

// A type that only the library holds, and one that neither holds.
constexpr FixtureModelKey WASH_KEY(3, 7, 0);
constexpr FixtureModelKey UNKNOWN_KEY(3, 9, 0);
const UniverseAddress UNIVERSE_ADDRESS(UniverseAddress::Dmx, 0);

class CommitDiscoveredFixturesCommandTest : public FixtureCommandsContextTest
{
protected:
    // The base class sets up first, then the wash goes into the library and not into the project.
    // Its legacy flag is what makes the first test expect the name "Wash (Legacy)".
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        FixtureModel wash;
        wash.spec.key = WASH_KEY;
        wash.spec.name = QStringLiteral("Wash");
        wash.spec.legacy = true;
        wash.spec.modelClass = ModelClassLed;
        wash.elements.resize(1);
        wash.elements[0].patchPoints = {{0, 4}};
        library.addFixtureModel(wash, LibrarySource::Downloaded, QString());
    }

    // Fixture names and the project's fixture types join the compared state.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<Fixture>(); it.advance();)
            rows << QStringLiteral("name %1 %2").arg(it.current().objectId()).arg(it->userId.name());
        for (auto it = Archive::iterate<FixtureModel>(); it.advance();)
            rows << QStringLiteral("type %1 key %2").arg(it.current().objectId()).arg(it->spec.key.value(), 0, 16);
        // Each uid used by the tests gets a row whether or not a fixture holds it, so an owner
        // left behind in the tracker after undo changes the compared text. A test with a further
        // uid needs it added here.
        for (const uint64_t uid : {0x10001ull, 0x10002ull, 0x10003ull})
            rows << QStringLiteral("uid %1 -> %2").arg(uid).arg(UsageTracker::fixtureOfRdmUid(uid));
        return rows;
    }

    // The default fixtureId of -1 marks a device that has no fixture yet; an object id ties the
    // row to an existing one.
    static DiscoveredFixtureRow row(int32_t start, FixtureModelKey key, std::vector<uint64_t> uids = {},
                                    int32_t fixtureId = -1)
    {
        DiscoveredFixtureRow row(start, 3, 0, key.value(), std::nullopt, DiscoveredValue());
        row.uids = std::move(uids);
        row.fixtureId = fixtureId;
        return row;
    }

    CommitDiscoveredFixturesCommand* command(std::vector<DiscoveredFixtureRow> rows, const PatchIndex& current)
    {
        DiscoveredFixtureSet set;
        set.rows = std::move(rows);
        return new CommitDiscoveredFixturesCommand(editing(), &library, UNIVERSE_ADDRESS, set, current);
    }

    // Narrows the cached patch to the one universe under test. Passed as the current patch, it
    // decides which fixtures can count as undiscovered, so an empty index, as in the first test,
    // leaves nothing to delete.
    PatchIndex universePatch() const
    {
        bitvector universes(64);
        universes.set(size_t(universe));
        return PatchCache::instance()->index().selectUniverses(universes);
    }

    // Finds the fixture patched at a start address by reading the state rows; the id is the second
    // word of a "patch" row. The blank after the number matters: a search for 1 looks for " at 1 "
    // and so does not match " at 10 ". Returns -1 when nothing starts there.
    static int32_t fixtureAt(const QStringList& rows, int start)
    {
        for (const QString& line : rows)
            if (line.startsWith(QLatin1String("patch ")) && line.contains(QStringLiteral(" at %1 ").arg(start)))
                return line.section(QLatin1Char(' '), 1, 1).toInt();
        return -1;
    }
    // Where the new types come from: it holds the wash alone.
    FixtureLibrary library{QString(), QString(), QString()};
};

TEST_F(CommitDiscoveredFixturesCommandTest, NewDevicesBecomeNumberedPatchedFixturesAndNewTypesComeFromTheLibrary)
{
    // The spot's type is already in the project, while the wash has to be fetched from the
    // library. The numbers 1 and 2 expected below follow the order of the rows.
    auto* commit = command({row(10, SPOT_KEY, {0x10001}), row(20, WASH_KEY, {0x10002})}, PatchIndex());
    EXPECT_EQ(commit->text(), QStringLiteral("Commit Discovered Fixtures"));
    pushAndCompare(commit, [&](const QStringList& rows) {
        const int32_t spot = fixtureAt(rows, 10);
        const int32_t wash = fixtureAt(rows, 20);
        // A failed ASSERT leaves only this lambda, but that is enough to keep a -1 from being used
        // as an object id below.
        ASSERT_GE(spot, 0);
        ASSERT_GE(wash, 0);
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(spot))->userId.number(), 1u);
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(wash))->userId.number(), 2u);
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(wash))->userId.name(), QStringLiteral("Wash (Legacy)"));
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(spot))->rdmUids, (std::vector<uint64_t>{0x10001}));
        // The uid is stored twice, in the fixture's own list and in the tracker's lookup from uid
        // to fixture, and the commit has to fill both.
        EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x10002), wash);
        EXPECT_NE(UsageTracker::fixtureModelIdOfKey(WASH_KEY.value()), -1) << "the type came into the project";
        EXPECT_NE(UsageTracker::groupForFixtureModel(WASH_KEY.value()), -1) << "with its default group";
        EXPECT_TRUE(commit->committedFixtures().test(size_t(spot)));
    });
    EXPECT_EQ(UsageTracker::fixtureModelIdOfKey(WASH_KEY.value()) != -1, true) << "redone at the end";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CommitDiscoveredFixturesCommandTest, UndiscoveredFixturesAreDeletedAndComeBackOnUndo)
{
    const Archive::ObjectId kept = addPatchedFixture(spotType, 1, 10);
    const Archive::ObjectId lost = addPatchedFixture(spotType, 2, 30);
    const PatchIndex current = universePatch();
    // Both fixtures must be in the index, or the deletion checked below would have nothing to act
    // on.
    ASSERT_EQ(current.size(), 2u);
    auto* commit = command({row(40, SPOT_KEY, {}, int32_t(kept)), row(50, SPOT_KEY)}, current);
    pushAndCompare(commit, [&](const QStringList& rows) {
        EXPECT_FALSE(Archive::get<Fixture>(lost)) << "not found again";
        EXPECT_EQ(fixtureAt(rows, 40), int32_t(kept)) << "the existing fixture moved to its discovered address";
        EXPECT_EQ(fixtureAt(rows, 10), -1);
        const int32_t added = fixtureAt(rows, 50);
        ASSERT_GE(added, 0);
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(added))->userId.number(), 2u)
            << "the deleted fixture's number was free again";
    });
    // The command is still alive after the push, and its sets are indexed by object id.
    EXPECT_TRUE(commit->fixturesToDelete().test(lost));
    EXPECT_FALSE(commit->fixturesToDelete().test(kept));
}

TEST_F(CommitDiscoveredFixturesCommandTest, AUidMovesFromItsOldFixtureAndBackOnUndo)
{
    const Archive::ObjectId old = addPatchedFixture(spotType, 1, 10);
    // The fixture's list and the tracker are updated separately, so the setup writes both; with
    // one missing, the uid would have no consistent old owner to move from.
    inContext([&] {
        auto fixture = Archive::edit<Fixture>(old);
        fixture->addRdmUid(0x10003);
        UsageTracker::updateFixture(0x10003, int32_t(old));
    });
    // The old fixture is found again at its address 10, so it stays, but its row carries no uid.
    // The uid appears in the row at 20 instead, which creates the new owner.
    auto* commit = command({row(10, SPOT_KEY, {}, int32_t(old)), row(20, SPOT_KEY, {0x10003})}, universePatch());
    pushAndCompare(commit, [&](const QStringList& rows) {
        const int32_t added = fixtureAt(rows, 20);
        ASSERT_GE(added, 0);
        EXPECT_TRUE(Archive::get<Fixture>(old)->rdmUids.empty());
        EXPECT_EQ(Archive::get<Fixture>(Archive::ObjectId(added))->rdmUids, (std::vector<uint64_t>{0x10003}));
        EXPECT_EQ(UsageTracker::fixtureOfRdmUid(0x10003), added);
    });
}

// Nothing may change for a commit that could not finish: every refusal leaves the project
// (the old fixture and its patch included) as it was.
TEST_F(CommitDiscoveredFixturesCommandTest, RefusalsChangeNothing)
{
    const Archive::ObjectId old = addPatchedFixture(spotType, 1, 30);
    // Numbers 1 (the old fixture's, freed by deleting it) and 2 are all that is left.
    inContext([] {
        FreeUserNumbers* pool = UsageTracker::numberPool(2, -1);
        for (uint32_t number = 3; number < pool->capacity(); ++number)
            pool->reserve(number, false);
    });
    // A null message means the commit is refused silently; otherwise exactly one message must
    // appear and contain this text.
    struct Case
    {
        const char* what;
        std::vector<DiscoveredFixtureRow> rows;
        const char* message;
    };
    // Where a case has a bad row, good rows stand before it if there are several, so work begun
    // too early would show up in the state. In the last case three rows need three numbers, but
    // only 1 and 2 can be had.
    const Case cases[] = {
        {"no devices", {}, nullptr},
        {"a type neither the project nor the library knows", {row(10, SPOT_KEY), row(20, UNKNOWN_KEY)},
         "does not know"},
        {"a fixture the project no longer has", {row(10, SPOT_KEY, {}, 77)}, nullptr},
        {"more new fixtures than numbers", {row(10, SPOT_KEY), row(20, SPOT_KEY), row(40, SPOT_KEY)},
         "fixture numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string before = state();
        // The patch is read afresh for each case and contains the old fixture, which would be
        // deleted if the commit went through. The command is not touched again after the refused
        // push.
        EXPECT_FALSE(undo.push(command(c.rows, universePatch())));
        EXPECT_EQ(state(), before);
        ASSERT_EQ(messages.size(), c.message ? 1 : 0) << messages.join(QLatin1Char('\n')).toStdString();
        if (c.message) {
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.message))) << messages[0].toStdString();
        }
    }
    EXPECT_TRUE(Archive::get<Fixture>(old));
    // A refused command must not stay on the stack, where it would offer an undo for something
    // that never happened.
    EXPECT_EQ(undo.baseStack()->count(), 0);

    // Two new fixtures fit once the undiscovered one gives its number back. (The numbers
    // taken by hand above belong to no object, so the index is not compared with a rebuilt
    // one here.)
    const std::string before = state();
    ASSERT_TRUE(undo.push(command({row(10, SPOT_KEY), row(20, SPOT_KEY)}, universePatch())));
    EXPECT_FALSE(Archive::get<Fixture>(old));
    std::set<uint32_t> numbers;
    for (auto it = Archive::iterate<Fixture>(); it.advance();)
        numbers.insert(uint32_t(it->userId.number()));
    // The fixture at 30 is in no row, so it goes and frees number 1; the two new ones then take 1
    // and 2. Had both been given the same number, the set would hold one value and the comparison
    // would fail.
    EXPECT_EQ(numbers, (std::set<uint32_t>{1, 2}));
    undo.baseStack()->undo();
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace commit_discovered_fixtures_command_test
