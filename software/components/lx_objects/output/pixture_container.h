#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class FixtureModel;

// One pixture: a lightweight fixture of a large pixel installation, held in bulk by a
// pixel container. The user number shares its word with a byte of its own.
struct Pixture : Archive::PersistentValue<256, "Pixture">
{
    static constexpr uint16_t NO_FIXTURE_MODEL = 0xFFFF;

    uint32_t userNumber : 24 = 0;
    uint32_t extraByte : 8 = 255;
    int32_t valueA = 0;
    int32_t valueB = 0;
    float valueC = 0.0f;
    // ObjectId of the pixture's fixture type in array 34.
    uint16_t fixtureModelId = NO_FIXTURE_MODEL;

    // The fields in the form of the stream's version; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const Pixture& other) const
    {
        return userNumber == other.userNumber && extraByte == other.extraByte && valueA == other.valueA
            && valueB == other.valueB && valueC == other.valueC && fixtureModelId == other.fixtureModelId;
    }
};

static_assert(sizeof(Pixture) == 20, "a pixture is a 20-byte record");

// What pixel containers of the oldest streams leave for the project upgrade: their
// records, by container ObjectId, each buffer LEGACY_RECORD_COUNT records long.
struct PixtureContainerLegacy
{
    static constexpr uint32_t LEGACY_RECORD_COUNT = 256000;

    std::map<Archive::ObjectId, std::vector<Pixture>> legacyPixels;
};

// The pixtures of one controller, in 50 blocks of 10240 slots. A pixture is addressed by
// its index, block * 10240 + slot. Storage is made a block at a time, and each block's
// count of used slots lets the walks and the allocation pass over whole blocks. Stored
// in array 38.
class PixtureContainer : public Archive::PersistentClass<PixtureContainer, 255, "PixtureContainer", 38>
{
public:
    static constexpr int32_t BLOCK_COUNT = 50;
    static constexpr int32_t BLOCK_SIZE = 10240;
    static constexpr int32_t INDEX_LIMIT = BLOCK_COUNT * BLOCK_SIZE;
    static constexpr int32_t NO_INDEX = -1;

    struct Block
    {
        // Empty until the block is first used, then BLOCK_SIZE records.
        std::vector<Pixture> records;
        // A set bit marks a free slot; BLOCK_SIZE bits once the block is in use.
        bitvector freeSlots;
        uint16_t usedCount = 0;
        int16_t highestUsed = -1;
    };

    // Stores the pixture at the index (NO_INDEX: the first free slot) and adds the
    // type's element count to the element total. Returns the index, or NO_INDEX with
    // nothing changed when every slot is taken, the index lies outside the container
    // or its slot is in use already.
    int32_t allocate(int32_t index, const Pixture& pixture, const FixtureModel* fixtureModel);

    // The pixture at the index. An index whose block is not in use gives a default
    // record.
    const Pixture& pixel(int32_t index) const;

    // NO_INDEX when the element total is 0 or no slot is used.
    int32_t firstUsedIndex() const;
    // The first used index after the given one (NO_INDEX: from the start); NO_INDEX
    // when none follows, when the element total is 0 or for an index of
    // INDEX_LIMIT - 1 or above.
    int32_t nextUsedIndex(int32_t index) const;
    // One past the highest slot ever used in the last block in use; 0 when none is.
    uint32_t endIndex() const;

    uint32_t capacity() const { return m_capacity; }
    // A capacity below the number of pixtures held empties the container.
    void setCapacity(uint32_t capacity);

    int32_t elementTotal() const { return m_elementTotal; }
    const std::array<Block, BLOCK_COUNT>& blocks() const { return m_blocks; }
    uint32_t usedTotal() const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

private:
    void clearBlocks();
    // Steps that allocation and the older streams share: makes the block's storage on
    // first use, then marks the slot used and copies the pixture in.
    void place(int32_t block, int32_t slot, const Pixture& pixture);
    // The first used slot of the block at or after `from`; -1 when none.
    int32_t firstUsedSlot(const Block& block, int32_t from) const;

    void readBlocks(InStream& in);
    void readFlatRecords(InStream& in);
    void readLegacyRecords(InStream& in);

    uint32_t m_capacity = 0;
    std::array<Block, BLOCK_COUNT> m_blocks;
    int32_t m_elementTotal = 0;
};
