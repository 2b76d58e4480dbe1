#pragma once

#include <functional>

#include "archive/archive_ids.h"
#include "archive/archive_access.h"
#include "archive/object_ptr.h"

class GuiFeatures;
class PellixProjectInitialiser;

// The singleton objects, built-in groups, folders, view states and built-in tables every
// project database holds at fixed places. Both operations run inside the calling thread's
// open edit context on the database, add with Archive::add and never commit; an archive
// exception (code 16 when an object of another class holds a default's place) leaves them
// and aborts the framework's context.
namespace ProjectDefaults {

// After every creation or load: creates each default object that is missing, never
// changes one that exists, and rebuilds the (unstored) empty cue list of every timeline.
void ensureDefaults(Archive::DatabaseId databaseId);

// Once for a new project, after ensureDefaults: the built-in functions, the playback
// groups and the initialiser's choices in the project properties.
void apply(Archive::DatabaseId databaseId, const PellixProjectInitialiser& initialiser);

// 0/2: when the database has no GuiFeatures as this thread sees it (the caller's context may
// have added it already), adds one with the class defaults, handed first to initialise (an
// edition's feature defaults) when given. ensureDefaults runs it without an initialiser.
void ensureGuiFeatures(Archive::DatabaseId databaseId, const std::function<void(GuiFeatures&)>& initialise = {});

// The 28 built-in functions, each at its function number in array 1.
void createFunctions(Archive::DatabaseId databaseId);
// Playback groups "A" to "H" with user numbers 1 to 8; also run by the upgrade of old projects.
void createPlaybackGroups(Archive::DatabaseId databaseId);

// Adds a default-constructed T at exactly (arrayId, objectId) unless the calling thread
// already sees an object of class T there (stored, or added in its edit context).
template <class T>
void ensureObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, Archive::DatabaseId databaseId)
{
    const auto stored = Archive::getCurrent(arrayId, objectId, databaseId);
    if (stored && dynamic_cast<const T*>(stored.get()))
        return;
    auto object = Archive::ObjectPtr<T>::fromNewObject(new T());
    Archive::ObjectId id = objectId;
    Archive::add(arrayId, id, object, databaseId);
}

} // namespace ProjectDefaults
