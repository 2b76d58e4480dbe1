#include "interactions/interaction_transform_definition.h"

#include <algorithm>

#include "interactions/interaction_property_registry.h"
#include "stream/stream_containers.h"

namespace interaction_transform_definition_detail {

// One row per definition class, in the order the transform library lists them.
constexpr InteractionTransformKind kinds[] = {
    {691, InteractionValueOnOff, InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Flip"),
     QT_TRANSLATE_NOOP("Interactions", "Flip the output"), QT_TRANSLATE_NOOP("Interactions", "Edit the Flip properties")},
    {524, InteractionValueOnOff, InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "Toggle"),
     QT_TRANSLATE_NOOP("Interactions", "Toggle between two values"), QT_TRANSLATE_NOOP("Interactions", "Edit the Toggle properties")},
    {530, InteractionValueOnOff, InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "Raise/Lower"),
     QT_TRANSLATE_NOOP("Interactions", "Raise or lower the current level"), QT_TRANSLATE_NOOP("Interactions", "Edit the Raise/Lower properties")},
    {525, InteractionValueLevel, InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Threshold"),
     QT_TRANSLATE_NOOP("Interactions", "Test if the level has crossed a threshold"), QT_TRANSLATE_NOOP("Interactions", "Edit the Threshold properties")},
    {552, InteractionValueOnOff, InteractionValueScene, QT_TRANSLATE_NOOP("Interactions", "Advance"),
     QT_TRANSLATE_NOOP("Interactions", "Advance to the next scene"), QT_TRANSLATE_NOOP("Interactions", "Edit the Advance properties")},
    {526, InteractionValueScene, InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Scene match"),
     QT_TRANSLATE_NOOP("Interactions", "Test if the scene is a match"), QT_TRANSLATE_NOOP("Interactions", "Edit the Scene match properties")},
    {570, InteractionValueNumber, InteractionValueScene, QT_TRANSLATE_NOOP("Interactions", "Mapping"),
     QT_TRANSLATE_NOOP("Interactions", "Associate numbers with project scenes"), QT_TRANSLATE_NOOP("Interactions", "Edit scene mapping")},
    {572, InteractionValueScene, InteractionValueNumber, QT_TRANSLATE_NOOP("Interactions", "Number"),
     QT_TRANSLATE_NOOP("Interactions", "Assign a number to a scene"), QT_TRANSLATE_NOOP("Interactions", "Edit the Number properties")},
    {527, InteractionValueOnOff, InteractionValueScene, QT_TRANSLATE_NOOP("Interactions", "Toggle"),
     QT_TRANSLATE_NOOP("Interactions", "Toggle between two scenes"), QT_TRANSLATE_NOOP("Interactions", "Edit the Toggle properties")},
    {551, InteractionValueOnOff, InteractionValueTag, QT_TRANSLATE_NOOP("Interactions", "Advance"),
     QT_TRANSLATE_NOOP("Interactions", "Advance to the next tag"), QT_TRANSLATE_NOOP("Interactions", "Edit the Advance properties")},
    {528, InteractionValueTag, InteractionValueOnOff, QT_TRANSLATE_NOOP("Interactions", "Matches"),
     QT_TRANSLATE_NOOP("Interactions", "Test if the tag is a match"), QT_TRANSLATE_NOOP("Interactions", "Edit the Matches properties")},
    {585, InteractionValueTag, InteractionValueLevel, QT_TRANSLATE_NOOP("Interactions", "Level"),
     QT_TRANSLATE_NOOP("Interactions", "Get a level for a tag"), QT_TRANSLATE_NOOP("Interactions", "Edit the Level properties")},
    {622, InteractionValueNumber, InteractionValueTag, QT_TRANSLATE_NOOP("Interactions", "Mapping"),
     QT_TRANSLATE_NOOP("Interactions", "Associate numbers with project tags"), QT_TRANSLATE_NOOP("Interactions", "Edit tag mapping")},
    {529, InteractionValueOnOff, InteractionValueTag, QT_TRANSLATE_NOOP("Interactions", "Toggle"),
     QT_TRANSLATE_NOOP("Interactions", "Toggle between two tags"), QT_TRANSLATE_NOOP("Interactions", "Edit the Toggle properties")},
};

bool isSet(const bitvector& ids, uint32_t id)
{
    return id < ids.size() && ids.test(id);
}

template <class Map>
bool anyKeySet(const Map& map, const bitvector& ids)
{
    return std::any_of(map.begin(), map.end(), [&](const auto& entry) { return isSet(ids, entry.first); });
}

template <class Map>
void eraseKeysSet(Map& map, const bitvector& ids)
{
    std::erase_if(map, [&](const auto& entry) { return isSet(ids, entry.first); });
}

bool anySet(const std::vector<uint32_t>& list, const bitvector& ids)
{
    return std::any_of(list.begin(), list.end(), [&](uint32_t id) { return isSet(ids, id); });
}

void eraseSet(std::vector<uint32_t>& list, const bitvector& ids)
{
    std::erase_if(list, [&](uint32_t id) { return isSet(ids, id); });
}

} // namespace interaction_transform_definition_detail

QString InteractionTransformTexts::advanceContent(bool tags, uint8_t content, const QString& containerName)
{
    if (tags) {
        switch (content) {
        case 0:
            return interactionsTr("All tags in %1").arg(containerName);
        case 1:
            return interactionsTr("Custom");
        default:
            return QString();
        }
    }
    switch (content) {
    case 0:
        return interactionsTr("All scenes in %1").arg(containerName);
    case 1:
        return interactionsTr("All scenes in %1 except Off").arg(containerName);
    case 2:
        return interactionsTr("Custom");
    default:
        return QString();
    }
}

QString InteractionTransformTexts::advanceMode(uint8_t mode)
{
    switch (mode) {
    case 0:
        return interactionsTr("Sequential");
    case 1:
        return interactionsTr("Random");
    default:
        return QString();
    }
}

QString InteractionTransformTexts::flipTriggerValue()
{
    return interactionsTr("Which input value triggers the output to flip?");
}

QString InteractionTransformTexts::thresholdSide(bool onAbove)
{
    return onAbove ? interactionsTr("Above the threshold") : interactionsTr("Below the threshold");
}

QString InteractionTransformTexts::noChange()
{
    return interactionsTr("No change");
}

QString InteractionTransformKind::name() const
{
    return interactionsTr(nameText);
}

QString InteractionTransformKind::description() const
{
    return interactionsTr(descriptionText);
}

QString InteractionTransformKind::editTitle() const
{
    return interactionsTr(editTitleText);
}

const InteractionTransformKind* InteractionTransformKinds::find(int32_t typeNumber)
{
    for (const InteractionTransformKind& kind : interaction_transform_definition_detail::kinds) {
        if (kind.typeNumber == typeNumber)
            return &kind;
    }
    return nullptr;
}

QString InteractionTransformKinds::name(int32_t typeNumber)
{
    const InteractionTransformKind* kind = find(typeNumber);
    return kind ? kind->name() : QString();
}

QString InteractionTransformKinds::description(int32_t typeNumber)
{
    const InteractionTransformKind* kind = find(typeNumber);
    return kind ? kind->description() : QString();
}

QString InteractionTransformKinds::editTitle(int32_t typeNumber)
{
    const InteractionTransformKind* kind = find(typeNumber);
    return kind ? kind->editTitle() : QString();
}

const InteractionTransformKind& InteractionTransformDefinition::kind() const
{
    // Every concrete definition has its entry; a lookup that fails is a programming error.
    return *InteractionTransformKinds::find(typeNumber());
}

int InteractionTransformDefinition::inputType() const
{
    return kind().inputType;
}

int InteractionTransformDefinition::outputType() const
{
    return kind().outputType;
}

void FlipBoolTransformDefinition::read(InStream& in)
{
    in >> triggerValue;
}

void FlipBoolTransformDefinition::write(OutStream& out) const
{
    out << triggerValue;
}

void FractionPairTransformDefinition::read(InStream& in)
{
    in >> offLevel >> onLevel;
}

void FractionPairTransformDefinition::write(OutStream& out) const
{
    out << offLevel << onLevel;
}

void FractionRaiseLowerTransformDefinition::read(InStream& in)
{
    in >> step;
}

void FractionRaiseLowerTransformDefinition::write(OutStream& out) const
{
    out << step;
}

void FractionThresholdTransformDefinition::read(InStream& in)
{
    in >> threshold >> onAbove;
}

void FractionThresholdTransformDefinition::write(OutStream& out) const
{
    out << threshold << onAbove;
}

bool SceneAdvanceTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    return interaction_transform_definition_detail::anySet(ids, objectIds);
}

void SceneAdvanceTransformDefinition::removeIds(const bitvector& objectIds)
{
    interaction_transform_definition_detail::eraseSet(ids, objectIds);
}

void SceneAdvanceTransformDefinition::read(InStream& in)
{
    in >> ids >> content >> mode;
}

void SceneAdvanceTransformDefinition::write(OutStream& out) const
{
    out << ids << content << mode;
}

bool SceneEqualityTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    return interaction_transform_definition_detail::isSet(objectIds, id);
}

bool SceneEqualityTransformDefinition::removeIds(const bitvector& objectIds)
{
    if (!referencesAny(objectIds))
        return false;
    id = 0xFFFFFFFFu;
    return true;
}

void SceneEqualityTransformDefinition::read(InStream& in)
{
    in >> id;
}

void SceneEqualityTransformDefinition::write(OutStream& out) const
{
    out << id;
}

bool SceneLookupTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    return interaction_transform_definition_detail::anySet(ids, objectIds);
}

void SceneLookupTransformDefinition::removeIds(const bitvector& objectIds)
{
    interaction_transform_definition_detail::eraseSet(ids, objectIds);
}

void SceneLookupTransformDefinition::read(InStream& in)
{
    in >> ids;
}

void SceneLookupTransformDefinition::write(OutStream& out) const
{
    out << ids;
}

std::optional<int32_t> SceneNumberTransformDefinition::numberFor(uint32_t sceneId) const
{
    const auto found = numbers.find(sceneId);
    return found == numbers.end() ? std::nullopt : std::optional<int32_t>(found->second);
}

void SceneNumberTransformDefinition::setNumber(uint32_t sceneId, int32_t number)
{
    if (number >= low && number <= high)
        numbers[sceneId] = number;
}

void SceneNumberTransformDefinition::setRange(int32_t newLow, int32_t newHigh)
{
    if (newHigh < newLow || (newLow == low && newHigh == high))
        return;
    low = newLow;
    high = newHigh;
    std::erase_if(numbers, [&](const auto& entry) { return entry.second < low || entry.second > high; });
}

bool SceneNumberTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    return interaction_transform_definition_detail::anyKeySet(numbers, objectIds);
}

void SceneNumberTransformDefinition::removeIds(const bitvector& objectIds)
{
    interaction_transform_definition_detail::eraseKeysSet(numbers, objectIds);
}

void SceneNumberTransformDefinition::read(InStream& in)
{
    in >> low >> high >> numbers;
}

void SceneNumberTransformDefinition::write(OutStream& out) const
{
    out << low << high << numbers;
}

bool ScenePairTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    using interaction_transform_definition_detail::isSet;
    return isSet(objectIds, offId) || isSet(objectIds, onId);
}

void ScenePairTransformDefinition::removeIds(const bitvector& objectIds)
{
    using interaction_transform_definition_detail::isSet;
    if (isSet(objectIds, offId))
        offId = 0xFFFFFFFFu;
    if (isSet(objectIds, onId))
        onId = 0xFFFFFFFFu;
}

void ScenePairTransformDefinition::read(InStream& in)
{
    in >> offId >> onId;
}

void ScenePairTransformDefinition::write(OutStream& out) const
{
    out << offId << onId;
}

std::optional<double> TagFractionTransformDefinition::fractionFor(uint32_t tagId) const
{
    const auto found = levels.find(tagId);
    return found == levels.end() ? std::nullopt : std::optional<double>(found->second);
}

bool TagFractionTransformDefinition::referencesAny(const bitvector& objectIds) const
{
    return interaction_transform_definition_detail::anyKeySet(levels, objectIds);
}

void TagFractionTransformDefinition::removeIds(const bitvector& objectIds)
{
    interaction_transform_definition_detail::eraseKeysSet(levels, objectIds);
}

void TagFractionTransformDefinition::read(InStream& in)
{
    in >> levels;
}

void TagFractionTransformDefinition::write(OutStream& out) const
{
    out << levels;
}
