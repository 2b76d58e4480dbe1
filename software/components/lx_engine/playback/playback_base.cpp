/*
 * Keeps the clock of a playback and turns engine time into its position, then runs a static scene
 * on top of that clock. Each tick recomputes the source time and position first, because the
 * effect clock and the cue clocks are derived from them. Starting a scene only arms it: the look
 * is applied by the update that first finds the position above 0. Releasing and clearing act
 * through the engine on the play elements already handed out, and re-arm the scene's look.
 */
#include "playback/playback_base.h"

#include <algorithm>
#include <climits>

#include "playback/engine_limits.h"
#include "playback/engine_neighbours.h"
#include "playback/playback_engine.h"
#include "playback/prepared_look.h"
#include "scenes/static_scene.h"

namespace {

int64_t engineNow(const PlaybackEngine* engine)
{
    return engine ? engine->engineTime() : 0;
}

} // namespace

int64_t PlaybackBase::positionAt(int64_t time) const
{
    const bool scaled = rate != 0x10000
        || (engine && engine->timelineSimulationMode() && engine->timeSourceMode() == 0);
    // Adding 0x8000 before the shift rounds to the nearest unit: at half speed (0x8000), 101
    // elapsed units give 50.5, which becomes 51.
    if (scaled)
        return positionAtBase + (((time - rateBaseTime) * rate + 0x8000) >> 16);
    return positionAtBase + time - rateBaseTime;
}

void PlaybackBase::PreparedLookDeleter::operator()(PreparedLook* prepared) const
{
    delete prepared;
}

bool PlaybackBase::masks(int64_t fixelId) const
{
    if (!fixelMask)
        return true;
    // The sign is tested before the cast, since a negative id would otherwise turn into a huge
    // unsigned index.
    return fixelId >= 0 && static_cast<uint64_t>(fixelId) < fixelMask->size()
        && fixelMask->test(static_cast<size_t>(fixelId));
}

std::shared_ptr<VideoTimer> PlaybackBase::addCueClock(int32_t startTime, int32_t cueKey)
{
    auto clock = std::make_shared<VideoTimer>();
    clock->startTime = startTime;
    clock->cueKey = cueKey;
    cueClocks.push_back(clock);
    return clock;
}

void PlaybackBase::update()
{
    sourceTime = engineNow(engine) - pauseOffset;
    heldTime = sourceTime;
    position = positionAt(sourceTime);
}

void PlaybackBase::tick()
{
    update();
    // Latches what the play elements reported since the previous tick, then clears the flag so
    // that they must report again to keep the playback onstage.
    onstage = outputThisFrame;
    outputThisFrame = false;
    const int64_t base = (flags & FollowsRawTime) && engine ? static_cast<int64_t>(engine->rawFrameTime()) : position;
    fxTimer.mediaElapsed = static_cast<int32_t>(base - fxTimer.mediaStartTime);
    // A clock no element uses any more goes; the rest keep their order. Elements still
    // holding a removed clock keep it alive through their share.
    auto unused = [](const std::shared_ptr<VideoTimer>& clock) { return clock->users <= 0; };
    cueClocks.erase(std::remove_if(cueClocks.begin(), cueClocks.end(), unused), cueClocks.end());
    for (const std::shared_ptr<VideoTimer>& clock : cueClocks)
        clock->elapsed = clock->startTime < position ? static_cast<int32_t>(position - clock->startTime) : 0;
}

void PlaybackBase::reset()
{
    rate = 0x10000;
    positionAtBase = 0;
    pauseOffset = 0;
    rateBaseTime = 0;
    // The qualified call skips a derived tick, but the update inside it still dispatches to the
    // derived class.
    PlaybackBase::tick();
}

void PlaybackBase::stop()
{
    running = false;
    clearElements();
}

void PlaybackBase::clearElements()
{
    discardPreparedLook();
    if (engine)
        engine->detachPlaybackFromElements(this);
}

void PlaybackBase::release(int64_t time, int32_t, int32_t fade, bool, bool)
{
    if (engine)
        engine->releasePlaybackFromElements(this, time, fade);
}

void PlaybackBase::releaseAt(int64_t time, int32_t fade)
{
    // The pause offset comes off first, as in update: at normal speed with base time 1000, base
    // position 0 and 50 units paused, engine time 1250 is position 200.
    release(positionAt(time - pauseOffset), 0, fade, false, true);
}

void PlaybackBase::playLook(const std::shared_ptr<const Look>& look, int32_t fade, int32_t key)
{
    if (look)
        applyLook(*look, static_cast<int32_t>(position), key, fade, false, false);
}

// --- Static scene -----------------------------------------------------------------------

void StaticScenePlayback::start(int64_t startTime, int32_t fadeTime)
{
    rateBaseTime = startTime;
    positionAtBase = 0;
    position = 0;
    heldTime = startTime;
    pauseOffset = 0;
    firstLookFade = fadeTime;
    if (engine)
        engine->raisePlaybackElements(this);
    const int32_t lookFade = scene ? static_cast<int32_t>(scene->look.fadeTime()) : 0;
    // On a restart this fades out the previous run's elements. It must precede setting running,
    // which it clears, and it re-arms the look.
    release(0, 0, lookFade, false, false);
    running = true;
    hasStarted = true;
    fxTimer.mediaStartTime = (flags & FollowsRawTime) && engine ? static_cast<int32_t>(engine->rawFrameTime()) : 0;
    update();
    if (engine && !engine->timelineSimulationMode()) {
        if (TriggerManagerInterface* triggers = engine->triggerManager())
            triggers->raiseSceneStarted(static_cast<int32_t>(objectId), 0);
    }
}

void StaticScenePlayback::update()
{
    PlaybackBase::update();
    // A scene started at 1000 plays nothing in a frame at 1000 and its look at 1001, still dated
    // from position 0.
    if (running && position > 0 && !lookApplied) {
        lookApplied = true;
        if (scene)
            applyLook(scene->look, 0, 0, firstLookFade, true, false);
        // The start's fade serves one application; a look replayed later in the same run uses its
        // own fade.
        firstLookFade = INT_MAX;
    }
}

void StaticScenePlayback::clearElements()
{
    PlaybackBase::clearElements();
    lookApplied = false;
}

void StaticScenePlayback::release(int64_t time, int32_t delay, int32_t fade, bool keepRunning, bool isExplicit)
{
    // With nothing running, put out or applied there is nothing to fade, and no second ended event
    // is raised.
    if (!running && !outputThisFrame && !lookApplied)
        return;
    if (fade == INT_MAX)
        fade = static_cast<int32_t>(releaseFadeTime);
    PlaybackBase::release(time, delay, fade, keepRunning, isExplicit);
    // When the scene keeps running, this makes a following update apply the look again.
    lookApplied = false;
    if (keepRunning)
        return;
    running = false;
    if (engine && !engine->timelineSimulationMode()) {
        if (TriggerManagerInterface* triggers = engine->triggerManager())
            triggers->raiseSceneEnded(static_cast<int32_t>(objectId), delay);
    }
}

void StaticScenePlayback::setScene(Archive::ConstObjectPtr<StaticScene> handle)
{
    takeScene(std::move(handle));
    clearElements();
}

void StaticScenePlayback::takeScene(Archive::ConstObjectPtr<StaticScene> handle)
{
    // An empty handle leaves the previous priority in place.
    scene = std::move(handle);
    // The scene's second number is its priority among the playbacks.
    if (scene)
        priority = scene->secondNumber;
}
