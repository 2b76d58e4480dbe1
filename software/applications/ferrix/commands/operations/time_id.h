#pragma once

#include <cstdint>

#include <QtCore/QTime>

#include "event/scheduling_types.h"

namespace ZelvoOperations {

// A comparable start time of a tag: a time of day and an order byte that ranks starts at
// the same time of day. A fixed time has order 0; an astronomical time stands at the
// nominal time of its event (nautical dawn 05:00 … nautical dusk 19:00) moved by its
// offset, ranked 3 for nautical dawn down to -3 for nautical dusk, so that two starts
// that meet at the nominal time still come in the order of the sun.
class TimeId
{
public:
    static constexpr int8_t NO_ORDER = -128;

    TimeId() = default;
    explicit TimeId(const QTime& time);
    explicit TimeId(const Scheduling::AstroTime& time);

    const QTime& time() const { return m_time; }
    int8_t order() const { return m_order; }

    // Earlier time of day first; at the same time, the higher order first.
    bool operator<(const TimeId& other) const;
    bool operator==(const TimeId& other) const = default;

private:
    QTime m_time;
    int8_t m_order = 0;
};

} // namespace ZelvoOperations
