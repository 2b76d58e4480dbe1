#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QDate>

#include "appengine/services/helper_context.h"
#include "appengine/services/workspace_services.h"
#include "archive/archive_ids.h"
#include "widgets/util/helper/helper_page.h"

class AstronomicalEventCalculator;
class DateMoveActions;
class EditEndTimeWidget;
class EditRecurrencesWidget;
class EditStartTimeWidget;
class PlanTransformController;
class QAction;
class QToolBar;
class ScheduleColours;
class SemiScrollArea;
class ZelvoScheduleColumnView;
class ZelvoTitleLabel;

namespace Scheduling {
class EventSeries;
class ModelViewHelper;
}

// When one scheduled event happens: its start, its end and, for the whole series, its
// recurrence, beside a read-only day of the schedule that follows the event. The editors
// push their commands at once; the page's own undo scope keeps them together until the
// page is left, and a Finish is refused while the times do not resolve.
class EditEventTimePage : public HelperPage
{
    Q_OBJECT

public:
    enum Section
    {
        StartSection = 0,
        EndSection = 1,
        RecurrenceSection = 2,
    };

    EditEventTimePage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);
    ~EditEventTimePage() override;

    // The edited event, the kind of the tag set that generated it (255 for none) and the
    // date of the edited occurrence (invalid for the whole series).
    void setEvent(Archive::ObjectId eventId, uint8_t generatingKind, const QDate& instanceDate);
    void focusSection(int section);
    // The event changed in the project: the editors and the view follow.
    void refreshEditors();

    void goToDate(const QDate& date);
    void goToEventStart();
    void goToEventEnd();
    void selectEventInView();
    // Shows or hides the event's tag set or space in the schedule model's filter.
    void setTargetVisible(bool visible);

    Archive::ObjectId eventId() const { return m_eventId; }
    QDate instanceDate() const { return m_instanceDate; }
    bool isValidating() const { return m_validationRequested; }
    // Whether a start, an end or a recurrence end was taken since the page was entered: the
    // range it bounds is checked from then on, as the value is taken.
    bool isCheckingRanges() const { return m_rangesTaken; }

    void retranslateUi() override;
    void updateIcons() override;
    bool isValid() const override;
    // Empty until a Finish is tried or a bound of the event's time is taken, as isValid;
    // then the words of the error shown.
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    // --- For tests ---------------------------------------------------------------------
    EditStartTimeWidget* startEditor() const { return m_startEditor; }
    EditEndTimeWidget* endEditor() const { return m_endEditor; }
    EditRecurrencesWidget* recurrenceEditor() const { return m_recurrenceEditor; }
    SemiScrollArea* scrollArea() const { return m_scrollArea; }
    ZelvoScheduleColumnView* scheduleView() const { return m_view; }
    QToolBar* toolBar() const { return m_toolBar; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    QAction* goToStartAction() const { return m_goToStart; }
    QAction* goToEndAction() const { return m_goToEnd; }
    DateMoveActions& dateActions() const { return *m_dateActions; }
    PlanTransformController& zoom() const { return *m_zoom; }
    Scheduling::ModelViewHelper& modelViewHelper() const { return *m_modelViewHelper; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createScheduleView();
    // Whether the event's tag set or space is shown in the model's filter now.
    bool isTargetVisible() const;
    // Once a Finish was tried: the errors of the start and the end, shown while they hold.
    void showTimeErrors();
    // A typed number was refused, or the refusal taken back.
    void onRefusalChanged();
    // After a refused Finish: the focus to the field of what keeps the page.
    void focusProblem();
    // What of the edited date keeps the page, as its errors show it and the focus goes to it.
    struct DateProblem
    {
        // The occurrence's date lies in an excluded range (never so for the whole series).
        bool excluded = false;
        // The end cannot be worked out on the occurrence's date, or the series' first date.
        bool endUnresolvable = false;
        // The series' recurrence ends on a date before its first date.
        bool recurrenceEndsEarly = false;
    };
    DateProblem dateProblem(const Scheduling::EventSeries& event) const;
    // What keeps the edited times from resolving; empty when they do.
    QString timeProblem(const Scheduling::EventSeries& event, AstronomicalEventCalculator& calculator) const;
    // Of those, what a start, an end or a recurrence end taken says at once: an end not after
    // the start, a recurrence that ends before the first date; empty when none.
    QString rangeProblem(const Scheduling::EventSeries& event, AstronomicalEventCalculator& calculator) const;
    // A bound of the event's time taken by the user: the ranges are checked from now on.
    void onRangeTaken();

    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    QDate m_instanceDate;
    bool m_targetWasVisible = false;
    ZelvoTitleLabel* m_title = nullptr;
    EditStartTimeWidget* m_startEditor = nullptr;
    EditEndTimeWidget* m_endEditor = nullptr;
    EditRecurrencesWidget* m_recurrenceEditor = nullptr;
    SemiScrollArea* m_scrollArea = nullptr;
    ZelvoScheduleColumnView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    std::unique_ptr<DateMoveActions> m_dateActions;
    std::unique_ptr<PlanTransformController> m_zoom;
    std::unique_ptr<ScheduleColours> m_colours;
    std::unique_ptr<Scheduling::ModelViewHelper> m_modelViewHelper;
    QAction* m_goToStart = nullptr;
    QAction* m_goToEnd = nullptr;
    HelperContext<WorkspaceServices> m_context;
    bool m_validationRequested = false;
    bool m_rangesTaken = false;
};
