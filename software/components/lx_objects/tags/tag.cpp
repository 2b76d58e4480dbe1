/*
 * Streams a plain tag and its scheduled kinds, and answers the date and weekday questions their
 * rules raise. Each derived read() and write() handles the Tag part first, then its own fields,
 * and ends with the generated event id or ids. Readers branch on the stream's version, while
 * writers produce one current form, so a field added to one side must be added at the same place
 * on the other.
 */
#include "tags/tag.h"

#include <algorithm>
#include <iterator>

#include <QtCore/QCoreApplication>

#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

namespace TagDetail {

// Tags of streams up to this version carried one more word after the notes.
constexpr uint16_t kLastVersionWithTagWord = 375;
// The generated event's id is stored from this version on.
constexpr uint16_t kScheduleEventIdVersion = 363;

// Indexed by the AstronomicalEvent value, so the order must follow the enum. The macro only marks
// the texts; translation happens at lookup.
constexpr const char* kAstronomicalEventNames[] = {
    QT_TRANSLATE_NOOP("AstronomicalEvent", "Sunrise"),       QT_TRANSLATE_NOOP("AstronomicalEvent", "Sunset"),
    QT_TRANSLATE_NOOP("AstronomicalEvent", "Fixed time"),    QT_TRANSLATE_NOOP("AstronomicalEvent", "Civil dawn"),
    QT_TRANSLATE_NOOP("AstronomicalEvent", "Civil dusk"),    QT_TRANSLATE_NOOP("AstronomicalEvent", "Nautical dawn"),
    QT_TRANSLATE_NOOP("AstronomicalEvent", "Nautical dusk"),
};

void readScheduleEventId(InStream& in, AutoScheduledObject& object)
{
    // An older stream leaves the id as it was, which is INVALID_OBJECT in a new tag.
    if (in.version() >= kScheduleEventIdVersion)
        in >> object.scheduleEventId;
}

// Days of the month, with 29 for February whatever the year.
bool isDayOfMonth(int day, int month)
{
    constexpr int kLongestDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first, which keeps the array index within 0-11.
    return month >= 1 && month <= 12 && day >= 1 && day <= kLongestDays[month - 1];
}

} // namespace TagDetail

void Tag::read(InStream& in)
{
    readFramedUserObjectId(in, userObjectId);
    in >> notes;
    if (in.version() <= TagDetail::kLastVersionWithTagWord) {
        // The word has to be consumed, or the derived class's fields would be read from the wrong
        // position.
        quint32 dropped = 0;
        in >> dropped;
    }
}

void Tag::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    out << notes;
}

Scheduling::DayFlags weekdayToDayFlags(int weekday)
{
    if (weekday < 0 || weekday >= 7)
        return Scheduling::DayFlags(0x7F);
    // Sunday (0) gives bit 6, Monday (1) bit 0 and Saturday (6) bit 5.
    return Scheduling::DayFlags(1u << ((weekday + 6) % 7));
}

QDate nextDateOnWeekday(const QDate& date, int weekday)
{
    if (weekday < 0 || weekday > 6)
        return date;
    // Qt counts Monday as 1 and Sunday as 7. From a Thursday (4) to Monday (1) the step is (1 - 4
    // + 7) % 7 = 4 days; the same weekday gives 0.
    const int qtDay = weekday == 0 ? 7 : weekday;
    return date.addDays((qtDay - date.dayOfWeek() + 7) % 7);
}

void AnnualEventTag::read(InStream& in)
{
    Tag::read(in);
    in >> day >> storedMonth;
    TagDetail::readScheduleEventId(in, *this);
}

void AnnualEventTag::write(OutStream& out) const
{
    Tag::write(out);
    out << day << storedMonth << scheduleEventId;
}

QDate AnnualEventTag::nextDate() const
{
    return nextDate(QDate::currentDate());
}

QDate AnnualEventTag::nextDate(const QDate& today) const
{
    if (!TagDetail::isDayOfMonth(day, storedMonth))
        return {};
    const int year = today.year();
    // Stays invalid for 29 February of a common year, which the test below relies on.
    QDate date(year, storedMonth, day);
    // An invalid date (29 February of a common year) counts as passed.
    if (!date.isValid() || date < today) {
        if (storedMonth == 2 && day == 29) {
            // The next leap year by the calendar's full rules: 2100 has no 29 February.
            int leapYear = year + 1;
            // From 1 March 2096 the search passes 2100 and stops at 2104.
            while (!QDate::isLeapYear(leapYear))
                ++leapYear;
            date = QDate(leapYear, 2, 29);
        } else {
            // Only 29 February can vanish from one year to the next, so this date exists.
            date = date.addYears(1);
        }
    }
    return date;
}

QString astronomicalEventName(uint8_t event)
{
    if (event >= std::size(TagDetail::kAstronomicalEventNames))
        return {};
    return QCoreApplication::translate("AstronomicalEvent", TagDetail::kAstronomicalEventNames[event]);
}

void AstroOrActualTimeTag::read(InStream& in)
{
    Tag::read(in);
    in >> astronomicalEvent;
    // Only one of the two forms is read below; clearing both keeps a reused object from holding
    // values of its former mode.
    offsetMinutes = 0;
    hour = 0;
    minute = 0;
    // Depends on the event just read. A value above 6 also counts as astronomical.
    if (isAstro())
        in >> offsetMinutes;
    else
        in >> hour >> minute;
    TagDetail::readScheduleEventId(in, *this);
}

void AstroOrActualTimeTag::write(OutStream& out) const
{
    Tag::write(out);
    out << astronomicalEvent;
    // Must take the same branch as read(), which tells the forms apart by the event alone.
    if (isAstro())
        out << offsetMinutes;
    else
        out << hour << minute;
    out << scheduleEventId;
}

QTime AstroOrActualTimeTag::actualTime() const
{
    // An hour or minute outside the clock's range also yields an invalid QTime.
    return isAstro() ? QTime() : QTime(hour, minute, 0);
}

void AstroOrActualTimeTag::setAstroEvent(uint8_t event)
{
    // Passing FixedTime is possible and leaves a fixed time of 00:00.
    astronomicalEvent = event;
    offsetMinutes = 0;
    hour = 0;
    minute = 0;
}

void AstroOrActualTimeTag::setAstroOffset(int minutes)
{
    // The range is checked on the int, before narrowing to 16 bits could change the value.
    if (isAstro() && minutes >= -MAX_OFFSET_MINUTES && minutes <= MAX_OFFSET_MINUTES)
        offsetMinutes = int16_t(minutes);
}

void AstroOrActualTimeTag::setActualTime(const QTime& time)
{
    if (!time.isValid())
        return;
    astronomicalEvent = uint8_t(AstronomicalEvent::FixedTime);
    offsetMinutes = 0;
    // Seconds are dropped: 06:30:45 is kept as 06:30.
    hour = uint8_t(time.hour());
    minute = uint8_t(time.minute());
}

void DaysOfWeekTag::read(InStream& in)
{
    Tag::read(in);
    in.openTag(StreamTag::Bitset);
    quint8 stored = 0;
    in >> stored;
    in.closeTag(StreamTag::Bitset);
    // Only bits 0-6 come from the stream; the rest of the word stays as it was.
    days = (days & ~0x7Fu) | (stored & 0x7Fu);
    TagDetail::readScheduleEventId(in, *this);
}

void DaysOfWeekTag::write(OutStream& out) const
{
    Tag::write(out);
    out.openTag(StreamTag::Bitset, true);
    // Masked as in read(), so the higher bits of the word stay in memory only.
    out << quint8(days & 0x7F);
    out.closeTag(StreamTag::Bitset);
    out << scheduleEventId;
}

void DaysOfWeekTag::setDay(int weekday, bool on)
{
    if (weekday < 0 || weekday >= 7)
        return;
    if (on)
        days |= 1u << weekday;
    else
        days &= ~(1u << weekday);
}

void DaysOfWeekTag::setDays(const std::vector<uint8_t>& weekdays, bool on)
{
    for (const uint8_t weekday : weekdays)
        setDay(weekday, on);
}

int DaysOfWeekTag::nextDay(int weekday) const
{
    // The lower bound lets -1, or anything below it, start at Sunday. With days 0x22 (Monday and
    // Friday), nextDay(-1) gives 1, nextDay(1) gives 5 and nextDay(5) gives 7, which ends a walk.
    for (int candidate = std::max(weekday + 1, 0); candidate < 7; ++candidate) {
        if (hasDay(candidate))
            return candidate;
    }
    return 7;
}

void ComplexScheduleTag::read(InStream& in)
{
    Tag::read(in);
    in >> scheduleEventIds;
}

void ComplexScheduleTag::write(OutStream& out) const
{
    Tag::write(out);
    out << scheduleEventIds;
}

namespace IdList {

bool contains(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

void remove(std::vector<uint32_t>& list, uint32_t id)
{
    // std::remove only moves the kept ids forward; erase() then cuts the leftover tail. Removing 5
    // from 5, 9, 5 leaves 9.
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

} // namespace IdList
