#pragma once

#include <memory>

#include <QtCore/QDateTime>
#include <QtCore/QIdentityProxyModel>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include "models/calendar_item.h"

namespace Touch::V1 {

// Passes a model through to QML with its base role names plus one name per extra role;
// a date of role 256 crosses as a date-time at 00:00 UTC.
class DateRoleProxyModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    DateRoleProxyModel(QAbstractItemModel* source, QHash<int, QByteArray> extraRoles, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QHash<int, QByteArray> m_extraRoles;
};

// The days of a CalendarItem, with the roles "dayDate", "isSelected" and "isToday".
class QmlCalendarDaysModel : public DateRoleProxyModel
{
    Q_OBJECT

public:
    explicit QmlCalendarDaysModel(CalendarDaysModel* source, QObject* parent = nullptr);
};

// The month calendar of the schedule page ("CalendarData").
class QmlCalendarItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleTextChanged)
    Q_PROPERTY(int rows READ rows NOTIFY layoutChanged)
    Q_PROPERTY(int maxRows READ maxRows CONSTANT)
    Q_PROPERTY(int columns READ columns CONSTANT)
    Q_PROPERTY(QObject* daysModel READ daysModel CONSTANT)
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QStringList dayNames READ dayNames CONSTANT)

public:
    explicit QmlCalendarItem(QObject* parent = nullptr);
    ~QmlCalendarItem() override;

    QString title() const { return m_item->title(); }
    int rows() const { return m_item->rows(); }
    int maxRows() const { return 6; }
    int columns() const { return 7; }
    QObject* daysModel() const { return m_daysModel.get(); }
    QDateTime selectedDate() const;
    void setSelectedDate(const QDateTime& date);
    QStringList dayNames() const { return m_item->dayNames(); }

    Q_INVOKABLE void showNextMonth() { m_item->showNextMonth(); }
    Q_INVOKABLE void showPreviousMonth() { m_item->showPreviousMonth(); }

    CalendarItem& item() { return *m_item; }

signals:
    void titleTextChanged();
    void layoutChanged();
    void selectedDateChanged();

private:
    std::unique_ptr<CalendarItem> m_item;
    std::unique_ptr<QmlCalendarDaysModel> m_daysModel;
};

// Consecutive dates of the schedule page ("DateListModel"), with the role "date".
class QmlDateListModel : public DateRoleProxyModel
{
    Q_OBJECT

public:
    explicit QmlDateListModel(QObject* parent = nullptr);
    ~QmlDateListModel() override;

    // Both ends in UTC; the end date itself is not listed.
    Q_INVOKABLE void setDateRange(const QDateTime& start, const QDateTime& end);

    DateListModel& dates() { return *m_dates; }

private:
    std::unique_ptr<DateListModel> m_dates;
};

} // namespace Touch::V1
