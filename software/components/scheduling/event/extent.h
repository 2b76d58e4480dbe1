#pragma once

#include <cstdint>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QTime>

#include "archive/persistent_class.h"
#include "event/scheduling_types.h"

class InStream;
class OutStream;

namespace Scheduling {

// The time extent of one occurrence: a start date, a start given as a time of day or an
// astronomical time, and an end given as a duration, a date and time, an astronomical
// time on a date, or automatically. Times of day are the site's wall-clock times.
class Extent : public Archive::PersistentValue<516, "Scheduling">
{
public:
    Extent() = default;

    // True in the default state: no start date, an invalid time-of-day start, end Auto.
    bool isNull() const;

    QDate getStartDate() const { return m_startDate; }
    bool startIsAstro() const { return m_startIsAstro; }
    TimeType getStartType() const { return m_startIsAstro ? TimeType::Astronomical : TimeType::TimeOfDay; }
    // An invalid time for an astronomical start.
    QTime getStartTime() const { return m_startIsAstro ? QTime() : m_startTime; }
    // None for a time-of-day start.
    AstroTime getStartAstroTime() const { return m_startIsAstro ? m_startAstro : AstroTime::none(); }

    EventEndType getEndType() const { return m_endType; }
    // Seconds for a Duration end, else 0.
    int64_t getDuration() const { return m_endType == EventEndType::Duration ? m_duration : 0; }
    // Only for a Duration end: the start date and time plus the duration.
    QDateTime getDurationEnd() const;
    QDate getEndDate() const;
    QTime getEndTime() const;
    AstroTime getEndAstroTime() const;
    bool hasEndDate() const;

    // Moves a stored end date along by the same number of days.
    void setStartDate(const QDate& date);
    void setStartTime(const QTime& time);
    void setStartAstroTime(const AstroTime& astro);
    void setDuration(int64_t seconds);
    // A Duration or Auto end becomes Date and Time ending at 00:00; an astronomical end
    // keeps its type.
    void setEndDate(const QDate& date);
    // These keep the stored end date; switching from Duration or Auto, set the date first.
    void setEndTime(const QTime& time);
    void setEndDateTime(const QDateTime& dateTime);
    void setEndAstroTime(const AstroTime& astro);

    bool operator==(const Extent& other) const;

    // The fields unframed; the reader applies the version gates of older streams.
    void read(InStream& in);
    void write(OutStream& out) const;

    // The start date as a stream reader stores it: nothing moves with it.
    void setStartDateOnly(const QDate& date) { m_startDate = date; }
    // The end type byte alone, as a reader keeps an unknown one.
    void setEndTypeOnly(EventEndType type) { m_endType = type; }

private:
    QDate m_startDate;
    bool m_startIsAstro = false;
    QTime m_startTime;
    AstroTime m_startAstro;
    EventEndType m_endType = EventEndType::Auto;
    int64_t m_duration = 0;
    QDate m_endDate;
    QTime m_endTime;
    AstroTime m_endAstro;
};

// Reads an offset as the stream version stores it: minutes in 32 bits before version
// 300, seconds in 64 bits since.
int64_t readAstroOffset(InStream& in);

} // namespace Scheduling

Q_DECLARE_METATYPE(Scheduling::Extent)
