#pragma once

#include <cstdint>
#include <utility>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

class InteractionPropertyLibrary;
class Tag;
struct WelcomePageZoneSettings;

// The operations on tags and tag sets that the tag commands and helpers call, inside the
// caller's edit context. Each keeps the usage index (the tag-set and tag number pools, the
// users, events and stations of each tag) in step in that same context.
namespace PellixOperations {

// --- Limits and counts -------------------------------------------------------------------

// 7 for a type-of-day set (one tag a weekday), 20 for every other kind.
int maxTagsInTagSet(uint8_t tagSetKind);
// Whether the set can take that many more tags; false for a set that does not exist.
bool canAddTagsToTagSet(Archive::ObjectId tagSetId, int count);
// The number of tags of an existing set.
int tagCount(Archive::ObjectId tagSetId);

// --- Adding and deleting -----------------------------------------------------------------

// Numbers the new tag in the set's own pool and appends it to the set.
void addTagToTagSet(Tag& tag, Archive::ObjectId tagSetId);
// Takes the tag off every object, schedule event, station skin map and its set, then
// removes it; its number becomes free in its set's pool.
void deleteTag(Archive::ObjectId tagId);
// Deletes the scheduled events that set the tag, in ascending id order.
void deleteEventsOfTag(Archive::ObjectId tagId);
// Removes one scheduled event, forgetting the tag or scene it targets.
void deleteScheduledEvent(Archive::ObjectId eventId);
// The usage index's record that a scheduled event activates a tag (kind 47) or a scene
// (kind 48); nothing for target -1 or another kind.
void addScheduledEventTarget(Archive::ObjectId eventId, uint32_t kind, uint32_t targetId);
void removeScheduledEventTarget(Archive::ObjectId eventId, uint32_t kind, uint32_t targetId);
// Deletes the set with its tags and every reference to it: station pages and skins,
// interaction properties and bindings, the schedule view and the DALI integration.
void deleteTagSet(Archive::ObjectId tagSetId);
// A welcome-zone parameter that shows the tag set becomes an empty one; true when it did.
bool clearTagSetReference(Archive::ObjectId tagSetId, WelcomePageZoneSettings& parameter);

// --- Other tag operations ----------------------------------------------------------------

// Switches the set on or off. Switching it off takes its tags out of every station's
// tagged skin map; the stations' other skins stay.
void setTagSetEnabled(Archive::ObjectId tagSetId, bool enabled);
// Moves the tag at `from` before the tag at `to`; the range it then occupies.
std::pair<int, int> moveTag(Archive::ObjectId tagSetId, int from, int to);
// For each object of the set (ids of the array): removes the tag when the object carries
// it, else adds it, and tells the usage index. Objects that are missing or cannot carry
// tags are left alone. Its own inverse.
void toggleTag(Archive::ArrayId arrayId, const bitvector& objects, Archive::ObjectId tagId);

} // namespace PellixOperations
