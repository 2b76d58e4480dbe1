/*
 * Passes show changes on to PlaybackAPI and words the log lines for them. An action usually gives
 * the engine its command first, then joins the origin's prefix, the object's name from ObjectNames
 * and a fade phrase, and hands the text to logLine. Source numbers, flag names and text slot names
 * are checked before the change is made. Levels, rates and fractions are fixed point with 65536 as
 * 100%, and fades are hundredths of a second. No state is kept here between calls.
 */
#include "script/script_api/script_actions.h"

#include <cstdio>

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "archive/typed_access.h"
#include "io/lua_controller.h"
#include "io/trigger_event.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "output/crossfade_path.h"
#include "playback/group_fader.h"
#include "playback/playback_api.h"
#include "playback/text_slots.h"
#include "script/script_api/script_libraries.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"

namespace ScriptApi {

namespace script_actions_detail {

constexpr unsigned actionCategory = 6;
// The release of a timeline goes to the playback category, as it always has.
constexpr unsigned releaseTimelineCategory = 4;
// These severities have the same values as LOG_NORMAL, LOG_EXTENDED and LOG_VERBOSE in the script
// constants, so the two sets must stay in step.
constexpr int normal = 2;
constexpr int extended = 3;
constexpr int verbose = 4;

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

QByteArray timelineText(int32_t timelineId)
{
    return utf8(ObjectNames::timelineName(Archive::ObjectId(timelineId)));
}

QByteArray sceneText(int32_t sceneId)
{
    return utf8(ObjectNames::staticSceneName(Archive::ObjectId(sceneId)));
}

// " in default time" or " in 1.50s".
std::string inTime(int32_t fade)
{
    // The default must be tested first: it is the largest int32, and as a plain fade it would
    // print as 21474836.47s.
    if (fade == defaultTime)
        return " in default time";
    char text[48];
    std::snprintf(text, sizeof text, " in %.2fs", fade / 100.0);
    return text;
}

// Names and texts from the project and from scripts are arguments of one "%s" line, so a
// "%" in them is shown as it is and never read as a conversion.
void logLine(unsigned category, int severity, const std::string& line)
{
    logMessage(category, severity, "%s", line.c_str());
}

} // namespace script_actions_detail

using namespace script_actions_detail;

std::string ActionOrigin::actionLogPrefix() const
{
    switch (kind) {
    case ScriptApi:
        return scriptLogPrefix;
    case WebApi:
        return clientName.isEmpty() ? std::string("Web API: ") : "Web API (" + clientName.toStdString() + "): ";
    case RemoteSite:
        return "ACTION Remote Site: ";
    case Touch:
        return "Touch: ";
    case EthernetApi:
        return "Ethernet API: ";
    case Mqtt:
        return "MQTT: ";
    case Mobile:
        return "Mobile: ";
    }
    return scriptLogPrefix;
}

int64_t currentActionTime()
{
    // An action started by a trigger is stamped with the event's own time, however late the script
    // runs. setMasterIntensity calls this itself; the other actions that need a time get it from
    // their caller.
    if (const TriggerEvent* event = LuaController::instance().servedEvent())
        return event->time;
    return PlaybackAPI::engineTime();
}

namespace ScriptAction {

// Adding 127, half of 255, before the division rounds to the nearest step: 255 gives exactly 65536
// and 128 gives 32897. Inputs must stay below 65536, or the 32-bit product wraps.
int32_t levelFrom8Bit(uint32_t level)
{
    return int32_t((level * 65536u + 127u) / 255u);
}

// The same rounding with half of 65535, in 64 bits: 65535 gives 65536 and 32768 gives 32769.
int32_t levelFrom16Bit(uint32_t level)
{
    return int32_t((uint64_t(level) * 65536u + 32767u) / 65535u);
}

// The order of the tests matters. A negative number such as -1 also has bits 29 and 30 set, so the
// sign has to be looked at first; bit 29 then wins over bit 30. For example 128 gives 32897, and
// wide | 65535 gives 65536.
int32_t overrideLevel(int32_t component)
{
    if (component < 0)
        return -1;
    if (component & OverrideRequest::special)
        return -2;
    if (component & OverrideRequest::wide)
        return levelFrom16Bit(uint32_t(component) & 0xFFFFu);
    return levelFrom8Bit(uint32_t(component) & 0xFFu);
}

std::string targetText(const OverrideTargetRef& target)
{
    const char* word = target.kind == OverrideTargetRef::Fixture ? "fixture"
                       : target.kind == OverrideTargetRef::Group ? "group"
                                                                 : "space";
    return std::string(word) + (target.number == 0 ? std::string("s") : " " + std::to_string(target.number));
}

void startTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::startTimeline(timelineId, time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Start timeline " + timelineText(timelineId).toStdString());
}

void startScene(int32_t sceneId, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::startScene(sceneId, time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Start scene " + sceneText(sceneId).toStdString());
}

void releaseTimelineText(int32_t timelineId, int32_t fade, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::releaseTimeline(timelineId, fade, time);
    logLine(releaseTimelineCategory, normal,
            origin.actionLogPrefix() + "Release timeline " + timelineText(timelineId).toStdString() + inTime(fade));
}

void releaseSceneText(int32_t sceneId, int32_t fade, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::releaseScene(sceneId, fade, time);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Release scene " + sceneText(sceneId).toStdString() + inTime(fade));
}

void toggleTimelineText(int32_t timelineId, int32_t fade, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::toggleTimeline(timelineId, fade, time);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Toggle timeline " + timelineText(timelineId).toStdString() + inTime(fade));
}

void toggleSceneText(int32_t sceneId, int32_t fade, int64_t time, const ActionOrigin& origin)
{
    // Time comes before fade in this engine call, the other way round from toggleTimeline. Both
    // are integers, so an accidental swap would still compile.
    PlaybackAPI::toggleScene(sceneId, time, fade);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Toggle scene " + sceneText(sceneId).toStdString() + inTime(fade));
}

void pauseTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::pauseTimeline(timelineId, time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Pause timeline " + timelineText(timelineId).toStdString());
}

void resumeTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::resumeTimeline(timelineId, time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Resume timeline " + timelineText(timelineId).toStdString());
}

void pauseAll(int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::pauseAll(time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Pause all running timelines");
}

void resumeAll(int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::resumeAll(time);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Resume all paused timelines");
}

// A group id of -1 stands for every group, and outside then has no effect. groupFromName also
// gives -1 for a name it can't match, so a caller must check valid first, or a mistyped name would
// release every group.
void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes, int32_t playbackGroupId, bool outside,
                const ActionOrigin& origin)
{
    if (playbackGroupId == -1)
        PlaybackAPI::releaseAll(time, fade, timelines, scenes);
    else
        PlaybackAPI::releaseAllInGroup(time, fade, playbackGroupId, outside, timelines, scenes);
    // With both flags set the kind is left out, as in "Release all in default time"; timelines
    // alone in a group give "Release all timelines in group " and the group's name.
    const char* what = timelines && scenes ? "" : timelines ? " timelines" : " scenes";
    const char* where = playbackGroupId == -1 ? "" : outside ? " not in group " : " in group ";
    const std::string group = playbackGroupId == -1
                                  ? std::string()
                                  : PlaybackGroup::displayName(playbackGroupId, false).toStdString();
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Release all" + what + where + group + inTime(fade));
}

void setTimelineRate(int32_t timelineId, int32_t rate, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::setTimelineRate(timelineId, time, rate);
    // The shift drops the remainder: 98304 logs as 150%, and 21845, a third, as 33%. The engine
    // gets the rate itself, not this percentage.
    const uint32_t percent = (uint32_t(rate) * 100u) >> 16;
    logLine(actionCategory, verbose,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() + " rate to " +
                std::to_string(int32_t(percent)) + "%");
}

void setTimelinePosition(int32_t timelineId, int32_t position, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::setTimelinePosition(timelineId, time, position);
    // Positions are hundredths of a second, so 150 logs as 1500 milliseconds. The 64-bit product
    // is needed because ten times a large position doesn't fit in 32 bits.
    logLine(actionCategory, verbose,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() + " position to " +
                std::to_string(uint64_t(uint32_t(position)) * 10u) + " milliseconds");
}

void setTimelinePositionPercent(int32_t timelineId, int32_t fraction, int64_t time, const ActionOrigin& origin)
{
    PlaybackAPI::setTimelinePositionFraction(timelineId, time, fraction);
    const uint32_t percent = (uint32_t(fraction) * 100u) >> 16;
    logLine(actionCategory, verbose,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() + " position to " +
                std::to_string(int32_t(percent)) + "%");
}

// Finds the flag's time in the archived timeline and leaves the move, and its log line, to
// setTimelinePosition. An unknown timeline ends the action silently; an unknown flag is logged and
// nothing moves.
void setTimelinePositionToFlag(int32_t timelineId, const std::string& flagName, int64_t time,
                               const ActionOrigin& origin)
{
    const auto timeline = Archive::get<Timeline>(Archive::ObjectId(timelineId));
    if (!timeline)
        return;
    const QString wanted = QString::fromStdString(flagName);
    std::optional<int32_t> position;
    for (const TimedMarker& flag : timeline->flags) {
        // A marker's name is found through its id in flagIds. Markers with no entry there are
        // skipped, and upper and lower case must match.
        const auto identity = timeline->flagIds.find(flag.id);
        if (identity == timeline->flagIds.end() || identity->second.name() != wanted)
            continue;
        // Several flags can share a name; the earliest wins, whatever their order in the list.
        if (!position || flag.time < *position)
            position = flag.time;
    }
    if (!position) {
        logLine(actionCategory, verbose,
                origin.actionLogPrefix() + "Failed to find flag \"" + flagName + "\" in timeline " +
                    timelineText(timelineId).toStdString());
        return;
    }
    // Flag times are ten times finer than positions: a flag at 12345 becomes position 1234, which
    // logs as 12340 milliseconds.
    setTimelinePosition(timelineId, *position / 10, time, origin);
}

void setTimelineSource(int32_t timelineId, int32_t source, const ActionOrigin& origin)
{
    // Numbers from 100 on are left to the timecode and audio actions below and, like negative
    // ones, are dropped here without a log line.
    if (source < 0 || source >= 100)
        return;
    PlaybackAPI::setTimelineDefaultSource(timelineId, source);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() + " to " +
                (source == 0 ? "default" : "realtime") + " source");
}

void setTimelineTimecodeSource(int32_t timelineId, int32_t bus, int32_t offset, const ActionOrigin& origin)
{
    // Buses 100 to 111 log as sources 1 to 12, so TCODE_1, which is 100, shows as 1. Other numbers
    // are dropped without a log line.
    if (bus < 100 || bus > 111)
        return;
    PlaybackAPI::setTimelineTimecodeSource(timelineId, bus, offset);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() +
                " to timecode source " + std::to_string(bus - 99));
}

void setTimelineAudioSource(int32_t timelineId, int32_t bus, uint16_t band, uint16_t channel, bool peak,
                            const ActionOrigin& origin)
{
    // Buses 200 to 203, the values of AUDIO_1 to AUDIO_4, log as 1 to 4.
    if (bus < 200 || bus > 203)
        return;
    PlaybackAPI::setTimelineAudioSource(timelineId, bus, band, channel, peak);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + "Set timeline " + timelineText(timelineId).toStdString() + " to audio source " +
                std::to_string(bus - 199));
}

// Turns the path name into an id, decodes the components to engine levels, then logs by result. A
// result other than 0 or 1 is returned without a log line.
int setOverride(const OverrideTargetRef& target, const OverrideRequest& request, int32_t fade,
                const std::string& crossfadePath, const ActionOrigin& origin)
{
    int32_t pathNumber = 0;
    // The name is matched without regard to case and the first match wins. An empty or unknown
    // name, or a project without paths, leaves 0, and the override still goes ahead.
    if (!crossfadePath.empty() && Archive::findArray(CrossfadePath::ARRAY_ID)) {
        const QString wanted = QString::fromStdString(crossfadePath);
        auto it = Archive::iterate<CrossfadePath>();
        while (it.advance()) {
            if (it->name.compare(wanted, Qt::CaseInsensitive) == 0) {
                pathNumber = int32_t(it.current().objectId());
                break;
            }
        }
    }

    int32_t levels[5];
    // The index order comes from OverrideRequest. The assignments below and the names array for
    // the log rely on the same order, so they have to change together.
    for (int i = 0; i < 5; ++i)
        levels[i] = overrideLevel(request.components[i]);
    OverrideValues values;
    values.intensity = levels[0];
    values.red = levels[1];
    values.green = levels[2];
    values.blue = levels[3];
    values.colourTemperature = levels[4];
    values.fadeTime = fade;
    values.crossfadePath = pathNumber;

    // A true from the fixture or group call becomes 1, the value for no patched fixtures. The
    // space call's number is used as it is.
    int result = 0;
    if (target.kind == OverrideTargetRef::Fixture)
        result = PlaybackAPI::setFixtureOverride(target.id, values) ? 1 : 0;
    else if (target.kind == OverrideTargetRef::Group)
        result = PlaybackAPI::setGroupOverride(target.id, values) ? 1 : 0;
    else
        result = PlaybackAPI::setSpaceOverride(OverrideTarget(target.id), values);

    if (result == 0) {
        static const char* const names[5] = {"Intensity", "Red", "Green", "Blue", "Temperature"};
        // One component shows its full name; several show their initials ("IRB").
        std::string nameText;
        std::string initials;
        std::string valueText;
        int given = 0;
        // Components at -1 are unchanged and left out. Intensity 255 with blue 128 on fixture 12
        // logs as "Set IB override on fixture 12 to 255, 128" and the fade.
        for (int i = 0; i < 5; ++i) {
            if (levels[i] == -1)
                continue;
            // Goes back to the 8-bit scale with rounding, so an 8-bit level shows as it was sent:
            // 128 became 32897 and returns as 128. The special -2 shows as "x".
            const std::string value = levels[i] == -2 ? "x" : std::to_string((levels[i] * 255 + 32768) / 65536);
            nameText = names[i];
            initials += names[i][0];
            valueText += (given++ ? ", " : "") + value;
        }
        if (given == 0)
            nameText = valueText = "-";
        else if (given > 1)
            nameText = initials;
        logLine(actionCategory, verbose,
                origin.actionLogPrefix() + "Set " + nameText + " override on " + targetText(target) + " to " + valueText +
                    inTime(fade));
    } else if (result == 1) {
        logLine(actionCategory, verbose,
                origin.actionLogPrefix() + "No fixtures locally patched while setting override for " + targetText(target));
    }
    return result;
}

void clearAllOverrides(int32_t fade, const ActionOrigin& origin)
{
    PlaybackAPI::clearOverrides(fade);
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Clear all overrides" + inTime(fade));
}

void clearOverride(const OverrideTargetRef& target, int32_t fade, const ActionOrigin& origin)
{
    // This comes before the kind is looked at, so -1 clears everything for any kind of target. It
    // is also the default id of OverrideTargetRef, so a reference left unfilled clears every
    // override.
    if (target.id == -1) {
        clearAllOverrides(fade, origin);
        return;
    }
    int result = 0;
    if (target.kind == OverrideTargetRef::Fixture)
        result = PlaybackAPI::clearFixtureOverride(target.id, fade) ? 1 : 0;
    else if (target.kind == OverrideTargetRef::Group)
        result = PlaybackAPI::clearGroupOverride(target.id, fade) ? 1 : 0;
    else
        result = PlaybackAPI::clearOverride(target.id, fade);
    if (result != 0)
        return;
    const std::string when = fade == defaultTime ? std::string(" in default time") : [fade] {
        char text[48];
        std::snprintf(text, sizeof text, " in time %.2fs", fade / 100.0);
        return std::string(text);
    }();
    logLine(actionCategory, normal, origin.actionLogPrefix() + "Clear " + targetText(target) + " override" + when);
}

void setMasterIntensity(uint32_t key, int32_t level, int32_t fade, int32_t delay, const ActionOrigin& origin)
{
    PlaybackAPI::setMasterIntensity(key, currentActionTime(), level, fade, delay);
    // Stays empty when fade and delay are both 0. A fade of 200 with a delay of 50 gives " in
    // 2.00s after 0.50s delay".
    char suffix[48] = "";
    const bool hasFade = fade != 0;
    const bool hasDelay = delay != 0;
    if (hasFade && hasDelay) {
        if (fade == defaultTime)
            std::snprintf(suffix, sizeof suffix, " in default time after %.2fs delay", delay / 100.0);
        else
            std::snprintf(suffix, sizeof suffix, " in %.2fs after %.2fs delay", fade / 100.0, delay / 100.0);
    } else if (hasFade) {
        if (fade == defaultTime)
            std::snprintf(suffix, sizeof suffix, " in default time");
        else
            std::snprintf(suffix, sizeof suffix, " in %.2fs", fade / 100.0);
    } else if (hasDelay) {
        std::snprintf(suffix, sizeof suffix, " after %.2fs delay", delay / 100.0);
    }
    const uint32_t kind = GroupFaderKeys::kindOf(key);
    const char* word = kind == GroupFaderKeys::GROUP     ? "group"
                       : kind == GroupFaderKeys::IGNORED ? "content target"
                       : kind == GroupFaderKeys::SPACE   ? "space"
                                                         : "unknown";
    // Unlike the rate's percentage this one rounds to the nearest: 43691, two thirds of full, logs
    // as 67%.
    const int32_t percent = int32_t((int64_t(level) * 100 + 32768) >> 16);
    logLine(actionCategory, verbose,
            origin.actionLogPrefix() + "Set " + word + " " + utf8(ObjectNames::groupFaderKeyName(key)).toStdString() +
                " to " + std::to_string(percent) + "%" + suffix);
}

// The flag runs against the function's name: true switches the protocol off. It reaches the engine
// unchanged, so enable_output passes false.
void setOutputEnabled(uint16_t protocol, bool disable, const ActionOrigin& origin)
{
    PlaybackAPI::setOutputEnabled(protocol, disable);
    logLine(actionCategory, normal,
            origin.actionLogPrefix() + (disable ? "Disable " : "Enable ") +
                utf8(ObjectNames::outputProtocolName(protocol)).toStdString());
}

bool setTextSlot(const QString& name, const QString& text, const ActionOrigin& origin)
{
    // These two are refused before the lookup, so they get the read-only message whether or not
    // textSlotExists knows them.
    if (name == QLatin1String("time") || name == QLatin1String("date")) {
        logLine(actionCategory, normal, origin.actionLogPrefix() + "Unable to set read-only text slot");
        return false;
    }
    if (!textSlotExists(name)) {
        logLine(actionCategory, normal, origin.actionLogPrefix() + "Unable to set invalid text slot " + utf8(name).toStdString());
        return false;
    }
    setTextSlotValue(name, text);
    logLine(actionCategory, extended,
            origin.actionLogPrefix() + "Set text slot " + utf8(name).toStdString() + " to '" + utf8(text).toStdString() + "'");
    return true;
}

std::optional<QString> textSlotValue(const QString& name, std::string* error)
{
    QString text;
    // The leading :: picks the global function of the same name, which fills text and reports
    // success. On success error is left untouched.
    if (::textSlotValue(name, text))
        return text;
    if (error)
        *error = "Invalid text slot";
    return std::nullopt;
}

GroupSelection groupFromName(const std::optional<std::string>& name, const ActionOrigin& origin)
{
    GroupSelection selection;
    if (!name || name->empty())
        return selection;
    std::string wanted = *name;
    // "!Foyer" looks up "Foyer" and sets outside.
    if (wanted.front() == '!') {
        selection.outside = true;
        wanted.erase(0, 1);
    }
    selection.groupId = PlaybackAPI::groupIdFromName(wanted);
    // A failed lookup leaves -1, the same id that means every group, so valid is what tells the
    // two apart. The negation is cleared with it.
    if (selection.groupId == -1) {
        logLine(actionCategory, normal, origin.actionLogPrefix() + "Invalid group name specified [" + wanted + "]");
        selection.valid = false;
        selection.outside = false;
    }
    return selection;
}

} // namespace ScriptAction
} // namespace ScriptApi
