#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "archive/archive_ids.h"

class InStream;
class OutStream;

namespace Archive {

// Base of every persistent object. It must stay the first base of every
// persistent class, so an object has one address as ObjectBase and as itself.
class ObjectBase
{
public:
    static constexpr int32_t TYPE_NUMBER = 52;

    ObjectBase() = default;
    // A copy belongs to no array until it is added.
    ObjectBase(const ObjectBase&) : m_objectId(INVALID_OBJECT) {}
    ObjectBase& operator=(const ObjectBase&) { return *this; }

    // The five virtual operations, in this order, for every persistent class.
    virtual void read(InStream& in);
    virtual void write(OutStream& out) const;
    virtual int32_t typeNumber() const;
    // Inline, so that freeing an object does not call out for an empty body.
    virtual ~ObjectBase() = default;
    // A new object of the same class, copied from this one, with objectId -1; the caller owns it.
    virtual ObjectBase* clone() const;

    ObjectId objectId() const { return m_objectId; }
    void setObjectId(ObjectId id) { m_objectId = id; }

    // A large edit makes a copy of every object it changes and its commit frees the
    // versions they replace, thousands at a time: small objects come from and go back to
    // the calling thread's kept blocks of their size instead of the general allocator.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    // Over-aligned classes and placement go to the ordinary forms.
    static void* operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
    static void operator delete(void* object, std::size_t, std::align_val_t alignment) noexcept
    {
        ::operator delete(object, alignment);
    }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

private:
    ObjectId m_objectId = INVALID_OBJECT;
};

} // namespace Archive
