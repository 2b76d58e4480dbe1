#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <typeinfo>

#include "archive/archive_exception.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/archive_command.h"
#include "ru_dev/commands/merge_ids.h"
#include "stream/bitvector.h"

// Sets one property on one or several objects of an array, as one undo step. Built with
// the new value and the property's getter and setter; only objects whose stored value
// differs become targets. apply() and revert() are one swap: each target's value goes
// into the object and the value it replaced is kept in its place, so the command always
// holds what the next run stores.
//
// Object: the persistent class; Value: the stored value type; Arg: the setter's parameter
// (Value or a const reference to it).
template <class Object, class Value, class Arg = const Value&>
class SetPropertyCommand : public ArchiveCommand
{
public:
    using Getter = Value (*)(const Object*);
    using Setter = void (*)(Object*, Arg);
    // Called with a null object; yields the array of the objects.
    using ArrayIdFunction = std::function<unsigned(const Object*)>;

    static unsigned classArray(const Object*) { return unsigned(Archive::arrayOf<Object>()); }

    // With an id other than INVALID_OBJECT that object becomes a target as addTargets
    // would make it one.
    SetPropertyCommand(Archive::ObjectId objectId, const Value& value, Getter getter, Setter setter,
                       const QString& text, ArrayIdFunction arrayId = &SetPropertyCommand::classArray,
                       bool mergeable = false, int32_t mergeKey = -1, QUndoCommand* parent = nullptr)
        : ArchiveCommand(text, parent),
          m_getter(getter),
          m_setter(setter),
          m_arrayId(std::move(arrayId)),
          m_mergeable(mergeable),
          m_mergeKey(mergeKey)
    {
        if (objectId != Archive::INVALID_OBJECT)
            addTarget(objectId, value);
    }

    // Every object of the set, in ascending id order, whose committed value differs from
    // the value; an object missing from the array is left out.
    void addTargets(const bitvector& objectIds, const Value& value)
    {
        for (size_t id = objectIds.find_first(); id != bitvector::npos; id = objectIds.find_next(id))
            addTarget(Archive::ObjectId(id), value);
    }

    const std::map<Archive::ObjectId, Value>& targets() const { return m_targets; }

    int id() const override { return CommandIds::mergeIdOf<SetPropertyCommand>(); }

    // Takes nothing from the newer command: this one holds the oldest values and the newer
    // one has stored its own, so undo swaps the oldest values back in (keeping the newest)
    // and redo swaps the newest in again.
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* newer = dynamic_cast<const SetPropertyCommand*>(other);
        if (!newer || typeid(*newer) != typeid(*this) || newer->id() != id())
            return false;
        // A newer command whose first run failed changed nothing; the stack drops it.
        if (newer->isObsolete())
            return false;
        if (!m_mergeable || !newer->m_mergeable || m_getter != newer->m_getter || m_mergeKey != newer->m_mergeKey)
            return false;
        return std::equal(m_targets.begin(), m_targets.end(), newer->m_targets.begin(), newer->m_targets.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
    }

    bool prepare() override { return !m_targets.empty(); }
    void apply() override { swap(); }
    void revert() override { swap(); }

private:
    void addTarget(Archive::ObjectId objectId, const Value& value)
    {
        const auto object =
            Archive::ConstObjectPtr<Object>::castFrom(Archive::get(Archive::ArrayId(m_arrayId(nullptr)), objectId));
        if (!object)
            return;
        if (m_getter(object.get()) != value)
            m_targets.insert_or_assign(objectId, value);
    }

    void swap()
    {
        const auto arrayId = Archive::ArrayId(m_arrayId(nullptr));
        std::map<Archive::ObjectId, Value> replaced;
        for (const auto& [objectId, value] : m_targets) {
            auto object = Archive::ObjectPtr<Object>::castFrom(
                Archive::detail::editOfClass(arrayId, objectId, Archive::classCheckOf<Object>(), Archive::CURRENT_DATABASE));
            if (!object)
                throw Archive::archive_exception(Archive::ErrorCode::FindError, objectId, arrayId);
            replaced.emplace(objectId, m_getter(object.get()));
            m_setter(object.get(), value);
        }
        // The held values change only with the stored ones.
        whenCommitted([this, replaced = std::move(replaced)]() mutable { m_targets = std::move(replaced); });
    }

    std::map<Archive::ObjectId, Value> m_targets;
    Getter m_getter;
    Setter m_setter;
    ArrayIdFunction m_arrayId;
    bool m_mergeable;
    int32_t m_mergeKey;
};
