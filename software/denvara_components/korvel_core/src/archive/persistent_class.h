#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/object_base.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/type_registry.h"

// The shared machinery of persistent classes and registered value types, so that each
// of the several hundred of them states its type number, registered name and array once
// and gets typeNumber, clone, its factory and its framing from here.
//
//   class Group : public Archive::PersistentClass<Group, 126, "Group", 5> { ... };
//   class CustomTagSet : public Archive::PersistentClass<CustomTagSet, 457, "CustomTagSet", 46, TagSet> { ... };
//   class FixtureModelKey : public Archive::PersistentValue<421, "FixtureModelKey"> { ... };
//
// A class's copy constructor is its clone: it copies every field deeply, and the
// ObjectBase part of the copy belongs to no array.

namespace Archive {

// For classes that are held by other objects rather than stored in an array of their own.
inline constexpr ArrayId NO_ARRAY = -1;

// A registered name as a template argument.
template <std::size_t N>
struct TypeName
{
    constexpr TypeName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

template <typename Derived, int32_t Number, TypeName Name, ArrayId Array = NO_ARRAY, typename Base = ObjectBase>
class PersistentClass : public Base
{
    static_assert(std::is_base_of_v<ObjectBase, Base>, "a persistent class derives from Archive::ObjectBase");

public:
    static constexpr int32_t TYPE_NUMBER = Number;
    static constexpr const char* TYPE_NAME = Name.chars;
    static constexpr ArrayId ARRAY_ID = Array;

    using Base::Base;

    int32_t typeNumber() const override { return Number; }

    ObjectBase* clone() const override
    {
        if constexpr (std::is_abstract_v<Derived>)
            return nullptr;
        else
            return new Derived(static_cast<const Derived&>(*this));
    }
};

// The registration of a persistent class: its number, its name and, unless the class is
// abstract, a factory that makes a default-constructed object.
template <typename T>
TypeRegistration persistentClassRegistration()
{
    TypeRegistration registration{T::TYPE_NUMBER, QString::fromLatin1(T::TYPE_NAME), nullptr};
    if constexpr (requires { T::ARRAY_ID; })
        registration.arrayId = T::ARRAY_ID;
    // A class whose objects older files kept elsewhere lists those places.
    if constexpr (requires { T::OLDER_PLACES; })
        registration.olderPlaces.assign(std::begin(T::OLDER_PLACES), std::end(T::OLDER_PLACES));
    if constexpr (!std::is_abstract_v<T>)
        registration.factory = &makeObject<T>;
    return registration;
}

// For bases that are registered but never created from a stream, although C++ could
// make them.
template <typename T>
TypeRegistration abstractClassRegistration()
{
    return TypeRegistration{T::TYPE_NUMBER, QString::fromLatin1(T::TYPE_NAME), nullptr};
}

// Common to every registered value type, so that the stream operators below find them.
struct PersistentValueTag
{
    bool operator==(const PersistentValueTag&) const = default;
    auto operator<=>(const PersistentValueTag&) const = default;
};

// Empty base of a registered value type (a key, a record, a settings block): it carries
// the number that frames the value in every stream, so every class that streams the
// value frames it alike. Adds no storage.
template <int32_t Number, TypeName Name>
struct PersistentValue : PersistentValueTag
{
    static constexpr int32_t TYPE_NUMBER = Number;
    static constexpr const char* TYPE_NAME = Name.chars;

    static constexpr int32_t typeNumber() { return Number; }

    bool operator==(const PersistentValue&) const = default;
    auto operator<=>(const PersistentValue&) const = default;
};

// A value type's fields, unframed, as the stream containers expect of an element (they
// add the frame).
template <typename T>
    requires std::is_base_of_v<PersistentValueTag, T> && requires(T& v, InStream& s) { v.read(s); }
InStream& operator>>(InStream& in, T& value)
{
    value.read(in);
    return in;
}

template <typename T>
    requires std::is_base_of_v<PersistentValueTag, T> && requires(const T& v, OutStream& s) { v.write(s); }
OutStream& operator<<(OutStream& out, const T& value)
{
    value.write(out);
    return out;
}

// Value type -> number and name. Types that cannot carry the constants themselves
// specialise it.
template <typename T>
struct ValueTypeTraits
{
    static constexpr int32_t number = T::TYPE_NUMBER;
    static constexpr const char* name = T::TYPE_NAME;
};

template <typename T>
constexpr int32_t valueTypeNumber()
{
    return ValueTypeTraits<T>::number;
}

// Writes the value's fields between the opening and closing tag of its number.
template <typename T>
void writeFramed(OutStream& out, const T& value)
{
    constexpr int32_t number = ValueTypeTraits<T>::number;
    out.openTag(number, true);
    value.write(out);
    out.closeTag(number);
}

template <typename T>
void readFramed(InStream& in, T& value)
{
    constexpr int32_t number = ValueTypeTraits<T>::number;
    in.openTag(number);
    value.read(in);
    in.closeTag(number);
}

// What the registry creates for a value type: an object that holds one default value,
// reports the value type's number and streams the value's fields, unframed, the way its
// holder does: through the traits' own read and write where a record has them (one that
// needs more than the stream), else the value's read and write, else its stream
// operators; an enumeration as its underlying integer. A record that is only ever read
// has no write.
template <typename T>
class ValueObject final : public ObjectBase
{
public:
    void read(InStream& in) override
    {
        if constexpr (requires(T& v, InStream& s) { ValueTypeTraits<T>::read(s, v); })
            ValueTypeTraits<T>::read(in, value);
        else if constexpr (requires(T& v, InStream& s) { v.read(s); })
            value.read(in);
        else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            in >> raw;
            value = T(raw);
        } else if constexpr (requires(T& v, InStream& s) { s >> v; })
            in >> value;
    }

    void write(OutStream& out) const override
    {
        if constexpr (requires(const T& v, OutStream& s) { ValueTypeTraits<T>::write(s, v); })
            ValueTypeTraits<T>::write(out, value);
        else if constexpr (requires(const T& v, OutStream& s) { v.write(s); })
            value.write(out);
        else if constexpr (std::is_enum_v<T>)
            out << std::underlying_type_t<T>(value);
        else if constexpr (requires(const T& v, OutStream& s) { s << v; })
            out << value;
    }

    int32_t typeNumber() const override { return valueTypeNumber<T>(); }
    ObjectBase* clone() const override { return new ValueObject(*this); }

    T value{};
};

template <typename T>
TypeRegistration valueTypeRegistration()
{
    return TypeRegistration{ValueTypeTraits<T>::number, QString::fromLatin1(ValueTypeTraits<T>::name),
                            &makeObject<ValueObject<T>>};
}

} // namespace Archive
