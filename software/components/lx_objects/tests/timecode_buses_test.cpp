/*
 * Checks a record list through its stored bytes and through its claim and release calls. Bodies
 * are built as hex, read by the shared test support and compared record by record, while errors
 * are caught as text so that a refused call can be told from an ignored one. At least twelve
 * records exist after construction or reading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "project_settings_test_support.h"
#include "timecode_buses/timecode_buses.h"

namespace timecode_buses_test {

using project_settings_test::reportedErrors;

// A vector of `count` records framed by 117, the first one claimed with values 1 and 2.
QByteArray storedBuses(unsigned count)
{
    // The count is written as eight hex digits, so 14 becomes "0000000e"; each record after it
    // takes seven bytes.
    QByteArray hex = QByteArray("0006") + QByteArray::number(count, 16).rightJustified(8, '0');
    for (unsigned i = 0; i < count; ++i)
        hex += i == 0 ? "0075" "01" "0001" "0002" : "0075" "00" "0000" "0000";
    return QByteArray::fromHex(hex);
}

TEST(TimecodeBuses, NewObjectHoldsTwelveFreeBuses)
{
    const TimecodeBuses buses;
    ASSERT_EQ(buses.settings.size(), 12u);
    QByteArray expected = "0006" "0000000c";
    for (int i = 0; i < 12; ++i)
        expected += "0075" "00" "0000" "0000";
    EXPECT_EQ(project_settings_test::bodyBytes(buses).toHex(), expected);
}

TEST(TimecodeBuses, ReaderPadsToTwelveAndKeepsMore)
{
    struct Row
    {
        unsigned stored;
        std::size_t read;
    };
    for (const Row row : {Row{0, 12}, Row{3, 12}, Row{12, 12}, Row{14, 14}}) {
        const TimecodeBuses buses = project_settings_test::readBody<TimecodeBuses>(storedBuses(row.stored));
        ASSERT_EQ(buses.settings.size(), row.read) << row.stored;
        // Record 0 is the only claimed one in the stored bytes, so padding must equal a default
        // Bus. With nothing stored, record 0 is padding too.
        for (std::size_t i = 0; i < buses.settings.size(); ++i) {
            TimecodeBuses::Bus expected;
            if (i == 0 && row.stored > 0) {
                expected.isUsed = true;
                expected.valueA = 1;
                expected.valueB = 2;
            }
            EXPECT_EQ(buses.settings[i], expected) << row.stored << " stored, bus " << i;
        }
    }
}

TEST(TimecodeBuses, ClaimAndReleaseKeepTheValues)
{
    TimecodeBuses buses;
    const unsigned bus = 105 - TimecodeBuses::FIRST_BUS_NUMBER;
    buses.settings[bus].valueA = 30;
    buses.settings[bus].valueB = 25;

    EXPECT_EQ(reportedErrors([&] { buses.acquire(bus); }), "");
    // Only the start of the message is compared, because a line number follows it. The refused
    // second claim must leave the record claimed.
    EXPECT_THAT(reportedErrors([&] { buses.acquire(bus); }),
                testing::StartsWith("Error Logic error: 'settings[index].isUsed' is TRUE at line "));
    EXPECT_TRUE(buses.settings[bus].isUsed);

    EXPECT_EQ(reportedErrors([&] { buses.release(bus); }), "");
    EXPECT_THAT(reportedErrors([&] { buses.release(bus); }),
                testing::StartsWith("Error Logic error: 'settings[index].isUsed' is FALSE at line "));
    EXPECT_FALSE(buses.settings[bus].isUsed);
    EXPECT_EQ(buses.settings[bus].valueA, 30);
    EXPECT_EQ(buses.settings[bus].valueB, 25);
}

TEST(TimecodeBuses, IndexesFromTwelveAreIgnoredEvenWhenMoreAreStored)
{
    TimecodeBuses buses = project_settings_test::readBody<TimecodeBuses>(storedBuses(14));
    // Records 12 and 13 exist and are free, so a claim that took effect would show in isUsed.
    // Index 40 lies past all 14 records and must still be ignored without a report.
    EXPECT_EQ(reportedErrors([&] {
                  buses.acquire(12);
                  buses.acquire(13);
                  buses.release(40);
              }),
              "");
    EXPECT_FALSE(buses.settings[12].isUsed);
    EXPECT_FALSE(buses.settings[13].isUsed);
}

TEST(TimecodeBuses, RoundTripsAndCopies)
{
    // Thirteen records put index 12 beyond the padding, and 0xFFFF and 0x8001 use the top bit of
    // 16, so a narrowed or sign-changed value would show.
    TimecodeBuses buses = project_settings_test::readBody<TimecodeBuses>(storedBuses(13));
    buses.settings[11].valueA = 0xFFFF;
    buses.settings[12].valueB = 0x8001;

    EXPECT_EQ(project_settings_test::binaryCopy(buses).settings, buses.settings);
    QString file;
    EXPECT_EQ(project_settings_test::textCopy(buses, &file).settings, buses.settings);
    // The records share the class's name and say which number they are.
    EXPECT_TRUE(file.contains(QLatin1String("<TimecodeBuses type=\"117\">"))) << file.toStdString();

    // The caller owns what clone() returns, hence the unique_ptr.
    const std::unique_ptr<Archive::ObjectBase> clone(buses.clone());
    EXPECT_EQ(dynamic_cast<TimecodeBuses&>(*clone).settings, buses.settings);
}

} // namespace timecode_buses_test
