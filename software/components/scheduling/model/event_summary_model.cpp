/*
 * Turns one event into four rows of text, read afresh from the subclass through its virtual
 * getters on every query, so nothing about the event is cached. The data method sends each role to
 * label or rowText, and rowText picks the text builder for the row. The builders share dateText
 * and joinList for their parts. Since only format changes are announced here, a subclass has to
 * emit dataChanged itself when its event changes.
 */
#include "model/event_summary_model.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

namespace Scheduling {

EventSummaryModel::EventSummaryModel(QObject* parent) : QAbstractListModel(parent) {}

int EventSummaryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : 4;
}

QString EventSummaryModel::label(int row)
{
    switch (row) {
    case 0: return schedulingTr("Task");
    case 1: return schedulingTr("Start");
    case 2: return schedulingTr("End");
    case 3: return schedulingTr("Recurrence");
    default: return {};
    }
}

QVariant EventSummaryModel::data(const QModelIndex& index, int role) const
{
    // The row count stays at 4 without an event; the rows then just have no data for any role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !hasEvent())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return label(row) + QStringLiteral(": ") + rowText(row);
    case PropertyRole: return QVariant::fromValue(propertyOf(index));
    case LabelRole: return label(row);
    case TextRole: return rowText(row);
    default: return {};
    }
}

void EventSummaryModel::setDateFormat(const QString& format)
{
    if (format == m_dateFormat)
        return;
    m_dateFormat = format;
    if (!hasEvent())
        return;
    // Row 3 contains a date only when the recurrence ends on one; otherwise the change stops at
    // the end row.
    const int last = recurrenceEnd().date().isValid() ? 3 : 2;
    emit dataChanged(index(1), index(last), {Qt::DisplayRole, TextRole});
}

void EventSummaryModel::setTimeFormat(const QString& format)
{
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    // Of the texts built here, only start and end can hold a time of day; a recurrence end is a
    // date.
    if (hasEvent())
        emit dataChanged(index(1), index(2), {Qt::DisplayRole, TextRole});
}

QString EventSummaryModel::rowText(int row) const
{
    switch (row) {
    case 0: return taskText();
    case 1: {
        const Extent e = extent();
        return e.startIsAstro() ? startText(e.getStartDate(), e.getStartAstroTime())
                                : timeText(e.getStartDate(), e.getStartTime());
    }
    case 2: {
        const Extent e = extent();
        // An end can be a length, a clock time, an astronomical time or wording supplied by the
        // subclass.
        switch (e.getEndType()) {
        case EventEndType::Duration: return durationText(e.getDuration());
        case EventEndType::DateAndTime: return timeText(e.getEndDate(), e.getEndTime());
        case EventEndType::AstronomicalEvent: return startText(e.getEndDate(), e.getEndAstroTime());
        case EventEndType::Auto: return automaticEndText();
        }
        return {};
    }
    case 3: return recurrenceText();
    default: return {};
    }
}

QString EventSummaryModel::dateText(const QDate& date) const
{
    if (!date.isValid())
        return {};
    // The system locale is asked, not the default one, so QLocale::setDefault does not change
    // these texts.
    if (m_dateFormat.isEmpty())
        return QLocale::system().toString(date, QLocale::ShortFormat);
    return date.toString(m_dateFormat);
}

QString EventSummaryModel::timeText(const QDate& date, const QTime& time) const
{
    // Either part may be missing: 07:05 without a date stays 07:05, and with neither the result is
    // empty.
    QString timePart;
    if (time.isValid())
        timePart = m_timeFormat.isEmpty() ? QLocale::system().toString(time, QLocale::ShortFormat)
                                          : time.toString(m_timeFormat);
    const QString datePart = dateText(date);
    if (timePart.isEmpty())
        return datePart;
    if (datePart.isEmpty())
        return timePart;
    return tr("%1 at %2").arg(datePart, timePart);
}

QString EventSummaryModel::startText(const QDate& date, const AstroTime& astro) const
{
    const QString name = astroTypeName(astro.type).toLower();
    // Division drops the seconds toward zero: an offset of -900 gives -15, while -30 gives 0 and
    // reads as exactly at the event.
    const int minutes = int(astro.offset / 60);
    const QString d = dateText(date);
    if (date.isValid()) {
        if (minutes == 0)
            return tr("%1 at %2").arg(d, name);
        if (minutes > 0)
            return tr("%1, %n minute(s) after %2", "", minutes).arg(d, name);
        // The word "before" carries the sign, so the count is passed as a positive number. tr
        // fills %n and leaves %1 and %2 for arg.
        return tr("%1, %n minute(s) before %2", "", -minutes).arg(d, name);
    }
    if (minutes == 0)
        return tr("At %1").arg(name);
    if (minutes > 0)
        return tr("%n minute(s) after %1", "", minutes).arg(name);
    return tr("%n minute(s) before %1", "", -minutes).arg(name);
}

QString EventSummaryModel::durationText(int64_t seconds)
{
    QStringList parts;
    // Each unit takes its share of what the larger one left: 90061 splits into 1 day, 1 hour, 1
    // minute and 1 second. Units that come to zero are left out.
    const int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    const int64_t hours = rest / 3600;
    rest %= 3600;
    const int64_t minutes = rest / 60;
    rest %= 60;
    if (days > 0)
        parts << tr("%n day(s)", "", int(days));
    if (hours > 0)
        parts << tr("%n hour(s)", "", int(hours));
    if (minutes > 0)
        parts << tr("%n minute(s)", "", int(minutes));
    if (rest > 0)
        parts << tr("%n second(s)", "", int(rest));
    return tr("After %1").arg(joinList(parts));
}

QString EventSummaryModel::joinList(const QStringList& list)
{
    if (list.isEmpty())
        return {};
    if (list.size() == 1)
        return list.front();
    // Commas join all but the last entry, so a, b, c becomes "a, b and c"; with two entries no
    // comma appears.
    const QString head = list.mid(0, list.size() - 1).join(QStringLiteral(", "));
    return tr("%1 and %2").arg(head, list.back());
}

QString EventSummaryModel::weekdaysText(DayFlags days)
{
    QStringList names;
    // Walking the bits upward fixes the order of the names whatever way the flags were combined.
    for (int bit = 0; bit < 8; ++bit)
        if (days & (1u << bit))
            names << dayNameOfFlag(DayFlags(1u << bit));
    return joinList(names);
}

QString EventSummaryModel::weekFlagsText(WeekFlags weeks)
{
    QStringList names;
    for (int bit = 0; bit < 8; ++bit)
        if (weeks & (1u << bit))
            names << weekFlagName(WeekFlags(1u << bit));
    return joinList(names);
}

QString EventSummaryModel::recurrenceEndText(const RecurrenceEnd& end) const
{
    switch (end.type()) {
    case RecurrenceEndType::Date: return dateText(end.date());
    case RecurrenceEndType::NumberOfTimes: return tr("%n recurrence(s)", "", end.count());
    case RecurrenceEndType::RecurForever: return {};
    }
    return {};
}

QString EventSummaryModel::recurrenceText() const
{
    const RecurrenceRule rule = recurrenceRule();
    // An invalid rule gives an empty text before its type or other fields are read.
    if (!rule.isValid())
        return {};
    if (rule.type() == RecurrenceType::Once)
        return tr("No recurrence");
    const RecurrenceEnd end = recurrenceEnd();
    const int endType = int(end.type());
    // A number above the known end types gives no text; without this check it would read as a rule
    // that never ends.
    if (endType > int(RecurrenceEndType::RecurForever))
        return {};
    const QString e = recurrenceEndText(end);
    const bool byDate = end.type() == RecurrenceEndType::Date;
    const bool byCount = end.type() == RecurrenceEndType::NumberOfTimes;
    const int frequency = rule.frequency();
    switch (rule.type()) {
    case RecurrenceType::Daily:
        if (byDate)
            return tr("Every %n day(s) until %1", "", frequency).arg(e);
        // The frequency fills %n inside tr, and e, whose own count is already text, goes in
        // afterwards as %1.
        if (byCount)
            return tr("Every %n day(s), stopping after %1", "", frequency).arg(e);
        return tr("Every %n day(s)", "", frequency);
    case RecurrenceType::Weekly: {
        const QString days = weekdaysText(rule.weeklyDays());
        if (byDate)
            return tr("Every %1 until %2").arg(days, e);
        if (byCount)
            return tr("Every %1, stopping after %2").arg(days, e);
        return tr("Every %1").arg(days);
    }
    case RecurrenceType::MonthlyByDay: {
        // Weeks and days are joined as separate lists, so two weeks and one day give "On the A and
        // B C of every month".
        const auto parameter = rule.monthlyByDay();
        const QString weeks = weekFlagsText(parameter.weeks);
        const QString days = weekdaysText(parameter.days);
        if (byDate)
            return tr("On the %1 %2 of every month until %3").arg(weeks, days, e);
        if (byCount)
            return tr("On the %1 %2 of every month, stopping after %3").arg(weeks, days, e);
        return tr("On the %1 %2 of every month").arg(weeks, days);
    }
    case RecurrenceType::MonthlyByDate: {
        const QString day = QString::number(rule.dayOfMonth());
        if (byDate)
            return tr("On day %1 of every month until %2").arg(day, e);
        if (byCount)
            return tr("On day %1 of every month, stopping after %2").arg(day, e);
        return tr("On day %1 of every month").arg(day);
    }
    case RecurrenceType::Yearly:
        if (byDate)
            return tr("Every year until %1").arg(e);
        if (byCount)
            return tr("Every year, stopping after %1").arg(e);
        return tr("Every year");
    // Types without a sentence here leave the row text empty.
    default: return {};
    }
}

QString EventSummaryModel::activationText(const QString& targetName, const QString& placeName)
{
    // The target decides: without its name the place is not shown either, and without a place the
    // bare target name is enough.
    if (targetName.isEmpty())
        return tr("Data unavailable");
    if (placeName.isEmpty())
        return targetName;
    return tr("Activate %1 in %2").arg(targetName, placeName);
}

} // namespace Scheduling
