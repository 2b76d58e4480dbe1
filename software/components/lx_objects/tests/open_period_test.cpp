/*
 * Pins the behaviour of OpenPeriod, a weekly time span that carries an event id: its defaults, its
 * binary and text storage, its length and how moveTo() shifts it. Days count from 0 for Sunday to
 * 6 for Saturday, 7 means no day, and a span may run over the end of the week.
 */
#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "tags/open_period.h"
#include "stream/stream_errors.h"

namespace open_period_test {

OpenPeriod period(uint8_t startDay, QTime start, uint8_t endDay, QTime end, uint32_t eventId)
{
    OpenPeriod p;
    p.startDay = startDay;
    p.startTime = start;
    p.endDay = endDay;
    p.endTime = end;
    p.eventId = eventId;
    return p;
}

TEST(OpenPeriod, NewRecordHasNoEvent)
{
    const OpenPeriod p;
    EXPECT_EQ(p.startDay, 0);
    // A null QTime is not midnight, so an unset start differs from Sunday 0:00 although the day is
    // 0 in both.
    EXPECT_TRUE(p.startTime.isNull());
    EXPECT_EQ(p.endDay, 0);
    EXPECT_TRUE(p.endTime.isNull());
    EXPECT_EQ(p.eventId, 0xFFFFFFFFu);
}

TEST(OpenPeriod, VectorOfFramedRecordsInStoredOrder)
{
    const std::vector<OpenPeriod> periods = {period(1, QTime(8, 30), 1, QTime(17, 0), 12),
                                             period(6, QTime(22, 0), 0, QTime(2, 0), 3)};
    const QByteArray bytes = lx_objects_test::binaryBytes([&](OutStream& out) { writeOpenPeriods(out, periods); });
    // Times are milliseconds since midnight in 32 bits: 8:30 is 30600000, or 01d2eb40. Each record
    // opens with its own 0201, ahead of the start day.
    EXPECT_EQ(bytes.toHex(), QByteArray("0006" "00000002"                               // vector of two
                                        "0201" "01" "01d2eb40" "01" "03a5d680" "0000000c" // Mon 8:30 - Mon 17:00, event 12
                                        "0201" "06" "04b87f00" "00" "006ddd00" "00000003")); // Sat 22:00 - Sun 2:00

    std::vector<OpenPeriod> binary = {OpenPeriod()};
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, currentStreamVersion,
                                            [&](InStream& in) { readOpenPeriods(in, binary); }));
    EXPECT_EQ(binary, periods);

    std::vector<OpenPeriod> text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { writeOpenPeriods(out, periods); },
                                   [&](InStream& in) { readOpenPeriods(in, text); });
    EXPECT_EQ(text, periods);
}

TEST(OpenPeriod, DurationAndMove)
{
    struct Row
    {
        OpenPeriod period;
        // Seconds from the start to the next occurrence of the end: Monday 17:00 to Monday 9:00 is
        // 6 days and 16 hours, or 576000. An equal start and end give a whole week, not 0.
        int64_t duration;
        uint8_t toDay;
        QTime toTime;
        // The new start plus the old duration, wrapped at the week: Friday 9:00 plus 3 days and 8
        // hours is Monday 17:00. With day 7 both days stay 7 and only the times are worked out.
        OpenPeriod moved;
        const char* what;
    };
    const QTime t9(9, 0), t17(17, 0);
    const Row rows[] = {
        {{1, t17, 2, t9}, 57600, 3, QTime(20, 0), {3, QTime(20, 0), 4, QTime(12, 0)}, "overnight, moved to Wednesday"},
        {{1, t9, 1, t17}, 28800, 1, QTime(20, 0), {1, QTime(20, 0), 2, QTime(4, 0)}, "moved past midnight"},
        {{1, t9, 1, t9}, 7 * 86400, 5, QTime(6, 15), {5, QTime(6, 15), 5, QTime(6, 15)}, "a full week"},
        {{1, t17, 1, t9}, 6 * 86400 + 57600, 0, t9, {0, t9, 0, QTime(1, 0)}, "end before start on the same day"},
        {{6, QTime(22, 0), 0, QTime(2, 0)}, 14400, 6, QTime(23, 30), {6, QTime(23, 30), 0, QTime(3, 30)},
         "Saturday into Sunday"},
        {{2, t9, 5, t17}, 3 * 86400 + 28800, 5, t9, {5, t9, 1, t17}, "wraps past Saturday"},
        {{2, t9, 5, t17}, 3 * 86400 + 28800, 7, t9, {7, t9, 7, t17}, "no day stays no day"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.period.duration(), row.duration);
        OpenPeriod period = row.period;
        // The rows leave eventId at its default; another value here shows that moveTo() keeps it.
        period.eventId = 8;
        period.moveTo(row.toDay, row.toTime);
        OpenPeriod expected = row.moved;
        expected.eventId = 8;
        EXPECT_EQ(period, expected);
    }
}

TEST(OpenPeriod, DamagedCountFailsAsAReadError)
{
    std::vector<OpenPeriod> periods;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  // The count promises 0x7fffffff records, but the data ends after the first two
                  // bytes of one.
                  lx_objects_test::readBinary(QByteArray::fromHex("0006" "7fffffff" "0201"), currentStreamVersion,
                                              [&](InStream& in) { readOpenPeriods(in, periods); });
              }),
              StreamError::ReadingFromFile);
}

} // namespace open_period_test
