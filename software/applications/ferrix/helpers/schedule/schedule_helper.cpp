/*
 * Moves the user between a calendar and the pages behind it: an event's summary, its target, its
 * times and the choice of what to delete. The shared state is m_mode and m_eventId: adding and
 * editing set the mode first, then pass the event to the pages, and the button masks and the
 * Finish text follow the mode. canAccept, canReject and nextPage turn the buttons into moves
 * between pages, and the first two agree to close the helper just from the calendar. The summary's
 * undo scope is paused before a page beyond it is opened. Changes in the array of events reload
 * the time editors.
 */
#include "helpers/schedule/schedule_helper.h"

#include <QtCore/QCoreApplication>

#include "appengine/services/workspace_services.h"
#include "archive/archive_access.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "helpers/schedule/calendar_page.h"
#include "helpers/schedule/delete_recurring_event_page.h"
#include "helpers/schedule/edit_event_time_page.h"
#include "helpers/schedule/event_summary.h"
#include "helpers/schedule/scheduled_event_editor.h"
#include "helpers/schedule/select_event_object_page.h"
#include "korvel_widgets/commands/archive_command.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/tag_rule_event_test.h"
#include "ru_dev/commands/schedule_commands.h"
#include "ru_dev/operations/schedule_operations.h"
#include "util/scheduling_event.h"
#include "widgets/util/helper/helper_edit.h"
#include "widgets/util/helper/helper_undo_manager.h"

namespace schedule_helper_detail {

HelperNavigationMask buttons(int bits)
{
    return HelperNavigationMask(bits);
}

// Each value is a sum of bits, 8 for Cancel, 4 for Finish, 2 for Next and 1 for Back. So 13 = 8 +
// 4 + 1 is kFinishCancel with Back added, and 10 = 8 + 2 offers Next in place of Finish.
constexpr int kFinishCancel = 12;
constexpr int kNextCancel = 10;
constexpr int kBackFinishCancel = 13;
constexpr int kCancel = 8;

} // namespace schedule_helper_detail



ScheduleHelper::ScheduleHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(*context.undoManager()), parent), m_context(context)
{
    using namespace schedule_helper_detail;
    setObjectName(QStringLiteral("ScheduleHelper"));
    setSizeFactor(1);

    m_calendarPage = new CalendarPage(this, context);
    addPage(Calendar, m_calendarPage);
    m_calendarPage->setButtonMask(schedule_helper_detail::buttons(kFinishCancel));
    connect(m_calendarPage, &CalendarPage::addNewEvent, this, &ScheduleHelper::onAddNewEvent);
    // A plain edit names no property, so the user stays on the summary; the connection below
    // passes one and goes straight on to its page.
    connect(m_calendarPage, &CalendarPage::editEvent, this,
            [this](Archive::ObjectId id) { onEditEvent(id, std::nullopt); });
    connect(m_calendarPage, &CalendarPage::editEventProperty, this,
            [this](Archive::ObjectId id, Scheduling::EventSummaryProperty focus) { onEditEvent(id, focus); });
    connect(m_calendarPage, &CalendarPage::editEventInstance, this, &ScheduleHelper::onEditEventInstance);
    connect(m_calendarPage, &CalendarPage::deleteRecurringEventShortcutActivated, this,
            &ScheduleHelper::onDeleteRecurringEvent);

    m_summaryPage = new EventSummaryPage(this, *context.undoManager());
    addPage(Summary, m_summaryPage);
    m_summaryPage->setButtonMask(schedule_helper_detail::buttons(kFinishCancel));
    connect(m_summaryPage, &HelperListPage::activated, this, &ScheduleHelper::onSummaryRowActivated);

    m_objectPage = new SelectEventObjectPage(this, *context.services().applicationModels());
    addPage(SelectObject, m_objectPage);

    m_deletePage = new DeleteRecurringEventPage(this);
    addPage(DeleteRecurring, m_deletePage);
    m_deletePage->setButtonMask(schedule_helper_detail::buttons(kCancel));
    connect(m_deletePage, &HelperMenuPage::activated, this, &ScheduleHelper::onDeleteChoice);

    m_timePage = new EditEventTimePage(this, context);
    addPage(EventTime, m_timePage);
    // Sets masks on the object page and the time page, so both must exist by now.
    setEditMasks(false);

    showPage(Calendar);
    // Made after the pages because its callback can reach m_timePage; the destructor drops it
    // first for the same reason.
    m_eventsTransponder = std::make_unique<Archive::ArrayTransponder>(
        Zelvo::SchedulingEvent::ARRAY_ID,
        [this](const Archive::ArrayChangeSignal& change) { onScheduledEventsChanged(change); });
    retranslateUi();
}

ScheduleHelper::~ScheduleHelper()
{
    // No change reaches pages that are on their way out.
    m_eventsTransponder.reset();
}

bool ScheduleHelper::isAtCapacity()
{
    // With 999 events there is room for one more, with 1000 there is none. Both sides are widened
    // to int64_t so that the comparison does not mix signed and unsigned.
    return int64_t(Archive::objectCount(Zelvo::SchedulingEvent::ARRAY_ID)) >= int64_t(EVENT_CAPACITY);
}

bool ScheduleHelper::isCurrent(PageId id) const
{
    // Before a page is shown there is no current id, and the answer is false for any page asked
    // about.
    const std::optional<HelperPageId> current = currentPageId();
    return current && *current == id;
}

// When adding, the two pages are steps of one walk: Next leads from the object to the times, and
// the times can go back or finish. When editing, each is a visit from the summary that Finish
// ends.
void ScheduleHelper::setEditMasks(bool adding)
{
    using namespace schedule_helper_detail;
    m_objectPage->setButtonMask(schedule_helper_detail::buttons(adding ? kNextCancel : kFinishCancel));
    m_timePage->setButtonMask(schedule_helper_detail::buttons(adding ? kBackFinishCancel : kFinishCancel));
}

void ScheduleHelper::updateFinishTexts()
{
    // Reads m_mode, so a change of mode has to come before this call.
    m_timePage->setFinishButtonText(m_mode == Adding ? tr("Add Event") : tr("Commit"));
}

void ScheduleHelper::retranslateUi()
{
    setTitle(tr("Configure Schedule"));
    if (HelperUndoManager* scope = undoManager())
        scope->text = tr("Configure Schedule");
    updateFinishTexts();
    HelperWidget::retranslateUi();
}

// --- The event under edit ---------------------------------------------------------------

void ScheduleHelper::setEvent(Archive::ObjectId eventId, const QDate& date)
{
    m_eventId = eventId;
    uint8_t kind = ScheduledEventEditor::NOT_GENERATED;
    // An event being added is taken as the user's own without a lookup, so the callers must set
    // m_mode before they call setEvent. An id that is invalid or no longer found also leaves
    // NOT_GENERATED.
    if (m_mode != Adding) {
        if (const auto event = eventId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                                                  : Archive::get<Zelvo::SchedulingEvent>(eventId))
            kind = tagRuleKind(*event);
    }
    m_summaryPage->setEvent(int32_t(eventId), date);
    m_summaryPage->setGeneratingKind(kind);
    m_objectPage->setEvent(eventId);
    m_timePage->setEvent(eventId, kind, date);
}

Archive::ObjectId ScheduleHelper::createEvent(const QDateTime& start, std::chrono::seconds duration)
{
    // Stays INVALID_OBJECT unless the edit below runs through its commit, which is how the caller
    // learns of a failure.
    Archive::ObjectId created = Archive::INVALID_OBJECT;
    runHelperEdit(tr("Create new schedule event"), [&] {
        Archive::EditContext context;
        auto event = ZelvoOperations::createSchedulingEvent();
        // Without a valid start the event begins at 12:00 on the calendar's current date. A
        // duration of zero or less becomes 3600 seconds, so such an event runs from 12:00 to
        // 13:00.
        const QDateTime at = start.isValid() ? start : QDateTime(m_calendarPage->currentDate(), QTime(12, 0));
        event->baseExtent.setStartDate(at.date());
        event->baseExtent.setStartTime(at.time());
        event->baseExtent.setDuration(duration.count() > 0 ? duration.count() : 3600);
        const Archive::ObjectId id = event->objectId();
        context.commit();
        created = id;
    });
    return created;
}

void ScheduleHelper::onAddNewEvent(const QDateTime& start, std::chrono::seconds duration)
{
    if (isAtCapacity())
        return;
    // Entered first, so that the new event is made inside the summary page's own scope
    // and Cancel takes it away again.
    showPage(Summary);
    const Archive::ObjectId id = createEvent(start, duration);
    if (id == Archive::INVALID_OBJECT) {
        // Nothing was made, so the summary entered above is left again, and the mode has not been
        // touched yet.
        backToPage(Calendar);
        return;
    }
    // The mode comes before setEvent, which reads it to choose the generating kind, and before the
    // Finish text, which depends on it too.
    m_mode = Adding;
    setEditMasks(true);
    updateFinishTexts();
    setEvent(id, QDate());
    retranslateUi();
    // Paused once the event exists and before the next page opens, so the creation itself falls
    // within the summary's scope.
    m_summaryPage->setUndoPaused(true);
    showPage(SelectObject);
}

void ScheduleHelper::onEditEvent(Archive::ObjectId eventId, std::optional<Scheduling::EventSummaryProperty> focus)
{
    m_mode = Editing;
    setEditMasks(false);
    updateFinishTexts();
    // The null date is invalid, which the editors take to mean the whole series and not one
    // occurrence.
    setEvent(eventId, QDate());
    retranslateUi();
    // With the summary already in front its contents have just been replaced, so there is no page
    // to open and the focus is not followed.
    if (isCurrent(Summary))
        return;
    showPage(Summary);
    if (focus)
        showProperty(*focus);
}

void ScheduleHelper::onEditEventInstance(Archive::ObjectId eventId, const QDate& startDate)
{
    // An occurrence changed on its own may become an event of its own.
    if (isAtCapacity())
        return;
    m_mode = Editing;
    setEditMasks(false);
    updateFinishTexts();
    setEvent(eventId, startDate);
    retranslateUi();
    if (!isCurrent(Summary))
        showPage(Summary);
}

void ScheduleHelper::onSummaryRowActivated(const QVariant& data)
{
    const auto property = data.value<Scheduling::EventSummaryProperty>();
    if (m_summaryPage->isRowEnabled(property))
        showProperty(property);
}

void ScheduleHelper::showProperty(Scheduling::EventSummaryProperty property)
{
    using Property = Scheduling::EventSummaryProperty;
    // Stays -1 for a value that none of the cases names, and the method then returns before it
    // pauses anything.
    int section = -1;
    switch (property) {
    case Property::Task:
        // Paused before the page opens; if the page is refused, the user is still on the summary
        // and the pause is lifted again. The time page below follows the same order.
        m_summaryPage->setUndoPaused(true);
        if (!showPage(SelectObject))
            m_summaryPage->setUndoPaused(false);
        return;
    case Property::Start: section = EditEventTimePage::StartSection; break;
    case Property::End: section = EditEventTimePage::EndSection; break;
    case Property::Recurrence: section = EditEventTimePage::RecurrenceSection; break;
    }
    if (section < 0)
        return;
    m_summaryPage->setUndoPaused(true);
    if (!showPage(EventTime)) {
        m_summaryPage->setUndoPaused(false);
        return;
    }
    m_timePage->focusSection(section);
}

void ScheduleHelper::setEventObject(int32_t array, int32_t objectId)
{
    // The command is pushed before the page changes, so the next page opens on an event that has
    // its target. Adding then goes on to the start time, while editing returns to the summary it
    // came from.
    m_context.undoManager()->push(new SetEventDataObjectCommand(int32_t(m_eventId), array, objectId));
    if (m_mode == Adding) {
        showPage(EventTime);
        m_timePage->focusSection(EditEventTimePage::StartSection);
    } else if (m_mode == Editing) {
        backToPage(Summary);
    }
}

void ScheduleHelper::nextPage(HelperPageId id)
{
    // Next carries the choice over just in an addition; in an edit the same page is ended by
    // Finish, through canAccept.
    if (id == SelectObject && m_mode == Adding)
        setEventObject(m_objectPage->selectedArray(), m_objectPage->selectedObject());
}

// --- Leaving pages ------------------------------------------------------------------------

void ScheduleHelper::returnToCalendar()
{
    // The mode changes only if the calendar was really reached; otherwise the page still open
    // keeps working in its own mode. m_eventId is kept in either case.
    if (backToPage(Calendar))
        m_mode = Browsing;
}

void ScheduleHelper::returnToCalendarFromSummary()
{
    // Asked for before leaving, so that the calendar comes up with the edited event in view.
    m_calendarPage->revealEvent(m_eventId);
    returnToCalendar();
}

bool ScheduleHelper::canAccept()
{
    // True lets the helper close; false means that the press was used up by a move between pages.
    // Having no current page counts as being on the calendar.
    switch (currentPageId().value_or(Calendar)) {
    case Calendar:
        return true;
    case Summary:
        returnToCalendarFromSummary();
        return false;
    case SelectObject:
        // An addition leaves this page by Next, so Finish acts here for an edit alone, and then
        // just with a complete choice.
        if (m_mode == Editing && m_objectPage->isValid())
            setEventObject(m_objectPage->selectedArray(), m_objectPage->selectedObject());
        return false;
    case EventTime:
        if (m_mode == Editing) {
            backToPage(Summary);
        } else if (backToPage(Summary)) {
            m_summaryPage->setUndoPaused(false);
            returnToCalendarFromSummary();
        }
        return false;
    default:
        return false;
    }
}

bool ScheduleHelper::canReject()
{
    switch (currentPageId().value_or(Calendar)) {
    case Calendar:
        return confirmDiscardKeptChanges();
    case SelectObject:
    case EventTime:
        // Cancel in the middle of an addition gives up the whole of it: back to the summary, pause
        // lifted, then on to the calendar. In an edit it leaves just this page, and the summary
        // stays open.
        if (m_mode == Adding) {
            backToPage(Summary);
            m_summaryPage->setUndoPaused(false);
            returnToCalendar();
        } else if (m_mode == Editing) {
            backToPage(Summary);
        }
        return false;
    case Summary:
    case DeleteRecurring:
        returnToCalendar();
        return false;
    default:
        return false;
    }
}

// --- Deleting -----------------------------------------------------------------------------

void ScheduleHelper::onDeleteRecurringEvent(Archive::ObjectId eventId, const QDate& startDate)
{
    m_deletePage->setEvent(eventId, startDate);
    showPage(DeleteRecurring);
}

void ScheduleHelper::onDeleteChoice(const QVariant& data)
{
    const Archive::ObjectId id = m_deletePage->eventId();
    const QDate date = m_deletePage->instanceDate();
    // The event may have gone since the page was opened, so it is looked up again before a command
    // is made for it.
    const bool exists = id != Archive::INVALID_OBJECT && Archive::get<Zelvo::SchedulingEvent>(id);
    if (exists) {
        std::unique_ptr<ArchiveCommand> command;
        switch (data.value<DeleteRecurringEventPage::Option>()) {
        case DeleteRecurringEventPage::DeleteSeries:
            command = std::make_unique<RemoveScheduledEventCommand>(int32_t(id));
            break;
        case DeleteRecurringEventPage::DeleteInstance: command = createDeleteEventInstanceCommand(int32_t(id), date); break;
        case DeleteRecurringEventPage::DeleteInstanceAndFuture:
            command = createRemoveScheduledEventCommand(int32_t(id), date);
            break;
        }
        // The pointer stays null when the option matches no case, and then nothing is pushed.
        // release() gives up ownership as the raw pointer goes to the undo manager.
        if (command)
            m_context.undoManager()->push(command.release());
    }
    returnToCalendar();
}

void ScheduleHelper::onScheduledEventsChanged(const Archive::ArrayChangeSignal& change)
{
    // m_eventId outlives the return to the calendar, so the page has to be tested as well as the
    // id.
    if (isCurrent(Calendar) || m_eventId == Archive::INVALID_OBJECT)
        return;
    if (change.changeSet().find(m_eventId))
        m_timePage->refreshEditors();
}
