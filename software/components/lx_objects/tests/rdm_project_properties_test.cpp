/*
 * Pins down the stream bytes, the conversion of older streams and the copies of the RDM project
 * properties, whose state is a map from a signed key to an optional schedule. Expected bytes are
 * spelled out in hex: frame 0008 and a 32-bit count, then for each entry its key, frame 0025 with
 * a presence byte and, if present, frame 028d with the time and the rule. The shared helpers write
 * an object's fields to bytes or read them into a new object at a chosen stream version. Older
 * versions are only read; writing gives the current form.
 */
#include <gtest/gtest.h>

#include "output/rdm_project_properties.h"
#include "project_settings_test_support.h"
#include "scheduling_registration.h"

namespace rdm_project_properties_test {

using Scheduling::RecurrenceType;

// 06:30 as milliseconds since midnight.
constexpr const char* kHalfPastSix = "01650e40";

// Sets only the type of the rule; its frequency stays 1, which is the trailing 0001 in the
// expected bytes.
TestSchedule schedule(QTime time, RecurrenceType type)
{
    TestSchedule result;
    result.time = time;
    result.rule.setType(type);
    return result;
}

TEST(RdmProjectProperties, NewObjectWritesAnEmptyMap)
{
    const RdmProjectProperties properties;
    EXPECT_TRUE(properties.schedules.empty());
    EXPECT_EQ(project_settings_test::bodyBytes(properties).toHex(), QByteArray("0008" "00000000"));

    // A default QTime is null, so this shows that a new schedule starts at a real midnight
    // instead.
    const TestSchedule fresh;
    EXPECT_EQ(fresh.time, QTime(0, 0, 0, 0));
    EXPECT_EQ(fresh.rule, Scheduling::RecurrenceRule());
}

TEST(RdmProjectProperties, EntriesAreWrittenInKeyOrder)
{
    RdmProjectProperties properties;
    // Key 0 goes in first but is written second. Keys are ordered as signed numbers, so the
    // project-wide key, -1, comes first although its bytes are ffffffff.
    properties.schedules[0] = std::nullopt;
    properties.schedules[RdmProjectProperties::PROJECT_WIDE_KEY] = schedule(QTime(6, 30), RecurrenceType::Once);
    EXPECT_EQ(project_settings_test::bodyBytes(properties).toHex(),
              QByteArray("0008" "00000002"
                         "ffffffff" "0025" "01" "028d" "01650e40" "028c" "00" "0001" // key -1, a schedule
                         "00000000" "0025" "00"));                                   // key 0, none
}

TEST(RdmProjectProperties, OlderStreamsHeldOneSchedule)
{
    // Version 603: one optional, here holding a schedule at 06:30 with a rule of type Once.
    const QByteArray present = QByteArray::fromHex(QByteArray("0025" "01" "028d") + kHalfPastSix + "028c" "00");
    // The old form has no key, so the reader files its schedule under -1. It has no frequency
    // after the rule type either, which is why the bytes written back gain 0001 at the end.
    const auto read = project_settings_test::readBody<RdmProjectProperties>(present, 603);
    ASSERT_EQ(read.schedules.size(), 1u);
    const auto& entry = read.schedules.at(-1);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, schedule(QTime(6, 30), RecurrenceType::Once));
    EXPECT_EQ(project_settings_test::bodyBytes(read).toHex(),
              QByteArray("0008" "00000001" "ffffffff" "0025" "01" "028d") + kHalfPastSix + "028c" "00" "0001");

    // A schedule that is absent still makes an entry: the map holds key -1 with no value, so its
    // size is 1 and not 0.
    const auto absent = project_settings_test::readBody<RdmProjectProperties>(QByteArray::fromHex("0025" "00"), 603);
    ASSERT_EQ(absent.schedules.size(), 1u);
    EXPECT_FALSE(absent.schedules.at(-1).has_value());

    // An entry for -1 that the object holds already stays.
    RdmProjectProperties kept;
    kept.schedules[-1] = schedule(QTime(1, 0), RecurrenceType::Daily);
    // Read straight into the filled object, because readBody starts from a new one.
    lx_objects_test::readBinary(present, 603, [&](InStream& in) { kept.read(in); });
    EXPECT_EQ(kept.schedules.at(-1), schedule(QTime(1, 0), RecurrenceType::Daily));
}

// At version 684 the type byte 05 stands alone and reads as YearlyByDate with frequency 1 and a
// default date parameter. At 685 the same byte is followed by a frequency and stays Yearly. The
// Daily row shows that 684 already streamed a frequency for that type.
TEST(RdmProjectProperties, PlainYearlyRulesOfOlderStreamsBecomeYearlyByDate)
{
    struct Row
    {
        uint16_t version;
        QByteArray rule; // inside frame 652
        RecurrenceType type;
    };
    const Row rows[] = {
        {684, "05", RecurrenceType::YearlyByDate},
        {685, "05" "0001", RecurrenceType::Yearly},
        {684, "01" "0003", RecurrenceType::Daily},
    };
    for (const Row& row : rows) {
        const QByteArray bytes = QByteArray::fromHex(QByteArray("0008" "00000001" "00000007" "0025" "01" "028d")
                                                     + kHalfPastSix + "028c" + row.rule);
        // readBody fails on bytes left over, so each row also checks how many bytes a rule takes
        // at its version.
        const auto read = project_settings_test::readBody<RdmProjectProperties>(bytes, row.version);
        const Scheduling::RecurrenceRule& rule = read.schedules.at(7)->rule;
        EXPECT_EQ(rule.type(), row.type) << row.version << " " << row.rule.constData();
        EXPECT_EQ(rule.frequency(), row.type == RecurrenceType::Daily ? 3 : 1) << row.version;
        EXPECT_EQ(rule.yearlyByDate(), Scheduling::RecurrenceRule::YearlyByDate{}) << "no parameter";
    }
}

TEST(RdmProjectProperties, InvalidTimeReadsAsMidnight)
{
    // The time field holds ffffffff, which is no time of the day; the reader puts midnight in its
    // place.
    const QByteArray bytes =
        QByteArray::fromHex("0008" "00000001" "ffffffff" "0025" "01" "028d" "ffffffff" "028c" "00" "0001");
    const auto read = project_settings_test::readBody<RdmProjectProperties>(bytes);
    EXPECT_EQ(read.schedules.at(-1)->time, QTime(0, 0, 0, 0));
}

TEST(RdmProjectProperties, ReaderClearsTheMapFirst)
{
    RdmProjectProperties properties;
    properties.schedules[5] = TestSchedule();
    // The map form replaces what the object held, unlike the single schedule of version 603, which
    // leaves an entry for -1 alone.
    lx_objects_test::readBinary(QByteArray::fromHex("0008" "00000000"), currentStreamVersion,
                                [&](InStream& in) { properties.read(in); });
    EXPECT_TRUE(properties.schedules.empty());
}

TEST(RdmProjectProperties, RoundTripsAndCopies)
{
    registerSchedulingTypes(); // the text form names the rule's frame

    RdmProjectProperties properties;
    TestSchedule weekly = schedule(QTime(23, 59, 59, 999), RecurrenceType::Once);
    weekly.rule.setWeeklyDays(Scheduling::Monday | Scheduling::Thursday);
    weekly.rule.setFrequency(2);
    // The three entries cover both ends of the key range in use, -1 and INT32_MAX, the last
    // millisecond of a day, and a key without a schedule.
    properties.schedules[-1] = weekly;
    properties.schedules[3] = std::nullopt;
    TestSchedule yearly;
    yearly.rule.setYearlyByDay(0x0F0F, Scheduling::Sunday, Scheduling::LastWeek);
    properties.schedules[INT32_MAX] = yearly;

    EXPECT_EQ(project_settings_test::binaryCopy(properties).schedules, properties.schedules);
    QString file;
    EXPECT_EQ(project_settings_test::textCopy(properties, &file).schedules, properties.schedules);
    EXPECT_TRUE(file.contains(QLatin1String("<TestSchedule>"))) << file.toStdString();

    // The caller owns the clone. The cast to a reference throws if the clone is of another class.
    const std::unique_ptr<Archive::ObjectBase> clone(properties.clone());
    EXPECT_EQ(dynamic_cast<RdmProjectProperties&>(*clone).schedules, properties.schedules);
}

} // namespace rdm_project_properties_test
