/*
 * Runs a timeline of timed cues on engine time, time of day, timecode or an audio level. update()
 * turns the source time into a position and processCues() plays what that position has reached,
 * going round again when a loop has moved the start. Cue times count from startPosition, while
 * rateBaseTime, positionAtBase and pauseOffset tie the position to the source, so speed changes,
 * pauses and jumps adjust those instead of setting the position alone. Frames that play nothing
 * prepare the next cue. Times are in 10 ms units and rates in 16.16 fixed point.
 */
#include <algorithm>
#include <climits>

#include "playback/astro_clock.h"
#include "playback/engine_limits.h"
#include "playback/engine_neighbours.h"
#include "playback/output_live.h"
#include "playback/playback_base.h"
#include "playback/playback_engine.h"
#include "tags/tag.h"

namespace {

// A day in 10 ms units: 24 * 60 * 60 * 100.
constexpr int64_t kDay = 8640000;
constexpr int32_t kNormalRate = 0x10000;
// How far ahead (10 ms units) the next cue is set up, and the least a frame sets up of it.
constexpr int64_t kPrepareAhead = 50;
constexpr size_t kPrepareSliceAtLeast = 256;

// Half a unit is added before the shift, so the result is rounded to nearest: 3 at rate 0x8000 is
// 1.5 and gives 2.
int64_t roundedRate(int64_t x, int64_t rate)
{
    return (x * rate + 0x8000) >> 16;
}

const std::vector<PlayCue>& noCues()
{
    static const std::vector<PlayCue> empty;
    return empty;
}

// INT_MAX for a look without elements makes release() fall back on releaseFadeTime.
int32_t lookFadeOf(const PlayCue& cue)
{
    return cue.look.elements.empty() ? INT_MAX : static_cast<int32_t>(cue.look.fadeTime());
}

} // namespace

// The reference points into cuelist, so it must not be used after setCuelist() has replaced the
// list.
const std::vector<PlayCue>& TimelinePlayback::cues() const
{
    return cuelist ? cuelist->cues : noCues();
}

bool TimelinePlayback::simulating() const
{
    return engine && engine->timelineSimulationMode();
}

// The timeline's own source counts only while the engine's source mode is 1. A halted timecode or
// audio timeline runs on engine time, for which release() has set pauseOffset.
int64_t TimelinePlayback::readSource() const
{
    if (!engine)
        return 0;
    const bool followExternal = engine->timeSourceMode() == 1;
    if (timeSource == 0 || !followExternal)
        return engine->engineTime();
    if (timeSource == 1)
        return PlaybackEngine::timeOfDay();
    if (timeSource >= 100 && timeSource <= 111)
        return halted ? engine->engineTime() : engine->timecodeTime(timeSource - 100);
    if (timeSource >= 200 && timeSource <= 203) {
        if (halted)
            return engine->engineTime();
        if (lastCueTime == 0)
            return 0;
        const int32_t level = engine->audioLevel(timeSource - 200, audioBand, audioChannel, audioPeak);
        // The level picks a place in the list: with the last cue at 1001, level 0x8000 gives 500.
        // The 1 taken off keeps a level of 0x10000 just before the last cue, which would otherwise
        // end the run.
        return roundedRate(int64_t{lastCueTime} - 1, level);
    }
    return 0;
}

void TimelinePlayback::update()
{
    const uint16_t looksBefore = lookCounter;
    // Read once, so that a repeated pass after a loop works on the same instant.
    const int64_t s = readSource();
    for (;;) {
        sourceTime = s;
        const bool ignoreOffset = simulating() && engine && engine->timeSourceMode() == 0;
        if (!ignoreOffset)
            sourceTime -= timeOffset;
        if (timeSource == 1) {
            // The second modulo brings negative results back into the day: -100 becomes 8639900.
            sourceTime = ((sourceTime % kDay) + kDay) % kDay;
            if (sourceTime < heldTime) {
                // Past midnight, or the clock went back: a fresh day at normal speed.
                rate = kNormalRate;
                positionAtBase = 0;
            }
        }
        if (paused) {
            // The offset grows with the pause, so that time resumes from heldTime: held at 500
            // with the source at 800 gives 300, and 810 then continues at 510. Other sources keep
            // their offset and rejoin the source where it stands.
            if (timeSource == 0)
                pauseOffset = sourceTime - heldTime;
            sourceTime = heldTime;
        } else {
            sourceTime -= pauseOffset;
            heldTime = sourceTime;
        }
        position = positionAt(heldTime);
        positionSinceStart = position - startPosition;
        if (!processCues())
            break;
    }
    // A frame that played a cue has had its share of work.
    if (lookCounter == looksBefore)
        prepareNextCue();
    // prepareNextCue() measures this frame's movement against the old value, so it is replaced
    // last.
    m_positionBefore = position;
}

// Sets up part of the next look early, so that the work does not all fall in the frame that plays
// it. This needs a current cue and an unpaused run on source 0.
void TimelinePlayback::prepareNextCue()
{
    if (!engine || !engine->cuePreparation() || !running || !holding || paused || timeSource != 0 || currentCue < 0)
        return;
    const std::vector<PlayCue>& list = cues();
    const size_t next = static_cast<size_t>(currentCue) + 1;
    if (next >= list.size())
        return;
    const PlayCue& cue = list[next];
    const int64_t ahead = cue.time - positionSinceStart;
    if (ahead <= 0 || ahead > kPrepareAhead)
        return;
    // Spread over the frames left before the cue, by how far this frame moved on.
    const size_t total = cue.look.elements.size();
    const size_t done = preparedLook() == &cue.look ? std::min(preparedElements(), total) : 0;
    const int64_t step = std::clamp<int64_t>(position - m_positionBefore, 1, ahead);
    // Rounded up so that the work is done by the cue's time: 20000 elements left, 50 ahead and a
    // step of 2 give 800.
    const size_t share = static_cast<size_t>((static_cast<int64_t>(total - done) * step + ahead - 1) / ahead);
    prepareLook(cuelist, cue.look, static_cast<int32_t>(cue.time + startPosition), firstCueFade, true,
                std::max(share, kPrepareSliceAtLeast));
}

// Compares the position with the cue times and plays, releases or rebuilds as needed. True tells
// update() to work out the position again, as after a loop; with holding false the run is over and
// nothing is played.
bool TimelinePlayback::processCues()
{
    if (!holding)
        return false;
    const std::vector<PlayCue>& list = cues();
    if (list.empty()) {
        // The editor plays the timeline while it is built and edited: one started before its
        // cues were built, or left without any by an edit, keeps its clock, and the cues play
        // from its position when they come (setCuelist) instead of leaving it dark.
        if (!simulating()) {
            running = false;
            holding = false;
        }
        return false;
    }
    const int32_t last = static_cast<int32_t>(list.size()) - 1;
    if (positionSinceStart < 0) {
        if (currentCue == -1)
            return false;
        release(position, 0, 0, true, false);
        if (!simulating() && !external())
            holding = false;
        return false;
    }
    if (currentCue == -1) {
        // A source that joins beyond the last cue plays nothing and waits for the source to come
        // back, unless the flag ends the run.
        if (external() && positionSinceStart > lastCueTime) {
            if (flags & ExternalEndReleases)
                holding = false;
            return false;
        }
        if (positionSinceStart < list[0].time)
            return false;
        currentCue = 0;
        playCue(list[0].time + startPosition);
        if (currentCue == -1)
            return true;
        running = true;
    }
    if (currentCue == last && positionSinceStart >= list[last].time) {
        // The last cue was just played (a one-cue list): it ends without playing again.
        const int64_t over = positionSinceStart - list[last].time;
        // The overshoot as time instead of position: 20 past the cue at double speed is 10. Rate 0
        // is handled apart because it cannot be divided by.
        const int32_t f = rate == 0 ? (over > 0 ? INT_MAX : 0) : static_cast<int32_t>(over * kNormalRate / rate);
        if (!(flags & MacrosOnlyAtEnd))
            release(position - over, f, lookFadeOf(list[last]), external() && !(flags & ExternalEndReleases), false);
        currentCue = -1;
        if ((timeSource == 0 && !paused) || (flags & ExternalEndReleases) || (engine && engine->timeSourceMode() == 0))
            holding = false;
        if (!simulating() && engine) {
            if (TriggerManagerInterface* triggers = engine->triggerManager())
                triggers->dispatchTimelineEnd(static_cast<int32_t>(objectId), f);
        }
        // A last cue at time 0 would restart at the same position for ever, so it does not loop.
        if ((flags & Loop) && list[last].time != 0) {
            begin(position - over, f, false, 1, INT_MAX);
            return true;
        }
        return false;
    }
    if (positionSinceStart < list[static_cast<size_t>(currentCue)].time) {
        // With cues at 100, 200 and 300, a jump from 250 to 150 ends with h at 0, so only the
        // first look is laid down.
        int32_t h = currentCue;
        while (h >= 0 && list[static_cast<size_t>(h)].time > positionSinceStart)
            --h;
        if (h >= 0) {
            // A jump backwards: the cues up to the position are laid down again, silently.
            const bool keepPaused = paused;
            // stop() clears paused and running, so both are put back around the rebuild.
            stop();
            paused = keepPaused;
            for (int32_t i = 0; i <= h; ++i)
                applyLook(list[static_cast<size_t>(i)].look, list[static_cast<size_t>(i)].time, i, 0, false, true);
            currentCue = h;
            heldTime = sourceTime;
            running = true;
            hasStarted = true;
            return false;
        }
        release(position, 0, 0, true, false);
        if (!simulating() && !external())
            holding = false;
        return false;
    }
    // A frame can pass several cues, and they are played with their own times, not the frame's.
    // Going from 90 to 250 with cues at 100, 200 and 300 plays the first one above and the second
    // here.
    while (currentCue < last && list[static_cast<size_t>(currentCue) + 1].time <= positionSinceStart) {
        ++currentCue;
        if (currentCue == last)
            return endOfCues();
        playCue(list[static_cast<size_t>(currentCue)].time + startPosition);
    }
    return false;
}

bool TimelinePlayback::endOfCues()
{
    const std::vector<PlayCue>& list = cues();
    const PlayCue& lastCue = list.back();
    const int64_t over = positionSinceStart - lastCue.time;
    const int32_t f = rate == 0 ? (over > 0 ? INT_MAX : 0) : static_cast<int32_t>(over * kNormalRate / rate);
    if (flags & MacrosOnlyAtEnd) {
        runMacros(position - over);
    } else {
        const int64_t before = position;
        playCue(position - over);
        // A sync macro in the cue can set the position back; the end is then not final, and
        // update() looks again.
        if (position < before)
            return true;
        if (!(flags & EndKeepsLook))
            release(position - over, f, lookFadeOf(lastCue), external() && !(flags & ExternalEndReleases), false);
    }
    currentCue = -1;
    if ((timeSource == 0 && !paused) || (flags & ExternalEndReleases) || (engine && engine->timeSourceMode() == 0))
        holding = false;
    if (!simulating() && engine) {
        if (TriggerManagerInterface* triggers = engine->triggerManager())
            triggers->dispatchTimelineEnd(static_cast<int32_t>(objectId), f);
    }
    // With a start at 0, a last cue at 1000 and a position of 1003, over is 3: the new run starts
    // at 1000 and the next pass finds it 3 in, so late frames add no drift.
    if (timeSource == 0 && (flags & Loop) && lastCue.time != 0) {
        begin(position - over, f, false, 1, INT_MAX);
        return true;
    }
    return false;
}

void TimelinePlayback::playCue(int64_t time)
{
    const std::vector<PlayCue>& list = cues();
    const size_t index = static_cast<size_t>(currentCue);
    applyLook(list[index].look, static_cast<int32_t>(time), currentCue, firstCueFade, true, false);
    if (firstCueFade != INT_MAX) {
        bool kept = false;
        if (index + 1 < list.size()) {
            const int32_t gap = list[index + 1].time - list[index].time;
            if (gap < firstCueFade) {
                // A start fade of 300 with the next cue 100 later leaves 200. The next cue takes
                // that over if its own fade is at most 200; otherwise INT_MAX ends the carry.
                const int32_t remainder = firstCueFade - gap;
                const int32_t nextFade = list[index + 1].look.elements.empty()
                    ? 0
                    : static_cast<int32_t>(list[index + 1].look.fadeTime());
                if (remainder >= nextFade) {
                    firstCueFade = remainder;
                    kept = true;
                }
            }
        }
        if (!kept)
            firstCueFade = INT_MAX;
    }
    runMacros(time);
}

// Flag and sync macros are skipped in simulation, while DALI output is posted there too.
void TimelinePlayback::runMacros(int64_t at)
{
    if (currentCue < 0)
        return;
    const std::vector<PlayCue>& list = cues();
    for (const PlayCueMacro& macro : list[static_cast<size_t>(currentCue)].macros) {
        switch (macro.kind) {
        case PlayCueMacro::FLAG:
            if (!simulating() && engine) {
                if (TriggerManagerInterface* triggers = engine->triggerManager())
                    triggers->raiseTimelineFlag(static_cast<int32_t>(objectId), static_cast<uint16_t>(macro.argument),
                                                timeForPosition(at));
            }
            break;
        case PlayCueMacro::SYNC:
            if (!simulating())
                syncToFlag(macro.argument);
            break;
        case PlayCueMacro::DALI:
            OutputLive::postDaliOutput(macro.dali);
            break;
        default:
            break;
        }
    }
}

// Turns a position back into time: with base time 1000, base position 0 and double speed, position
// 400 is reached at 1200, plus the offsets. A rate of 0 counts as 1 to avoid dividing by zero.
int64_t TimelinePlayback::timeForPosition(int64_t p, bool ignoreSource) const
{
    if (external() && !ignoreSource)
        return engine ? engine->engineTime() : 0;
    const int64_t r = rate == 0 ? 1 : rate;
    int64_t t = pauseOffset + rateBaseTime + (p - positionAtBase) * kNormalRate / r;
    if (!simulating())
        t += timeOffset;
    return t;
}

// Sets the speed so that a later flag is reached at its planned time. Flags are tried in list
// order and the first usable target decides; with none the rate stays.
void TimelinePlayback::syncToFlag(uint64_t argument)
{
    if ((argument & 0xFFFF) == 0xFFFF) {
        const int64_t d = sourceTime - rateBaseTime;
        // Returns to normal speed without a jump: after 1000 units at double speed the base moves
        // by 2000 - 1000, so the position stays at 2000.
        positionAtBase += roundedRate(d, rate) - d;
        rate = kNormalRate;
        return;
    }
    auto flag = std::find_if(syncFlags.begin(), syncFlags.end(),
                             [&](const TimelineSyncFlag& f) { return f.id == static_cast<uint32_t>(argument); });
    if (flag == syncFlags.end())
        return;
    const int64_t p0 = flag->timeMs / 10;
    const int64_t t0 = timeForPosition(p0, true);
    for (auto next = flag + 1; next != syncFlags.end(); ++next) {
        const int64_t p1 = next->timeMs / 10;
        int64_t target = 0;
        if ((next->reference & 0xFFFF) == 0xFFFF) {
            target = p1 + timeOffset;
        } else {
            SyncTarget timed;
            if (!timedTarget(next->reference, localNow(), timed))
                continue;
            target = timed.time;
            // The target is a time of day, so one for a flag beyond midnight has a day added.
            if (p1 + timeOffset > kDay)
                target += kDay;
            // A window bound of INT_MAX is no bound.
            const bool afterStart = timed.windowStart == INT_MAX || target > timeOffset + timed.windowStart / 10;
            const bool beforeEnd = timed.windowEnd == INT_MAX || target < timeOffset + timed.windowEnd / 10;
            if (!(target > t0 && afterStart && beforeEnd))
                continue;
        }
        // A target not after the flag's own time gives no rate: the timeline keeps its
        // speed rather than dividing by zero or running backwards.
        if (target <= t0 || p1 <= p0)
            return;
        // 2000 positions to cover in 4000 units of time give 0x8000, half speed.
        const int64_t r = (p1 - p0) * kNormalRate / (target - t0);
        if (r <= 0 || r > INT_MAX)
            return;
        const int64_t d = t0 - timeOffset - rateBaseTime;
        // Moves the base so that both rates give the same position at the flag's time; only what
        // follows is stretched.
        positionAtBase += roundedRate(d, rate) - roundedRate(d, r);
        rate = static_cast<int32_t>(r);
        // processCues() goes on comparing cue times in this same frame, so the position must
        // follow the new rate at once.
        position = positionAt(sourceTime);
        positionSinceStart = position - startPosition;
        return;
    }
}

bool TimelinePlayback::timedTarget(uint32_t reference, const DateTime& now, SyncTarget& target) const
{
    // The binary search relies on syncPoints being sorted by reference.
    const auto point = std::lower_bound(syncPoints.begin(), syncPoints.end(), reference,
                                        [](const TimedSyncPoint& p, uint32_t r) { return p.reference < r; });
    if (point == syncPoints.end() || point->reference != reference)
        return false;
    // Waypoint kinds number the sun events as the clock does, with fixed time (2) between
    // sunset and civil dawn; fixed time and unknown kinds take the current time.
    DateTime at = now;
    if (point->kind <= uint8_t(AstronomicalEvent::Sunset))
        at = AstroClock::event(AstroClock::Event(point->kind), now);
    else if (point->kind >= uint8_t(AstronomicalEvent::CivilDawn)
             && point->kind <= uint8_t(AstronomicalEvent::NauticalDusk))
        at = AstroClock::event(AstroClock::Event(point->kind - 1), now);
    if (!at.isValid())
        return false;
    // The offset is in minutes and the result in 10 ms units since midnight: 18:15:20 with an
    // offset of 30 gives 6752000.
    target.time = ((int64_t{point->offset} + int64_t{at.hour} * 60 + at.minute) * 60 + at.second) * 100;
    target.windowStart = point->windowStart;
    target.windowEnd = point->windowEnd;
    return true;
}

// In source mode 1 an external source brings its own time, so the base is 0 whatever was passed
// in. The state is reset before begin(), which runs update() on it.
void TimelinePlayback::start(int64_t startTime, int32_t fadeTime)
{
    if (external() && engine && engine->timeSourceMode() == 1) {
        rate = kNormalRate;
        startTime = 0;
    }
    rateBaseTime = startTime;
    positionAtBase = 0;
    position = 0;
    heldTime = startTime;
    pauseOffset = 0;
    begin(0, 0, true, 0, fadeTime);
}

void TimelinePlayback::begin(int64_t newStart, int32_t eventDelay, bool restart, int32_t eventFlag, int32_t fade)
{
    paused = false;
    const std::vector<PlayCue>& list = cues();
    // In the editor's simulation a start finds the cues that the builder has delivered so
    // far, none when the start came first: the run begins all the same (see processCues).
    if (!list.empty() || simulating()) {
        if (restart) {
            int32_t releaseFade = 0;
            if (fade != 0) {
                if (engine)
                    engine->raisePlaybackElements(this);
                if (fade != INT_MAX)
                    releaseFade = fade;
                else if (!list.empty())
                    releaseFade = static_cast<int32_t>(list[0].look.fadeTime());
            }
            release(newStart, 0, releaseFade, true, false);
        }
        holding = true;
        // Must follow release(), which sets halted for an audio source.
        halted = false;
        running = true;
        hasStarted = true;
        startPosition = newStart;
        // A loop is started from within update(), which makes another pass itself; a restart calls
        // update() to reach its first cue now.
        if (restart) {
            fxTimer.mediaStartTime =
                (flags & FollowsRawTime) && engine ? static_cast<int32_t>(engine->rawFrameTime()) : 0;
            firstCueFade = fade;
            update();
        }
    }
    if (!simulating() && engine) {
        if (TriggerManagerInterface* triggers = engine->triggerManager())
            triggers->raiseTimelineStarted(static_cast<int32_t>(objectId), eventFlag, eventDelay);
    }
}

// With keepRunning, as for restarts and positions before the first cue, the output is released but
// the run goes on and no end event is raised.
void TimelinePlayback::release(int64_t time, int32_t delay, int32_t fade, bool keepRunning, bool isExplicit)
{
    if (!running && !outputThisFrame && currentCue == -1)
        return;
    paused = false;
    if (fade == INT_MAX)
        fade = static_cast<int32_t>(releaseFadeTime);
    if (timeSource == 1 || (timeSource >= 100 && timeSource <= 111)) {
        time = position;
        if (timeSource == 1) {
            const int64_t d = sourceTime - rateBaseTime;
            positionAtBase += roundedRate(d, rate) - d;
            rate = kNormalRate;
        }
    }
    PlaybackBase::release(time, delay, fade, keepRunning, isExplicit);
    currentCue = -1;
    bool halt = timeSource >= 200 && timeSource <= 203;
    if (isExplicit && timeSource >= 100 && timeSource <= 111) {
        const uint8_t state = engine ? engine->timecodeState(timeSource - 100) : 0;
        halt = (flags & ReleaseHaltsTimecode) || (state != 1 && state != 2);
    }
    if (halt) {
        halted = true;
        // From here readSource() gives engine time, and the offset takes up the difference: engine
        // time 10000 at source time 400 gives 9600.
        pauseOffset = (engine ? engine->engineTime() : 0) - sourceTime;
    }
    if (keepRunning)
        return;
    running = false;
    if (!simulating() && engine) {
        if (TriggerManagerInterface* triggers = engine->triggerManager())
            triggers->raiseTimelineEnded(static_cast<int32_t>(objectId), ((flags & Loop) && !isExplicit) ? 1 : 0,
                                         delay);
    }
}

// Resetting currentCue makes the next update() start again from the first cue; a running timeline
// is held again for that, even if its cues had ended.
void TimelinePlayback::clearElements()
{
    PlaybackBase::clearElements();
    currentCue = -1;
    if (running)
        holding = true;
}

void TimelinePlayback::stop()
{
    paused = false;
    // Cleared before clearElements(), which would otherwise set holding on a timeline that is
    // stopping.
    running = false;
    clearElements();
}

void TimelinePlayback::setPaused(bool value)
{
    paused = value;
}

// Changes speed without moving the position: after 1000 units at normal speed, a change to half
// adds 1000 - 500 to the base, and 500 + 500 is still 1000.
void TimelinePlayback::setRate(int32_t value)
{
    if (external())
        return;
    const int64_t d = sourceTime - rateBaseTime;
    positionAtBase += roundedRate(d, rate) - roundedRate(d, value);
    rate = value;
}

void TimelinePlayback::setPosition(int32_t value)
{
    const bool sim = simulating();
    if (external() && !sim)
        return;
    const bool ignoreSource = sim && engine && !engine->clockPaused();
    // A paused timeline stands at heldTime, so that is moved. A running one has its offset moved
    // the other way: going from 1000 to 400 at normal speed adds 600 to pauseOffset.
    if (paused)
        heldTime += timeForPosition(value, ignoreSource) - timeForPosition(positionSinceStart, ignoreSource);
    else
        pauseOffset += timeForPosition(positionSinceStart, ignoreSource) - timeForPosition(value, ignoreSource);
    update();
}

void TimelinePlayback::moveToFraction(int32_t fraction)
{
    if (external() || cues().empty())
        return;
    // The fraction is 16.16 of the last cue's time: 0x8000 with 3000 gives 1500.
    setPosition(static_cast<int32_t>((int64_t{fraction} * lastCueTime + 0x8000) >> 16));
}

void TimelinePlayback::setCuelist(std::shared_ptr<const PlayCuelist> list)
{
    cuelist = std::move(list);
    // The last entry is taken as the end, so the cues must be ordered by time.
    lastCueTime = cues().empty() ? 0 : cues().back().time;
    clearElements();
}

int64_t TimelinePlayback::displayTime() const
{
    if (!running || positionSinceStart < 0)
        return timeOffset;
    if (timeSource == 0 && (positionSinceStart > lastCueTime || !holding))
        return int64_t{lastCueTime} + timeOffset;
    if (positionSinceStart > length || !holding)
        return int64_t{length} + timeOffset;
    const int64_t shown = positionSinceStart + timeOffset;
    // A time of day wraps at midnight, so 8700000 shows as 60000.
    return timeSource == 1 ? shown % kDay : shown;
}

// Keeps a backward jump from passing the start: at 300, a delta of -500 becomes -300. Forward
// jumps are not limited.
int32_t TimelinePlayback::clampJump(int32_t delta) const
{
    if (delta >= 0)
        return delta;
    return static_cast<int32_t>(std::max<int64_t>(delta, -positionSinceStart));
}
