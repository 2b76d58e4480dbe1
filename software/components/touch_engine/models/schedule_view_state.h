#pragma once

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "stations/touch_types.h"

namespace Touch {

// What the user looks at on the schedule page: the selected date, the shown range of
// days, the selected instance and which spaces and tag sets the view shows.
class ScheduleViewState : public QObject
{
    Q_OBJECT

public:
    static constexpr int expandStep = 7;
    static constexpr int initialLength = 7;
    static constexpr int maximumLength = 30;

    explicit ScheduleViewState(QObject* parent = nullptr);

    QDate selectedDate() const { return m_selectedDate; }
    QDate rangeStart() const { return m_rangeStart; }
    QDate rangeEnd() const { return m_rangeEnd; }
    EventId selectedEventId() const { return m_selectedEventId; }
    QDate selectedInstanceDate() const { return m_selectedInstanceDate; }

    void setSelectedDate(const QDate& date);
    // 0 forward, 1 backward.
    void expandDateRange(int direction);
    void selectInstance(EventId eventId, const QDate& date);
    void clearSelection() { selectInstance(-1, QDate()); }
    bool hasSelection() const { return m_selectedEventId != -1 && m_selectedInstanceDate.isValid(); }

    // Ids beyond the filter are hidden and cannot be shown until the filter grows.
    void setSpaceVisible(uint spaceId, bool visible);
    void setTagSetVisible(uint tagSetId, bool visible);
    bool isSpaceVisible(uint spaceId) const;
    bool isTagSetVisible(uint tagSetId) const;
    void resizeSpaceFilter(uint largestId);
    void resizeTagSetFilter(uint largestId);
    void showAllSpaces();
    void showAllTagSets();
    const boost::dynamic_bitset<>& spaceFilter() const { return m_spaceFilter; }
    const boost::dynamic_bitset<>& tagSetFilter() const { return m_tagSetFilter; }

    void reset();

signals:
    void selectedDateChanged(QDate date);
    void viewDateRangeChanged(QDate start, QDate end);
    void instanceSelectionChanged(Touch::EventId id, QDate date);
    void eventFiltersChanged();

private:
    void setVisible(boost::dynamic_bitset<>& filter, uint id, bool visible);
    void showAll(boost::dynamic_bitset<>& filter);

    QDate m_selectedDate;
    QDate m_rangeStart;
    QDate m_rangeEnd;
    EventId m_selectedEventId = -1;
    QDate m_selectedInstanceDate;
    boost::dynamic_bitset<> m_spaceFilter;
    boost::dynamic_bitset<> m_tagSetFilter;
};

} // namespace Touch
