#include "util/astronomical_event_calculator.h"

#include <cmath>
#include <limits>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "project/project_properties.h"

namespace astro_calculator_detail {

constexpr int kMonths = 12;
constexpr int kDaySlots = 36;
constexpr int kArccosEntries = 1023;
constexpr int kArccosStepsPerUnit = 511;

// Days of the months before each month of a common year.
constexpr std::array<int, kMonths> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The sine of the sun's depression below the horizon for each pair of events, 32.32:
// 0.833° (refraction and the sun's radius), 6° and 12°.
constexpr int64_t kSinRiseSet = 0x03B80000;
constexpr int64_t kSinCivil = 0x1AC20000;
constexpr int64_t kSinNautical = 0x35390000;

using SolarTable = std::array<std::array<AstronomicalEventCalculator::SolarRow, kDaySlots>, kMonths>;

// The general solar position formulas (after Spencer): equation of time in minutes and
// the declination, for day number n of the year.
SolarTable buildSolarTable()
{
    SolarTable table{};
    for (int month = 0; month < kMonths; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const int n = kDaysBeforeMonth[std::size_t(month)] + day;
            const double g = 2.0 * M_PI * (n - 1) / 365.0;
            const double equation = 229.18
                * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g)
                   - 0.040849 * std::sin(2 * g));
            const double declination = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g)
                - 0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g)
                + 0.00148 * std::sin(3 * g);
            table[std::size_t(month)][std::size_t(day - 1)] = {int32_t(std::lround(equation * 65536.0)),
                                                               int32_t(std::lround(std::cos(declination) * 65536.0)),
                                                               int32_t(std::lround(std::tan(declination) * 65536.0))};
        }
    }
    return table;
}

std::array<int32_t, kArccosEntries> buildArccosTable()
{
    std::array<int32_t, kArccosEntries> table{};
    for (int i = 0; i < kArccosEntries; ++i) {
        const double degrees = std::acos(double(i) / kArccosStepsPerUnit - 1.0) * 180.0 / M_PI;
        table[std::size_t(i)] = int32_t(std::lround(degrees * 65536.0));
    }
    // The ends exactly: 180° and 0°.
    table.front() = 11796479;
    table.back() = 0;
    return table;
}

const SolarTable& solarTable()
{
    static const SolarTable table = buildSolarTable();
    return table;
}

const std::array<int32_t, kArccosEntries>& arccosTable()
{
    static const std::array<int32_t, kArccosEntries> table = buildArccosTable();
    return table;
}

// A float product narrowed to 32 bits; tan 90° has no 32-bit value and saturates.
int32_t truncateToInt32(float value)
{
    if (!(value == value))
        return 0;
    if (value >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= float(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Degrees, minutes and seconds to degrees, 16.16, each division an integer division.
int32_t fixedDegrees(const GeoCoord& coordinate)
{
    const int64_t value =
        int64_t(coordinate.degrees) * 65536 + (int64_t(coordinate.minutes) * 65536) / 60 + (int64_t(coordinate.seconds) * 65536) / 3600;
    return int32_t(coordinate.negative != 0 ? -value : value);
}

} // namespace astro_calculator_detail

AstronomicalEventCalculator::AstronomicalEventCalculator(QObject* parent) : QObject(parent) {}

const AstronomicalEventCalculator::SolarRow& AstronomicalEventCalculator::solarSlot(int month, int day)
{
    static const SolarRow empty{};
    if (month < 1 || month > 12 || day < 1 || day > astro_calculator_detail::kDaySlots)
        return empty;
    return astro_calculator_detail::solarTable()[std::size_t(month - 1)][std::size_t(day - 1)];
}

int32_t AstronomicalEventCalculator::arccosEntry(int index)
{
    if (index < 0 || index >= astro_calculator_detail::kArccosEntries)
        return 0;
    return astro_calculator_detail::arccosTable()[std::size_t(index)];
}

void AstronomicalEventCalculator::setLocation(const GeoCoord& latitude, const GeoCoord& longitude,
                                              const TimeZoneRule& timeZone)
{
    using namespace astro_calculator_detail;
    float degrees = float(latitude.degrees) + float(latitude.minutes) / 60.0f + float(latitude.seconds) / 3600.0f;
    if (latitude.negative != 0)
        degrees = -degrees;
    const float radians = degrees * (float(M_PI) / 180.0f);
    m_cosLatitude = truncateToInt32(std::cos(radians) * 65536.0f);
    m_tanLatitude = truncateToInt32(std::tan(radians) * 65536.0f);
    m_longitude = fixedDegrees(longitude);
    m_cachedDate = QDate();
    m_hasTimeZone = timeZone.utcOffsetMinutes != TimeZoneRule::NoRule;
    m_timeZone = m_hasTimeZone ? timeZone : TimeZoneRule();
}

void AstronomicalEventCalculator::setLocation(const std::array<uint8_t, 8>& site, const TimeZoneRule& timeZone)
{
    setLocation(GeoCoord{site[0], site[1], site[2], site[3]}, GeoCoord{site[4], site[5], site[6], site[7]}, timeZone);
}

void AstronomicalEventCalculator::setLocationFromProject(Archive::DatabaseId databaseId)
{
    Archive::ConstObjectPtr<ProjectProperties> properties;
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
    using namespace astro_calculator_detail;
    DayValues values;
    values.fill(Unset);
    if (!date.isValid())
        return values;

    const SolarRow& slot = solarSlot(date.month(), date.day());
    const int64_t equation = slot[0];
    const int64_t cosDeclination = slot[1];
    const int64_t tanDeclination = slot[2];

    const int64_t a = (int64_t(m_cosLatitude) * cosDeclination + 0x8000) >> 16;
    const int64_t b = -((tanDeclination * int64_t(m_tanLatitude) + 0x8000) >> 16);
    const int64_t noon = 0x2D00000 - 4 * int64_t(m_longitude) - equation;

    const auto pair = [&](int64_t depression, int rise, int set) {
        // At a pole cos φ is 0: the sun keeps its altitude all day (polar day or night),
        // so no event of the pair happens.
        if (a == 0)
            return;
        const int64_t x = b - depression / a + 0x10000;
        if (x < 0 || x > 0x20000)
            return;
        const int64_t y = x * kArccosStepsPerUnit;
        const int64_t i = y >> 16;
        const int64_t f = y & 0xFFFF;
        const auto& table = arccosTable();
        const int64_t low = table[std::size_t(i)];
        const int64_t high = i + 1 < kArccosEntries ? table[std::size_t(i + 1)] : low;
        const int64_t hourAngle = low + (((high - low) * f + 0x8000) >> 16);
        values[std::size_t(rise)] = int32_t(((noon - 4 * hourAngle + 0x8000) >> 16) * 60);
        values[std::size_t(set)] = int32_t(((noon + 4 * hourAngle + 0x8000) >> 16) * 60);
    };
    pair(kSinRiseSet, Sunrise, Sunset);
    pair(kSinNautical, NauticalDawn, NauticalDusk);
    pair(kSinCivil, CivilDawn, CivilDusk);
    return values;
}

QDateTime AstronomicalEventCalculator::toSiteTime(const QDateTime& utc) const
{
    if (m_hasTimeZone)
        return m_timeZone.toLocalTime(utc);
    // Without a rule of its own the site is taken to be where the computer is; the clock
    // reading is kept in the UTC spec like every other scheduling time.
    const QDateTime local = utc.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

void AstronomicalEventCalculator::updateCache(const QDate& day)
{
    if (day == m_cachedDate)
        return;
    // The following day's slot serves the day.
    const DayValues values = computeDayValues(day.addDays(1));
    ++m_dayComputations;
    const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
    for (std::size_t i = 0; i < values.size(); ++i)
        m_cached[i] = values[i] == Unset ? QDateTime() : toSiteTime(midnight.addSecs(values[i]));
    m_cachedDate = day;
}

QDateTime AstronomicalEventCalculator::eventTime(Event event, const QDateTime& anchor)
{
    if (event < 0 || event >= EventCount || !anchor.isValid())
        return {};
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
