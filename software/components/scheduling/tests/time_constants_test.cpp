/*
 * Checks the time-entry patterns by what they capture, then the timecode rate names and the fixed
 * times and dates.
 */
#include <gtest/gtest.h>

#include "time_constants.h"

namespace time_constants_test {

TEST(TimeConstants, EntryPatternsCaptureTheirFields)
{
    const QRegularExpressionMatch colon = TimeConstants::colonTimePattern().match(QStringLiteral("1:30:5.25"));
    // Stops the test here on a mismatch, since the captures below would then mean nothing.
    ASSERT_TRUE(colon.hasMatch());
    EXPECT_EQ(colon.captured(1), "1");
    EXPECT_EQ(colon.captured(2), "30");
    EXPECT_EQ(colon.captured(3), "5");
    EXPECT_EQ(colon.captured(4), "25");

    const QRegularExpressionMatch unit = TimeConstants::unitTimePattern().match(QStringLiteral("1.5h"));
    ASSERT_TRUE(unit.hasMatch());
    // The capture holds the number without its unit letter.
    EXPECT_EQ(unit.captured(1), "1.5");

    EXPECT_TRUE(TimeConstants::clockTimePattern().match(QStringLiteral("7pm")).hasMatch());
    // The pattern checks the form and not the range, so 13pm matches; a bare 7 fails because am or
    // pm is required.
    EXPECT_TRUE(TimeConstants::clockTimePattern().match(QStringLiteral("13pm")).hasMatch());
    EXPECT_FALSE(TimeConstants::clockTimePattern().match(QStringLiteral("7")).hasMatch());
    // Pins the length of the pattern text, so an edit to it fails here and has to be confirmed.
    EXPECT_EQ(TimeConstants::timeInputPattern().pattern().size(), 95);
}

TEST(TimeConstants, RateNamesAndFixedValues)
{
    EXPECT_EQ(TimeConstants::timecodeRateName(1), "EBU25");
    EXPECT_EQ(TimeConstants::timecodeRateName(9), "Unknown");
    EXPECT_EQ(TimeConstants::defaultEventStartTime, QTime(12, 0));
    EXPECT_EQ(TimeConstants::defaultEventEndTime, QTime(13, 0));
    EXPECT_EQ(QDateTime(QDate(2024, 5, 1), TimeConstants::midnight, Qt::UTC)
                  .toString(QString::fromLatin1(TimeConstants::scheduleLogDateTimeFormat)),
              "2024/05/01 00:00:00");
    EXPECT_FALSE(TimeConstants::invalidDateTime.isValid());
}

} // namespace time_constants_test
