/*
 * Keeps a group's ordered member keys and its kind, answers questions about nested membership, and
 * streams the group. Walks through nested groups carry a set of visited ids, seeded with the
 * starting group's own id, so they end even on a cycle. The check behind canAddKey looks groups up
 * with getCurrent, collectFixtures with get, so the two may see different states. The kind decides
 * whether the fixture model key or the space data counts, and the getters hide the other. Older
 * layouts are handled in read alone, since write produces just the newest one.
 */
#include "groups/group.h"

#include <algorithm>
#include <set>

#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace GroupStream {
constexpr uint16_t FRAMED_USER_ID_FROM = 300;
constexpr uint16_t COLOUR_WORD_FROM = 686;
constexpr uint16_t COLOUR_BYTE_FROM = 522;
constexpr uint16_t KIND_BYTE_FROM = 696;
// Before this version the reserved groups were not yet marked as built in.
constexpr uint16_t RESERVED_KIND_KEPT_FROM = 712;
constexpr uint16_t SPACE_PIXEL_MATRIX_FROM = 731;
// In streams without a kind byte, a key with this manufacturer marks a group that stands for no
// fixture type.
constexpr uint16_t NO_MANUFACTURER = 0x7FFF;

// The member kinds a group may hold.
constexpr uint8_t FIXTURE_KEY = 1;
constexpr uint8_t ADDRESSED_KEY = 2;
constexpr uint8_t GROUP_KEY = 3;
constexpr uint8_t FIXTURE_ELEMENT_KEY = 7;

// Depth first through the member groups, visiting each group once.
bool containsGroupWalk(const Group& group, Archive::ObjectId groupId, std::set<Archive::ObjectId>& visited)
{
    for (const FixOrGroupKey& key : group.keys) {
        if (key.byte(0) != GROUP_KEY)
            continue;
        const Archive::ObjectId memberId = key.objectId();
        // Compared before the visited test, because the starting group's id is already in the set:
        // a group on a cycle is still found to contain itself.
        if (memberId == groupId)
            return true;
        if (!visited.insert(memberId).second)
            continue;
        if (const auto member = Archive::getCurrent<Group>(memberId))
            if (containsGroupWalk(*member, groupId, visited))
                return true;
    }
    return false;
}

void setBit(bitvector& bits, std::size_t index)
{
    // An index equal to the size is already outside: a set of 512 bits takes 0 to 511.
    if (index < bits.size())
        bits.set(index);
}

void collectWalk(const Group& group, bitvector& bits, std::set<Archive::ObjectId>& visited)
{
    for (const FixOrGroupKey& key : group.keys) {
        switch (key.byte(0)) {
        // Both kinds mark all elements of the fixture, since the lookup uses just the key's object
        // id. The bits are element ids here, whereas markFixtures sets fixture ids.
        case FIXTURE_KEY:
        case FIXTURE_ELEMENT_KEY:
            if (const auto fixture = Archive::get<Fixture>(key.objectId()))
                for (const Archive::ObjectId element : fixture->elementIds)
                    setBit(bits, element);
            break;
        case ADDRESSED_KEY:
            // The two bytes form one index, high byte first: bytes 2 and 5 give 2 * 256 + 5 = 517.
            setBit(bits, std::size_t(key.byte(3)) * 256 + key.byte(4));
            break;
        case GROUP_KEY:
            if (visited.insert(key.objectId()).second)
                if (const auto member = Archive::get<Group>(key.objectId()))
                    collectWalk(*member, bits, visited);
            break;
        default:
            break;
        }
    }
}

} // namespace GroupStream

bool Group::isReservedId(Archive::ObjectId groupId)
{
    return groupId == ALL_GROUPS || groupId == ALL_FIXTURES || groupId == ALL_PIXEL_MATRICES
           || (groupId >= FIRST_RESERVED_HIGH_ID && groupId <= LAST_RESERVED_HIGH_ID);
}

FixtureModelKey Group::fixtureModelKey() const
{
    // setKind leaves the stored key in place, so the kind has to be tested before the key is given
    // out.
    return m_kind == GroupKind::FixtureType ? m_fixtureModelKey : FixtureModelKey();
}

void Group::setFixtureModelKey(FixtureModelKey key)
{
    m_kind = GroupKind::FixtureType;
    m_fixtureModelKey = key;
}

int32_t Group::spaceId() const
{
    return m_kind == GroupKind::Space ? m_space.spaceId : -1;
}

int32_t Group::pixelMatrixId() const
{
    return m_kind == GroupKind::Space ? m_space.pixelMatrixId : -1;
}

void Group::makeSpaceGroup(int32_t spaceId)
{
    // Must run before the kind changes. A space group with pixel matrix 9 that moves to another
    // space keeps 9, while a group of another kind loses whatever id an earlier time as a space
    // group left behind.
    if (m_kind != GroupKind::Space)
        m_space.pixelMatrixId = -1;
    m_kind = GroupKind::Space;
    m_space.spaceId = spaceId;
}

void Group::setPixelMatrixId(int32_t pixelMatrixId)
{
    if (m_kind == GroupKind::Space)
        m_space.pixelMatrixId = pixelMatrixId;
}

bool Group::canAddKey(const FixOrGroupKey& key) const
{
    using namespace GroupStream;
    switch (key.byte(0)) {
    case FIXTURE_KEY:
    case ADDRESSED_KEY:
        break;
    case FIXTURE_ELEMENT_KEY:
        if (!isSpaceGroup())
            return false;
        break;
    case GROUP_KEY: {
        const Archive::ObjectId memberId = key.objectId();
        // The walk below looks at the members of the other group and would not notice a group
        // being added to itself.
        if (memberId == objectId())
            return false;
        // If group 10 already holds group 11, adding 10 to 11 is refused, because 10 contains 11.
        // An id for which no group is found cannot close a cycle and is let through.
        if (const auto member = Archive::getCurrent<Group>(memberId))
            if (member->containsGroup(objectId()))
                return false;
        break;
    }
    default:
        return false;
    }
    return !containsKey(key);
}

bool Group::containsGroup(Archive::ObjectId groupId) const
{
    std::set<Archive::ObjectId> visited;
    if (objectId() != Archive::INVALID_OBJECT)
        visited.insert(objectId());
    return GroupStream::containsGroupWalk(*this, groupId, visited);
}

int Group::indexOfKey(const FixOrGroupKey& key) const
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found == keys.end() ? -1 : int(found - keys.begin());
}

void Group::insertKey(const FixOrGroupKey& key, int position)
{
    // With three keys, position 1 puts the new key second, and 3 or -1 puts it last. Nothing is
    // checked here: callers ask canAddKey first, or duplicates and cycles can get in.
    if (position < 0 || std::size_t(position) >= keys.size())
        keys.push_back(key);
    else
        keys.insert(keys.begin() + position, key);
}

int Group::removeKey(const FixOrGroupKey& key)
{
    // The position given back for a removed key can be passed to insertKey to restore the order,
    // even for the last key, where it equals the new size and appends.
    const int position = indexOfKey(key);
    if (position >= 0)
        keys.erase(keys.begin() + position);
    return position;
}

void Group::removeKeysIf(const std::function<bool(const FixOrGroupKey&)>& predicate)
{
    // The remaining keys keep their order. An empty predicate throws std::bad_function_call as
    // soon as there is a key to test.
    keys.erase(std::remove_if(keys.begin(), keys.end(), predicate), keys.end());
}

void Group::markFixtures(const Group& group, bitvector& fixtures)
{
    for (const FixOrGroupKey& key : group.keys) {
        const auto kind = key.kind();
        if (kind != FixOrGroupKey::Kind::Fixture && kind != FixOrGroupKey::Kind::DaliFixture)
            continue;
        if (key.objectId() < fixtures.size())
            fixtures.set(key.objectId());
    }
}

void Group::collectFixtures(bitvector& bits) const
{
    std::set<Archive::ObjectId> visited;
    if (objectId() != Archive::INVALID_OBJECT)
        visited.insert(objectId());
    GroupStream::collectWalk(*this, bits, visited);
}

bool Group::isSpaceGroupId(Archive::ObjectId groupId)
{
    const auto group = Archive::get<Group>(groupId);
    return group && group->isSpaceGroup();
}

bool Group::isUserGroupId(Archive::ObjectId groupId)
{
    // Reserved ids are settled by number alone, so they give false whatever kind the stored group
    // has.
    if (isReservedId(groupId))
        return false;
    const auto group = Archive::get<Group>(groupId);
    return !(group && group->kind() == GroupKind::FixtureType);
}

void Group::read(InStream& in)
{
    using namespace GroupStream;
    const uint16_t version = in.version();
    const Archive::ObjectId id = objectIdBeingRead(in);
    if (version < FRAMED_USER_ID_FROM)
        userId = UserObjectId::readLegacy(in, UserObjectId::LegacyForm::Number32ThenName);
    else
        readFramedUserObjectId(in, userId);

    // Versions 522 to 685 hold the colour in one byte, so 0x1F becomes 0x0000001F. Older streams
    // hold none, and the member keeps its value.
    if (version >= COLOUR_WORD_FROM) {
        in >> colour;
    } else if (version >= COLOUR_BYTE_FROM) {
        uint8_t byte = 0;
        in >> byte;
        colour = byte;
    }

    if (version >= KIND_BYTE_FROM) {
        uint8_t kind = 0;
        in >> kind;
        // Replaced before the switch, so that in version 700, for example, group 1 becomes BuiltIn
        // whatever its byte says.
        if (version < RESERVED_KIND_KEPT_FROM && isReservedId(id))
            kind = uint8_t(GroupKind::BuiltIn);
        switch (kind) {
        case uint8_t(GroupKind::User):
        case uint8_t(GroupKind::BuiltIn):
            m_kind = GroupKind(kind);
            break;
        case uint8_t(GroupKind::FixtureType):
            Archive::readFramed(in, m_fixtureModelKey);
            m_kind = GroupKind::FixtureType;
            break;
        case uint8_t(GroupKind::Space): {
            in.openTag(SpaceGroupRef::TAG);
            m_space.read(in);
            in.closeTag(SpaceGroupRef::TAG);
            m_kind = GroupKind::Space;
            break;
        }
        // An unknown kind leaves m_kind as it was and is taken to carry no data of its own, so the
        // keys are read next.
        default:
            break;
        }
    } else {
        FixtureModelKey key;
        // These streams hold a key for every group, so it is read even for reserved groups, to
        // bring the stream to the member keys.
        key.readEmbedded(in);
        if (isReservedId(id)) {
            m_kind = GroupKind::BuiltIn;
        } else if (key.manufacturerId() != NO_MANUFACTURER) {
            m_kind = GroupKind::FixtureType;
            m_fixtureModelKey = key;
        } else {
            m_kind = GroupKind::User;
        }
    }

    // Keys of kind 7 in streams before 37 move their id themselves.
    in >> keys;
}

void Group::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    // The kind goes ahead of its data because read chooses by it what to expect next.
    out << colour << uint8_t(m_kind);
    if (m_kind == GroupKind::FixtureType) {
        Archive::writeFramed(out, m_fixtureModelKey);
    } else if (m_kind == GroupKind::Space) {
        out.openTag(SpaceGroupRef::TAG, true);
        m_space.write(out);
        out.closeTag(SpaceGroupRef::TAG);
    }
    out << keys;
}

void SpaceGroupRef::read(InStream& in)
{
    uint32_t space = 0;
    // Stays in place for streams before 731 and turns into -1 below, which means no pixel matrix.
    // In the same way write stores -1 as 0xFFFFFFFF.
    uint32_t pixelMatrix = 0xFFFFFFFFu;
    in >> space;
    if (in.version() >= GroupStream::SPACE_PIXEL_MATRIX_FROM)
        in >> pixelMatrix;
    spaceId = int32_t(space);
    pixelMatrixId = int32_t(pixelMatrix);
}

void SpaceGroupRef::write(OutStream& out) const
{
    out << uint32_t(spaceId) << uint32_t(pixelMatrixId);
}
