#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <typeinfo>
#include <utility>

#include "appengine/usage_tracker.h"
#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/archive_command.h"
#include "output/user_object_id.h"
#include "ru_dev/commands/merge_ids.h"
#include "stream/bitvector.h"

// The user number and name of a numbered object, whatever its class calls the member.
template <class T>
UserObjectId& userObjectIdOf(T& object)
{
    if constexpr (requires { object.userId; })
        return object.userId;
    else
        return object.userObjectId;
}

template <class T>
const UserObjectId& userObjectIdOf(const T& object)
{
    if constexpr (requires { object.userId; })
        return object.userId;
    else
        return object.userObjectId;
}

// Gives objects of one array new user numbers, which must stay unique within their scope.
// Every number is given back to the usage tracker's pool before any is taken, so a set of
// objects can exchange numbers in one step. apply() and revert() are one swap: each entry
// holds the number to give up and the number to take, and exchanges them after a run.
template <class T>
class RenumberObjectsCommand : public ArchiveCommand
{
public:
    // User numbers lie below this.
    static constexpr uint32_t NUMBER_LIMIT = 100000;

    // Enters the object as addEntry does.
    RenumberObjectsCommand(Archive::ObjectId objectId, uint32_t number, const QString& text,
                           QUndoCommand* parent = nullptr)
        : ArchiveCommand(text, parent)
    {
        addEntry(objectId, number);
    }

    // One more object to give the number, unless it has that number already (or is
    // missing): it gives up its committed number and takes the new one.
    void addEntry(Archive::ObjectId objectId, uint32_t number)
    {
        const auto object = Archive::get<T>(objectId);
        if (!object)
            return;
        const auto current = uint32_t(userObjectIdOf(*object).number());
        if (current != number)
            m_entries.insert_or_assign(objectId, std::make_pair(current, number));
    }

    Archive::ArrayId arrayId() const { return m_array; }
    // Per object: the number it gives up next, the number it takes next.
    const std::map<Archive::ObjectId, std::pair<uint32_t, uint32_t>>& entries() const { return m_entries; }

    int id() const override { return CommandIds::mergeIdOf<RenumberObjectsCommand>(); }

    // Renumbering the same single object again: this command takes the newest number as
    // the one to give up, so that undo returns to the oldest and redo to the newest.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* newer = dynamic_cast<const RenumberObjectsCommand*>(other);
        if (!newer || typeid(*newer) != typeid(*this) || newer->isObsolete())
            return false;
        if (newer->m_array != m_array || m_entries.size() != 1 || newer->m_entries.size() != 1)
            return false;
        const auto& [objectId, numbers] = *newer->m_entries.begin();
        const auto own = m_entries.find(objectId);
        if (own == m_entries.end())
            return false;
        own->second.first = numbers.first;
        return true;
    }

    // Refused without a word when there is nothing to do, when a number to take is held by
    // an object outside the command, or when two entries would take the same number.
    bool prepare() override
    {
        if (m_entries.empty())
            return false;
        bitvector givenUp(NUMBER_LIMIT);
        for (const auto& [objectId, numbers] : m_entries)
            if (numbers.first < NUMBER_LIMIT)
                givenUp.set(numbers.first);
        std::set<std::pair<int32_t, uint32_t>> taken;
        for (const auto& [objectId, numbers] : m_entries) {
            const int32_t numberScope = scope(objectId);
            if (!taken.emplace(numberScope, numbers.second).second)
                return false;
            if (numbers.second < NUMBER_LIMIT && givenUp.test(numbers.second))
                continue;
            if (!UsageTracker::isNumberFree(m_array, numbers.second, numberScope))
                return false;
        }
        return true;
    }

    void apply() override { swap(); }
    void revert() override { swap(); }

    // The pool of an object's number: -1, one pool for the whole project.
    virtual int32_t scope(Archive::ObjectId objectId) const
    {
        Q_UNUSED(objectId);
        return -1;
    }
    // Run after an object has taken its new number, inside the edit context.
    virtual void afterRenumber(Archive::ObjectId objectId) { Q_UNUSED(objectId); }

private:
    void swap()
    {
        const bool firstRun = state() == NeverRun;
        for (const auto& [objectId, numbers] : m_entries)
            UsageTracker::releaseNumber(m_array, numbers.first, scope(objectId));
        auto swapped = m_entries;
        for (auto& [objectId, numbers] : swapped) {
            auto object = Archive::edit<T>(objectId);
            if (!object)
                throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, m_array);
            userObjectIdOf(*object).setNumber(int32_t(numbers.second));
            UsageTracker::claimNumber(m_array, numbers.second, firstRun, scope(objectId));
            afterRenumber(objectId);
            std::swap(numbers.first, numbers.second);
        }
        // The held numbers change only with the stored ones.
        whenCommitted([this, swapped = std::move(swapped)]() mutable { m_entries = std::move(swapped); });
    }

    Archive::ArrayId m_array = Archive::arrayOf<T>();
    std::map<Archive::ObjectId, std::pair<uint32_t, uint32_t>> m_entries;
};
