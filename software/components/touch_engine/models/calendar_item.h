/*
 * Offers views a month of day cells and a plain run of dates as Qt list models. The calendar
 * object owns the layout, the selection and the cell model, which in turn keeps plain pointers to
 * the first two. Month moves and new selections go into those two objects, and their signals then
 * refresh the title and the cells.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include "views/calendar/days_layout.h"

namespace Touch {

// The day cells of the shown month, six rows of seven, with the selected cell marked.
class CalendarDaysModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The values start at 256, which is Qt::UserRole, so they do not collide with Qt's own roles.
    enum Role
    {
        DayDateRole = 256,
        IsSelectedRole = 257,
        IsTodayRole = 258,
    };

    CalendarDaysModel(Scheduling::Calendar::DaysLayout* daysLayout, Scheduling::Calendar::DateSelection* selection,
                      QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Empty when the selected date has no cell in the shown layout.
    std::optional<int> selectedCell() const { return m_selectedCell; }

private:
    void rebuild();
    void updateSelectedCell();
    std::optional<int> cellOfSelection() const;

    // Seven for each week of the layout; m_dayNumbers has the same length after every rebuild.
    int m_cellCount = 0;
    std::vector<int> m_dayNumbers;
    // Remembered so that a new selection can announce the cell that loses the mark as well as the
    // one that gains it.
    std::optional<int> m_selectedCell;
    // Neither the layout nor the selection is owned; both must be alive whenever the model is read
    // or rebuilt.
    Scheduling::Calendar::DaysLayout* m_daysLayout;
    Scheduling::Calendar::DateSelection* m_selection;
};

// A month calendar for the schedule page: the shown month with its title, the day cells
// and the selected date.
class CalendarItem : public QObject
{
    Q_OBJECT

public:
    explicit CalendarItem(QObject* parent = nullptr);
    ~CalendarItem() override;

    QString title() const { return m_title; }
    int rows() const { return m_daysLayout.weekCount(); }
    CalendarDaysModel* daysModel() { return &m_daysModel; }
    const QStringList& dayNames() const { return m_dayNames; }
    QDate selectedDate() const { return m_selection.selectedDate(); }
    void setSelectedDate(const QDate& date) { m_selection.setSelectedDate(date); }
    Scheduling::Calendar::DaysLayout& daysLayout() { return m_daysLayout; }

    void showNextMonth() { m_daysLayout.monthAndYear()->next(); }
    void showPreviousMonth() { m_daysLayout.monthAndYear()->previous(); }

signals:
    void titleTextChanged(QString title);
    void layoutChanged();
    void selectedDateChanged(QDate date);

private:
    void updateTitle();
    static QStringList buildDayNames();

    QString m_title;
    // The layout and the selection must stay declared before the days model, whose constructor
    // connects to both and reads them at once. Destruction in reverse order also removes the model
    // before them.
    Scheduling::Calendar::DaysLayout m_daysLayout;
    Scheduling::Calendar::DateSelection m_selection;
    CalendarDaysModel m_daysModel;
    // Built once at construction from the default locale of that moment.
    QStringList m_dayNames;
};

// Consecutive dates from a range start up to, not including, its end.
class DateListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        DateRole = 256,
    };

    using QAbstractListModel::QAbstractListModel;

    void setDateRange(const QDate& start, const QDate& end);
    QDate rangeStart() const { return m_start; }
    QDate rangeEnd() const { return m_end; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // Both dates start out invalid, which keeps the list empty until a range is set.
    QDate m_start;
    QDate m_end;
};

} // namespace Touch
