#pragma once

#include <chrono>
#include <memory>

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "model/event_summary_model.h"
#include "stream/bitvector.h"
#include "widgets/util/helper/helper_page.h"

class DateMoveActions;
class DeleteEventWidget;
class EditEventWidget;
class EventFilterWidget;
class PlanTransformController;
class PopoverWidgetAction;
class QAction;
class QStackedWidget;
class ScheduleColours;
class WorkspaceServices;
class ZelvoScheduleColumnView;
class ZelvoScheduleGridView;
class ZelvoScheduleMouseHandling;
class ZelvoSegmentedControl;

namespace Scheduling {
class AbstractView;
class CalendarWidget;
class ModelViewHelper;
} // namespace Scheduling

// The calendar of the schedule helper: the project's events by day, week or month,
// filtered by tag set and space. It deletes events itself and asks its helper to add or
// edit them. What the user looks at (view, date, zoom, scroll positions, the filter) is
// kept in the project's calendar view state.
class CalendarPage : public HelperPage
{
    Q_OBJECT

public:
    enum ViewType
    {
        Day = 0,
        Week = 1,
        Month = 2,
    };

    // What the context refers to is not owned.
    CalendarPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context);
    ~CalendarPage() override;

    QDate currentDate() const;
    // Shows a committed event: ticks its tag set or space and goes to its first date
    // when nothing of it lies in the dates loaded.
    void revealEvent(Archive::ObjectId eventId);

    void retranslateUi() override;
    void updateIcons() override;

    // --- For tests ---------------------------------------------------------------------
    QAction* addAction() const { return m_addAction; }
    QAction* editAction() const { return m_editAction; }
    QAction* editPopoverAction() const;
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* deletePopoverAction() const;
    QAction* deleteShortcutAction() const { return m_deleteShortcutAction; }
    DateMoveActions& dateActions() const { return *m_dateActions; }
    PlanTransformController& zoom() const { return *m_zoom; }
    DeleteEventWidget& deleteChoices() const { return *m_deleteChoices; }
    EditEventWidget& editChoices() const { return *m_editChoices; }
    ScheduleColours& colours() const { return *m_colours; }
    Scheduling::ModelViewHelper& modelViewHelper() const { return *m_modelViewHelper; }
    ZelvoScheduleColumnView* dayView() const { return m_dayView; }
    ZelvoScheduleColumnView* weekView() const { return m_weekView; }
    ZelvoScheduleGridView* monthGrid() const { return m_monthGrid; }
    ZelvoScheduleGridView* monthDayList() const { return m_monthDayList; }
    Scheduling::CalendarWidget* calendarWidget() const { return m_calendarWidget; }
    EventFilterWidget* eventFilterWidget() const { return m_eventFilter; }
    ZelvoSegmentedControl* viewTypeControl() const { return m_viewTypeControl; }
    QStackedWidget* viewStack() const { return m_viewStack; }
    const bitvector& selection() const { return m_selection; }
    ZelvoScheduleMouseHandling* mouseHandlingOf(Scheduling::AbstractView* view) const;

signals:
    void addNewEvent(const QDateTime& start = QDateTime(), std::chrono::seconds duration = std::chrono::seconds(0));
    void editEvent(Archive::ObjectId eventId);
    void editEventProperty(Archive::ObjectId eventId, Scheduling::EventSummaryProperty focus);
    void editEventInstance(Archive::ObjectId eventId, const QDate& startDate);
    void deleteRecurringEventShortcutActivated(Archive::ObjectId eventId, const QDate& startDate);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void refreshDateWidgets(const QDate& date);
    void setSpaceVisible(Archive::ObjectId spaceId, bool visible);
    void setTagSetVisible(Archive::ObjectId tagSetId, bool visible);
    void setViewType(int type);
    void storeHorizontalScroll(int value);
    void storeVerticalScroll(int value);
    void storeZoomLevel(double percent);

private:
    void buildActions();
    void buildViews();
    void buildLayout();
    // On a helper too narrow for the small calendar's column beside the views and their
    // tool bar, the column makes way, so that nothing of the views scrolls sideways.
    void fitSideColumn();
    void setUpView(Scheduling::AbstractView* view, std::unique_ptr<ZelvoScheduleMouseHandling> handling);
    void setUpColumnView(ZelvoScheduleColumnView* view);
    void applyViewType(int type);
    // Zoom In and Zoom Out on where the view of the type can zoom further.
    void enableZoom(int type);
    void restoreViewState();
    void updateActions();
    void updateCellSize();
    void storeScrollOfCurrentView();
    void onSelectionChanged(const bitvector& selectedEvents);
    void showExceptionDateMessage(Archive::ObjectId eventId, const QDate& rejectedNewDate);

    // The lowest selected event id; INVALID_OBJECT for none.
    Archive::ObjectId selectedEventId() const;
    bool firstSelectedInstance(Archive::ObjectId& eventId, QDate& startDate) const;
    bool isRepeating(Archive::ObjectId eventId) const;
    void deleteSelectedEvent();
    void deleteSelectedInstance();
    void deleteSelectedAndLaterInstances();
    void deleteKeyPressed();

    bitvector m_selection;
    QAction* m_addAction = nullptr;
    QAction* m_editAction = nullptr;
    PopoverWidgetAction* m_editPopoverAction = nullptr;
    QAction* m_deleteAction = nullptr;
    PopoverWidgetAction* m_deletePopoverAction = nullptr;
    QAction* m_deleteShortcutAction = nullptr;
    std::unique_ptr<DateMoveActions> m_dateActions;
    std::unique_ptr<PlanTransformController> m_zoom;
    // Never zoomed by the user: the zoom stays the smallest as the views' size sets it.
    bool m_followsSmallestZoom = true;
    std::unique_ptr<Scheduling::ModelViewHelper> m_modelViewHelper;
    std::unique_ptr<ScheduleColours> m_colours;
    std::unique_ptr<DeleteEventWidget> m_deleteChoices;
    std::unique_ptr<EditEventWidget> m_editChoices;
    ZelvoScheduleColumnView* m_dayView = nullptr;
    ZelvoScheduleColumnView* m_weekView = nullptr;
    ZelvoScheduleGridView* m_monthGrid = nullptr;
    ZelvoScheduleGridView* m_monthDayList = nullptr;
    Scheduling::CalendarWidget* m_calendarWidget = nullptr;
    QWidget* m_sideColumn = nullptr;
    QLayout* m_viewColumn = nullptr;
    EventFilterWidget* m_eventFilter = nullptr;
    // The helper's page viewport whose resizes fit the side column. Kept apart from the
    // helper, which may already be going (a QDialog no more) when its children's last
    // events arrive.
    const QObject* m_pageViewport = nullptr;
    ZelvoSegmentedControl* m_viewTypeControl = nullptr;
    QStackedWidget* m_viewStack = nullptr;
    HelperContext<WorkspaceServices> m_context;
};
