/*
 * Shows open periods on a week without dates and turns mouse gestures, toolbar actions and keys
 * into edits. Moves, resizes and deletions become commands on the undo manager, while adding and
 * editing only emit addPeriod and editPeriod for a receiver to act on. The view is never patched
 * in place: each itemsChanged signal of the model fills it again from the start. The mouse handler
 * keeps its own tag set id for its commands, so loadTagSet() has to pass on every change of set.
 */
#include "helpers/configure_tags/opening_times/opening_times_tags_widget.h"

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/style/zelvo_app_theme.h"
#include "core/calendar.h"
#include "helpers/configure_tags/translated_text.h"
#include "korvel_widgets/canvas/plan_transform_controller.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/opening_times_model.h"
#include "ru_dev/commands/open_period_commands.h"
#include "views/view_geometry.h"
#include "widgets/action_texts.h"
#include "widgets/schedule/schedule_colours.h"
#include "widgets/schedule/schedule_renderers.h"
#include "widgets/schedule/schedule_views.h"

namespace opening_times_tags_widget_detail {

constexpr int64_t WEEK_DAY_SECONDS = 86400;

bool isWeekZoomIn(const QKeyEvent* key)
{
    // On many keyboards plus is Shift and the equals key, so Ctrl with equals is taken as well and
    // Shift is not needed.
    return key->matches(QKeySequence::ZoomIn)
        || (key->key() == Qt::Key_Equal && (key->modifiers() & Qt::ControlModifier));
}

bool isWeekZoomOut(const QKeyEvent* key)
{
    return key->matches(QKeySequence::ZoomOut);
}

QString weekText(const char* text)
{
    return ConfigureTagsTexts::translated("OpeningTimesTagsWidget", text);
}

} // namespace opening_times_tags_widget_detail

using namespace opening_times_tags_widget_detail;

// --- TimeRangeInWeek ---------------------------------------------------------------------------

TimeRangeInWeek TimeRangeInWeek::fromStartAndLength(const QDateTime& start, int64_t lengthSeconds)
{
    TimeRangeInWeek result;
    result.startDay = weekdayOf(start.date());
    result.startTime = start.time();
    // Monday 22:00 with 14400 seconds: addSecs() wraps past midnight to 02:00, which is before
    // 22:00, so wholeDays goes from 0 to 1 and the range ends on Tuesday.
    const int64_t withinDay = lengthSeconds % WEEK_DAY_SECONDS;
    result.endTime = result.startTime.addSecs(static_cast<int>(withinDay));
    int64_t wholeDays = lengthSeconds / WEEK_DAY_SECONDS;
    // Strictly earlier, because equal times mean an exact number of days, already counted by the
    // division: 86400 seconds from Monday 09:00 end on Tuesday 09:00.
    if (result.endTime < result.startTime)
        ++wholeDays;
    result.endDay = addDaysToWeekday(result.startDay, static_cast<int>(wholeDays));
    return result;
}

// --- DateAgnosticWeekDateMapper ----------------------------------------------------------------

QDate DateAgnosticWeekDateMapper::firstDate() const
{
    // 1 January of year 1 is a Monday in Qt's calendar, so a week starting on Monday begins on
    // that date and one starting on Sunday begins on 7 January. The locale is read on each call,
    // here and in columnOf(), so the two agree.
    return nextWeekdayOnOrAfterMondayBased(int(QLocale().firstDayOfWeek()), QDate(1, 1, 1));
}

QDate DateAgnosticWeekDateMapper::lastDate() const
{
    return firstDate().addDays(columnCount() - 1);
}

QDate DateAgnosticWeekDateMapper::nextDate(const QDate& date) const
{
    // Wraps around: the day after the last column is the first column again. An invalid date also
    // leads to the first date.
    return firstDate().addDays(columnOf(date.addDays(1)).value_or(0));
}

std::optional<int> DateAgnosticWeekDateMapper::columnOf(const QDate& date) const
{
    if (!date.isValid())
        return std::nullopt;
    const int first = int(QLocale().firstDayOfWeek());
    // Qt counts Monday as 1 and Sunday as 7. With Sunday first, Monday gives (1 - 7 + 7) % 7 = 1
    // and Sunday gives 0; adding 7 keeps the left side of % from going negative.
    return (date.dayOfWeek() - first + 7) % 7;
}

// --- OpeningTimesMouseHandler ------------------------------------------------------------------

OpeningTimesMouseHandler::OpeningTimesMouseHandler(const HelperContext<WorkspaceServices>& context,
                                                   Archive::ObjectId tagSetId)
    : tagSetId(tagSetId), m_context(context)
{
}

void OpeningTimesMouseHandler::rangeSelected(const QDateTime& from, const QDateTime& to)
{
    // Nothing is stored here; the widget passes the request on as its own addPeriod signal.
    emit addNewPeriod(TimeRangeInWeek::fromStartAndLength(from, from.secsTo(to)));
}

void OpeningTimesMouseHandler::itemMoved(const Scheduling::Instance& instance, const QDateTime& newStart)
{
    // The dates of the grid stand for any week, so only the weekday and the time go into the
    // command. The set is read at the moment of the gesture, not when the handler was made.
    m_context.undoManager()->push(new MoveOpenPeriodCommand(instance.eventId, weekdayOf(newStart.date()),
                                                            newStart.time(), int32_t(tagSetId)));
}

void OpeningTimesMouseHandler::itemStartChanged(const Scheduling::Instance& instance, const QDateTime& newStart)
{
    m_context.undoManager()->push(new SetOpenPeriodStartCommand(instance.eventId, weekdayOf(newStart.date()),
                                                                newStart.time(), int32_t(tagSetId)));
}

void OpeningTimesMouseHandler::itemEndChanged(const Scheduling::Instance& instance, const QDateTime& newEnd)
{
    modifyInstanceEnd(instance, newEnd);
}

bool OpeningTimesMouseHandler::modifyInstanceEnd(const Scheduling::Instance& instance, const QDateTime& newEnd)
{
    return m_context.undoManager()->push(
        new SetOpenPeriodEndCommand(instance.eventId, weekdayOf(newEnd.date()), newEnd.time(), int32_t(tagSetId)));
}

bool OpeningTimesMouseHandler::pressed(QMouseEvent* event, int clickCount)
{
    // True is returned only when a new period was asked for; a double click on an item returns
    // false even after editPeriod was sent.
    if (clickCount != 2)
        return false;
    const QPoint pos = event->position().toPoint();
    if (const Scheduling::Views::Item* item = itemAt(pos)) {
        // An item that cannot be edited swallows the request: no edit is asked for, and no new
        // period on top of it either.
        if (item->isVisible() && item->instance && item->instance->editable)
            emit editPeriod(Archive::ObjectId(item->instance->eventId));
        return false;
    }
    const QDateTime at = dateTimeAt(cellAt(pos));
    if (!at.isValid())
        return false;
    // An hour is proposed from the point clicked; at Monday 23:30 that gives Monday 23:30 to
    // Tuesday 00:30.
    emit addNewPeriod(TimeRangeInWeek::fromStartAndLength(at, 3600));
    return true;
}

// --- OpeningTimesTagsWidget --------------------------------------------------------------------

OpeningTimesTagsWidget::OpeningTimesTagsWidget(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : ConfigureTagSetWidget(context, parent), m_context(context),
      m_colours(std::make_unique<ScheduleColours>(context.services().spaceMetaData()))
{
    addAction = new QAction(this);
    editAction = new QAction(this);
    deleteAction = new QAction(this);

    zoomController = new PlanTransformController(this);
    zoomController->setZoomRange(0, 400);
    zoomController->setZoom(0);
    zoomController->setZoomStep(25);

    view = new ZelvoScheduleColumnView();
    // The mapper puts each instance into the column of its weekday, whatever its real date; the
    // header and the "dddd" format below show weekday names to match.
    view->setDateMapper(std::make_unique<DateAgnosticWeekDateMapper>());
    view->useDayOfWeekHeader();
    view->setFrameShape(QFrame::NoFrame);
    view->setContentsMargins(0, 0, 0, 0);
    view->setMouseTracking(true);
    view->setRowHeight(2.0);
    view->setZoomController(zoomController);
    auto renderer = std::make_unique<ZelvoScheduleRenderer>(*m_colours);
    renderer->dateFormat = QStringLiteral("dddd");
    view->setRenderer(std::move(renderer));

    auto handler = std::make_unique<OpeningTimesMouseHandler>(context, tagSetId);
    // The view takes the handler over below, so a plain pointer is kept for the connections and
    // for loadTagSet().
    mouseHandler = handler.get();
    connect(mouseHandler, &OpeningTimesMouseHandler::addNewPeriod, this, &OpeningTimesTagsWidget::addPeriod);
    connect(mouseHandler, &OpeningTimesMouseHandler::editPeriod, this, &OpeningTimesTagsWidget::editPeriod);
    view->setMouseHandler(std::move(handler));

    connect(context.services().openingTimesModel(), &OpeningTimesModel::itemsChanged, this,
            &OpeningTimesTagsWidget::reloadView);
    connect(view, &Scheduling::AbstractView::selectionChanged, this, &OpeningTimesTagsWidget::onSelectionChanged);

    heading = new QLabel();
    toolBar = new QToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading);
    layout->addWidget(toolBar);
    layout->addWidget(view, 1);
    // Focus given to this widget goes to the view; keys the view does not use come back up to
    // keyPressEvent().
    setFocusProxy(view);

    toolBar->addAction(zoomController->zoomInAction());
    toolBar->addAction(zoomController->zoomOutAction());
    sayWhyWhenOff(zoomController->zoomInAction(), [] { return tr("The week is shown at its largest zoom."); });
    sayWhyWhenOff(zoomController->zoomOutAction(), [] { return tr("The week is shown at its smallest zoom."); });
    auto* spacer = new QWidget();
    // Takes the free width, so the zoom actions stay on the left and add, edit and delete move to
    // the right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    toolBar->addWidget(spacer);
    toolBar->addAction(addAction);
    toolBar->addAction(editAction);
    toolBar->addAction(deleteAction);

    // The button has no place in the week to start from, so it proposes Monday (1) from 09:00 to
    // 17:00.
    connect(addAction, &QAction::triggered, this,
            [this] { emit addPeriod(TimeRangeInWeek{1, QTime(9, 0), 1, QTime(17, 0)}); });
    connect(editAction, &QAction::triggered, this, &OpeningTimesTagsWidget::onEdit);
    connect(deleteAction, &QAction::triggered, this, &OpeningTimesTagsWidget::onDelete);
    deleteAction->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});

    updateIcons();
    // Nothing is selected yet, so edit and delete start out disabled.
    updateActions();
    reloadView();
}

OpeningTimesTagsWidget::~OpeningTimesTagsWidget()
{
    // The week view is deleted with the children, after this part of the widget is gone;
    // hiding it clears its selection, which must no longer reach this widget.
    if (view)
        view->disconnect(this);
    // The handler went to the view, which is deleted after this body, so the pointer still holds
    // here.
    if (mouseHandler)
        mouseHandler->disconnect(this);
}

void OpeningTimesTagsWidget::retranslate()
{
    setActionTextAndToolTip(addAction, weekText("Add"), weekText("Create a new open period"));
    setActionTextAndToolTip(editAction, weekText("Edit"), weekText("Modify the selected open period"));
    setActionTextAndToolTip(deleteAction, weekText("Delete"), weekText("Remove the selected open periods"));
    // The plan's words for its zoom.
    setActionTextAndToolTip(zoomController->zoomInAction(), weekText("Zoom in"), QString());
    setActionTextAndToolTip(zoomController->zoomOutAction(), weekText("Zoom out"), QString());
    heading->setText(weekText("Configure your default opening times here:"));
}

void OpeningTimesTagsWidget::loadTagSet(Archive::ObjectId id)
{
    refresh(id);
    // Without this the handler's moves and resizes would go on naming the set loaded before.
    mouseHandler->tagSetId = id;
}

void OpeningTimesTagsWidget::refresh(Archive::ObjectId)
{
    // The id is not used: the items come from the model as it stands.
    m_colours->clear();
    reloadView();
}

void OpeningTimesTagsWidget::reloadView()
{
    // Emptied first, or every reload would add the same periods again; the view is told once,
    // after the last one is in.
    view->clearItems();
    for (const Scheduling::Instance& instance : m_context.services().openingTimesModel()->items())
        view->addInstance(instance);
    view->itemsChanged();
}

void OpeningTimesTagsWidget::onSelectionChanged(const bitvector& selected)
{
    // The bits are event ids, as onEdit() and onDelete() use them.
    selection = selected;
    selectionCount = selected.count();
    updateActions();
}

void OpeningTimesTagsWidget::updateActions()
{
    // The editor takes a single period, while one delete command takes any number.
    editAction->setEnabled(selectionCount == 1);
    deleteAction->setEnabled(selectionCount >= 1);
}

void OpeningTimesTagsWidget::updateIcons()
{
    addAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("add")));
    editAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("edit")));
    deleteAction->setIcon(ZelvoAppTheme::icon(QStringLiteral("delete")));
    zoomController->zoomInAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_in")));
    zoomController->zoomOutAction()->setIcon(ZelvoAppTheme::icon(QStringLiteral("zoom_out")));
}

void OpeningTimesTagsWidget::onEdit()
{
    // The action is enabled for exactly one selected period, so the first bit is the only one; an
    // empty selection would send INVALID_OBJECT.
    const size_t first = selection.find_first();
    emit editPeriod(first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first));
}

void OpeningTimesTagsWidget::onDelete()
{
    // The whole selection goes into one command, so it is a single step on the undo manager.
    undoManager->push(new DeleteOpenPeriodCommand(selection, int32_t(tagSetId)));
}

bool OpeningTimesTagsWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isWeekZoomIn(key) || isWeekZoomOut(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // keyPressEvent() turns into a zoom. Otherwise a shortcut on the same keys elsewhere
            // in the window would take it first.
            event->accept();
            return true;
        }
    }
    // Fetches the icons from the theme again; the event still goes on to the base class.
    if (event->type() == QEvent::StyleChange)
        updateIcons();
    return ConfigureTagSetWidget::event(event);
}

void OpeningTimesTagsWidget::keyPressEvent(QKeyEvent* event)
{
    if (isWeekZoomIn(event)) {
        // Goes through the action, as the toolbar does: a disabled action ignores trigger(), and
        // the key counts as used all the same.
        zoomController->zoomInAction()->trigger();
        return;
    }
    if (isWeekZoomOut(event)) {
        zoomController->zoomOutAction()->trigger();
        return;
    }
    ConfigureTagSetWidget::keyPressEvent(event);
}
