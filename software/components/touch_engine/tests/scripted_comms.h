#pragma once

#include <functional>

#include <QtCore/QStringList>

#include "appengine/abstract_comms_interface.h"
#include "appengine/schedule_comms_interface.h"

namespace touch_engine_test {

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

    bool requestEventInstances(const Touch::TimeSinceEpoch& start, const Touch::TimeSinceEpoch& end) override
    {
        calls << QStringLiteral("instances %1 %2").arg(start).arg(end);
        emit scheduleSignals.eventInstanceDataReceived({{start, 3600, 4}});
        emit scheduleSignals.finishedReceivingEventData();
        return true;
    }
    bool requestEventSeriesDetails(Touch::EventId eventId, QDate) override
    {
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
        emit scheduleSignals.eventInstanceDetailsReceived({eventId, Scheduling::Extent(), date});
        return true;
    }
    bool addEvent(Touch::NewEventRequest) override { return false; }
    bool deleteSeries(Touch::EventId) override { return false; }
    bool deleteInstance(Touch::EventId, const QDate&) override { return false; }
    bool editSeries(Touch::EventSeriesEditRequest) override { return false; }
    bool editInstance(Touch::EventInstanceEditRequest) override { return false; }
};

} // namespace touch_engine_test
