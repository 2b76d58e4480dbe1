#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QtCore/QString>

namespace Astro::TimeTypes {

// The leap seconds inserted into UTC: from each listed instant on, TAI − UTC has the
// listed whole number of seconds (10 before the first insertion, in 1972).
class LeapSecondTable
{
public:
    struct Entry
    {
        int64_t utcSeconds = 0; // seconds since 1970-01-01 00:00:00 UTC
        int32_t taiMinusUtc = 0;
    };

    enum class Source
    {
        File,
        BuiltIn,
    };

    // The list the time-zone database installs ("leap-seconds.list", in the IERS and
    // NTP form: lines of an NTP timestamp and TAI − UTC, with '#' comments).
    static constexpr const char* systemListPath = "/usr/share/zoneinfo/leap-seconds.list";

    // The table of a list file. A file that is missing, unreadable or holds no usable
    // line gives the built-in table, so the conversion never goes without leap seconds.
    static LeapSecondTable fromFile(const QString& path);
    // The insertions up to 1 January 2017, the last one announced when this program was
    // written; a newer list file supersedes it.
    static LeapSecondTable builtIn();
    // The table of the system's list, read once on first use.
    static const LeapSecondTable& system();

    // TAI − UTC in whole seconds at a UTC instant.
    int32_t taiMinusUtc(int64_t utcMilliseconds) const;

    Source source() const { return m_source; }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    Source m_source = Source::BuiltIn;
};

// Terrestrial Time, counted in milliseconds from the instant at which the TT clock read
// 1970-01-01 00:00:00. TT − UTC = 32.184 s + TAI − UTC.
struct DynamicalClock
{
    using rep = int64_t;
    using period = std::milli;
    using duration = std::chrono::milliseconds;
    using time_point = std::chrono::time_point<DynamicalClock, duration>;
    static constexpr bool is_steady = false;

    // UTC as the system clock counts it: milliseconds since 1970 without leap seconds.
    using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

    static time_point now();
    static time_point fromUtc(UtcTime utc, const LeapSecondTable& table = LeapSecondTable::system());
    static UtcTime toUtc(time_point tt, const LeapSecondTable& table = LeapSecondTable::system());
    // TT − UTC in milliseconds at a UTC instant.
    static int64_t offsetAt(UtcTime utc, const LeapSecondTable& table = LeapSecondTable::system());
};

} // namespace Astro::TimeTypes
