/*
 * Turns a stored cue list into the list of looks, times and macros that a timeline playback runs,
 * and builds that playback from the list and the stored timeline with the same id.
 */
#include "playback/cuelist_adapter.h"

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "playback/playback_base.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"

std::shared_ptr<const PlayCuelist> makePlayCuelist(const Cuelist& cuelist)
{
    auto list = std::make_shared<PlayCuelist>();
    list->cues.reserve(cuelist.cues.size());
    for (const Cue& cue : cuelist.cues) {
        // Each cue gets an entry, even without macros, so played cues keep the index of the stored
        // ones.
        PlayCue& played = list->cues.emplace_back();
        played.look = cue.cueLook;
        played.time = cue.cueTime;
        for (const CueMacro& macro : cue.cueMacros) {
            switch (macro.macroKind()) {
            case CueMacro::FLAG:
                played.macros.push_back({PlayCueMacro::FLAG, macro.macroValue});
                break;
            case CueMacro::WAYPOINT:
                played.macros.push_back({PlayCueMacro::SYNC, macro.macroValue});
                break;
            case CueMacro::DALI:
                if (const DaliMacro* dali = macro.daliMacro())
                    played.macros.push_back({PlayCueMacro::DALI, 0, dali->bytes});
                break;
            default:
                break;
            }
        }
    }
    return list;
}

void TimelinePlayback::setTimeline(const Timeline* timeline)
{
    if (!timeline) {
        // Only the group and the length are set here; the option fields keep what they held
        // before.
        playbackGroup = -1;
        length = 0;
        return;
    }
    const TimelineOptions& options = timeline->options;
    flags = options.flags;
    priority = options.signedValue;
    releaseFadeTime = static_cast<uint32_t>(options.defaultReleaseTime);
    audioBand = options.audioBand;
    audioChannel = options.audioChannel;
    audioPeak = options.audioLevelSet;
    timelineOption1 = options.value16;
    timelineOption2 = options.firstValue8;
    timelineOption3 = options.secondValue8;
    timeSource = options.timeSource;
    timeOffset = options.sourceOffset;
    // The stored 0xFFFFFFFF stands for no group and becomes -1.
    playbackGroup = timeline->playbackGroupId == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(timeline->playbackGroupId);
    // The integer division drops the last digit: a stored 1234 gives 123.
    length = timeline->properties.length / 10;
}

std::unique_ptr<TimelinePlayback> TimelinePlayback::fromCuelist(const Cuelist& cuelist, uint32_t id)
{
    auto playback = std::make_unique<TimelinePlayback>(0, 0, id);
    playback->setCuelist(makePlayCuelist(cuelist));
    Archive::ConstObjectPtr<Timeline> timeline;
    // Without a timeline array the pointer stays null, and setTimeline then leaves the playback
    // with no group and length 0.
    if (Archive::findArray(Timeline::ARRAY_ID))
        timeline = Archive::get<Timeline>(id);
    playback->setTimeline(timeline.get());
    return playback;
}
