#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"
#include "scheduling_registration.h"
#include "scheduling_test_support.h"

namespace recurrence_rule_test {

using Scheduling::RecurrenceRule;
using Scheduling::RecurrenceType;

RecurrenceRule weekly(Scheduling::DayFlags days, uint16_t frequency = 1)
{
    RecurrenceRule rule;
    rule.setWeeklyDays(days);
    rule.setFrequency(frequency);
    return rule;
}

QByteArray framedBytes(const RecurrenceRule& rule)
{
    return scheduling_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, rule); });
}

RecurrenceRule readFramedRule(const QByteArray& bytes, uint16_t version)
{
    RecurrenceRule rule;
    EXPECT_TRUE(scheduling_test::readBinary(bytes, version, [&](InStream& in) { Archive::readFramed(in, rule); }))
        << "bytes left over in " << bytes.toHex().constData();
    return rule;
}

TEST(RecurrenceRule, DefaultIsOnceWithFrequencyOne)
{
    const RecurrenceRule rule;
    EXPECT_EQ(rule.type(), RecurrenceType::Once);
    EXPECT_EQ(rule.frequency(), 1);
    EXPECT_FALSE(rule.isRecurring());
    EXPECT_TRUE(rule.isValid());
    // Frame 652, type 0, frequency 1, nothing more.
    EXPECT_EQ(framedBytes(rule).toHex(), QByteArray("028c" "00" "0001"));
}

TEST(RecurrenceRule, TypeSetterStartsAfreshOnlyOnAChange)
{
    RecurrenceRule rule;
    rule.setType(RecurrenceType::Daily);
    rule.setFrequency(5);
    rule.setType(RecurrenceType::Daily);
    EXPECT_EQ(rule.frequency(), 5) << "the same type again changes nothing";

    rule.setType(RecurrenceType::Weekly);
    EXPECT_EQ(rule.frequency(), 1);
    EXPECT_EQ(rule.weeklyDays(), 0);

    // The direct parameter setters keep the frequency ...
    rule.setType(RecurrenceType::Daily);
    rule.setFrequency(5);
    rule.setWeeklyDays(Scheduling::Monday | Scheduling::Friday);
    EXPECT_EQ(rule.type(), RecurrenceType::Weekly);
    EXPECT_EQ(rule.frequency(), 5);
    rule.setMonthlyByDay(Scheduling::Sunday, Scheduling::LastWeek);
    rule.setDayOfMonth(12);
    EXPECT_EQ(rule.frequency(), 5);
    EXPECT_EQ(rule.dayOfMonth(), 12);

    // ... the yearly ones go through the type setter.
    rule.setYearlyByDate(0x0004, 1);
    EXPECT_EQ(rule.frequency(), 1);
    rule.setFrequency(3);
    rule.setYearlyByDate(0x0800, 25);
    EXPECT_EQ(rule.frequency(), 3) << "already yearly by date";
    EXPECT_EQ(rule.yearlyByDate(), (RecurrenceRule::YearlyByDate{0x0800, 25}));
    rule.setYearlyByDay(0x0FFF, Scheduling::Saturday, Scheduling::FirstWeek);
    EXPECT_EQ(rule.frequency(), 1);
    EXPECT_EQ(rule.yearlyByDay(), (RecurrenceRule::YearlyByDay{0x0FFF, Scheduling::Saturday, Scheduling::FirstWeek}));
}

TEST(RecurrenceRule, AccessorsGiveZeroForAnotherType)
{
    RecurrenceRule rule;
    rule.setYearlyByDay(0x0101, Scheduling::Tuesday, Scheduling::SecondWeek);
    EXPECT_EQ(rule.weeklyDays(), 0);
    EXPECT_EQ(rule.monthlyByDay(), RecurrenceRule::MonthlyByDay{});
    EXPECT_EQ(rule.dayOfMonth(), 0);
    EXPECT_EQ(rule.yearlyByDate(), RecurrenceRule::YearlyByDate{});

    // Switching to a type that uses fewer bytes leaves nothing of the old parameter.
    rule.setWeeklyDays(Scheduling::Monday);
    rule.setType(RecurrenceType::YearlyByDay);
    EXPECT_EQ(rule.yearlyByDay(), RecurrenceRule::YearlyByDay{});
}

TEST(RecurrenceRule, Validity)
{
    auto make = [](auto&& setUp) {
        RecurrenceRule rule;
        setUp(rule);
        return rule;
    };
    struct Row
    {
        const char* what;
        RecurrenceRule rule;
        bool valid;
    };
    const Row rows[] = {
        {"once", RecurrenceRule(), true},
        {"daily", make([](RecurrenceRule& r) { r.setType(RecurrenceType::Daily); }), true},
        {"yearly", make([](RecurrenceRule& r) { r.setType(RecurrenceType::Yearly); }), true},
        {"frequency 0", make([](RecurrenceRule& r) { r.setFrequency(0); }), false},
        {"weekly without days", make([](RecurrenceRule& r) { r.setType(RecurrenceType::Weekly); }), false},
        {"weekly on Monday", weekly(Scheduling::Monday), true},
        {"monthly by day without weeks", make([](RecurrenceRule& r) { r.setMonthlyByDay(Scheduling::Monday, 0); }),
         false},
        {"monthly by day without days", make([](RecurrenceRule& r) { r.setMonthlyByDay(0, Scheduling::FirstWeek); }),
         false},
        {"monthly by day", make([](RecurrenceRule& r) { r.setMonthlyByDay(Scheduling::Monday, Scheduling::LastWeek); }),
         true},
        {"day of month 31", make([](RecurrenceRule& r) { r.setDayOfMonth(31); }), true},
        {"day of month 32 is stored as 0", make([](RecurrenceRule& r) { r.setDayOfMonth(32); }), false},
        {"day of month 0", make([](RecurrenceRule& r) { r.setDayOfMonth(0); }), false},
        {"yearly by date", make([](RecurrenceRule& r) { r.setYearlyByDate(0x0001, 1); }), true},
        {"yearly by date, day 40", make([](RecurrenceRule& r) { r.setYearlyByDate(0x0001, 40); }), false},
        {"yearly by date, no month", make([](RecurrenceRule& r) { r.setYearlyByDate(0, 1); }), false},
        {"yearly by day", make([](RecurrenceRule& r) { r.setYearlyByDay(1, 1, 1); }), true},
        {"yearly by day, no week", make([](RecurrenceRule& r) { r.setYearlyByDay(1, 1, 0); }), false},
        {"type 8", make([](RecurrenceRule& r) { r.setType(RecurrenceType(8)); }), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.rule.isValid(), row.valid) << row.what;

    RecurrenceRule day32;
    day32.setDayOfMonth(32);
    EXPECT_EQ(day32.dayOfMonth(), 0);
}

TEST(RecurrenceRule, EqualityComparesWhatTheTypeUses)
{
    EXPECT_EQ(weekly(Scheduling::Monday), weekly(Scheduling::Monday));
    EXPECT_NE(weekly(Scheduling::Monday), weekly(Scheduling::Tuesday));
    EXPECT_NE(weekly(Scheduling::Monday), weekly(Scheduling::Monday, 2));

    RecurrenceRule wasYearly;
    wasYearly.setYearlyByDay(0xFFFF, 0xFF, 0xFF);
    wasYearly.setWeeklyDays(Scheduling::Monday);
    EXPECT_EQ(wasYearly, weekly(Scheduling::Monday));

    RecurrenceRule daily;
    daily.setType(RecurrenceType::Daily);
    EXPECT_NE(daily, RecurrenceRule());
}

TEST(RecurrenceRule, StreamFormOfEachType)
{
    auto make = [](auto&& setUp) {
        RecurrenceRule rule;
        setUp(rule);
        return rule;
    };
    struct Row
    {
        const char* what;
        RecurrenceRule rule;
        QByteArray hex; // after the frame tag 028c
    };
    const Row rows[] = {
        {"daily every 3 days", make([](RecurrenceRule& r) { r.setType(RecurrenceType::Daily); r.setFrequency(3); }),
         "01" "0003"},
        {"weekly, Monday and Sunday", weekly(Scheduling::Monday | Scheduling::Sunday, 2), "02" "0002" "41"},
        {"monthly by day", make([](RecurrenceRule& r) { r.setMonthlyByDay(Scheduling::Friday, Scheduling::LastWeek); }),
         "03" "0001" "10" "10"},
        {"monthly by date", make([](RecurrenceRule& r) { r.setDayOfMonth(15); }), "04" "0001" "0f"},
        {"yearly", make([](RecurrenceRule& r) { r.setType(RecurrenceType::Yearly); }), "05" "0001"},
        {"yearly by date, December 25", make([](RecurrenceRule& r) { r.setYearlyByDate(0x0800, 25); }),
         "06" "0001" "0800" "19"},
        {"yearly by day",
         make([](RecurrenceRule& r) { r.setYearlyByDay(0x0003, Scheduling::Sunday, Scheduling::FirstWeek); }),
         "07" "0001" "0003" "40" "01"},
        {"type 9 carries nothing more", make([](RecurrenceRule& r) { r.setType(RecurrenceType(9)); }), "09" "0001"},
    };
    for (const Row& row : rows) {
        const QByteArray bytes = framedBytes(row.rule);
        EXPECT_EQ(bytes.toHex(), QByteArray("028c") + row.hex) << row.what;
        const RecurrenceRule read = readFramedRule(bytes, currentStreamVersion);
        EXPECT_EQ(read, row.rule) << row.what;
        EXPECT_EQ(read.type(), row.rule.type()) << row.what;
    }
}

TEST(RecurrenceRule, OlderStreamsHoldTheFrequencyForDailyRulesOnly)
{
    struct Row
    {
        const char* what;
        uint16_t version;
        QByteArray hex;
        RecurrenceType type;
        uint16_t frequency;
        Scheduling::DayFlags days;
    };
    const Row rows[] = {
        {"684 daily every 4 days", 684, "01" "0004", RecurrenceType::Daily, 4, 0},
        {"684 daily stored with 0", 684, "01" "0000", RecurrenceType::Daily, 1, 0},
        {"684 weekly", 684, "02" "05", RecurrenceType::Weekly, 1, 0x05},
        {"684 once", 684, "00", RecurrenceType::Once, 1, 0},
        {"685 daily stored with 0", 685, "01" "0000", RecurrenceType::Daily, 0, 0},
        {"685 weekly every 2 weeks", 685, "02" "0002" "05", RecurrenceType::Weekly, 2, 0x05},
    };
    for (const Row& row : rows) {
        const RecurrenceRule rule = readFramedRule(QByteArray::fromHex("028c" + row.hex), row.version);
        EXPECT_EQ(rule.type(), row.type) << row.what;
        EXPECT_EQ(rule.frequency(), row.frequency) << row.what;
        EXPECT_EQ(rule.weeklyDays(), row.days) << row.what;
    }

    // Written again, an old daily rule takes the current form.
    const RecurrenceRule old = readFramedRule(QByteArray::fromHex("028c" "01" "0004"), 684);
    EXPECT_EQ(framedBytes(old).toHex(), QByteArray("028c" "01" "0004"));
    const RecurrenceRule oldWeekly = readFramedRule(QByteArray::fromHex("028c" "02" "05"), 684);
    EXPECT_EQ(framedBytes(oldWeekly).toHex(), QByteArray("028c" "02" "0001" "05"));
}

TEST(RecurrenceRule, ReadingReplacesWhatTheRuleHeld)
{
    RecurrenceRule rule = weekly(Scheduling::Monday, 7);
    scheduling_test::readBinary(QByteArray::fromHex("028c" "02" "03"), 684,
                                [&](InStream& in) { Archive::readFramed(in, rule); });
    EXPECT_EQ(rule.type(), RecurrenceType::Weekly);
    EXPECT_EQ(rule.frequency(), 1) << "old weekly rules have no frequency of their own";
    EXPECT_EQ(rule.weeklyDays(), 0x03);
}

TEST(RecurrenceRule, RoundTripsInBothForms)
{
    RecurrenceRule rule;
    rule.setYearlyByDay(0x0A5A, Scheduling::Wednesday | Scheduling::Thursday,
                        Scheduling::SecondWeek | Scheduling::LastWeek);
    rule.setFrequency(65535);

    EXPECT_EQ(readFramedRule(framedBytes(rule), currentStreamVersion), rule);

    RecurrenceRule text;
    const QString file = scheduling_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, rule); },
                                                        [&](InStream& in) { Archive::readFramed(in, text); });
    EXPECT_EQ(text, rule);
    // The name is shared with the other scheduling types, so the element carries it.
    EXPECT_TRUE(file.contains(QLatin1String("<Scheduling"))) << file.toStdString();
}

TEST(RecurrenceRule, RegisteredUnderScheduling)
{
    registerSchedulingTypes();
    EXPECT_EQ(Archive::TypeRegistry::typeName(652), QStringLiteral("Scheduling"));
    const std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(652));
    auto* object = dynamic_cast<Archive::ValueObject<RecurrenceRule>*>(created.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value, RecurrenceRule());

    EXPECT_EQ(QByteArray(QMetaType::fromType<RecurrenceRule>().name()), QByteArray("Scheduling::RecurrenceRule"));
    const QVariant carried = QVariant::fromValue(weekly(Scheduling::Friday));
    EXPECT_EQ(carried.value<RecurrenceRule>(), weekly(Scheduling::Friday));
}

} // namespace recurrence_rule_test
