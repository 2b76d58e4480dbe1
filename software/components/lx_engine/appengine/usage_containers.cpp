/*
 * Implements the indexes that the usage records are built from: users of an object, the order of
 * universe addresses, fixture models by id, key or uuid, the space of each fixture, and a
 * one-to-one map of owners and numbers. Where an index keeps several maps, its methods change them
 * together, so that lookups from either side agree. Entries are removed as soon as they are empty,
 * because some queries test only whether an entry exists.
 */
#include "appengine/usage_containers.h"

#include <tuple>

// Returns true only when the user was not yet recorded for that object and kind.
bool UsersIndex::insert(uint32_t usedId, uint32_t userKind, uint32_t userId)
{
    return m_byUsed.writeOrCreate(usedId)[userKind].insert(userId).second;
}

bool UsersIndex::erase(uint32_t usedId, uint32_t userKind, uint32_t userId)
{
    // Look before writing, so that removing an absent user copies nothing.
    const auto* kinds = m_byUsed.find(usedId);
    if (!kinds)
        return false;
    const auto users = kinds->find(userKind);
    if (users == kinds->end() || !users->second.contains(userId))
        return false;
    auto& writable = m_byUsed.writeOrCreate(usedId);
    const auto entry = writable.find(userKind);
    entry->second.erase(userId);
    // Empty sets and then empty maps are dropped at once, because hasUsers() only checks that the
    // used id is present.
    if (entry->second.empty())
        writable.erase(entry);
    if (writable.empty())
        m_byUsed.erase(usedId);
    return true;
}

UsageIdSet UsersIndex::users(uint32_t usedId, uint32_t userKind) const
{
    const auto* kinds = m_byUsed.find(usedId);
    if (!kinds)
        return {};
    const auto users = kinds->find(userKind);
    return users == kinds->end() ? UsageIdSet() : users->second;
}

bool UsersIndex::hasUsers(uint32_t usedId) const
{
    return m_byUsed.contains(usedId);
}

// Counts pairs of used object and user kind, not users: an object with three users of kind 5 and
// one of kind 6 counts as 2.
size_t UsersIndex::entryCount() const
{
    size_t count = 0;
    m_byUsed.forEach([&](uint32_t, const std::map<uint32_t, UsageIdSet>& kinds) { count += kinds.size(); });
    return count;
}

void UsersIndex::forEach(const std::function<void(uint32_t, uint32_t, const UsageIdSet&)>& f) const
{
    m_byUsed.forEach([&](uint32_t usedId, const std::map<uint32_t, UsageIdSet>& kinds) {
        for (const auto& [userKind, users] : kinds)
            f(usedId, userKind, users);
    });
}

bool UniverseAddressOrder::operator()(const UniverseAddress& a, const UniverseAddress& b) const
{
    if (a.kind() != b.kind())
        return a.kind() < b.kind();
    // Only the fields that identify an address under its kind's rule are compared; addresses that
    // differ elsewhere count as equal. Under SupplyPort, value 4 port 1 sorts before value 4 port
    // 2, while under Device those two are the same address.
    switch (universeKeyRule(a.kind())) {
    case UniverseKeyRule::SupplyPort:
    case UniverseKeyRule::DevicePort:
        return std::make_tuple(a.value(), a.port()) < std::make_tuple(b.value(), b.port());
    case UniverseKeyRule::Device:
    case UniverseKeyRule::DaliInterface:
        return a.value() < b.value();
    case UniverseKeyRule::Number:
        break;
    }
    return a.number() < b.number();
}

bool FixtureModelIndex::insert(const FixtureModelRecord& record)
{
    // A record already held is not replaced. To change one, call eraseObject() first, so that its
    // old key and uuid leave the other maps too.
    if (m_byObject.contains(record.objectId))
        return false;
    m_byObject.emplace(record.objectId, record);
    m_byKey.emplace(record.modelKey, record.objectId);
    m_byUuid.emplace(record.uuid, record.objectId);
    return true;
}

void FixtureModelIndex::eraseObject(int32_t objectId)
{
    const auto it = m_byObject.find(objectId);
    if (it == m_byObject.end())
        return;
    // Several objects may be listed under one key, so only the pair that names this object is
    // erased.
    const auto dropFrom = [objectId](auto& index, const auto& key) {
        auto [first, last] = index.equal_range(key);
        for (; first != last; ++first)
            if (first->second == objectId) {
                index.erase(first);
                return;
            }
    };
    dropFrom(m_byKey, it->second.modelKey);
    dropFrom(m_byUuid, it->second.uuid);
    // Erased last, because the key and uuid used above are read from this record.
    m_byObject.erase(it);
}

const FixtureModelRecord* FixtureModelIndex::findObject(int32_t objectId) const
{
    const auto it = m_byObject.find(objectId);
    return it == m_byObject.end() ? nullptr : &it->second;
}

const FixtureModelRecord* FixtureModelIndex::findKey(uint32_t modelKey) const
{
    const auto it = m_byKey.find(modelKey);
    return it == m_byKey.end() ? nullptr : findObject(it->second);
}

const FixtureModelRecord* FixtureModelIndex::findUuid(const QUuid& uuid) const
{
    const auto it = m_byUuid.find(uuid);
    return it == m_byUuid.end() ? nullptr : findObject(it->second);
}

// Only the first instance decides the space. Later ones just raise the count, even if they name
// another space; setSpace() is what moves a fixture.
void FixtureSpaceIndex::addInstance(int32_t fixtureId, int32_t spaceId)
{
    const auto [it, added] = m_byFixture.try_emplace(fixtureId, Entry{spaceId, 0});
    if (added)
        m_bySpace.emplace(spaceId, fixtureId);
    ++it->second.instanceCount;
}

void FixtureSpaceIndex::removeInstance(int32_t fixtureId)
{
    const auto it = m_byFixture.find(fixtureId);
    if (it == m_byFixture.end())
        return;
    // The fixture keeps its space until its last instance goes: after two additions, the first
    // removal leaves a count of 1 and the second removes the fixture from both maps.
    if (--it->second.instanceCount > 0)
        return;
    auto [first, last] = m_bySpace.equal_range(it->second.spaceId);
    for (; first != last; ++first)
        if (first->second == fixtureId) {
            m_bySpace.erase(first);
            break;
        }
    m_byFixture.erase(it);
}

// Moves the fixture with all its instances and leaves the count alone. A fixture without instances
// is ignored.
void FixtureSpaceIndex::setSpace(int32_t fixtureId, int32_t spaceId)
{
    const auto it = m_byFixture.find(fixtureId);
    if (it == m_byFixture.end() || it->second.spaceId == spaceId)
        return;
    auto [first, last] = m_bySpace.equal_range(it->second.spaceId);
    for (; first != last; ++first)
        if (first->second == fixtureId) {
            m_bySpace.erase(first);
            break;
        }
    m_bySpace.emplace(spaceId, fixtureId);
    // Updated last, since the old space id is needed above to find the pair to erase.
    it->second.spaceId = spaceId;
}

std::optional<FixtureSpaceIndex::Entry> FixtureSpaceIndex::find(int32_t fixtureId) const
{
    const auto it = m_byFixture.find(fixtureId);
    return it == m_byFixture.end() ? std::nullopt : std::optional<Entry>(it->second);
}

std::set<int32_t> FixtureSpaceIndex::fixturesInSpace(int32_t spaceId) const
{
    std::set<int32_t> result;
    auto [first, last] = m_bySpace.equal_range(spaceId);
    for (; first != last; ++first)
        result.insert(first->second);
    return result;
}

bool OwnerNumberIndex::insert(int32_t owner, int32_t number)
{
    // Both sides must be free, which keeps the map one to one. With owner 3 holding number 10,
    // inserting 3 with 11 or 4 with 10 returns false and changes nothing.
    if (m_byOwner.contains(uint32_t(owner)) || m_byNumber.contains(uint32_t(number)))
        return false;
    m_byOwner.insert(uint32_t(owner), number);
    m_byNumber.insert(uint32_t(number), owner);
    return true;
}

void OwnerNumberIndex::eraseOwner(int32_t owner)
{
    const int32_t* number = m_byOwner.find(uint32_t(owner));
    if (!number)
        return;
    // The pointer leads into m_byOwner, so the number is used here before that entry is erased.
    m_byNumber.erase(uint32_t(*number));
    m_byOwner.erase(uint32_t(owner));
}

std::optional<int32_t> OwnerNumberIndex::numberOf(int32_t owner) const
{
    const int32_t* number = m_byOwner.find(uint32_t(owner));
    return number ? std::optional<int32_t>(*number) : std::nullopt;
}

std::optional<int32_t> OwnerNumberIndex::ownerOf(int32_t number) const
{
    const int32_t* owner = m_byNumber.find(uint32_t(number));
    return owner ? std::optional<int32_t>(*owner) : std::nullopt;
}
