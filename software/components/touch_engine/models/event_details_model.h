/*
 * Presents one shared event as the rows of a summary model, whose overrides supply the parts of
 * the event while a validity flag tells whether there is one to show.
 */
#pragma once

#include <memory>

#include "model/event_summary_model.h"

namespace Touch {

class DateTimeFormat;
class EventDetails;
class EventDisplayDataCache;

// The details view's summary of the selected event, read from the shared EventDetails,
// which it follows through its signals once shown.
class EventDetailsModel : public Scheduling::EventSummaryModel
{
    Q_OBJECT

public:
    explicit EventDetailsModel(const EventDisplayDataCache* displayData, QObject* parent = nullptr);
    ~EventDetailsModel() override;

    void setDetails(const std::shared_ptr<EventDetails>& details);
    void clear();
    void setDateTimeFormat(const DateTimeFormat& format);
    QString eventName() const;

    const std::shared_ptr<EventDetails>& details() const { return m_details; }
    bool isValid() const { return m_valid; }
    // Also receives the details' validityChanged signal; setting the present value again emits
    // nothing.
    void setValid(bool valid);

    Scheduling::Extent extent() const override;
    Scheduling::RecurrenceRule recurrenceRule() const override;
    Scheduling::RecurrenceEnd recurrenceEnd() const override;
    QString taskText() const override;
    QString automaticEndText() const override;
    bool hasEvent() const override { return m_valid; }

signals:
    void validDetailsChanged(bool valid);

private:
    void detach();
    void announceAllRows();

    bool m_valid = false;
    // Shared ownership keeps the details alive while they are shown; null before the first
    // setDetails() and after clear().
    std::shared_ptr<EventDetails> m_details;
    // Not owned; when it is null, the event name and the task text are empty.
    const EventDisplayDataCache* m_displayData;
};

} // namespace Touch
