#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QTime>

#include "archive/persistent_class.h"
#include "event/recurrence_rule.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// One named state of a tag set ("Daytime", "Occupied", "Spring", ...). Scenes, skins and
// triggers refer to tags; the playback engine switches lighting when the active tag of a
// set changes. Tags live in array 47, one object per tag; a tag set refers to its tags by
// ObjectId. A plain tag is activated by hand, by triggers or by schedule events that the
// user places; the scheduled kinds below carry a rule from which the schedule builder
// generates their events.
class Tag : public Archive::PersistentClass<Tag, 443, "Tag", 47>
{
public:
    Tag() = default;

    // The framed number and name, then the notes.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId userObjectId;
    // A second text kept with the tag; stored and copied, given no meaning here.
    QString notes;
};

// The event (array 52) that the schedule builder generated for a tag with one rule. An
// event whose id a tag holds is a generated event, which the schedule views never delete.
struct AutoScheduledObject
{
    // None generated yet: the builder creates one and stores its id here.
    uint32_t scheduleEventId = Archive::INVALID_OBJECT;
};

// The events generated for a tag with several rules, one per rule.
struct ComplexAutoScheduledObject
{
    std::vector<uint32_t> scheduleEventIds;
};

// Weekdays of the scheduled tags and of open periods: 0 Sunday to 6 Saturday, 7 none.
// The bit of the scheduling subsystem's day flags for a weekday (Monday is its bit 0);
// none stands for every day.
Scheduling::DayFlags weekdayToDayFlags(int weekday);
// The first date on or after the date that falls on the weekday; a weekday outside 0-6
// keeps the date.
QDate nextDateOnWeekday(const QDate& date, int weekday);

// Active on one day of the year.
class AnnualEventTag
    : public Archive::PersistentClass<AnnualEventTag, 507, "AnnualEventTag", 47, Tag>, public AutoScheduledObject
{
public:
    AnnualEventTag() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Zero-based (0 January); the stored month is one-based.
    uint8_t month() const { return uint8_t(storedMonth - 1); }
    void setMonth(uint8_t zeroBasedMonth) { storedMonth = uint8_t(zeroBasedMonth + 1); }

    // The first date from today on (local date) that the tag falls on; an invalid date
    // when the day does not exist in the month (31 April; 29 February always exists).
    QDate nextDate() const;
    QDate nextDate(const QDate& today) const;

    // Day of the month, 1-31.
    uint8_t day = 1;
    // Month as stored, 1-12.
    uint8_t storedMonth = 1;
};

// The astronomical events that can start an AstroOrActualTimeTag; FixedTime means a time
// of day instead.
enum class AstronomicalEvent : uint8_t
{
    Sunrise = 0,
    Sunset = 1,
    FixedTime = 2,
    CivilDawn = 3,
    CivilDusk = 4,
    NauticalDawn = 5,
    NauticalDusk = 6,
};

// Translated name (context "AstronomicalEvent"); empty for a value outside 0-6.
QString astronomicalEventName(uint8_t event);

// Active from an astronomical event moved by an offset, or from a fixed time of day.
class AstroOrActualTimeTag
    : public Archive::PersistentClass<AstroOrActualTimeTag, 459, "AstroOrActualTimeTag", 47, Tag>,
      public AutoScheduledObject
{
public:
    static constexpr int16_t MAX_OFFSET_MINUTES = 1440;

    AstroOrActualTimeTag() = default;

    // The event, then either hour and minute or the offset, then the event id.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    static bool isAstroMode(uint8_t event) { return event != uint8_t(AstronomicalEvent::FixedTime); }
    bool isAstro() const { return isAstroMode(astronomicalEvent); }
    // Minutes added to the event; 0 in fixed-time mode.
    int16_t astroOffset() const { return isAstro() ? offsetMinutes : int16_t(0); }
    // The fixed time of day (seconds 0); an invalid time in astronomical mode.
    QTime actualTime() const;

    // Stores the event and clears the offset, hour and minute.
    void setAstroEvent(uint8_t event);
    // Ignored in fixed-time mode and outside -1440..1440.
    void setAstroOffset(int minutes);
    // Switches to fixed-time mode at the time's hour and minute; an invalid time changes
    // nothing.
    void setActualTime(const QTime& time);

    uint8_t astronomicalEvent = uint8_t(AstronomicalEvent::FixedTime);
    // One stored word: the offset in astronomical mode, hour and minute in fixed-time
    // mode. Only the part of the current mode is meaningful.
    int16_t offsetMinutes = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
};

// Active on chosen weekdays.
class DaysOfWeekTag
    : public Archive::PersistentClass<DaysOfWeekTag, 505, "DaysOfWeekTag", 47, Tag>, public AutoScheduledObject
{
public:
    DaysOfWeekTag() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool hasDay(int weekday) const { return weekday >= 0 && weekday < 7 && (days & (1u << weekday)); }
    // Ignored for a weekday outside 0-6.
    void setDay(int weekday, bool on);
    void setDays(const std::vector<uint8_t>& weekdays, bool on);
    // The lowest set weekday, 7 when none is set.
    int firstDay() const { return nextDay(-1); }
    // The lowest set weekday after the given one, 7 when there is none.
    int nextDay(int weekday) const;

    // Bit d for weekday d; bits 7 and up are kept as they are but never streamed.
    uint32_t days = 0;
};

// The "Open" tag of an opening-times set: one generated event per open period.
class ComplexScheduleTag
    : public Archive::PersistentClass<ComplexScheduleTag, 515, "ComplexScheduleTag", 47, Tag>,
      public ComplexAutoScheduledObject
{
public:
    ComplexScheduleTag() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
};

// Event-id lists of the complex tags.
namespace IdList {

bool contains(const std::vector<uint32_t>& list, uint32_t id);
// Removes every occurrence, keeping the order of the rest.
void remove(std::vector<uint32_t>& list, uint32_t id);

} // namespace IdList
