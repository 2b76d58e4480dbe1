#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <QString>
#include <QUuid>

#include "appengine/shared_member.h"
#include "output/free_user_numbers.h"
#include "output/universe_address.h"
#include "stream/bitvector.h"

// The container shapes that several usage records share.

using UsageIdSet = std::set<uint32_t>;
using NumberPool = SharedMember<FreeUserNumbers>;
// Scope id to the pool of that scope; each pool is shared on its own, so changing one
// scope copies that pool alone.
using PoolMap = SharedMember<std::map<uint32_t, NumberPool>>;

// Pairs unique in both columns, searchable by either.
template <class A, class B, class LessB = std::less<B>>
class OneToOneIndex
{
public:
    // Inserts only when neither value is present yet; true when it did.
    bool insert(const A& a, const B& b)
    {
        if (m_byFirst.contains(a) || m_bySecond.contains(b))
            return false;
        m_byFirst.emplace(a, b);
        m_bySecond.emplace(b, a);
        return true;
    }
    void eraseFirst(const A& a)
    {
        const auto it = m_byFirst.find(a);
        if (it == m_byFirst.end())
            return;
        m_bySecond.erase(it->second);
        m_byFirst.erase(it);
    }
    void eraseSecond(const B& b)
    {
        const auto it = m_bySecond.find(b);
        if (it == m_bySecond.end())
            return;
        m_byFirst.erase(it->second);
        m_bySecond.erase(it);
    }
    std::optional<B> findFirst(const A& a) const
    {
        const auto it = m_byFirst.find(a);
        return it == m_byFirst.end() ? std::nullopt : std::optional<B>(it->second);
    }
    std::optional<A> findSecond(const B& b) const
    {
        const auto it = m_bySecond.find(b);
        return it == m_bySecond.end() ? std::nullopt : std::optional<A>(it->second);
    }
    const std::map<A, B>& byFirst() const { return m_byFirst; }
    const std::map<B, A, LessB>& bySecond() const { return m_bySecond; }
    size_t size() const { return m_byFirst.size(); }
    void clear()
    {
        m_byFirst.clear();
        m_bySecond.clear();
    }

    bool operator==(const OneToOneIndex& other) const { return m_byFirst == other.m_byFirst; }

private:
    std::map<A, B> m_byFirst;
    std::map<B, A, LessB> m_bySecond;
};

// An ordered map from 32-bit ids, kept in leaves of 64 consecutive keys grouped in
// branches of 64 leaves. Copies share every leaf and branch until written, so changing
// one entry copies one branch and one leaf, whatever the size of the map.
template <class V>
class ChunkedMap
{
public:
    using Entry = std::pair<uint32_t, V>;

    const V* find(uint32_t key) const
    {
        const auto branch = m_branches.find(branchOf(key));
        if (branch == m_branches.end())
            return nullptr;
        const auto leaf = branch->second->find(leafOf(key));
        if (leaf == branch->second->end())
            return nullptr;
        const auto it = leaf->second->find(key);
        return it == leaf->second->end() ? nullptr : &it->second;
    }
    bool contains(uint32_t key) const { return find(key) != nullptr; }
    // Leaves an existing entry as it is; true when it inserted.
    bool insert(uint32_t key, const V& value)
    {
        if (contains(key))
            return false;
        m_branches[branchOf(key)].write()[leafOf(key)].write().emplace(key, value);
        ++m_size;
        return true;
    }
    // The entry for changing, a default one made when missing.
    V& writeOrCreate(uint32_t key)
    {
        auto& leaf = m_branches[branchOf(key)].write()[leafOf(key)].write();
        const auto [it, added] = leaf.try_emplace(key);
        if (added)
            ++m_size;
        return it->second;
    }
    bool erase(uint32_t key)
    {
        if (!contains(key))
            return false;
        const auto branch = m_branches.find(branchOf(key));
        Branch& leaves = branch->second.write();
        const auto leaf = leaves.find(leafOf(key));
        leaf->second.write().erase(key);
        if (leaf->second->empty())
            leaves.erase(leaf);
        if (leaves.empty())
            m_branches.erase(branch);
        --m_size;
        return true;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    std::optional<Entry> first() const
    {
        if (m_branches.empty())
            return std::nullopt;
        return *m_branches.begin()->second->begin()->second->begin();
    }
    std::optional<Entry> last() const
    {
        if (m_branches.empty())
            return std::nullopt;
        return *m_branches.rbegin()->second->rbegin()->second->rbegin();
    }
    // The entry with the lowest key above `key`.
    std::optional<Entry> after(uint32_t key) const
    {
        const auto branch = m_branches.find(branchOf(key));
        if (branch != m_branches.end()) {
            const Branch& leaves = *branch->second;
            const auto leaf = leaves.find(leafOf(key));
            if (leaf != leaves.end()) {
                const auto it = leaf->second->upper_bound(key);
                if (it != leaf->second->end())
                    return *it;
            }
            const auto nextLeaf = leaves.upper_bound(leafOf(key));
            if (nextLeaf != leaves.end())
                return *nextLeaf->second->begin();
        }
        const auto nextBranch = m_branches.upper_bound(branchOf(key));
        if (nextBranch == m_branches.end())
            return std::nullopt;
        return *nextBranch->second->begin()->second->begin();
    }
    // The entry with the highest key below `key`.
    std::optional<Entry> before(uint32_t key) const
    {
        const auto branch = m_branches.find(branchOf(key));
        if (branch != m_branches.end()) {
            const Branch& leaves = *branch->second;
            const auto leaf = leaves.find(leafOf(key));
            if (leaf != leaves.end()) {
                const auto it = leaf->second->lower_bound(key);
                if (it != leaf->second->begin())
                    return *std::prev(it);
            }
            const auto previousLeaf = leaves.lower_bound(leafOf(key));
            if (previousLeaf != leaves.begin())
                return *std::prev(previousLeaf)->second->rbegin();
        }
        const auto previousBranch = m_branches.lower_bound(branchOf(key));
        if (previousBranch == m_branches.begin())
            return std::nullopt;
        return *std::prev(previousBranch)->second->rbegin()->second->rbegin();
    }
    // Every entry in key order.
    template <class F>
    void forEach(F&& f) const
    {
        for (const auto& [branchId, leaves] : m_branches)
            for (const auto& [leafId, leaf] : *leaves)
                for (const auto& [key, value] : *leaf)
                    f(key, value);
    }

    bool operator==(const ChunkedMap& other) const
    {
        return m_size == other.m_size && m_branches == other.m_branches;
    }

private:
    using Leaf = std::map<uint32_t, V>;
    using Branch = std::map<uint32_t, SharedMember<Leaf>>;
    static constexpr uint32_t leafOf(uint32_t key) { return key >> 6; }
    static constexpr uint32_t branchOf(uint32_t key) { return key >> 12; }

    std::map<uint32_t, SharedMember<Branch>> m_branches;
    size_t m_size = 0;
};

// Which objects of which kind refer to each used object: (used id, user kind) to the
// user ids, ascending, unsigned. An entry lives only while it has users.
//
// Kept in a ChunkedMap by used id, so that the edit of one reference copies a constant
// share of the index rather than all of it.
class UsersIndex
{
public:
    // False when the user was there already.
    bool insert(uint32_t usedId, uint32_t userKind, uint32_t userId);
    // False when there was no such user.
    bool erase(uint32_t usedId, uint32_t userKind, uint32_t userId);

    // A copy of the users of one kind; empty when none.
    UsageIdSet users(uint32_t usedId, uint32_t userKind) const;
    // Whether any object of any kind refers to the used object.
    bool hasUsers(uint32_t usedId) const;
    size_t entryCount() const;
    bool isEmpty() const { return m_byUsed.empty(); }
    // Every entry in key order: f(usedId, userKind, users).
    void forEach(const std::function<void(uint32_t, uint32_t, const UsageIdSet&)>& f) const;

    bool operator==(const UsersIndex&) const = default;

private:
    // User kind to user ids, per used id.
    ChunkedMap<std::map<uint32_t, UsageIdSet>> m_byUsed;
};

// Which object holds which user number: pairs unique in both columns, searchable and
// ordered by either.
class OwnerNumberIndex
{
public:
    // Only when neither the owner nor the number is present yet; true when it did.
    bool insert(int32_t owner, int32_t number);
    void eraseOwner(int32_t owner);
    std::optional<int32_t> numberOf(int32_t owner) const;
    std::optional<int32_t> ownerOf(int32_t number) const;
    size_t size() const { return m_byOwner.size(); }
    // By number: owner of the lowest or highest number, and the neighbours of a number.
    const ChunkedMap<int32_t>& byNumber() const { return m_byNumber; }

    bool operator==(const OwnerNumberIndex& other) const { return m_byOwner == other.m_byOwner; }

private:
    ChunkedMap<int32_t> m_byOwner;
    ChunkedMap<int32_t> m_byNumber;
};

// Universe addresses by kind, then by the fields that tell universes of that kind apart.
struct UniverseAddressOrder
{
    bool operator()(const UniverseAddress& a, const UniverseAddress& b) const;
};

// A timeline target or other referenced id, to the timelines whose elements reference
// it and, per timeline, those elements.
template <class K>
using ReferenceMap = SharedMember<std::map<K, std::map<uint32_t, UsageIdSet>>>;

// One fixture type as the usage tracker knows it.
struct FixtureModelRecord
{
    uint32_t modelKey = 0;
    QUuid uuid;
    int32_t objectId = -1;
    std::map<QString, int32_t> flaggedParameters;
    bool hasParameters = false;

    bool operator==(const FixtureModelRecord&) const = default;
};

// Fixture types searchable by library key, by UUID and by object id.
class FixtureModelIndex
{
public:
    // Not entered again when the object id is indexed already; true when entered.
    bool insert(const FixtureModelRecord& record);
    void eraseObject(int32_t objectId);
    const FixtureModelRecord* findObject(int32_t objectId) const;
    // The first record of the key or UUID, or null.
    const FixtureModelRecord* findKey(uint32_t modelKey) const;
    const FixtureModelRecord* findUuid(const QUuid& uuid) const;
    const std::map<int32_t, FixtureModelRecord>& byObject() const { return m_byObject; }

    bool operator==(const FixtureModelIndex& other) const { return m_byObject == other.m_byObject; }

private:
    std::map<int32_t, FixtureModelRecord> m_byObject;
    std::multimap<uint32_t, int32_t> m_byKey;
    std::multimap<QUuid, int32_t> m_byUuid;
};

// One entry a fixture: the space of its first recorded instance and how many
// instances were recorded; searchable by fixture and by space.
class FixtureSpaceIndex
{
public:
    struct Entry
    {
        int32_t spaceId = -1;
        int32_t instanceCount = 0;
        bool operator==(const Entry&) const = default;
    };

    void addInstance(int32_t fixtureId, int32_t spaceId);
    // Removes one recorded instance; the entry goes with the last.
    void removeInstance(int32_t fixtureId);
    // Moves the fixture's entry to another space; nothing for a fixture without entry.
    void setSpace(int32_t fixtureId, int32_t spaceId);
    std::optional<Entry> find(int32_t fixtureId) const;
    std::set<int32_t> fixturesInSpace(int32_t spaceId) const;

    bool operator==(const FixtureSpaceIndex& other) const { return m_byFixture == other.m_byFixture; }

private:
    std::map<int32_t, Entry> m_byFixture;
    std::multimap<int32_t, int32_t> m_bySpace;
};
