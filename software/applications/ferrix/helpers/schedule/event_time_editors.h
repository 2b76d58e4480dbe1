#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtWidgets/QWidget>

#include "core/month.h"
#include "event/scheduling_types.h"
#include "helpers/schedule/scheduled_event_editor.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class ArchiveCommand;
class AstroTimeEdit;
class DayMonthWidget;
class DurationEdit;
class QDateEdit;
class QLabel;
class QTimeEdit;
class QVBoxLayout;
class ShrinkWrappedStackedWidget;
class ZelvoSegmentedControl;
class ZelvoSubtitleLabel;

// What the start and the end editor share: a subtitle over their rows, a segmented choice
// of how the time is given over a stack with one page for each segment, and the undo
// manager that takes each change as one command.
class EventTimeEditor : public TranslatableWidget<QWidget, Ui::NoForm>, public ScheduledEventEditor
{
public:
    ~EventTimeEditor() override;

protected:
    // One page of the choice's stack: its fields, over a stretch so that a short page
    // stays short, and the field that a click on the page's segment focuses (none for a
    // page of text).
    struct ChoicePage
    {
        std::vector<QWidget*> fields;
        QWidget* focus = nullptr;
    };

    EventTimeEditor(UndoManager* undoManager, QWidget* parent);

    // Adds the choice, with the widget beside it at the far end, and the stack below it to
    // the editor's rows, one page for each segment in order; the stack follows the choice.
    void addChoice(ZelvoSegmentedControl* choice, ShrinkWrappedStackedWidget* pages,
                   const std::vector<ChoicePage>& choicePages, QWidget* besideChoice = nullptr);
    // An error message: wrapped, in the negative colour, hidden until it applies.
    static void setUpErrorLabel(QLabel* label);
    // To the undo manager; dropped without one.
    void push(ArchiveCommand* command);

    QVBoxLayout* rows() const { return m_rows; }
    ZelvoSubtitleLabel* subtitle() const { return m_subtitle; }

private:
    ZelvoSubtitleLabel* m_subtitle;
    QVBoxLayout* m_rows;
};

// When the edited event, or one instance of it, starts: a date (or a day and month for a
// season), and a fixed or astronomical time. A generated event is a view of its tag's
// settings, so its changes go to the tag or the tag set. Each change is one undo command.
class EditStartTimeWidget : public EventTimeEditor
{
    Q_OBJECT

public:
    explicit EditStartTimeWidget(UndoManager* undoManager, QWidget* parent = nullptr);
    ~EditStartTimeWidget() override;

    void refresh(Archive::ObjectId eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;

    QLabel* generatedNotice() const { return m_generatedNotice; }
    QLabel* tagChangeLabel() const { return m_tagChangeLabel; }
    QTimeEdit* tagSetUpdateTimeField() const { return m_updateTime; }
    QLabel* startDateLabel() const { return m_startDateLabel; }
    QLabel* startError() const { return m_startError; }
    QDateEdit* startDateField() const { return m_startDate; }
    DayMonthWidget* startDayMonthField() const { return m_startDayMonth; }
    ZelvoSegmentedControl* startKindChoice() const { return m_startKind; }
    ShrinkWrappedStackedWidget* startPages() const { return m_startPages; }
    QLabel* startTimeLabel() const { return m_startTimeLabel; }
    QTimeEdit* startTimeField() const { return m_startTime; }
    AstroTimeEdit* astroStartField() const { return m_astroStart; }

    void onStartKindChanged(int index);
    void onTagSetUpdateTimeChanged(const QTime& time);
    void onStartDateChanged(const QDate& date);
    void onStartDayMonthChanged(int day, Korvel::Month month);
    void onStartTimeChanged(const QTime& time);
    void onStartAstroTimeChanged(const Scheduling::AstroTime& value);

private:
    QLabel* m_generatedNotice;
    QLabel* m_tagChangeLabel;
    QTimeEdit* m_updateTime;
    QLabel* m_startDateLabel;
    QLabel* m_startError;
    QDateEdit* m_startDate;
    DayMonthWidget* m_startDayMonth;
    ZelvoSegmentedControl* m_startKind;
    ShrinkWrappedStackedWidget* m_startPages;
    QLabel* m_startTimeLabel;
    QTimeEdit* m_startTime;
    AstroTimeEdit* m_astroStart;
    QTime m_rememberedStartTime;
    Scheduling::AstroTime m_rememberedAstroStart;
};

// When the edited event, or one instance of it, ends: after a duration, at a date and
// time, at an astronomical event, or automatically. The end of a generated event belongs
// to the tag that follows the event's tag in its set.
class EditEndTimeWidget : public EventTimeEditor
{
    Q_OBJECT

public:
    explicit EditEndTimeWidget(UndoManager* undoManager, QWidget* parent = nullptr);
    ~EditEndTimeWidget() override;

    void refresh(Archive::ObjectId eventId) override;
    void resetRememberedValues() override;
    void retranslateUi() override;

    // Called by the page's validation.
    void showEndError(bool show);

    ZelvoSegmentedControl* endTypeChoice() const { return m_endType; }
    ShrinkWrappedStackedWidget* endPages() const { return m_endPages; }
    QLabel* endError() const { return m_endError; }
    DurationEdit* durationField() const { return m_duration; }
    QDateEdit* endDateField() const { return m_endDate; }
    DayMonthWidget* endDayMonthField() const { return m_endDayMonth; }
    QTimeEdit* endTimeField() const { return m_endTime; }
    QDateEdit* astroEndDateField() const { return m_astroEndDate; }
    AstroTimeEdit* astroEndField() const { return m_astroEnd; }
    QLabel* autoExplanation() const { return m_autoText; }

    void onEndTypeChanged(int index);
    void onDurationChanged(std::chrono::seconds value);
    void onEndDateChanged(const QDate& date);
    void onEndDayMonthChanged(int day, Korvel::Month month);
    void onEndTimeChanged(const QTime& time);
    void onEndAstroTimeChanged(const Scheduling::AstroTime& value);

private:
    void computeDefaultAstroEnd(const Scheduling::Extent& extent);
    void updateDateAndTimeSegmentText();
    // Duration is off for an event made from a tag set's times, Auto for one that sets no
    // tag; a segment that is off says why in its tip.
    void updateOffSegments();
    QString autoEndText() const;
    // The tag after the event's tag in its set; -1 when there is none.
    int32_t followingTag() const;

    ZelvoSegmentedControl* m_endType;
    ShrinkWrappedStackedWidget* m_endPages;
    QLabel* m_endError;
    DurationEdit* m_duration;
    QDateEdit* m_endDate;
    DayMonthWidget* m_endDayMonth;
    QTimeEdit* m_endTime;
    QDateEdit* m_astroEndDate;
    AstroTimeEdit* m_astroEnd;
    QLabel* m_autoText;
    int64_t m_rememberedDuration = 0;
    QDate m_rememberedEndDate;
    QDate m_rememberedAstroEndDate;
    QTime m_rememberedEndTime;
    Scheduling::AstroTime m_rememberedAstroEnd;
};
