#pragma once

#include <cstdint>

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "model/view_item.h"
#include "stations/touch_types.h"

namespace Touch {

// Which part of its instance a day's item shows. The values are the piece kinds of the
// layout item, which carries the kind.
enum class ScheduleViewItemKind : uint8_t
{
    TimeRange = 0,
    AllDay = 1,
    FirstDay = 2,
    MiddleDay = 3,
    LastDay = 4,
};

// One item of one day of the schedule view: the layout item that places it (owned by the
// items layout, holding its own copy of the instance) and how the event is shown.
class ScheduleViewItem
{
public:
    ScheduleViewItem() = default;
    ScheduleViewItem(const Scheduling::Views::Item* item, QString name, QColor colour, bool showRecurrence)
        : m_item(item), m_name(std::move(name)), m_colour(colour), m_showRecurrence(showRecurrence)
    {
    }

    QString name() const { return m_name; }
    // An empty format means "h:mm".
    QString timeRangeText(const QString& format) const;
    QColor colour() const { return m_colour; }
    bool showRecurrence() const { return m_showRecurrence; }
    ScheduleViewItemKind kind() const { return ScheduleViewItemKind(m_item ? m_item->pieceKind : 0); }
    EventId eventId() const;
    int startPoint() const { return m_item ? m_item->y : 0; }
    int endPoint() const { return m_item ? m_item->y + m_item->length : 0; }
    int overlapPosition() const { return m_item ? m_item->lane : 0; }
    QDate instanceStartDate() const { return m_item ? m_item->instanceStart().date() : QDate(); }
    const Scheduling::Views::Item* layoutItem() const { return m_item; }

private:
    const Scheduling::Views::Item* m_item = nullptr;
    QString m_name;
    QColor m_colour;
    bool m_showRecurrence = false;
};

} // namespace Touch
