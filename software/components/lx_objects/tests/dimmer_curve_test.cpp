/*
 * Checks dimmer curves as lookup tables, as streamed and cloned objects, and as built-ins placed
 * into a database. curveOf and sampleCurve make curves with known levels for the lookup and stream
 * tests, while the built-in tests read BuiltInTables directly. The fixture at the end creates a
 * database with arrays for curves, crossfades and fx tables, since createBuiltIns fills slots
 * there. Edits to it are made inside an EditContext and committed before the results are counted.
 */
#include <gtest/gtest.h>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "lx_objects_test_support.h"
#include "output/built_in_tables.h"
#include "output/crossfade_path.h"
#include "output/dimmer_curve.h"
#include "output/fx_table.h"
#include "stream/stream_containers.h"

namespace dimmer_curve_test {

// Fills all 256 entries from a plain function pointer, which lambdas without captures convert to.
// The cast to uint8_t wraps values outside 0 to 255, so level has to stay within that range.
DimmerCurve curveOf(int (*level)(int))
{
    DimmerCurve curve;
    for (int i = 0; i < 256; ++i)
        curve.levels[i] = uint8_t(level(i));
    return curve;
}

TEST(DimmerCurve, Level8ClampsItsInput)
{
    // A falling curve tells the two ends apart: -5 must use entry 0 and give 255, while 300 must
    // use entry 255 and give 0.
    const DimmerCurve curve = curveOf([](int i) { return 255 - i; });
    EXPECT_EQ(curve.level8(-5), 255);
    EXPECT_EQ(curve.level8(0), 255);
    EXPECT_EQ(curve.level8(1), 254);
    EXPECT_EQ(curve.level8(255), 0);
    EXPECT_EQ(curve.level8(300), 0);
}

TEST(DimmerCurve, Level16InterpolatesBetweenEntries)
{
    const DimmerCurve identity = curveOf([](int i) { return i; });
    // Inputs below 12 are lifted to 12, which makes the first entries a flat stretch.
    const DimmerCurve preheat = curveOf([](int i) { return std::max(i, 12); });
    struct Row
    {
        // Only a reference is held, so the curves must outlive the rows.
        const DimmerCurve& curve;
        int32_t input;
        uint16_t level;
    };
    // Entries lie 257 apart on the 16-bit scale, because 255 * 257 = 65535. Input 257 is therefore
    // exactly entry 1, and the preheat floor of 12 becomes 12 * 257 = 3084, also between entries 0
    // and 1, which are equal. Inputs outside 0 to 65535 are clamped. Between entries the result
    // need not equal the input even on the identity curve: 65534 gives 65533.
    const Row rows[] = {
        {identity, 32768, 32768},
        {identity, 65534, 65533},
        {identity, 65535, 65535},
        {identity, 70000, 65535},
        {identity, 0, 0},
        {identity, -1, 0},
        {identity, 257, 257},
        {preheat, 0, 3084},
        {preheat, 1, 3084},
        {preheat, 257, 3084},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.curve.level16(row.input), row.level) << row.input;
}

DimmerCurve sampleCurve()
{
    DimmerCurve curve = curveOf([](int i) { return i; });
    curve.name = QStringLiteral("A");
    return curve;
}

TEST(DimmerCurve, StreamFormIsTheNameThenEveryLevel)
{
    const QByteArray bytes = lx_objects_test::binaryBytes([](OutStream& out) { writeStreamValue(out, sampleCurve()); });
    // writeStreamValue puts the type number in front, unlike a direct write call. The name follows
    // as a length in bytes, 2 for one UTF-16 unit.
    QByteArray expected = QByteArray::fromHex("00d2"        // DimmerCurve
                                              "00000002" "0041"); // name
    // The levels follow as 256 raw bytes with neither tag nor count, so the table size is a fixed
    // part of the format.
    for (int i = 0; i < 256; ++i)
        expected.append(char(i));
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    DimmerCurve read;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { readStreamValue(in, read); }));
    EXPECT_EQ(read.name, QStringLiteral("A"));
    EXPECT_EQ(read.levels, sampleCurve().levels);

    DimmerCurve text;
    lx_objects_test::textRoundTrip([](OutStream& out) { writeStreamValue(out, sampleCurve()); },
                                   [&](InStream& in) { readStreamValue(in, text); });
    EXPECT_EQ(text.name, QStringLiteral("A"));
    EXPECT_EQ(text.levels, sampleCurve().levels);
}

TEST(DimmerCurve, CloneCopiesEverythingButTheObjectId)
{
    DimmerCurve curve = sampleCurve();
    // The source gets a real id first; otherwise an invalid id on the clone would prove nothing.
    curve.setObjectId(3);
    std::unique_ptr<Archive::ObjectBase> copy(curve.clone());
    auto* clone = dynamic_cast<DimmerCurve*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(clone->name, curve.name);
    EXPECT_EQ(clone->levels, curve.levels);
}

// The shapes are the implementer's between these points; the points themselves are fixed.
TEST(BuiltInDimmerCurves, HitTheirTellingPoints)
{
    struct Row
    {
        int id;
        int input;
        int output;
    };
    // Curve 1 acts as a switch: 0 stays 0 and input 1 already gives 255. Curve 2 has a floor of
    // 12, about 5% of 255, and follows the input from there. The remaining triples are sample
    // points that any reshaping of a curve must still pass through.
    const Row rows[] = {
        {0, 0, 0},     {0, 77, 77},    {0, 255, 255},  {1, 0, 0},      {1, 1, 255},    {1, 255, 255},
        {2, 0, 12},    {2, 12, 12},    {2, 13, 13},    {3, 3, 25},     {3, 200, 200},  {4, 0, 0},
        {4, 5, 1},     {4, 50, 12},    {4, 100, 29},   {4, 144, 51},   {4, 168, 81},   {4, 200, 145},
        {4, 254, 253}, {4, 255, 255},  {5, 1, 2},      {5, 50, 100},   {5, 93, 186},   {5, 113, 206},
        {5, 150, 224}, {5, 200, 241},  {5, 250, 254},  {5, 255, 255},  {6, 50, 12},    {6, 100, 39},
        {6, 120, 97},  {6, 128, 129},  {6, 136, 160},  {6, 160, 223},  {6, 200, 241},  {6, 255, 255},
        {7, 1, 8},     {7, 2, 13},     {7, 4, 22},     {7, 16, 55},    {7, 64, 121},   {7, 128, 177},
        {7, 192, 219}, {7, 254, 254},  {7, 255, 255},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BuiltInTables::dimmerCurveLevels(row.id)[row.input], row.output) << row.id << " at " << row.input;

    // Curves 4 to 7 must start at 0 and never fall. Curve 2 could not meet the first condition,
    // since it starts at 12. The assertion stops the test at the first drop instead of reporting
    // each later one.
    for (int id = 4; id < 8; ++id) {
        const auto& levels = BuiltInTables::dimmerCurveLevels(id);
        EXPECT_EQ(levels[0], 0) << id;
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(levels[i], levels[i - 1]) << id << " at " << i;
    }
    // Accelerate ends, and Brake starts, by two per input.
    for (int i = 201; i <= 255; ++i)
        EXPECT_EQ(BuiltInTables::dimmerCurveLevels(4)[i] - BuiltInTables::dimmerCurveLevels(4)[i - 1], 2) << i;
    // The last step gives 2 * 50 = 100, which agrees with the point listed for curve 5 above.
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(BuiltInTables::dimmerCurveLevels(5)[i], 2 * i) << i;
}

// Gives each test its own database, so slots filled by one test are not seen by another.
class BuiltInObjects : public ::testing::Test
{
protected:
    // The ids 31, 32 and 33 must match the arrays that the three classes store into, because
    // createBuiltIns receives only the database id.
    void SetUp() override
    {
        Archive::DatabaseDescriptor descriptor;
        descriptor.name = QStringLiteral("BuiltIns");
        m_databaseId = Archive::createDatabase(descriptor, {{31, Archive::ArrayDescriptor::Binary, QStringLiteral("dimmercurve"), 64},
                                                            {32, Archive::ArrayDescriptor::Binary, QStringLiteral("crossfade"), 64},
                                                            {33, Archive::ArrayDescriptor::Binary, QStringLiteral("fxtable"), 64}});
    }

    // GoogleTest also runs this after a failed assertion in the test body, so the database does
    // not outlive its test.
    void TearDown() override { Archive::destroyDatabase(m_databaseId); }

    Archive::DatabaseId m_databaseId = Archive::NO_DATABASE;
};

TEST_F(BuiltInObjects, AreCreatedOnlyInEmptySlots)
{
    {
        // The block commits and closes this edit before the next context opens, so slot 3 is
        // already taken when the built-ins are created.
        Archive::EditContext context(m_databaseId);
        Archive::ObjectId three = 3;
        auto mine = Archive::ObjectPtr<CrossfadePath>::fromNewObject(new CrossfadePath());
        mine->name = QStringLiteral("Mine");
        Archive::add(CrossfadePath::ARRAY_ID, three, mine, m_databaseId);
        context.commit();
    }
    {
        Archive::EditContext context(m_databaseId);
        CrossfadePath::createBuiltIns(m_databaseId);
        FxTable::createBuiltIns(m_databaseId);
        DimmerCurve::createBuiltIns(m_databaseId);
        context.commit();
    }

    EXPECT_EQ(Archive::objectCount(31, m_databaseId), 8);
    // The 14 crossfades include the one named Mine, so createBuiltIns added 13 and skipped slot 3.
    EXPECT_EQ(Archive::objectCount(32, m_databaseId), 14);
    EXPECT_EQ(Archive::objectCount(33, m_databaseId), 18);
    EXPECT_EQ(Archive::get<CrossfadePath>(3, m_databaseId)->name, QStringLiteral("Mine"));
    EXPECT_EQ(Archive::get<CrossfadePath>(13, m_databaseId)->name, QStringLiteral("Intensity First"));
    EXPECT_EQ(Archive::get<CrossfadePath>(1, m_databaseId)->points[63], 32512);
    EXPECT_EQ(Archive::get<FxTable>(5, m_databaseId)->name, QStringLiteral("Cosine"));
    // A built-in without a name still occupies its slot. The comparison holds for an empty name as
    // well as a null one.
    EXPECT_EQ(Archive::get<FxTable>(6, m_databaseId)->name, QString());
    EXPECT_EQ(Archive::get<FxTable>(17, m_databaseId)->points, BuiltInTables::fxTablePoints(17));
    EXPECT_EQ(Archive::get<DimmerCurve>(2, m_databaseId)->name, QStringLiteral("5% Preheat"));
    EXPECT_EQ(Archive::get<DimmerCurve>(7, m_databaseId)->levels, BuiltInTables::dimmerCurveLevels(7));

    // A second run finds every slot taken.
    Archive::EditContext context(m_databaseId);
    // Running again must neither add curves nor fail on occupied slots; the count stays at 8.
    DimmerCurve::createBuiltIns(m_databaseId);
    context.commit();
    EXPECT_EQ(Archive::objectCount(31, m_databaseId), 8);
}

} // namespace dimmer_curve_test
