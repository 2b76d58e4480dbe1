#pragma once

#include <functional>
#include <map>

#include <QMetaType>

#include "archive/archive_ids.h"
#include "stream/bitvector.h"

// A set of objects over several arrays: per array a bit per object id. It is what the
// selection announces, so it is a plain value that travels through queued signals.
class IdChangeSet
{
public:
    // 32-bit blocks, like every other object bit set of the program, so that sets pass
    // between the selection and the project without conversion.
    using Bits = bitvector;

    // Walks a change set: asked once per array whether it wants it, then told each
    // object of a wanted array.
    class Visitor
    {
    public:
        virtual void visit(Archive::ArrayId arrayId, Archive::ObjectId objectId) = 0;
        virtual bool wantsArray(Archive::ArrayId arrayId) = 0;

    protected:
        ~Visitor() = default;
    };

    bool contains(Archive::ArrayId arrayId) const { return m_arrays.count(arrayId) != 0; }
    void forArray(Archive::ArrayId arrayId, const std::function<void(const Bits&)>& function) const;
    void visit(Visitor& visitor) const;

    bool isEmpty() const { return m_arrays.empty(); }
    std::map<Archive::ArrayId, Bits>& arrays() { return m_arrays; }
    const std::map<Archive::ArrayId, Bits>& arrays() const { return m_arrays; }

    friend bool operator==(const IdChangeSet& a, const IdChangeSet& b) { return a.m_arrays == b.m_arrays; }
    friend bool operator!=(const IdChangeSet& a, const IdChangeSet& b) { return !(a == b); }
    friend bool operator<(const IdChangeSet& a, const IdChangeSet& b) { return a.m_arrays < b.m_arrays; }

private:
    std::map<Archive::ArrayId, Bits> m_arrays;
};

Q_DECLARE_METATYPE(IdChangeSet)
