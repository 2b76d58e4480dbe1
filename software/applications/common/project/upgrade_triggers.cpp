// Project upgrade: triggers and trigger actions.

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "interface/interface_page.h"
#include "output/composition.h"
#include "programming/playback_group.h"
#include "project/project_upgrade.h"
#include "triggers/trigger.h"
#include "triggers/trigger_action.h"
#include "triggers/trigger_condition.h"

namespace ProjectUpgrade {

namespace upgrade_triggers_detail {

using D = TriggerActionData;

// Stored directly in an action's release group parameter, so it is compared with the parameter
// before any lookup of a group.
constexpr int32_t NO_GROUP = -1;
// The release flags of the start actions: bits 0-1 what is released, bits 2-4 which group
// restricts it.
constexpr int32_t RELEASE_TARGET_BITS = D::RELEASE_TIMELINES | D::RELEASE_SCENES;
// Serves as a mask: what remains after ANDing is either one of the three restrictions, none, or a
// mixture that normaliseStartAction replaces.
constexpr int32_t RELEASE_GROUP_BITS = D::RELEASE_ONLY_GROUP | D::RELEASE_EXCEPT_GROUP | D::RELEASE_OWN_GROUP;

// Kinds 3 and 4 of a DALI command are the custom commands of one gear maker.
constexpr int32_t CUSTOM_DALI_FIRST = 3;
constexpr int32_t CUSTOM_DALI_LAST = 4;

// The command record's bytes that the DALI fix-ups read: its kind, the fade-time code
// (255 = none) that commands carry as their parameter, and the command code.
constexpr size_t DALI_KIND_BYTE = 2;
constexpr size_t DALI_PARAMETER_BYTE = 3;
constexpr size_t DALI_CODE_BYTE = 5;
constexpr uint8_t DALI_KIND_COMMAND = 2;
constexpr uint8_t DALI_KIND_SHORT_COMMAND = 10;
constexpr uint8_t DALI_NO_PARAMETER = 0xFF;

// Composition targets of kind 4 name the composition's output in the low byte of their
// target id; outputs 2 to 7 are the additional targets.
constexpr int32_t COMPOSITION_TARGET_KIND = 4;

constexpr uint16_t NO_DEVICE_VARIABLE = NO_TRIGGER_VARIABLE;

// Takes a wide signed value because callers pass both a byte of a command record and a trigger's
// match parameter.
bool isCustomDaliKind(int32_t kind)
{
    return kind >= CUSTOM_DALI_FIRST && kind <= CUSTOM_DALI_LAST;
}

bool isAdditionalOutput(int32_t output)
{
    // Higher bytes of the target id are ignored: 0x0103 gives 3 and counts as additional, while
    // 0x0201 gives 1 and does not.
    const int32_t low = output & 0xFF;
    return low >= 2 && low <= 7;
}

// The commands whose fade-time code means something: up, down, the short command 10 and
// the scene recalls.
bool commandTakesParameter(uint8_t code)
{
    return code == 1 || code == 2 || code == 10 || (code >= 16 && code <= 30);
}

// The affected versions form three separate ranges: everything below 623, then 650 to 659, then
// 680 to 686. Versions such as 640 or 670 are left alone.
bool clearsDeviceVariables(uint16_t version)
{
    return version < 623 || (version >= 650 && version < 660) || (version >= 680 && version <= 686);
}

// Devices with these three type codes keep their variable even when a device number is set;
// fixupDeviceVariable relies on this.
bool keepsDeviceVariable(uint8_t typeCode)
{
    return typeCode == 't' || typeCode == 'u' || typeCode == 'v';
}

// Folds two cases into one null result, no legacy data and no such section, so callers test a
// single pointer.
const TriggerActionLegacySection* actionSection(const LegacyStreamedData* legacy)
{
    return legacy ? legacy->findSection<TriggerActionLegacySection>() : nullptr;
}

// The start actions: a release restricted to nothing releases what the action starts, an
// unknown group restriction becomes the started object's own group, and a release group
// that is gone becomes none.
void normaliseStartAction(Archive::DatabaseId databaseId, const TriggerAction& stored)
{
    // Only the low byte is treated as flags. Since the later comparison uses this masked value
    // too, bits above it do not cause an edit by themselves.
    const int32_t storedFlags = stored.data.parameters[D::START_RELEASE_FLAGS] & 0xFF;
    const int32_t storedGroup = stored.data.parameters[D::START_RELEASE_GROUP];
    int32_t flags = storedFlags;
    // With neither target bit set, the kind of action decides: starting a scene releases scenes,
    // starting a timeline releases timelines.
    if ((flags & RELEASE_TARGET_BITS) == 0)
        flags |= stored.kind() == ACTION_START_SCENE ? D::RELEASE_SCENES : D::RELEASE_TIMELINES;
    const int32_t groupCode = flags & RELEASE_GROUP_BITS;
    // Zero and each single restriction are valid. What is caught here is a mixture, for example
    // only-group and except-group set together; the target bits are kept and the group bits become
    // own-group alone.
    if (groupCode != 0 && groupCode != D::RELEASE_ONLY_GROUP && groupCode != D::RELEASE_EXCEPT_GROUP &&
        groupCode != D::RELEASE_OWN_GROUP)
        flags = (flags & RELEASE_TARGET_BITS) | D::RELEASE_OWN_GROUP;
    int32_t group = storedGroup;
    // NO_GROUP is tested first so that -1 is never looked up as an object id.
    if (group != NO_GROUP && isMissing(PlaybackGroup::ARRAY_ID, group, databaseId))
        group = NO_GROUP;
    // This runs for start actions of every version, so leaving early when nothing changed spares
    // them an edit.
    if (flags == storedFlags && group == storedGroup)
        return;
    if (auto action = Archive::edit<TriggerAction>(stored.objectId(), databaseId)) {
        action->data.parameters[D::START_RELEASE_FLAGS] = flags;
        action->data.parameters[D::START_RELEASE_GROUP] = group;
    }
}

// Does two independent things: it records the use of custom commands for fixupFeatures, and it
// corrects the parameter byte where the version and the command call for it.
void fixupDaliAction(uint16_t version, Archive::DatabaseId databaseId, const TriggerAction& stored, RunState& state)
{
    const auto& bytes = stored.data.daliCommand.bytes;
    const uint8_t kind = bytes[DALI_KIND_BYTE];
    const uint8_t parameter = bytes[DALI_PARAMETER_BYTE];
    if (version < 156 && isCustomDaliKind(kind))
        state.daliCommandFlag = true;
    // An optional is needed because 0 is itself a valid replacement and could not stand for no
    // change.
    std::optional<uint8_t> replacement;
    // The two cases exclude each other by kind. In version 200, kind 10 with parameter 255 gets 0.
    // In version 700, kind 2 with code 5 and parameter 7 gets 255, while code 16 keeps its 7.
    if (version < 265 && kind == DALI_KIND_SHORT_COMMAND && parameter == DALI_NO_PARAMETER)
        replacement = 0;
    else if (version < 709 && kind == DALI_KIND_COMMAND && parameter != DALI_NO_PARAMETER &&
             !commandTakesParameter(bytes[DALI_CODE_BYTE]))
        replacement = DALI_NO_PARAMETER;
    if (!replacement)
        return;
    if (auto action = Archive::edit<TriggerAction>(stored.objectId(), databaseId))
        action->data.daliCommand.bytes[DALI_PARAMETER_BYTE] = *replacement;
}

// Device actions of some versions kept a variable beside a fixed device; the fixed device
// is what they meant.
void fixupDeviceVariable(Archive::DatabaseId databaseId, const TriggerAction& stored)
{
    const std::optional<uint16_t> variable = stored.deviceVariableValue();
    // Nothing to clear when this action has no variable at all or the variable is already marked
    // as none.
    if (!variable || *variable == NO_DEVICE_VARIABLE)
        return;
    // Device number 0 means there is no fixed device to fall back on, so the variable stays.
    if (stored.data.device.number() == 0 || keepsDeviceVariable(stored.data.device.typeCode()))
        return;
    if (auto action = Archive::edit<TriggerAction>(stored.objectId(), databaseId))
        *action->deviceVariable() = NO_DEVICE_VARIABLE;
}

// Replaces a trigger's user number with its object id. It needs the map that fixupTriggers fills,
// so that call must come first. If the action is not in the section, or its number is not in the
// map, the target stays as it was.
void resolveTriggerNumber(Archive::DatabaseId databaseId, const TriggerAction& stored, const RunState& state,
                          const TriggerActionLegacySection* section)
{
    if (!section)
        return;
    const auto number = section->triggerNumberActions.find(stored.objectId());
    if (number == section->triggerNumberActions.end())
        return;
    const auto trigger = state.triggerNumbers.find(number->second);
    if (trigger == state.triggerNumbers.end())
        return;
    if (auto action = Archive::edit<TriggerAction>(stored.objectId(), databaseId))
        action->data.parameters[D::TARGET_ID] = trigger->second;
}

// Whether an intensity, colour or target action of an old project addresses one of a
// composition's additional outputs.
bool targetsAdditionalOutput(const TriggerAction& action)
{
    const auto& p = action.data.parameters;
    switch (action.kind()) {
    case ACTION_MASTER_INTENSITY:
    case ACTION_INCREASE_INTENSITY:
    case ACTION_DECREASE_INTENSITY:
        // Intensity and colour actions carry a target kind, which must say composition before the
        // id can be read as an output. The target value actions below have no such test, only the
        // output check.
        return p[D::INTENSITY_TARGET_KIND] == COMPOSITION_TARGET_KIND && isAdditionalOutput(p[D::INTENSITY_TARGET_ID]);
    case ACTION_SET_RGB:
    case ACTION_CLEAR_RGB:
        return p[D::RGB_TARGET_KIND] == COMPOSITION_TARGET_KIND && isAdditionalOutput(p[D::RGB_TARGET_ID]);
    case ACTION_TARGET_VALUE:
    case ACTION_TARGET_RAMP:
        return isAdditionalOutput(p[D::TARGET_KIND_44]);
    default:
        return false;
    }
}

// Drops the ids whose stored object is missing from the trigger's list and makes the
// trigger the owner of the others.
template <class Member>
void repairList(Archive::DatabaseId databaseId, const Trigger& stored, std::vector<uint32_t> Trigger::*list,
                Archive::ObjectPtr<Trigger>& writable)
{
    const uint32_t owner = uint32_t(stored.objectId());
    // The loop runs over a copy so that erasing from the writable trigger cannot disturb it.
    const std::vector<uint32_t> storedIds = stored.*list;
    for (const uint32_t id : storedIds) {
        const Archive::ObjectId memberId = Archive::ObjectId(id);
        if (isMissing(Member::ARRAY_ID, memberId, databaseId)) {
            // The writable trigger is made on the first missing id and handed back through the
            // reference, so the caller's second list reuses it.
            if (!writable)
                writable = Archive::edit<Trigger>(stored.objectId(), databaseId);
            if (writable) {
                auto& ids = (*writable).*list;
                // One occurrence goes per pass. An id listed twice is also met twice in the copy,
                // so both entries are removed.
                const auto found = std::find(ids.begin(), ids.end(), id);
                if (found != ids.end())
                    ids.erase(found);
            }
            continue;
        }
        const auto member = Archive::get<Member>(memberId, databaseId);
        // The member's leading word holds the id of its owner. Members that already name this
        // trigger need no edit.
        if (member->leadingWord == owner)
            continue;
        if (auto editable = Archive::edit<Member>(memberId, databaseId))
            editable->leadingWord = owner;
    }
}

} // namespace upgrade_triggers_detail

// Old actions referred to a page by object id, kept in the legacy section. The target becomes the
// page's user number instead, cut to 16 bits. An action whose page is gone is not changed.
void fixupPageActions(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_triggers_detail;
    const TriggerActionLegacySection* section = actionSection(legacy);
    if (version >= 59 || !section)
        return;
    for (const auto& [actionId, pageId] : section->pageActions) {
        const auto page = Archive::get<InterfacePage>(Archive::ObjectId(pageId), databaseId);
        if (!page)
            continue;
        if (auto action = Archive::edit<TriggerAction>(actionId, databaseId))
            action->data.parameters[D::TARGET_ID] = uint16_t(page->userObjectId.number());
    }
}

// Works like fixupPageActions, but with the limit at version 84, and it also sets the action's
// controller selector from the composition.
void fixupCompositionActions(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_triggers_detail;
    const TriggerActionLegacySection* section = actionSection(legacy);
    if (version >= 84 || !section)
        return;
    for (const auto& [actionId, compositionId] : section->compositionActions) {
        const auto composition = Archive::get<Composition>(Archive::ObjectId(compositionId), databaseId);
        if (!composition)
            continue;
        if (auto action = Archive::edit<TriggerAction>(actionId, databaseId)) {
            action->setControllerSelector(composition->controllerId);
            action->data.parameters[D::TARGET_ID] = uint16_t(composition->userId.number());
        }
    }
}

// Must run before fixupTriggerActions, which looks up the numbers gathered here, and before
// fixupFeatures, which reads the flag.
void fixupTriggers(uint16_t version, Archive::DatabaseId databaseId, RunState& state)
{
    using namespace upgrade_triggers_detail;
    // The limit matches the one for enqueue actions in fixupTriggerActions: from 533 on, no action
    // asks for the number map.
    if (version >= 533)
        return;
    auto it = Archive::iterate<Trigger>(databaseId);
    while (it.advance()) {
        const Trigger& stored = *it;
        // If two triggers share a number, the one visited later replaces the earlier entry.
        state.triggerNumbers[uint16_t(stored.id.number())] = stored.objectId();
        if (version < 156 && stored.kind() == TRIGGER_DALI_EVENT &&
            isCustomDaliKind(stored.match.parameters[TriggerMatchData::DALI_SUB_KIND]))
            state.daliCommandFlag = true;
        if (version < 154) {
            // Declared anew for each trigger and shared by both calls below, so removed conditions
            // and removed actions end up in the same writable copy.
            Archive::ObjectPtr<Trigger> writable;
            repairList<TriggerCondition>(databaseId, stored, &Trigger::conditionIds, writable);
            repairList<TriggerAction>(databaseId, stored, &Trigger::actionIds, writable);
        }
    }
}

// Sends each action to the fix-up for its kind. It reads the trigger numbers collected by
// fixupTriggers and sets flags in the run state that fixupFeatures uses, so it belongs between the
// two.
void fixupTriggerActions(uint16_t version, Archive::DatabaseId databaseId, RunState& state,
                         const LegacyStreamedData* legacy)
{
    using namespace upgrade_triggers_detail;
    const TriggerActionLegacySection* section = actionSection(legacy);
    auto it = Archive::iterate<TriggerAction>(databaseId);
    while (it.advance()) {
        const TriggerAction& stored = *it;
        switch (stored.kind()) {
        case ACTION_START_TIMELINE:
        case ACTION_START_SCENE:
            // Start actions are checked in every version, since a release group can vanish at any
            // time; the other cases depend on the version.
            normaliseStartAction(databaseId, stored);
            break;
        case ACTION_ENQUEUE_TRIGGER:
            if (version <= 532)
                resolveTriggerNumber(databaseId, stored, state, section);
            break;
        case ACTION_MASTER_INTENSITY:
        case ACTION_INCREASE_INTENSITY:
        case ACTION_DECREASE_INTENSITY:
        case ACTION_SET_RGB:
        case ACTION_CLEAR_RGB:
        case ACTION_TARGET_VALUE:
        case ACTION_TARGET_RAMP:
            // The action itself is not changed here. One match anywhere in the project is enough
            // to switch on the feature for additional targets.
            if (version < 200 && targetsAdditionalOutput(stored))
                state.additionalTargetsFlag = true;
            break;
        case ACTION_DALI_COMMAND:
            fixupDaliAction(version, databaseId, stored, state);
            break;
        case ACTION_TOUCH_VALUE:
        case ACTION_TOUCH_TEXT:
        case ACTION_TOUCH_TEXT_ALT:
        case ACTION_TOUCH_PAGE:
        case ACTION_TOUCH_FLAG:
        case ACTION_TOUCH_BYTE:
        case ACTION_TOUCH_FLAG_ALT:
        case ACTION_TOUCH_MESSAGE_FLAG:
            // The kinds above are the ones whose device variable is examined, and only for
            // versions in the three ranges.
            if (clearsDeviceVariables(version))
                fixupDeviceVariable(databaseId, stored);
            break;
        default:
            break;
        }
    }
}

} // namespace ProjectUpgrade
