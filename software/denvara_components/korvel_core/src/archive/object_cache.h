#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QString>
#include <boost/dynamic_bitset.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include "archive/change_signal.h"
#include "archive/object_cache_signals.h"
#include "archive/object_ptr.h"

namespace Archive {

// One entry of an object cache: the object's display name and its handle. Its
// ObjectId is that of the handle's object.
template <class T>
class ObjectCacheEntry
{
public:
    using ObjectType = T;

    ObjectCacheEntry() = default;
    ObjectCacheEntry(QString name, ConstObjectPtr<T> object) : name(std::move(name)), object(std::move(object)) {}
    ObjectCacheEntry(const ObjectCacheEntry&) = default;
    ObjectCacheEntry(ObjectCacheEntry&&) noexcept = default;
    ObjectCacheEntry& operator=(const ObjectCacheEntry&) = default;
    ObjectCacheEntry& operator=(ObjectCacheEntry&&) noexcept = default;
    virtual ~ObjectCacheEntry() = default;

    ObjectId objectId() const { return object.objectId(); }

    QString name;
    ConstObjectPtr<T> object;
};

// An entry with one more value of the user's choosing (a tree level, a flag).
template <class T, class Tag>
class TaggedCacheEntry : public ObjectCacheEntry<T>
{
public:
    TaggedCacheEntry() = default;
    TaggedCacheEntry(QString name, ConstObjectPtr<T> object, Tag tag = Tag{})
        : ObjectCacheEntry<T>(std::move(name), std::move(object))
        , tag(std::move(tag))
    {
    }

    Tag tag{};
};

// A cached, typed view of one array for lists and item models: entries unique
// by ObjectId, found by id in logarithmic and by row in constant time, in an
// order of rows that the cache's users decide (new entries go to the end). It
// is kept in step with commits by its owner, which calls update from the
// array's transponder; every change is announced through cacheSignals().
//
// A cache belongs to one thread: a transponder that hears commits of other
// threads must hand the change over (a queued connection) before updating it.
template <class Entry>
class ObjectCache
{
public:
    using ObjectType = typename Entry::ObjectType;
    using Handle = ConstObjectPtr<ObjectType>;
    // The display name of an object.
    using NameFunction = std::function<QString(ObjectId)>;
    // The entry of a newly seen object.
    using EntryFunction = std::function<Entry(const QString& name, const Handle& object)>;
    // Whether a change of an object matters to the cache's users (old, new).
    using ChangeTest = std::function<bool(const Handle& oldObject, const Handle& newObject)>;

    ObjectCache() : m_signals(std::make_unique<ObjectCacheSignals>()) {}
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    ObjectCacheSignals* cacheSignals() const { return m_signals.get(); }

    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // -1 when the object has no entry.
    int rowOf(ObjectId objectId) const
    {
        const auto& byId = m_entries.template get<1>();
        const auto found = byId.find(objectId);
        if (found == byId.end())
            return -1;
        return static_cast<int>(m_entries.template project<0>(found) - m_entries.begin());
    }

    // Null outside the rows.
    const Entry* entryAt(int row) const
    {
        if (row < 0 || row >= count())
            return nullptr;
        return &m_entries[static_cast<std::size_t>(row)];
    }

    const Entry* find(ObjectId objectId) const
    {
        const auto& byId = m_entries.template get<1>();
        const auto found = byId.find(objectId);
        return found == byId.end() ? nullptr : &*found;
    }

    // Appends the entries whose ObjectId is not present yet, in the given order,
    // announced as one block of rows.
    void insert(std::vector<Entry> entries)
    {
        std::vector<Entry> fresh;
        fresh.reserve(entries.size());
        std::unordered_set<ObjectId> seen;
        for (Entry& entry : entries) {
            const ObjectId objectId = entry.objectId();
            if (find(objectId) || !seen.insert(objectId).second)
                continue;
            fresh.push_back(std::move(entry));
        }
        if (fresh.empty())
            return;
        const int first = count();
        const int last = first + static_cast<int>(fresh.size()) - 1;
        emit m_signals->rowsAboutToBeInserted(first, last);
        for (Entry& entry : fresh)
            m_entries.push_back(std::move(entry));
        emit m_signals->rowsInserted(first, last);
    }

    // Removes rows first to last; later rows move up. Ignored unless
    // 0 <= first <= last < count().
    void removeRows(int first, int last)
    {
        if (first < 0 || first > last || last >= count())
            return;
        emit m_signals->rowsAboutToBeRemoved(first, last);
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        emit m_signals->rowsRemoved(first, last);
    }

    void clear()
    {
        emit m_signals->cacheAboutToBeReset();
        m_entries.clear();
        emit m_signals->cacheReset();
    }

    void emitDataChanged(int row)
    {
        if (row >= 0 && row < count())
            emit m_signals->dataChanged(row, row);
    }

    // Follows one commit of the array, for the objects of the cache's class:
    // removes the rows of removed objects (in runs of consecutive rows), gives
    // each changed object that has an entry its new name and handle (announced
    // when the test holds, or always without a test), then appends entries for
    // the added objects in one block.
    void update(const ArrayChangeSignal& change, const NameFunction& nameOf, const EntryFunction& entryFor,
                const ChangeTest& test = {})
    {
        std::vector<Handle> removed;
        std::vector<std::pair<Handle, Handle>> changed;
        std::vector<Handle> added;
        for (const ArrayObjectChange& objectChange : change.changeSet()) {
            if (objectChange.oldObject.hasObject()) {
                Handle oldObject = Handle::castFrom(objectChange.oldObject);
                if (objectChange.newObject.hasObject()) {
                    Handle newObject = Handle::castFrom(objectChange.newObject);
                    if (oldObject.hasObject() && newObject.hasObject())
                        changed.emplace_back(std::move(oldObject), std::move(newObject));
                } else if (oldObject.hasObject()) {
                    removed.push_back(std::move(oldObject));
                }
            } else {
                Handle newObject = Handle::castFrom(objectChange.newObject);
                if (newObject.hasObject())
                    added.push_back(std::move(newObject));
            }
        }
        apply(removed, changed, added, nameOf, entryFor, test);
    }

    // The same from a typed change that already sorted the objects into
    // `added`, `removed` and `changed` (pairs of old and new handle).
    template <class TypedChange>
        requires requires(const TypedChange& c) {
            c.added;
            c.removed;
            c.changed;
        }
    void update(const TypedChange& change, const NameFunction& nameOf, const EntryFunction& entryFor,
                const ChangeTest& test = {})
    {
        apply(change.removed, change.changed, change.added, nameOf, entryFor, test);
    }

private:
    using Container = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::random_access<>,
                   boost::multi_index::ordered_unique<boost::multi_index::const_mem_fun<
                       ObjectCacheEntry<ObjectType>, ObjectId, &ObjectCacheEntry<ObjectType>::objectId>>>>;

    template <class Removed, class Changed, class Added>
    void apply(const Removed& removed, const Changed& changed, const Added& added, const NameFunction& nameOf,
               const EntryFunction& entryFor, const ChangeTest& test)
    {
        removeObjects(removed);
        for (const auto& change : changed) {
            // Named references rather than a structured binding: clang 14 cannot capture bindings in a lambda.
            const auto& oldObject = change.first;
            const auto& newObject = change.second;
            const ObjectId objectId = newObject.objectId();
            const auto& byId = m_entries.template get<1>();
            const auto found = byId.find(objectId);
            if (found == byId.end())
                continue;
            const QString name = nameOf(objectId);
            m_entries.template get<1>().modify(found, [&](Entry& entry) {
                entry.name = name;
                entry.object = newObject;
            });
            if (!test || test(oldObject, newObject))
                emitDataChanged(rowOf(objectId));
        }
        std::vector<Entry> fresh;
        fresh.reserve(added.size());
        for (const auto& object : added)
            fresh.push_back(entryFor(nameOf(object.objectId()), object));
        insert(std::move(fresh));
    }

    // Removes the rows of the objects, run by run of consecutive rows in
    // ascending order, each run's rows lowered by those removed before it.
    template <class Removed>
    void removeObjects(const Removed& removed)
    {
        if (removed.empty() || m_entries.empty())
            return;
        boost::dynamic_bitset<> rows(m_entries.size());
        for (const auto& object : removed) {
            const int row = rowOf(object.objectId());
            if (row >= 0)
                rows.set(static_cast<std::size_t>(row));
        }
        std::size_t alreadyRemoved = 0;
        std::size_t first = rows.find_first();
        while (first != boost::dynamic_bitset<>::npos) {
            std::size_t last = first;
            while (last + 1 < rows.size() && rows.test(last + 1))
                ++last;
            removeRows(static_cast<int>(first - alreadyRemoved), static_cast<int>(last - alreadyRemoved));
            alreadyRemoved += last - first + 1;
            first = rows.find_next(last);
        }
    }

    Container m_entries;
    std::unique_ptr<ObjectCacheSignals> m_signals;
};

} // namespace Archive
