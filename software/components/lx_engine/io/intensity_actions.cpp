#include <algorithm>
#include <string>

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"
#include "groups/group.h"
#include "io/action_values.h"
#include "io/playback_actions.h"
#include "io/trigger_event.h"
#include "io/trigger_manager.h"
#include "naming/enum_display_names.h"
#include "naming/object_names.h"
#include "os/log_message.h"
#include "output/fixture.h"
#include "triggers/trigger_action.h"

// The intensity and colour actions: Master, Increase and Decrease Intensity, Set RGB and
// Clear RGB.

namespace intensity_actions_detail {

constexpr unsigned INTENSITY_ACTION_CATEGORY = 5;
constexpr int INTENSITY_ACTION_FAILURE = 2;
constexpr int32_t FULL_CHANNEL_LEVEL = 0x10000;
constexpr int32_t UNCHANGED_CHANNEL = -1;
constexpr uint8_t ALL_CONTENT_TARGETS = 255;
constexpr uint8_t CONTENT_TARGET_COUNT = 8;

enum TargetKind : uint8_t
{
    TARGET_FIXTURE = 0,
    TARGET_NONE = 1,
    TARGET_GROUP_NUMBER = 2,
    TARGET_GROUP_ID = 3,
    TARGET_CONTENT = 4,
};

// Parameter slots of Set RGB and Clear RGB, in stream order (two leading values unread).
enum RgbSlot : size_t
{
    RGB_TARGET_KIND = TriggerActionData::RGB_TARGET_KIND,
    RGB_TARGET_NUMBER = TriggerActionData::RGB_TARGET_ID,
    RGB_TARGET_VAR = 4,
    RGB_FADE = 5,
    RGB_FADE_VAR = 6,
    RGB_CROSSFADE_PATH = 7,
    RGB_RED = 8,
    RGB_GREEN = 9,
    RGB_BLUE = 10,
    RGB_RED_VAR = 11,
    RGB_GREEN_VAR = 12,
    RGB_BLUE_VAR = 13,
    RGB_INTENSITY = 14,
    RGB_INTENSITY_VAR = 15,
    RGB_TEMPERATURE = 16,
    RGB_TEMPERATURE_VAR = 17,
    RGB_CHANNEL_MASK = 18,
};

// The colour channels of Set RGB in the order its values text lists them.
struct RgbChannel
{
    const char* word;
    uint8_t maskBit;
    RgbSlot level;
    RgbSlot variable;
    int32_t OverrideValues::*value;
};
constexpr RgbChannel RGB_CHANNELS[] = {
    {"intensity", 8, RGB_INTENSITY, RGB_INTENSITY_VAR, &OverrideValues::intensity},
    {"red", 1, RGB_RED, RGB_RED_VAR, &OverrideValues::red},
    {"green", 2, RGB_GREEN, RGB_GREEN_VAR, &OverrideValues::green},
    {"blue", 4, RGB_BLUE, RGB_BLUE_VAR, &OverrideValues::blue},
    {"temperature", 16, RGB_TEMPERATURE, RGB_TEMPERATURE_VAR, &OverrideValues::colourTemperature},
};

uint16_t parameterVariable(const TriggerActionData& data, size_t slot)
{
    return uint16_t(data.parameters[slot]);
}

uint8_t parameterByte(const TriggerActionData& data, size_t slot)
{
    return uint8_t(data.parameters[slot]);
}

} // namespace intensity_actions_detail

using namespace intensity_actions_detail;

ActionTarget PlaybackActions::selectTarget(uint16_t targetVariable, const TriggerEvent& event, uint8_t targetKind,
                                           int32_t targetNumber, const char* actionName)
{
    ActionTarget selected;
    int32_t number = targetNumber;
    if (targetVariable != ActionValues::NO_VARIABLE) {
        if (targetVariable >= event.variables.size()) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION %s: Insufficient captured variables to set value", actionName);
            return selected;
        }
        const char* reason = "";
        if (!event.variables[targetVariable].toInteger(number, &reason)) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION %s: Variable type unsuitable for target (%s)", actionName, reason);
            return selected;
        }
    }

    int32_t groupId = number;
    switch (targetKind) {
    case TARGET_FIXTURE: {
        const int32_t fixtureId = m_engine->fixtureIdFromUserNumber(number);
        if (fixtureId == -1) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION %s: Captured variable (%d) does not correspond to a fixture number", actionName,
                       int(number));
            return selected;
        }
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
        if (!fixture)
            return selected;
        selected.target = FixtureTarget{fixtureId, number};
        selected.name = fixture->userId.name();
        return selected;
    }
    case TARGET_GROUP_NUMBER:
        groupId = m_engine->groupIdFromUserNumber(number);
        if (groupId == -1) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION %s: Captured variable (%d) does not correspond to a group number", actionName,
                       int(number));
            return selected;
        }
        [[fallthrough]];
    case TARGET_GROUP_ID: {
        const auto group = Archive::get<Group>(Archive::ObjectId(groupId));
        if (!group)
            return selected;
        selected.target = GroupTarget{groupId};
        selected.name = group->userId.name();
        if (selected.name.isEmpty())
            selected.name = QCoreApplication::translate("ActionTarget", "Group") + QLatin1Char(' ')
                            + QString::number(group->userId.number());
        return selected;
    }
    case TARGET_CONTENT: {
        const auto index = uint8_t(number);
        if (index >= CONTENT_TARGET_COUNT && index != ALL_CONTENT_TARGETS)
            return selected;
        selected.target = ContentTargetIndex{index};
        selected.name = contentTargetIndexName(index);
        return selected;
    }
    default:
        return selected;
    }
}

GroupFaderKey PlaybackActions::groupFaderKey(const ActionTarget& target, int32_t controllerSelector)
{
    if (const auto* group = std::get_if<GroupTarget>(&target.target))
        return GroupFaderKeys::forGroup(uint32_t(group->groupId) & 0xFFFFu);
    if (const auto* content = std::get_if<ContentTargetIndex>(&target.target))
        return GroupFaderKeys::IGNORED | (uint32_t(uint8_t(controllerSelector)) << 16) | (uint32_t(content->index) << 24);
    return 0;
}

void PlaybackActions::doMasterIntensity(const TriggerEvent& event, const TriggerActionData& data)
{
    changeIntensity(event, data, IntensityChange::Set);
}

void PlaybackActions::doIncreaseIntensity(const TriggerEvent& event, const TriggerActionData& data)
{
    changeIntensity(event, data, IntensityChange::Increase);
}

void PlaybackActions::doDecreaseIntensity(const TriggerEvent& event, const TriggerActionData& data)
{
    changeIntensity(event, data, IntensityChange::Decrease);
}

void PlaybackActions::changeIntensity(const TriggerEvent& event, const TriggerActionData& data, IntensityChange change)
{
    using D = TriggerActionData;
    const char* actionName = change == IntensityChange::Set        ? "Master Intensity"
                             : change == IntensityChange::Increase ? "Increase Intensity"
                                                                   : "Decrease Intensity";
    const ActionTarget target = selectTarget(parameterVariable(data, D::INTENSITY_TARGET_VAR), event,
                                             parameterByte(data, D::INTENSITY_TARGET_KIND),
                                             data.parameters[D::INTENSITY_TARGET_ID], actionName);
    if (!target)
        return;
    int32_t level = 0;
    uint8_t levelByte = 0;
    if (!ActionValues::readLevel(event, parameterByte(data, D::INTENSITY_LEVEL),
                                 parameterVariable(data, D::INTENSITY_LEVEL_VAR), level, levelByte, actionName))
        return;
    if (change == IntensityChange::Set)
        level = std::clamp(level, 0, FULL_CHANNEL_LEVEL);
    int32_t fade = 0;
    int32_t delay = 0;
    if (!ActionValues::readTime(event, data.parameters[D::INTENSITY_FADE],
                                parameterVariable(data, D::INTENSITY_FADE_VAR), "fade", actionName, fade)
        || !ActionValues::readTime(event, data.parameters[D::INTENSITY_DELAY],
                                   parameterVariable(data, D::INTENSITY_DELAY_VAR), "delay", actionName, delay))
        return;

    const int percent = (int(levelByte) * 100 + 128) / 255;
    const QByteArray name = actionLogText(target.name);
    const GroupFaderKey key = groupFaderKey(target, data.controllerSelector);
    switch (change) {
    case IntensityChange::Set:
        logMessage(INTENSITY_ACTION_CATEGORY, 4, "ACTION Master Intensity of %s to %d%% (0x%02x)", name.constData(),
                   percent, unsigned(levelByte));
        m_engine->setMasterIntensity(key, event.time, level, fade, delay);
        break;
    case IntensityChange::Increase:
        logMessage(INTENSITY_ACTION_CATEGORY, 3, "ACTION Increase Intensity of %s by %d%% (0x%02x)", name.constData(),
                   percent, unsigned(levelByte));
        m_engine->increaseIntensity(key, event.time, level, fade, delay);
        break;
    case IntensityChange::Decrease:
        logMessage(INTENSITY_ACTION_CATEGORY, 3, "ACTION Decrease Intensity of %s by %d%% (0x%02x)", name.constData(),
                   percent, unsigned(levelByte));
        m_engine->decreaseIntensity(key, event.time, level, fade, delay);
        break;
    }
}

void PlaybackActions::doSetRgb(const TriggerEvent& event, const TriggerActionData& data)
{
    const ActionTarget target = selectTarget(parameterVariable(data, RGB_TARGET_VAR), event,
                                             parameterByte(data, RGB_TARGET_KIND), data.parameters[RGB_TARGET_NUMBER],
                                             "Set RGB");
    if (!target)
        return;

    OverrideValues values;
    std::string text;
    const uint8_t mask = parameterByte(data, RGB_CHANNEL_MASK);
    for (size_t i = 0; i < std::size(RGB_CHANNELS); ++i) {
        const RgbChannel& channel = RGB_CHANNELS[i];
        int32_t& value = values.*channel.value;
        value = UNCHANGED_CHANNEL;
        const uint16_t variable = parameterVariable(data, channel.variable);
        if (!(mask & channel.maskBit)) {
            text += '-';
        } else if (variable == ActionValues::NO_VARIABLE) {
            const uint8_t stored = parameterByte(data, channel.level);
            value = int32_t((uint32_t(stored) * 65536u + 127u) / 255u);
            text += std::to_string(stored);
        } else if (variable >= event.variables.size()) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION Set RGB: Couldn't set colour - insufficient captured variables");
        } else {
            int32_t fraction = 0;
            const char* reason = "";
            if (event.variables[variable].toFraction(fraction, &reason)) {
                value = std::clamp(fraction, 0, FULL_CHANNEL_LEVEL);
                text += std::to_string((value * 255 + 32768) / 65536);
            } else {
                logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                           "ACTION Set RGB: Variable type unsuitable for setting %s level (%s)", channel.word, reason);
            }
        }
        if (i + 1 < std::size(RGB_CHANNELS))
            text += ',';
    }

    if (!ActionValues::readTime(event, data.parameters[RGB_FADE], parameterVariable(data, RGB_FADE_VAR), "fade",
                                "Set RGB", values.fadeTime))
        return;
    values.crossfadePath = int32_t(uint16_t(data.parameters[RGB_CROSSFADE_PATH]));

    const QByteArray name = actionLogText(target.name);
    int result = -1;
    if (const auto* fixture = std::get_if<FixtureTarget>(&target.target)) {
        // Overrides go to whole fixtures only. A fixture here keeps its elements as
        // FixtureElement objects of their own and is never itself an element of another,
        // so every fixture the selection finds is a valid target.
        result = m_engine->setFixtureOverride(fixture->fixtureId, values);
    } else if (const auto* group = std::get_if<GroupTarget>(&target.target)) {
        result = m_engine->setGroupOverride(group->groupId, values);
    }
    if (result == 0)
        logMessage(INTENSITY_ACTION_CATEGORY, 3, "ACTION Set RGB set %s to (%s) in %.2f seconds", name.constData(),
                   text.c_str(), values.fadeTime / 100.0);
    else if (result == 1)
        logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE, "ACTION Set RGB: No fixtures locally for %s",
                   name.constData());
}

void PlaybackActions::doClearRgb(const TriggerEvent& event, const TriggerActionData& data)
{
    const ActionTarget target = selectTarget(parameterVariable(data, RGB_TARGET_VAR), event,
                                             parameterByte(data, RGB_TARGET_KIND), data.parameters[RGB_TARGET_NUMBER],
                                             "Clear RGB");
    if (!target)
        return;
    int32_t fade = 0;
    if (!ActionValues::readTime(event, data.parameters[RGB_FADE], parameterVariable(data, RGB_FADE_VAR), "fade",
                                "Clear RGB", fade))
        return;

    const QByteArray name = actionLogText(target.name);
    int result = -1;
    if (const auto* fixture = std::get_if<FixtureTarget>(&target.target)) {
        result = m_engine->clearFixtureOverride(fixture->fixtureId, fade);
        if (result == 1) {
            // Named by the number the action selected it by, which is what the text asks for.
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION Clear RGB: No fixtures locally for fixture %d", int(fixture->number));
            return;
        }
    } else if (const auto* group = std::get_if<GroupTarget>(&target.target)) {
        result = m_engine->clearGroupOverride(group->groupId, fade);
        if (result == 1) {
            logMessage(INTENSITY_ACTION_CATEGORY, INTENSITY_ACTION_FAILURE,
                       "ACTION Clear RGB: No group contents locally for %s",
                       actionLogText(ObjectNames::groupName(Archive::ObjectId(group->groupId))).constData());
            return;
        }
    }
    if (result == 0)
        logMessage(INTENSITY_ACTION_CATEGORY, 3, "ACTION Clear RGB cleared %s in %.2f seconds", name.constData(),
                   fade / 100.0);
}
