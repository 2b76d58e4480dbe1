/*
 * Answers when the sun rises, sets or reaches a twilight altitude on a given day at a configured
 * site. A site must be set first, directly or from the project properties. Each query then goes
 * through eventTime, which refreshes a one-day cache if the day differs and returns one of its six
 * entries. The cache holds times already converted to site time, so it depends on the location and
 * the time zone as well as on the day.
 */
#include "util/astronomical_event_calculator.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "project/project_properties.h"
#include "util/solar_day.h"

AstronomicalEventCalculator::AstronomicalEventCalculator(QObject* parent) : QObject(parent) {}

AstronomicalEventCalculator::SolarRow AstronomicalEventCalculator::solarSlot(int month, int day)
{
    // Slots past the 31st of a month are empty; no date reads them.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return SolarRow{};
    // Every month takes 31 slots whatever its length, so 1 March is at (3 - 1) * 31 + 0 = 62.
    const SolarDay::Row& row = SolarDay::dayTable[(month - 1) * 31 + day - 1];
    return SolarRow{row.equationOfTime, row.cosDeclination, row.tanDeclination};
}

int32_t AstronomicalEventCalculator::arccosEntry(int index)
{
    // The entry past 1022 is only ever read with weight 0.
    if (index < 0 || index > 1022)
        return 0;
    return SolarDay::arccosTable[index];
}

void AstronomicalEventCalculator::setLocation(const GeoCoord& latitude, const GeoCoord& longitude,
                                              const TimeZoneRule& timeZone)
{
    const SolarDay::Site site = SolarDay::siteOf(latitude.negative, latitude.degrees, latitude.minutes, latitude.seconds,
                                                 longitude.negative, longitude.degrees, longitude.minutes,
                                                 longitude.seconds);
    m_cosLatitude = site.cosLatitude;
    m_tanLatitude = site.tanLatitude;
    m_longitude = site.longitude;
    // The cached times belong to the previous site and zone; an invalid date matches no valid day,
    // so the next query computes afresh.
    m_cachedDate = QDate();
    m_hasTimeZone = timeZone.utcOffsetMinutes != TimeZoneRule::NoRule;
    // Without a rule the member returns to its default, so nothing of an earlier site's zone
    // remains.
    m_timeZone = m_hasTimeZone ? timeZone : TimeZoneRule();
}

// Bytes 0 to 3 form the latitude and 4 to 7 the longitude, each starting with its hemisphere byte.
void AstronomicalEventCalculator::setLocation(const std::array<uint8_t, 8>& site, const TimeZoneRule& timeZone)
{
    setLocation(GeoCoord{site[0], site[1], site[2], site[3]}, GeoCoord{site[4], site[5], site[6], site[7]}, timeZone);
}

void AstronomicalEventCalculator::setLocationFromProject(Archive::DatabaseId databaseId)
{
    Archive::ConstObjectPtr<ProjectProperties> properties;
    // The object is requested only if its array exists; otherwise the pointer stays null and the
    // site is reset below.
    if (Archive::findArray(ProjectProperties::ARRAY_ID, databaseId))
        properties = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (!properties) {
        reset();
        return;
    }
    const LocationData& location = properties->location;
    setLocation(location.latitude, location.longitude, location.timeZone());
}

void AstronomicalEventCalculator::reset()
{
    m_cosLatitude = Unset;
    m_tanLatitude = Unset;
    m_longitude = Unset;
    m_hasTimeZone = false;
    m_timeZone = TimeZoneRule();
}

AstronomicalEventCalculator::DayValues AstronomicalEventCalculator::computeDayValues(const QDate& date) const
{
    DayValues values;
    // Filled first so that an invalid date reports all six events as absent.
    values.fill(Unset);
    if (!date.isValid())
        return values;
    const SolarDay::Row& row = SolarDay::dayTable[(date.month() - 1) * 31 + date.day() - 1];
    const SolarDay::Times times = SolarDay::times(row, SolarDay::Site{m_cosLatitude, m_tanLatitude, m_longitude});
    // Copied by name because the two enums are separate; the result must follow this class's
    // order, which eventTime uses as an index.
    values[Sunrise] = times[SolarDay::Sunrise];
    values[Sunset] = times[SolarDay::Sunset];
    values[NauticalDawn] = times[SolarDay::NauticalDawn];
    values[NauticalDusk] = times[SolarDay::NauticalDusk];
    values[CivilDawn] = times[SolarDay::CivilDawn];
    values[CivilDusk] = times[SolarDay::CivilDusk];
    return values;
}

QDateTime AstronomicalEventCalculator::toSiteTime(const QDateTime& utc) const
{
    // The site's own rule wins over the time zone of the computer.
    if (m_hasTimeZone)
        return m_timeZone.toLocalTime(utc);
    // Without a rule of its own the site is taken to be where the computer is; the clock
    // reading is kept in the UTC spec like every other scheduling time.
    const QDateTime local = utc.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

// Keeps one day only, so queries that alternate between two days recompute each time, while the
// six events of one day share a single computation.
void AstronomicalEventCalculator::updateCache(const QDate& day)
{
    if (day == m_cachedDate)
        return;
    // The following day's slot serves the day.
    const DayValues values = computeDayValues(day.addDays(1));
    ++m_dayComputations;
    // The seconds count from midnight of the requested day, even though the solar values come from
    // the next one. For 14 June the slot of 15 June is used, and a value of -3600 means 23:00 UTC
    // on 13 June.
    const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
    // An absent event becomes an invalid time here, before Unset could be added as if it were a
    // number of seconds.
    for (std::size_t i = 0; i < values.size(); ++i)
        m_cached[i] = values[i] == Unset ? QDateTime() : toSiteTime(midnight.addSecs(values[i]));
    m_cachedDate = day;
}

QDateTime AstronomicalEventCalculator::eventTime(Event event, const QDateTime& anchor)
{
    // EventCount is a valid enum value but no event, so it is refused too. An invalid anchor must
    // stop here: its null date would equal the cleared cache date and return entries of an earlier
    // site.
    if (event < 0 || event >= EventCount || !anchor.isValid())
        return {};
    // Only the anchor's date matters; any time on the same day gives the same answer.
    updateCache(anchor.date());
    return m_cached[std::size_t(event)];
}

QDateTime AstronomicalEventCalculator::sunrise(const QDateTime& anchor)
{
    return eventTime(Sunrise, anchor);
}

QDateTime AstronomicalEventCalculator::sunset(const QDateTime& anchor)
{
    return eventTime(Sunset, anchor);
}

QDateTime AstronomicalEventCalculator::civilDawn(const QDateTime& anchor)
{
    return eventTime(CivilDawn, anchor);
}

QDateTime AstronomicalEventCalculator::civilDusk(const QDateTime& anchor)
{
    return eventTime(CivilDusk, anchor);
}

QDateTime AstronomicalEventCalculator::nauticalDawn(const QDateTime& anchor)
{
    return eventTime(NauticalDawn, anchor);
}

QDateTime AstronomicalEventCalculator::nauticalDusk(const QDateTime& anchor)
{
    return eventTime(NauticalDusk, anchor);
}
