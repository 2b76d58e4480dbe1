/*
 * Keeps one time per source type in a sorted vector whose front entry is the time shown. Setting
 * or clearing a type behind the front changes the stored entries silently, and signals go out when
 * the front entry changes.
 */
#include "ru_dev/timeline/time_cursor.h"

#include <algorithm>

TimeCursor::TimeCursor(QObject* parent) : QObject(parent) {}

std::optional<std::chrono::milliseconds> TimeCursor::time() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front().time;
}

std::optional<TimeCursor::TimeType> TimeCursor::timeType() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front().type;
}

void TimeCursor::announceFirst()
{
    // The type goes out before the time, so a slot on timeChanged already knows the source. Both
    // are empty once the last entry is gone.
    emit timeTypeChanged(timeType());
    emit timeChanged(time());
}

void TimeCursor::setTime(std::chrono::milliseconds time, TimeType type)
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), type,
                                     [](const Entry& entry, TimeType wanted) { return entry.type < wanted; });
    if (it == m_entries.end() || it->type != type) {
        // The position is tested before the insert, which may invalidate the iterator. If
        // SelectedTime holds 500 ms, setting PointerTime to 200 ms inserts at the front and
        // announces 200, and clearing it announces 500 again.
        const bool first = it == m_entries.begin();
        m_entries.insert(it, Entry{time, type});
        if (first)
            announceFirst();
        return;
    }
    if (it->time == time)
        return;
    // The type stays the same here, so timeChanged alone is enough.
    it->time = time;
    if (it == m_entries.begin())
        emit timeChanged(time);
}

void TimeCursor::clearTime(TimeType type)
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [type](const Entry& entry) { return entry.type == type; });
    if (it == m_entries.end())
        return;
    const bool first = it == m_entries.begin();
    m_entries.erase(it);
    if (first)
        announceFirst();
}

void TimeCursor::clear()
{
    if (m_entries.empty())
        return;
    m_entries.clear();
    announceFirst();
}
