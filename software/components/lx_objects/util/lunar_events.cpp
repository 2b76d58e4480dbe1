/*
 * Computes the times of the moon's phases, rises and sets, and answers queries for them from two
 * small caches. Phases come straight from a series in the lunation number; rise and set come from
 * stepping minute by minute through the moon's altitude at a site, which in turn needs its
 * position and the nutation. refreshLunarCaches fills both caches for a day and its two
 * neighbours; a lookup that misses computes its answer afresh and does not store it. Each cache
 * has its own mutex, held for copying and comparing but not during the calculation.
 */
#include "util/lunar_events.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <numbers>

#include "project/location_data.h"

namespace Astro {

namespace lunar_events_detail {

using TimeTypes::DynamicalClock;

constexpr double degrees = std::numbers::pi / 180.0;
// Julian days begin at noon, so the midnight that starts 1970 falls on a half.
constexpr double unixEpochJulianDay = 2440587.5;
// Noon of 1 January 2000, the epoch from which the position series count their centuries.
constexpr double j2000JulianDay = 2451545.0;
constexpr double millisecondsPerDay = 86'400'000.0;
// Rise and set: the altitude at which the moon counts as up.
constexpr double horizonAltitude = -1.0;
// One minute in milliseconds. It is also the resolution of rise and set: a reported time lies up
// to one step after the crossing.
constexpr int64_t searchStep = 60'000;
// The moon stays up or down for at most about two weeks, even at the poles.
constexpr int64_t searchLimit = 60LL * 86'400'000;
// The mean length of a lunation, about 29.53 days. Together with daySeconds it sets how far before
// a query the first interval of a cache lookup reaches.
constexpr int64_t synodicMonthSeconds = 2'551'442;
constexpr int64_t daySeconds = 86'400;

double sinDeg(double angle)
{
    return std::sin(angle * degrees);
}

double cosDeg(double angle)
{
    return std::cos(angle * degrees);
}

// std::fmod keeps the sign of its argument, so a negative remainder needs a full turn added: -750
// leaves -30 and becomes 330.
double reduceDegrees(double angle)
{
    const double reduced = std::fmod(angle, 360.0);
    return reduced < 0 ? reduced + 360.0 : reduced;
}

// Meeus, Astronomical Algorithms, table 47.A: multiples of D, M, M', F, then the
// coefficients of Σl (sine) and Σr (cosine).
struct LongitudeDistanceTerm
{
    uint8_t d;
    int8_t m, mp, f;
    int32_t l, r;
};

// Longitude coefficients are in millionths of a degree, distance coefficients in thousandths of a
// kilometre. The first row, which depends on M' alone, therefore swings the longitude by 6.288774°
// and the distance by about 20,905 km.
constexpr LongitudeDistanceTerm table47A[] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},      {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},      {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},      {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},      {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},       {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},      {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},       {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},           {2, -2, -1, 0, 2048, -4950},      {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},           {4, -1, -1, 0, 1215, -3958},      {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},        {2, 1, 1, 0, -810, 2616},         {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},       {2, 2, -1, 0, -700, 2354},        {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},           {4, 0, 1, 0, 549, -1423},         {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},        {1, 0, -2, 0, -487, -1739},       {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},       {1, 1, 1, 0, 351, 0},             {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},            {2, -1, 2, 0, 327, 0},            {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},            {2, 0, 3, 0, 294, 0},             {2, 0, -1, -2, 0, 8752},
};
// Catches a row lost or doubled while editing; a wrong number inside a row would still go
// unnoticed.
static_assert(std::size(table47A) == 60);

// Table 47.B: multiples of D, M, M', F and the coefficient of Σb (sine).
struct LatitudeTerm
{
    uint8_t d;
    int8_t m, mp, f;
    int32_t b;
};

// In millionths of a degree, like the longitude column. The leading term in F alone gives the
// latitude its main swing of about 5.13°.
constexpr LatitudeTerm table47B[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},  {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359}, {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828}, {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565}, {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344}, {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},   {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},   {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},    {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},    {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},  {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220}, {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},  {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119}, {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};
static_assert(std::size(table47B) == 60);

// Table 22.A, the IAU 1980 nutation series: multiples of D, M, M', F, Ω, then Δψ
// (sine) and Δε (cosine) in 0.0001″, each as a constant and a T term.
struct NutationTerm
{
    int8_t d, m, mp, f, omega;
    int32_t psi;
    double psiT;
    int32_t eps;
    double epsT;
};

// The first row's -171996 stands for -17.1996″, which the short formula in nutation rounds to
// -17.20″. The T columns are the change of a coefficient per Julian century, in the same unit.
constexpr NutationTerm table22A[] = {
    {0, 0, 0, 0, 1, -171996, -174.2, 92025, 8.9},
    {-2, 0, 0, 2, 2, -13187, -1.6, 5736, -3.1},
    {0, 0, 0, 2, 2, -2274, -0.2, 977, -0.5},
    {0, 0, 0, 0, 2, 2062, 0.2, -895, 0.5},
    {0, 1, 0, 0, 0, 1426, -3.4, 54, -0.1},
    {0, 0, 1, 0, 0, 712, 0.1, -7, 0},
    {-2, 1, 0, 2, 2, -517, 1.2, 224, -0.6},
    {0, 0, 0, 2, 1, -386, -0.4, 200, 0},
    {0, 0, 1, 2, 2, -301, 0, 129, -0.1},
    {-2, -1, 0, 2, 2, 217, -0.5, -95, 0.3},
    {-2, 0, 1, 0, 0, -158, 0, 0, 0},
    {-2, 0, 0, 2, 1, 129, 0.1, -70, 0},
    {0, 0, -1, 2, 2, 123, 0, -53, 0},
    {2, 0, 0, 0, 0, 63, 0, 0, 0},
    {0, 0, 1, 0, 1, 63, 0.1, -33, 0},
    {2, 0, -1, 2, 2, -59, 0, 26, 0},
    {0, 0, -1, 0, 1, -58, -0.1, 32, 0},
    {0, 0, 1, 2, 1, -51, 0, 27, 0},
    {-2, 0, 2, 0, 0, 48, 0, 0, 0},
    {0, 0, -2, 2, 1, 46, 0, -24, 0},
    {2, 0, 0, 2, 2, -38, 0, 16, 0},
    {0, 0, 2, 2, 2, -31, 0, 13, 0},
    {0, 0, 2, 0, 0, 29, 0, 0, 0},
    {-2, 0, 1, 2, 2, 29, 0, -12, 0},
    {0, 0, 0, 2, 0, 26, 0, 0, 0},
    {-2, 0, 0, 2, 0, -22, 0, 0, 0},
    {0, 0, -1, 2, 1, 21, 0, -10, 0},
    {0, 2, 0, 0, 0, 17, -0.1, 0, 0},
    {2, 0, -1, 0, 1, 16, 0, -8, 0},
    {-2, 2, 0, 2, 2, -16, 0.1, 7, 0},
    {0, 1, 0, 0, 1, -15, 0, 9, 0},
    {-2, 0, 1, 0, 1, -13, 0, 7, 0},
    {0, -1, 0, 0, 1, -12, 0, 6, 0},
    {0, 0, 2, -2, 0, 11, 0, 0, 0},
    {2, 0, -1, 2, 1, -10, 0, 5, 0},
    {2, 0, 1, 2, 2, -8, 0, 3, 0},
    {0, 1, 0, 2, 2, 7, 0, -3, 0},
    {-2, 1, 1, 0, 0, -7, 0, 0, 0},
    {0, -1, 0, 2, 2, -7, 0, 3, 0},
    {2, 0, 0, 2, 1, -7, 0, 3, 0},
    {2, 0, 1, 0, 0, 6, 0, 0, 0},
    {-2, 0, 2, 2, 2, 6, 0, -3, 0},
    {-2, 0, 1, 2, 1, 6, 0, -3, 0},
    {2, 0, -2, 0, 1, -6, 0, 3, 0},
    {2, 0, 0, 0, 1, -6, 0, 3, 0},
    {0, -1, 1, 0, 0, 5, 0, 0, 0},
    {-2, -1, 0, 2, 1, -5, 0, 3, 0},
    {-2, 0, 0, 0, 1, -5, 0, 3, 0},
    {0, 0, 2, 2, 1, -5, 0, 3, 0},
    {-2, 0, 2, 0, 1, 4, 0, 0, 0},
    {-2, 1, 0, 2, 1, 4, 0, 0, 0},
    {0, 0, 1, -2, 0, 4, 0, 0, 0},
    {-1, 0, 1, 0, 0, -4, 0, 0, 0},
    {-2, 1, 0, 0, 0, -4, 0, 0, 0},
    {1, 0, 0, 0, 0, -4, 0, 0, 0},
    {0, 0, 1, 2, 0, 3, 0, 0, 0},
    {0, 0, -2, 2, 2, -3, 0, 0, 0},
    {-1, -1, 1, 0, 0, -3, 0, 0, 0},
    {0, 1, 1, 0, 0, -3, 0, 0, 0},
    {0, -1, 1, 2, 2, -3, 0, 0, 0},
    {2, -1, -1, 2, 2, -3, 0, 0, 0},
    {0, 0, 3, 2, 2, -3, 0, 0, 0},
    {2, -1, 0, 2, 2, -3, 0, 0, 0},
};
static_assert(std::size(table22A) == 63);

// The clock counts Terrestrial Time, so this is a Julian ephemeris day. moonAltitude needs the day
// in UTC for the earth's rotation and works it out separately.
double julianDay(DynamicalClock::time_point instant)
{
    return unixEpochJulianDay + double(instant.time_since_epoch().count()) / millisecondsPerDay;
}

DateTime dateTimeOfUtcMilliseconds(int64_t utcMilliseconds)
{
    // One millisecond is 10,000 ticks of the DateTime time point.
    return DateTime::fromTimePoint(DateTime::TimePoint(DateTime::Ticks(utcMilliseconds * 10'000)));
}

// Goes through toUtc so that the offset between Terrestrial Time and UTC is taken out again before
// the time is shown or compared.
DateTime dateTimeOfInstant(DynamicalClock::time_point instant)
{
    return dateTimeOfUtcMilliseconds(DynamicalClock::toUtc(instant).time_since_epoch().count());
}

DateTime dateTimeOfSeconds(int64_t seconds)
{
    return dateTimeOfUtcMilliseconds(seconds * 1000);
}

// The counterpart of dateTimeOfInstant: takes UTC seconds and adds the offset that Terrestrial
// Time is ahead.
DynamicalClock::time_point instantOfSeconds(int64_t seconds)
{
    return DynamicalClock::fromUtc(DynamicalClock::UtcTime(std::chrono::milliseconds(seconds * 1000)));
}

// Year, month and day of a DateTime's date in one word.
uint32_t packedDate(int year, int month, int day)
{
    // 5 March 2024 becomes 0x07E80305. A real date has a month and a day of at least 1 and so is
    // not 0, which lets the caches use 0 for "empty".
    return uint32_t(year) << 16 | uint32_t(month) << 8 | uint32_t(day);
}

// DateTime counts years from 2000 and months and days from 0, so year 24, month 2, day 4 packs to
// the same word as the QDate 2024-03-05.
uint32_t packedDate(const DateTime& value)
{
    return packedDate(2000 + value.year, value.month + 1, value.day + 1);
}

uint32_t packedDate(const QDate& date)
{
    return packedDate(date.year(), date.month(), date.day());
}

// Seconds since 1970 of a date's local midnight; -1 outside the DateTime range.
int64_t localMidnight(const QDate& date)
{
    // The year is stored as an 8-bit offset from 2000, so a year outside the range would wrap
    // around silently.
    if (!date.isValid() || date.year() < 2000 || date.year() > 2254)
        return -1;
    DateTime midnight;
    midnight.second = 0;
    midnight.minute = 0;
    midnight.hour = 0;
    // Qt numbers the days from Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and
    // leaves the others as they are.
    midnight.weekday = uint8_t(date.dayOfWeek() % 7);
    midnight.day = uint8_t(date.day() - 1);
    midnight.month = uint8_t(date.month() - 1);
    midnight.year = uint8_t(date.year() - 2000);
    return int64_t(toTimeT(midnight));
}

// One phase correction term set of Meeus' formulae for calculators.
double phaseJulianDay(double k, double phase)
{
    // k counts lunations from the start of 1900, its fraction being the phase, and t is the same
    // span in centuries at 1236.85 lunations each. The lines below first give the mean time of the
    // phase and then the arguments for its corrections.
    const double t = k / 1236.85;
    const double t2 = t * t;
    const double t3 = t2 * t;
    double jde = 2415020.75933 + 29.53058868 * k + 0.0001178 * t2 - 0.000000155 * t3
        + 0.00033 * sinDeg(166.56 + 132.87 * t - 0.009173 * t2);
    const double m = 359.2242 + 29.10535608 * k - 0.0000333 * t2 - 0.00000347 * t3;
    const double mp = 306.0253 + 385.81691806 * k + 0.0107306 * t2 + 0.00001236 * t3;
    const double f = 21.2964 + 390.67050646 * k - 0.0016528 * t2 - 0.00000239 * t3;
    // The phase is compared with a tolerance because it is a double. A value near none of the four
    // phases gets the mean time without corrections.
    const auto near = [phase](double value) { return std::abs(phase - value) < 0.01; };
    // New and full moon share one set of corrections, the two quarters another.
    if (near(0.0) || near(0.5)) {
        jde += (0.1734 - 0.000393 * t) * sinDeg(m) + 0.0021 * sinDeg(2 * m) - 0.4068 * sinDeg(mp)
            + 0.0161 * sinDeg(2 * mp) - 0.0004 * sinDeg(3 * mp) + 0.0104 * sinDeg(2 * f) - 0.0051 * sinDeg(m + mp)
            - 0.0074 * sinDeg(m - mp) + 0.0004 * sinDeg(2 * f + m) - 0.0004 * sinDeg(2 * f - m)
            - 0.0006 * sinDeg(2 * f + mp) + 0.0010 * sinDeg(2 * f - mp) + 0.0005 * sinDeg(m + 2 * mp);
    } else if (near(0.25) || near(0.75)) {
        jde += (0.1721 - 0.0004 * t) * sinDeg(m) + 0.0021 * sinDeg(2 * m) - 0.6280 * sinDeg(mp)
            + 0.0089 * sinDeg(2 * mp) - 0.0004 * sinDeg(3 * mp) + 0.0079 * sinDeg(2 * f) - 0.0119 * sinDeg(m + mp)
            - 0.0047 * sinDeg(m - mp) + 0.0003 * sinDeg(2 * f + m) - 0.0004 * sinDeg(2 * f - m)
            - 0.0006 * sinDeg(2 * f + mp) + 0.0021 * sinDeg(2 * f - mp) + 0.0003 * sinDeg(m + 2 * mp)
            + 0.0004 * sinDeg(m - 2 * mp) - 0.0003 * sinDeg(2 * m + mp);
        // The quarters differ in one last correction, which has the opposite sign for the first
        // and the third.
        if (phase < 0.5)
            jde += 0.0028 - 0.0004 * cosDeg(m) + 0.0003 * cosDeg(mp);
        else
            jde += -0.0028 + 0.0004 * cosDeg(m) - 0.0003 * cosDeg(mp);
    }
    return jde;
}

// Takes a month counted from 0, as std::tm does. January 2000 gives 100 * 12.3685 = 1236.85, so
// lunation 1236; rounding down starts a search in the lunation already running at the beginning of
// the month, and stays correct for years before 1900.
int64_t lunationOf(int year, int month)
{
    return int64_t(std::floor((year - 1900 + month / 12.0) * 12.3685));
}

// Both caches, each under its own mutex: scripts and triggers read them from engine
// threads while the schedule refreshes them.
struct PhaseCache
{
    // Guards the members below, which belong together: the times are meaningful just for the date
    // and midnight stored with them.
    std::mutex mutex;
    // For the day before the middle date, the middle date and the day after: the next time of each
    // phase after that day's local midnight, indexed by phase. Neighbouring days usually hold the
    // same times.
    std::array<std::array<DateTime, 4>, 3> days{};
    uint32_t middleDate = 0;
    // Local midnight of day 0: the cache answers no query from before it.
    int64_t firstDayStart = 0;
};

struct RiseSetCache
{
    std::mutex mutex;
    std::array<std::map<int, DateTime>, 3> days;
    // Kept under the same mutex as the times, so that a reader cannot pair times with a site they
    // were not computed for.
    LunarSite site;
    // 0 marks the cache as empty, and lookups then ignore the other members.
    uint32_t middleDate = 0;
    int64_t firstDayStart = 0;
};

// Never destroyed: a refresh may still run on a pool thread while the process exits.
PhaseCache& phaseCache()
{
    static PhaseCache* cache = new PhaseCache;
    return *cache;
}

RiseSetCache& riseSetCache()
{
    static RiseSetCache* cache = new RiseSetCache;
    return *cache;
}

// Step 3 of a lookup: the first of the three cached times after the query, provided the
// query lies within the cached days. Nothing on a miss.
std::optional<DateTime> cachedFollowing(const std::array<DateTime, 3>& entries, const DateTime& query,
                                        int64_t querySeconds, int64_t firstDayStart, int64_t period)
{
    if (querySeconds < firstDayStart)
        return std::nullopt;
    // Stands in for the event before the first entry. As it lies before the query, any query
    // earlier than the first entry gets that entry.
    DateTime lower = DateTime::fromTime(std::time_t(querySeconds - period));
    for (const DateTime& entry : entries) {
        // Both comparisons are strict, so a query that falls exactly on an entry matches no
        // interval and is computed afresh. Example: with rises at 18:00 on three successive days,
        // a query at 20:00 on the second day falls between the second and third entries and gets
        // the third.
        if (lower < query && query < entry)
            return entry.isValid() ? std::optional<DateTime>(entry) : std::nullopt;
        lower = entry;
    }
    return std::nullopt;
}

} // namespace lunar_events_detail

using namespace lunar_events_detail;

double altitudeRefraction(double altitude)
{
    // Below 3° under the horizon the formula runs away (its tangent passes zero near
    // -5.11°) while the moon is down anyway.
    if (altitude <= -3.0)
        return 0.0;
    return 1.02 / std::tan((altitude + 10.3 / (altitude + 5.11)) * degrees) / 3600.0;
}

// Returns nothing unless both coordinates have a sign set, so that an unconfigured location is not
// taken for a place on the equator or the prime meridian.
std::optional<LunarSite> lunarSiteOf(const LocationData& location)
{
    if (location.latitude.negative == LocationData::UNSET_SIGN || location.longitude.negative == LocationData::UNSET_SIGN)
        return std::nullopt;
    // 48 degrees, 30 minutes and 36 seconds give 48 + 0.5 + 0.01 = 48.51.
    const auto value = [](const GeoCoord& c) { return c.degrees + c.minutes / 60.0 + c.seconds / 3600.0; };
    LunarSite site;
    site.latitude = location.latitude.negative ? -value(location.latitude) : value(location.latitude);
    // Meeus counts longitudes positive to the west.
    site.longitude = location.longitude.negative ? value(location.longitude) : -value(location.longitude);
    return site;
}

// The month counts from 0. The phase is passed twice: added to the lunation it moves the mean
// time, and by itself it selects the corrections.
double moonPhaseJulianDay(int year, int month, double phase)
{
    return phaseJulianDay(double(lunationOf(year, month)) + phase, phase);
}

double moonPhaseJulianDayOfLunation(int64_t lunation, double phase)
{
    return phaseJulianDay(double(lunation) + phase, phase);
}

// Finds for each of the four phases its first time strictly after the query, which is the present
// moment if none is given. Lunations and the phases within them are visited in time order, so the
// first hit for a phase is its next one.
MoonPhaseTimes nextMoonPhases(std::optional<DateTime> when)
{
    MoonPhaseTimes result;
    const int64_t t = when ? int64_t(toTimeT(*when)) : int64_t(std::time(nullptr));
    const std::time_t queryTime = std::time_t(t);
    std::tm utc{};
    if (!gmtime_r(&queryTime, &utc))
        return result;
    // Walk lunation by lunation: stepping month by month would skip the lunation that
    // falls between two month starts about once in three years.
    std::array<bool, 4> found{};
    int count = 0;
    for (int64_t lunation = lunationOf(utc.tm_year + 1900, utc.tm_mon); count < 4; ++lunation) {
        // A backstop of 24 further lunations. The four phases normally turn up within the first
        // few.
        if (lunation > lunationOf(utc.tm_year + 1900, utc.tm_mon) + 24)
            break;
        bool stop = false;
        for (int phase = 0; phase < 4 && count < 4; ++phase) {
            const double jde = moonPhaseJulianDayOfLunation(lunation, phase * 0.25);
            // Days since 1970 become seconds; the cast drops the fraction.
            const int64_t time = int64_t((jde - unixEpochJulianDay) * 86400.0);
            // -1 is the usual error value of a time_t, so it ends the search instead of being
            // taken for a time.
            if (time == -1) {
                stop = true;
                break;
            }
            if (time > t && !found[std::size_t(phase)]) {
                found[std::size_t(phase)] = true;
                result.next[std::size_t(phase)] = dateTimeOfSeconds(time);
                // Set on the first hit alone. Because of the visiting order this is the phase that
                // comes next: a query shortly after a first quarter finds the full moon first and
                // the next first quarter last.
                if (result.firstPhase < 0)
                    result.firstPhase = phase;
                ++count;
            }
        }
        if (stop)
            break;
    }
    result.query = dateTimeOfSeconds(t);
    return result;
}

// Takes Julian centuries since 2000 and returns the nutation in longitude and in obliquity, both
// in arcseconds. The short form has four terms for each, the long form sums the 63 rows of the
// table.
std::pair<double, double> nutation(double t, bool shortNutation)
{
    const double omega = 125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0;
    if (shortNutation) {
        const double l = 280.4665 + 36000.7698 * t;
        const double lp = 218.3165 + 481267.8813 * t;
        const double psi = -17.20 * sinDeg(omega) - 1.32 * sinDeg(2 * l) - 0.23 * sinDeg(2 * lp) + 0.21 * sinDeg(2 * omega);
        const double eps = 9.20 * cosDeg(omega) + 0.57 * cosDeg(2 * l) + 0.10 * cosDeg(2 * lp) - 0.09 * cosDeg(2 * omega);
        return {psi, eps};
    }
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double d = 297.85036 + 445267.111480 * t - 0.0019142 * t2 + t3 / 189474.0;
    const double m = 357.52772 + 35999.050340 * t - 0.0001603 * t2 - t3 / 300000.0;
    const double mp = 134.96298 + 477198.867398 * t + 0.0086972 * t2 + t3 / 56250.0;
    const double f = 93.27191 + 483202.017538 * t - 0.0036825 * t2 + t3 / 327270.0;
    double psi = 0.0;
    double eps = 0.0;
    for (const NutationTerm& term : table22A) {
        const double argument = term.d * d + term.m * m + term.mp * mp + term.f * f + term.omega * omega;
        psi += (term.psi + term.psiT * t) * sinDeg(argument);
        eps += (term.eps + term.epsT * t) * cosDeg(argument);
    }
    // The table is in units of 0.0001″.
    return {psi * 0.0001, eps * 0.0001};
}

// Returns the moon's position as seen from the centre of the earth, in degrees and kilometres.
// moonAltitude makes the correction for an observer on the surface.
MoonPosition moonPosition(DynamicalClock::time_point instant, bool shortNutation)
{
    const double t = (julianDay(instant) - j2000JulianDay) / 36525.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    // Mean longitude, then the arguments D, M, M' and F that the tables multiply. They grow by up
    // to about 483,000° a century, so they are reduced to one turn first.
    const double lp = reduceDegrees(218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0);
    const double d = reduceDegrees(297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0);
    const double m = reduceDegrees(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0);
    const double mp = reduceDegrees(134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0);
    const double f = reduceDegrees(93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0);
    const double a1 = reduceDegrees(119.75 + 131.849 * t);
    const double a2 = reduceDegrees(53.09 + 479264.290 * t);
    const double a3 = reduceDegrees(313.45 + 481266.484 * t);
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
    // Terms containing the sun's anomaly M shrink with the eccentricity of the earth's orbit: by e
    // for a multiple of 1 or -1 and by e squared for 2 or -2.
    const auto eccentricity = [e](int multiple) { return multiple == 0 ? 1.0 : (std::abs(multiple) == 1 ? e : e * e); };

    double sumL = 0.0;
    double sumR = 0.0;
    for (const LongitudeDistanceTerm& term : table47A) {
        const double argument = term.d * d + term.m * m + term.mp * mp + term.f * f;
        const double factor = eccentricity(term.m);
        sumL += term.l * factor * sinDeg(argument);
        sumR += term.r * factor * cosDeg(argument);
    }
    double sumB = 0.0;
    for (const LatitudeTerm& term : table47B)
        sumB += term.b * eccentricity(term.m) * sinDeg(term.d * d + term.m * m + term.mp * mp + term.f * f);
    // Small additions that are not in the tables. They have the tables' unit and so must be added
    // before the sums are scaled.
    sumL += 3958 * sinDeg(a1) + 1962 * sinDeg(lp - f) + 318 * sinDeg(a2);
    sumB += -2235 * sinDeg(lp) + 382 * sinDeg(a3) + 175 * sinDeg(a1 - f) + 175 * sinDeg(a1 + f) + 127 * sinDeg(lp - mp)
        - 115 * sinDeg(lp + mp);

    const auto [deltaPsi, deltaEpsilon] = nutation(t, shortNutation);
    // The mean obliquity of the ecliptic plus its nutation, which arrives in arcseconds.
    const double epsilon =
        23.43929 - 0.0130041667 * t - 0.00000016389 * t2 + 0.00000050361 * t3 + deltaEpsilon / 3600.0;

    MoonPosition position;
    position.longitude = reduceDegrees(lp + sumL / 1'000'000.0 + deltaPsi / 3600.0);
    position.latitude = sumB / 1'000'000.0;
    // The mean distance plus a sum in metres.
    position.distance = 385000.56 + sumR / 1000.0;
    const double lambda = position.longitude * degrees;
    const double beta = position.latitude * degrees;
    const double eps = epsilon * degrees;
    // std::atan2 gives -180° to 180° and is brought to 0° to 360°. Using it instead of a plain
    // arctangent keeps the right quadrant.
    position.rightAscension = reduceDegrees(
        std::atan2(std::sin(lambda) * std::cos(eps) - std::tan(beta) * std::sin(eps), std::cos(lambda)) / degrees);
    position.declination =
        std::asin(std::sin(beta) * std::cos(eps) + std::cos(beta) * std::sin(eps) * std::sin(lambda)) / degrees;
    return position;
}

double moonAltitude(DynamicalClock::time_point instant, const LunarSite& site, bool shortNutation)
{
    const MoonPosition position = moonPosition(instant, shortNutation);
    // Sidereal time follows the earth's rotation, so it is taken at the instant in UTC.
    const double utcMilliseconds = double(DynamicalClock::toUtc(instant).time_since_epoch().count());
    const double days = unixEpochJulianDay + utcMilliseconds / millisecondsPerDay - j2000JulianDay;
    const double t = days / 36525.0;
    const double theta0 =
        reduceDegrees(280.46061837 + 360.98564736629 * days + 0.000387933 * t * t - t * t * t / 38710000.0);
    // The site's longitude is positive to the west, which is why it is subtracted here. A
    // longitude with the everyday sign would shift the hour angle by twice its value.
    const double hourAngle = reduceDegrees(theta0 - site.longitude - position.rightAscension);
    const double h = std::asin(sinDeg(site.latitude) * sinDeg(position.declination)
                               + cosDeg(site.latitude) * cosDeg(position.declination) * cosDeg(hourAngle))
        / degrees;
    // How much lower the moon appears from the surface than from the earth's centre. At 385,000 km
    // it is 8.794 / 0.002574, about 3417″ or 0.95°, and it counts in full at the horizon, where
    // cos(h) is 1.
    const double parallax = 8.794 / (position.distance / 149'597'870.7) / 3600.0;
    return h + altitudeRefraction(h) - std::asin(cosDeg(h) * sinDeg(parallax)) / degrees;
}

// Finds the next rise and the next set after the instant. Each search may evaluate the altitude up
// to 60 * 1440 = 86,400 times, which is why the callers in this module keep it outside their locks
// and why the short nutation is used.
std::map<int, DateTime> calculateEventTimes(DynamicalClock::time_point instant, const LunarSite& site)
{
    const auto altitude = [&site](DynamicalClock::time_point at) { return moonAltitude(at, site, true); };
    // Steps while the condition holds; nothing when it still holds at the limit.
    const auto search = [&](std::optional<DynamicalClock::time_point> from,
                            bool whileBelow) -> std::optional<DynamicalClock::time_point> {
        if (!from)
            return std::nullopt;
        const DynamicalClock::time_point limit = *from + DynamicalClock::duration(searchLimit);
        for (DynamicalClock::time_point s = *from; s <= limit; s += DynamicalClock::duration(searchStep)) {
            const double a = altitude(s);
            // An altitude exactly at the threshold lets either search go on, so a crossing is
            // reported once the moon is clearly past it.
            if (whileBelow ? !(a <= horizonAltitude) : !(a >= horizonAltitude))
                return s;
        }
        return std::nullopt;
    };
    std::optional<DynamicalClock::time_point> rise;
    std::optional<DynamicalClock::time_point> set;
    // The state at the instant decides the order. With the moon down the rise comes first and the
    // set is sought from there; with the moon up it is the reverse. If the first search finds
    // nothing, the second has no start and both events stay at the default DateTime.
    if (altitude(instant) < horizonAltitude) {
        rise = search(instant, true);
        set = search(rise, false);
    } else {
        set = search(instant, false);
        rise = search(set, true);
    }
    std::map<int, DateTime> events;
    events[Moonrise] = rise ? dateTimeOfInstant(*rise) : DateTime{};
    events[Moonset] = set ? dateTimeOfInstant(*set) : DateTime{};
    return events;
}

std::map<int, DateTime> calculateEventTimes(DynamicalClock::time_point instant)
{
    // lunarSite copies the site under the lock and releases it before the long search begins.
    return calculateEventTimes(instant, lunarSite());
}

DateTime moonPhaseTime(int kind, const DateTime& when)
{
    // The kind doubles as the index into the cached phases, so it has to be checked before any
    // access.
    if (kind < NewMoon || kind > ThirdQuarter || !when.isValid())
        return DateTime{};
    const std::size_t index = std::size_t(kind);
    const int64_t querySeconds = int64_t(toTimeT(when));
    PhaseCache& cache = phaseCache();
    {
        std::lock_guard lock(cache.mutex);
        // A query on the middle date gets the entry counted from that day's midnight, whatever its
        // time of day, so the answer can lie earlier than the query. Queries on other dates get
        // the next phase after them.
        if (packedDate(when) == cache.middleDate) {
            if (cache.days[1][index].isValid())
                return cache.days[1][index];
        } else if (cache.middleDate != 0) {
            const std::array<DateTime, 3> entries = {cache.days[0][index], cache.days[1][index], cache.days[2][index]};
            if (auto hit = cachedFollowing(entries, when, querySeconds, cache.firstDayStart, synodicMonthSeconds))
                return *hit;
        }
    }
    // Reached on a miss, after the lock is released. The result is not stored; refreshLunarCaches
    // is what fills the cache.
    return nextMoonPhases(when).next[index];
}

DateTime moonRiseSetTime(int kind, const DateTime& when)
{
    if ((kind != Moonrise && kind != Moonset) || !when.isValid())
        return DateTime{};
    const int64_t querySeconds = int64_t(toTimeT(when));
    RiseSetCache& cache = riseSetCache();
    LunarSite site;
    {
        std::lock_guard lock(cache.mutex);
        // Copied in the same locked section as the lookup, so a miss is computed for the site the
        // cache held at that moment.
        site = cache.site;
        const auto entryOf = [&cache, kind](int day) {
            const auto found = cache.days[std::size_t(day)].find(kind);
            return found == cache.days[std::size_t(day)].end() ? DateTime{} : found->second;
        };
        // As with the phases, the middle date is answered with its own event, even one that has
        // already passed. A missing or invalid entry falls through to the calculation.
        if (packedDate(when) == cache.middleDate) {
            const DateTime entry = entryOf(1);
            if (entry.isValid())
                return entry;
        } else if (cache.middleDate != 0) {
            const std::array<DateTime, 3> entries = {entryOf(0), entryOf(1), entryOf(2)};
            if (auto hit = cachedFollowing(entries, when, querySeconds, cache.firstDayStart, daySeconds))
                return *hit;
        }
    }
    // Runs without the lock, so a long search does not hold up other threads.
    return calculateEventTimes(instantOfSeconds(querySeconds), site)[kind];
}

DateTime lunarEventTime(int kind, const DateTime& when)
{
    if (kind >= NewMoon && kind <= ThirdQuarter)
        return moonPhaseTime(kind, when);
    if (kind == Moonrise || kind == Moonset)
        return moonRiseSetTime(kind, when);
    return DateTime{};
}

// Returns the entries of the previous and the middle day as they are and computes nothing. With an
// empty cache both are default values.
std::pair<DateTime, DateTime> cachedLunarEventPair(int kind)
{
    if (kind >= NewMoon && kind <= ThirdQuarter) {
        PhaseCache& cache = phaseCache();
        std::lock_guard lock(cache.mutex);
        return {cache.days[0][std::size_t(kind)], cache.days[1][std::size_t(kind)]};
    }
    if (kind == Moonrise || kind == Moonset) {
        RiseSetCache& cache = riseSetCache();
        std::lock_guard lock(cache.mutex);
        const auto entryOf = [&cache, kind](int day) {
            const auto found = cache.days[std::size_t(day)].find(kind);
            return found == cache.days[std::size_t(day)].end() ? DateTime{} : found->second;
        };
        return {entryOf(0), entryOf(1)};
    }
    return {DateTime{}, DateTime{}};
}

void setLunarSite(const LunarSite& site)
{
    RiseSetCache& cache = riseSetCache();
    std::lock_guard lock(cache.mutex);
    // Setting the same site again keeps the computed times, so it costs no new search.
    if (cache.site == site)
        return;
    cache.site = site;
    cache.days = {};
    // Forces the next refresh to compute again. The phase cache is left alone, because phases do
    // not depend on the site.
    cache.middleDate = 0;
}

LunarSite lunarSite()
{
    RiseSetCache& cache = riseSetCache();
    std::lock_guard lock(cache.mutex);
    return cache.site;
}

// Brings both caches to the given day and returns whether it stored anything new. Each cache is
// checked under its lock, computed without it and stored under it again, so two threads refreshing
// at once may both compute, and the later one's equal result replaces the earlier.
bool refreshLunarCaches(const QDate& day)
{
    const int64_t starts[3] = {localMidnight(day.addDays(-1)), localMidnight(day), localMidnight(day.addDays(1))};
    // The neighbouring days must be representable too, so the first and last day of the supported
    // range are refused.
    if (starts[0] < 0 || starts[2] < 0)
        return false;
    const uint32_t middle = packedDate(day);
    bool computed = false;

    PhaseCache& phases = phaseCache();
    bool phasesCurrent;
    {
        std::lock_guard lock(phases.mutex);
        phasesCurrent = phases.middleDate == middle;
    }
    if (!phasesCurrent) {
        std::array<std::array<DateTime, 4>, 3> days{};
        for (std::size_t i = 0; i < 3; ++i)
            days[i] = nextMoonPhases(DateTime::fromTime(std::time_t(starts[i]))).next;
        std::lock_guard lock(phases.mutex);
        phases.days = days;
        phases.middleDate = middle;
        phases.firstDayStart = starts[0];
        computed = true;
    }

    RiseSetCache& riseSet = riseSetCache();
    LunarSite site;
    {
        std::lock_guard lock(riseSet.mutex);
        // The rise and set times may be current while the phases were just renewed, hence computed
        // and not false.
        if (riseSet.middleDate == middle)
            return computed;
        site = riseSet.site;
    }
    std::array<std::map<int, DateTime>, 3> days;
    for (std::size_t i = 0; i < 3; ++i)
        days[i] = calculateEventTimes(instantOfSeconds(starts[i]), site);
    std::lock_guard lock(riseSet.mutex);
    // A site set meanwhile wins: these times belong to the old one.
    if (!(riseSet.site == site))
        return computed;
    riseSet.days = std::move(days);
    riseSet.middleDate = middle;
    riseSet.firstDayStart = starts[0];
    return true;
}

// Unlike setLunarSite it also resets the site to its default, so the site has to be set again
// before rise and set times are asked for. The two locks are taken one after the other and not
// together; another thread may briefly see the phases cleared and the rise and set times still
// there.
void clearLunarCaches()
{
    {
        PhaseCache& cache = phaseCache();
        std::lock_guard lock(cache.mutex);
        cache.days = {};
        cache.middleDate = 0;
        cache.firstDayStart = 0;
    }
    RiseSetCache& cache = riseSetCache();
    std::lock_guard lock(cache.mutex);
    cache.days = {};
    cache.site = LunarSite{};
    cache.middleDate = 0;
    cache.firstDayStart = 0;
}

} // namespace Astro
