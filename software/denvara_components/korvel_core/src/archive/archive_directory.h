#pragma once

#include <cstdint>

#include <QString>

#include "archive/directory_base.h"
#include "archive/object_base.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

namespace Archive {

// The type number and registered name of the directory of the objects of class T
// in array N. Each directory class states its own by specialising this, next to
// the class it numbers:
//
//   template <> struct Archive::DirectoryTraits<Trigger, 16>
//   { static constexpr int32_t TYPE_NUMBER = 170; static constexpr const char* TYPE_NAME = "TriggerDirectory"; };
template <class T, int N>
struct DirectoryTraits;

// A directory of the objects of class T; N is the ArrayId of their array.
template <class T, int N>
class Directory : public DirectoryBase
{
public:
    static constexpr ArrayId NUMBERED_ARRAY = N;

    using DirectoryBase::DirectoryBase;
    ~Directory() override = default;
};

// A directory stored as a project object: read and written as an (empty)
// ObjectBase block followed by the DirectoryBase block.
template <class T, int N>
class ArchiveDirectory : public ObjectBase, public Directory<T, N>
{
public:
    static constexpr int32_t TYPE_NUMBER = DirectoryTraits<T, N>::TYPE_NUMBER;
    static constexpr const char* TYPE_NAME = DirectoryTraits<T, N>::TYPE_NAME;

    ArchiveDirectory() = default;
    ArchiveDirectory(const ArchiveDirectory&) = default;

    void read(InStream& in) override
    {
        in.openTag(StreamTag::ObjectBase);
        ObjectBase::read(in);
        in.closeTag(StreamTag::ObjectBase);
        in.openTag(StreamTag::DirectoryBase);
        DirectoryBase::read(in);
        in.closeTag(StreamTag::DirectoryBase);
    }

    void write(OutStream& out) const override
    {
        out.openTag(StreamTag::ObjectBase, true);
        ObjectBase::write(out);
        out.closeTag(StreamTag::ObjectBase);
        out.openTag(StreamTag::DirectoryBase, true);
        DirectoryBase::write(out);
        out.closeTag(StreamTag::DirectoryBase);
    }

    int32_t typeNumber() const override { return TYPE_NUMBER; }
    ~ArchiveDirectory() override = default;
    // The copy belongs to no array until the database assigns it an ObjectId.
    ArchiveDirectory* clone() const override { return new ArchiveDirectory(*this); }
};

// The registration of a directory class, with a factory for reading it from streams.
// storedIn is the array a database keeps the directory in as an object of its own (the
// numbered objects' array is N, and that is another one).
template <class T, int N>
TypeRegistration archiveDirectoryRegistration(ArrayId storedIn = TypeRegistration::NoArray)
{
    return TypeRegistration{ArchiveDirectory<T, N>::TYPE_NUMBER,
                            QString::fromLatin1(ArchiveDirectory<T, N>::TYPE_NAME),
                            &makeObject<ArchiveDirectory<T, N>>, storedIn};
}

} // namespace Archive
