/*
 * Gives standard and Qt containers, pairs, optionals and bitsets their form on InStream and
 * OutStream. A container operator opens its tag, passes the elements one by one to readStreamValue
 * or writeStreamValue, and closes the tag. Those two choose an element's framing at compile time
 * and come back to the operators here for nested containers. Counts are checked against the bytes
 * left before a loop starts. The reader and writer of a type must agree on tag, order and framing,
 * so a change to one needs the same change in the other.
 */
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "archive/object_base.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "stream/type_registry.h"

// Structured values on the object streams. An element is written bare when it is a value
// kind, framed by its type number when it is an object or a registered value type, and as
// a polymorphic object (or a NULL element) when it is held through a pointer.

// The type number a registered value type is framed by: its TYPE_NUMBER, or a
// specialisation for a record that has none. -1 means the value is written bare.
template <typename T, typename = void>
struct StreamTypeNumber
{
    static constexpr int value = -1;
};

// Chosen when T::TYPE_NUMBER is a valid expression; for other types the substitution fails
// silently and the -1 above stands.
template <typename T>
struct StreamTypeNumber<T, std::void_t<decltype(T::TYPE_NUMBER)>>
{
    static constexpr int value = int(T::TYPE_NUMBER);
};

namespace StreamDetail {

// Also true for ObjectBase itself. Such a type is streamed through its own read and write, not
// through a stream operator.
template <typename T>
inline constexpr bool isStreamObject = std::is_base_of_v<Archive::ObjectBase, T>;

// Only a shared_ptr or unique_ptr to an ObjectBase type counts as an object pointer; const objects
// count too, as the const is stripped first.
template <typename T>
struct IsObjectPointer : std::false_type
{
};
template <typename T>
struct IsObjectPointer<std::shared_ptr<T>> : std::bool_constant<isStreamObject<std::remove_const_t<T>>>
{
};
// Any deleter matches, but readObjectPointer builds the pointer from the object alone, so a custom
// deleter has to be default-constructible.
template <typename T, typename D>
struct IsObjectPointer<std::unique_ptr<T, D>> : std::bool_constant<isStreamObject<std::remove_const_t<T>>>
{
};

// Containers never reserve more than this up front; a longer one grows as it is read.
inline constexpr quint32 kReserveLimit = 65536;

// The fewest bytes one element takes in either stream form, for checking counts.
template <typename T>
constexpr quint64 minStreamBytes()
{
    // These are lower bounds: a figure set too high would refuse good streams, while a low one
    // only loosens the check. With 100 bytes left, a list of doubles may claim at most 12
    // elements. Types not named here, such as nested containers and pairs, count as 1 byte.
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_floating_point_v<T>)
        return 8;
    else if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray> || std::is_same_v<T, QStringList>)
        return 4;
    else if constexpr (std::is_same_v<T, QVariant>)
        return 5;
    else if constexpr (IsObjectPointer<T>::value || isStreamObject<T> || StreamTypeNumber<T>::value >= 0)
        return 2;
    else
        return 1;
}

} // namespace StreamDetail

// The helpers and the operators call each other: a vector of maps goes from readSequence through
// readStreamValue to the map operator and on to readStreamValue again for each key and entry.
template <typename T>
void readStreamValue(InStream& in, T& value);
template <typename T>
void writeStreamValue(OutStream& out, const T& value);

template <typename T, typename A>
InStream& operator>>(InStream& in, std::vector<T, A>& value);
template <typename T, typename A>
OutStream& operator<<(OutStream& out, const std::vector<T, A>& value);
template <typename T, typename A>
InStream& operator>>(InStream& in, std::list<T, A>& value);
template <typename T, typename A>
OutStream& operator<<(OutStream& out, const std::list<T, A>& value);
template <typename T>
InStream& operator>>(InStream& in, QList<T>& value);
template <typename T>
OutStream& operator<<(OutStream& out, const QList<T>& value);
template <typename T, std::size_t N>
InStream& operator>>(InStream& in, std::array<T, N>& value);
template <typename T, std::size_t N>
OutStream& operator<<(OutStream& out, const std::array<T, N>& value);
template <typename T, typename C, typename A>
InStream& operator>>(InStream& in, std::set<T, C, A>& value);
template <typename T, typename C, typename A>
OutStream& operator<<(OutStream& out, const std::set<T, C, A>& value);
template <typename K, typename V, typename C, typename A>
InStream& operator>>(InStream& in, std::map<K, V, C, A>& value);
template <typename K, typename V, typename C, typename A>
OutStream& operator<<(OutStream& out, const std::map<K, V, C, A>& value);
template <typename K, typename V>
InStream& operator>>(InStream& in, QMap<K, V>& value);
template <typename K, typename V>
OutStream& operator<<(OutStream& out, const QMap<K, V>& value);
template <typename A, typename B>
InStream& operator>>(InStream& in, std::pair<A, B>& value);
template <typename A, typename B>
OutStream& operator<<(OutStream& out, const std::pair<A, B>& value);
template <typename T>
InStream& operator>>(InStream& in, std::optional<T>& value);
template <typename T>
OutStream& operator<<(OutStream& out, const std::optional<T>& value);
template <std::size_t N>
InStream& operator>>(InStream& in, std::bitset<N>& value);
template <std::size_t N>
OutStream& operator<<(OutStream& out, const std::bitset<N>& value);

namespace StreamDetail {

template <typename Pointer>
void readObjectPointer(InStream& in, Pointer& pointer)
{
    using Object = std::remove_const_t<typename Pointer::element_type>;
    // The tag is only peeked at, because its number decides which class to create; openTag
    // consumes it once the object exists.
    const int tag = in.peekTag();
    if (tag == StreamTag::Null) {
        in.openTag(StreamTag::Null);
        in.closeTag(StreamTag::Null);
        pointer.reset();
        return;
    }
    std::unique_ptr<Archive::ObjectBase> created(Archive::TypeRegistry::create(tag));
    // A null result from the registry and an object of an unrelated class both end up null here
    // and raise the mismatch. Until the cast has succeeded, created still owns the object and
    // destroys it.
    auto* object = dynamic_cast<Object*>(created.get());
    if (!object)
        StreamError::raiseTagMismatch(Archive::TypeRegistry::typeName(tag));
    created.release();
    // Ownership moves to the typed pointer before read is called, so an object whose read throws
    // is freed.
    std::unique_ptr<Object> owned(object);
    in.openTag(tag);
    owned->read(in);
    in.closeTag(tag);
    // The caller's pointer is replaced only after the whole object and its closing tag have been
    // read; a failure before that leaves it as it was.
    pointer = Pointer(owned.release());
}

template <typename Pointer>
void writeObjectPointer(OutStream& out, const Pointer& pointer)
{
    // An empty pointer still takes up its place as a Null tag pair, so the element count of a
    // surrounding container stays right.
    if (!pointer) {
        out.openTag(StreamTag::Null, false);
        out.closeTag(StreamTag::Null);
        return;
    }
    // The number comes from the object, and readObjectPointer passes it to the registry to choose
    // the class it creates.
    const int tag = pointer->typeNumber();
    out.openTag(tag, true);
    pointer->write(out);
    out.closeTag(tag);
}

template <typename Container>
void readSequence(InStream& in, int tag, Container& container)
{
    using Element = typename Container::value_type;
    in.openTag(tag);
    // The old contents go before the count is read, so a failed read leaves the container empty or
    // partly filled, not restored.
    container.clear();
    quint32 count = in.readCount(minStreamBytes<Element>());
    // A container without reserve, such as std::list, skips this step. A checked count of 200000
    // reserves 65536 places, and push_back grows the container from there.
    if constexpr (requires { container.reserve(std::size_t(1)); })
        container.reserve(std::min(count, kReserveLimit));
    for (quint32 i = 0; i < count; ++i) {
        // A fresh element on each turn keeps values of the last one from showing through, and it
        // requires Element to be default-constructible.
        Element element {};
        readStreamValue(in, element);
        container.push_back(std::move(element));
    }
    in.closeTag(tag);
}

// Needs only size and iteration, so sets and arrays are written through it as well, though their
// readers have loops of their own.
template <typename Container>
void writeSequence(OutStream& out, int tag, const Container& container)
{
    out.openTag(tag, true);
    out << quint32(container.size());
    for (const auto& element : container)
        writeStreamValue(out, element);
    out.closeTag(tag);
}

template <typename Map>
void readMap(InStream& in, Map& map)
{
    using Key = typename Map::key_type;
    using Value = typename Map::mapped_type;
    in.openTag(StreamTag::Map);
    map.clear();
    // One item is a key and its entry, so their minimums add up: QString to double needs 4 + 8 =
    // 12 bytes, and 100 bytes left allow at most 8 items.
    quint32 count = in.readCount(minStreamBytes<Key>() + minStreamBytes<Value>());
    for (quint32 i = 0; i < count; ++i) {
        Key key {};
        readStreamValue(in, key);
        Value entry {};
        readStreamValue(in, entry);
        // A key read twice keeps the later entry.
        map.insert_or_assign(std::move(key), std::move(entry));
    }
    in.closeTag(StreamTag::Map);
}

} // namespace StreamDetail

template <typename T>
void readStreamValue(InStream& in, T& value)
{
    // The order of the tests matters: a class derived from ObjectBase may have a TYPE_NUMBER too,
    // and testing for the object first sends it through its own read. writeStreamValue must test
    // in the same order.
    if constexpr (StreamDetail::IsObjectPointer<T>::value) {
        StreamDetail::readObjectPointer(in, value);
    } else if constexpr (StreamDetail::isStreamObject<T>) {
        // An object held by value has a fixed class, so its own number is the only one accepted;
        // openTag raises an error on another. Only the pointer form can create a derived class.
        const int tag = value.typeNumber();
        in.openTag(tag);
        value.read(in);
        in.closeTag(tag);
    } else if constexpr (StreamTypeNumber<T>::value >= 0) {
        in.openTag(StreamTypeNumber<T>::value);
        in >> value;
        in.closeTag(StreamTypeNumber<T>::value);
    } else {
        in >> value;
    }
}

template <typename T>
void writeStreamValue(OutStream& out, const T& value)
{
    // Mirrors the branches of readStreamValue; a kind framed on one side only would make the
    // reader meet a tag it does not expect, or miss one.
    if constexpr (StreamDetail::IsObjectPointer<T>::value) {
        StreamDetail::writeObjectPointer(out, value);
    } else if constexpr (StreamDetail::isStreamObject<T>) {
        const int tag = value.typeNumber();
        out.openTag(tag, true);
        value.write(out);
        out.closeTag(tag);
    } else if constexpr (StreamTypeNumber<T>::value >= 0) {
        out.openTag(StreamTypeNumber<T>::value, true);
        out << value;
        out.closeTag(StreamTypeNumber<T>::value);
    } else {
        out << value;
    }
}

template <typename T, typename A>
InStream& operator>>(InStream& in, std::vector<T, A>& value)
{
    // The tag follows the container type, so changing a member from std::vector to std::list or
    // QList changes the tag its data is framed with, and data written before no longer matches.
    StreamDetail::readSequence(in, StreamTag::Vector, value);
    return in;
}

template <typename T, typename A>
OutStream& operator<<(OutStream& out, const std::vector<T, A>& value)
{
    StreamDetail::writeSequence(out, StreamTag::Vector, value);
    return out;
}

template <typename T, typename A>
InStream& operator>>(InStream& in, std::list<T, A>& value)
{
    StreamDetail::readSequence(in, StreamTag::List, value);
    return in;
}

template <typename T, typename A>
OutStream& operator<<(OutStream& out, const std::list<T, A>& value)
{
    StreamDetail::writeSequence(out, StreamTag::List, value);
    return out;
}

// In Qt 6 QStringList is QList<QString>, and InStream's own non-template overload is the better
// match for it, so a string list does not come through this template.
template <typename T>
InStream& operator>>(InStream& in, QList<T>& value)
{
    StreamDetail::readSequence(in, StreamTag::QtList, value);
    return in;
}

template <typename T>
OutStream& operator<<(OutStream& out, const QList<T>& value)
{
    StreamDetail::writeSequence(out, StreamTag::QtList, value);
    return out;
}

template <typename T, std::size_t N>
InStream& operator>>(InStream& in, std::array<T, N>& value)
{
    in.openTag(StreamTag::Array);
    // The count is read directly rather than through readCount because it must first be held
    // against N.
    quint32 count = 0;
    in >> count;
    // A fixed-length array never takes more than its length.
    if (count > N)
        StreamError::raise(StreamError::ReadingFromFile);
    in.checkCount(count, StreamDetail::minStreamBytes<T>());
    // Resets every element, so a stream with fewer than N leaves the rest at their defaults: with
    // N = 4 and a count of 2, elements 2 and 3 are T{}.
    value = {};
    for (quint32 i = 0; i < count; ++i)
        readStreamValue(in, value[i]);
    in.closeTag(StreamTag::Array);
    return in;
}

template <typename T, std::size_t N>
OutStream& operator<<(OutStream& out, const std::array<T, N>& value)
{
    // The count written is always N, even when some elements were never set.
    StreamDetail::writeSequence(out, StreamTag::Array, value);
    return out;
}

template <typename T, typename C, typename A>
InStream& operator>>(InStream& in, std::set<T, C, A>& value)
{
    in.openTag(StreamTag::Set);
    value.clear();
    quint32 count = in.readCount(StreamDetail::minStreamBytes<T>());
    for (quint32 i = 0; i < count; ++i) {
        T element {};
        readStreamValue(in, element);
        // An element equal to one already present is dropped, so the set can end up smaller than
        // the count.
        value.insert(std::move(element));
    }
    in.closeTag(StreamTag::Set);
    return in;
}

template <typename T, typename C, typename A>
OutStream& operator<<(OutStream& out, const std::set<T, C, A>& value)
{
    // Elements go out in the set's own sort order, so equal sets with the same ordering give the
    // same sequence.
    StreamDetail::writeSequence(out, StreamTag::Set, value);
    return out;
}

template <typename K, typename V, typename C, typename A>
InStream& operator>>(InStream& in, std::map<K, V, C, A>& value)
{
    StreamDetail::readMap(in, value);
    return in;
}

template <typename K, typename V, typename C, typename A>
OutStream& operator<<(OutStream& out, const std::map<K, V, C, A>& value)
{
    // The layout is the one the QMap operators use, the Map tag, a count, then each key before its
    // entry, so either map type can read what the other wrote.
    out.openTag(StreamTag::Map, true);
    out << quint32(value.size());
    for (const auto& [key, entry] : value) {
        writeStreamValue(out, key);
        writeStreamValue(out, entry);
    }
    out.closeTag(StreamTag::Map);
    return out;
}

template <typename K, typename V>
InStream& operator>>(InStream& in, QMap<K, V>& value)
{
    in.openTag(StreamTag::Map);
    value.clear();
    quint32 count = in.readCount(StreamDetail::minStreamBytes<K>() + StreamDetail::minStreamBytes<V>());
    for (quint32 i = 0; i < count; ++i) {
        K key {};
        readStreamValue(in, key);
        V entry {};
        readStreamValue(in, entry);
        // QMap's insert replaces the entry of a key already present, so the later one wins here as
        // it does in readMap.
        value.insert(key, entry);
    }
    in.closeTag(StreamTag::Map);
    return in;
}

template <typename K, typename V>
OutStream& operator<<(OutStream& out, const QMap<K, V>& value)
{
    out.openTag(StreamTag::Map, true);
    out << quint32(value.size());
    // Iterators are used because a range-for over a QMap yields only the values, not the keys.
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        writeStreamValue(out, it.key());
        writeStreamValue(out, it.value());
    }
    out.closeTag(StreamTag::Map);
    return out;
}

template <typename A, typename B>
InStream& operator>>(InStream& in, std::pair<A, B>& value)
{
    in.openTag(StreamTag::Pair);
    // No count is stored, since there are always two parts; each is framed by its own type's rule,
    // and first must come before second.
    readStreamValue(in, value.first);
    readStreamValue(in, value.second);
    in.closeTag(StreamTag::Pair);
    return in;
}

template <typename A, typename B>
OutStream& operator<<(OutStream& out, const std::pair<A, B>& value)
{
    out.openTag(StreamTag::Pair, true);
    writeStreamValue(out, value.first);
    writeStreamValue(out, value.second);
    out.closeTag(StreamTag::Pair);
    return out;
}

template <typename T>
InStream& operator>>(InStream& in, std::optional<T>& value)
{
    in.openTag(StreamTag::Optional);
    bool present = false;
    in >> present;
    if (present) {
        // The content is read into a local first, so a read that throws part way leaves the
        // caller's optional unchanged.
        T contained {};
        readStreamValue(in, contained);
        value = std::move(contained);
    } else {
        value.reset();
    }
    in.closeTag(StreamTag::Optional);
    return in;
}

template <typename T>
OutStream& operator<<(OutStream& out, const std::optional<T>& value)
{
    out.openTag(StreamTag::Optional, true);
    // The flag is written in both cases; without it the reader could not tell an absent value from
    // one that follows.
    out << value.has_value();
    if (value)
        writeStreamValue(out, *value);
    out.closeTag(StreamTag::Optional);
    return out;
}

template <std::size_t N>
InStream& operator>>(InStream& in, std::bitset<N>& value)
{
    in.openTag(StreamTag::Bitset);
    value.reset();
    // The stream holds no length: N alone fixes the number of bytes, so writer and reader must use
    // the same N. For N = 12 that is 2 bytes.
    for (std::size_t byteIndex = 0; byteIndex < (N + 7) / 8; ++byteIndex) {
        quint8 byte = 0;
        in >> byte;
        // The lowest bit of a byte has the lowest index: bit 0 of the second byte is index 8. The
        // second condition stops at N, so with N = 12 the upper four bits of that byte are
        // ignored.
        for (std::size_t bit = 0; bit < 8 && byteIndex * 8 + bit < N; ++bit)
            value.set(byteIndex * 8 + bit, (byte >> bit) & 1);
    }
    in.closeTag(StreamTag::Bitset);
    return in;
}

template <std::size_t N>
OutStream& operator<<(OutStream& out, const std::bitset<N>& value)
{
    out.openTag(StreamTag::Bitset, true);
    for (std::size_t byteIndex = 0; byteIndex < (N + 7) / 8; ++byteIndex) {
        // Starts at zero, so the unused upper bits of the last byte are written as 0.
        quint8 byte = 0;
        for (std::size_t bit = 0; bit < 8 && byteIndex * 8 + bit < N; ++bit)
            if (value.test(byteIndex * 8 + bit))
                byte |= quint8(1u << bit);
        out << byte;
    }
    out.closeTag(StreamTag::Bitset);
    return out;
}
