#pragma once

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include "event/recurrence_rule.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class FlagCheckBoxes;
class QComboBox;
class QLabel;
class QSpinBox;
class ShrinkWrappedStackedWidget;

// The recurrence of a series: its kind (once, daily, weekly, monthly by day or by date,
// yearly) and the fields of that kind, one page per kind. Every change of any field
// announces the whole rule.
class RecurrenceEdit : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit RecurrenceEdit(QWidget* parent = nullptr);

    // Shows the rule of a series that begins on the date, which also proposes the fields
    // of the other kinds. Announces nothing.
    void setRule(const Scheduling::RecurrenceRule& rule, const QDate& startDate);
    void setTypeHidden(bool hidden);
    // The rule as the fields show it.
    Scheduling::RecurrenceRule rule() const;

    void retranslateUi() override;

    QComboBox* typeEdit() const { return m_typeEdit; }
    ShrinkWrappedStackedWidget* pages() const { return m_pages; }
    QSpinBox* daysEdit() const { return m_daysEdit; }
    QSpinBox* monthlyDateEdit() const { return m_monthlyDateEdit; }
    FlagCheckBoxes* weeklyPicker() const { return m_weeklyPicker; }
    FlagCheckBoxes* monthlyDayPicker() const { return m_monthlyDayPicker; }
    FlagCheckBoxes* monthlyWeekPicker() const { return m_monthlyWeekPicker; }
    QLabel* refusalLabel() const { return m_refusal; }
    // A number of days typed out of range was put back: until the field is typed in again
    // or the kind changes, the rule is not the one the user typed.
    bool isRefused() const { return !m_refusal->isHidden(); }
    void takeBackRefusal();

signals:
    void editingFinished(Scheduling::RecurrenceRule rule);
    // A number of days was refused, or the refusal taken back.
    void refusalChanged();

private:
    void announce();
    // The field's number was refused (the message of that field shown) or taken back.
    void setRefused(const QSpinBox* field, bool refused);

    QComboBox* m_typeEdit;
    ShrinkWrappedStackedWidget* m_pages;
    QLabel* m_everyLabel;
    QSpinBox* m_daysEdit;
    QLabel* m_daysLabel;
    QLabel* m_weeklyLabel;
    FlagCheckBoxes* m_weeklyPicker;
    QLabel* m_weeksLabel;
    QLabel* m_weekdaysLabel;
    FlagCheckBoxes* m_monthlyWeekPicker;
    FlagCheckBoxes* m_monthlyDayPicker;
    QLabel* m_dayLabel;
    QSpinBox* m_monthlyDateEdit;
    QLabel* m_ofEveryMonthLabel;
    QLabel* m_refusal;
};
