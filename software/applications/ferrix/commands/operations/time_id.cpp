/*
 * Turns fixed and astronomical start times into comparable values, using a table of nominal times
 * in place of the real sun times of a place or date.
 */
#include "commands/operations/time_id.h"

#include <array>

namespace ZelvoOperations {

namespace {

struct NominalTime
{
    int hour;
    int minute;
    int8_t order;
};

// By AstroType: nautical dawn, civil dawn, sunrise, sunset, civil dusk, nautical dusk.
constexpr std::array<NominalTime, 6> NOMINAL_TIMES = {
    {{5, 0, 3}, {5, 30, 2}, {6, 0, 1}, {18, 0, -1}, {18, 30, -2}, {19, 0, -3}}};

} // namespace

TimeId::TimeId(const QTime& time) : m_time(time) {}

TimeId::TimeId(const Scheduling::AstroTime& time)
{
    const auto index = size_t(time.type);
    // An unknown type becomes midnight with the lowest order, so it sorts after other starts at
    // 00:00.
    if (index >= NOMINAL_TIMES.size()) {
        m_time = QTime(0, 0);
        m_order = NO_ORDER;
        return;
    }
    const NominalTime& nominal = NOMINAL_TIMES[index];
    // The offset counts in seconds and wraps at midnight: civil dawn plus 1800 gives 06:00 with
    // order 2, which still sorts before sunrise with order 1.
    m_time = QTime(nominal.hour, nominal.minute).addSecs(int(time.offset));
    m_order = nominal.order;
}

bool TimeId::operator<(const TimeId& other) const
{
    if (m_time != other.m_time)
        return m_time < other.m_time;
    return other.m_order < m_order;
}

} // namespace ZelvoOperations
