#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "event/extent.h"
#include "scheduling_test_support.h"

namespace extent_stream_test {

using namespace Scheduling;

Extent readExtent(const QByteArray& bytes, uint16_t version)
{
    Extent extent;
    EXPECT_TRUE(scheduling_test::readBinary(bytes, version, [&](InStream& in) { Archive::readFramed(in, extent); }))
        << bytes.toHex().constData();
    return extent;
}

TEST(ExtentStream, AstronomicalStartAndDateTimeEndBytes)
{
    Extent extent;
    extent.setStartDate(QDate(2024, 5, 1));
    extent.setStartAstroTime({AstroType::Sunset, -900});
    extent.setEndDate(QDate(2024, 5, 2));
    extent.setEndTime(QTime(1, 30));
    const QByteArray bytes = scheduling_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, extent); });
    const QByteArray dateBytes = scheduling_test::binaryBytes([](OutStream& out) { out << QDate(2024, 5, 1); });
    const QByteArray endBytes = scheduling_test::binaryBytes([](OutStream& out) {
        out << QDate(2024, 5, 2) << QTime(1, 30);
    });
    // Frame 516, start date, astronomical, Sunset, -900 s, end type 1, end date and time.
    const QByteArray expected = QByteArray::fromHex("0204") + dateBytes + QByteArray::fromHex("01" "03")
        + QByteArray::fromHex("fffffffffffffc7c") + QByteArray::fromHex("01") + endBytes;
    EXPECT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());
    EXPECT_EQ(readExtent(bytes, currentStreamVersion), extent);
}

TEST(ExtentStream, RoundTripsEveryEndType)
{
    std::vector<Extent> extents(4);
    for (Extent& e : extents) {
        e.setStartDate(QDate(2023, 12, 31));
        e.setStartTime(QTime(23, 15));
    }
    extents[0].setDuration(5400);
    extents[1].setEndDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 45)));
    extents[2].setEndDate(QDate(2024, 1, 1));
    extents[2].setEndAstroTime({AstroType::NauticalDawn, 120});
    for (const Extent& extent : extents) {
        const QByteArray bytes =
            scheduling_test::binaryBytes([&](OutStream& out) { Archive::writeFramed(out, extent); });
        EXPECT_EQ(readExtent(bytes, currentStreamVersion), extent) << int(extent.getEndType());
        Extent back;
        scheduling_test::textRoundTrip([&](OutStream& out) { Archive::writeFramed(out, extent); },
                                       [&](InStream& in) { Archive::readFramed(in, back); });
        EXPECT_EQ(back, extent) << int(extent.getEndType());
    }
}

TEST(ExtentStream, OldStreamsHoldOffsetsInMinutes)
{
    // Version 299: a start offset of -15 minutes in 32 bits.
    const QByteArray bytes = scheduling_test::binaryBytes(
        [](OutStream& out) {
            out.openTag(516, true);
            out << QDate(2024, 1, 1) << true << quint8(2) << qint32(-15) << quint8(3);
            out.closeTag(516);
        },
        299);
    EXPECT_EQ(readExtent(bytes, 299).getStartAstroTime(), (AstroTime{AstroType::Sunrise, -900}));
}

TEST(ExtentStream, UnknownEndTypeIsKeptWithNoEndFields)
{
    const QByteArray bytes = scheduling_test::binaryBytes([](OutStream& out) {
        out.openTag(516, true);
        out << QDate(2024, 1, 1) << false << QTime(8, 0) << quint8(9);
        out.closeTag(516);
    });
    EXPECT_EQ(int(readExtent(bytes, currentStreamVersion).getEndType()), 9);
}

} // namespace extent_stream_test
