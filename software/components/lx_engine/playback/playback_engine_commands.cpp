/*
 * Carries out the commands other threads queue for the playback engine, and starts a timeline
 * whose start had to wait for its playback to exist. A single switch picks the work by kind; the
 * meaning of p0 to p4 changes from kind to kind, so p0 may be a 64-bit time or two separate 32-bit
 * halves. Targets are looked up by id or index at execution time, and a command whose timeline,
 * scene or payload is not found passes without effect. In simulation mode a timeline start that
 * finds no playback is remembered in m_pendingSimulationStart, which later start and release
 * commands replace or cancel and startPendingSimulation consumes.
 */
#include <QDate>
#include <QTime>

#include "os/failed_check.h"
#include "playback/engine_neighbours.h"
#include "playback/play_fix_element.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "playback/space_engine.h"
#include "playback/tag_engine.h"
#include "schedule/schedule_engine.h"

namespace {

// The override playback for the kinds that act on it; it exists from the engine's
// construction on, so the check never fires.
PlaybackBase& overridePlaybackOf(const PlaybackEngine& engine)
{
    PlaybackBase* pPlayback = engine.enginePlayback(PlaybackEngine::OverridePlaybackIndex);
    KORVEL_ASSERT(pPlayback);
    return *pPlayback;
}

// Ends the override on the listed elements only, so other elements keep theirs. The release is
// timed at the override playback's own position, not at a time from the command. Ids without a
// player are skipped.
void releaseOverrideFromElements(PlaybackEngine& engine, const std::vector<uint32_t>& elementIds, int32_t fade)
{
    PlaybackBase& overrides = overridePlaybackOf(engine);
    for (uint32_t elementId : elementIds) {
        if (PlayFixElement* player = engine.elementPlayer(elementId))
            player->releasePlayback(&overrides, overrides.position, fade);
    }
}

} // namespace

// Release times travel as the whole 64-bit p0, like start times, so that a release made
// after the engine has run for 2^31 units (about 248 days) still lands at its time.
void PlaybackEngine::execute(PlaybackCommand& command)
{
    using Kind = PlaybackCommand::Kind;
    // Read once, because the GUI thread may change the flag at any moment; the whole command then
    // sees one mode.
    const bool simulation = timelineSimulationMode();

    switch (command.kind) {
    case Kind::StartTimeline:
        // Any new start, of whichever timeline, replaces a remembered one, so at most one start is
        // ever pending.
        m_pendingSimulationStart = PendingStart();
        if (TimelinePlayback* timeline = timelinePlayback(command.p1)) {
            if (simulation) {
                // In simulation the timeline is reset first and starts at the present engine time;
                // the time in p0 is not used.
                timeline->reset();
                timeline->start(engineTime(), command.p2);
            } else {
                timeline->start(command.p0, command.p2);
            }
        } else if (simulation) {
            // Only the id and the fade are kept. The start time is taken when the playback
            // appears.
            m_pendingSimulationStart = {command.p1, command.p2};
        }
        break;
    case Kind::ReleaseTimeline:
        // A release that arrives before the playback exists must cancel the remembered start, or
        // the timeline would begin after the user had released it.
        if (m_pendingSimulationStart.timelineId == command.p1)
            m_pendingSimulationStart = PendingStart();
        if (TimelinePlayback* timeline = timelinePlayback(command.p1)) {
            timeline->releaseAt(simulation ? engineTime() : command.p0, command.p2);
            timeline->holding = false;
        }
        break;
    case Kind::ToggleTimeline:
        if (TimelinePlayback* timeline = timelinePlayback(command.p1)) {
            if (timeline->running) {
                timeline->releaseAt(command.p0, command.p2);
                timeline->holding = false;
            } else {
                timeline->start(command.p0, command.p2);
            }
        }
        break;
    case Kind::PauseTimeline:
    case Kind::ResumeTimeline:
        if (TimelinePlayback* timeline = timelinePlayback(command.p1))
            timeline->setPaused(command.kind == Kind::PauseTimeline);
        break;
    case Kind::SetTimelineRate:
        if (TimelinePlayback* timeline = timelinePlayback(command.p1))
            timeline->setRate(command.p2);
        break;
    case Kind::SetTimelinePosition:
        if (TimelinePlayback* timeline = timelinePlayback(command.p1))
            timeline->setPosition(command.p2);
        break;
    case Kind::StartScene:
        if (StaticScenePlayback* scene = scenePlayback(command.p1))
            scene->start(command.p0, EngineFixed::OWN_TIME);
        break;
    case Kind::ReleaseScene:
        if (StaticScenePlayback* scene = scenePlayback(command.p1))
            scene->releaseAt(command.p0, command.p2);
        break;
    case Kind::ToggleScene:
        if (StaticScenePlayback* scene = scenePlayback(command.p1)) {
            if (scene->running)
                scene->releaseAt(command.p0, command.p2);
            else
                scene->start(command.p0, EngineFixed::OWN_TIME);
        }
        break;
    case Kind::PlayLook:
        // p0 is no time here: its low half selects the engine playback and its high half is handed
        // to playLook.
        if (PlaybackBase* playback = enginePlayback(command.p0Low())) {
            if (auto* look = command.payloadAs<std::shared_ptr<const Look>>())
                playback->playLook(*look, command.p0High(), -1);
        }
        break;
    case Kind::ReleaseEnginePlayback:
        // The override playback fades out from the present engine time over the high half of p0.
        // The other engine playbacks are detached from their elements without a fade.
        if (command.p0Low() == OverridePlaybackIndex)
            overridePlaybackOf(*this).releaseAt(engineTime(), command.p0High());
        else if (PlaybackBase* playback = enginePlayback(command.p0Low()))
            detachPlaybackFromElements(playback);
        break;
    case Kind::OverrideFixture:
        if (auto* target = command.payloadAs<PlaybackCommand::FixtureOverride>())
            overrideFixture(target->fixtureId, target->values);
        break;
    case Kind::OverrideFixtures:
        if (auto* targets = command.payloadAs<PlaybackCommand::FixturesOverride>()) {
            const bitvector& ids = targets->fixtureIds;
            // Visits the set bits in ascending order: with bits 3 and 7 set, fixtures 3 and 7 are
            // overridden and the next find_next returns npos, which ends the loop. An empty set
            // does nothing.
            for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
                overrideFixture(static_cast<int32_t>(id), targets->values);
        }
        break;
    case Kind::OverrideGroup:
        if (auto* target = command.payloadAs<PlaybackCommand::GroupOverride>())
            overridePlaybackOf(*this).applyOverrideToList(elementsOfGroup(target->groupId), target->values);
        break;
    case Kind::ClearFixtureOverride:
        releaseOverrideFromElements(*this, elementsOfFixture(command.p1), command.p2);
        break;
    case Kind::ClearGroupOverride:
        // The fade of a group is in p3, while the fixture kind above has it in p2.
        releaseOverrideFromElements(*this, elementsOfGroup(command.p1), command.p3);
        break;
    case Kind::ReleaseAllInGroup:
        // The switches are packed as bytes: byte 0 of p4 inverts the group choice, byte 0 of p1
        // includes timelines and byte 1 scenes. With byte 0 of p1 zero and byte 1 nonzero, only
        // scenes are released.
        releaseAllInGroup(command.p0, command.p2, command.p3, PlaybackCommand::byteOf(command.p4, 0) != 0,
                          PlaybackCommand::byteOf(command.p1, 0) != 0, PlaybackCommand::byteOf(command.p1, 1) != 0);
        break;
    case Kind::ReleaseAll:
        releaseAll(command.p0, command.p2, PlaybackCommand::byteOf(command.p1, 0) != 0,
                   PlaybackCommand::byteOf(command.p1, 1) != 0);
        break;
    case Kind::PauseAll:
        pauseAll();
        break;
    case Kind::ResumeAll:
        resumeAll();
        break;
    case Kind::SetIntensityMaster:
    case Kind::SetIntensityMasterAlt:
        // p2 is the level, p3 the fade and p4 the delay; both kinds act alike.
        setIntensityMaster(static_cast<GroupFaderKey>(command.p1), command.p0, command.p2, command.p3, command.p4);
        break;
    case Kind::IncreaseIntensityMaster:
        increaseIntensityMaster(static_cast<GroupFaderKey>(command.p1), command.p0, command.p2, command.p3, command.p4);
        break;
    case Kind::DecreaseIntensityMaster:
        decreaseIntensityMaster(static_cast<GroupFaderKey>(command.p1), command.p0, command.p2, command.p3, command.p4);
        break;
    case Kind::StartSpaceScene:
        spaceEngine().startScene(static_cast<uint32_t>(command.p1), command.p2, command.p0);
        break;
    case Kind::ReleaseSpaceScene:
        spaceEngine().releaseScene(static_cast<uint32_t>(command.p1), command.p2, command.p0);
        break;
    case Kind::ActivateTag:
        tagEngine().activateTag(static_cast<uint32_t>(command.p1), EngineFixed::OWN_TIME, command.p0);
        break;
    case Kind::SetSpaceOverride:
        if (auto* target = command.payloadAs<PlaybackCommand::SpaceOverride>())
            spaceEngine().setSpaceOverride(target->target, target->values);
        break;
    case Kind::SetScheduleSuppressed:
        scheduleEngine().setSuppressed(PlaybackCommand::byteOf(command.p1, 0) != 0, command.p0);
        break;
    case Kind::ClearSpaceOverride:
        spaceEngine().clearOverride(command.p1, command.p2);
        break;
    case Kind::WaitForEngine:
        // The command has no work of its own. It serves a caller that enqueues with the wait flag
        // and needs frames to have passed.
        break;
    case Kind::ResetSimulation:
        resetPlayback();
        setClockPaused(false);
        // Loaded once into a local, so that the null test and the call use the same pointer even
        // if another thread registers a different manager in between.
        if (TriggerManagerInterface* triggers = m_triggerManager.load())
            triggers->reset();
        startSpaceAndSceneSupport();
        break;
    case Kind::PauseClock:
        setClockPaused(true);
        break;
    case Kind::ResumeClock:
        setClockPaused(false);
        break;
    case Kind::ClearSimulation:
        // Unlike ResetSimulation, this leaves the clock's pause state alone and stops the schedule
        // and tags instead of starting the space and scene support.
        resetPlayback();
        stopScheduleAndTags();
        break;
    case Kind::JumpTime: {
        // The low half of p0 is a signed jump in 10 ms units, so -500 means 5 s back; the high
        // half is a timeline id. Only a backward jump in simulation is passed through that
        // timeline's clampJump; forward jumps and jumps outside simulation go to the clock
        // unchanged.
        int32_t delta = command.p0Low();
        if (simulation && delta < 0) {
            if (TimelinePlayback* timeline = timelinePlayback(command.p0High()))
                delta = timeline->clampJump(delta);
        }
        jumpClock(delta);
        break;
    }
    case Kind::SetClockRate:
        setRate(command.p0Low());
        break;
    case Kind::SetTimeSourceMode:
        m_timeSourceMode = command.p0Low();
        break;
    case Kind::SetDateTime:
        // The date is a Julian day number and the time is in milliseconds, not the engine's 10 ms
        // units: 43200000 is 12:00.
        scheduleEngine().setDateTime(QDate::fromJulianDay(command.p0Low()),
                                     QTime::fromMSecsSinceStartOfDay(command.p0High()), engineTime());
        break;
    case Kind::SetPreviewSpace:
        spaceEngine().setPlaybackSpaceMask(enginePlayback(PreviewPlaybackIndex), command.p1);
        break;
    case Kind::ProcessProjectProperties:
        processProjectProperties();
        break;
    default:
        // Kinds 15, 18, 26 to 29, 37 to 99, 109 and above 110 change nothing; a payload is
        // freed with the command.
        break;
    }
}

void PlaybackEngine::startPendingSimulation()
{
    // Copied because the member is cleared before the start uses the values.
    const PendingStart pending = m_pendingSimulationStart;
    // A start remembered in simulation must not fire once that mode is off, so it is dropped.
    if (!timelineSimulationMode()) {
        m_pendingSimulationStart = PendingStart();
        return;
    }
    TimelinePlayback* timeline = timelinePlayback(pending.timelineId);
    // The start stays remembered here, so a later call can try again.
    if (!timeline)
        return;
    // Cleared before starting, so the timeline is started once and not again on the next call. The
    // start then runs as StartTimeline does in simulation, at the engine time of this call.
    m_pendingSimulationStart = PendingStart();
    timeline->reset();
    timeline->start(engineTime(), pending.fade);
}
