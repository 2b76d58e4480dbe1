#pragma once

#include <cstdint>
#include <map>

#include "archive/persistent_class.h"
#include "io_modules/iom_type_key.h"
#include "stream/bitvector.h"

// The project-wide registry of IO-module handler types (array 0, object 14): which module
// provides each type and which type ids of each array are still free.
class IoMTypeTracker : public Archive::PersistentClass<IoMTypeTracker, 284, "IoMTypeTracker", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 14;
    // The size of each array's free-id vector in a new project.
    static constexpr uint32_t DEFAULT_FREE_IDS = 32768;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // ObjectId (array 40) of the module that provides the type; 0xFFFFFFFF for none.
    uint32_t ownerOf(const IoMTypeKey& key) const;
    // Gives arrays 16, 17 and 18 that have no entry yet a vector of that many bits, all
    // set (free); arrays that have one keep it.
    void initialiseFreeIds(uint32_t triggers, uint32_t conditions, uint32_t actions);

    bool operator==(const IoMTypeTracker& other) const
    {
        return owners == other.owners && freeTypeIds == other.freeTypeIds;
    }

    std::map<IoMTypeKey, uint32_t> owners;
    // Per array, a set bit is a free type id.
    std::map<uint32_t, bitvector> freeTypeIds;
};
