/*
 * Tests how fixtures are laid out as pixels on a matrix. An entry, a PixmatFixtureInfo, turns the
 * geometry of a fixture type, a position and an angle into pixels; the matrix keeps entries by key
 * and files their pixels as inside or outside its size. The first tests need no project, while
 * those on PixelMatrixProject store types and fixtures in a scratch database, where the matrix
 * looks them up by id. The layout is derived data: a stream carries the entries without pixels,
 * and a matrix just read has dirty entries and an invalid layoutSize.
 */
#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "devices_test_support.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/pixel_matrix.h"
#include "scratch_project_database.h"

namespace pixel_matrix_test {

using devices_test::StreamBytes;
using Pixel = PixmatFixtureInfo::Pixel;
using Pixels = std::vector<Pixel>;

// One whole cell in 16.16 fixed point, 1 << 16. ONE / 2, 32768, is half a cell.
constexpr int32_t ONE = 65536;

// A type whose elements sit at the given whole or fractional cells (16.16); elements
// listed in hueElements mix colour through hue tables.
FixtureModel typeWithGeometry(const std::vector<std::pair<int32_t, int32_t>>& geometry,
                              const std::vector<size_t>& hueElements = {})
{
    // Element i belongs to geometry[i], so elements gets the same length before flags are set. An
    // index in hueElements must be below that length, as operator[] does not check it.
    FixtureModel type;
    type.spec.geometry = geometry;
    type.elements.resize(geometry.size());
    for (size_t index : hueElements)
        type.elements[index].flags |= PixelMatrix::HUE_TABLE_ELEMENT_FLAG;
    return type;
}

// An odd length gives the row a middle cell, which stays in place when the row turns.
const std::vector<std::pair<int32_t, int32_t>> kRowOfThree = {{0, 0}, {ONE, 0}, {2 * ONE, 0}};

// The expected pixels are in element order, not sorted by position. The rows for 0 and 180 cover
// the same cells and differ in nothing but that order.
TEST(PixmatFixtureInfo, LayoutAtAngles)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> geometry;
        QPoint position;
        uint16_t angle;
        Pixels expected;
    };
    const std::vector<std::pair<int32_t, int32_t>> square = {{0, 0}, {ONE, 0}, {0, ONE}, {ONE, ONE}};
    // A type turns about its middle, not its origin: the row of three at (10, 5) keeps its middle
    // cell (11, 5) at each angle. The outer cells lie one cell away along (cos, sin). At 75 that
    // is (0.26, 0.97), rounded to (0, 1), which gives a column; at 10 it is (0.98, 0.17), rounded
    // to (1, 0), which leaves the row flat.
    const Row rows[] = {
        {"a row at 0 stays a row", kRowOfThree, {10, 5}, 0, {{10, 5}, {11, 5}, {12, 5}}},
        {"at 90 the row stands on one column", kRowOfThree, {10, 5}, 90, {{11, 4}, {11, 5}, {11, 6}}},
        {"at 180 the row runs backwards", kRowOfThree, {10, 5}, 180, {{12, 5}, {11, 5}, {10, 5}}},
        {"at 270 the column runs upwards", kRowOfThree, {10, 5}, 270, {{11, 6}, {11, 5}, {11, 4}}},
        {"360 is 0", kRowOfThree, {10, 5}, 360, {{10, 5}, {11, 5}, {12, 5}}},
        {"at 45 a diagonal", kRowOfThree, {10, 5}, 45, {{10, 4}, {11, 5}, {12, 6}}},
        {"at 30 the slope rounds to a diagonal", kRowOfThree, {10, 5}, 30, {{10, 4}, {11, 5}, {12, 6}}},
        {"at 10 the slope rounds away", kRowOfThree, {10, 5}, 10, {{10, 5}, {11, 5}, {12, 5}}},
        {"at 75 nearly a column", kRowOfThree, {10, 5}, 75, {{11, 4}, {11, 5}, {11, 6}}},
        // The 0.49 offsets keep a turned square on its own four cells.
        {"a square turned by 90", square, {0, 0}, 90, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        // Half a cell rounds up at angle 0: round(0.5 + 0.01).
        {"fractional cells at 0", {{0, 0}, {ONE / 2, 0}}, {3, 3}, 0, {{3, 3}, {4, 3}}},
        {"a negative origin", kRowOfThree, {-2, -1}, 0, {{-2, -1}, {-1, -1}, {0, -1}}},
    };
    for (const Row& row : rows) {
        const FixtureModel type = typeWithGeometry(row.geometry);
        // layoutPixels is handed the type directly, so fixture 7 needs no object behind it.
        const PixmatFixtureInfo entry(7, PixmatFixtureInfo::WHOLE_FIXTURE, row.position, row.angle);
        EXPECT_EQ(entry.layoutPixels(type), row.expected) << row.what;
    }
}

TEST(PixelMatrix, BoundingSizeCountsWholeCells)
{
    // The size is the largest minus the smallest coordinate, plus one cell for the extent of the
    // last element. The second case gives 1 - 0.5 + 1 = 1.5 wide and 2 - (-1) + 1 = 4 high.
    EXPECT_EQ(PixelMatrix::boundingSize(kRowOfThree), QSizeF(3, 1));
    EXPECT_EQ(PixelMatrix::boundingSize({{ONE, 2 * ONE}, {ONE / 2, -ONE}}), QSizeF(1.5, 4));
    // The extra cell must not be added when there are no elements, or an empty geometry would
    // measure 1 x 1.
    EXPECT_TRUE(PixelMatrix::boundingSize({}).isEmpty());
}

TEST(PixelMatrix, NewMatrix)
{
    const PixelMatrix matrix;
    EXPECT_EQ(matrix.size(), QSize(50, 50));
    // layoutSize is the size the pixels were last sorted for. A new matrix starts with it equal to
    // size, unlike a matrix that was just read.
    EXPECT_EQ(matrix.layoutSize(), QSize(50, 50));
    EXPECT_EQ(matrix.extraInt(), 4);
    EXPECT_EQ(matrix.userObjectId(), UserObjectId());
    EXPECT_TRUE(matrix.entries().empty());
    EXPECT_EQ(matrix.pixelCount(), 0u);
    EXPECT_EQ(matrix.hueElementCount(), 0);
}

TEST(PixelMatrix, OldStreamsAndRepeatedKeys)
{
    // Version 25: the name before the number, no extraInt; the second entry repeats
    // the first one's key and is dropped.
    const QByteArray v25 = StreamBytes()
                               .string(QStringLiteral("Old")).u32(70000)
                               .u32(8).u32(6)
                               .tag(9).u32(2)
                               .tag(178).u32(1).u32(2).u32(3).u32(4).u16(0)
                               .tag(178).u32(1).u32(2).u32(9).u32(9).u16(45);
    const PixelMatrix old = devices_test::readAs<PixelMatrix>(v25, 25);
    EXPECT_EQ(old.userObjectId(), UserObjectId(70000, QStringLiteral("Old")));
    EXPECT_EQ(old.size(), QSize(8, 6));
    // This body ends after the entries, so the 4 is the value of a new matrix.
    EXPECT_EQ(old.extraInt(), 4);
    // The first entry with a key wins: (3, 4) stays and (9, 9) at 45 degrees is dropped, though
    // its bytes are still consumed.
    ASSERT_EQ(old.entries().size(), 1u);
    EXPECT_EQ(old.entries().begin()->second.position, QPoint(3, 4));
    // Read entries are laid out afresh on next use.
    EXPECT_FALSE(old.layoutSize().isValid());

    // Version 299 still has the old identity, and extraInt.
    const QByteArray v299 = StreamBytes().string(QString()).u32(5).u32(1).u32(1).tag(9).u32(0).u32(0xFFFFFFF0);
    const PixelMatrix older = devices_test::readAs<PixelMatrix>(v299, 299);
    EXPECT_EQ(older.userObjectId().number(), 5);
    // extraInt is signed, so 0xFFFFFFF0 reads as -16.
    EXPECT_EQ(older.extraInt(), -16);
}

TEST(PixelMatrix, MalformedEntryCountRaises)
{
    // A count far beyond the bytes that follow.
    const QByteArray bytes = StreamBytes().tag(441).u32(0).string(QString()).u32(1).u32(1).tag(9).u32(0x10000000);
    // The count announces 268,435,456 entries and none follows. The read has to raise when the
    // bytes run out instead of returning as if the set were complete.
    PixelMatrix matrix;
    EXPECT_NE(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { matrix.read(in); });
              }),
              "(nothing raised)");
}

// Gives each test its own scratch project. Calls build on each other: addType first, then
// addFixture with the returned type id, then the matrix, which finds the elements through the
// fixture and the geometry through the fixture's type.
class PixelMatrixProject : public ::testing::Test
{
protected:
    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase m_scratch;

    // Stores a copy of the model and returns the id that a fixture's fixtureType refers to. The
    // commit puts the type into the project before anything looks it up.
    Archive::ObjectId addType(const FixtureModel& model)
    {
        Archive::EditContext context(m_scratch.id());
        auto type = Archive::create<FixtureModel>(m_scratch.id());
        *type = model;
        context.commit();
        return type->objectId();
    }

    // A fixture of the type whose elements are the given ids; no element objects are
    // needed by the layout.
    Archive::ObjectId addFixture(Archive::ObjectId typeId, const std::vector<Archive::ObjectId>& elementIds)
    {
        // elementIds match the type's geometry by index. The two lengths are not compared here, so
        // a test can give a fixture more elements than its type has positions.
        Archive::EditContext context(m_scratch.id());
        auto fixture = Archive::create<Fixture>(m_scratch.id());
        fixture->fixtureType = typeId;
        fixture->elementIds = elementIds;
        context.commit();
        return fixture->objectId();
    }

    // Deletes the fixture object and tells no matrix, so one that has already laid the fixture out
    // still holds its entry and pixels.
    void removeFixtureObject(Archive::ObjectId fixtureId)
    {
        Archive::EditContext context(m_scratch.id());
        Archive::remove(Fixture::ARRAY_ID, Archive::get(Fixture::ARRAY_ID, fixtureId, m_scratch.id()), m_scratch.id());
        context.commit();
    }

    // Uses find because operator[] is not available on a const map. A missing position gives an
    // empty list, so callers can compare the result without checking for the position first.
    static PixelMatrix::PixelPairs pairs(const PixelMatrix::PixelMap& map, const QPoint& position)
    {
        const auto found = map.find(position);
        return found == map.end() ? PixelMatrix::PixelPairs() : found->second;
    }
};

TEST_F(PixelMatrixProject, CurrentStreamForm)
{
    // Fixture 2 does not exist, so nothing is laid out; the entries stream all the same.
    PixelMatrix matrix;
    matrix.setUserObjectId(UserObjectId(3, QStringLiteral("M")));
    matrix.setSize(QSize(20, 10));
    // Added first but streamed second: a whole fixture carries ffffffff in place of an element id,
    // which sorts after element 5 of the same fixture.
    matrix.addFixture(PixmatFixtureInfo(2, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(1, 2), 90), m_scratch.id());
    matrix.addFixture(PixmatFixtureInfo(2, 5, QPoint(-1, 4)), m_scratch.id());
    matrix.setExtraInt(9);

    const QByteArray expected = QByteArray::fromHex(
        "01b9" "00000003" "00000002" "004d"         // UserObjectId: 3, "M"
        "00000014" "0000000a"                       // size 20 x 10
        "0009" "00000002"                           // set of two entries, in key order
        "00b2" "00000002" "00000005" "ffffffff" "00000004" "0000" // fixture 2, element 5 at (-1, 4)
        "00b2" "00000002" "ffffffff" "00000001" "00000002" "005a" // fixture 2 whole at (1, 2), 90 degrees
        "00000009");                                // extraInt
    EXPECT_EQ(devices_test::bytesOf(matrix).toHex(), expected.toHex());

    const PixelMatrix binary = devices_test::readAs<PixelMatrix>(expected);
    EXPECT_EQ(devices_test::bytesOf(binary), expected);
    ASSERT_EQ(binary.entries().size(), 2u);
    // The stream holds no pixels, so read entries must be marked as still to be laid out.
    for (const auto& [key, entry] : binary.entries())
        EXPECT_TRUE(entry.dirty);
    EXPECT_EQ(binary.userObjectId(), UserObjectId(3, QStringLiteral("M")));

    const PixelMatrix text = devices_test::textCopy(matrix);
    EXPECT_EQ(devices_test::bytesOf(text), expected);

    // Unlike a stream, clone carries layoutSize over from the source.
    const std::unique_ptr<Archive::ObjectBase> clone(matrix.clone());
    const auto& copy = dynamic_cast<const PixelMatrix&>(*clone);
    EXPECT_EQ(devices_test::bytesOf(copy), expected);
    EXPECT_EQ(copy.layoutSize(), matrix.layoutSize());
}

TEST_F(PixelMatrixProject, WholeFixturePlacesEachElement)
{
    const Archive::ObjectId typeId = addType(typeWithGeometry(kRowOfThree, {1}));
    const Archive::ObjectId fixtureId = addFixture(typeId, {100, 101, 102});

    PixelMatrix matrix;
    // At angle 0 the elements 100, 101 and 102 take columns 10, 11 and 12 in the order of
    // elementIds. The hue flag at index 1 therefore belongs to element 101.
    matrix.addFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(10, 5)), m_scratch.id());
    EXPECT_EQ(pairs(matrix.insidePixels(), {10, 5}), (PixelMatrix::PixelPairs{{fixtureId, 100}}));
    EXPECT_EQ(pairs(matrix.insidePixels(), {11, 5}), (PixelMatrix::PixelPairs{{fixtureId, 101}}));
    EXPECT_EQ(pairs(matrix.insidePixels(), {12, 5}), (PixelMatrix::PixelPairs{{fixtureId, 102}}));
    EXPECT_EQ(matrix.pixelCount(), 3u);
    EXPECT_EQ(matrix.hueElementCount(), 1);
    // addFixture lays the entry out at once, so the stored one has its pixels and is no longer
    // dirty.
    const PixmatFixtureInfo& stored = matrix.entries().begin()->second;
    EXPECT_FALSE(stored.dirty);
    EXPECT_EQ(stored.pixels, (Pixels{{10, 5}, {11, 5}, {12, 5}}));

    // Adding the same key again keeps the stored entry and lays nothing out twice.
    matrix.addFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(0, 0), 90), m_scratch.id());
    EXPECT_EQ(matrix.entries().size(), 1u);
    EXPECT_EQ(matrix.entries().begin()->second.position, QPoint(10, 5));
    EXPECT_EQ(pairs(matrix.insidePixels(), {10, 5}).size(), 1u);
    EXPECT_EQ(matrix.hueElementCount(), 1);

    // A single element sharing a pixel joins that pixel's list.
    matrix.addFixture(PixmatFixtureInfo(fixtureId, 101, QPoint(10, 5)), m_scratch.id());
    EXPECT_EQ(pairs(matrix.insidePixels(), {10, 5}), (PixelMatrix::PixelPairs{{fixtureId, 100}, {fixtureId, 101}}));
    // pixelCount counts positions, so sharing (10, 5) leaves it at 3. hueElementCount counts
    // placements: element 101 is now placed by the whole fixture and once on its own, which makes
    // 2.
    EXPECT_EQ(matrix.pixelCount(), 3u);
    EXPECT_EQ(matrix.hueElementCount(), 2);

    // The key depends on the fixture and element ids and not on the position, so an entry built
    // just for the look-up matches the stored one. Further down, {} serves as position for the
    // same reason.
    PixmatFixtureInfo element(fixtureId, 101, QPoint(10, 5));
    EXPECT_TRUE(matrix.containsKey(element.key64()));
    matrix.removeFixture(element.key64(), m_scratch.id());
    EXPECT_FALSE(matrix.containsKey(element.key64()));
    // Just the removed entry's pair leaves (10, 5). The whole fixture still places 101 at (11, 5),
    // which keeps the hue count at 1.
    EXPECT_EQ(pairs(matrix.insidePixels(), {10, 5}), (PixelMatrix::PixelPairs{{fixtureId, 100}}));
    EXPECT_EQ(matrix.hueElementCount(), 1);

    // Removing the whole fixture empties its positions.
    matrix.removeFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, {}).key64(), m_scratch.id());
    EXPECT_TRUE(matrix.entries().empty());
    EXPECT_EQ(matrix.pixelCount(), 0u);
    EXPECT_EQ(matrix.hueElementCount(), 0);

    // An absent key changes nothing.
    matrix.removeFixture(element.key64(), m_scratch.id());
    EXPECT_EQ(matrix.pixelCount(), 0u);
}

TEST_F(PixelMatrixProject, RemovingTheLastPairOfAPositionRemovesThePosition)
{
    const Archive::ObjectId typeId = addType(typeWithGeometry({{0, 0}}));
    const Archive::ObjectId a = addFixture(typeId, {200});
    const Archive::ObjectId b = addFixture(typeId, {201});
    PixelMatrix matrix;
    matrix.addFixture(PixmatFixtureInfo(a, 200, QPoint(4, 4)), m_scratch.id());
    matrix.addFixture(PixmatFixtureInfo(b, 201, QPoint(4, 4)), m_scratch.id());
    matrix.addFixture(PixmatFixtureInfo(b, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(60, 1)), m_scratch.id());
    // The two pairs at (4, 4) share one position and (60, 1) is the second. Column 60 is beyond
    // the default width of 50, so that pixel goes to the outside map; pixelCount covers both maps.
    EXPECT_EQ(matrix.pixelCount(), 2u);
    EXPECT_EQ(pairs(matrix.outsidePixels(), {60, 1}), (PixelMatrix::PixelPairs{{b, 201}}));

    matrix.removeFixture(PixmatFixtureInfo(a, 200, {}).key64(), m_scratch.id());
    EXPECT_EQ(matrix.pixelCount(), 2u);
    // Element 201 is also placed by the whole-fixture entry at (60, 1). That entry has another
    // key, so it stays and the count drops to 1, not 0.
    matrix.removeFixture(PixmatFixtureInfo(b, 201, {}).key64(), m_scratch.id());
    EXPECT_EQ(matrix.pixelCount(), 1u);
    EXPECT_TRUE(matrix.insidePixels().empty());

    // A fixture deleted after it was laid out still leaves the layout with its entry.
    removeFixtureObject(b);
    // The elements can no longer be looked up through the fixture, so the removal has to rely on
    // what the matrix itself kept.
    matrix.removeFixture(PixmatFixtureInfo(b, PixmatFixtureInfo::WHOLE_FIXTURE, {}).key64(), m_scratch.id());
    EXPECT_EQ(matrix.pixelCount(), 0u);
}

TEST_F(PixelMatrixProject, ResizingSortsPixelsInAndOut)
{
    // One cell of geometry is enough for both elements, since single elements are placed at their
    // own position without using the geometry.
    const Archive::ObjectId typeId = addType(typeWithGeometry({{0, 0}}));
    const Archive::ObjectId fixtureId = addFixture(typeId, {300, 301});
    PixelMatrix matrix;
    matrix.addFixture(PixmatFixtureInfo(fixtureId, 300, QPoint(20, 3)), m_scratch.id());
    matrix.addFixture(PixmatFixtureInfo(fixtureId, 301, QPoint(40, 3)), m_scratch.id());
    EXPECT_EQ(matrix.insidePixels().size(), 2u);

    // Shrinking discards nothing: pixels beyond the new size move to the outside map, and growing
    // brings back those that fit. With 30 columns, column 20 is inside again while 40 stays
    // outside.
    matrix.setSize(QSize(10, 10));
    EXPECT_TRUE(matrix.insidePixels().empty());
    EXPECT_EQ(pairs(matrix.outsidePixels(), {20, 3}), (PixelMatrix::PixelPairs{{fixtureId, 300}}));
    EXPECT_EQ(matrix.layoutSize(), QSize(10, 10));

    matrix.setSize(QSize(30, 30));
    EXPECT_EQ(pairs(matrix.insidePixels(), {20, 3}), (PixelMatrix::PixelPairs{{fixtureId, 300}}));
    EXPECT_EQ(pairs(matrix.outsidePixels(), {40, 3}), (PixelMatrix::PixelPairs{{fixtureId, 301}}));
    EXPECT_EQ(matrix.pixelCount(), 2u);

    // Only pixels inside are marked.
    bitvector bits(2000);
    // The element id is the index of the bit that is set. The vector is longer than 301, so the
    // clear bit 301 comes from the pixel being outside and not from a vector that is too short.
    matrix.markElements(bits, m_scratch.id());
    EXPECT_TRUE(bits.test(300));
    EXPECT_FALSE(bits.test(301));
    EXPECT_EQ(bits.count(), 1u);

    // This clears more than the layout: the entries and the size go as well, so the matrix must be
    // sized and filled again before use.
    matrix.resetLayout();
    EXPECT_FALSE(matrix.size().isValid());
    EXPECT_FALSE(matrix.layoutSize().isValid());
    EXPECT_TRUE(matrix.entries().empty());
    EXPECT_EQ(matrix.pixelCount(), 0u);
}

TEST_F(PixelMatrixProject, MissingFixturesPlaceNothingAndStay)
{
    PixelMatrix matrix;
    matrix.addFixture(PixmatFixtureInfo(77, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(1, 1)), m_scratch.id());
    // The entry is kept although fixture 77 cannot be found. It has no pixels and stays dirty,
    // which marks its layout as still to be done.
    EXPECT_EQ(matrix.entries().size(), 1u);
    EXPECT_EQ(matrix.pixelCount(), 0u);
    EXPECT_TRUE(matrix.entries().begin()->second.dirty);

    // A type that has fewer positions than the fixture has elements places what it can.
    const Archive::ObjectId typeId = addType(typeWithGeometry({{0, 0}}));
    const Archive::ObjectId fixtureId = addFixture(typeId, {10, 11});
    matrix.addFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(2, 2)), m_scratch.id());
    // Element 10 takes the single position; 11 has no geometry at its index and is left out. The
    // entry of fixture 77 still adds nothing.
    EXPECT_EQ(matrix.pixelCount(), 1u);
}

TEST_F(PixelMatrixProject, MarkingAReadMatrixLaysItOutAside)
{
    const Archive::ObjectId typeId = addType(typeWithGeometry(kRowOfThree));
    const Archive::ObjectId fixtureId = addFixture(typeId, {5, 6, 7});
    PixelMatrix source;
    source.setSize(QSize(12, 12));
    source.addFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(9, 0)), m_scratch.id());
    const PixelMatrix read = devices_test::readAs<PixelMatrix>(devices_test::bytesOf(source));

    bitvector bits(2000);
    // The matrix was just read, so its entry has no pixels, and it is const. markElements works
    // the layout out in temporary storage, which is why pixelCount is still 0 and the entry still
    // dirty afterwards.
    read.markElements(bits, m_scratch.id());
    // The row ends at column 11, inside the 12 columns.
    EXPECT_TRUE(bits.test(5) && bits.test(6) && bits.test(7));
    EXPECT_EQ(read.pixelCount(), 0u);
    EXPECT_TRUE(read.entries().begin()->second.dirty);

    // Ids beyond the bit vector are passed over.
    bitvector few(6);
    // Six bits cover the ids 0 to 5, so element 5 is marked while 6 and 7 fall outside.
    read.markElements(few, m_scratch.id());
    EXPECT_EQ(few.count(), 1u);
}

TEST_F(PixelMatrixProject, RebuildAllLayoutsWithAFilter)
{
    const Archive::ObjectId typeId = addType(typeWithGeometry(kRowOfThree, {0, 2}));
    const Archive::ObjectId fixtureId = addFixture(typeId, {40, 41, 42});
    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    {
        // Committed in its own context, so that rebuildAllLayouts finds the matrix in the project.
        Archive::EditContext context(m_scratch.id());
        auto matrix = Archive::create<PixelMatrix>(m_scratch.id());
        matrix->addFixture(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(0, 0)),
                           m_scratch.id());
        matrixId = matrix->objectId();
        context.commit();
    }
    {
        Archive::EditContext context(m_scratch.id());
        // The filter receives element ids and says which ones to place. Leaving out 41 makes a gap
        // at (1, 0) and does not move the others up: 42 stays at (2, 0).
        PixelMatrix::rebuildAllLayouts(m_scratch.id(), [](Archive::ObjectId id) { return id != 41; });
        context.commit();
    }
    const auto matrix = Archive::get<PixelMatrix>(matrixId, m_scratch.id());
    // addFixture had placed all three elements before, so a count of 2 shows that the rebuild
    // replaces the old layout instead of adding to it. The hue elements, at indexes 0 and 2, are
    // 40 and 42, and both remain.
    EXPECT_EQ(matrix->pixelCount(), 2u);
    EXPECT_EQ(matrix->hueElementCount(), 2);
    EXPECT_TRUE(matrix->insidePixels().count({0, 0}) && matrix->insidePixels().count({2, 0}));
}

TEST_F(PixelMatrixProject, EqualityRecomputesDirtySides)
{
    const Archive::ObjectId typeId = addType(typeWithGeometry(kRowOfThree));
    const Archive::ObjectId fixtureId = addFixture(typeId, {1, 2, 3});
    PixmatFixtureInfo computed(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(4, 4), 90);
    computed.recompute(m_scratch.id());
    const PixmatFixtureInfo dirty(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(4, 4), 90);
    // equals works out the pixels of a dirty side for the comparison without storing them, so the
    // entry is still dirty afterwards.
    EXPECT_TRUE(computed.equals(dirty, m_scratch.id()));
    EXPECT_TRUE(dirty.dirty);

    // Stale pixels make an entry unequal to one computed afresh.
    PixmatFixtureInfo stale = computed;
    // At 90 degrees the pixels are (5, 3), (5, 4) and (5, 5); the last one becomes (6, 5). The
    // entry is not marked dirty, so equals takes these pixels as they are, and the two sides
    // differ although ids, position and angle agree.
    stale.pixels.back().first += 1;
    EXPECT_FALSE(stale.equals(dirty, m_scratch.id()));
    EXPECT_FALSE(computed.equals(PixmatFixtureInfo(fixtureId, PixmatFixtureInfo::WHOLE_FIXTURE, QPoint(4, 4), 0),
                                 m_scratch.id()));

    // Element 2 is the second in the row, yet it lands on (8, 9) itself and not one column
    // further: a single element ignores its place in the type.
    PixmatFixtureInfo single(fixtureId, 2, QPoint(8, 9));
    single.recompute(m_scratch.id());
    EXPECT_EQ(single.pixels, (Pixels{{8, 9}}));
}

TEST_F(PixelMatrixProject, DisplayName)
{
    Archive::ObjectId unnamed = Archive::INVALID_OBJECT;
    Archive::ObjectId named = Archive::INVALID_OBJECT;
    {
        Archive::EditContext context(m_scratch.id());
        auto a = Archive::create<PixelMatrix>(m_scratch.id());
        a->setUserObjectId(UserObjectId(3, QString()));
        unnamed = a->objectId();
        auto b = Archive::create<PixelMatrix>(m_scratch.id());
        b->setUserObjectId(UserObjectId(4, QStringLiteral("Facade")));
        named = b->objectId();
        context.commit();
    }
    bool isDefault = false;
    // Without a name the text is built from the number, and isDefault reports that. A given name
    // is returned as it is, without the number 4.
    EXPECT_EQ(PixelMatrix::displayName(unnamed, m_scratch.id(), &isDefault), QStringLiteral("Pixel Matrix 3"));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(PixelMatrix::displayName(named, m_scratch.id(), &isDefault), QStringLiteral("Facade"));
    EXPECT_FALSE(isDefault);
    // An id with no matrix behind it gives an empty name, whether it is the invalid id or just an
    // unused one. The flag pointer may be left out.
    EXPECT_EQ(PixelMatrix::displayName(Archive::INVALID_OBJECT, m_scratch.id(), &isDefault), QString());
    EXPECT_EQ(PixelMatrix::displayName(999, m_scratch.id()), QString());
}

} // namespace pixel_matrix_test
