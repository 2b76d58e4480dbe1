/*
 * Lets Lua scripts find scenes, timelines, groups and overrides, read their state and act on them.
 * The lookup functions turn a user number into a small handle that holds an engine id; the
 * handle's methods convert their Variant arguments, bring some of them into range and pass the
 * work to ScriptAction, while properties read through PlaybackAPI, ObjectNames or the archive.
 * Unqualified names such as StaticScene and Timeline are these script handles, and the same names
 * with a leading :: are the stored records. A handle keeps an id and no pointer, so code that
 * needs the record looks it up again and has a fallback for when it is gone. The register
 * functions bind all this to a namespace, and the version they are given decides which members a
 * script sees.
 */
#include "script/script_api/script_playback_classes.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "archive/object_iterator.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "output/custom_properties.h"
#include "playback/group_fader.h"
#include "playback/playback_api.h"
#include "programming/playback_group.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "script/script_api/script_call_layer.h"
#include "script/script_api/script_libraries.h"
#include "script/script_api/script_messages.h"

namespace ScriptApi {

namespace script_playback_detail {

// Upper bound for the fractions that set a relative position or an intensity master. The timeline
// rate is not held to it.
constexpr int32_t fullLevel = 65536;
constexpr int32_t maxVolume = 100;
// A user number without an object is logged at this severity by idByUserNumber, while getScene and
// getTimeline log their misses at scriptApiProblemSeverity.
constexpr int verboseSeverity = 4;

QString playbackGroupText(int32_t groupId)
{
    return ::PlaybackGroup::displayName(groupId, false);
}

// Goes from the engine id back to the number users know. Nothing comes back when no group is
// stored under the id, so a caller may pass on the -1 of a missing scene or timeline without
// testing it first.
std::optional<int32_t> playbackGroupNumber(int32_t groupId)
{
    if (const auto group = storedObject<::PlaybackGroup>(groupId))
        return group->id.number();
    return std::nullopt;
}

// -1 means that the scene itself is no longer stored.
int32_t sceneGroupId(int32_t sceneId)
{
    const auto scene = storedObject<::StaticScene>(sceneId);
    return scene ? scene->playbackGroupId : -1;
}

int32_t timelineGroupId(int32_t timelineId)
{
    const auto timeline = storedObject<::Timeline>(timelineId);
    // The cast makes both branches int32_t, so the -1 stays a signed value whatever integer type
    // the stored field has.
    return timeline ? int32_t(timeline->playbackGroupId) : -1;
}

// --- Lookups ---------------------------------------------------------------------------

std::optional<StaticScene> getScene(Variant number)
{
    const int32_t n = requiredInteger(number);
    const int32_t id = PlaybackAPI::sceneIndex(n);
    // The stored record decides whether the scene exists, so the index is not compared with -1
    // here. The name is taken now and kept in the handle, and sceneName later returns that text
    // without looking it up again.
    if (storedObject<::StaticScene>(id))
        return StaticScene{id, ObjectNames::staticSceneName(Archive::ObjectId(id))};
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sCould not match argument to a scene in get_scene. [%d]",
               scriptLogPrefix, n);
    return std::nullopt;
}

std::optional<Timeline> getTimeline(Variant number)
{
    const int32_t n = requiredInteger(number);
    const int32_t id = PlaybackAPI::timelineIndex(n);
    // As in getScene, the record is the test and the name is fixed at the moment of the lookup.
    if (storedObject<::Timeline>(id))
        return Timeline{id, ObjectNames::timelineName(Archive::ObjectId(id))};
    logMessage(scriptApiLogCategory, scriptApiProblemSeverity,
               "%sCould not match argument to a timeline in get_timeline. [%d]", scriptLogPrefix, n);
    return std::nullopt;
}

// The engine id of the object with the user number; nothing, after the message (which
// takes the prefix and the number), when there is none.
std::optional<int32_t> idByUserNumber(int32_t number, int32_t (*lookup)(int32_t), const char* message)
{
    // Only -1 means not found, so an id of 0 is a valid result. The message must contain %s and
    // then %d, in that order, because it is used as the format for the prefix and the number.
    const int32_t id = lookup(number);
    if (id != -1)
        return id;
    logMessage(scriptApiLogCategory, verboseSeverity, message, scriptLogPrefix, int(number));
    return std::nullopt;
}

// Shared by getGroup and getGroupOverride, which search the same user numbers.
constexpr const char* noGroupMessage = "%sNo group found for user number %d";

std::optional<Group> getGroup(Variant number)
{
    const auto id = idByUserNumber(requiredInteger(number), &PlaybackAPI::groupIdFromUserNumber, noGroupMessage);
    return id ? std::optional<Group>(Group{*id}) : std::nullopt;
}

std::optional<Override> getFixtureOverride(Variant number)
{
    const int32_t n = requiredInteger(number);
    const auto id = idByUserNumber(n, &PlaybackAPI::fixtureIdFromUserNumber, "%sNo fixture found for user number %d");
    // Both numbers are kept because overrideTarget hands on the engine id together with the user
    // number. The last value tells a group (true) from a fixture (false), whose ids come from
    // different lookups.
    return id ? std::optional<Override>(Override{*id, n, false}) : std::nullopt;
}

std::optional<Override> getGroupOverride(Variant number)
{
    const int32_t n = requiredInteger(number);
    const auto id = idByUserNumber(n, &PlaybackAPI::groupIdFromUserNumber, noGroupMessage);
    return id ? std::optional<Override>(Override{*id, n, true}) : std::nullopt;
}

std::optional<PlaybackGroup> getPlaybackGroup(Variant number)
{
    const auto id = idByUserNumber(requiredInteger(number), &PlaybackAPI::playbackGroupIdFromUserNumber,
                                   "%sNo playback group found for user number %d");
    return id ? std::optional<PlaybackGroup>(PlaybackGroup{*id}) : std::nullopt;
}

// Collects user numbers, not engine ids, so each entry can be given to get_playback_group. The
// order is that of the archive's iterator; nothing is sorted here.
std::vector<int32_t> getPlaybackGroups()
{
    std::vector<int32_t> numbers;
    // A project without any playback group array gives an empty list, and the iteration is not
    // started.
    if (!Archive::findArray(::PlaybackGroup::ARRAY_ID))
        return numbers;
    auto it = Archive::iterate<::PlaybackGroup>();
    while (it.advance())
        numbers.push_back(it->id.number());
    return numbers;
}

// Scripts get nil whatever they pass, so they have to test the result before using it, just as
// after a lookup that found nothing.
Binding::Nil getContentTarget(Variant, Variant)
{
    return {};
}

Binding::Nil getAdjustment(Variant)
{
    return {};
}

// --- Global controls -------------------------------------------------------------------

void pauseAll()
{
    ScriptAction::pauseAll(currentActionTime());
}

void resumeAll()
{
    ScriptAction::resumeAll(currentActionTime());
}

// Common path of the three release functions, which differ only in the two flags. An omitted fade
// becomes defaultTime, which is passed on for ScriptAction to deal with.
void release(const Variant& fade, const Variant& group, bool timelines, bool scenes)
{
    const int32_t hundredths = fade.hundredthsOr(defaultTime);
    const GroupSelection selection = playbackGroupArgument(group);
    // A group number that matches nothing ends the call here, so a mistyped number releases
    // nothing at all instead of falling back to a wider selection.
    if (!selection.valid)
        return;
    ScriptAction::releaseAll(currentActionTime(), hundredths, timelines, scenes, selection.groupId, selection.outside);
}

void releaseAllFunction(Variant fade, Variant group)
{
    release(fade, group, true, true);
}

void releaseAllTimelines(Variant fade, Variant group)
{
    release(fade, group, true, false);
}

void releaseAllScenes(Variant fade, Variant group)
{
    release(fade, group, false, true);
}

// Values outside the range are limited, not refused: 150 sets 100 and -5 sets 0.
void setVolume(Variant level)
{
    PlaybackAPI::setVolume(scriptVolume(requiredInteger(level)));
}

void clearAllOverrides(Variant fade)
{
    ScriptAction::clearAllOverrides(fade.hundredthsOr(defaultTime));
}

// --- Scene -----------------------------------------------------------------------------

void sceneStart(StaticScene& scene)
{
    ScriptAction::startScene(scene.id, currentActionTime());
}

void sceneRelease(StaticScene& scene, Variant fade)
{
    ScriptAction::releaseSceneText(scene.id, fade.hundredthsOr(defaultTime), currentActionTime());
}

void sceneToggle(StaticScene& scene, Variant fade)
{
    ScriptAction::toggleSceneText(scene.id, fade.hundredthsOr(defaultTime), currentActionTime());
}

QString sceneName(StaticScene& scene)
{
    return scene.name;
}

// The numbers are those of the class constants NONE, STARTED and RELEASED in registerSceneClass,
// so the two places have to change together. Started is tested first and wins if both tests hold.
int32_t sceneState(StaticScene& scene)
{
    if (PlaybackAPI::sceneIsStarted(scene.id))
        return 1;
    if (PlaybackAPI::sceneIsReleased(scene.id))
        return 2;
    return 0;
}

bool sceneOnstage(StaticScene& scene)
{
    return PlaybackAPI::sceneIsOnstage(scene.id);
}

// The scene is checked first so that a vanished one gives an empty text; otherwise the display
// name would be asked for group -1.
QString sceneGroup(StaticScene& scene)
{
    return storedObject<::StaticScene>(scene.id) ? playbackGroupText(sceneGroupId(scene.id)) : QString();
}

std::optional<int32_t> sceneGroupNum(StaticScene& scene)
{
    return playbackGroupNumber(sceneGroupId(scene.id));
}

// Releases the others of the selection (scenes or timelines), then starts the object.
GroupSelection othersSelection(const Variant& group, const Variant& own, int32_t ownGroupId)
{
    // The object's own group is used only if the group argument has the kind Unknown. With a
    // number or a name in that argument, own has no effect.
    if (own.boolOr(false) && group.kind() == Variant::Unknown)
        return {ownGroupId, false, true};
    GroupSelection selection = playbackGroupArgument(group);
    // Unlike release, an unknown group does not end the call. The selection returns to its default
    // values, so the release still runs and the object still starts.
    if (!selection.valid)
        selection = {};
    return selection;
}

void sceneStartReleaseOthers(StaticScene& scene, Variant group, Variant fade, Variant own)
{
    const int32_t hundredths = fade.hundredthsOr(defaultTime);
    const GroupSelection selection = othersSelection(group, own, sceneGroupId(scene.id));
    // The time is read once so that the release and the start carry the same action time.
    const int64_t time = currentActionTime();
    // The release has to come before the start: the scene may belong to the selection itself, and
    // started first it would be exposed to its own release. The flags leave timelines alone.
    ScriptAction::releaseAll(time, hundredths, false, true, selection.groupId, selection.outside);
    ScriptAction::startScene(scene.id, time);
}

// --- Timeline --------------------------------------------------------------------------

void timelineStart(Timeline& timeline)
{
    ScriptAction::startTimeline(timeline.id, currentActionTime());
}

void timelineRelease(Timeline& timeline, Variant fade)
{
    ScriptAction::releaseTimelineText(timeline.id, fade.hundredthsOr(defaultTime), currentActionTime());
}

void timelineToggle(Timeline& timeline, Variant fade)
{
    ScriptAction::toggleTimelineText(timeline.id, fade.hundredthsOr(defaultTime), currentActionTime());
}

void timelinePause(Timeline& timeline)
{
    ScriptAction::pauseTimeline(timeline.id, currentActionTime());
}

void timelineResume(Timeline& timeline)
{
    ScriptAction::resumeTimeline(timeline.id, currentActionTime());
}

void timelineSetRate(Timeline& timeline, Variant rate)
{
    // A negative rate becomes 0. There is deliberately no upper limit at fullLevel in this line,
    // so rates above that value reach the engine unchanged.
    const int32_t fraction = std::max(requiredFraction(rate), 0);
    ScriptAction::setTimelineRate(timeline.id, fraction, currentActionTime());
}

// Serves both set_position(value) and the mode 0 form. Values below the start or beyond the end
// are limited to 0 and fullLevel.
void setRelativePosition(const Timeline& timeline, const Variant& value)
{
    const int32_t fraction = std::clamp(requiredFraction(value), 0, fullLevel);
    ScriptAction::setTimelinePositionPercent(timeline.id, fraction, currentActionTime());
}

// set_position(value) or set_position(mode, value).
int timelineSetPosition(lua_State* L)
{
    return Binding::guardedCall(L, [L] {
        const Timeline& timeline = Binding::checkObject<Timeline>(L, 1);
        // The count includes the timeline at index 1, so set_position(value) arrives with 2 and
        // set_position(mode, value) with 3.
        const int count = lua_gettop(L);
        if (count == 2) {
            setRelativePosition(timeline, Variant::fromLua(L, 2));
            return 0;
        }
        if (count != 3)
            throw Binding::ScriptError("Invalid argument count");
        // lua_tonumber would also convert a numeric string such as "1", so the type is tested to
        // accept real numbers only.
        if (lua_type(L, 2) != LUA_TNUMBER)
            throw Binding::ScriptError("Unexpected reference type");
        // The cases match the class constants RELATIVE, ABSOLUTE and FLAG in
        // registerTimelineClass. The cast drops a fraction, so 1.5 selects case 1.
        switch (Binding::narrowInteger(int64_t(lua_tonumber(L, 2)))) {
        case 0:
            setRelativePosition(timeline, Variant::fromLua(L, 3));
            return 0;
        case 1: {
            // The script gives seconds and the engine takes hundredths: 12.5 becomes 1250. The
            // conversion cuts off what is left over, so 1.239 becomes 123.
            const double seconds = static_cast<float>(lua_tonumber(L, 3));
            ScriptAction::setTimelinePosition(timeline.id, int32_t(seconds * 100.0), currentActionTime());
            return 0;
        }
        case 2:
            ScriptAction::setTimelinePositionToFlag(timeline.id, Binding::toStdString(L, 3), currentActionTime());
            return 0;
        default:
            throw Binding::ScriptError("Unexpected reference type");
        }
    });
}

void timelineSetDefaultSource(Timeline& timeline)
{
    ScriptAction::setTimelineSource(timeline.id, 0);
}

void timelineSetTimecodeSource(Timeline& timeline, Variant bus, Variant offset)
{
    const int32_t busNumber = requiredInteger(bus);
    const int32_t milliseconds = offset.integerOr(0);
    // Accepts 0 and the buses 100 to 111; anything else is logged and the timeline keeps its
    // present source.
    if (busNumber != 0 && (busNumber < 100 || busNumber > 111)) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid timecode bus passed to set_timecode_bus [%d]",
                   scriptLogPrefix, busNumber);
        return;
    }
    // Every accepted bus number fits in the low byte, so the mask does not change it. The offset
    // goes from milliseconds to hundredths and loses the last digit: 1234 is passed on as 123.
    ScriptAction::setTimelineTimecodeSource(timeline.id, busNumber & 0xFF, milliseconds / 10);
}

// All the arguments are converted before any of them is checked, and the source is set only after
// both checks pass, so a refused call changes nothing on the timeline.
void timelineSetAudioSource(Timeline& timeline, Variant bus, Variant band, Variant channel, Variant peak)
{
    const int32_t busNumber = requiredInteger(bus);
    const int32_t bandNumber = requiredInteger(band);
    const int32_t channelNumber = requiredInteger(channel);
    const bool peakLevel = peak.boolOr(false);
    // Accepts 0 and the buses 200 to 203, a range separate from the timecode buses.
    if (busNumber != 0 && (busNumber < 200 || busNumber > 203)) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid audio bus passed to set_audio_bus [%d]",
                   scriptLogPrefix, busNumber);
        return;
    }
    if (channelNumber > 2) {
        logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid channel passed to set_audio_bus [%d]",
                   scriptLogPrefix, channelNumber);
        return;
    }
    ScriptAction::setTimelineAudioSource(timeline.id, busNumber & 0xFF, uint16_t(bandNumber), uint16_t(channelNumber),
                                         peakLevel);
}

QString timelineName(Timeline& timeline)
{
    return timeline.name;
}

// Scripts see ten times the engine's figure: 1250 reads as 12500. timelineTimeOffset scales in the
// same way, which mirrors the division by 10 in timelineSetTimecodeSource.
int32_t timelineLength(Timeline& timeline)
{
    return PlaybackAPI::timelineLength(timeline.id) * 10;
}

int32_t timelineSourceBus(Timeline& timeline)
{
    return PlaybackAPI::timelineSourceBus(timeline.id);
}

// A fixed text, whatever the timeline or its source.
QString timelineTimecodeFormat(Timeline&)
{
    return QStringLiteral("Unknown");
}

int32_t timelineAudioBand(Timeline& timeline)
{
    return PlaybackAPI::timelineAudioBand(timeline.id);
}

int32_t timelineAudioChannel(Timeline& timeline)
{
    return PlaybackAPI::timelineAudioChannel(timeline.id);
}

bool timelineAudioPeak(Timeline& timeline)
{
    return PlaybackAPI::timelineAudioPeak(timeline.id);
}

int32_t timelineTimeOffset(Timeline& timeline)
{
    return PlaybackAPI::timelineTimeOffset(timeline.id) * 10;
}

// Returned as the engine gives it, in 64 bits, without the factor of 10 used for the length and
// the time offset.
int64_t timelinePosition(Timeline& timeline)
{
    return PlaybackAPI::timelinePosition(timeline.id);
}

// Read from the stored timeline's options, not from the running playback. A timeline that is no
// longer stored reads 0.
int32_t timelinePriority(Timeline& timeline)
{
    const auto stored = storedObject<::Timeline>(timeline.id);
    return stored ? stored->options.signedValue : 0;
}

// The values repeat the class constants in registerTimelineClass and must stay equal to them,
// since scripts compare the state with those constants.
int32_t timelineState(Timeline& timeline)
{
    enum
    {
        None = 0,
        Running = 1,
        Paused = 2,
        HoldingAtEnd = 3,
        Released = 4
    };
    // The order of the tests decides when several hold: a timeline that counts as both paused and
    // running is reported as paused. None is left for one that passes no test.
    if (PlaybackAPI::timelineIsPaused(timeline.id))
        return Paused;
    if (PlaybackAPI::timelineIsRunning(timeline.id))
        return Running;
    if (PlaybackAPI::timelineIsHoldingAtEnd(timeline.id))
        return HoldingAtEnd;
    if (PlaybackAPI::timelineIsReleased(timeline.id))
        return Released;
    return None;
}

bool timelineOnstage(Timeline& timeline)
{
    return PlaybackAPI::timelineIsOnstage(timeline.id);
}

// Same guard as in sceneGroup: an empty text for a vanished timeline instead of a name for group
// -1.
QString timelineGroup(Timeline& timeline)
{
    return storedObject<::Timeline>(timeline.id) ? playbackGroupText(timelineGroupId(timeline.id)) : QString();
}

std::optional<int32_t> timelineGroupNum(Timeline& timeline)
{
    return playbackGroupNumber(timelineGroupId(timeline.id));
}

// Counterpart of sceneStartReleaseOthers, with the flags turned round so that only timelines are
// released. Here too the release comes first and shares its time with the start.
void timelineStartReleaseOthers(Timeline& timeline, Variant group, Variant fade, Variant own)
{
    const int32_t hundredths = fade.hundredthsOr(defaultTime);
    const GroupSelection selection = othersSelection(group, own, timelineGroupId(timeline.id));
    const int64_t time = currentActionTime();
    ScriptAction::releaseAll(time, hundredths, true, false, selection.groupId, selection.outside);
    ScriptAction::startTimeline(timeline.id, time);
}

// Read through a protected call: the table is built from the project's texts.
template <class T, int32_t ArrayId>
int customProperties(lua_State* L)
{
    const T* object = Binding::toObject<T>(L, 1);
    // luaL_argerror does not return. It is called before any C++ object with a destructor exists
    // in this function, so leaving by a Lua error skips no cleanup.
    if (!object)
        return luaL_argerror(L, 1, "bad self");
    // The id is copied out so that the function below captures a plain number and no pointer into
    // the Lua object.
    const int32_t id = object->id;
    int status = LUA_OK;
    {
        // The inner block ends the life of the std::function before resultOrError is given the
        // status. If that raises a Lua error by a long jump, no destructor is left to be skipped.
        const std::function<void(lua_State*)> push = [id](lua_State* S) { pushCustomPropertiesTable(S, ArrayId, id); };
        status = pushProtected(L, push);
    }
    return resultOrError(L, status);
}

// --- Intensity masters -----------------------------------------------------------------

void setMaster(uint32_t key, const Variant& level, const Variant& fade, const Variant& delay)
{
    // Levels outside 0 to fullLevel are limited. An omitted fade or delay counts as 0 here, not as
    // defaultTime as in the release and override functions.
    const int32_t fraction = std::clamp(requiredFraction(level), 0, fullLevel);
    ScriptAction::setMasterIntensity(key, fraction, fade.hundredthsOr(0), delay.hundredthsOr(0));
}

Variant masterLevel(uint32_t key)
{
    return Variant::integer(PlaybackAPI::getIntensityMaster(key), 100);
}

// Reading and setting a group's master both use this key, so they address the same fader.
uint32_t groupKey(const Group& group)
{
    return GroupFaderKeys::forGroup(uint32_t(group.id));
}

// Packs the target into one key: 2 in the lowest bits, the composition from bit 16 and the target
// from bit 24. Composition 3 with target 1 gives 0x01030002. The composition must stay below 256,
// or it would run into the target's bits.
uint32_t contentTargetKey(const ContentTarget& target)
{
    return 2u | uint32_t(target.composition) << 16 | uint32_t(target.target) << 24;
}

// Looked up at each read, unlike the names of scenes and timelines, which are kept in their
// handles.
QString groupName(Group& group)
{
    return ObjectNames::groupName(Archive::ObjectId(group.id));
}

Variant groupMasterLevel(Group& group)
{
    return masterLevel(groupKey(group));
}

void groupSetMaster(Group& group, Variant level, Variant fade, Variant delay)
{
    setMaster(groupKey(group), level, fade, delay);
}

QString playbackGroupName(PlaybackGroup& group)
{
    return playbackGroupText(group.id);
}

Variant contentTargetMasterLevel(ContentTarget& target)
{
    return masterLevel(contentTargetKey(target));
}

void contentTargetSetMaster(ContentTarget& target, Variant level, Variant fade, Variant delay)
{
    setMaster(contentTargetKey(target), level, fade, delay);
}

// The position offsets and transitions of content targets: this program plays no content
// to targets, so they read 0 and change nothing once their arguments are converted.
template <class T>
float zeroOffset(T&)
{
    return 0.0f;
}
template <class T>
void transitionRotation(T&, Variant, Variant, Variant, Variant, Variant)
{
}
template <class T>
void transitionPosition(T&, Variant, Variant, Variant, Variant)
{
}

// Gives ContentTarget and Adjustment the same set of members, so scripts that use them find every
// name on either class.
template <class T>
void addTargetOffsets(Binding::ClassBuilder<T>& cls)
{
    cls.addProperty("rotation_offset", &zeroOffset<T>)
        .addProperty("x_position_offset", &zeroOffset<T>)
        .addProperty("y_position_offset", &zeroOffset<T>)
        .addMethod("transition_rotation", &transitionRotation<T>)
        .addMethod("transition_x_position", &transitionPosition<T>)
        .addMethod("transition_y_position", &transitionPosition<T>);
}

// --- Override --------------------------------------------------------------------------

OverrideTargetRef overrideTarget(const Override& override)
{
    // The kind has to go along with the id, because a fixture and a group may carry the same
    // number.
    return {override.group ? OverrideTargetRef::Group : OverrideTargetRef::Fixture, override.id, override.number};
}

// All the setters end here. An omitted path becomes an empty string, and an omitted fade becomes
// defaultTime.
void requestOverride(const Override& override, OverrideRequest request, const Variant& fade, const Variant& path)
{
    ScriptAction::setOverride(overrideTarget(override), request, fade.hundredthsOr(defaultTime),
                              optionalText(path).value_or(std::string()));
}

// Component is the index into the request: 0 intensity, 1 red, 2 green, 3 blue and 4 temperature,
// as bound in registerOverrideClass. The other components stay as a new OverrideRequest leaves
// them.
template <int Component>
void overrideSetOne(Override& override, Variant value, Variant fade, Variant path)
{
    OverrideRequest request;
    request.components[Component] = requiredInteger(value);
    requestOverride(override, request, fade, path);
}

// Fills components 0 to 3 in one request, so the four share one fade and path. The temperature,
// component 4, is not touched.
void overrideSetIrgb(Override& override, Variant intensity, Variant red, Variant green, Variant blue, Variant fade,
                     Variant path)
{
    OverrideRequest request;
    request.components[0] = requiredInteger(intensity);
    request.components[1] = requiredInteger(red);
    request.components[2] = requiredInteger(green);
    request.components[3] = requiredInteger(blue);
    requestOverride(override, request, fade, path);
}

void overrideClear(Override& override, Variant fade)
{
    ScriptAction::clearOverride(overrideTarget(override), fade.hundredthsOr(defaultTime));
}

} // namespace script_playback_detail

using namespace script_playback_detail;

// The limit must come before the narrowing: a level of 300 cast directly to uint8_t would wrap to
// 44, while here it becomes 100.
uint8_t scriptVolume(int32_t level)
{
    return uint8_t(std::clamp(level, 0, maxVolume));
}

// An integer is taken as a user number; any other kind, including an omitted argument, goes
// through optionalText to the lookup by name. Callers have to look at valid before they use the
// group id.
GroupSelection playbackGroupArgument(const Variant& argument)
{
    if (argument.kind() == Variant::Integer) {
        const int32_t number = argument.value();
        const int32_t id = PlaybackAPI::playbackGroupIdFromUserNumber(number);
        if (id == -1) {
            logMessage(scriptApiLogCategory, scriptApiProblemSeverity, "%sInvalid group number specified [%d]",
                       scriptLogPrefix, number);
            // The false in last place marks the selection as unusable. release then stops, while
            // othersSelection replaces it with the default one.
            return {-1, false, false};
        }
        // A number selects the group itself, so outside is false.
        return {id, false, true};
    }
    return ScriptAction::groupFromName(optionalText(argument));
}

// Leaves exactly one new table on top of the stack, an empty one if the project has no custom
// properties or none for this object. customProperties runs it inside a protected call.
void pushCustomPropertiesTable(lua_State* L, int32_t arrayId, int32_t objectId)
{
    lua_newtable(L);
    CustomProperties::NamedValues values;
    if (Archive::findArray(CustomProperties::ARRAY_ID)) {
        if (const auto properties = Archive::get<CustomProperties>(CustomProperties::OBJECT_ID))
            values = properties->valuesForObject(uint32_t(arrayId), uint32_t(objectId));
    }
    for (const auto& [name, value] : values) {
        // The byte arrays are held in locals so that their data stays valid until Lua has copied
        // it. Passing the sizes keeps any zero byte inside a text.
        const QByteArray key = name.toUtf8();
        const QByteArray text = value.toUtf8();
        lua_pushlstring(L, key.constData(), size_t(key.size()));
        lua_pushlstring(L, text.constData(), size_t(text.size()));
        // With the key and value on top, the table is at -3. lua_rawset pops both, so the table is
        // on top again for the next pair; if a name occurs twice, the later value stays.
        lua_rawset(L, -3);
    }
}

// Members are added by version, so a script written for an older one does not meet names it could
// not know. Version 9, for example, has custom_properties, group and start_release_others but not
// group_num.
void registerSceneClass(Binding::Namespace& target, uint16_t version)
{
    Binding::ClassBuilder<StaticScene> cls(target, "Scene");
    cls.addClassConstant("NONE", 0).addClassConstant("STARTED", 1).addClassConstant("RELEASED", 2);
    cls.addMethod("start", &sceneStart).addMethod("release", &sceneRelease).addMethod("toggle", &sceneToggle);
    cls.addProperty("name", &sceneName).addProperty("state", &sceneState).addProperty("onstage", &sceneOnstage);
    if (version >= 4) {
        // addPropertyRaw follows directly because the function it binds is the one just pushed.
        // The outer parentheses are needed: lua_pushcfunction is a macro, and without them the
        // comma between the template arguments would split its argument in two.
        lua_pushcfunction(target.state(), (&customProperties<StaticScene, ::StaticScene::ARRAY_ID>));
        cls.addPropertyRaw("custom_properties");
        cls.addProperty("group", &sceneGroup);
    }
    if (version >= 9)
        cls.addMethod("start_release_others", &sceneStartReleaseOthers);
    if (version >= 11)
        cls.addProperty("group_num", &sceneGroupNum);
}

// Follows the same version steps as the scene class, except that group is present from the start.
void registerTimelineClass(Binding::Namespace& target, uint16_t version)
{
    Binding::ClassBuilder<Timeline> cls(target, "Timeline");
    cls.addClassConstant("NONE", 0)
        .addClassConstant("RUNNING", 1)
        .addClassConstant("PAUSED", 2)
        .addClassConstant("HOLDING_AT_END", 3)
        .addClassConstant("RELEASED", 4);
    cls.addMethod("start", &timelineStart)
        .addMethod("release", &timelineRelease)
        .addMethod("toggle", &timelineToggle)
        .addMethod("pause", &timelinePause)
        .addMethod("resume", &timelineResume)
        .addMethod("set_rate", &timelineSetRate)
        .addMethod("set_default_source", &timelineSetDefaultSource)
        .addMethod("set_timecode_source", &timelineSetTimecodeSource)
        .addMethod("set_audio_source", &timelineSetAudioSource);
    // Bound as a raw Lua function because it has to count its arguments to tell its two forms
    // apart.
    lua_pushcfunction(target.state(), &timelineSetPosition);
    cls.addMethodRaw("set_position");
    cls.addProperty("name", &timelineName)
        .addProperty("length", &timelineLength)
        .addProperty("source_bus", &timelineSourceBus)
        .addProperty("timecode_format", &timelineTimecodeFormat)
        .addProperty("audio_band", &timelineAudioBand)
        .addProperty("audio_channel", &timelineAudioChannel)
        .addProperty("audio_peak", &timelineAudioPeak)
        .addProperty("time_offset", &timelineTimeOffset)
        .addProperty("position", &timelinePosition)
        .addProperty("priority", &timelinePriority)
        .addProperty("state", &timelineState)
        .addProperty("onstage", &timelineOnstage)
        .addProperty("group", &timelineGroup);
    if (version >= 4) {
        lua_pushcfunction(target.state(), (&customProperties<Timeline, ::Timeline::ARRAY_ID>));
        cls.addPropertyRaw("custom_properties");
    }
    if (version >= 9) {
        cls.addMethod("start_release_others", &timelineStartReleaseOthers);
        // Only the names of the modes depend on the version. set_position itself is bound for
        // every version and takes the plain numbers 0, 1 and 2 in all of them.
        cls.addClassConstant("RELATIVE", 0).addClassConstant("ABSOLUTE", 1).addClassConstant("FLAG", 2);
    }
    if (version >= 11)
        cls.addProperty("group_num", &timelineGroupNum);
}

// The version is left unnamed because the members are the same for all versions.
void registerGroupClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Group> cls(target, "Group");
    cls.addProperty("name", &groupName)
        .addProperty("master_intensity_level", &groupMasterLevel)
        .addMethod("set_master_intensity", &groupSetMaster);
}

void registerPlaybackGroupClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<PlaybackGroup> cls(target, "PlaybackGroup");
    cls.addProperty("name", &playbackGroupName);
}

// The template argument ties each script name to its component in the request, so a new colour
// setter needs an index that no other uses.
void registerOverrideClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Override> cls(target, "Override");
    cls.addMethod("set_intensity", &overrideSetOne<0>)
        .addMethod("set_red", &overrideSetOne<1>)
        .addMethod("set_green", &overrideSetOne<2>)
        .addMethod("set_blue", &overrideSetOne<3>)
        .addMethod("set_temperature", &overrideSetOne<4>)
        .addMethod("set_irgb", &overrideSetIrgb)
        .addMethod("clear", &overrideClear);
}

// The class is registered although get_content_target returns nil. Its master methods do reach the
// engine; the offsets and transitions do not.
void registerContentTargetClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<ContentTarget> cls(target, "ContentTarget");
    cls.addProperty("master_intensity_level", &contentTargetMasterLevel)
        .addMethod("set_master_intensity", &contentTargetSetMaster);
    addTargetOffsets(cls);
}

void registerAdjustmentClass(Binding::Namespace& target, uint16_t)
{
    Binding::ClassBuilder<Adjustment> cls(target, "Adjustment");
    addTargetOffsets(cls);
}

// Functions outside the two version checks exist for every version. Version 9, for example, gets
// set_volume and get_adjustment but neither get_playback_groups nor get_playback_group.
void registerPlaybackFunctions(Binding::Namespace& target, uint16_t version)
{
    if (version >= 10) {
        target.addFunction("get_playback_groups", &getPlaybackGroups);
        target.addFunction("get_playback_group", &getPlaybackGroup);
    }
    if (version >= 3) {
        target.addFunction("set_volume", &setVolume);
        target.addFunction("get_adjustment", &getAdjustment);
    }
    target.addFunction("clear_all_overrides", &clearAllOverrides);
    target.addFunction("get_timeline", &getTimeline);
    target.addFunction("get_scene", &getScene);
    target.addFunction("get_group", &getGroup);
    target.addFunction("get_fixture_override", &getFixtureOverride);
    target.addFunction("get_group_override", &getGroupOverride);
    target.addFunction("get_content_target", &getContentTarget);
    target.addFunction("pause_all", &pauseAll);
    target.addFunction("resume_all", &resumeAll);
    target.addFunction("release_all", &releaseAllFunction);
    target.addFunction("release_all_timelines", &releaseAllTimelines);
    target.addFunction("release_all_scenes", &releaseAllScenes);
}

} // namespace ScriptApi
