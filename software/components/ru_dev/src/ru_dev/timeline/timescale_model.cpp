/*
 * Keeps a visible time window inside a timeline and converts between its times and the pixels of a
 * widget. The range, end, scroll and zoom operations clamp their input and pass it to store(),
 * which emits scaleChanged only when the window changed. setLength writes the members itself,
 * because a new length is announced even if the window stays. The mapper holds its own copy of the
 * range, so it has to be given the window again after a change.
 */
#include "ru_dev/timeline/timescale_model.h"

#include <algorithm>
#include <cmath>

TimescaleModel::TimescaleModel(QObject* parent) : QObject(parent) {}

void TimescaleModel::setLength(int64_t ms)
{
    ms = std::max<int64_t>(ms, 0);
    if (ms == m_length)
        return;
    m_length = ms;
    m_start = std::min(m_start, m_length);
    m_end = std::min(m_end, m_length);
    emit scaleChanged(start(), end());
}

void TimescaleModel::store(int64_t start, int64_t end)
{
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    emit scaleChanged(this->start(), this->end());
}

void TimescaleModel::setRange(int64_t start, int64_t end)
{
    int64_t s = std::min(start, end);
    // The cap comes before the floor, so a timeline shorter than the minimum span starts at 0.
    // With a length of 10000, setRange(9500, 9800) gives 9000 to 10000.
    s = std::min(s, m_length - m_minimumSpan);
    s = std::max<int64_t>(s, 0);
    const int64_t e = std::max(s + m_minimumSpan, std::min(end, m_length));
    store(s, e);
}

void TimescaleModel::setStart(int64_t t)
{
    store(std::max<int64_t>(0, std::min(t, m_end - m_minimumSpan)), m_end);
}

void TimescaleModel::setEnd(int64_t t)
{
    store(m_start, std::max(m_start + m_minimumSpan, std::min(t, m_length)));
}

void TimescaleModel::scrollTo(int64_t t)
{
    const int64_t span = m_end - m_start;
    const int64_t s = std::max<int64_t>(0, std::min(t, m_length - span));
    if (s != m_start)
        store(s, s + span);
}

void TimescaleModel::zoom(int64_t anchor, double steps)
{
    if (m_end - m_start <= m_minimumSpan && steps <= 0)
        return;
    const double p = double(std::max(m_start, std::min(anchor, m_end)));
    const double factor = std::pow(1.1, steps);
    // Both distances from the anchor grow by the same factor: 2000 to 6000 with the anchor at 3000
    // and one step becomes 1900 to 6300.
    const auto newEnd = int64_t((double(m_end) - p) * factor + p);
    const auto newStart = int64_t(p - (p - double(m_start)) * factor);
    int64_t s = std::min(newStart, m_length - m_minimumSpan);
    s = std::max<int64_t>(s, 0);
    const int64_t e = std::max(s + m_minimumSpan, std::min(newEnd, m_length));
    store(s, e);
}

bool TimePositionMapper::setTimeRange(int64_t start, int64_t end)
{
    if (start == m_start && end == m_end)
        return false;
    m_start = start;
    m_end = end;
    return true;
}

int TimePositionMapper::timeToPos(int64_t t) const
{
    const int64_t span = m_end - m_start;
    if (span <= 0)
        return m_left;
    // Half the divisor is added before the integer division: with 0 to 1000 ms on pixels 0 to 100,
    // 255 ms gives 26000 / 1000 = 26.
    return int(m_left + ((t - m_start) * (m_right - m_left) + span / 2) / span);
}

int64_t TimePositionMapper::posToTime(int px) const
{
    const int64_t width = m_right - m_left;
    if (width <= 0)
        return m_start;
    return m_start + ((m_end - m_start) * (px - m_left) + width / 2) / width;
}

double TimePositionMapper::pixelsPerMs() const
{
    return m_end == m_start ? 0.0 : double(m_right - m_left) / double(m_end - m_start);
}

int TimePositionMapper::clampPixel(int px) const
{
    return px > m_right ? m_right : px < m_left ? m_left : px;
}

int64_t TimePositionMapper::clampTime(int64_t t) const
{
    return t > m_end ? m_end : t < m_start ? m_start : t;
}
