#pragma once

#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The channels of a universe that one patch group of a fixture occupies.
class PatchRecord : public Archive::PersistentValue<510, "PatchRecord">
{
public:
    static constexpr uint32_t NO_FIXTURE = 0xFFFFFFFFu;
    static constexpr uint32_t NO_PATCH_GROUP = 256;

    constexpr PatchRecord() = default;
    constexpr PatchRecord(uint32_t fixtureId, uint32_t patchGroup, uint16_t startChannel, uint16_t channelCount)
        : fixtureId(fixtureId), patchGroup(patchGroup), startChannel(startChannel), channelCount(channelCount)
    {
    }

    // The four fields in order; framed by the caller.
    void write(OutStream& out) const;
    void read(InStream& in);

    bool operator==(const PatchRecord&) const = default;
    // By fixture, then start channel, patch group and channel count, so that a fixture's
    // records stand together in channel order and records of no fixture come last.
    friend bool operator<(const PatchRecord& a, const PatchRecord& b);

    uint32_t fixtureId = NO_FIXTURE;
    uint32_t patchGroup = NO_PATCH_GROUP;
    uint16_t startChannel = 0; // from 0
    uint16_t channelCount = 1;
};

// The channels of a universe that a ZMV video controller's output takes. Records that
// differ only in their channel count are one record to the set that holds them.
class ZmvPatchRecord : public Archive::PersistentValue<252, "ZmvPatchRecord">
{
public:
    constexpr ZmvPatchRecord() = default;
    constexpr ZmvPatchRecord(uint32_t id, uint32_t value, uint16_t startChannel, uint16_t channelCount)
        : id(id), value(value), startChannel(startChannel), channelCount(channelCount)
    {
    }

    // The four fields in order; framed by the caller. Streams before version 72 counted
    // the id from 1.
    void write(OutStream& out) const;
    void read(InStream& in);

    bool operator==(const ZmvPatchRecord&) const = default;
    // By id, then start channel, then value.
    friend bool operator<(const ZmvPatchRecord& a, const ZmvPatchRecord& b);

    uint32_t id = 0xFFFFFFFFu;
    uint32_t value = 256;
    uint16_t startChannel = 0;
    uint16_t channelCount = 1;
};
