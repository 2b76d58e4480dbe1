#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "archive/node_pool.h"
#include "archive/object_base.h"

namespace Archive {

// An object of exactly class T is told by its type alone, which is much cheaper than the
// search of the class tree that dynamic_cast makes; it runs for every handle a typed
// access hands out.
template <class T>
bool isObjectOf(const ObjectBase& object)
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, ObjectBase>)
        return true;
    else
        return typeid(object) == typeid(std::remove_cv_t<T>) || dynamic_cast<const T*>(&object) != nullptr;
}

// Shared handle to one version of one stored object, with the sequence word and
// stamp that its slot had when the handle was taken. The shared pointer is the
// address and the control block; copying costs one atomic increment.
//
// Address values below 3 are not objects:
//   0  null;
//   1  the deleted marker, which a thread's view holds for an object it removed;
//      it shares one control block that owns nothing;
//   2  reserved: reads as no object and copies as null.
class PointerBase
{
public:
    static constexpr std::uintptr_t NullAddress = 0;
    static constexpr std::uintptr_t DeletedAddress = 1;
    static constexpr std::uintptr_t ReservedAddress = 2;

    // The deleter of the deleted marker's control block: the "resource" is the value 1.
    struct CustomDeleter
    {
        void operator()(ObjectBase*) const noexcept {}
    };

    PointerBase() noexcept = default;

    PointerBase(const PointerBase& other) noexcept
        : m_pointer(other.address() == ReservedAddress ? std::shared_ptr<ObjectBase>() : other.m_pointer)
        , m_sequence(other.m_sequence)
        , m_stamp(other.m_stamp)
    {
    }

    PointerBase(PointerBase&& other) noexcept
        : m_pointer(std::move(other.m_pointer))
        , m_sequence(other.m_sequence)
        , m_stamp(other.m_stamp)
    {
    }

    PointerBase& operator=(const PointerBase& other) noexcept
    {
        if (this != &other) {
            if (other.address() == ReservedAddress)
                m_pointer.reset();
            else
                m_pointer = other.m_pointer;
            m_sequence = other.m_sequence;
            m_stamp = other.m_stamp;
        }
        return *this;
    }

    PointerBase& operator=(PointerBase&& other) noexcept
    {
        if (this != &other) {
            m_pointer = std::move(other.m_pointer);
            m_sequence = other.m_sequence;
            m_stamp = other.m_stamp;
        }
        return *this;
    }

    std::uintptr_t address() const noexcept { return reinterpret_cast<std::uintptr_t>(m_pointer.get()); }
    bool hasObject() const noexcept { return address() > ReservedAddress; }
    bool isDeletedMarker() const noexcept { return address() == DeletedAddress; }
    bool isNull() const noexcept { return address() == NullAddress; }
    explicit operator bool() const noexcept { return hasObject(); }

    // The object's own id; INVALID_OBJECT when the handle holds no object.
    ObjectId objectId() const noexcept { return hasObject() ? m_pointer->objectId() : INVALID_OBJECT; }

    uint32_t sequence() const noexcept { return m_sequence; }
    uint32_t stamp() const noexcept { return m_stamp; }
    void setSequence(uint32_t sequence) noexcept { m_sequence = sequence; }
    void setStamp(uint32_t stamp) noexcept { m_stamp = stamp; }

    // The object as its base class; null unless the handle holds an object.
    const ObjectBase* baseObject() const noexcept { return hasObject() ? m_pointer.get() : nullptr; }

    // Handles that share an object share its control block.
    long useCount() const noexcept { return m_pointer.use_count(); }
    bool sharesControlBlockWith(const PointerBase& other) const noexcept
    {
        return !m_pointer.owner_before(other.m_pointer) && !other.m_pointer.owner_before(m_pointer);
    }

    void reset() noexcept
    {
        m_pointer.reset();
        m_sequence = 0;
        m_stamp = 0;
    }

protected:
    ObjectBase* mutableBaseObject() const noexcept { return hasObject() ? m_pointer.get() : nullptr; }

    // Takes the source's address and block when `pass` holds, then its two words in any case.
    void assignConverted(const PointerBase& source, bool pass) noexcept
    {
        std::shared_ptr<ObjectBase> taken = pass ? source.m_pointer : std::shared_ptr<ObjectBase>();
        m_pointer = std::move(taken);
        m_sequence = source.m_sequence;
        m_stamp = source.m_stamp;
    }

    // The same, moving the block out of a source that is given up (no count traffic).
    void assignConvertedFrom(PointerBase&& source, bool pass) noexcept
    {
        if (this == &source) {
            if (!pass)
                m_pointer.reset();
            return;
        }
        if (pass)
            m_pointer = std::move(source.m_pointer);
        else
            m_pointer.reset();
        m_sequence = source.m_sequence;
        m_stamp = source.m_stamp;
    }

    // Whether a handle converts to T: it holds a T (or a class derived from it),
    // or it holds the deleted marker.
    template <class T>
    static bool passesCastTo(const PointerBase& source) noexcept
    {
        if (source.isDeletedMarker())
            return true;
        if (!source.hasObject())
            return false;
        return isObjectOf<T>(*source.baseObject());
    }

    void adoptNewObject(ObjectBase* object, uint32_t sequence, uint32_t stamp)
    {
        // If the control block cannot be allocated, shared_ptr destroys the object
        // through its virtual destructor and the allocation failure propagates. The
        // block comes from the node pool: a large edit makes one per object.
        m_pointer = std::shared_ptr<ObjectBase>(object, std::default_delete<ObjectBase>(),
                                                NodePoolAllocator<ObjectBase>());
        m_sequence = sequence;
        m_stamp = stamp;
    }

    void makeDeletedMarker() noexcept
    {
        m_pointer = deletedMarkerBlock();
    }

    void makeReserved() noexcept
    {
        m_pointer = std::shared_ptr<ObjectBase>(std::shared_ptr<ObjectBase>(),
                                                reinterpret_cast<ObjectBase*>(ReservedAddress));
    }

private:
    static const std::shared_ptr<ObjectBase>& deletedMarkerBlock() noexcept
    {
        static const std::shared_ptr<ObjectBase> marker(reinterpret_cast<ObjectBase*>(DeletedAddress),
                                                        CustomDeleter{});
        return marker;
    }

    std::shared_ptr<ObjectBase> m_pointer;
    uint32_t m_sequence = 0;
    uint32_t m_stamp = 0;
};

template <class T>
class ObjectPtr;

// A class test run on a stored version before anything is copied from it.
using ObjectClassCheck = bool (*)(const ObjectBase&);


// The class test of T, or none when every object passes.
template <class T>
constexpr ObjectClassCheck classCheckOf()
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, ObjectBase>)
        return nullptr;
    else
        return &isObjectOf<T>;
}

// Read handle: shared, read-only access to a T.
template <class T = ObjectBase>
class ConstObjectPtr : public PointerBase
{
public:
    using element_type = T;

    ConstObjectPtr() noexcept = default;
    ConstObjectPtr(const ConstObjectPtr&) noexcept = default;
    ConstObjectPtr(ConstObjectPtr&&) noexcept = default;
    ConstObjectPtr& operator=(const ConstObjectPtr&) noexcept = default;
    ConstObjectPtr& operator=(ConstObjectPtr&&) noexcept = default;

    // A handle of a derived class, or a write handle, converts by a plain copy.
    template <class U>
        requires std::convertible_to<U*, const T*>
    ConstObjectPtr(const ConstObjectPtr<U>& other) noexcept : PointerBase(other)
    {
    }
    template <class U>
        requires std::convertible_to<U*, const T*>
    ConstObjectPtr(ConstObjectPtr<U>&& other) noexcept : PointerBase(std::move(other))
    {
    }
    template <class U>
        requires std::convertible_to<U*, const T*>
    ConstObjectPtr(const ObjectPtr<U>& other) noexcept : PointerBase(other)
    {
    }
    template <class U>
        requires std::convertible_to<U*, const T*>
    ConstObjectPtr(ObjectPtr<U>&& other) noexcept : PointerBase(std::move(other))
    {
    }

    // A handle for T from any handle: it keeps the source's object when that is
    // a T (or derived from T) or the deleted marker, else it is null; the
    // sequence word and stamp are copied either way.
    static ConstObjectPtr castFrom(const PointerBase& source) noexcept
    {
        ConstObjectPtr result;
        result.castAssign(source);
        return result;
    }

    // The same from a handle that is given up: its block moves when it passes.
    static ConstObjectPtr castFrom(PointerBase&& source) noexcept
    {
        ConstObjectPtr result;
        result.castAssign(std::move(source));
        return result;
    }

    // The same rule as an assignment. The source's block is taken before the old
    // one is released, so assigning a handle to itself is harmless.
    ConstObjectPtr& castAssign(const PointerBase& source) noexcept
    {
        assignConverted(source, passesCastTo<T>(source));
        return *this;
    }

    ConstObjectPtr& castAssign(PointerBase&& source) noexcept
    {
        assignConvertedFrom(std::move(source), passesCastTo<T>(source));
        return *this;
    }

    static ConstObjectPtr deletedMarker() noexcept
    {
        ConstObjectPtr marker;
        marker.makeDeletedMarker();
        return marker;
    }

    // A handle holding the reserved address value 2; nothing in the database makes one.
    static ConstObjectPtr reservedValue() noexcept
    {
        ConstObjectPtr reserved;
        reserved.makeReserved();
        return reserved;
    }

    const T* get() const noexcept { return static_cast<const T*>(baseObject()); }
    const T* operator->() const noexcept { return get(); }
    const T& operator*() const noexcept { return *get(); }

};

// Write handle: shared, writable access to a T in the calling thread's edit context.
template <class T = ObjectBase>
class ObjectPtr : public PointerBase
{
public:
    using element_type = T;

    ObjectPtr() noexcept = default;
    ObjectPtr(const ObjectPtr&) noexcept = default;
    ObjectPtr(ObjectPtr&&) noexcept = default;
    ObjectPtr& operator=(const ObjectPtr&) noexcept = default;
    ObjectPtr& operator=(ObjectPtr&&) noexcept = default;

    // A write handle of a derived class converts to one of its base by a plain copy.
    template <class U>
        requires std::convertible_to<U*, T*>
    ObjectPtr(const ObjectPtr<U>& other) noexcept : PointerBase(other)
    {
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    ObjectPtr(ObjectPtr<U>&& other) noexcept : PointerBase(std::move(other))
    {
    }

    // Takes ownership of a newly created object with a fresh control block.
    static ObjectPtr fromNewObject(T* object, uint32_t sequence = 0, uint32_t stamp = 0)
    {
        ObjectPtr handle;
        handle.adoptNewObject(static_cast<ObjectBase*>(object), sequence, stamp);
        return handle;
    }

    // The write-handle form of ConstObjectPtr::castFrom. Only a write handle
    // converts to a write handle, so a read handle never becomes writable.
    template <class U>
    static ObjectPtr castFrom(const ObjectPtr<U>& source) noexcept
    {
        ObjectPtr result;
        result.castAssign(source);
        return result;
    }

    template <class U>
    static ObjectPtr castFrom(ObjectPtr<U>&& source) noexcept
    {
        ObjectPtr result;
        result.castAssign(std::move(source));
        return result;
    }

    template <class U>
    ObjectPtr& castAssign(const ObjectPtr<U>& source) noexcept
    {
        assignConverted(source, passesCastTo<T>(source));
        return *this;
    }

    template <class U>
    ObjectPtr& castAssign(ObjectPtr<U>&& source) noexcept
    {
        assignConvertedFrom(std::move(source), passesCastTo<T>(source));
        return *this;
    }

    static ObjectPtr deletedMarker() noexcept
    {
        ObjectPtr marker;
        marker.makeDeletedMarker();
        return marker;
    }

    T* get() const noexcept { return static_cast<T*>(mutableBaseObject()); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
};

} // namespace Archive
