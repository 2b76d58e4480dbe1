/*
 * Keeps two lists, sources and targets, that tell which property is offered by which object at
 * which indexes, nested in that order. rebuild() fills them from the archive, and the add and
 * remove methods keep them in step when a single object or input changes. Changes run on the copy
 * from forEdit(), while readers query the one from current(). They come down to add(),
 * removeIndex() and removeObject(), which keep the indexes sorted and leave no empty entries, so a
 * row always stands for a property that some object offers.
 */
#include "interactions/interaction_property_library.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "dali/dali_interface.h"
#include "groups/space.h"
#include "interactions/interaction_property_registry.h"
#include "output/controller.h"
#include "tags/tag_set.h"

namespace {

// These numbers are stored in the entries as array ids, and contains() compares them with the
// array id of a key, so a key only matches when it carries the same number.
constexpr int32_t CONTROLLER_ARRAY = 19;
constexpr int32_t DALI_INTERFACE_ARRAY = 12;
constexpr int32_t SPACE_ARRAY = 45;
constexpr int32_t TAG_SET_ARRAY = 46;

using Side = InteractionPropertyLibrary::Side;

const std::vector<InteractionPropertyLibrary::PropertyEntry> noEntries;

} // namespace

void InteractionPropertyLibrary::createIfMissing(Archive::DatabaseId databaseId)
{
    if (Archive::getCurrent(ARRAY_ID, OBJECT_ID, databaseId))
        return;
    auto library = Archive::ObjectPtr<InteractionPropertyLibrary>::fromNewObject(new InteractionPropertyLibrary());
    Archive::ObjectId objectId = OBJECT_ID;
    Archive::add(ARRAY_ID, objectId, library, databaseId);
}

Archive::ObjectPtr<InteractionPropertyLibrary> InteractionPropertyLibrary::forEdit(Archive::DatabaseId databaseId)
{
    return Archive::edit<InteractionPropertyLibrary>(OBJECT_ID, databaseId);
}

Archive::ConstObjectPtr<InteractionPropertyLibrary> InteractionPropertyLibrary::current(Archive::DatabaseId databaseId)
{
    return Archive::getCurrent<InteractionPropertyLibrary>(OBJECT_ID, databaseId);
}

std::vector<InteractionPropertyLibrary::PropertyEntry>* InteractionPropertyLibrary::list(int side)
{
    // The side is a plain int, so other values are possible; they give null, which the callers
    // treat as an empty list or ignore.
    return side == Sources ? &m_sources : side == Targets ? &m_targets : nullptr;
}

const std::vector<InteractionPropertyLibrary::PropertyEntry>* InteractionPropertyLibrary::list(int side) const
{
    return side == Sources ? &m_sources : side == Targets ? &m_targets : nullptr;
}

const std::vector<InteractionPropertyLibrary::PropertyEntry>& InteractionPropertyLibrary::entries(int side) const
{
    const auto* entries = list(side);
    return entries ? *entries : noEntries;
}

// --- Basic steps ---------------------------------------------------------------------------

void InteractionPropertyLibrary::add(int side, const QUuid& property, int32_t arrayId, int32_t objectId, uint32_t index)
{
    auto* properties = list(side);
    if (!properties)
        return;
    auto propertyIt = std::find_if(properties->begin(), properties->end(),
                                   [&](const PropertyEntry& entry) { return entry.property == property; });
    // A new property goes to the end, which keeps the rows of the others. insert() returns the
    // iterator to use from here on, because growing the vector may invalidate the old one.
    if (propertyIt == properties->end())
        propertyIt = properties->insert(properties->end(), PropertyEntry{property, {}});
    auto& objects = propertyIt->objects;
    auto objectIt = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& entry) {
        return entry.arrayId == arrayId && entry.objectId == objectId;
    });
    if (objectIt == objects.end())
        objectIt = objects.insert(objects.end(), ObjectEntry{arrayId, objectId, {}});
    auto& indexes = objectIt->indexes;
    // The first index not below the new one is either the same index or the place to insert: with
    // 0 and 2 stored, adding 1 lands before 2, and adding 2 finds itself and stores nothing.
    const auto at = std::lower_bound(indexes.begin(), indexes.end(), index);
    if (at == indexes.end() || *at != index)
        indexes.insert(at, index);
}

void InteractionPropertyLibrary::removeIndex(int side, const QUuid& property, int32_t arrayId, int32_t objectId,
                                             uint32_t index)
{
    auto* properties = list(side);
    if (!properties)
        return;
    const auto propertyIt = std::find_if(properties->begin(), properties->end(),
                                         [&](const PropertyEntry& entry) { return entry.property == property; });
    if (propertyIt == properties->end())
        return;
    auto& objects = propertyIt->objects;
    const auto objectIt = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& entry) {
        return entry.arrayId == arrayId && entry.objectId == objectId;
    });
    if (objectIt == objects.end())
        return;
    auto& indexes = objectIt->indexes;
    const auto at = std::lower_bound(indexes.begin(), indexes.end(), index);
    if (at != indexes.end() && *at == index)
        indexes.erase(at);
    // Cleans up from the inside out: removing the only index of a property's only object removes
    // the object and then the property, whose following rows move up by one. The reference to the
    // indexes must not be used after this erase.
    if (indexes.empty())
        objects.erase(objectIt);
    if (objects.empty())
        properties->erase(propertyIt);
}

void InteractionPropertyLibrary::removeObject(int side, int32_t arrayId, int32_t objectId)
{
    auto* properties = list(side);
    if (!properties)
        return;
    // erase() returns the entry after the erased one, so the iterator advances only when the
    // property stays; otherwise an entry would be skipped.
    for (auto propertyIt = properties->begin(); propertyIt != properties->end();) {
        auto& objects = propertyIt->objects;
        std::erase_if(objects, [&](const ObjectEntry& entry) { return entry.arrayId == arrayId && entry.objectId == objectId; });
        if (objects.empty())
            propertyIt = properties->erase(propertyIt);
        else
            ++propertyIt;
    }
}

// --- Changes -------------------------------------------------------------------------------

void InteractionPropertyLibrary::addDaliEntries(int32_t d)
{
    using namespace LombaIntegration;
    // Files one group address under five source properties and two target properties, or one
    // without scenes. Level down, off and up are sources only.
    const auto addGroup = [&](uint32_t index, bool sceneTarget) {
        add(Sources, daliScenePropertyId, DALI_INTERFACE_ARRAY, d, index);
        add(Sources, daliDirectLevelPropertyId, DALI_INTERFACE_ARRAY, d, index);
        add(Sources, daliLevelDownPropertyId, DALI_INTERFACE_ARRAY, d, index);
        add(Sources, daliLevelOffPropertyId, DALI_INTERFACE_ARRAY, d, index);
        add(Sources, daliLevelUpPropertyId, DALI_INTERFACE_ARRAY, d, index);
        if (sceneTarget)
            add(Targets, daliScenePropertyId, DALI_INTERFACE_ARRAY, d, index);
        add(Targets, daliDirectLevelPropertyId, DALI_INTERFACE_ARRAY, d, index);
    };
    // An interface ends up with 17 indexes per source property, 0 to 15 and 192, and 16 for the
    // scene target, which leaves out 192.
    for (uint32_t group = 0; group < DALI_GROUP_COUNT; ++group)
        addGroup(group, true);
    // Recalling a scene is no target for broadcast.
    addGroup(DALI_BROADCAST, false);
}

void InteractionPropertyLibrary::addSpaceEntries(int32_t s)
{
    using namespace LombaIntegration;
    // A space offers one of each, so the index is 0, and a key needs channel 0 to be found.
    add(Sources, activeScenePropertyId, SPACE_ARRAY, s, 0);
    add(Targets, activeScenePropertyId, SPACE_ARRAY, s, 0);
    add(Sources, intensityMasterPropertyId, SPACE_ARRAY, s, 0);
    add(Targets, intensityMasterPropertyId, SPACE_ARRAY, s, 0);
}

void InteractionPropertyLibrary::addTagSetEntries(int32_t t, bool emergency)
{
    using namespace LombaIntegration;
    // Each Emergency tag set offers an "Emergency" of its own, so that every one of them
    // can be bound.
    const QUuid& property = emergency ? emergencyPropertyId : activeTagPropertyId;
    add(Sources, property, TAG_SET_ARRAY, t, 0);
    add(Targets, property, TAG_SET_ARRAY, t, 0);
}

void InteractionPropertyLibrary::rebuild()
{
    using namespace LombaIntegration;
    // add() only ever adds, so without clearing first, objects that no longer exist would stay
    // listed. The order of the steps below decides the order of the properties.
    m_sources.clear();
    m_targets.clear();

    // Without a controller object only its two inputs are left out; outputs, push button and
    // schedule suppression are listed regardless.
    if (const auto controller = Archive::get<Controller>(0)) {
        for (int input = 0; input < 2; ++input) {
            // Type 0 makes an input analog, any other type digital. With types 0 and 1, the analog
            // property gets index 0 and the digital one index 1.
            const bool digital = controller->gpioInputConfig(input).type != 0;
            add(Sources, digital ? digitalInputPropertyId : analogInputPropertyId, CONTROLLER_ARRAY, 0, uint32_t(input));
        }
    }
    add(Targets, digitalOutputPropertyId, CONTROLLER_ARRAY, 0, 0);
    add(Targets, digitalOutputPropertyId, CONTROLLER_ARRAY, 0, 1);
    add(Sources, pushButtonPropertyId, CONTROLLER_ARRAY, 0, 0);
    add(Sources, suppressSchedulePropertyId, CONTROLLER_ARRAY, 0, 0);
    add(Targets, suppressSchedulePropertyId, CONTROLLER_ARRAY, 0, 0);

    for (auto it = Archive::iterateCurrent<DaliInterface>(); it.advance();)
        addDaliEntries(int32_t(it.current().objectId()));
    for (auto it = Archive::iterateCurrent<Space>(); it.advance();)
        addSpaceEntries(int32_t(it.current().objectId()));
    for (auto it = Archive::iterateCurrent<TagSet>(); it.advance();)
        addTagSetEntries(int32_t(it.current().objectId()), it->type() == TagSet::Type::Emergency);
}

void InteractionPropertyLibrary::addDaliInterface(int32_t interfaceId)
{
    addDaliEntries(interfaceId);
}

void InteractionPropertyLibrary::removeDaliInterface(int32_t interfaceId)
{
    removeObject(Sources, DALI_INTERFACE_ARRAY, interfaceId);
    removeObject(Targets, DALI_INTERFACE_ARRAY, interfaceId);
}

void InteractionPropertyLibrary::addSpace(int32_t spaceId)
{
    addSpaceEntries(spaceId);
}

void InteractionPropertyLibrary::removeSpace(int32_t spaceId)
{
    removeObject(Sources, SPACE_ARRAY, spaceId);
    removeObject(Targets, SPACE_ARRAY, spaceId);
}

void InteractionPropertyLibrary::addTagSet(int32_t tagSetId)
{
    // The type decides which property is added, so the tag set must be readable at the time of the
    // call; otherwise nothing is listed.
    const auto tagSet = Archive::getCurrent<TagSet>(Archive::ObjectId(tagSetId));
    if (!tagSet)
        return;
    addTagSetEntries(tagSetId, tagSet->type() == TagSet::Type::Emergency);
}

void InteractionPropertyLibrary::removeTagSet(int32_t tagSetId)
{
    // Whatever its kind, everything the tag set offers is its own.
    removeObject(Sources, TAG_SET_ARRAY, tagSetId);
    removeObject(Targets, TAG_SET_ARRAY, tagSetId);
}

void InteractionPropertyLibrary::changeGpioInput(int32_t controllerId, uint32_t input, bool wasDigital, bool isDigital)
{
    using namespace LombaIntegration;
    // wasDigital must be the kind the input is filed under, or the old entry stays. If input 1
    // turns from analog to digital while input 0 is analog, the analog property keeps index 0 and
    // the digital one gains 1.
    removeIndex(Sources, wasDigital ? digitalInputPropertyId : analogInputPropertyId, CONTROLLER_ARRAY, controllerId, input);
    add(Sources, isDigital ? digitalInputPropertyId : analogInputPropertyId, CONTROLLER_ARRAY, controllerId, input);
}

// --- Queries -------------------------------------------------------------------------------

bool InteractionPropertyLibrary::contains(int side, const InteractionPropertyKey& key) const
{
    const auto* properties = list(side);
    if (!properties)
        return false;
    for (const PropertyEntry& entry : *properties) {
        if (entry.property != key.propertyId)
            continue;
        for (const ObjectEntry& object : entry.objects) {
            // The ids are signed in the entries and unsigned in the key, hence the casts. An
            // object occurs once per property, so its answer is final; the binary search relies on
            // the ascending order that add() keeps.
            if (uint32_t(object.arrayId) == key.providerArrayId && uint32_t(object.objectId) == key.providerObjectId)
                return std::binary_search(object.indexes.begin(), object.indexes.end(), key.channel);
        }
        return false;
    }
    return false;
}

QUuid InteractionPropertyLibrary::propertyAt(int side, int row) const
{
    const auto* properties = list(side);
    // A negative row has to be caught before the cast, which would turn it into a huge number.
    if (!properties || row < 0 || size_t(row) >= properties->size())
        return QUuid();
    return (*properties)[size_t(row)].property;
}

int InteractionPropertyLibrary::propertyCount(int side) const
{
    const auto* properties = list(side);
    return properties ? int(properties->size()) : 0;
}

std::vector<InteractionPropertyKey> InteractionPropertyLibrary::keysOf(int side, const QUuid& property, int32_t arrayId,
                                                                      int32_t objectId) const
{
    std::vector<InteractionPropertyKey> keys;
    for (const PropertyEntry& entry : entries(side)) {
        if (entry.property != property)
            continue;
        for (const ObjectEntry& object : entry.objects) {
            if (object.arrayId == arrayId && object.objectId == objectId) {
                // The keys come out in ascending index order, with the index as the key's channel;
                // for the scene targets of a DALI interface that makes 16 keys.
                for (const uint32_t index : object.indexes)
                    keys.emplace_back(property, uint32_t(arrayId), uint32_t(objectId), index);
            }
        }
    }
    return keys;
}

std::vector<std::pair<int32_t, int32_t>> InteractionPropertyLibrary::objectsOf(int side, const QUuid& property) const
{
    std::vector<std::pair<int32_t, int32_t>> objects;
    for (const PropertyEntry& entry : entries(side)) {
        if (entry.property == property) {
            for (const ObjectEntry& object : entry.objects)
                objects.emplace_back(object.arrayId, object.objectId);
        }
    }
    return objects;
}
