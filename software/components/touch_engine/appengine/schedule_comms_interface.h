#pragma once

#include <QtCore/QDate>
#include <QtCore/QObject>

#include "models/schedule_exchange_records.h"

namespace Touch {

// Carries the host's schedule answers; the engine connects to the one inside each
// ScheduleCommsInterface.
class ScheduleCommsSignals : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void eventInstanceDataReceived(Touch::EventInstanceDataContainer instances);
    void finishedReceivingEventData();
    void eventSeriesDetailsReceived(Touch::EventSeriesDetails details);
    void eventInstanceDetailsReceived(Touch::EventInstanceDetails details);
    void invalidEventRequested();
};

// The scheduled events of the lighting system, as the host offers them. Unlike the
// comms interface, its callers rely on it being there: the host attaches it before the
// engine creates its first project context.
class ScheduleCommsInterface
{
public:
    virtual ~ScheduleCommsInterface();

    // Answered with eventInstanceDataReceived (any number of times), then
    // finishedReceivingEventData.
    virtual bool requestEventInstances(const TimeSinceEpoch& start, const TimeSinceEpoch& end) = 0;
    // Answered with the details, or invalidEventRequested for an event the host lacks.
    virtual bool requestEventSeriesDetails(EventId eventId, QDate date) = 0;
    virtual bool requestEventInstanceDetails(EventId eventId, QDate date) = 0;
    virtual bool addEvent(NewEventRequest request) = 0;
    virtual bool deleteSeries(EventId eventId) = 0;
    virtual bool deleteInstance(EventId eventId, const QDate& date) = 0;
    virtual bool editSeries(EventSeriesEditRequest request) = 0;
    virtual bool editInstance(EventInstanceEditRequest request) = 0;

    // First member: the engine connects to it for the answers.
    ScheduleCommsSignals scheduleSignals;
};

} // namespace Touch
