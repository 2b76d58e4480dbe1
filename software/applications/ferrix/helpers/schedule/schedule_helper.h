#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include "appengine/services/helper_context.h"
#include "archive/archive_ids.h"
#include "model/event_summary_model.h"
#include "widgets/util/helper/helper_widget.h"

class CalendarPage;
class DeleteRecurringEventPage;
class EditEventTimePage;
class EventSummaryPage;
class SelectEventObjectPage;
class WorkspaceServices;

namespace Archive {
class ArrayChangeSignal;
class ArrayTransponder;
} // namespace Archive

// The helper in which the user keeps the project's scheduled events: a calendar from which
// an event is added, edited as a whole or in one occurrence, or has occurrences deleted,
// walking through the event's summary, its target and its times. Each committed addition
// or edit is one step of the helper, and the helper as a whole one step of the project.
class ScheduleHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        Browsing = 0,
        Adding = 1,
        Editing = 2,
    };

    enum PageId
    {
        Calendar = 0,
        Summary = 1,
        SelectObject = 2,
        EventTime = 3,
        DeleteRecurring = 4,
    };

    // The project's scheduled events number at most this many.
    static constexpr uint32_t EVENT_CAPACITY = 1000;

    using Services = WorkspaceServices;

    explicit ScheduleHelper(const HelperContext<WorkspaceServices>& context, QWidget* parent = nullptr);
    ~ScheduleHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId id) override;
    bool canAccept() override;
    bool canReject() override;

    Mode mode() const { return m_mode; }
    Archive::ObjectId eventId() const { return m_eventId; }
    CalendarPage* calendarPage() const { return m_calendarPage; }
    EventSummaryPage* summaryPage() const { return m_summaryPage; }
    SelectEventObjectPage* objectPage() const { return m_objectPage; }
    EditEventTimePage* timePage() const { return m_timePage; }
    DeleteRecurringEventPage* deletePage() const { return m_deletePage; }

    void onAddNewEvent(const QDateTime& start, std::chrono::seconds duration);
    void onEditEvent(Archive::ObjectId eventId, std::optional<Scheduling::EventSummaryProperty> focus);
    void onEditEventInstance(Archive::ObjectId eventId, const QDate& startDate);
    void onDeleteRecurringEvent(Archive::ObjectId eventId, const QDate& startDate);
    void onDeleteChoice(const QVariant& data);

private:
    void onSummaryRowActivated(const QVariant& data);
    void onScheduledEventsChanged(const Archive::ArrayChangeSignal& change);
    void setEvent(Archive::ObjectId eventId, const QDate& date);
    void showProperty(Scheduling::EventSummaryProperty property);
    void setEventObject(int32_t array, int32_t objectId);
    // A new event in the project, outside any command (the open undo scope keeps it);
    // INVALID_OBJECT when it could not be made.
    Archive::ObjectId createEvent(const QDateTime& start, std::chrono::seconds duration);
    void updateFinishTexts();
    void setEditMasks(bool adding);
    // Back to the calendar, browsing again once it is shown.
    void returnToCalendar();
    void returnToCalendarFromSummary();
    bool isCurrent(PageId id) const;
    static bool isAtCapacity();

    HelperContext<WorkspaceServices> m_context;
    Mode m_mode = Browsing;
    Archive::ObjectId m_eventId = Archive::INVALID_OBJECT;
    CalendarPage* m_calendarPage = nullptr;
    EventSummaryPage* m_summaryPage = nullptr;
    SelectEventObjectPage* m_objectPage = nullptr;
    EditEventTimePage* m_timePage = nullptr;
    DeleteRecurringEventPage* m_deletePage = nullptr;
    std::unique_ptr<Archive::ArrayTransponder> m_eventsTransponder;
};
