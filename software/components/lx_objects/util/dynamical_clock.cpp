#include "util/dynamical_clock.h"

#include <algorithm>

#include <QtCore/QFile>

namespace Astro::TimeTypes {

namespace dynamical_clock_detail {

// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
constexpr int64_t ntpToUnixSeconds = 2'208'988'800;
// TT − TAI.
constexpr int64_t ttMinusTaiMilliseconds = 32'184;
// TAI − UTC before the first leap second.
constexpr int32_t initialTaiMinusUtc = 10;

// NTP timestamp and TAI − UTC, as the IERS list gives them.
constexpr LeapSecondTable::Entry builtInNtpEntries[] = {
    {2272060800, 10}, {2287785600, 11}, {2303683200, 12}, {2335219200, 13}, {2366755200, 14}, {2398291200, 15},
    {2429913600, 16}, {2461449600, 17}, {2492985600, 18}, {2524521600, 19}, {2571782400, 20}, {2603318400, 21},
    {2634854400, 22}, {2698012800, 23}, {2776982400, 24}, {2840140800, 25}, {2871676800, 26}, {2918937600, 27},
    {2950473600, 28}, {2982009600, 29}, {3029443200, 30}, {3076704000, 31}, {3124137600, 32}, {3345062400, 33},
    {3439756800, 34}, {3550089600, 35}, {3644697600, 36}, {3692217600, 37},
};

// A data line: two whole numbers, then an optional comment. Anything else is ignored.
bool parseLine(const QByteArray& raw, LeapSecondTable::Entry& entry)
{
    QByteArray line = raw;
    const int comment = line.indexOf('#');
    if (comment >= 0)
        line.truncate(comment);
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() != 2)
        return false;
    bool ntpOk = false;
    bool offsetOk = false;
    const qint64 ntp = fields[0].toLongLong(&ntpOk);
    const int offset = fields[1].toInt(&offsetOk);
    // TAI − UTC has only grown since 10 s in 1972; a value far off is a damaged line.
    if (!ntpOk || !offsetOk || ntp <= ntpToUnixSeconds || offset < 0 || offset > 1000)
        return false;
    entry.utcSeconds = ntp - ntpToUnixSeconds;
    entry.taiMinusUtc = offset;
    return true;
}

} // namespace dynamical_clock_detail

LeapSecondTable LeapSecondTable::builtIn()
{
    LeapSecondTable table;
    table.m_source = Source::BuiltIn;
    for (const Entry& entry : dynamical_clock_detail::builtInNtpEntries)
        table.m_entries.push_back({entry.utcSeconds - dynamical_clock_detail::ntpToUnixSeconds, entry.taiMinusUtc});
    return table;
}

LeapSecondTable LeapSecondTable::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return builtIn();
    LeapSecondTable table;
    table.m_source = Source::File;
    // The list is short; a file far larger than any real list is not one.
    while (!file.atEnd() && table.m_entries.size() < 10000) {
        Entry entry;
        if (dynamical_clock_detail::parseLine(file.readLine(4096), entry))
            table.m_entries.push_back(entry);
    }
    if (table.m_entries.empty())
        return builtIn();
    std::stable_sort(table.m_entries.begin(), table.m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.utcSeconds < b.utcSeconds; });
    return table;
}

const LeapSecondTable& LeapSecondTable::system()
{
    // Never destroyed: pool threads read it, and one may still run while the exit handlers
    // destroy the function statics.
    static const LeapSecondTable* table = new LeapSecondTable(fromFile(QString::fromLatin1(systemListPath)));
    return *table;
}

int32_t LeapSecondTable::taiMinusUtc(int64_t utcMilliseconds) const
{
    const int64_t seconds = utcMilliseconds >= 0 ? utcMilliseconds / 1000 : -((-utcMilliseconds + 999) / 1000);
    const auto after = std::upper_bound(m_entries.begin(), m_entries.end(), seconds,
                                        [](int64_t value, const Entry& entry) { return value < entry.utcSeconds; });
    if (after == m_entries.begin())
        return dynamical_clock_detail::initialTaiMinusUtc;
    return std::prev(after)->taiMinusUtc;
}

int64_t DynamicalClock::offsetAt(UtcTime utc, const LeapSecondTable& table)
{
    return dynamical_clock_detail::ttMinusTaiMilliseconds
        + 1000 * int64_t(table.taiMinusUtc(utc.time_since_epoch().count()));
}

DynamicalClock::time_point DynamicalClock::fromUtc(UtcTime utc, const LeapSecondTable& table)
{
    return time_point(utc.time_since_epoch() + duration(offsetAt(utc, table)));
}

DynamicalClock::UtcTime DynamicalClock::toUtc(time_point tt, const LeapSecondTable& table)
{
    // The offset depends on the UTC instant sought: start from the TT reading and
    // correct once; the offset only steps by whole seconds at an insertion.
    const UtcTime guess(tt.time_since_epoch() - duration(offsetAt(UtcTime(tt.time_since_epoch()), table)));
    return UtcTime(tt.time_since_epoch() - duration(offsetAt(guess, table)));
}

DynamicalClock::time_point DynamicalClock::now()
{
    return fromUtc(std::chrono::time_point_cast<duration>(std::chrono::system_clock::now()));
}

} // namespace Astro::TimeTypes
