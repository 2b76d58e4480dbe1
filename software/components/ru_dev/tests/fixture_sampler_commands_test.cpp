/*
 * Runs the undoable commands that change a fixture sampler's angle, position, rectangle and grid,
 * and checks the stored sampler together with the pixel matrix built from it. Grid and geometry
 * are both optional: while one is unset the cache's default applies, a command that changes one
 * part stores the rest from that default, and undo unsets it again. The store helper writes values
 * outside the undo stack for tests that need a stored starting point, and state turns a sampler
 * and its matrix into text for pushAndCompareTwice. The commands on the stack also show merging
 * and the refusal of edits that change nothing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "command_test_support.h"
#include "framebuilding/fixture_sampler_cache.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/fixture_sampler.h"
#include "output/pixel_matrix.h"
#include "ru_dev/commands/fixture_sampler_commands.h"

namespace fixture_sampler_commands_test {
namespace {

using command_test::CommandTest;

// Space 3 holds four single-cell fixtures on a line, 100 apart, and samples them with
// sampler 7 (whose pixel matrix has the same id): the cache's default is a grid of one
// row and four columns, 400 by 100 around (150, 50), at angle 0. Sampler 8 belongs to a
// space without fixtures.
class FixtureSamplerCommandTest : public CommandTest
{
protected:
    static constexpr int32_t SAMPLER = 7;
    static constexpr int32_t OTHER = 8;

    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] {
            auto* single = new FixtureModel();
            // One cell at the origin makes each fixture a single point to sample, so the default
            // grid has one column for each of the four fixtures.
            single->spec.geometry = {{0, 0}};
            addNewObject(1, single);
            addSpace(3, SAMPLER);
            addSpace(4, OTHER);
            for (int i = 0; i < 4; ++i) {
                auto* fixture = new Fixture();
                fixture->fixtureType = 1;
                // The element ids 100 to 103 are only listed on the fixtures; no element objects
                // are added for them.
                fixture->elementIds.push_back(Archive::ObjectId(100 + i));
                addNewObject(Archive::ObjectId(10 + i), fixture);
                auto* instance = new FixtureInstance();
                instance->fixtureId = Archive::ObjectId(10 + i);
                // The fixtures sit at x = 0, 100, 200 and 300 and are 100 wide. Their middle is at
                // (0 + 300) / 2 = 150 and they reach from -50 to 350, which gives the default
                // centre (150, 50) and width 400.
                instance->location = SpaceLocation(3, QPointF(100.0 * i, 50));
                instance->width = 100;
                instance->height = 100;
                addNewObject(Archive::ObjectId(200 + i), instance);
                // The usage index is told of each instance explicitly, through a copy whose object
                // id is set to the id the instance was stored under.
                FixtureInstance copy = *instance;
                copy.setObjectId(Archive::ObjectId(200 + i));
                UsageTracker::updateFixtureInstance(copy);
            }
        });
        // The pixel matrices as a project keeps them: in step with their samplers.
        inContext([] { FixtureSamplerCache::clearAll(); });
    }

    // The cache is process-wide: no mapping of this project outlives the test.
    void TearDown() override
    {
        // The whole table is cleared and not just samplers 7 and 8, so the rule holds for an id
        // that a new test might add.
        for (int32_t id = 0; id < FixtureSamplerCache::TABLE_SIZE; ++id)
            FixtureSamplerCache::invalidate(id);
    }

    // Sampler and pixel matrix are stored under the same number, which state and store rely on
    // when they look both up with one id. The outline is wide enough to hold all four fixtures.
    static void addSpace(Archive::ObjectId spaceId, int32_t samplerId)
    {
        auto* space = new Space();
        space->location = SpaceLocation(0, QPointF(0, 0));
        space->outline = {QPointF(-100, -100), QPointF(1000, -100), QPointF(1000, 500), QPointF(-100, 500)};
        space->pixelMatrixId = uint32_t(samplerId);
        addNewObject(spaceId, space);
        addNewObject(Archive::ObjectId(samplerId), new FixtureSampler());
        addNewObject(Archive::ObjectId(samplerId), new PixelMatrix());
        // The index has to learn which space the sampler belongs to; the space's own pixelMatrixId
        // gives only the other direction.
        UsageTracker::setSamplerSource(samplerId, SamplerSource{45, int32_t(spaceId)});
    }

    // Writes straight to the sampler without a command, so nothing lands on the undo stack. An
    // empty optional unsets that part, which means that both parts are replaced on every call.
    static void store(int32_t samplerId, std::optional<FixtureSampler::Grid> grid,
                      std::optional<FixtureSamplerGeometry> geometry)
    {
        inContext([&] {
            auto sampler = Archive::edit<FixtureSampler>(Archive::ObjectId(samplerId));
            sampler->grid = grid;
            sampler->geometry = geometry;
            FixtureSamplerCache::BuildMap builds;
            // The matrix is rebuilt after the new values are in. Without this it would still show
            // the old grid, and a later comparison of states would start from a mismatch.
            FixtureSamplerCache::rebuildSampler(samplerId, builds);
        });
    }

    static FixtureSamplerGeometry geometry(QPointF position, QSizeF size, double angle)
    {
        FixtureSamplerGeometry g;
        g.position = position;
        g.size = size;
        g.angle = angle;
        return g;
    }

    // The stored sampler and its pixel matrix, as text.
    static std::string state(int32_t samplerId = SAMPLER)
    {
        std::ostringstream out;
        const auto sampler = Archive::get<FixtureSampler>(Archive::ObjectId(samplerId));
        // The stored pair is (columns, rows) and the text puts the rows first: Grid(4, 3) is
        // printed as "grid 3x4", the same way round as the matrix's height by width below.
        if (sampler->grid)
            out << "grid " << sampler->grid->second << "x" << sampler->grid->first;
        else
            out << "no grid";
        if (sampler->geometry) {
            const auto& g = *sampler->geometry;
            out << "; at " << g.position.x() << "," << g.position.y() << " size " << g.size.width() << "x"
                << g.size.height() << " angle " << g.angle;
        } else {
            out << "; no geometry";
        }
        const auto matrix = Archive::get<PixelMatrix>(Archive::ObjectId(samplerId));
        out << "; matrix " << matrix->size().height() << "x" << matrix->size().width() << " cells "
            << matrix->entries().size();
        // The cells are part of the text, so comparing two states also compares which entries the
        // matrix holds and where they lie, not only the numbers stored on the sampler.
        for (const auto& [key, entry] : matrix->entries())
            out << " " << key.first << "@" << entry.position.x() << "," << entry.position.y();
        return out.str();
    }

    // The set is always as long as the cache's table, so an id must be below TABLE_SIZE.
    static bitvector samplers(std::initializer_list<size_t> ids)
    {
        bitvector bits(FixtureSamplerCache::TABLE_SIZE);
        for (size_t id : ids)
            bits.set(id);
        return bits;
    }
};

TEST_F(FixtureSamplerCommandTest, SettingTheAngleWithoutGeometryStoresTheDefaultsAndUndoUnsetsThem)
{
    // Position, size and angle are stored as one optional geometry, so an angle cannot be stored
    // alone. The command completes it with the default centre (150, 50) and size 400 by 100.
    pushAndCompareTwice(new SetFixtureSamplerAngleCommand(samplers({SAMPLER}), 30.0), [] { return state(); }, [] {
        const auto sampler = Archive::get<FixtureSampler>(SAMPLER);
        ASSERT_TRUE(sampler->geometry);
        EXPECT_EQ(sampler->geometry->position, QPointF(150, 50));
        EXPECT_EQ(sampler->geometry->size, QSizeF(400, 100));
        EXPECT_EQ(sampler->geometry->angle, 30.0);
    });
    // Undo has to remove the geometry altogether. Writing the default numbers back would look the
    // same now but would no longer follow the fixtures when they move.
    stack().undo();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->geometry) << "the defaults apply again";
}

TEST_F(FixtureSamplerCommandTest, TheAngleOfSeveralSamplersChangesOnlyThoseAtAnotherAngle)
{
    store(SAMPLER, std::nullopt, geometry(QPointF(1, 2), QSizeF(30, 40), 45.0));
    store(OTHER, std::nullopt, geometry(QPointF(5, 6), QSizeF(70, 80), 10.0));
    // Sampler 7 is at 45 already and sampler 8 at 10, so only 8 gets an entry. The list is ready
    // before the push, which lets the test read it from the new command.
    auto* command = new SetFixtureSamplerAngleCommand(samplers({SAMPLER, OTHER}), 45.0);
    ASSERT_EQ(command->angles().size(), 1u);
    EXPECT_EQ(command->angles().begin()->first, OTHER);
    pushAndCompareTwice(command, [] { return state(SAMPLER) + " | " + state(OTHER); });
    EXPECT_EQ(Archive::get<FixtureSampler>(OTHER)->geometry->angle, 45.0);
    EXPECT_EQ(Archive::get<FixtureSampler>(OTHER)->geometry->position, QPointF(5, 6));

    // Every sampler at the angle already: nothing to do.
    EXPECT_FALSE(undo.push(new SetFixtureSamplerAngleCommand(samplers({SAMPLER, OTHER}), 45.0)));
}

TEST_F(FixtureSamplerCommandTest, AngleCommandsOnTheSameSamplersMergeIntoOneStep)
{
    EXPECT_TRUE(undo.push(new SetFixtureSamplerAngleCommand(samplers({SAMPLER}), 10.0)));
    EXPECT_TRUE(undo.push(new SetFixtureSamplerAngleCommand(samplers({SAMPLER}), 20.0)));
    // The second command was taken into the first, so the stack holds one step that leads from no
    // geometry straight to 20. Undo therefore does not stop at 10, and redo does not pass through
    // it.
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(Archive::get<FixtureSampler>(SAMPLER)->geometry->angle, 20.0);
    stack().undo();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->geometry);
    stack().redo();
    EXPECT_EQ(Archive::get<FixtureSampler>(SAMPLER)->geometry->angle, 20.0);
}

TEST_F(FixtureSamplerCommandTest, SettingTheRowCountWithoutGridKeepsTheDefaultColumnsAndUndoUnsetsTheGrid)
{
    // Only the row count is given. The column count comes from the default grid of four columns
    // and one row, which makes the stored grid (4, 3).
    pushAndCompareTwice(new SetFixtureSamplerRowCountCommand(SAMPLER, 3), [] { return state(); }, [] {
        const auto sampler = Archive::get<FixtureSampler>(SAMPLER);
        ASSERT_TRUE(sampler->grid);
        EXPECT_EQ(*sampler->grid, FixtureSampler::Grid(4, 3)) << "(columns, rows)";
        EXPECT_EQ(Archive::get<PixelMatrix>(SAMPLER)->size(), QSize(4, 3)) << "the matrix follows the new grid";
    });
    stack().undo();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->grid);
    // With the grid unset the matrix must be rebuilt too, back to four columns and one row.
    EXPECT_EQ(Archive::get<PixelMatrix>(SAMPLER)->size(), QSize(4, 1));
}

TEST_F(FixtureSamplerCommandTest, GridCountsOfAStoredGrid)
{
    // With a stored grid the other count comes from it and not from the default: (6, 2) with eight
    // columns becomes (8, 2).
    store(SAMPLER, FixtureSampler::Grid(6, 2), std::nullopt);
    pushAndCompareTwice(new SetFixtureSamplerColumnCountCommand(SAMPLER, 8), [] { return state(); },
                        [] { EXPECT_EQ(*Archive::get<FixtureSampler>(SAMPLER)->grid, FixtureSampler::Grid(8, 2)); });

    // The stored value already: refused.
    EXPECT_FALSE(undo.push(new SetFixtureSamplerColumnCountCommand(SAMPLER, 8)));
    EXPECT_FALSE(undo.push(new SetFixtureSamplerRowCountCommand(SAMPLER, 2)));

    // Two row counts merge; a column count after them does not join them.
    const int before = stack().count();
    EXPECT_TRUE(undo.push(new SetFixtureSamplerRowCountCommand(SAMPLER, 3)));
    EXPECT_TRUE(undo.push(new SetFixtureSamplerRowCountCommand(SAMPLER, 4)));
    EXPECT_EQ(stack().count(), before + 1);
    EXPECT_TRUE(undo.push(new SetFixtureSamplerColumnCountCommand(SAMPLER, 5)));
    EXPECT_EQ(stack().count(), before + 2);
    // The first undo takes back the column count and the second both merged row counts, which
    // leads from (5, 4) over (8, 4) to (8, 2).
    stack().undo();
    stack().undo();
    EXPECT_EQ(*Archive::get<FixtureSampler>(SAMPLER)->grid, FixtureSampler::Grid(8, 2));
}

TEST_F(FixtureSamplerCommandTest, DraggingThePositionInStepsIsOneUndoStep)
{
    // The steps go to x = 160, 170 and 180. The sampler had no geometry before the first of them,
    // so that is what the single undo returns to.
    for (int step = 1; step <= 3; ++step)
        EXPECT_TRUE(undo.push(new SetFixtureSamplerPositionCommand(SAMPLER, QPointF(150 + 10 * step, 50))));
    EXPECT_EQ(stack().count(), 1);
    const auto moved = Archive::get<FixtureSampler>(SAMPLER);
    ASSERT_TRUE(moved->geometry);
    EXPECT_EQ(moved->geometry->position, QPointF(180, 50));
    EXPECT_EQ(moved->geometry->size, QSizeF(400, 100)) << "the default size";
    stack().undo();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->geometry) << "back to before the first step";

    // Stored outside the stack: the next command must not merge into the drag before.
    stack().clear();
    store(SAMPLER, std::nullopt, geometry(QPointF(1, 2), QSizeF(30, 40), 5.0));
    EXPECT_FALSE(undo.push(new SetFixtureSamplerPositionCommand(SAMPLER, QPointF(1, 2)))) << "unchanged";
    pushAndCompareTwice(new SetFixtureSamplerPositionCommand(SAMPLER, QPointF(-3, 4)), [] { return state(); });
}

TEST_F(FixtureSamplerCommandTest, TheRectangleMovesAndResizesTogether)
{
    // Position and size are given and only the angle is missing, so that part is taken from the
    // default.
    pushAndCompareTwice(new SetFixtureSamplerRectCommand(SAMPLER, QPointF(100, 60), QSizeF(200, 200)),
                        [] { return state(); }, [] {
                            const auto sampler = Archive::get<FixtureSampler>(SAMPLER);
                            EXPECT_EQ(sampler->geometry->position, QPointF(100, 60));
                            EXPECT_EQ(sampler->geometry->size, QSizeF(200, 200));
                            EXPECT_EQ(sampler->geometry->angle, 0.0) << "the default angle";
                        });
    // The newest command is the last on the stack, at count - 1. Its text speaks of the size even
    // though the command moves the rectangle as well.
    EXPECT_EQ(stack().command(stack().count() - 1)->text(), QStringLiteral("Set Fixture Sampler Size"));

    stack().clear();
    store(SAMPLER, std::nullopt, geometry(QPointF(1, 2), QSizeF(30, 40), 5.0));
    // The command is refused only when position and size both match what is stored. In the next
    // one the width alone differs, 60 instead of 30, and that is enough.
    EXPECT_FALSE(undo.push(new SetFixtureSamplerRectCommand(SAMPLER, QPointF(1, 2), QSizeF(30, 40))));
    pushAndCompareTwice(new SetFixtureSamplerRectCommand(SAMPLER, QPointF(1, 2), QSizeF(60, 40)),
                        [] { return state(); });
}

TEST_F(FixtureSamplerCommandTest, ResettingRestoresWhatWasStored)
{
    EXPECT_FALSE(undo.push(new ResetFixtureSamplerGeometryCommand(samplers({SAMPLER, OTHER}))))
        << "nothing stored, nothing to reset";

    // Sampler 7 stores both a grid and a geometry, sampler 8 a geometry alone. Having either part
    // stored is enough for an entry, hence the two entries below.
    store(SAMPLER, FixtureSampler::Grid(2, 2), geometry(QPointF(150, 50), QSizeF(400, 100), 0.0));
    store(OTHER, std::nullopt, geometry(QPointF(5, 6), QSizeF(70, 80), 10.0));
    auto* command = new ResetFixtureSamplerGeometryCommand(samplers({SAMPLER, OTHER}));
    EXPECT_EQ(command->entries().size(), 2u);
    EXPECT_EQ(command->text(), QStringLiteral("Reset Fixture Sampler Geometry"));
    pushAndCompareTwice(command, [] { return state(SAMPLER) + " | " + state(OTHER); }, [] {
        EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->grid);
        EXPECT_FALSE(Archive::get<FixtureSampler>(OTHER)->geometry);
        // The stored grid was 2 by 2. After the reset the matrix has to be rebuilt with the
        // default of four columns and one row.
        EXPECT_EQ(Archive::get<PixelMatrix>(SAMPLER)->size(), QSize(4, 1)) << "the default grid again";
    });
}

TEST_F(FixtureSamplerCommandTest, ACommittedGridEditUndoesAndRedoesAsOneEntry)
{
    // The recorder must be on before the first edit, as it gathers the changes that the command
    // later undoes. Two separate edits go into the one recorder and so become one undo step.
    Archive::pushUndoRecorder();
    inContext([] {
        auto sampler = Archive::edit<FixtureSampler>(SAMPLER);
        sampler->grid = FixtureSampler::Grid(4, 2);
    });
    inContext([] { Archive::edit<FixtureSampler>(SAMPLER)->geometry = geometry(QPointF(9, 9), QSizeF(9, 9), 9); });
    // The edits are in force already when the command is made, so this text is what the first run
    // must leave alone and what redo must bring back.
    const std::string edited = state();
    auto* command = new CommitFixtureSamplerEditorCommand(SAMPLER, Archive::popUndoRecorder());
    ASSERT_TRUE(undo.push(command));
    EXPECT_EQ(state(), edited) << "the first run writes nothing";
    stack().undo();
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->grid);
    EXPECT_FALSE(Archive::get<FixtureSampler>(SAMPLER)->geometry);
    stack().redo();
    EXPECT_EQ(state(), edited);

    // Nothing is edited between push and pop, so the recorder comes back empty and the command has
    // nothing to undo.
    Archive::pushUndoRecorder();
    EXPECT_FALSE(undo.push(new CommitFixtureSamplerEditorCommand(SAMPLER, Archive::popUndoRecorder())))
        << "an edit without changes is refused";
}

} // namespace
} // namespace fixture_sampler_commands_test
