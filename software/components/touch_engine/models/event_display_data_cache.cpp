/*
 * Keeps a small record per event id, holding the target's kind and id and the recurrence mark, and
 * turns it into display data on request. The records are filled through add and read through
 * entryOf, which the three queries share. Each query follows the target kind to the scene or tag
 * calls of the shared lookup, so a renamed or recoloured object shows up without touching the
 * records. An unknown event gives a default result.
 */
#include "models/event_display_data_cache.h"

#include "os/failed_check.h"

namespace Touch {

namespace {
constexpr int32_t sceneTarget = 1;
constexpr int32_t tagTarget = 2;
} // namespace

EventDisplayDataCache::EventDisplayDataCache(std::shared_ptr<ObjectPropertyLookup> propertyLookup)
    : m_lookup(propertyLookup)
{
    KORVEL_ASSERT(propertyLookup);
}

void EventDisplayDataCache::add(EventId eventId, int32_t kind, int32_t targetId, bool showRecurrence)
{
    if (eventId == -1 || kind == ProjectData::EventEntry::TARGET_NONE || targetId == -1)
        return;
    m_entries.try_emplace(eventId, EventDisplayEntry{kind, targetId, showRecurrence});
}

// Null means the event was not added. The pointer leads into the map, so it holds through later
// add calls but not past clear.
const EventDisplayEntry* EventDisplayDataCache::entryOf(EventId eventId) const
{
    const auto it = m_entries.find(eventId);
    return it == m_entries.end() ? nullptr : &it->second;
}

EventDisplayData EventDisplayDataCache::displayData(EventId eventId) const
{
    const EventDisplayEntry* entry = entryOf(eventId);
    if (!entry)
        return {};
    EventDisplayData data;
    data.showRecurrence = entry->showRecurrence;
    // The colour belongs to the group, not to the target: a scene takes its space's colour and a
    // tag its tag set's. With another kind only the recurrence mark is filled in.
    if (entry->targetKind == sceneTarget) {
        data.name = m_lookup->sceneName(SceneId(entry->targetId));
        data.colour = m_lookup->spaceColour(SpaceId(m_lookup->sceneSpaceId(SceneId(entry->targetId))));
    } else if (entry->targetKind == tagTarget) {
        data.name = m_lookup->tagName(TagId(entry->targetId));
        data.colour = m_lookup->tagSetColour(m_lookup->tagSetIdOfTag(TagId(entry->targetId)));
    }
    return data;
}

EventTarget EventDisplayDataCache::target(EventId eventId) const
{
    const EventDisplayEntry* entry = entryOf(eventId);
    if (!entry)
        return {};
    // The group starts as -1 and stays so for a kind that is neither scene nor tag.
    EventTarget target{entry->targetKind, entry->targetId, -1};
    if (entry->targetKind == sceneTarget)
        target.groupId = m_lookup->sceneSpaceId(SceneId(entry->targetId));
    else if (entry->targetKind == tagTarget)
        target.groupId = m_lookup->tagSetIdOfTag(TagId(entry->targetId));
    return target;
}

std::pair<QString, QString> EventDisplayDataCache::names(EventId eventId) const
{
    const EventDisplayEntry* entry = entryOf(eventId);
    if (!entry)
        return {};
    if (entry->targetKind == sceneTarget) {
        const SceneId scene = SceneId(entry->targetId);
        return {m_lookup->sceneName(scene), m_lookup->spaceName(SpaceId(m_lookup->sceneSpaceId(scene)))};
    }
    if (entry->targetKind == tagTarget) {
        const TagId tag = TagId(entry->targetId);
        return {m_lookup->tagName(tag), m_lookup->tagSetName(m_lookup->tagSetIdOfTag(tag))};
    }
    return {};
}

} // namespace Touch
