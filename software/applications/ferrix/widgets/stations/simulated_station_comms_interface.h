#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QDate>

#include "appengine/abstract_comms_interface.h"
#include "appengine/schedule_comms_interface.h"
#include "playback/override_values.h"

class AstronomicalEventCalculator;
class ScheduleTagSetModel;
class ZelvoStateMachine;

namespace Zelvo {
class SchedulingEvent;
}

// What a simulated touch station talks to instead of a controller: its scene, master,
// override, tag and schedule requests go to the playback engine, and the engine's state
// comes back through the comms signals. Requests that change the running show are carried
// out only while the editor is in "ProjectSimulationActive"; tag activation and the
// schedule switch always pass. The schedule is read from the project; a simulated station
// cannot edit it. One per simulated station, shared by the station simulation manager and
// the station's window. GUI thread only.
class SimulatedStationCommsInterface : public Touch::AbstractCommsInterface, public Touch::ScheduleCommsInterface
{
    Q_OBJECT

public:
    // The target word of an override: bit 31 set for a group, bits 29-30 the kind, bits
    // 0-28 the group or space id. The kinds are the engine's override target kinds; for
    // the engine's kind 0, all elements, a station reports nothing.
    enum OverrideKind : uint32_t
    {
        NoOverride = OverrideTargetKind::ALL_ELEMENTS,
        IntensityOverride = OverrideTargetKind::INTENSITY,
        ColourOverride = OverrideTargetKind::COLOUR,
        ColourTemperatureOverride = OverrideTargetKind::COLOUR_TEMPERATURE,
    };
    static constexpr uint32_t GROUP_TARGET_BIT = 0x80000000u;
    static constexpr uint32_t TARGET_ID_MASK = 0x1FFFFFFFu;
    static OverrideTarget overrideTarget(bool group, OverrideKind kind, uint32_t id);
    static OverrideKind overrideKind(OverrideTarget target) { return OverrideKind((target >> 29) & 3u); }
    static bool isGroupTarget(OverrideTarget target) { return (target & GROUP_TARGET_BIT) != 0; }

    // The engine's 0-65536 levels of a 0.0-1.0 intensity or colour temperature (clamped),
    // of a 0-255 colour part, and of a 0.0-1.0 master (clamped).
    static int32_t unitLevel(double value);
    static int32_t colourLevel(int component);
    static int32_t masterLevel(double value);

    // Follows the machine's "ProjectSimulationActive"; without a machine the simulation
    // never counts as active. Not owned.
    explicit SimulatedStationCommsInterface(ZelvoStateMachine* stateMachine);
    ~SimulatedStationCommsInterface() override;

    // --- Touch::AbstractCommsInterface -------------------------------------------------
    void requestState() override;
    void activateScene(Touch::SceneId sceneId) override;
    // A simulated station always offers the intensity slider.
    bool showIntensitySlider() override { return true; }
    bool setGroupIntensityOverride(Touch::GroupId groupId, double intensity) override;
    bool setGroupColourOverride(Touch::GroupId groupId, double intensity, QColor colour) override;
    bool setGroupColourTemperatureOverride(Touch::GroupId groupId, double intensity, double colourTemperature) override;
    void setSpaceIntensityMaster(Touch::SpaceId spaceId, double value) override;
    bool setSpaceIntensityOverride(Touch::SpaceId spaceId, double intensity) override;
    bool setSpaceColourOverride(Touch::SpaceId spaceId, double intensity, QColor colour) override;
    bool setSpaceColourTemperatureOverride(Touch::SpaceId spaceId, double intensity, double colourTemperature) override;
    void activateTag(Touch::TagId tagId) override;
    void setScheduleSuppressed(bool suppressed) override;

    // --- Touch::ScheduleCommsInterface -------------------------------------------------
    bool requestEventInstances(const Touch::TimeSinceEpoch& start, const Touch::TimeSinceEpoch& end) override;
    bool requestEventSeriesDetails(Touch::EventId eventId, QDate date) override;
    bool requestEventInstanceDetails(Touch::EventId eventId, QDate date) override;
    bool addEvent(Touch::NewEventRequest) override { return false; }
    bool deleteSeries(Touch::EventId) override { return false; }
    bool deleteInstance(Touch::EventId, const QDate&) override { return false; }
    bool editSeries(Touch::EventSeriesEditRequest) override { return false; }
    bool editInstance(Touch::EventInstanceEditRequest) override { return false; }

    // Every space's current scene and how it shows (with the space's overrides
    // invalidated for a plainly active one), every space's master, then the schedule
    // switch.
    void sendSpaceStates();
    // Every scene inactive and every master at full: the project simulation has stopped.
    void resetStates();
    // One entry of the engine's space-state events, while the project simulation runs.
    void onSpaceStateChanged(uint32_t spaceId, uint32_t sceneId, uint8_t state);
    // The scene part of sendSpaceStates only.
    void sendSceneStates();

private:
    bool simulationActive() const;
    // Sends an override when the simulation is active; always false, as the station
    // learns the override from the engine's report.
    bool sendOverride(bool group, OverrideKind kind, uint32_t id, const OverrideValues& values);
    bool sendInstanceDetails(const Zelvo::SchedulingEvent& event, Touch::EventId eventId, const QDate& date);

    std::unique_ptr<AstronomicalEventCalculator> m_calculator;
    std::unique_ptr<ScheduleTagSetModel> m_schedule;
    ZelvoStateMachine* m_stateMachine;
};
