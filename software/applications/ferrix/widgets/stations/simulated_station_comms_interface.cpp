/*
 * Connects a touch station's interface to the local playback engine and the open project. Scene
 * starts, overrides and space masters reach PlaybackAPI only while the state machine's project
 * simulation state is active; tags and schedule suppression are passed on regardless. Schedule
 * requests are answered from the archive and a ScheduleTagSetModel by signals emitted before the
 * call returns. State travels back as signals too: entering simulation reports the spaces, leaving
 * it resets what the station shows, and onSpaceStateChanged passes on single changes in between.
 */
#include "widgets/stations/simulated_station_comms_interface.h"

#include <algorithm>

#include <QtCore/QDateTime>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "groups/space.h"
#include "models/schedule_tag_set_model.h"
#include "playback/group_fader.h"
#include "playback/playback_api.h"
#include "scenes/scene.h"
#include "util/astronomical_event_calculator.h"
#include "util/scheduling_event.h"

namespace {

// Every tag set and every space: a simulated station sees the whole schedule.
constexpr size_t TAG_SET_BITS = 40;
constexpr size_t SPACE_BITS = 30;

// Marks a component that an override does not carry. It lies outside the 0 to 65536 that the level
// conversions produce, so it cannot be mistaken for a level.
constexpr int32_t NOT_SET = -1;

// Overridden wins when both flags are set; Active therefore means neither overridden nor modified.
Touch::SceneState touchStateOf(const PlaybackAPI::SpaceState& space)
{
    if (space.overridden)
        return Touch::Overridden;
    if (space.modified)
        return Touch::Modified;
    return Touch::Active;
}

bitvector allSet(size_t bits)
{
    bitvector set(bits);
    set.set();
    return set;
}

} // namespace

OverrideTarget SimulatedStationCommsInterface::overrideTarget(bool group, OverrideKind kind, uint32_t id)
{
    // The kind takes bits 29 and 30, and the & 3 keeps it from reaching bit 31: kind 2 becomes
    // 0x40000000. Id bits outside TARGET_ID_MASK are dropped.
    return (group ? GROUP_TARGET_BIT : 0u) | ((uint32_t(kind) & 3u) << 29) | (id & TARGET_ID_MASK);
}

int32_t SimulatedStationCommsInterface::unitLevel(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    // The value is first cut to a 16-bit step, then rescaled with rounding so that full is exactly
    // 65536: 1.0 gives 65535 and then 65536, 0.5 gives 32767 and stays 32767. The product can
    // reach 4294901760, hence the 64-bit type.
    const auto q = int64_t(uint16_t(clamped * 65535.0));
    return int32_t((q * 65536 + 32767) / 65535);
}

int32_t SimulatedStationCommsInterface::colourLevel(int component)
{
    // Adding 127 rounds to the nearest level: 0 gives 0, 128 gives 32897 and 255 gives 65536.
    // There is no clamp, as QColor's components already lie in 0 to 255.
    return int32_t((int64_t(component) * 65536 + 127) / 255);
}

int32_t SimulatedStationCommsInterface::masterLevel(double value)
{
    // Scales in one step and cuts off the fraction, so results can differ from unitLevel by one:
    // 0.5 is 32768 here and 32767 there.
    return int32_t(std::clamp(value, 0.0, 1.0) * 65536.0);
}

SimulatedStationCommsInterface::SimulatedStationCommsInterface(ZelvoStateMachine* stateMachine)
    : m_calculator(std::make_unique<AstronomicalEventCalculator>()), m_stateMachine(stateMachine)
{
    // The location is set before the schedule model receives the calculator. The model gets a
    // plain pointer, so the calculator must outlive it.
    m_calculator->setLocationFromProject();
    m_schedule = std::make_unique<ScheduleTagSetModel>(m_calculator.get());
    m_schedule->setVisibleTagSets(allSet(TAG_SET_BITS));
    m_schedule->setVisibleSpaces(allSet(SPACE_BITS));
    // A null state machine is allowed: simulationActive then stays false and no state is reported
    // on entering or leaving simulation.
    if (m_stateMachine) {
        QAbstractState* simulation = m_stateMachine->projectSimulationActive();
        connect(simulation, &QAbstractState::entered, this, &SimulatedStationCommsInterface::sendSpaceStates);
        connect(simulation, &QAbstractState::exited, this, &SimulatedStationCommsInterface::resetStates);
    }
}

SimulatedStationCommsInterface::~SimulatedStationCommsInterface()
{
    // The model reads the calculator while it goes.
    m_schedule.reset();
}

bool SimulatedStationCommsInterface::simulationActive() const
{
    return m_stateMachine && m_stateMachine->projectSimulationActive()->active();
}

// --- Touch::AbstractCommsInterface ---------------------------------------------------------

void SimulatedStationCommsInterface::requestState()
{
    bitvector tags;
    PlaybackAPI::activeTags(tags);
    // Each set bit is a tag number: bits 3 and 7 emit two signals, and an empty set emits none.
    // Tags are reported outside simulation too, unlike the space states below.
    for (size_t tag = tags.find_first(); tag != bitvector::npos; tag = tags.find_next(tag))
        emit tagActivated(Touch::TagId(tag));
    if (simulationActive())
        sendSpaceStates();
}

void SimulatedStationCommsInterface::activateScene(Touch::SceneId sceneId)
{
    // Outside simulation the request is dropped without a signal.
    if (simulationActive())
        PlaybackAPI::startSpaceScene(int32_t(sceneId), 2147483647, PlaybackAPI::engineTime());
}

// The six override setters all come through here, so this is their one check for simulation. The
// flag group tells a group id from a space id, which may have the same number.
bool SimulatedStationCommsInterface::sendOverride(bool group, OverrideKind kind, uint32_t id,
                                                  const OverrideValues& values)
{
    if (simulationActive())
        PlaybackAPI::setSpaceOverride(overrideTarget(group, kind, id), values);
    return false;
}

bool SimulatedStationCommsInterface::setGroupIntensityOverride(Touch::GroupId groupId, double intensity)
{
    // The first five values are intensity, red, green, blue and colour temperature. An intensity
    // override fills the first and leaves the other four at NOT_SET.
    return sendOverride(true, IntensityOverride, groupId,
                        {unitLevel(intensity), NOT_SET, NOT_SET, NOT_SET, NOT_SET, 0, 0});
}

bool SimulatedStationCommsInterface::setGroupColourOverride(Touch::GroupId groupId, double intensity, QColor colour)
{
    // The colour is not scaled by the intensity; they travel side by side. Full intensity with red
    // 255, green 128 and blue 0 gives 65536, 65536, 32897 and 0.
    return sendOverride(true, ColourOverride, groupId,
                        {unitLevel(intensity), colourLevel(colour.red()), colourLevel(colour.green()),
                         colourLevel(colour.blue()), NOT_SET, 0, 0});
}

bool SimulatedStationCommsInterface::setGroupColourTemperatureOverride(Touch::GroupId groupId, double intensity,
                                                                       double colourTemperature)
{
    // The colour temperature is a fraction from 0 to 1, not kelvin: unitLevel would clamp 2700 to
    // 1 and send 65536.
    return sendOverride(true, ColourTemperatureOverride, groupId,
                        {unitLevel(intensity), NOT_SET, NOT_SET, NOT_SET, unitLevel(colourTemperature), 0, 0});
}

void SimulatedStationCommsInterface::setSpaceIntensityMaster(Touch::SpaceId spaceId, double value)
{
    // A master does not pass through sendOverride, so it checks for simulation itself. It also
    // uses masterLevel, not unitLevel.
    if (simulationActive())
        PlaybackAPI::setMasterIntensity(GroupFaderKeys::forSpace(spaceId & 0xFFu), PlaybackAPI::engineTime(),
                                        masterLevel(value), 0, 0);
}

bool SimulatedStationCommsInterface::setSpaceIntensityOverride(Touch::SpaceId spaceId, double intensity)
{
    // The space setters build the same values as their group counterparts; only the false changes
    // the target.
    return sendOverride(false, IntensityOverride, spaceId,
                        {unitLevel(intensity), NOT_SET, NOT_SET, NOT_SET, NOT_SET, 0, 0});
}

bool SimulatedStationCommsInterface::setSpaceColourOverride(Touch::SpaceId spaceId, double intensity, QColor colour)
{
    return sendOverride(false, ColourOverride, spaceId,
                        {unitLevel(intensity), colourLevel(colour.red()), colourLevel(colour.green()),
                         colourLevel(colour.blue()), NOT_SET, 0, 0});
}

bool SimulatedStationCommsInterface::setSpaceColourTemperatureOverride(Touch::SpaceId spaceId, double intensity,
                                                                       double colourTemperature)
{
    return sendOverride(false, ColourTemperatureOverride, spaceId,
                        {unitLevel(intensity), NOT_SET, NOT_SET, NOT_SET, unitLevel(colourTemperature), 0, 0});
}

void SimulatedStationCommsInterface::activateTag(Touch::TagId tagId)
{
    // Not tied to simulation, which matches requestState reporting the active tags at any time.
    PlaybackAPI::activateTag(int32_t(tagId), PlaybackAPI::engineTime());
}

void SimulatedStationCommsInterface::setScheduleSuppressed(bool suppressed)
{
    PlaybackAPI::setScheduleSuppressed(suppressed);
}

// --- Touch::ScheduleCommsInterface ---------------------------------------------------------

bool SimulatedStationCommsInterface::requestEventInstances(const Touch::TimeSinceEpoch& start,
                                                           const Touch::TimeSinceEpoch& end)
{
    // Both ends are seconds since the epoch and are read as UTC, so the local time zone does not
    // shift the range.
    m_schedule->setTimeRange(QDateTime::fromSecsSinceEpoch(start, Qt::UTC),
                             QDateTime::fromSecsSinceEpoch(end, Qt::UTC));
    Touch::EventInstanceDataContainer instances;
    m_schedule->forEachByTime([&](const Scheduling::Instance& instance) {
        instances.push_back({instance.start.toSecsSinceEpoch(), instance.duration, instance.eventId});
    });
    // One signal carries the whole list and the finishing signal follows it. A range without
    // events still sends both, so the station is not left waiting.
    emit scheduleSignals.eventInstanceDataReceived(instances);
    emit scheduleSignals.finishedReceivingEventData();
    // The model holds instances only during a request; the next one sets its own range.
    m_schedule->clear();
    return true;
}

bool SimulatedStationCommsInterface::requestEventSeriesDetails(Touch::EventId eventId, QDate date)
{
    // A negative id is never looked up: it gives a null pointer and ends like an id without an
    // event.
    const auto event = eventId < 0 ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                   : Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(eventId));
    if (!event)
        return false;
    Touch::EventSeriesDetails details;
    details.eventId = eventId;
    details.extent = event->baseExtent;
    details.recurrenceRule = event->rule;
    details.recurrenceEnd = event->recurrenceEnd;
    // The dates taken out of the series one by one.
    for (const Scheduling::DateRange& range : event->excludedRanges) {
        // Only ranges of a single day count as exception dates: 24 to 24 December is added, 3 to 5
        // May is not. The validity test is needed because two null dates also compare equal.
        if (range.from.isValid() && range.from == range.to)
            details.exceptionDates.insert(range.from);
    }
    emit scheduleSignals.eventSeriesDetailsReceived(details);
    // Sent after the series details. The result is not used: if the event does not occur on that
    // date, invalidEventRequested is emitted, yet the call returns true because the series was
    // found.
    sendInstanceDetails(*event, eventId, date);
    return true;
}

bool SimulatedStationCommsInterface::requestEventInstanceDetails(Touch::EventId eventId, QDate date)
{
    const auto event = eventId < 0 ? Archive::ConstObjectPtr<Zelvo::SchedulingEvent>()
                                   : Archive::get<Zelvo::SchedulingEvent>(Archive::ObjectId(eventId));
    if (!event) {
        // A missing event is announced by signal as well as by the result; the series request
        // reports it by its result alone.
        emit scheduleSignals.invalidEventRequested();
        return false;
    }
    return sendInstanceDetails(*event, eventId, date);
}

bool SimulatedStationCommsInterface::sendInstanceDetails(const Zelvo::SchedulingEvent& event,
                                                         Touch::EventId eventId, const QDate& date)
{
    const auto [extent, seriesDate] = event.occurrenceOn(date);
    // An invalid series date means that the event has no occurrence on the requested day.
    if (!seriesDate.isValid()) {
        emit scheduleSignals.invalidEventRequested();
        return false;
    }
    // Carries the date that was asked for, not the series date, so the station can match the
    // answer to its request.
    emit scheduleSignals.eventInstanceDetailsReceived({eventId, extent, date});
    return true;
}

// --- State reports ---------------------------------------------------------------------------

void SimulatedStationCommsInterface::sendSpaceStates()
{
    for (auto it = Archive::iterate<Space>(); it.advance();) {
        const uint32_t spaceId = it.current().objectId();
        const PlaybackAPI::SpaceState space = PlaybackAPI::spaceState(int32_t(spaceId));
        // A negative scene means that none is current; the space then reports only its master.
        if (space.currentScene >= 0) {
            const Touch::SceneState state = touchStateOf(space);
            emit sceneStateChanged(Touch::SceneId(space.currentScene), state);
            // An active scene is neither overridden nor modified, so overrides the station still
            // shows for this space are out of date.
            if (state == Touch::Active)
                emit spaceOverridesInvalidated(spaceId);
        }
        const GroupFaderKey key = GroupFaderKeys::forSpace(spaceId) & 0xFFFFu;
        // The engine's master is in percent and the station expects a fraction: 75 becomes 0.75.
        emit spaceIntensityMasterChanged(spaceId, PlaybackAPI::getIntensityMaster(key) / 100.0);
    }
    emit scheduleSuppressedChanged(PlaybackAPI::scheduleSuppressed());
}

// Reports scenes alone: unlike sendSpaceStates it sends no masters and invalidates no overrides.
void SimulatedStationCommsInterface::sendSceneStates()
{
    for (auto it = Archive::iterate<Space>(); it.advance();) {
        const PlaybackAPI::SpaceState space = PlaybackAPI::spaceState(int32_t(it.current().objectId()));
        if (space.currentScene >= 0)
            emit sceneStateChanged(Touch::SceneId(space.currentScene), touchStateOf(space));
    }
}

void SimulatedStationCommsInterface::resetStates()
{
    // Goes through the scenes rather than the spaces' current ones, so that no scene stays lit on
    // the station. Only signals are sent; the playback engine is not touched.
    for (auto it = Archive::iterate<Scene>(); it.advance();)
        emit sceneStateChanged(it.current().objectId(), Touch::Inactive);
    for (auto it = Archive::iterate<Space>(); it.advance();)
        emit spaceIntensityMasterChanged(it.current().objectId(), 1.0);
}

void SimulatedStationCommsInterface::onSpaceStateChanged(uint32_t spaceId, uint32_t sceneId, uint8_t state)
{
    // A report that arrives after simulation has ended is dropped; otherwise it would undo what
    // resetStates has just sent.
    if (!simulationActive())
        return;
    // Only 1 to 3 are cast to the enum; 0 or an unexpected value such as 7 becomes Inactive.
    const Touch::SceneState touchState = state >= 1 && state <= 3 ? Touch::SceneState(state) : Touch::Inactive;
    emit sceneStateChanged(sceneId, touchState);
    if (touchState == Touch::Active)
        emit spaceOverridesInvalidated(spaceId);
}
