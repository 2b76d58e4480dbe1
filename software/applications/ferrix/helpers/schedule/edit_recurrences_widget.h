#pragma once

#include <vector>

#include <QtCore/QDate>
#include <QtWidgets/QWidget>

#include "event/recurrence_rule.h"
#include "event/scheduling_types.h"
#include "helpers/schedule/scheduled_event_editor.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class ExceptionDateRangeListEdit;
class QDateEdit;
class QLabel;
class QSpinBox;
class RecurrenceEdit;
class ShrinkWrappedStackedWidget;
class SwitchControl;
class ZelvoSegmentedControl;
class ZelvoSubtitleLabel;

// The recurrence of the edited series: how it repeats, when the repetition ends, whether
// a bounded series comes back every year, and the date ranges on which it does not begin.
// Shown only while the whole series is edited; every change is one undo command at once.
class EditRecurrencesWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ScheduledEventEditor
{
    Q_OBJECT

public:
    explicit EditRecurrencesWidget(UndoManager* undoManager, QWidget* parent = nullptr);
    ~EditRecurrencesWidget() override;

    void updateScope() override;
    void refresh(Archive::ObjectId eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;

    RecurrenceEdit* recurrenceField() const { return m_recurrence; }
    QLabel* dailyNotice() const { return m_dailyNotice; }
    QLabel* yearlyNotice() const { return m_yearlyNotice; }
    QLabel* endQuestion() const { return m_endQuestion; }
    ZelvoSegmentedControl* endChoice() const { return m_endChoice; }
    ShrinkWrappedStackedWidget* endPages() const { return m_endPages; }
    QDateEdit* endDateField() const { return m_endDate; }
    QSpinBox* countField() const { return m_count; }
    QLabel* foreverNotice() const { return m_foreverNotice; }
    ExceptionDateRangeListEdit* exceptionsList() const { return m_exceptions; }
    QLabel* annualQuestion() const { return m_annualQuestion; }
    SwitchControl* annualSwitch() const { return m_annual; }
    QLabel* countError() const { return m_countError; }
    // Under the end date: the recurrence ends before the event's first date.
    QLabel* endDateError() const { return m_endDateError; }
    // A number of times typed out of range was put back: until the field is typed in again
    // or the end changes, the series cannot be finished.
    bool isCountRefused() const { return !m_countError->isHidden(); }

signals:
    // The number of times was refused, or the refusal taken back.
    void countRefusalChanged();

private:
    void onRecurrenceEdited(const Scheduling::RecurrenceRule& rule);
    void onRecurrenceEndTypeChanged(int index);
    void onRecurrenceEndDateChanged(const QDate& date);
    void onOccurrenceCountChanged(int count);
    void onRecurAnnuallyToggled(bool checked);
    void onExceptionAdded(const Scheduling::DateRange& range);
    void onExceptionsRemoved(const std::vector<Scheduling::DateRange>& ranges);
    void push(class ArchiveCommand* command);
    void setCountRefused(bool refused);

    ZelvoSubtitleLabel* m_subtitle;
    RecurrenceEdit* m_recurrence;
    QLabel* m_dailyNotice;
    QLabel* m_yearlyNotice;
    QLabel* m_endQuestion;
    ZelvoSegmentedControl* m_endChoice;
    ShrinkWrappedStackedWidget* m_endPages;
    QDateEdit* m_endDate;
    QSpinBox* m_count;
    QLabel* m_countError;
    QLabel* m_endDateError;
    QLabel* m_foreverNotice;
    ExceptionDateRangeListEdit* m_exceptions;
    QLabel* m_annualQuestion;
    SwitchControl* m_annual;
    QDate m_rememberedEndDate;
    int m_rememberedCount = 2;
};
