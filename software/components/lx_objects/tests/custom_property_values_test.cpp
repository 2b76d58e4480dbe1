/*
 * Checks how texts are inserted into and looked up from tables ordered by kind, property name and
 * object id. The tables are a public member here, so the tests assign and compare them directly,
 * and the object under test contributes only the two operations.
 */
#include <gtest/gtest.h>

#include "output/custom_property_values.h"

namespace custom_property_values_test {

using Values = CustomPropertyValues::NamedValues;

const QString zone = QStringLiteral("Zone");
const QString north = QStringLiteral("North");

TEST(CustomPropertyValues, InsertValues)
{
    // Holds the full tables before and after one insertion, which also exposes unwanted changes to
    // other kinds, names or objects.
    struct Row
    {
        const char* what;
        CustomPropertyValues::Tables before;
        Values inserted;
        CustomPropertyValues::Tables after;
    };
    // The rows insert for kind 2 and object 7. A text is stored when the kind has a table, the
    // text is not empty and the object has no value yet. For example, "Zone" holding {1: East}
    // becomes {1: East, 7: North}.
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
        CustomPropertyValues values;
        // Starts each row from its own tables, so that no row depends on the one before.
        values.tables = row.before;
        values.insertValues(2, 7, row.inserted);
        EXPECT_EQ(values.tables, row.after) << row.what;
    }
}

TEST(CustomPropertyValues, ValuesForObject)
{
    CustomPropertyValues values;
    values.tables = {
        {2,
         {{zone, {{7, north}, {8, QStringLiteral("West")}}},
          {QStringLiteral("Area"), {{7, QString()}}},
          {QStringLiteral("Floor"), {{8, QStringLiteral("1")}}}}},
        {6, {{zone, {{7, QStringLiteral("Scene zone")}}}}},
    };
    // In name order, only what the object has, empty values as stored.
    EXPECT_EQ(values.valuesForObject(2, 7), (Values{{QStringLiteral("Area"), QString()}, {zone, north}}));
    // The same object id under another kind has its own values.
    EXPECT_EQ(values.valuesForObject(6, 7), (Values{{zone, QStringLiteral("Scene zone")}}));
    EXPECT_TRUE(values.valuesForObject(2, 9).empty());
    // A kind without a table gives an empty result, just as an object without values does.
    EXPECT_TRUE(values.valuesForObject(14, 7).empty());
}

} // namespace custom_property_values_test
