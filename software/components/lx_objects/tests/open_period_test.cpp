#include <gtest/gtest.h>

#include "lx_objects_test_support.h"
#include "output/open_period.h"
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

TEST(OpenPeriod, DamagedCountFailsAsAReadError)
{
    std::vector<OpenPeriod> periods;
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  lx_objects_test::readBinary(QByteArray::fromHex("0006" "7fffffff" "0201"), currentStreamVersion,
                                              [&](InStream& in) { readOpenPeriods(in, periods); });
              }),
              StreamError::ReadingFromFile);
}

} // namespace open_period_test
