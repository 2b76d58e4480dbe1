#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

#include "output/rgb_data.h"
#include "presets/parameter_record_support.h"
#include "presets/parameter_value.h"
#include "programming/colour_gradient.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// The payload records list their fields once, in stream order: a record's layout is a
// tuple of field descriptors, each naming its members and its sort (how it is streamed and
// how a change record merges into it), and a version gate is a descriptor around the
// fields it gates. readRecord, writeRecord and mergeRecord walk that one list, so a
// field's place, stream type and unset marker are stated once. Conversions that are more
// than a gate (values derived from older forms, fix-ups after reading) are steps of the
// list at the place where the reader runs them.
//
//     constexpr auto layout(const StrobeParameters*)
//     {
//         using R = StrobeParameters;
//         return std::tuple{colour(&R::colour, 0), scalar(&R::loopTime, I32), scalar(&R::secondI32, I32),
//                           flag(&R::flag)};
//     }
//     PARAMETER_RECORD_WALKS(SimpleLayouts, StrobeParameters)
//
// The walks are templates over the tuple: no allocation and no virtual call per field.
namespace RecordFields {

// A number streamed as Wire (its own type unless given); a change sets it unless it holds
// the marker.
template <class R, class T, class Wire = T>
struct Scalar
{
    T R::*member;
    T marker;
};

// Numbers streamed one after the other, each merged by the marker.
template <class R, class T, std::size_t N>
struct Scalars
{
    std::array<T, N> R::*member;
    T marker;
};

// A value streamed as it is and never merged field by field (records that merge as a whole,
// or fields whose merge is a rule of the record's own).
template <class R, class T>
struct Plain
{
    T R::*member;
};

// A bool kept in a byte so that a change can leave it at ParameterMarker::FLAG; streamed
// as a bool.
template <class R>
struct Flag
{
    uint8_t R::*member;
};

// A colour merged by its set flags; streams before 351 take it from the palette entry.
template <class R>
struct Colour
{
    RGBData R::*member;
    std::size_t paletteEntry;
};

// A colour list (tag 6), the whole palette in streams before 351; merged entry by entry.
template <class R>
struct ColourList
{
    std::vector<RGBData> R::*member;
};

// A gradient (tag 185), replaced whole by a change that holds points.
template <class R>
struct Gradient
{
    ColourGradient R::*member;
};

// The time flag and the cycle value, in that order; both follow a set cycle value.
template <class R>
struct Cycle
{
    bool R::*timeFlag;
    uint32_t R::*cycleValue;
};

// Start and end, in that order; a change of one end never leaves the start after the end.
template <class R>
struct Range
{
    int32_t R::*start;
    int32_t R::*end;
};

// A sub-record framed by its tag, read and written by its own read and write and merged by
// the given rule.
template <class R, class T>
struct Framed
{
    T R::*member;
    int32_t tag;
    void (*merge)(T& target, const T& change);
};

// Fields in a row, as one: for gates that cover several fields.
template <class... Fields>
struct Group
{
    std::tuple<Fields...> fields;
};

// Fields stored from a version on; for older streams older(record, in, context) reads
// what they held instead or sets the values the fields take, otherwise(value) gives the
// one field its value, and LeaveAlone keeps what the record holds.
template <class Field, class Older>
struct Since
{
    uint16_t version;
    Field field;
    Older older;
};

// The value that older streams of a Since give its field.
template <class T>
struct Otherwise
{
    T value;
};

// The same field merged by a rule of the record's own: merge(target, change).
template <class Field, class Merge>
struct MergedBy
{
    Field field;
    Merge merge;
};

// A field of its own: read(record, in, context), write(record, out), merge(target, change).
template <class Read, class Write, class Merge>
struct Custom
{
    Read read;
    Write write;
    Merge merge;
};

// A step of the reader at its place in the list: fix(record, context) after the fields
// before it are read. Writes and merges pass it by.
template <class Fix>
struct AfterRead
{
    Fix fix;
};

// What older streams of a Since lack and leave alone.
struct LeaveAlone
{
    template <class R>
    constexpr void operator()(R&, InStream&, const ParameterReadContext&) const
    {
    }
};

template <class R, class T>
constexpr Scalar<R, T> scalar(T R::*member, std::type_identity_t<T> marker)
{
    return {member, marker};
}
template <class Wire, class R, class T>
constexpr Scalar<R, T, Wire> scalarAs(T R::*member, std::type_identity_t<T> marker)
{
    return {member, marker};
}
template <class R, class T, std::size_t N>
constexpr Scalars<R, T, N> scalars(std::array<T, N> R::*member, std::type_identity_t<T> marker)
{
    return {member, marker};
}
template <class R, class T>
constexpr Plain<R, T> plain(T R::*member)
{
    return {member};
}
template <class R>
constexpr Flag<R> flag(uint8_t R::*member)
{
    return {member};
}
template <class R>
constexpr Colour<R> colour(RGBData R::*member, std::size_t paletteEntry)
{
    return {member, paletteEntry};
}
template <class R>
constexpr ColourList<R> colourList(std::vector<RGBData> R::*member)
{
    return {member};
}
template <class R>
constexpr Gradient<R> gradient(ColourGradient R::*member)
{
    return {member};
}
template <class R>
constexpr Cycle<R> cycle(bool R::*timeFlag, uint32_t R::*cycleValue)
{
    return {timeFlag, cycleValue};
}
template <class R>
constexpr Range<R> range(int32_t R::*start, int32_t R::*end)
{
    return {start, end};
}
template <class R, class T>
constexpr Framed<R, T> framed(T R::*member, int32_t tag, void (*merge)(std::type_identity_t<T>&, const std::type_identity_t<T>&))
{
    return {member, tag, merge};
}
template <class... Fields>
constexpr Group<Fields...> group(Fields... fields)
{
    return {std::tuple<Fields...>(fields...)};
}
template <class Field, class Older = LeaveAlone>
constexpr Since<Field, Older> since(uint16_t version, Field field, Older older = {})
{
    return {version, field, older};
}
template <class T>
constexpr Otherwise<T> otherwise(T value)
{
    return {value};
}
template <class Field, class Merge>
constexpr MergedBy<Field, Merge> mergedBy(Field field, Merge merge)
{
    return {field, merge};
}
template <class Read, class Write, class Merge>
constexpr Custom<Read, Write, Merge> custom(Read read, Write write, Merge merge)
{
    return {read, write, merge};
}
template <class Fix>
constexpr AfterRead<Fix> afterRead(Fix fix)
{
    return {fix};
}

template <class T>
struct IsArray : std::false_type
{
};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type
{
};

template <class T>
struct IsOtherwise : std::false_type
{
};
template <class T>
struct IsOtherwise<Otherwise<T>> : std::true_type
{
};

// Reading.

template <class R, class T, class Wire>
void readField(const Scalar<R, T, Wire>& f, R& r, InStream& in, const ParameterReadContext&)
{
    if constexpr (std::is_same_v<T, Wire>) {
        in >> r.*f.member;
    } else {
        Wire value{};
        in >> value;
        r.*f.member = T(value);
    }
}
template <class R, class T, std::size_t N>
void readField(const Scalars<R, T, N>& f, R& r, InStream& in, const ParameterReadContext&)
{
    for (T& value : r.*f.member)
        in >> value;
}
template <class R, class T>
void readField(const Plain<R, T>& f, R& r, InStream& in, const ParameterReadContext&)
{
    if constexpr (IsArray<T>::value)
        for (auto& value : r.*f.member)
            in >> value;
    else
        in >> r.*f.member;
}
template <class R>
void readField(const Flag<R>& f, R& r, InStream& in, const ParameterReadContext&)
{
    readFlag(in, r.*f.member);
}
template <class R>
void readField(const Colour<R>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    context.readColour(in, r.*f.member, f.paletteEntry);
}
template <class R>
void readField(const ColourList<R>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    context.readColourList(in, r.*f.member);
}
template <class R>
void readField(const Gradient<R>& f, R& r, InStream& in, const ParameterReadContext&)
{
    readGradient(in, r.*f.member);
}
template <class R>
void readField(const Cycle<R>& f, R& r, InStream& in, const ParameterReadContext&)
{
    in >> r.*f.timeFlag >> r.*f.cycleValue;
}
template <class R>
void readField(const Range<R>& f, R& r, InStream& in, const ParameterReadContext&)
{
    in >> r.*f.start >> r.*f.end;
}
template <class R, class T>
void readField(const Framed<R, T>& f, R& r, InStream& in, const ParameterReadContext&)
{
    in.openTag(f.tag);
    (r.*f.member).read(in);
    in.closeTag(f.tag);
}
template <class R, class... Fields>
void readField(const Group<Fields...>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    std::apply([&](const auto&... field) { (readField(field, r, in, context), ...); }, f.fields);
}
template <class R, class Field, class Older>
void readField(const Since<Field, Older>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    if (context.version >= f.version)
        readField(f.field, r, in, context);
    else if constexpr (IsOtherwise<Older>::value)
        r.*f.field.member = std::remove_reference_t<decltype(r.*f.field.member)>(f.older.value);
    else
        f.older(r, in, context);
}
template <class R, class Field, class Merge>
void readField(const MergedBy<Field, Merge>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    readField(f.field, r, in, context);
}
template <class R, class Read, class Write, class Merge>
void readField(const Custom<Read, Write, Merge>& f, R& r, InStream& in, const ParameterReadContext& context)
{
    f.read(r, in, context);
}
template <class R, class Fix>
void readField(const AfterRead<Fix>& f, R& r, InStream&, const ParameterReadContext& context)
{
    f.fix(r, context);
}

// Writing: every field, at the current version.

template <class R, class T, class Wire>
void writeField(const Scalar<R, T, Wire>& f, const R& r, OutStream& out)
{
    out << Wire(r.*f.member);
}
template <class R, class T, std::size_t N>
void writeField(const Scalars<R, T, N>& f, const R& r, OutStream& out)
{
    for (const T value : r.*f.member)
        out << value;
}
template <class R, class T>
void writeField(const Plain<R, T>& f, const R& r, OutStream& out)
{
    if constexpr (IsArray<T>::value)
        for (const auto value : r.*f.member)
            out << value;
    else
        out << r.*f.member;
}
template <class R>
void writeField(const Flag<R>& f, const R& r, OutStream& out)
{
    writeFlag(out, r.*f.member);
}
template <class R>
void writeField(const Colour<R>& f, const R& r, OutStream& out)
{
    out << r.*f.member;
}
template <class R>
void writeField(const ColourList<R>& f, const R& r, OutStream& out)
{
    writeColourList(out, r.*f.member);
}
template <class R>
void writeField(const Gradient<R>& f, const R& r, OutStream& out)
{
    writeGradient(out, r.*f.member);
}
template <class R>
void writeField(const Cycle<R>& f, const R& r, OutStream& out)
{
    out << r.*f.timeFlag << r.*f.cycleValue;
}
template <class R>
void writeField(const Range<R>& f, const R& r, OutStream& out)
{
    out << r.*f.start << r.*f.end;
}
template <class R, class T>
void writeField(const Framed<R, T>& f, const R& r, OutStream& out)
{
    out.openTag(f.tag, true);
    (r.*f.member).write(out);
    out.closeTag(f.tag);
}
template <class R, class... Fields>
void writeField(const Group<Fields...>& f, const R& r, OutStream& out)
{
    std::apply([&](const auto&... field) { (writeField(field, r, out), ...); }, f.fields);
}
template <class R, class Field, class Older>
void writeField(const Since<Field, Older>& f, const R& r, OutStream& out)
{
    writeField(f.field, r, out);
}
template <class R, class Field, class Merge>
void writeField(const MergedBy<Field, Merge>& f, const R& r, OutStream& out)
{
    writeField(f.field, r, out);
}
template <class R, class Read, class Write, class Merge>
void writeField(const Custom<Read, Write, Merge>& f, const R& r, OutStream& out)
{
    f.write(r, out);
}
template <class R, class Fix>
void writeField(const AfterRead<Fix>&, const R&, OutStream&)
{
}

// Merging a change record.

template <class R, class T, class Wire>
void mergeField(const Scalar<R, T, Wire>& f, R& target, const R& change)
{
    mergeScalar(target.*f.member, change.*f.member, f.marker);
}
template <class R, class T, std::size_t N>
void mergeField(const Scalars<R, T, N>& f, R& target, const R& change)
{
    for (std::size_t i = 0; i < N; ++i)
        mergeScalar((target.*f.member)[i], (change.*f.member)[i], f.marker);
}
template <class R, class T>
void mergeField(const Plain<R, T>&, R&, const R&)
{
}
template <class R>
void mergeField(const Flag<R>& f, R& target, const R& change)
{
    mergeScalar(target.*f.member, change.*f.member, ParameterMarker::FLAG);
}
template <class R>
void mergeField(const Colour<R>& f, R& target, const R& change)
{
    mergeColour(target.*f.member, change.*f.member);
}
template <class R>
void mergeField(const ColourList<R>& f, R& target, const R& change)
{
    ParameterValue::copyRgbList(target.*f.member, change.*f.member);
}
template <class R>
void mergeField(const Gradient<R>& f, R& target, const R& change)
{
    mergeGradient(target.*f.member, change.*f.member);
}
template <class R>
void mergeField(const Cycle<R>& f, R& target, const R& change)
{
    mergeCycle(target.*f.timeFlag, target.*f.cycleValue, change.*f.timeFlag, change.*f.cycleValue);
}
template <class R>
void mergeField(const Range<R>& f, R& target, const R& change)
{
    mergeRange(target.*f.start, target.*f.end, change.*f.start, change.*f.end);
}
template <class R, class T>
void mergeField(const Framed<R, T>& f, R& target, const R& change)
{
    f.merge(target.*f.member, change.*f.member);
}
template <class R, class... Fields>
void mergeField(const Group<Fields...>& f, R& target, const R& change)
{
    std::apply([&](const auto&... field) { (mergeField(field, target, change), ...); }, f.fields);
}
template <class R, class Field, class Older>
void mergeField(const Since<Field, Older>& f, R& target, const R& change)
{
    mergeField(f.field, target, change);
}
template <class R, class Field, class Merge>
void mergeField(const MergedBy<Field, Merge>& f, R& target, const R& change)
{
    f.merge(target, change);
}
template <class R, class Read, class Write, class Merge>
void mergeField(const Custom<Read, Write, Merge>& f, R& target, const R& change)
{
    f.merge(target, change);
}
template <class R, class Fix>
void mergeField(const AfterRead<Fix>&, R&, const R&)
{
}

// The walks.

template <class R, class Layout>
void readRecord(R& record, InStream& in, const ParameterReadContext& context, const Layout& layout)
{
    std::apply([&](const auto&... field) { (readField(field, record, in, context), ...); }, layout);
}

template <class R, class Layout>
void writeRecord(const R& record, OutStream& out, const Layout& layout)
{
    std::apply([&](const auto&... field) { (writeField(field, record, out), ...); }, layout);
}

template <class R, class Layout>
void mergeRecord(R& target, const R& change, const Layout& layout)
{
    std::apply([&](const auto&... field) { (mergeField(field, target, change), ...); }, layout);
}

} // namespace RecordFields

// A record's mergeFrom, read and write as the walks of its layout, layout(const Record*)
// in the namespace Layouts.
#define PARAMETER_RECORD_MERGE(Layouts, Record)                                                                        \
    void Record::mergeFrom(const Record& change)                                                                       \
    {                                                                                                                  \
        RecordFields::mergeRecord(*this, change, Layouts::layout(this));                                               \
    }
#define PARAMETER_RECORD_READ(Layouts, Record)                                                                         \
    void Record::read(InStream& in, const ParameterReadContext& context)                                               \
    {                                                                                                                  \
        RecordFields::readRecord(*this, in, context, Layouts::layout(this));                                           \
    }
#define PARAMETER_RECORD_WRITE(Layouts, Record)                                                                        \
    void Record::write(OutStream& out) const                                                                           \
    {                                                                                                                  \
        RecordFields::writeRecord(*this, out, Layouts::layout(this));                                                  \
    }
#define PARAMETER_RECORD_WALKS(Layouts, Record)                                                                        \
    PARAMETER_RECORD_MERGE(Layouts, Record)                                                                            \
    PARAMETER_RECORD_READ(Layouts, Record)                                                                             \
    PARAMETER_RECORD_WRITE(Layouts, Record)
