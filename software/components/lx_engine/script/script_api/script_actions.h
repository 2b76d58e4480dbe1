#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The fixed set of changes that scripts, and the other remote interfaces, make to the
// running show. Each action sends one command to the playback engine and writes one log
// line that says where it came from and what it did.
namespace ScriptApi {

// Where an action came from; its prefix starts every line the action logs.
struct ActionOrigin
{
    enum Kind : uint8_t
    {
        ScriptApi = 0,
        WebApi = 1,
        RemoteSite = 2,
        Touch = 3,
        EthernetApi = 4,
        Mqtt = 5,
        Mobile = 6,
    };

    Kind kind = ScriptApi;
    // The Web API's client; may be empty.
    QByteArray clientName;

    static ActionOrigin webApi(QByteArray clientName) { return {WebApi, std::move(clientName)}; }
    std::string actionLogPrefix() const;
};

// What an override acts on: a fixture, a group or a space, with the number the user
// knows it by (0 shows the plural: "fixtures").
struct OverrideTargetRef
{
    enum Kind : uint8_t
    {
        Fixture = 0,
        Group = 1,
        Space = 2,
    };
    Kind kind = Fixture;
    int32_t id = -1;
    int32_t number = 0;
};

// Five components (intensity, red, green, blue, temperature), each encoded: negative =
// unchanged, bit 29 = the engine's special value -2, bit 30 = a 16-bit level in the low
// 16 bits, otherwise an 8-bit level in the low 8 bits.
struct OverrideRequest
{
    static constexpr int32_t unchanged = INT32_MIN;
    static constexpr int32_t special = 1 << 29;
    static constexpr int32_t wide = 1 << 30;
    int32_t components[5] = {unchanged, unchanged, unchanged, unchanged, unchanged};
};

// A fade or delay of this many hundredths means the engine's default time.
inline constexpr int32_t defaultTime = 0x7FFFFFFF;

// The time scripts stamp their actions with: the time of the trigger event being served,
// or the engine's time when none is (IO-module scripts run outside events too).
int64_t currentActionTime();

// The playback group a release names: -1 for every group, with the negation flag that
// selects every group but the named one; invalid when a name matches no group.
struct GroupSelection
{
    int32_t groupId = -1;
    bool outside = false;
    bool valid = true;
};

namespace ScriptAction {

// An engine level (0 to 65536) of an 8-bit or a 16-bit level.
int32_t levelFrom8Bit(uint32_t level);
int32_t levelFrom16Bit(uint32_t level);
// The engine level of an override component: a level, -1 (unchanged) or -2.
int32_t overrideLevel(int32_t component);
// "fixture 12", "group 3", "space 1", or "fixtures" for number 0.
std::string targetText(const OverrideTargetRef& target);

void startTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin = {});
void startScene(int32_t sceneId, int64_t time, const ActionOrigin& origin = {});
void releaseTimelineText(int32_t timelineId, int32_t fade, int64_t time, const ActionOrigin& origin = {});
void releaseSceneText(int32_t sceneId, int32_t fade, int64_t time, const ActionOrigin& origin = {});
void toggleTimelineText(int32_t timelineId, int32_t fade, int64_t time, const ActionOrigin& origin = {});
void toggleSceneText(int32_t sceneId, int32_t fade, int64_t time, const ActionOrigin& origin = {});
void pauseTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin = {});
void resumeTimeline(int32_t timelineId, int64_t time, const ActionOrigin& origin = {});
void pauseAll(int64_t time, const ActionOrigin& origin = {});
void resumeAll(int64_t time, const ActionOrigin& origin = {});
void releaseAll(int64_t time, int32_t fade, bool timelines, bool scenes, int32_t playbackGroupId, bool outside,
                const ActionOrigin& origin = {});
void setTimelineRate(int32_t timelineId, int32_t rate, int64_t time, const ActionOrigin& origin = {});
void setTimelinePosition(int32_t timelineId, int32_t position, int64_t time, const ActionOrigin& origin = {});
void setTimelinePositionPercent(int32_t timelineId, int32_t fraction, int64_t time, const ActionOrigin& origin = {});
void setTimelinePositionToFlag(int32_t timelineId, const std::string& flagName, int64_t time,
                               const ActionOrigin& origin = {});
void setTimelineSource(int32_t timelineId, int32_t source, const ActionOrigin& origin = {});
void setTimelineTimecodeSource(int32_t timelineId, int32_t bus, int32_t offset, const ActionOrigin& origin = {});
void setTimelineAudioSource(int32_t timelineId, int32_t bus, uint16_t band, uint16_t channel, bool peak,
                            const ActionOrigin& origin = {});
// 0 when the engine took it, 1 when no fixture of the target is patched here.
int setOverride(const OverrideTargetRef& target, const OverrideRequest& values, int32_t fade,
                const std::string& crossfadePath, const ActionOrigin& origin = {});
void clearAllOverrides(int32_t fade, const ActionOrigin& origin = {});
// A target id of -1 clears every override.
void clearOverride(const OverrideTargetRef& target, int32_t fade, const ActionOrigin& origin = {});
void setMasterIntensity(uint32_t key, int32_t level, int32_t fade, int32_t delay, const ActionOrigin& origin = {});
void setOutputEnabled(uint16_t protocol, bool disable, const ActionOrigin& origin = {});
// True when the slot was set; "time" and "date" are read-only.
bool setTextSlot(const QString& name, const QString& text, const ActionOrigin& origin = {});
// The slot's text, or nothing with error set to "Invalid text slot".
std::optional<QString> textSlotValue(const QString& name, std::string* error = nullptr);
// A playback group by name: empty = every group, a leading "!" negates.
GroupSelection groupFromName(const std::optional<std::string>& name, const ActionOrigin& origin = {});

} // namespace ScriptAction
} // namespace ScriptApi
