#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QStringList>

#include "appengine/abstract_comms_interface.h"
#include "appengine/schedule_comms_interface.h"

namespace touch_engine_test {

// What a test's schedule answers from (ScriptedComms::schedule).
struct ScriptedSchedule
{
    Touch::EventInstanceDataContainer instances;
    std::map<Touch::EventId, Touch::EventSeriesDetails> series;
    std::vector<Touch::EventInstanceDetails> instanceDetails;
    bool answerAtOnce = true;
};

// A host that records every call as a line of text and answers as the test scripts it.
class ScriptedComms : public Touch::AbstractCommsInterface, public Touch::ScheduleCommsInterface
{
public:
    QStringList calls;
    // Runs inside requestState, as a host that answers at once.
    std::function<void()> onRequestState;
    bool intensitySlider = true;

    void requestState() override
    {
        calls << QStringLiteral("requestState");
        if (onRequestState)
            onRequestState();
    }
    void activateScene(Touch::SceneId sceneId) override { calls << QStringLiteral("activateScene %1").arg(sceneId); }
    bool showIntensitySlider() override { return intensitySlider; }
    bool setGroupIntensityOverride(Touch::GroupId groupId, double intensity) override
    {
        calls << QStringLiteral("groupIntensity %1 %2").arg(groupId).arg(intensity);
        return true;
    }
    bool setGroupColourOverride(Touch::GroupId groupId, double intensity, QColor colour) override
    {
        calls << QStringLiteral("groupColour %1 %2 %3").arg(groupId).arg(intensity).arg(colour.name());
        return true;
    }
    bool setGroupColourTemperatureOverride(Touch::GroupId groupId, double intensity, double temperature) override
    {
        calls << QStringLiteral("groupTemperature %1 %2 %3").arg(groupId).arg(intensity).arg(temperature);
        return true;
    }
    void setSpaceIntensityMaster(Touch::SpaceId spaceId, double value) override
    {
        calls << QStringLiteral("spaceMaster %1 %2").arg(spaceId).arg(value);
    }
    bool setSpaceIntensityOverride(Touch::SpaceId spaceId, double intensity) override
    {
        calls << QStringLiteral("spaceIntensity %1 %2").arg(spaceId).arg(intensity);
        return true;
    }
    bool setSpaceColourOverride(Touch::SpaceId spaceId, double intensity, QColor colour) override
    {
        calls << QStringLiteral("spaceColour %1 %2 %3").arg(spaceId).arg(intensity).arg(colour.name());
        return true;
    }
    bool setSpaceColourTemperatureOverride(Touch::SpaceId spaceId, double intensity, double temperature) override
    {
        calls << QStringLiteral("spaceTemperature %1 %2 %3").arg(spaceId).arg(intensity).arg(temperature);
        return true;
    }
    void activateTag(Touch::TagId tagId) override { calls << QStringLiteral("activateTag %1").arg(tagId); }
    void setScheduleSuppressed(bool suppressed) override
    {
        calls << QStringLiteral("suppress %1").arg(suppressed);
    }

    // The schedule answers by default with one hour of event 4 at the range start,
    // series details of event 4 only and any instance's details. A test that sets
    // `schedule` answers from it instead: held instances, series and instance details,
    // at once or, with `answerAtOnce` false, when the test calls answerInstances.
    // Declared outside the class: a nested type with member initializers is not yet
    // default-constructible inside its enclosing class for every compiler.
    using Schedule = ScriptedSchedule;
    std::optional<Schedule> schedule;
    std::vector<std::pair<Touch::TimeSinceEpoch, Touch::TimeSinceEpoch>> unansweredRanges;
    std::vector<Touch::NewEventRequest> newEvents;
    std::vector<Touch::EventSeriesEditRequest> seriesEdits;
    std::vector<Touch::EventInstanceEditRequest> instanceEdits;

    bool requestEventInstances(const Touch::TimeSinceEpoch& start, const Touch::TimeSinceEpoch& end) override
    {
        calls << QStringLiteral("instances %1 %2").arg(start).arg(end);
        if (!schedule) {
            emit scheduleSignals.eventInstanceDataReceived({{start, 3600, 4}});
            emit scheduleSignals.finishedReceivingEventData();
            return true;
        }
        unansweredRanges.emplace_back(start, end);
        if (schedule->answerAtOnce)
            answerInstances();
        return true;
    }
    // Answers the oldest unanswered range with the held instances that overlap it.
    void answerInstances()
    {
        if (unansweredRanges.empty())
            return;
        const auto [start, end] = unansweredRanges.front();
        unansweredRanges.erase(unansweredRanges.begin());
        Touch::EventInstanceDataContainer overlapping;
        for (const auto& instance : schedule->instances)
            if (instance.start < end && instance.start + instance.duration > start)
                overlapping.push_back(instance);
        if (!overlapping.empty())
            emit scheduleSignals.eventInstanceDataReceived(overlapping);
        emit scheduleSignals.finishedReceivingEventData();
    }
    bool requestEventSeriesDetails(Touch::EventId eventId, QDate date) override
    {
        calls << QStringLiteral("seriesDetails %1 %2").arg(eventId).arg(date.toString(Qt::ISODate));
        if (schedule) {
            const auto it = schedule->series.find(eventId);
            if (it == schedule->series.end()) {
                emit scheduleSignals.invalidEventRequested();
                return false;
            }
            emit scheduleSignals.eventSeriesDetailsReceived(it->second);
            for (const auto& details : schedule->instanceDetails)
                if (details.eventId == eventId && details.date == date)
                    emit scheduleSignals.eventInstanceDetailsReceived(details);
            return true;
        }
        if (eventId != 4) {
            emit scheduleSignals.invalidEventRequested();
            return false;
        }
        Touch::EventSeriesDetails details;
        details.eventId = eventId;
        emit scheduleSignals.eventSeriesDetailsReceived(details);
        return true;
    }
    bool requestEventInstanceDetails(Touch::EventId eventId, QDate date) override
    {
        calls << QStringLiteral("instanceDetails %1 %2").arg(eventId).arg(date.toString(Qt::ISODate));
        if (schedule) {
            for (const auto& details : schedule->instanceDetails) {
                if (details.eventId == eventId && details.date == date) {
                    emit scheduleSignals.eventInstanceDetailsReceived(details);
                    return true;
                }
            }
            emit scheduleSignals.invalidEventRequested();
            return false;
        }
        emit scheduleSignals.eventInstanceDetailsReceived({eventId, Scheduling::Extent(), date});
        return true;
    }
    bool addEvent(Touch::NewEventRequest request) override
    {
        calls << QStringLiteral("addEvent");
        newEvents.push_back(request);
        return false;
    }
    bool deleteSeries(Touch::EventId eventId) override
    {
        calls << QStringLiteral("deleteSeries %1").arg(eventId);
        return false;
    }
    bool deleteInstance(Touch::EventId eventId, const QDate& date) override
    {
        calls << QStringLiteral("deleteInstance %1 %2").arg(eventId).arg(date.toString(Qt::ISODate));
        return false;
    }
    bool editSeries(Touch::EventSeriesEditRequest request) override
    {
        calls << QStringLiteral("editSeries %1").arg(request.eventId);
        seriesEdits.push_back(request);
        return false;
    }
    bool editInstance(Touch::EventInstanceEditRequest request) override
    {
        calls << QStringLiteral("editInstance %1 %2").arg(request.eventId).arg(request.date.toString(Qt::ISODate));
        instanceEdits.push_back(request);
        return false;
    }
};

} // namespace touch_engine_test
