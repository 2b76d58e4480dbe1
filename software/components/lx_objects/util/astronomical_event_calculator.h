#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "core/geo_coord.h"
#include "core/time_zone_rule.h"

// Times of sunrise, sunset and civil and nautical dawn and dusk at the project's site,
// whole minutes, from integer arithmetic in 16.16 fixed point over two constant tables
// (a per-day table of solar values and an arccos table; SolarDay, which the engine's
// clock uses too). A day is computed from the following calendar day's solar values. Every time comes back as the
// site's wall-clock time in the UTC time spec; an event that does not happen that day
// (the sun never reaches its altitude) is an invalid QDateTime.
class AstronomicalEventCalculator : public QObject
{
    Q_OBJECT

public:
    // Marks a site value that is unset, and an event time that does not exist.
    static constexpr int32_t Unset = 0x7FFFFFFF;

    // The six events of a day, in the order of computeDayValues.
    enum Event
    {
        Sunrise = 0,
        Sunset = 1,
        NauticalDawn = 2,
        NauticalDusk = 3,
        CivilDawn = 4,
        CivilDusk = 5,
        EventCount = 6,
    };
    using DayValues = std::array<int32_t, EventCount>;

    explicit AstronomicalEventCalculator(QObject* parent = nullptr);

    // The site: a latitude (negative = south for any non-zero hemisphere byte) and a
    // longitude (negative = west), and the site's time-zone rule when the project has
    // one (a rule without an offset counts as none). Drops the day cache.
    void setLocation(const GeoCoord& latitude, const GeoCoord& longitude, const TimeZoneRule& timeZone = {});
    // The same from the eight site bytes the project properties keep: latitude
    // hemisphere, degrees, minutes, seconds, then the same for the longitude.
    void setLocation(const std::array<uint8_t, 8>& site, const TimeZoneRule& timeZone = {});
    // The site and time zone of the project properties as the calling thread sees them
    // (its open edit context first). A database without project properties leaves the
    // site unset.
    void setLocationFromProject(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // Marks the site unset; the cached day stays.
    void reset();

    QDateTime sunrise(const QDateTime& anchor);
    QDateTime sunset(const QDateTime& anchor);
    QDateTime civilDawn(const QDateTime& anchor);
    QDateTime civilDusk(const QDateTime& anchor);
    QDateTime nauticalDawn(const QDateTime& anchor);
    QDateTime nauticalDusk(const QDateTime& anchor);
    QDateTime eventTime(Event event, const QDateTime& anchor);

    // The six times of the date in seconds from 00:00 UTC of that date (they may be
    // negative or beyond a day), Unset where absent.
    DayValues computeDayValues(const QDate& date) const;

    int32_t cosLatitude() const { return m_cosLatitude; }
    int32_t tanLatitude() const { return m_tanLatitude; }
    int32_t longitude() const { return m_longitude; }
    bool hasTimeZone() const { return m_hasTimeZone; }
    QDate cachedDate() const { return m_cachedDate; }
    // How many days have been computed into the cache; lets callers see reuse.
    int64_t dayComputations() const { return m_dayComputations; }

    // The constant tables (shared with the engine's clock): per month and day slot the
    // equation of time in minutes, cos and tan of the declination, all × 65536; and
    // acos(i/511 − 1) in degrees × 65536.
    using SolarRow = std::array<int32_t, 3>;
    static SolarRow solarSlot(int month, int day);
    static int32_t arccosEntry(int index);

private:
    void updateCache(const QDate& day);
    QDateTime toSiteTime(const QDateTime& utc) const;

    int32_t m_cosLatitude = Unset;
    int32_t m_tanLatitude = Unset;
    int32_t m_longitude = Unset;
    std::array<QDateTime, EventCount> m_cached;
    QDate m_cachedDate;
    TimeZoneRule m_timeZone;
    bool m_hasTimeZone = false;
    int64_t m_dayComputations = 0;
};
