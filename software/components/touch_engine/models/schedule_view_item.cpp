/*
 * Answers the view's questions about one day's item by reading the layout item it points to, with
 * neutral results when there is none.
 */
#include "models/schedule_view_item.h"

#include <QtCore/QCoreApplication>

namespace Touch {

EventId ScheduleViewItem::eventId() const
{
    return m_item && m_item->instance ? m_item->instance->eventId : -1;
}

QString ScheduleViewItem::timeRangeText(const QString& format) const
{
    if (!m_item)
        return {};
    const QString shown = format.isEmpty() ? QStringLiteral("h:mm") : format;
    const QDateTime start = m_item->instanceStart();
    const QString startText = start.time().toString(shown);
    // The end is worked out from the whole instance, not from this day's piece, and keeps just the
    // clock time: 22:00 plus four hours reads "Until 2:00" on the last day.
    const QString endText = start.addSecs(m_item->instanceDuration()).time().toString(shown);
    switch (kind()) {
    case ScheduleViewItemKind::TimeRange: return startText + QStringLiteral(" - ") + endText;
    case ScheduleViewItemKind::AllDay:
    case ScheduleViewItemKind::MiddleDay: return QCoreApplication::translate("ScheduleViewItem", "All day");
    case ScheduleViewItemKind::FirstDay: return QCoreApplication::translate("ScheduleViewItem", "From %1").arg(startText);
    case ScheduleViewItemKind::LastDay: return QCoreApplication::translate("ScheduleViewItem", "Until %1").arg(endText);
    }
    // Reached when the layout item's pieceKind matches no enumerator.
    return {};
}

} // namespace Touch
