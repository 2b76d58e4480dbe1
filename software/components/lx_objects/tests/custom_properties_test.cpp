/*
 * Checks a store of texts keyed by object kind, property name and object id, covering edits,
 * lookups and the stream form. Edits report through their return value whether all of the data
 * fitted within the counts the stream can express. The stream tests compare hand-written bytes
 * with what is written, and also read an older layout and input whose merged content is too large.
 * Helpers from the project settings support make the binary and text copies.
 */
#include <gtest/gtest.h>

#include "output/custom_properties.h"
#include "project_settings_test_support.h"
#include "stream/stream_errors.h"

namespace custom_properties_test {

using Values = CustomProperties::NamedValues;

// The property name and text used by most of the tests.
const QString zone = QStringLiteral("Zone");
const QString north = QStringLiteral("North");

TEST(CustomProperties, InsertValues)
{
    // One call's effect on the whole set of tables, so a row also catches changes to entries it
    // did not mean to touch. The tables nest as kind, property name, object id, text.
    struct Row
    {
        const char* what;
        CustomProperties::Tables before;
        Values inserted;
        CustomProperties::Tables after;
    };
    // All rows insert for kind 2 and object 7. Inserting only fills gaps: in the "existing value"
    // row object 7 keeps "South" although "North" is offered, whereas setProperty below would
    // replace it.
    const Row rows[] = {
        {"a kind without a table stores nothing",
         {{3, {{zone, {}}}}},
         {{zone, north}},
         {{3, {{zone, {}}}}}},
        {"a known property gets the object's value",
         {{2, {{zone, {{1, QStringLiteral("East")}}}}}},
         {{zone, north}},
         {{2, {{zone, {{1, QStringLiteral("East")}, {7, north}}}}}}},
        {"an existing value stays",
         {{2, {{zone, {{7, QStringLiteral("South")}}}}}},
         {{zone, north}},
         {{2, {{zone, {{7, QStringLiteral("South")}}}}}}},
        {"an unknown property is added with this value alone",
         {{2, {{QStringLiteral("Floor"), {{1, QStringLiteral("2")}}}}}},
         {{zone, north}},
         {{2, {{QStringLiteral("Floor"), {{1, QStringLiteral("2")}}}, {zone, {{7, north}}}}}}},
        {"an empty text is never stored and removes nothing",
         {{2, {{zone, {{7, QStringLiteral("South")}}}}}},
         {{zone, QString()}, {QStringLiteral("Colour"), QStringLiteral("")}},
         {{2, {{zone, {{7, QStringLiteral("South")}}}}}}},
        {"an empty table takes new properties", {{2, {}}}, {{zone, north}}, {{2, {{zone, {{7, north}}}}}}},
    };
    for (const Row& row : rows) {
        CustomProperties values;
        // Loading the starting tables can itself be refused, in which case the rest of the row
        // would say nothing about inserting.
        ASSERT_TRUE(values.setTables(row.before));
        // True does not mean that something was stored. It is also returned when the kind has no
        // table or the value was already there; false is kept for data that does not fit.
        EXPECT_TRUE(values.insertValues(2, 7, row.inserted)) << row.what;
        EXPECT_EQ(values.tables(), row.after) << row.what;
    }
}

TEST(CustomProperties, ValuesForObject)
{
    CustomProperties values;
    values.setTables({
        {2,
         {{zone, {{7, north}, {8, QStringLiteral("West")}}},
          {QStringLiteral("Area"), {{7, QString()}}},
          {QStringLiteral("Floor"), {{8, QStringLiteral("1")}}}}},
        {6, {{zone, {{7, QStringLiteral("Scene zone")}}}}},
    });
    // In name order, only what the object has, empty values as stored.
    EXPECT_EQ(values.valuesForObject(2, 7), (Values{{QStringLiteral("Area"), QString()}, {zone, north}}));
    // Object ids are looked up within a kind, so object 7 of kind 6 has a "Zone" separate from
    // object 7 of kind 2.
    EXPECT_EQ(values.valuesForObject(6, 7), (Values{{zone, QStringLiteral("Scene zone")}}));
    // An unknown object and an unknown kind both give an empty map rather than an error.
    EXPECT_TRUE(values.valuesForObject(2, 9).empty());
    EXPECT_TRUE(values.valuesForObject(14, 7).empty());
}

TEST(CustomProperties, SetPropertyReplacesAndTakeRemoves)
{
    CustomProperties values;
    EXPECT_TRUE(values.setProperty(2, 7, {{zone, north}}));
    EXPECT_TRUE(values.tables().empty()) << "a kind without a table stores nothing";

    // Creates the table for kind 2. From then on setProperty adds a missing property by itself,
    // which is how "Zone" gets in on the next line.
    ASSERT_TRUE(values.addProperty(2, QStringLiteral("Floor")));
    EXPECT_TRUE(values.setProperty(2, 7, {{zone, north}, {QStringLiteral("Floor"), QStringLiteral("1")}}));
    EXPECT_TRUE(values.setProperty(2, 7, {{zone, QStringLiteral("South")}, {QStringLiteral("Floor"), QString()}}));
    // A second object under the same property, there to show that taking the values of object 7
    // leaves others alone.
    EXPECT_TRUE(values.setProperty(2, 8, {{zone, QStringLiteral("East")}}));
    EXPECT_EQ(values.valuesForObject(2, 7),
              (Values{{QStringLiteral("Floor"), QStringLiteral("1")}, {zone, QStringLiteral("South")}}))
        << "a new text replaces the value; an empty one leaves it";

    // Returns the values and removes them in one step, so the lookup that follows finds nothing.
    EXPECT_EQ(values.takeValuesForObject(2, 7),
              (Values{{QStringLiteral("Floor"), QStringLiteral("1")}, {zone, QStringLiteral("South")}}));
    EXPECT_TRUE(values.valuesForObject(2, 7).empty());
    EXPECT_EQ(values.tables(),
              (CustomProperties::Tables{{2, {{QStringLiteral("Floor"), {}}, {zone, {{8, QStringLiteral("East")}}}}}}))
        << "both properties stay, without object 7";
    EXPECT_TRUE(values.takeValuesForObject(3, 7).empty());
}

// The stream counts kinds and names in 8 bits and the values of a name in 16: edits that
// would pass them are refused, so what is written always agrees with what is held.
TEST(CustomProperties, EditsKeepWithinTheStreamCounts)
{
    CustomProperties values;
    // Kinds 0 to 254 make 255, the largest number an 8-bit count can hold.
    for (uint32_t kind = 0; kind < 255; ++kind)
        ASSERT_TRUE(values.addProperty(kind, zone));
    EXPECT_FALSE(values.addProperty(255, zone)) << "a 256th kind";
    // The limit applies to growth only: asking again for something that exists adds nothing and so
    // succeeds even when full.
    EXPECT_TRUE(values.addProperty(3, zone)) << "an existing property of an existing kind";
    EXPECT_EQ(values.tables().size(), 255u);

    CustomProperties names;
    // Leaves room for exactly one more name.
    for (int n = 0; n < 254; ++n)
        ASSERT_TRUE(names.addProperty(2, QString::number(n)));
    // False can go with a partial change: "x" becomes the 255th name and is stored with its value,
    // then "y" finds no room. Callers cannot take a refusal to mean that nothing was changed.
    EXPECT_FALSE(names.setProperty(2, 1, {{QStringLiteral("x"), QStringLiteral("1")}, {QStringLiteral("y"), QStringLiteral("2")}}))
        << "the 256th name is left out";
    EXPECT_EQ(names.tables().at(2).size(), 255u);
    EXPECT_EQ(names.valuesForObject(2, 1), (Values{{QStringLiteral("x"), QStringLiteral("1")}}));
    EXPECT_FALSE(names.addProperty(2, QStringLiteral("z")));
    EXPECT_FALSE(names.insertValues(2, 1, {{QStringLiteral("z"), QStringLiteral("3")}}));

    CustomProperties many;
    many.addProperty(2, zone);
    // Ids 0 to 65534 fill the property to 65535 values, the most a 16-bit count can express.
    for (uint32_t id = 0; id < 65535; ++id)
        ASSERT_TRUE(many.insertValues(2, id, {{zone, north}}));
    EXPECT_FALSE(many.setProperty(2, 70000, {{zone, north}})) << "a 65536th value";
    // Object 12 already has a value here, so the count stays the same; id 70000 above was new and
    // was refused.
    EXPECT_TRUE(many.setProperty(2, 12, {{zone, QStringLiteral("South")}})) << "replacing adds no value";
    EXPECT_EQ(many.tables().at(2).at(zone).size(), 65535u);
    // Copies through the stream with the count at its maximum, where a wrap would lose values.
    const CustomProperties copy = project_settings_test::binaryCopy(many);
    EXPECT_EQ(copy, many) << "what was held is what is read back";

    CustomProperties::Tables tooMany;
    // Indexing alone inserts an empty table, giving 256 kinds without any names.
    for (uint32_t kind = 0; kind < 256; ++kind)
        tooMany[kind];
    CustomProperties refused;
    // Unlike setProperty, setTables takes all or nothing: not even the first 255 kinds are kept.
    EXPECT_FALSE(refused.setTables(tooMany));
    EXPECT_TRUE(refused.tables().empty());
}

TEST(CustomProperties, StreamForm)
{
    CustomProperties values;
    values.addProperty(2, QStringLiteral("Z"));
    values.setProperty(2, 7, {{QStringLiteral("Z"), QStringLiteral("N")}});
    // A text is written as its length in bytes and then UTF-16 units, so "Z" becomes 00000002
    // 005a.
    const QByteArray bytes = project_settings_test::bodyBytes(values);
    // One kind: array 2, one name "Z" with one value (16-bit count): object 7 "N".
    EXPECT_EQ(bytes.toHex(), QByteArray("01" "00000002" "01" "00000002" "005a" "0001" "00000007" "00000002" "004e"));
    EXPECT_EQ(project_settings_test::readBody<CustomProperties>(bytes), values);
    EXPECT_EQ(project_settings_test::textCopy(values), values);

    // A first count of 0 is all there is.
    CustomProperties emptied = values;
    EXPECT_TRUE(lx_objects_test::readBinary(QByteArray::fromHex("00"), currentStreamVersion,
                                            [&](InStream& in) { emptied.read(in); }));
    EXPECT_TRUE(emptied.tables().empty());
}

TEST(CustomProperties, MergedTablesBeyondTheCountsAreRefused)
{
    // Kind 2 listed twice, each time with 200 other names: 400 names for one kind.
    QByteArray bytes = QByteArray::fromHex("02");
    for (int listing = 0; listing < 2; ++listing) {
        // c8 is 200, which fits the 8-bit name count of each listing. Only the sum passes the
        // limit, so checking the counts as they are read is not enough.
        bytes += QByteArray::fromHex("00000002" "c8");
        for (int n = 0; n < 200; ++n) {
            // Gives "0000" to "0199" in the first listing and "1000" to "1199" in the second. No
            // name repeats, so merging really yields 400.
            const QString name = QString::number(listing * 1000 + n).rightJustified(4, u'0');
            bytes += lx_objects_test::binaryBytes([&](OutStream& out) { out << name << quint16(0); });
        }
    }
    CustomProperties read;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { read.read(in); });
              }),
              StreamError::ReadingFromFile);

    // The same kind listed twice within the counts merges.
    QByteArray small = QByteArray::fromHex("02" "00000002" "01" "00000002" "0041" "0000"
                                           "00000002" "01" "00000002" "0042" "0000");
    const CustomProperties merged = project_settings_test::readBody<CustomProperties>(small);
    // "A" comes from the first listing and "B" from the second, so the later one adds to the table
    // instead of replacing it.
    EXPECT_EQ(merged.tables().at(2).size(), 2u);
}

TEST(CustomProperties, Version22CountsValuesIn8Bits)
{
    // The final c8 is the value count in one byte, 200, where the current form uses two.
    QByteArray old = QByteArray::fromHex("01" "00000002" "01" "00000002" "005a" "c8");
    for (uint32_t id = 0; id < 200; ++id) {
        // Writes the id as eight hex digits, the 32-bit form in the stream; 199 becomes 000000c7.
        old += QByteArray::fromHex(QByteArray::number(id, 16).rightJustified(8, '0'));
        old += QByteArray::fromHex("00000002" "0041");
    }
    const CustomProperties read = project_settings_test::readBody<CustomProperties>(old, 22);
    ASSERT_EQ(read.tables().at(2).at(QStringLiteral("Z")).size(), 200u);

    const QByteArray written = project_settings_test::bodyBytes(read);
    // Fourteen bytes reach through the value count: 1 for the kinds, 4 for the kind, 1 for the
    // names, 4 and 2 for "Z", and 2 for the count.
    EXPECT_EQ(written.left(14).toHex(), QByteArray("01" "00000002" "01" "00000002" "005a" "00c8"))
        << "written again with a 16-bit count";
    // The wider count is the only difference in layout, hence exactly one byte more.
    EXPECT_EQ(written.size(), old.size() + 1);
    EXPECT_EQ(project_settings_test::readBody<CustomProperties>(written), read);
}

} // namespace custom_properties_test
