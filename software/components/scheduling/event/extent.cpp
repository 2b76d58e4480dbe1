/*
 * Stores when an occurrence starts and ends, with the end type deciding which of the end fields
 * count. Setters switch the type and leave the fields of other types in place, so getters,
 * comparison and writing all look at the type first. A Duration end has no stored end date or
 * time; both are worked out from the start. Reading starts from a default Extent and follows the
 * field order of write, with the stream version deciding how astronomical offsets are decoded.
 */
#include "event/extent.h"

#include "os/failed_check.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace Scheduling {

namespace extent_detail {

// Offsets were minutes in 32 bits before this version.
constexpr uint16_t kOffsetInSecondsVersion = 300;

AstroTime readAstroTime(InStream& in)
{
    quint8 type = 0;
    in >> type;
    AstroTime astro;
    // The byte is cast without a range check, so an unknown type is kept as read.
    astro.type = AstroType(type);
    astro.offset = readAstroOffset(in);
    return astro;
}

void writeAstroTime(OutStream& out, const AstroTime& astro)
{
    // The offset always goes out as 64-bit seconds, the layout that readAstroOffset expects from
    // version 300 on.
    out << quint8(astro.type) << qint64(astro.offset);
}

} // namespace extent_detail

int64_t readAstroOffset(InStream& in)
{
    if (in.version() >= extent_detail::kOffsetInSecondsVersion) {
        qint64 seconds = 0;
        in >> seconds;
        return seconds;
    }
    qint32 minutes = 0;
    in >> minutes;
    // Widening before the multiplication keeps large minute counts from overflowing 32 bits; -30
    // minutes becomes -1800 seconds.
    return int64_t(minutes) * 60;
}

bool Extent::isNull() const
{
    // Leftover duration or end fields do not matter here, because an Auto end ignores them.
    return m_startDate.isNull() && !m_startIsAstro && !m_startTime.isValid() && m_endType == EventEndType::Auto;
}

QDateTime Extent::getDurationEnd() const
{
    // After a switch to another end type m_duration still holds its old value, so using it then
    // would give a meaningless end.
    if (getEndType() != EventEndType::Duration)
        ::fatalError("Assert: 'getEndType() == EventEndType::Duration' is FALSE", __LINE__, "scheduling/event/extent");
    return QDateTime(m_startDate, getStartTime()).addSecs(m_duration);
}

QDate Extent::getEndDate() const
{
    switch (m_endType) {
    case EventEndType::Duration:
        // A start at 23:00 with 14400 seconds ends on the following day.
        return getDurationEnd().date();
    case EventEndType::DateAndTime:
    case EventEndType::AstronomicalEvent:
        return m_endDate;
    case EventEndType::Auto:
        break;
    }
    return {};
}

QTime Extent::getEndTime() const
{
    if (m_endType == EventEndType::Duration)
        return getDurationEnd().time();
    if (m_endType == EventEndType::DateAndTime)
        return m_endTime;
    return {};
}

AstroTime Extent::getEndAstroTime() const
{
    return m_endType == EventEndType::AstronomicalEvent ? m_endAstro : AstroTime::none();
}

bool Extent::hasEndDate() const
{
    return m_endType == EventEndType::DateAndTime || m_endType == EventEndType::AstronomicalEvent;
}

void Extent::setStartDate(const QDate& date)
{
    // The end date must move before m_startDate is overwritten, since the distance is measured
    // from the old start. Start 10 May and end 12 May, moved to 20 May, give an end of 22 May. If
    // either old date is null the distance is 0 and the end date becomes the new start date.
    if (hasEndDate())
        m_endDate = date.addDays(m_startDate.daysTo(m_endDate));
    m_startDate = date;
}

void Extent::setStartTime(const QTime& time)
{
    // The astronomical start stays stored but is masked by this flag in the getters, in comparison
    // and in writing.
    m_startIsAstro = false;
    m_startTime = time;
}

void Extent::setStartAstroTime(const AstroTime& astro)
{
    m_startIsAstro = true;
    m_startAstro = astro;
}

void Extent::setDuration(int64_t seconds)
{
    m_endType = EventEndType::Duration;
    m_duration = seconds;
}

void Extent::setEndDate(const QDate& date)
{
    // These two types have no end time of their own, so midnight replaces whatever an earlier end
    // left in m_endTime.
    if (m_endType == EventEndType::Duration || m_endType == EventEndType::Auto) {
        m_endType = EventEndType::DateAndTime;
        m_endTime = QTime(0, 0);
    }
    m_endDate = date;
}

void Extent::setEndTime(const QTime& time)
{
    m_endType = EventEndType::DateAndTime;
    m_endTime = time;
}

void Extent::setEndDateTime(const QDateTime& dateTime)
{
    m_endType = EventEndType::DateAndTime;
    m_endDate = dateTime.date();
    m_endTime = dateTime.time();
}

void Extent::setEndAstroTime(const AstroTime& astro)
{
    m_endType = EventEndType::AstronomicalEvent;
    m_endAstro = astro;
}

bool Extent::operator==(const Extent& other) const
{
    if (m_startDate != other.m_startDate || m_startIsAstro != other.m_startIsAstro)
        return false;
    // Only the active form of the start is compared, so a leftover value of the other form cannot
    // make two extents differ.
    if (m_startIsAstro ? !(m_startAstro == other.m_startAstro) : m_startTime != other.m_startTime)
        return false;
    if (m_endType != other.m_endType)
        return false;
    switch (m_endType) {
    case EventEndType::Duration:
        return m_duration == other.m_duration;
    case EventEndType::DateAndTime:
        // Building both sides in UTC keeps the local zone's clock changes out of the comparison.
        return QDateTime(m_endDate, m_endTime, Qt::UTC) == QDateTime(other.m_endDate, other.m_endTime, Qt::UTC);
    case EventEndType::AstronomicalEvent:
        return m_endAstro == other.m_endAstro && m_endDate == other.m_endDate;
    case EventEndType::Auto:
        return true;
    }
    return false;
}

void Extent::read(InStream& in)
{
    *this = Extent();
    in >> m_startDate >> m_startIsAstro;
    if (m_startIsAstro)
        m_startAstro = extent_detail::readAstroTime(in);
    else
        in >> m_startTime;

    quint8 endType = 0;
    in >> endType;
    // The type is set before the setters below run, so setEndDate finds a dated type and does not
    // reset it to Date and Time. An unknown type matches no case, and nothing more is read for it.
    m_endType = EventEndType(endType);
    switch (m_endType) {
    case EventEndType::Duration: {
        qint64 seconds = 0;
        in >> seconds;
        setDuration(seconds);
        break;
    }
    case EventEndType::DateAndTime: {
        QDate date;
        QTime time;
        in >> date >> time;
        setEndDate(date);
        setEndTime(time);
        break;
    }
    case EventEndType::AstronomicalEvent: {
        QDate date;
        in >> date;
        setEndDate(date);
        setEndAstroTime(extent_detail::readAstroTime(in));
        break;
    }
    case EventEndType::Auto:
        break;
    }
}

void Extent::write(OutStream& out) const
{
    out << m_startDate << m_startIsAstro;
    if (m_startIsAstro)
        extent_detail::writeAstroTime(out, m_startAstro);
    else
        out << m_startTime;
    // The type byte precedes its fields because read needs it to know which fields follow.
    out << quint8(m_endType);
    switch (m_endType) {
    case EventEndType::Duration:
        out << qint64(m_duration);
        break;
    case EventEndType::DateAndTime:
        out << m_endDate << m_endTime;
        break;
    case EventEndType::AstronomicalEvent:
        out << m_endDate;
        extent_detail::writeAstroTime(out, m_endAstro);
        break;
    case EventEndType::Auto:
        break;
    }
}

} // namespace Scheduling
