/*
 * Shows scheduled events by day, week or month and keeps the views, the small calendar, the
 * toolbar and the stored view state in step. A chosen date is first stored and shown in the date
 * widgets, then handed to the view helper, which moves the views. Selections come back as event
 * ids, which drive the actions, while the helper supplies the selected instances for work on a
 * single occurrence. Edits are announced as signals and deletions go to the undo manager as
 * commands. Construction builds actions, helper, zoom, views and layout in that order, and
 * restores the stored state last.
 */
#include "helpers/schedule/calendar_page.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/usage_tracker.h"
#include "appengine/services/workspace_services.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "helpers/schedule/date_move_actions.h"
#include "helpers/schedule/event_choice_widgets.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "model/date_mapper.h"
#include "models/schedule_tag_set_model.h"
#include "models/space_model.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/commands/schedule_commands.h"
#include "ru_dev/models/tag_model.h"
#include "scenes/scene.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"
#include "view_states/project_view_states.h"
#include "views/calendar/calendar_widget.h"
#include "views/calendar/days_layout.h"
#include "views/calendar/navigation_bar.h"
#include "views/model_view_helper.h"
#include "widgets/action_texts.h"
#include "widgets/schedule/event_filter_widget.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_renderers.h"
#include "widgets/schedule/schedule_view_state_edit.h"
#include "widgets/schedule/schedule_views.h"
#include "models/tag_rule_event_test.h"
#include "appengine/style/zelvo_style.h"
#include "widgets/util/compact_tool_bar.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_widget.h"
#include "appengine/style/zelvo_app_theme.h"
#include "widgets/zelvo_segmented_control.h"

namespace calendar_page_detail {

// Sizes the selection's bit set, so that an event id can serve as a bit position, and is also the
// count at which adding events is switched off.
constexpr std::size_t kEventCapacity = 1000;

Archive::ConstObjectPtr<ScheduleViewState> viewState()
{
    return Archive::get<ScheduleViewState>(ScheduleViewState::OBJECT_ID);
}

bool isZoomIn(const QKeyEvent* key)
{
    // Ctrl and the equals key count as well, because on many keyboards plus is the shifted equals
    // key and the standard shortcut would need Shift too.
    return key->matches(QKeySequence::ZoomIn)
        || (key->key() == Qt::Key_Equal && (key->modifiers() & Qt::ControlModifier));
}

bool isZoomOut(const QKeyEvent* key)
{
    return key->matches(QKeySequence::ZoomOut);
}

} // namespace calendar_page_detail

using calendar_page_detail::viewState;

// The order of the body matters: setUpView registers views with the model view helper, and
// setUpColumnView hands out the zoom controller, so both must exist before buildViews. The layout
// then needs the finished views, and restoreViewState needs everything.
CalendarPage::CalendarPage(HelperWidget* helper, const HelperContext<WorkspaceServices>& context)
    : HelperPage(helper),
      m_selection(calendar_page_detail::kEventCapacity),
      m_colours(std::make_unique<ScheduleColours>(context.services().spaceMetaData())),
      m_deleteChoices(std::make_unique<DeleteEventWidget>()),
      m_editChoices(std::make_unique<EditEventWidget>()),
      m_context(context)
{
    setObjectName(QStringLiteral("calendarPage"));
    buildActions();
    m_modelViewHelper = std::make_unique<Scheduling::ModelViewHelper>(context.services().scheduleTagSetModel());
    m_zoom = std::make_unique<PlanTransformController>();
    m_zoom->setZoomStep(25);
    connect(m_zoom.get(), &PlanTransformController::zoomLevelChanged, this,
            [this](double percent, PlanTransformController::ZoomOperation operation) {
        // A zoom the user chose ends the following of the smallest; until then nothing is
        // kept, so that the next opening again follows the smallest of its own size.
        if (operation != PlanTransformController::ZoomSet)
            m_followsSmallestZoom = false;
        // While the smallest zoom is followed, a programmatic zoom is not stored. Once a stored
        // zoom is in use, programmatic changes are written as well.
        if (!m_followsSmallestZoom)
            storeZoomLevel(percent);
    });
    // A calendar never zoomed shows the smallest zoom of the size its views take, which they
    // learn only once they are laid out (a window smaller than the screen gives a smaller one).
    connect(m_zoom.get(), &PlanTransformController::zoomRangeChanged, this, [this] {
        // The range can change while buildViews is still making the column views; the view type
        // control is created after them, so it is tested before its index is read.
        if (!m_followsSmallestZoom || !m_viewTypeControl)
            return;
        m_zoom->setZoom(m_zoom->minimumZoom());
        // A new range can put the same zoom at an end or take it away from one, so the buttons are
        // worked out again.
        enableZoom(m_viewTypeControl->currentIndex());
    });
    // Stores the shown view's scroll positions next to the zoom, as a position in pixels means
    // little without the zoom it was taken at.
    connect(m_zoom.get(), &PlanTransformController::zoomLevelChanged, this, [this] { storeScrollOfCurrentView(); });
    buildViews();
    buildLayout();
    if (helper && helper->pageScroller()) {
        m_pageViewport = helper->pageScroller()->viewport();
        // Watches the width the helper really offers, which the page's own size need not tell. The
        // resize arrives in eventFilter, which then shows or hides the side column.
        helper->pageScroller()->viewport()->installEventFilter(this);
    }
    updateActions();
    updateIcons();
    // Comes last because it sets the calendar, the date actions, the view stack and the scroll
    // bars, and enabling the zoom buttons needs the view type control.
    restoreViewState();
}

CalendarPage::~CalendarPage()
{
    m_editChoices.reset();
    m_deleteChoices.reset();
    // The views go with the page's children; they must not outlive the colours they draw
    // with, nor hear the helper or the zoom controller while those go.
    delete m_viewStack;
    // The filter was built with a reference to the same colours, so it too is deleted before they
    // are.
    delete m_eventFilter;
    m_colours.reset();
    m_modelViewHelper.reset();
    // The day and week views were given this controller as a raw pointer; they are gone by now.
    m_zoom.reset();
    m_dateActions.reset();
}

QDate CalendarPage::currentDate() const
{
    return m_modelViewHelper->currentDate();
}

QAction* CalendarPage::editPopoverAction() const
{
    return m_editPopoverAction;
}

QAction* CalendarPage::deletePopoverAction() const
{
    return m_deletePopoverAction;
}

// Gives null for a null view and for a view whose handler is of another type, so a caller must
// test the result.
ZelvoScheduleMouseHandling* CalendarPage::mouseHandlingOf(Scheduling::AbstractView* view) const
{
    return view ? dynamic_cast<ZelvoScheduleMouseHandling*>(&view->mouseHandler()) : nullptr;
}

// Edit and Delete exist twice: a plain action for a one-off event and a popover action with
// choices for a repeating one. updateActions shows one of each pair. Most of the lambdas look the
// selection up when triggered, so they need no update as it changes.
void CalendarPage::buildActions()
{
    m_addAction = new QAction(this);
    m_addAction->setObjectName(QStringLiteral("newEventAction"));
    connect(m_addAction, &QAction::triggered, this, [this] { emit addNewEvent(); });

    m_editAction = new QAction(this);
    connect(m_editAction, &QAction::triggered, this, [this] {
        if (const Archive::ObjectId id = selectedEventId(); id != Archive::INVALID_OBJECT)
            emit editEvent(id);
    });
    // The popover's content belongs to the page's unique_ptr; the action is given the raw pointer.
    m_editPopoverAction = new PopoverWidgetAction(m_editChoices.get(), this);
    m_deleteAction = new QAction(this);
    connect(m_deleteAction, &QAction::triggered, this, &CalendarPage::deleteSelectedEvent);
    m_deletePopoverAction = new PopoverWidgetAction(m_deleteChoices.get(), this);

    // The keys have an action of their own because the two visible Delete actions take turns. This
    // one stays in place and lets deleteKeyPressed decide by the kind of event.
    m_deleteShortcutAction = new QAction(this);
    m_deleteShortcutAction->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    connect(m_deleteShortcutAction, &QAction::triggered, this, &CalendarPage::deleteKeyPressed);
    // A shortcut works only once its action belongs to a widget, and this action is not put in the
    // toolbar.
    QWidget::addAction(m_deleteShortcutAction);

    connect(m_editChoices->editSeries(), &QAction::triggered, this, [this] {
        // Closed before the signal goes out, so that the popover is not still open when a listener
        // starts editing.
        PopoverWidget::closePopovers(m_editChoices.get());
        if (const Archive::ObjectId id = selectedEventId(); id != Archive::INVALID_OBJECT)
            emit editEvent(id);
    });
    connect(m_editChoices->editInstance(), &QAction::triggered, this, [this] {
        PopoverWidget::closePopovers(m_editChoices.get());
        // An occurrence is named by its event id together with its start date, since the id alone
        // stands for the whole series.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        QDate date;
        if (firstSelectedInstance(id, date))
            emit editEventInstance(id, date);
    });
    connect(m_deleteChoices->deleteSeries(), &QAction::triggered, this, [this] {
        PopoverWidget::closePopovers(m_deleteChoices.get());
        deleteSelectedEvent();
    });
    connect(m_deleteChoices->deleteInstance(), &QAction::triggered, this, [this] {
        PopoverWidget::closePopovers(m_deleteChoices.get());
        deleteSelectedInstance();
    });
    connect(m_deleteChoices->deleteFuture(), &QAction::triggered, this, [this] {
        PopoverWidget::closePopovers(m_deleteChoices.get());
        deleteSelectedAndLaterInstances();
    });

    m_dateActions = std::make_unique<DateMoveActions>();
    // A starting value; applyViewType replaces it when the stored view type is restored.
    m_dateActions->setStep(DateMoveActions::Week);
    connect(m_dateActions.get(), &DateMoveActions::dateSelected, this, [this](const QDate& date) {
        // Updates the date widgets with their signals held back, then moves the views. Calling
        // setCurrentDate alone would leave the small calendar and the stored date behind.
        refreshDateWidgets(date);
        m_modelViewHelper->setCurrentDate(date);
    });
}

// The wiring shared by the four views. The view takes over the mouse handling, whose signals lead
// to the page's own signals and to the exception date message.
void CalendarPage::setUpView(Scheduling::AbstractView* view, std::unique_ptr<ZelvoScheduleMouseHandling> handling)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setContentsMargins(0, 0, 0, 0);
    view->setMouseTracking(true);
    m_modelViewHelper->addView(view);
    connect(view, &Scheduling::AbstractView::selectionChanged, this, &CalendarPage::onSelectionChanged);
    // Kept because the handling is moved into the view at the end, after which the unique_ptr is
    // empty; the connections in between use this pointer.
    ZelvoScheduleMouseHandling* mouse = handling.get();
    connect(mouse, &ZelvoScheduleMouseHandling::addNewEvent, this,
            [this](const QDateTime& start, std::chrono::seconds duration) { emit addNewEvent(start, duration); });
    connect(mouse, &ZelvoScheduleMouseHandling::editEvent, this, &CalendarPage::editEvent);
    connect(mouse, &ZelvoScheduleMouseHandling::moveInstanceFailed, this, &CalendarPage::showExceptionDateMessage);
    connect(mouse, &ZelvoScheduleMouseHandling::modifyInstanceStartFailed, this,
            &CalendarPage::showExceptionDateMessage);
    view->setMouseHandler(std::move(handling));
}

// Prepares the day and week views, which share one zoom controller and mirror each other's scroll
// positions. Scrolling either one runs the store methods, which write the state and set both
// views' bars.
void CalendarPage::setUpColumnView(ZelvoScheduleColumnView* view)
{
    view->useDayAndDateHeader();
    view->setRowHeight(2.0);
    view->setRenderer(std::make_unique<ZelvoScheduleRenderer>(*m_colours));
    view->setZoomController(m_zoom.get());
    setUpView(view, std::make_unique<ZelvoScheduleMouseHandling>(*m_context.undoManager()));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CalendarPage::storeHorizontalScroll);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &CalendarPage::storeVerticalScroll);
}

void CalendarPage::buildViews()
{
    // A provisional date for the mappers; restoreViewState sets the stored date, or today if there
    // is none.
    const QDate today = QDate::currentDate();
    m_dayView = new ZelvoScheduleColumnView();
    m_dayView->setDateMapper(std::make_unique<Scheduling::DayDateMapper>(today));
    setUpColumnView(m_dayView);
    m_weekView = new ZelvoScheduleColumnView();
    m_weekView->setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>(today));
    setUpColumnView(m_weekView);

    // Released from its unique_ptr, the view has no owner until buildLayout puts it into the month
    // page.
    m_monthGrid = createMonthView().release();
    auto gridRenderer = std::make_unique<ZelvoScheduleRenderer>(*m_colours);
    gridRenderer->compact = true;
    m_monthGrid->setRenderer(std::move(gridRenderer));
    auto gridMouse = std::make_unique<ZelvoScheduleMouseHandling>(*m_context.undoManager());
    // No alignment to other items while dragging in the month.
    gridMouse->setSnapping(false);
    connect(gridMouse.get(), &ZelvoScheduleMouseHandling::dateSelected, this, [this](const QDate& date) {
        refreshDateWidgets(date);
        m_modelViewHelper->showDate(date);
    });
    setUpView(m_monthGrid, std::move(gridMouse));
    // A second listener on this signal: the one from setUpView records event ids for the actions,
    // while this one passes the instances to the helper, where firstSelectedInstance looks for
    // them.
    connect(m_monthGrid, &Scheduling::AbstractView::selectionChanged, this,
            [this] { m_modelViewHelper->selectInstances(m_monthGrid->selectedInstances()); });

    m_monthDayList = createDayListView().release();
    m_monthDayList->setRenderer(std::make_unique<ZelvoScheduleRenderer>(*m_colours));
    auto listMouse = std::make_unique<ZelvoScheduleMouseHandling>(*m_context.undoManager());
    // The list only points at its events: nothing is dragged in it.
    listMouse->setEnabled(false);
    setUpView(m_monthDayList, std::move(listMouse));
    m_monthDayList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Carries a selection made in the list over to the helper, as the grid does, so that an action
    // on one occurrence finds its date.
    connect(m_monthDayList, &Scheduling::AbstractView::selectionChanged, this,
            [this] { m_modelViewHelper->selectInstances(m_monthDayList->selectedInstances()); });

    // The values Day, Week and Month also serve as page indices of the view stack and as the
    // stored mode. Changing their order means changing the stack's order and the clamp in
    // restoreViewState with it.
    m_viewTypeControl = new ZelvoSegmentedControl();
    m_viewTypeControl->addSegment(QString(), Day);
    m_viewTypeControl->addSegment(QString(), Week);
    m_viewTypeControl->addSegment(QString(), Month);
    connect(m_viewTypeControl, &SegmentedControl::clicked, this, &CalendarPage::setViewType);

    m_calendarWidget = new Scheduling::CalendarWidget(std::make_unique<Scheduling::Calendar::MonthSelectNavigationBar>());
    m_calendarWidget->setContentsMargins(0, 0, 0, 0);
    m_calendarWidget->setPageMargins(10, 10, 10, 10);
    m_calendarWidget->setHeaderFormat(1);
    m_calendarWidget->setHoverEnabled(true);
    m_calendarWidget->setMouseTracking(true);
    m_calendarWidget->setRenderer(std::make_unique<ZelvoCalendarWidgetRenderer>());
    m_calendarWidget->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Gives the small calendar its cell size before the layout is built, as the side column's
    // width is derived from the calendar's minimum.
    updateCellSize();
    // Hears a date picked in the small calendar. refreshDateWidgets blocks this widget's signals
    // while it sets the date, so the handler does not call itself.
    connect(m_calendarWidget, &Scheduling::CalendarWidget::selectionChanged, this, [this] {
        const QDate date = m_calendarWidget->dateSelection()->selectedDate();
        refreshDateWidgets(date);
        m_modelViewHelper->setCurrentDate(date);
    });

    m_eventFilter = new EventFilterWidget(m_context.services().applicationModels()->tags(),
                                          m_context.services().applicationModels()->spaces(), *m_colours);
    connect(m_eventFilter, &EventFilterWidget::tagSetVisibilityChanged, this, &CalendarPage::setTagSetVisible);
    connect(m_eventFilter, &EventFilterWidget::spaceVisibilityChanged, this, &CalendarPage::setSpaceVisible);
}

namespace calendar_page_layout {

// The column of the small calendar and the event filter: on a page too short for both it
// scrolls by itself, so that the month beside it stays whole. It is always as wide as the
// column and a scroll bar, so that the scroll bar, when it comes, takes none of the
// calendar's width.
class ColumnScroller : public QScrollArea
{
public:
    // Adds the scroll bar's width whether it is showing or not. With an inner minimum of 200, no
    // frame and a scroll bar of 15 the result is 215, so the content keeps its 200 when the bar
    // appears. Without a content widget the inner width counts as 0.
    QSize minimumSizeHint() const override
    {
        const int inner = widget() ? widget()->minimumSizeHint().width() : 0;
        return QSize(inner + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                     QScrollArea::minimumSizeHint().height());
    }
    // The width equals the minimum, so under the fixed horizontal policy set in buildLayout the
    // column neither grows nor shrinks.
    QSize sizeHint() const override { return QSize(minimumSizeHint().width(), QScrollArea::sizeHint().height()); }

protected:
    bool viewportEvent(QEvent* event) override
    {
        // The column's least width changed (its calendar's cells did): the page lays out anew.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }
};

} // namespace calendar_page_layout

// Gives the parentless views and widgets their owners through the layouts. Keeps the side column
// and the right-hand layout in members, because fitSideColumn measures them later.
void CalendarPage::buildLayout()
{
    // Never hiding buttons in its overflow menu: a narrow page closes up their gaps first.
    auto* toolBar = new CompactToolBar();
    m_dateActions->addActionTo(toolBar, DateMoveActions::PreviousAction);
    m_dateActions->addActionTo(toolBar, DateMoveActions::TodayAction);
    m_dateActions->addActionTo(toolBar, DateMoveActions::NextAction);
    // Two such expanding widgets, one before the zoom buttons and one after the view type control,
    // share the spare width and so keep that group between the date and the event actions.
    auto spacer = [] {
        auto* widget = new QWidget();
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return widget;
    };
    toolBar->addWidget(spacer());
    toolBar->addAction(m_zoom->zoomInAction());
    toolBar->addAction(m_zoom->zoomOutAction());
    // Off in the month view, and at either end of the zoom's range in the others.
    sayWhyWhenOff(m_zoom->zoomInAction(), [this] {
        // The month is tested first, because there the button is off whatever the zoom is; what
        // remains is the end of the range, which matches the two conditions in enableZoom.
        return m_viewTypeControl->currentIndex() == Month ? tr("The month view has no zoom: choose the week or day view.")
                                                          : tr("The calendar is shown at its largest zoom.");
    });
    sayWhyWhenOff(m_zoom->zoomOutAction(), [this] {
        return m_viewTypeControl->currentIndex() == Month ? tr("The month view has no zoom: choose the week or day view.")
                                                          : tr("The calendar is shown at its smallest zoom.");
    });
    toolBar->addWidget(m_viewTypeControl);
    toolBar->addWidget(spacer());
    toolBar->addAction(m_addAction);
    toolBar->addAction(m_editAction);
    toolBar->addAction(m_editPopoverAction);
    toolBar->addAction(m_deleteAction);
    toolBar->addAction(m_deletePopoverAction);

    auto* monthPage = new QWidget();
    auto* monthLayout = new QHBoxLayout(monthPage);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    // The day's list beside the month keeps to a column, at most a quarter of the page,
    // so that the month's seven columns keep room for their headings at any scale.
    monthLayout->addWidget(m_monthGrid, 3);
    monthLayout->addWidget(m_monthDayList, 1);
    // The stretches give the list a quarter and this caps it. At a scale of 1, a page 800 wide
    // gives it about 200, while at 1200 it stops at 240 and the month takes the remaining 960.
    m_monthDayList->setMaximumWidth(int(Korvel::dpiScaled(240)));

    m_viewStack = new QStackedWidget();
    // Pages are added in the order day, week, month, because applyViewType uses the view type
    // itself as the index.
    m_viewStack->addWidget(m_dayView);
    m_viewStack->addWidget(m_weekView);
    m_viewStack->addWidget(monthPage);

    auto* column = new QWidget();
    auto* left = new QVBoxLayout(column);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_calendarWidget, 0);
    // The filter's lists scroll and give way first, down to one whole row each; below that
    // the column scrolls.
    left->addWidget(m_eventFilter, 1);
    auto* columnScroller = new calendar_page_layout::ColumnScroller();
    columnScroller->setObjectName(QStringLiteral("calendarColumnScroller"));
    columnScroller->setFrameShape(QFrame::NoFrame);
    columnScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the column fill the viewport when there is height to spare, so the event filter can
    // grow; without it the content would stay at its own size.
    columnScroller->setWidgetResizable(true);
    columnScroller->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    columnScroller->setWidget(column);
    auto* right = new QVBoxLayout();
    right->addWidget(toolBar);
    right->addWidget(m_viewStack);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(columnScroller, 0);
    layout->addLayout(right, 1);
    m_sideColumn = columnScroller;
    m_viewColumn = right;
}

// Hides the small calendar and the filter when the helper's viewport is too narrow for them and
// the views together. With margins of 9, a column of 215, a spacing of 6 and views needing 600,
// the limit is 839: at 838 the column is hidden, at 839 it is shown.
void CalendarPage::fitSideColumn()
{
    const QScrollArea* scroller = helper() ? helper()->pageScroller() : nullptr;
    if (!scroller || !m_sideColumn || !layout())
        return;
    const QMargins margins = layout()->contentsMargins();
    // Added up from the parts, because a layout leaves hidden widgets out of its own minimum. That
    // figure would shrink once the column was hidden and bring it straight back.
    const int both = margins.left() + m_sideColumn->minimumSizeHint().width() + layout()->spacing() +
                     m_viewColumn->minimumSize().width() + margins.right();
    m_sideColumn->setVisible(scroller->viewport()->width() >= both);
}

bool CalendarPage::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed: the event still goes on to the base and to the viewport. The
    // pointer is tested because it is set only when the helper has a page scroller.
    if (m_pageViewport && watched == m_pageViewport && event->type() == QEvent::Resize)
        fitSideColumn();
    return HelperPage::eventFilter(watched, event);
}

// Square cells that hold the widest day number or a line of text, with 8 pixels around in a
// window of the first-start height (768) or more; in a shorter window (a high scale on a
// small screen) the room narrows, down to 4 pixels at 500, so that the event filter below
// the small calendar keeps its rows.
void CalendarPage::updateCellSize()
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    // These numbers cover each last digit and the leading 2 and 3, so the widest two-digit day is
    // found even in a font whose digits differ in width.
    for (int day = 20; day <= 30; ++day)
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(day)));
    const QWidget* host = window();
    // A page without a parent is its own window, and its height then says nothing about the
    // helper's; the full 768 is assumed, which gives the widest margin.
    const double height = host && host != this ? host->height() : Korvel::dpiScaled(768);
    // Maps heights from 500 to 768 onto 0 to 1. At a scale of 1, a window of 634 gives 0.5 and
    // therefore 6 pixels around; text 16 high and no wider then makes a cell of 28. The clamp
    // holds the margin between 4 and 8 outside that range.
    const double share = std::clamp((height - Korvel::dpiScaled(500)) / Korvel::dpiScaled(768 - 500), 0.0, 1.0);
    const double around = Korvel::dpiScaled(4 + 4 * share);
    const int side = int(std::ceil(std::max(widest, metrics.height()) + 2 * around));
    m_calendarWidget->setMinimumCellSize(QSize(side, side));
}

// --- View state ------------------------------------------------------------------------

void CalendarPage::refreshDateWidgets(const QDate& date)
{
    // The date is stored and shown in the two date widgets, but the views are not moved here.
    // Callers follow with setCurrentDate or showDate on the view helper.
    editScheduleViewState([&](ScheduleViewState& state) { state.date = date; });
    // Only the small calendar's own signal is held back: its month page hears the selection
    // directly and must turn to the date's month.
    const QSignalBlocker calendarBlocker(m_calendarWidget);
    // Keeps setDate from coming back through dateSelected, whose handler calls this method.
    const QSignalBlocker actionsBlocker(m_dateActions.get());
    m_calendarWidget->dateSelection()->setSelectedDate(date);
    m_dateActions->setDate(date);
}

// Call this after a change of view type, zoom range or restored zoom. In a range from 50 to 400, a
// zoom of 50 leaves zooming in on and zooming out off; in the month view both are off.
void CalendarPage::enableZoom(int type)
{
    // The view's own zoom limits hold as well: an action left on at the end of the range
    // would do nothing.
    m_zoom->zoomInAction()->setEnabled(type != Month && m_zoom->zoom() < m_zoom->maximumZoom());
    m_zoom->zoomOutAction()->setEnabled(type != Month && m_zoom->zoom() > m_zoom->minimumZoom());
    // Off before and off now, maybe for another reason.
    sayWhyAgain(m_zoom->zoomInAction());
    // A button that stays off sends no change of state, yet its reason may have moved from the end
    // of the range to the month view, so the explanation is renewed by hand.
    sayWhyAgain(m_zoom->zoomOutAction());
}

// The user's path: stores the mode, then applies it. restoreViewState calls applyViewType
// directly, as its value comes from the store.
void CalendarPage::setViewType(int type)
{
    editScheduleViewState([&](ScheduleViewState& state) { state.mode = uint8_t(type); });
    applyViewType(type);
    enableZoom(type);
}

void CalendarPage::applyViewType(int type)
{
    // The control is set from code here, so its signals are held back while the stack and the step
    // follow.
    const QSignalBlocker blocker(m_viewTypeControl);
    m_viewTypeControl->setCurrentIndex(type);
    m_viewStack->setCurrentIndex(type);
    // The step matches the view, so Previous and Next move by as much time as the view shows.
    m_dateActions->setStep(type == Day ? DateMoveActions::Day : type == Week ? DateMoveActions::Week : DateMoveActions::Month);
}

void CalendarPage::storeZoomLevel(double percent)
{
    editScheduleViewState([&](ScheduleViewState& state) { state.scale = percent; });
}

void CalendarPage::storeScrollOfCurrentView()
{
    const auto state = viewState();
    // The month has no column view whose scroll bars could be read, and without a stored state
    // there is no mode to choose a view by.
    if (!state || state->mode == Month)
        return;
    ZelvoScheduleColumnView* view = state->mode == Day ? m_dayView : m_weekView;
    storeHorizontalScroll(view->horizontalScrollBar()->value());
    storeVerticalScroll(view->verticalScrollBar()->value());
}

// Writes the position and sets both column views to it, so switching between day and week keeps
// the place. The bars' signals lead back here, but a bar already at the value emits nothing, which
// ends the round.
void CalendarPage::storeHorizontalScroll(int value)
{
    editScheduleViewState([&](ScheduleViewState& state) { state.firstPosition = value; });
    m_dayView->horizontalScrollBar()->setValue(value);
    m_weekView->horizontalScrollBar()->setValue(value);
}

// Works as its horizontal counterpart does, keeping the time of day the same in the day and week
// views.
void CalendarPage::storeVerticalScroll(int value)
{
    editScheduleViewState([&](ScheduleViewState& state) { state.secondPosition = value; });
    m_dayView->verticalScrollBar()->setValue(value);
    m_weekView->verticalScrollBar()->setValue(value);
}

void CalendarPage::setSpaceVisible(Archive::ObjectId spaceId, bool visible)
{
    // Only the stored state is written, both for a tick in the event filter and for revealEvent,
    // so the two paths end in the same place.
    editScheduleViewState([&](ScheduleViewState& state) { state.setSpaceChecked(spaceId, visible); });
}

void CalendarPage::setTagSetVisible(Archive::ObjectId tagSetId, bool visible)
{
    editScheduleViewState([&](ScheduleViewState& state) { state.setTagSetChecked(tagSetId, visible); });
}

// Applies the stored date, view type, zoom and scroll positions in that order. Without a state the
// page opens on today's week at the smallest zoom.
void CalendarPage::restoreViewState()
{
    const auto state = viewState();
    // Holds the stored mode within the three pages: a stored 7 becomes 2, the month.
    const int type = state ? std::clamp(int(state->mode), 0, 2) : Week;
    QDate date = state ? state->date : QDate();
    if (!date.isValid())
        date = QDate::currentDate();
    refreshDateWidgets(date);
    m_modelViewHelper->setCurrentDate(date);
    applyViewType(type);
    // A scale of 0 or less means that no zoom was kept. The flag is set before setZoom, because
    // the zoom handler reads it to decide whether to store the new level.
    m_followsSmallestZoom = !state || state->scale <= 0;
    m_zoom->setZoom(state ? state->scale : 0);
    enableZoom(type);
    if (state) {
        // Both positions are copied out first, since each setValue can lead back into the store
        // methods, which write these same fields.
        const int horizontal = state->firstPosition;
        const int vertical = state->secondPosition;
        for (ZelvoScheduleColumnView* view : {m_dayView, m_weekView}) {
            view->horizontalScrollBar()->setValue(horizontal);
            view->verticalScrollBar()->setValue(vertical);
        }
    }
}

// --- Selection and actions ----------------------------------------------------------------

void CalendarPage::onSelectionChanged(const bitvector& selectedEvents)
{
    // Holds event ids, so several selected occurrences of one series count as one here. The copy
    // must come before updateActions, which reads it.
    m_selection = selectedEvents;
    updateActions();
}

// Gives the lowest selected id: with events 12 and 40 selected it returns 12. An empty selection
// gives INVALID_OBJECT, which callers must test.
Archive::ObjectId CalendarPage::selectedEventId() const
{
    const std::size_t first = m_selection.find_first();
    return first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first);
}

// Takes the first instance in the set's own order, not the one clicked last. The two output
// arguments are written only on success, so after false they keep what the caller put in.
bool CalendarPage::firstSelectedInstance(Archive::ObjectId& eventId, QDate& startDate) const
{
    const std::set<Scheduling::Instance> instances = m_modelViewHelper->selectedInstances();
    if (instances.empty())
        return false;
    const Scheduling::Instance& first = *instances.begin();
    if (first.eventId < 0)
        return false;
    eventId = Archive::ObjectId(first.eventId);
    startDate = first.start.date();
    return true;
}

// An invalid id or an event that no longer exists counts as not repeating, so callers can ask
// without looking the event up first.
bool CalendarPage::isRepeating(Archive::ObjectId eventId) const
{
    const auto event = eventId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                                          : Archive::get<Zelvo::SchedulingEvent>(eventId);
    return event && event->rule.type() != Scheduling::RecurrenceType::Once;
}

// Works out the whole action state from the selection and the event count. With two events
// selected Edit is off and Delete is on; with none both are off. Adding stays on up to 999 events
// and goes off at 1000.
void CalendarPage::updateActions()
{
    m_addAction->setEnabled(std::size_t(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID))
                            < calendar_page_detail::kEventCapacity);
    const std::size_t count = m_selection.count();
    m_editAction->setEnabled(count == 1);
    m_editPopoverAction->setEnabled(count == 1);
    m_deleteAction->setEnabled(count > 0);
    m_deletePopoverAction->setEnabled(count > 0);
    m_deleteShortcutAction->setEnabled(count > 0);

    // With several events selected, the one with the lowest id decides which action of each pair
    // is shown.
    const Archive::ObjectId id = selectedEventId();
    const auto event = id == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                                     : Archive::get<Zelvo::SchedulingEvent>(id);
    const bool repeating = event && event->rule.type() != Scheduling::RecurrenceType::Once;
    // Exactly one of each pair is visible: the popover for a series, the plain action for a
    // one-off event or an empty selection.
    m_editPopoverAction->setVisible(repeating);
    m_deletePopoverAction->setVisible(repeating);
    m_editAction->setVisible(!repeating);
    m_deleteAction->setVisible(!repeating);

    const bool generated = event && isGeneratedFromTagRules(*event);
    // The choices are touched only when the answer changes. Deleting a single occurrence is left
    // enabled, because the restriction concerns the series and its later part.
    if (generated != m_deleteChoices->generated) {
        m_deleteChoices->generated = generated;
        m_deleteChoices->deleteSeries()->setEnabled(!generated);
        m_deleteChoices->deleteFuture()->setEnabled(!generated);
        const QString tip = generated ? tr("Cannot delete schedule generated from tag rules") : QString();
        m_deleteChoices->deleteSeries()->setToolTip(tip);
        m_deleteChoices->deleteFuture()->setToolTip(tip);
        m_deleteChoices->buttonOf(m_deleteChoices->deleteSeries())->setToolTip(tip);
        m_deleteChoices->buttonOf(m_deleteChoices->deleteFuture())->setToolTip(tip);
    }
}

// --- Deleting -----------------------------------------------------------------------------

void CalendarPage::deleteSelectedEvent()
{
    const Archive::ObjectId id = selectedEventId();
    if (id == Archive::INVALID_OBJECT)
        return;
    // The series of an event that its tag set wrote belongs to the tag set.
    if (const auto event = Archive::get<Zelvo::SchedulingEvent>(id); event && isGeneratedFromTagRules(*event)
                                                                      && isRepeating(id))
        return;
    // A generated event that happens once also gets here, as the test above needs both conditions
    // to hold.
    m_context.undoManager()->push(new RemoveScheduledEventCommand(int32_t(id)));
}

void CalendarPage::deleteSelectedInstance()
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    QDate date;
    // The instance comes from the helper and can name an event that is gone, so the event is
    // looked up before a command is made.
    if (!firstSelectedInstance(id, date) || !Archive::get<Zelvo::SchedulingEvent>(id))
        return;
    // The factory can return null, and then nothing reaches the undo history.
    if (auto command = createDeleteEventInstanceCommand(int32_t(id), date))
        m_context.undoManager()->push(command.release());
}

void CalendarPage::deleteSelectedAndLaterInstances()
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    QDate date;
    if (!firstSelectedInstance(id, date))
        return;
    // Cutting off later occurrences changes the series itself, so generated events are refused
    // here, whereas deleteSelectedInstance lets them through.
    if (const auto event = Archive::get<Zelvo::SchedulingEvent>(id); !event || isGeneratedFromTagRules(*event))
        return;
    if (auto command = createRemoveScheduledEventCommand(int32_t(id), date))
        m_context.undoManager()->push(command.release());
}

// A one-off event is deleted at once. For a series the key alone does not say whether one
// occurrence or more is meant, so the event and date go out as a signal for a listener to settle.
void CalendarPage::deleteKeyPressed()
{
    const Archive::ObjectId id = selectedEventId();
    if (id == Archive::INVALID_OBJECT)
        return;
    if (isRepeating(id)) {
        Archive::ObjectId instanceEvent = Archive::INVALID_OBJECT;
        QDate date;
        if (firstSelectedInstance(instanceEvent, date))
            emit deleteRecurringEventShortcutActivated(instanceEvent, date);
        // Returns even when no instance was found, so the key cannot remove a whole series
        // unasked.
        return;
    }
    deleteSelectedEvent();
}

// --- Messages and reveal ------------------------------------------------------------------

void CalendarPage::showExceptionDateMessage(Archive::ObjectId eventId, const QDate& rejectedNewDate)
{
    // Formatted in the system's short form, so the date reads as it does elsewhere on the user's
    // desktop.
    const QString date = QLocale::system().toString(rejectedNewDate, QLocale::ShortFormat);
    const QVariant result = execDialog(
        tr("You cannot modify an event instance to begin on an exception date"),
        tr("%1 is marked as an exception for this event. Please edit the recurrence exceptions for this event series "
           "and then try again.")
            .arg(date),
        {HelperDialogButton{tr("Cancel"), 3, false}, HelperDialogButton{tr("Edit event recurrence"), 2, true}});
    // Only an answer that converts to true opens the recurrence for editing; otherwise the
    // rejected move is simply dropped.
    if (result.toBool())
        emit editEventProperty(eventId, Scheduling::EventSummaryProperty::Recurrence);
}

// Makes an event visible in two steps: it first switches on the tag set or space the event belongs
// to, then moves the date if the shown range holds no part of it. An unknown id changes nothing.
void CalendarPage::revealEvent(Archive::ObjectId eventId)
{
    const auto event = Archive::get<Zelvo::SchedulingEvent>(eventId);
    if (!event)
        return;
    if (event->targetArrayId == Zelvo::SchedulingEvent::TagArray) {
        const int32_t tagSetId = UsageTracker::tagSetOfTag(int32_t(event->targetObjectId));
        // A tag without a tag set gives a negative id, which must not be cast and stored.
        if (tagSetId >= 0)
            setTagSetVisible(Archive::ObjectId(tagSetId), true);
    } else if (event->targetArrayId == Zelvo::SchedulingEvent::SceneArray) {
        if (const auto scene = Archive::get<Scene>(event->targetObjectId))
            setSpaceVisible(scene->location.spaceId, true);
    }
    AstronomicalEventCalculator calculator;
    // Start and end may depend on sunrise or sunset, so the calculator needs the project's place
    // before the times are asked for.
    calculator.setLocationFromProject();
    const QDate first = m_modelViewHelper->rangeFirst();
    const QDate last = m_modelViewHelper->rangeLast();
    if (!first.isValid() || !last.isValid())
        return;
    auto outside = [&](const QDateTime& at) { return !at.isValid() || at.date() < first || at.date() > last; };
    // The date stays if the start, the end or an occurrence falls in the range. For a week from
    // the 3rd to the 9th, an event from the 1st to the 5th is found by its end. The count runs to
    // the 10th, so that the whole of the 9th is covered.
    if (outside(event->eventStartDateTime(calculator)) && outside(event->eventEndDateTime(calculator))
        && event->occurrenceCountBetween(first, last.addDays(1), -1, calculator) == 0) {
        // Moves the date widgets and then the views, in the same order as a date chosen by hand.
        refreshDateWidgets(event->firstDate());
        m_modelViewHelper->setCurrentDate(event->firstDate());
    }
}

// --- Texts, icons and keys ----------------------------------------------------------------

void CalendarPage::retranslateUi()
{
    // The plain and popover versions get the same words, so the button reads alike whichever of
    // the two is visible.
    setActionTextAndToolTip(m_addAction, tr("Add..."), tr("Create a new event"));
    setActionTextAndToolTip(m_editAction, tr("Edit..."), tr("Configure the selected event"));
    setActionTextAndToolTip(m_editPopoverAction, tr("Edit..."), tr("Configure the selected event"));
    setActionTextAndToolTip(m_deleteAction, tr("Delete"), tr("Remove the selected event"));
    setActionTextAndToolTip(m_deletePopoverAction, tr("Delete"), tr("Remove the selected event"));
    m_dateActions->retranslate();
    // The plan's words for its zoom; set so, a button that is off keeps saying why.
    setActionTextAndToolTip(m_zoom->zoomInAction(), tr("Zoom in"), QString());
    setActionTextAndToolTip(m_zoom->zoomOutAction(), tr("Zoom out"), QString());
    // The segments were created with empty texts, so the control has no labels until this has run.
    m_viewTypeControl->setSegmentText(Day, tr("Day"));
    m_viewTypeControl->setSegmentText(Week, tr("Week"));
    m_viewTypeControl->setSegmentText(Month, tr("Month"));
}

void CalendarPage::updateIcons()
{
    m_addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    m_editAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_editPopoverAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    m_deleteAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_deletePopoverAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    m_zoom->zoomInAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_in")));
    m_zoom->zoomOutAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_out")));
    // Must run before the block below, which copies these icons to the small calendar's own
    // arrows.
    m_dateActions->updateIcons(devicePixelRatioF(), style());
    // The calendar may have no navigation bar, in which case there are no arrows to dress.
    if (Scheduling::Calendar::NavigationBar* bar = m_calendarWidget->navigationBar()) {
        bar->previousAction()->setIcon(m_dateActions->previous()->icon());
        bar->nextAction()->setIcon(m_dateActions->next()->icon());
    }
}

bool CalendarPage::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key as an ordinary key press instead of matching
    // it against shortcuts, so it reaches keyPressEvent here.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (calendar_page_detail::isZoomIn(key) || calendar_page_detail::isZoomOut(key)) {
            event->accept();
            return true;
        }
    }
    // The cells depend on the font and on the window's height, and a window is only known for
    // certain once the page is shown. The pointer test covers events that come before buildViews
    // has made the calendar.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::Show || event->type() == QEvent::Resize) &&
        m_calendarWidget)
        updateCellSize();
    return HelperPage::event(event);
}

void CalendarPage::keyPressEvent(QKeyEvent* event)
{
    if (calendar_page_detail::isZoomIn(event)) {
        // Goes through the action, so the keys obey the same limits as the buttons. A zoom key at
        // the end of the range or in the month view is swallowed and not passed to the base.
        if (m_zoom->zoomInAction()->isEnabled())
            m_zoom->zoomInAction()->trigger();
        return;
    }
    if (calendar_page_detail::isZoomOut(event)) {
        if (m_zoom->zoomOutAction()->isEnabled())
            m_zoom->zoomOutAction()->trigger();
        return;
    }
    HelperPage::keyPressEvent(event);
}
