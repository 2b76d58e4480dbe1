/*
 * Folds the values of several objects into one CommonValue and checks what comes out. Values go in
 * through add() or the one-value constructor and come back as a state, a value and a QVariant,
 * while assign() reports whether a cached result changed.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSequentialIterable>

#include <chrono>
#include <vector>

#include "korvel_widgets/property/common_value.h"

namespace common_value_test {

TEST(CommonValue, AddMergesEachObjectsValue)
{
    using Value = CommonValue<uint>;
    struct Row
    {
        std::vector<uint> added;
        Value::State state;
        uint kept;
    };
    // The mixed state sticks: in {7, 8, 7} the 8 makes it mixed, and the later 7, equal to the
    // first, does not bring it back. Mixed also drops the kept value to 0. The last row shows that
    // an added 0 is common, so value() alone cannot tell it from empty.
    const Row rows[] = {
        {{}, Value::Empty, 0},
        {{7}, Value::Common, 7},
        {{7, 7, 7}, Value::Common, 7},
        {{7, 8}, Value::Mixed, 0},
        {{7, 8, 7}, Value::Mixed, 0},
        {{0}, Value::Common, 0},
    };
    for (const Row& row : rows) {
        Value value;
        for (uint added : row.added)
            value.add(added);
        EXPECT_EQ(value.state(), row.state) << row.added.size();
        EXPECT_EQ(value.value(), row.kept) << row.added.size();
        // Empty and mixed both give an invalid QVariant, so a reader of the variant has to ask
        // state() which of them it is.
        if (row.state == Value::Common)
            EXPECT_EQ(value.toVariant(), QVariant(row.kept));
        else
            EXPECT_FALSE(value.toVariant().isValid());
    }
    // The numbers are pinned as well as the names, so reordering the enumerators fails here.
    EXPECT_EQ(int(Value::Empty), 0);
    EXPECT_EQ(int(Value::Mixed), 1);
    EXPECT_EQ(int(Value::Common), 2);
}

// Each step compares against what the previous one left in the cache, so the order of the
// assignments matters.
TEST(CommonValue, AssignmentReportsAChangedStateOrValueOnly)
{
    CommonValue<QString> cache;
    EXPECT_FALSE(cache.assign(CommonValue<QString>())) << "empty over empty";
    EXPECT_TRUE(cache.assign(CommonValue<QString>(QStringLiteral("a"))));
    EXPECT_FALSE(cache.assign(CommonValue<QString>(QStringLiteral("a"))));
    EXPECT_TRUE(cache.assign(CommonValue<QString>(QStringLiteral("b"))));
    EXPECT_EQ(cache.value(), QStringLiteral("b"));

    CommonValue<QString> mixed;
    mixed.add(QStringLiteral("a"));
    mixed.add(QStringLiteral("b"));
    EXPECT_TRUE(cache.assign(mixed));
    EXPECT_TRUE(cache.isMixed());
    EXPECT_FALSE(cache.assign(mixed)) << "mixed stays mixed, whatever was mixed";
    EXPECT_TRUE(cache.assign(CommonValue<QString>()));
    EXPECT_TRUE(cache.isEmpty());

    // An empty string held by every object is a value, not an empty state.
    EXPECT_TRUE(cache.assign(CommonValue<QString>(QString())));
    EXPECT_TRUE(cache.isCommon());
}

TEST(CommonValue, VariantsCarryTheValueTypesOwnMetaType)
{
    const QVariant address = CommonValue<QHostAddress>(QHostAddress(QStringLiteral("127.0.0.1"))).toVariant();
    EXPECT_EQ(address.metaType(), QMetaType::fromType<QHostAddress>());
    EXPECT_EQ(address.value<QHostAddress>(), QHostAddress(QStringLiteral("127.0.0.1")));

    const QVariant duration = CommonValue<std::chrono::milliseconds>(std::chrono::milliseconds(1500)).toVariant();
    EXPECT_EQ(duration.metaType(), QMetaType::fromType<std::chrono::milliseconds>());

    CommonValue<double> level;
    level.add(0.5);
    EXPECT_EQ(level.toVariant().metaType(), QMetaType::fromType<double>());

    // The list is read back through QSequentialIterable, which hands out each element as a
    // QVariant. The conversion is asserted first because the loop depends on it.
    const QVariant ids = CommonValue<std::vector<qulonglong>>({3, 5, 8}).toVariant();
    EXPECT_EQ(ids.metaType(), QMetaType::fromType<std::vector<qulonglong>>());
    ASSERT_TRUE(ids.canConvert<QSequentialIterable>());
    std::vector<qulonglong> read;
    for (const QVariant& id : ids.value<QSequentialIterable>())
        read.push_back(id.toULongLong());
    EXPECT_EQ(read, (std::vector<qulonglong>{3, 5, 8}));
}

} // namespace common_value_test
