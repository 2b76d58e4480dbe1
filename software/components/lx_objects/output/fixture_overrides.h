#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The RDM UIDs that a controller learned on site for one fixture. Registered under the
// name of the object that holds it.
struct FixtureOverrideEntry : Archive::PersistentValue<692, "FixtureOverrides">
{
    static constexpr uint32_t UNKNOWN_SEQUENCE = 0xFFFFFFFFu;

    // The fields inside the entry's frame.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const FixtureOverrideEntry&) const = default;

    // Replace the fixture's own.
    std::vector<uint64_t> rdmUids;
    // The fixture slot's sequence word when the entry was made; its high byte tells which
    // object held that ObjectId. UNKNOWN_SEQUENCE for entries of old streams.
    uint32_t fixtureSequence = UNKNOWN_SEQUENCE;
};

// The RDM UIDs that override the fixtures' own lists, by fixture ObjectId. The single
// object of the override database that a controller keeps apart from the project, at
// ObjectId 0 of its array 0.
class FixtureOverrides : public Archive::PersistentClass<FixtureOverrides, 670, "FixtureOverrides", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 0;

    // Null when the map holds no entry for the fixture.
    const FixtureOverrideEntry* entry(Archive::ObjectId fixtureId) const;

    // Adds, inside the calling thread's edit context of the project database, each UID of
    // an entry to the entry's fixture when that fixture is still the object the entry was
    // made for (same high byte of the stored sequence word) and no fixture uses the UID
    // yet. Entries of unknown sequence are skipped. Returns the number of UIDs added.
    int apply(Archive::DatabaseId projectDatabaseId = Archive::CURRENT_DATABASE) const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    std::map<Archive::ObjectId, FixtureOverrideEntry> entries;
};
