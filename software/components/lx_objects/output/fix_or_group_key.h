#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// Eight bytes that name one member of a selection: byte 0 the kind, bytes 1-2 the named
// object's id (high byte first), bytes 3-4 depending on the kind, bytes 5-7 zero. Held as
// one 64-bit value with byte 0 least significant, which is also the order of keys.
class FixOrGroupKey : public Archive::PersistentValue<127, "FixOrGroupKey">
{
public:
    enum class Kind : uint8_t
    {
        None = 0,
        Fixture = 1,
        FixtureElement = 2,
        Group = 3,
        PixelMatrix = 4,
        // Timeline rows only: a DALI interface, a controller, and the output and audio
        // targets that are never rendered into a frame array of the element's own.
        DaliInterface = 6,
        // A whole fixture whose type is of the DALI class; byte 3 is its colour type.
        DaliFixture = 7,
        // A group of a DALI interface; byte 3 is the group number.
        DaliGroup = 8,
        Controller = 10,
        // One pixel of a pixture container: bytes 3-5 its index.
        Pixel = 11,
        Composition = 12,
        OutputTarget = 13,
        // One layer of an output target: byte 4 the target's index in its high nibble
        // and the layer in its low one.
        OutputTargetLayer = 14,
        // The adjustments as one target.
        Adjustments = 15,
        Adjustment = 16,
        AllFixtures = 17,
        // The patch point of one pixel: bytes 3-5 the pixel's index, byte 6 the patch group.
        PixelPatchPoint = 18,
        AudioTarget = 19,
        PixtureGroup = 21,
        // The fixtures of a space and of its child spaces.
        Space = 22,
    };

    constexpr FixOrGroupKey() = default;

    static constexpr FixOrGroupKey fromValue(uint64_t value) { return FixOrGroupKey(value); }
    static constexpr FixOrGroupKey fromBytes(const std::array<uint8_t, 8>& bytes)
    {
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | bytes[i];
        return FixOrGroupKey(value);
    }
    // Bytes 3-4 take detail high byte first.
    static constexpr FixOrGroupKey make(Kind kind, uint16_t objectId, uint16_t detail = 0)
    {
        return fromBytes({uint8_t(kind), uint8_t(objectId >> 8), uint8_t(objectId), uint8_t(detail >> 8),
                          uint8_t(detail), 0, 0, 0});
    }

    static constexpr FixOrGroupKey fixture(uint16_t fixtureId) { return make(Kind::Fixture, fixtureId); }
    static constexpr FixOrGroupKey fixtureElement(uint16_t fixtureId, uint16_t elementId)
    {
        return make(Kind::FixtureElement, fixtureId, elementId);
    }
    static constexpr FixOrGroupKey group(uint16_t groupId) { return make(Kind::Group, groupId); }
    static constexpr FixOrGroupKey pixelMatrix(uint16_t pixelMatrixId) { return make(Kind::PixelMatrix, pixelMatrixId); }
    static constexpr FixOrGroupKey daliFixture(uint16_t fixtureId, uint8_t daliColourType)
    {
        return make(Kind::DaliFixture, fixtureId, uint16_t(daliColourType << 8));
    }
    static constexpr FixOrGroupKey space(uint16_t spaceId) { return make(Kind::Space, spaceId); }

    constexpr uint64_t value() const { return m_value; }
    constexpr uint8_t byte(int index) const { return uint8_t(m_value >> (8 * index)); }
    constexpr std::array<uint8_t, 8> bytes() const
    {
        std::array<uint8_t, 8> result{};
        for (int i = 0; i < 8; ++i)
            result[i] = byte(i);
        return result;
    }

    constexpr Kind kind() const { return Kind(byte(0)); }
    constexpr bool isNull() const { return byte(0) == 0; }
    constexpr bool isDaliInterface() const { return byte(0) == uint8_t(Kind::DaliInterface); }
    constexpr uint16_t objectId() const { return uint16_t(byte(1) << 8 | byte(2)); }
    // Bytes 3-4: the element id of a kind-2 key.
    constexpr uint16_t elementId() const { return uint16_t(byte(3) << 8 | byte(4)); }
    constexpr uint8_t daliColourType() const { return byte(3); }

    // The 64-bit value; framed by the caller (Archive::writeFramed).
    void write(OutStream& out) const;
    // Kind-7 keys of streams before version 37 held the fixture id in bytes 3-4.
    void read(InStream& in);

    bool operator==(const FixOrGroupKey&) const = default;
    auto operator<=>(const FixOrGroupKey&) const = default;

private:
    constexpr explicit FixOrGroupKey(uint64_t value) : m_value(value) {}

    uint64_t m_value = 0;
};

static_assert(sizeof(FixOrGroupKey) == 8);

// Sets of keys (std::set, in key order) and lists of (key, flag) pairs stream through
// the generic containers of stream/stream_containers.h, one framed key per entry.

// What the expansion of keys into fixture-element ids needs to know of the project.
class FixOrGroupKeyResolver
{
public:
    virtual ~FixOrGroupKeyResolver() = default;
    // Sets the bit of every element id of the fixture; nothing when there is no such fixture.
    virtual void addFixtureElements(uint16_t fixtureId, bitvector& elements) const = 0;
    // The group's member keys in list order; empty when there is no such group.
    virtual std::vector<FixOrGroupKey> groupMembers(uint16_t groupId) const = 0;

    // Flags of fixturesInSpace: also the fixtures of the space's child spaces.
    static constexpr int WITH_CHILD_SPACES = 2;
    // The fixture ids placed in the space, with WITH_CHILD_SPACES also those of its child
    // spaces. The usage tracker answers this; a resolver that knows no spaces gives none.
    virtual bitvector fixturesInSpace(uint16_t spaceId, int flags) const;
};

// Sets, for each key in turn, the bits of the fixture-element ids it names: a whole
// fixture (kinds 1 and 7) all its elements, kind 2 its one element, a group its own
// members. Other kinds add nothing. The bit vector grows to hold every id it is given.
// A group met again (a group that contains itself, directly or not) adds nothing more.
void collectFixtureElements(std::span<const FixOrGroupKey> keys, const FixOrGroupKeyResolver& resolver,
                            bitvector& elements);

// The same as a selection expands keys: a space (kind 22) also adds every element of the
// fixtures in it and in its child spaces, at any depth of groups.
void collectSelectedFixtureElements(std::span<const FixOrGroupKey> keys, const FixOrGroupKeyResolver& resolver,
                                    bitvector& elements);
