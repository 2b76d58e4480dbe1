/*
 * Holds the page's selection, date range and filters, and signals changes to whoever draws or
 * loads the schedule. The filters are bit sets indexed by id, which must be resized before an id
 * can be shown.
 */
#include "models/schedule_view_state.h"

namespace Touch {

ScheduleViewState::ScheduleViewState(QObject* parent) : QObject(parent)
{
    m_selectedDate = QDate::currentDate();
    m_rangeStart = m_selectedDate;
    m_rangeEnd = m_selectedDate.addDays(initialLength);
    emit instanceSelectionChanged(-1, QDate());
}

// Also undoes any expansion: the range becomes the 7 days from the new date. Both signals wait
// until all three dates are set, so handlers read a consistent state.
void ScheduleViewState::setSelectedDate(const QDate& date)
{
    if (date == m_selectedDate)
        return;
    m_selectedDate = date;
    m_rangeStart = date;
    m_rangeEnd = date.addDays(initialLength);
    emit selectedDateChanged(date);
    emit viewDateRangeChanged(m_rangeStart, m_rangeEnd);
}

void ScheduleViewState::expandDateRange(int direction)
{
    const qint64 before = m_rangeStart.daysTo(m_rangeEnd);
    if (direction == 0) {
        m_rangeEnd = m_rangeEnd.addDays(expandStep);
        // At the maximum length the far end gives way: a range of 28 days grows to 35 at its end,
        // then its start moves up 5 days to leave 30.
        if (m_rangeStart.daysTo(m_rangeEnd) > maximumLength)
            m_rangeStart = m_rangeEnd.addDays(-maximumLength);
    } else if (direction == 1) {
        m_rangeStart = m_rangeStart.addDays(-expandStep);
        if (m_rangeStart.daysTo(m_rangeEnd) > maximumLength)
            m_rangeEnd = m_rangeStart.addDays(maximumLength);
    } else {
        return;
    }
    if (m_rangeStart.daysTo(m_rangeEnd) != before)
        emit viewDateRangeChanged(m_rangeStart, m_rangeEnd);
}

void ScheduleViewState::selectInstance(EventId eventId, const QDate& date)
{
    if (eventId == m_selectedEventId && date == m_selectedInstanceDate)
        return;
    // Stored before the signal, because a handler may read the selection back while it runs.
    m_selectedEventId = eventId;
    m_selectedInstanceDate = date;
    emit instanceSelectionChanged(eventId, date);
}

void ScheduleViewState::setVisible(boost::dynamic_bitset<>& filter, uint id, bool visible)
{
    // The size test must come first, as testing a bit beyond the size is not allowed.
    if (id >= filter.size() || filter.test(id) == visible)
        return;
    filter.set(id, visible);
    emit eventFiltersChanged();
}

void ScheduleViewState::setSpaceVisible(uint spaceId, bool visible)
{
    setVisible(m_spaceFilter, spaceId, visible);
}

void ScheduleViewState::setTagSetVisible(uint tagSetId, bool visible)
{
    setVisible(m_tagSetFilter, tagSetId, visible);
}

bool ScheduleViewState::isSpaceVisible(uint spaceId) const
{
    return spaceId < m_spaceFilter.size() && m_spaceFilter.test(spaceId);
}

bool ScheduleViewState::isTagSetVisible(uint tagSetId) const
{
    return tagSetId < m_tagSetFilter.size() && m_tagSetFilter.test(tagSetId);
}

void ScheduleViewState::resizeSpaceFilter(uint largestId)
{
    // An id is a bit position, so a largest id of 5 needs 6 bits. A largest id of -1, meaning
    // there are none, arrives as uint(-1) and leaves the filter alone.
    if (largestId != uint(-1))
        m_spaceFilter.resize(std::size_t(largestId) + 1, false);
}

void ScheduleViewState::resizeTagSetFilter(uint largestId)
{
    if (largestId != uint(-1))
        m_tagSetFilter.resize(std::size_t(largestId) + 1, false);
}

void ScheduleViewState::showAll(boost::dynamic_bitset<>& filter)
{
    // An empty filter counts as all set, so it causes no signal.
    if (filter.all())
        return;
    filter.set();
    emit eventFiltersChanged();
}

void ScheduleViewState::showAllSpaces()
{
    showAll(m_spaceFilter);
}

void ScheduleViewState::showAllTagSets()
{
    showAll(m_tagSetFilter);
}

// Empties the filters, which hides every id until they are resized and shown again. Dates and
// filters change without a signal; a dropped selection is announced.
void ScheduleViewState::reset()
{
    m_selectedDate = QDate::currentDate();
    m_spaceFilter.clear();
    m_tagSetFilter.clear();
    m_rangeStart = m_selectedDate;
    m_rangeEnd = m_selectedDate.addDays(initialLength);
    clearSelection();
}

} // namespace Touch
