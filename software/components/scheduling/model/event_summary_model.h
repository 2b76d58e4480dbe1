#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include "event/extent.h"
#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"

namespace Scheduling {

enum class EventSummaryProperty : int
{
    Task = 0,
    Start = 1,
    End = 2,
    Recurrence = 3,
};

// Describes one scheduled event in four rows of words: what it does, when it starts,
// when it ends and how it recurs. Subclasses supply the event, so that the same event
// reads the same in every place that shows it.
class EventSummaryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        PropertyRole = 256,
        LabelRole = 257,
        TextRole = 258,
    };

    explicit EventSummaryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    virtual Extent extent() const = 0;
    virtual RecurrenceRule recurrenceRule() const = 0;
    virtual RecurrenceEnd recurrenceEnd() const = 0;
    virtual QString taskText() const = 0;
    virtual QString automaticEndText() const { return {}; }
    virtual bool hasEvent() const { return true; }

    static EventSummaryProperty propertyOf(const QModelIndex& index)
    {
        return EventSummaryProperty(index.row());
    }

    QString dateFormat() const { return m_dateFormat; }
    QString timeFormat() const { return m_timeFormat; }
    // Empty: the system locale's short format.
    void setDateFormat(const QString& format);
    void setTimeFormat(const QString& format);

    QString rowText(int row) const;
    static QString label(int row);

    QString dateText(const QDate& date) const;
    QString timeText(const QDate& date, const QTime& time) const;
    QString startText(const QDate& date, const AstroTime& astro) const;
    QString recurrenceText() const;
    static QString durationText(int64_t seconds);
    static QString joinList(const QStringList& list);
    static QString weekdaysText(DayFlags days);
    static QString weekFlagsText(WeekFlags weeks);
    QString recurrenceEndText(const RecurrenceEnd& end) const;
    static QString activationText(const QString& targetName, const QString& placeName);

private:
    QString m_dateFormat;
    QString m_timeFormat;
};

} // namespace Scheduling
