#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QUuid>

#include "archive/archive_ids.h"
#include "archive/object_base.h"
#include "archive/object_ptr.h"
#include "interactions/interaction_property_key.h"

// The project's index of the interaction properties that its objects offer: DALI scenes
// and levels of every DALI interface, the active scene and intensity master of every
// space, the active tag of every tag set (the Emergency of an emergency tag set), and the
// controller's inputs, outputs, push button and schedule suppression. Held in one archive object so that its changes run
// inside edit contexts and are undone with them; never saved, rebuilt at activation.
class InteractionPropertyLibrary : public Archive::ObjectBase
{
public:
    static constexpr Archive::ArrayId ARRAY_ID = 37;
    static constexpr Archive::ObjectId OBJECT_ID = 33;

    enum Side
    {
        Sources = 0,
        Targets = 1,
    };

    // DALI indexes: groups 0-15, then broadcast.
    static constexpr uint32_t DALI_GROUP_COUNT = 16;
    static constexpr uint32_t DALI_BROADCAST = 192;

    struct ObjectEntry
    {
        int32_t arrayId = -1;
        int32_t objectId = -1;
        // Ascending, without duplicates.
        std::vector<uint32_t> indexes;
    };

    struct PropertyEntry
    {
        QUuid property;
        // In order of first insertion.
        std::vector<ObjectEntry> objects;
    };

    InteractionPropertyLibrary() = default;

    // Not persisted: nothing is read or written.
    void read(InStream&) override {}
    void write(OutStream&) const override {}
    InteractionPropertyLibrary* clone() const override { return new InteractionPropertyLibrary(*this); }

    // Adds an empty library to the database when it has none; inside an edit context.
    static void createIfMissing(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The calling thread's writable copy; null when the database has no library.
    static Archive::ObjectPtr<InteractionPropertyLibrary> forEdit(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // The version the calling thread sees; null when the database has no library.
    static Archive::ConstObjectPtr<InteractionPropertyLibrary> current(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    // --- Changes, on the copy obtained for editing -------------------------------------
    void rebuild();
    void addDaliInterface(int32_t interfaceId);
    void removeDaliInterface(int32_t interfaceId);
    void addSpace(int32_t spaceId);
    void removeSpace(int32_t spaceId);
    void addTagSet(int32_t tagSetId);
    void removeTagSet(int32_t tagSetId);
    void changeGpioInput(int32_t controllerId, uint32_t input, bool wasDigital, bool isDigital);

    // --- Queries (any side other than 0 and 1: empty or negative) ----------------------
    bool contains(int side, const InteractionPropertyKey& key) const;
    // Null for a row out of range.
    QUuid propertyAt(int side, int row) const;
    int propertyCount(int side) const;
    std::vector<InteractionPropertyKey> keysOf(int side, const QUuid& property, int32_t arrayId, int32_t objectId) const;
    std::vector<std::pair<int32_t, int32_t>> objectsOf(int side, const QUuid& property) const;

    const std::vector<PropertyEntry>& entries(int side) const;

private:
    std::vector<PropertyEntry>* list(int side);
    const std::vector<PropertyEntry>* list(int side) const;

    void add(int side, const QUuid& property, int32_t arrayId, int32_t objectId, uint32_t index);
    void removeIndex(int side, const QUuid& property, int32_t arrayId, int32_t objectId, uint32_t index);
    void removeObject(int side, int32_t arrayId, int32_t objectId);

    void addDaliEntries(int32_t interfaceId);
    void addSpaceEntries(int32_t spaceId);
    void addTagSetEntries(int32_t tagSetId, bool emergency);

    std::vector<PropertyEntry> m_sources;
    std::vector<PropertyEntry> m_targets;
};
