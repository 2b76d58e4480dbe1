/*
 * Works out how long a weekly open period lasts, shifts it to a new start and streams it. moveTo()
 * rests on duration(): it measures the old span, then derives the new end from it. The list
 * functions hand the whole vector to the stream operators.
 */
#include "tags/open_period.h"

#include "core/calendar.h"
#include "stream/stream_containers.h"

namespace OpenPeriodDetail {

constexpr int64_t kSecondsPerDay = 86400;

// Stored weekdays are trusted as read, so differences may fall outside 0-6.
int64_t floorDiv(int64_t value, int64_t divisor)
{
    // Rounds down for a positive divisor: -1 by 86400 gives -1, where plain division gives 0.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace OpenPeriodDetail

OpenPeriod::OpenPeriod(uint8_t startDay, const QTime& startTime, uint8_t endDay, const QTime& endTime)
    : startDay(startDay), startTime(startTime), endDay(endDay), endTime(endTime)
{
}

int64_t OpenPeriod::duration() const
{
    const int64_t seconds = startTime.secsTo(endTime);
    // Monday 22:00 to Tuesday 02:00 has seconds -72000 and days 1, giving 14400.
    const int64_t days = endDay == startDay && seconds <= 0 ? 7 : ((int(endDay) - int(startDay)) % 7 + 7) % 7;
    return days * OpenPeriodDetail::kSecondsPerDay + seconds;
}

void OpenPeriod::moveTo(uint8_t day, const QTime& time)
{
    // Must be taken before the fields it depends on are overwritten below.
    const int64_t length = duration();
    const int64_t endSeconds = int64_t(time.msecsSinceStartOfDay() / 1000) + length;
    const int64_t dayShift = OpenPeriodDetail::floorDiv(endSeconds, OpenPeriodDetail::kSecondsPerDay);
    const int64_t endOfDay = endSeconds - dayShift * OpenPeriodDetail::kSecondsPerDay;
    startDay = day;
    startTime = time;
    endTime = QTime::fromMSecsSinceStartOfDay(int(endOfDay * 1000));
    // A full week from 09:00 gives a shift of 7, reduced to 0 here.
    endDay = uint8_t(addDaysToWeekday(day, int(dayShift % 7)));
}

void OpenPeriod::read(InStream& in)
{
    in >> startDay >> startTime >> endDay >> endTime >> eventId;
}

void OpenPeriod::write(OutStream& out) const
{
    out << startDay << startTime << endDay << endTime << eventId;
}

InStream& readOpenPeriods(InStream& in, std::vector<OpenPeriod>& periods)
{
    return in >> periods;
}

void writeOpenPeriods(OutStream& out, const std::vector<OpenPeriod>& periods)
{
    out << periods;
}
