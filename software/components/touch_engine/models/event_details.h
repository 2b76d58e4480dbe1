#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <set>

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "models/schedule_exchange_records.h"

namespace Touch {

// The one event the details view shows: its extent and its series part (rule, end and
// exceptions), pointing into the details cache's entries, and the date of the shown
// instance. Pointers to the shared null extent and default series stand for "none".
class EventDetails : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    EventId eventId() const { return m_eventId; }
    void setEventId(EventId eventId) { m_eventId = eventId; }
    QDate instanceDate() const { return m_instanceDate; }
    void setInstanceDate(const QDate& date) { m_instanceDate = date; }

    const Scheduling::Extent& extent() const { return *m_extent; }
    // The series part: the rule, end and exceptions of this series.
    const EventSeriesDetails& series() const { return *m_series; }
    const Scheduling::RecurrenceRule& recurrenceRule() const { return m_series->recurrenceRule; }
    const Scheduling::RecurrenceEnd& recurrenceEnd() const { return m_series->recurrenceEnd; }
    const std::set<QDate>& exceptionDates() const { return m_series->exceptionDates; }

    // Null: the shared null extent or the default series part.
    void setExtent(const Scheduling::Extent* extent);
    void setSeries(const EventSeriesDetails* series);
    void reset();
    // The entry the details point into was replaced in place by a newer reply.
    void announceContentChanged() { emit detailsChanged(); }

    bool isEmpty() const { return m_eventId == -1 && !hasExtent() && !hasSeries(); }
    bool hasInstance() const { return !isEmpty() && m_instanceDate.isValid(); }
    bool hasExtent() const { return m_extent != &nullExtent(); }
    bool hasSeries() const { return m_series != &defaultSeries(); }
    bool isComplete() const { return m_eventId != -1 && hasExtent(); }

    bool pointsInto(const Scheduling::Extent& extent) const { return m_extent == &extent; }
    bool pointsInto(const EventSeriesDetails& series) const
    {
        return m_series == &series || m_extent == &series.extent;
    }

    static const Scheduling::Extent& nullExtent();
    static const EventSeriesDetails& defaultSeries();

signals:
    void validityChanged(bool isValid);
    void detailsChanged();

private:
    EventId m_eventId = -1;
    const Scheduling::Extent* m_extent = &nullExtent();
    const EventSeriesDetails* m_series = &defaultSeries();
    QDate m_instanceDate;
};

// The details the host sent of whole series (at most 5) and of single instances (at most
// 10), and the shared EventDetails that points into them. The entries live in lists so
// that the shared details' pointers survive every insertion and eviction of others.
class EventDetailsCache
{
public:
    static constexpr std::size_t seriesLimit = 5;
    static constexpr std::size_t instanceLimit = 10;

    EventDetailsCache();
    ~EventDetailsCache();

    // A newer reply for a cached series (or instance: same event, same start date)
    // replaces the cached one, so edits made on the host show.
    void addSeriesDetails(const EventSeriesDetails& details);
    void addInstanceDetails(const EventInstanceDetails& details);

    const std::shared_ptr<EventDetails>& seriesDetails(EventId eventId);
    const std::shared_ptr<EventDetails>& instanceDetails(EventId eventId, const QDate& date);
    const std::shared_ptr<EventDetails>& details() const { return m_details; }

    // Drops everything cached of the event, so that the next lookup asks the host again;
    // the shared details are reset first when they show it.
    void invalidate(EventId eventId);
    void clear();

    std::size_t seriesCount() const { return m_series.size(); }
    std::size_t instanceCount() const { return m_instances.size(); }

private:
    EventSeriesDetails* findSeries(EventId eventId);

    std::list<EventSeriesDetails> m_series;
    std::list<EventInstanceDetails> m_instances;
    std::shared_ptr<EventDetails> m_details;
};

} // namespace Touch
