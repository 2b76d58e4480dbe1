/*
 * Checks how the parser reads single values: parameter ranges, geometry, patch maps and hue
 * tables. Some tests call the functions of FixtureLibraryParser directly; for geometry and patch
 * maps they pass a ParseState, which carries the patch group, line number and position from one
 * line to the next. Other tests run a whole definition through parse(), because a value can be
 * compared with the number of elements or rows only when the type is complete. A trailing
 * backslash continues a value on the next line, so one value may take several calls that share a
 * state.
 */
#include <gtest/gtest.h>

#include "fixture_library_test_support.h"

namespace fixture_definition_values_test {

using namespace fixture_library_test;

TEST(FixtureDefinitionRanges, ValueLanguage)
{
    struct Row
    {
        const char* value;
        bool ok;
        uint16_t low;
        // For 1, 65537 the high value wraps to 1, yet flag 0x1 stays clear because two values were
        // written. A single value does not wrap: 65536 is refused.
        uint16_t high;
        const char* label;
        // Flags tell how the range was written: 0x1 for a single value, 0x2 for a percent sign,
        // 0x4 for CENTRE and 0x8 for a reversed pair, whose ends are stored in ascending order.
        // The trailing plus and WRAP account for 0x30 between them.
        uint16_t flags;
        // Filled from the words recognised in the label, which also remain in its text. The row
        // with all eleven words gives 0x7FF, eleven set bits, and ">>" gives 0x40.
        uint16_t modes;
    };
    const Row rows[] = {
        {"0, 127, Open", true, 0, 127, "Open", 0, 0},
        {"255, 0, Closed", true, 0, 255, "Closed", 0x8, 0},
        {"12, Stop", true, 12, 12, "Stop", 0x1, 0},
        {"0, 255, Fwd >> fast+, WRAP", true, 0, 255, "Fwd >> fast+", 0x30, 0x40},
        {"0, 255, %", true, 0, 255, "", 0x2, 0},
        {"0, 255, Dim, %", true, 0, 255, "Dim", 0x2, 0},
        {"0, 255, Mid, CENTRE", true, 0, 255, "Mid", 0x4, 0},
        // Every label word, case-sensitively: "Snap" is no word, "snap" is.
        {"0, 9, continuous snap spin> spin< spin= index >> << <> shake scan", true, 0, 9,
         "continuous snap spin> spin< spin= index >> << <> shake scan", 0, 0x7FF},
        {"0, 9, Snap", true, 0, 9, "Snap", 0, 0},
        // Only the high value's low 16 bits count.
        {"1, 65537, Wrapped", true, 1, 1, "Wrapped", 0, 0},
        {"65535, Top", true, 65535, 65535, "Top", 0x1, 0},
        {"65536, Over", false, 0, 0, "", 0, 0},
        {"12", false, 0, 0, "", 0, 0},
        {"x, 12, Label", false, 0, 0, "", 0, 0},
        {"0, y, Label", false, 0, 0, "", 0, 0},
        {"0, 255, Label, SPIN", false, 0, 0, "", 0, 0},
        {"0, 255, Label, %, more", false, 0, 0, "", 0, 0},
    };
    for (const Row& row : rows) {
        QString error;
        const std::optional<ParamRange> range =
            FixtureLibraryParser::parseRange(QString::fromUtf8(row.value), 7, error);
        // Ends the test on a mismatch, because the comparison below dereferences the range.
        ASSERT_EQ(range.has_value(), row.ok) << row.value;
        if (!row.ok) {
            // Every malformed value gives the same message, with the line number that was passed
            // in.
            EXPECT_EQ(error, QStringLiteral("Line 7: Invalid parameter range")) << row.value;
            continue;
        }
        EXPECT_EQ(*range, ParamRange(row.low, row.high, QString::fromUtf8(row.label), row.flags, row.modes))
            << row.value;
    }
}

TEST(FixtureDefinitionGeometry, GridAndPointLists)
{
    // Six visible elements on a 3 by 2 grid, row by row.
    const QByteArray six = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\nelementcount = 6\n";
    auto [grid, gridError] = parse(head() + six + "geometry = 3x2\n");
    ASSERT_EQ(gridError, QString());
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {0, 0}, {65536, 0}, {131072, 0}, {0, 65536}, {65536, 65536}, {131072, 65536}};
    // Columns and rows are 65536 apart, so the third column lies at 131072 and the second row at
    // 65536.
    EXPECT_EQ(grid.spec.geometry, expected);

    // A 3 by 2 grid has six places, one more than these five elements fill.
    const QByteArray five = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\nelementcount = 5\n";
    EXPECT_EQ(parse(head() + five + "geometry = 3x2\n").second,
              QStringLiteral("Geometry does not match visible element count"));
    // A grid far larger than the fixture is refused without being built.
    EXPECT_EQ(parse(head() + five + "geometry = 100000x100000\n").second,
              QStringLiteral("Geometry does not match visible element count"));

    // Points in the units of the dimensions line, over three lines.
    const QByteArray three = "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\nelementcount = 3\n";
    auto [points, pointsError] =
        parse(head() + "dimensions = 10x20\n" + three + "geometry = (0,0), \\\n( 1.5 , -2 ),\\\n(-0.25,20)\n");
    ASSERT_EQ(pointsError, QString());
    // x * 10 * 65536 / 100 and y * 10 * 65536 / 200, truncated toward zero.
    const std::vector<std::pair<int32_t, int32_t>> scaled = {{0, 0}, {9830, -6553}, {-1638, 65536}};
    // 1.5 gives 9830.4 and is stored as 9830, -2 gives -6553.6 and is stored as -6553. 20 is the
    // full element height and gives exactly 65536, so the unit is one element size, separately for
    // each axis.
    EXPECT_EQ(points.spec.geometry, scaled);

    EXPECT_EQ(parse(head() + three + "geometry = 0,0 1,1\n").second, QStringLiteral("Line 9: Badly formed geometry"));
    // An error in a continued value names the line it stands on, here the second line of the
    // value.
    EXPECT_EQ(parse(head() + three + "geometry = (0,0),\\\nnothing\n").second,
              QStringLiteral("Line 10: Badly formed geometry"));
}

TEST(FixtureDefinitionGeometry, ParseGeometryCollectsPairs)
{
    FixtureLibraryParser::ParseState state;
    QString error;
    ASSERT_TRUE(FixtureLibraryParser::parseGeometry(QStringLiteral("(0,0),(1.5,0),(3,0)"), state, error));
    // The state keeps the points as written. Scaling them needs the element's dimensions and
    // happens outside this call. These numbers are exact as floats, so they can be compared
    // directly.
    EXPECT_EQ(state.geometryPoints, (std::vector<std::pair<float, float>>{{0.f, 0.f}, {1.5f, 0.f}, {3.f, 0.f}}));
    EXPECT_FALSE(state.geometryContinues);
}

TEST(FixtureDefinitionPatchMap, FillsGapsFromLaterGroups)
{
    FixtureLibraryParser::ParseState state;
    QString error;
    state.patchGroup = 3;
    ASSERT_TRUE(FixtureLibraryParser::parsePatchMap(QStringLiteral("1, 2, , 4"), state, error));
    state.patchGroup = 5;
    // Without a backslash the previous call left the position at 0, so this line runs over the
    // same four places. Its empty fields leave earlier entries alone, and only the third place,
    // empty until now, is filled.
    ASSERT_TRUE(FixtureLibraryParser::parsePatchMap(QStringLiteral(",,3,"), state, error));
    // Each entry pairs the patch group that was current when it was read with the written number
    // less one, so 4 in group 3 becomes {3, 3}.
    const std::vector<PatchMapEntry> expected = {{3, 0}, {3, 1}, {5, 2}, {3, 3}};
    EXPECT_EQ(state.model.patchMap, expected);
    EXPECT_EQ(state.patchMapPosition, 0);

    // A trailing backslash carries the position on to the next line.
    FixtureLibraryParser::ParseState continued;
    continued.patchGroup = 1;
    ASSERT_TRUE(FixtureLibraryParser::parsePatchMap(QStringLiteral("2, 1,\\"), continued, error));
    EXPECT_TRUE(continued.patchMapContinues);
    // The comma before the backslash ends with an empty field, which counts: 2, 1 and the empty
    // one make three places.
    EXPECT_EQ(continued.patchMapPosition, 3);
    ASSERT_TRUE(FixtureLibraryParser::parsePatchMap(QStringLiteral("3,"), continued, error));
    // Reading goes on at place 3, where "3," supplies a number and another empty field, for five
    // places in all.
    EXPECT_EQ(continued.model.patchMap.size(), 5u);

    // A lone number without a comma is refused, as is a backslash with text after it.
    for (const char* bad : {"1", "a, b", "1;2", "1, 2 \\ x"}) {
        // A new state for each text, so that nothing read from one can affect the next.
        FixtureLibraryParser::ParseState badState;
        badState.lineNumber = 4;
        EXPECT_FALSE(FixtureLibraryParser::parsePatchMap(QString::fromLatin1(bad), badState, error)) << bad;
        EXPECT_EQ(error, QStringLiteral("Line 4: Badly formed patchmap")) << bad;
    }
}

TEST(FixtureDefinitionPatchMap, WholeTypeCheck)
{
    const QByteArray three = head() + "patchgroup = fixture\nparameter = Intensity\nrange = 0, 255, %\nelementcount = 3\n";
    struct Row
    {
        const char* patchMap;
        const char* error;
    };
    // Numbers are written from 1, so with three elements 0 and 4 are both invalid, and a blank
    // that no later line fills is invalid too. The size is compared first: 1, 2, 3, 4 reports the
    // size although 4 is also out of range.
    const Row rows[] = {
        {"patchmap = 3, 1, 2", ""},
        {"patchmap = 1, 1, 2", "Patchmap contains duplicate or invalid entries"},
        {"patchmap = 1, , 2", "Patchmap contains duplicate or invalid entries"},
        {"patchmap = 1, 2, 4", "Patchmap contains duplicate or invalid entries"},
        {"patchmap = 0, 1, 2", "Patchmap contains duplicate or invalid entries"},
        {"patchmap = 1, 2", "Patch Lookup size doesn't match element count"},
        {"patchmap = 1, 2, 3, 4", "Patch Lookup size doesn't match element count"},
    };
    for (const Row& row : rows) {
        // Pixels is the second group and holds no channels, only the patch map.
        const auto [model, error] = parse(three + "patchgroup = Pixels\n" + row.patchMap + "\n");
        EXPECT_EQ(error, QString::fromLatin1(row.error)) << row.patchMap;
        if (!error.isEmpty())
            continue;
        // A valid patch map moves every element's first patch point into its group.
        for (const FixtureModelElement& element : model.elements)
            EXPECT_EQ(element.patchPoints.front().patchGroup, 2);
        // The first written number, 3, is stored as 2 in group 2.
        EXPECT_EQ(model.patchMap[0], PatchMapEntry(2, 2));
    }
}

// A hue-table definition with the given channels and rows.
QByteArray hueDefinition(const char* channels, int rows, int valuesPerRow)
{
    QByteArray text = head() + "patchgroup = fixture\nhueparams = " + channels + "\nhuetable = ";
    for (int r = 0; r < rows; ++r) {
        QByteArrayList values;
        for (int c = 0; c < valuesPerRow; ++c)
            values.append(QByteArray::number((r + c * 100) & 0x1FF));
        // The mask lets values run up to 511, beyond one byte, so the test can see them being cut
        // to eight bits.
        text += values.join(", ");
        // Every row ends in a comma, and all but the last also in a backslash that joins the next
        // row to the same huetable value.
        text += r + 1 < rows ? ",\\\n" : ",\n";
    }
    return text;
}

TEST(FixtureDefinitionHueTables, TablesOfEveryRow)
{
    // The trailing comma of each row gives one empty field more than there are channels,
    // so rows are written with as many values as channels minus one plus an empty last.
    auto [model, error] = parse(hueDefinition("Red, Green, Blue+", 2048, 2) + "huewhite = 10, 300, \n");
    ASSERT_EQ(error, QString());
    ASSERT_EQ(model.hueTables.size(), 3u);
    EXPECT_EQ(model.hueTables[0].name, QStringLiteral("Red"));
    EXPECT_EQ(model.hueTables[2].name, QStringLiteral("Blue"));
    EXPECT_EQ(model.hueTables[0].functionId, functionId("Hue Table 0"));
    EXPECT_EQ(model.hueTables[2].functionId, functionId("Hue Table 2"));
    // Values keep their low eight bits; the empty field reads as 0.
    EXPECT_EQ(model.hueTables[0].levels[300], uint8_t(300));
    // Row 5 of the second channel was written as 5 + 1 * 100.
    EXPECT_EQ(model.hueTables[1].levels[5], 105);
    // The third channel gets the empty field after each row's last comma, so its whole table is 0.
    EXPECT_EQ(model.hueTables[2].levels[2047], 0);
    EXPECT_EQ(model.hueTables[0].white, 10);
    // The written 300 is 256 + 44, and only the low eight bits are kept.
    EXPECT_EQ(model.hueTables[1].white, 44);
    EXPECT_EQ(model.hueTables[2].white, 0);

    const FixtureModelElement& element = model.elements[0];
    // Three channels, the third 16-bit: four DMX channels.
    EXPECT_EQ(element.patchPoints, (std::vector<PatchPointData>{PatchPointData(1, 4)}));
    const Parameter* blue = element.parameter(functionId("Hue Table 2"));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->type, Ltp16Bit);
    // Red and Green take one DMX channel each, at offsets 0 and 1.
    EXPECT_EQ(blue->patchOffset, 2);
    EXPECT_EQ(blue->highlightValue, 0xFFFF);
    // The plus sign selects 16 bits and is removed from the name. The range is made from the
    // channel itself and covers its full width.
    EXPECT_EQ(blue->ranges, (std::vector<ParamRange>{ParamRange(0, 0xFFFF, QStringLiteral("Blue"), 0x2, 0)}));
    EXPECT_TRUE(blue->scaledByIntensity);
    EXPECT_EQ(element.parameter(functionId("Hue Table 0"))->type, Ltp8Bit);
    // A hue-table element gains a derived Intensity (16-bit here) and colour.
    EXPECT_EQ(element.parameter(functionId("Intensity"))->type, Htp16Bit);
    EXPECT_EQ(element.parameter(functionId("Cyan"))->type, Ltp16Bit);
    EXPECT_TRUE(element.flags & FixtureModelElement::HueTableMixing);
}

TEST(FixtureDefinitionHueTables, Errors)
{
    struct Row
    {
        const char* what;
        QByteArray text;
        const char* error;
    };
    const QByteArray channel = head() + "patchgroup = fixture\n";
    // A row is checked as it is read and names its line, while a wrong number of rows is reported
    // without one. At most ten channels are allowed, counted over all hueparams lines, so 6 and 5
    // fail on the second. The row with cyan declares all three colours, so the rule that they come
    // together is met and only their clash with hueparams remains.
    const Row rows[] = {
        {"one row short", hueDefinition("3", 2047, 2), "Hue table is incorrect size"},
        {"one row over", hueDefinition("3", 2049, 2), "Hue table is too large"},
        {"four values for three channels", hueDefinition("3", 2, 4), "Line 7: Incorrect hue channel count"},
        {"no comma in the row", channel + "hueparams = 1\nhuetable = 5\n", "Line 7: Badly formed huetable"},
        {"eleven channels", channel + "hueparams = 11\n", "Line 6: too many hueparams found"},
        {"eleven over two lines", channel + "hueparams = 6\nhueparams = 5\n", "Line 7: too many hueparams found"},
        {"no channels", channel + "hueparams = 0\n", "Line 6: invalid number of hueparams"},
        {"only commas", channel + "hueparams = ,,\n", "Line 6: invalid hueparams argument"},
        {"table without channels", channel + "constant = 0\nhuetable = 1, 2\n",
         "Line 7: huetable keyword without hueparams keyword"},
        {"white without channels", channel + "constant = 0\nhuewhite = 1, 2\n",
         "Line 7: huetable keyword without hueparams keyword"},
        {"white one field short", channel + "hueparams = 3\nhuewhite = 1, 2\n", "Line 7: Badly formed huewhite"},
        {"white continued", channel + "hueparams = 2\nhuewhite = 1, 2\\\n", "Line 7: Badly formed huewhite"},
        {"hue table with cyan",
         channel + "parameter = Cyan\nrange = 0, 255, %\nparameter = Magenta\nrange = 0, 255, %\nparameter = Yellow\n"
                   "range = 0, 255, %\nhueparams = 1\n",
         "Line 12: Hue table fixtures cannot define Cyan, Magenta or Yellow"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parse(row.text).second, QString::fromLatin1(row.error)) << row.what;
}

TEST(FixtureDefinitionHueTables, MissingHueFunctionIsAnError)
{
    // Two channels need Hue Table 0 and Hue Table 1. Removing the second shows that each channel's
    // function is looked up by its own number.
    FunctionList functions = libraryFunctions();
    functions.ids.erase(QStringLiteral("Hue Table 1"));
    const auto [model, error] = parseWith(head() + "patchgroup = fixture\nhueparams = 2\n", functions);
    EXPECT_EQ(error, QStringLiteral("Line 6: Built-in function Hue Table 1 is missing from the function list"));
}

} // namespace fixture_definition_values_test
