#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/rgb_data.h"
#include "presets/parameter_record_support.h"
#include "presets/parameter_value.h"
#include "programming/colour_gradient.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// The payload records list their fields once, in stream order: a record's layout is a
// tuple of field descriptors, each naming its members and its sort, and each sort says in
// one place how it is read, written and merged from a change record. A version gate is a
// descriptor around the fields it gates. readRecord, writeRecord and mergeRecord walk that
// one list, so a field's place, stream type and unset marker are stated once. Conversions
// that are more than a gate (values derived from older forms, fix-ups after reading) are
// steps of the list at the place where the reader runs them.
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

template <class T>
struct IsArray : std::false_type
{
};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type
{
};

// A value as the stream holds it; an array element after element.
template <class T>
void readValue(InStream& in, T& value)
{
    if constexpr (IsArray<T>::value) {
        for (auto& element : value)
            in >> element;
    } else {
        in >> value;
    }
}
template <class T>
void writeValue(OutStream& out, const T& value)
{
    if constexpr (IsArray<T>::value) {
        for (const auto& element : value)
            out << element;
    } else {
        out << value;
    }
}

// A number (or an array of numbers) streamed as Wire (its own type unless given); a change
// sets each number unless it holds the marker.
template <class R, class T, class Wire = T, class Marker = T>
struct Scalar
{
    T R::*member;
    Marker marker;

    void read(R& r, InStream& in, const ParameterReadContext&) const
    {
        if constexpr (std::is_same_v<T, Wire>) {
            readValue(in, r.*member);
        } else {
            Wire value{};
            in >> value;
            r.*member = T(value);
        }
    }
    void write(const R& r, OutStream& out) const
    {
        if constexpr (std::is_same_v<T, Wire>)
            writeValue(out, r.*member);
        else
            out << Wire(r.*member);
    }
    void merge(R& target, const R& change) const
    {
        if constexpr (IsArray<T>::value) {
            for (std::size_t i = 0; i < (target.*member).size(); ++i)
                mergeScalar((target.*member)[i], (change.*member)[i], marker);
        } else {
            mergeScalar(target.*member, change.*member, marker);
        }
    }
};

// A value streamed as it is and never merged field by field: records that merge as a
// whole, or fields whose merge is a rule of the record's own (see MergedBy).
template <class R, class T>
struct Plain
{
    T R::*member;

    void read(R& r, InStream& in, const ParameterReadContext&) const { readValue(in, r.*member); }
    void write(const R& r, OutStream& out) const { writeValue(out, r.*member); }
    void merge(R&, const R&) const {}
};

// A bool kept in a byte so that a change can leave it at ParameterMarker::FLAG; streamed
// as a bool.
template <class R>
struct Flag
{
    uint8_t R::*member;

    void read(R& r, InStream& in, const ParameterReadContext&) const { readFlag(in, r.*member); }
    void write(const R& r, OutStream& out) const { writeFlag(out, r.*member); }
    void merge(R& target, const R& change) const
    {
        mergeScalar(target.*member, change.*member, ParameterMarker::FLAG);
    }
};

// A colour merged by its set flags; streams before 351 take it from the palette entry.
template <class R>
struct Colour
{
    RGBData R::*member;
    std::size_t paletteEntry;

    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        context.readColour(in, r.*member, paletteEntry);
    }
    void write(const R& r, OutStream& out) const { out << r.*member; }
    void merge(R& target, const R& change) const { mergeColour(target.*member, change.*member); }
};

// A colour list (tag 6), the whole palette in streams before 351; merged entry by entry.
template <class R>
struct ColourList
{
    std::vector<RGBData> R::*member;

    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        context.readColourList(in, r.*member);
    }
    void write(const R& r, OutStream& out) const { writeColourList(out, r.*member); }
    void merge(R& target, const R& change) const { ParameterValue::copyRgbList(target.*member, change.*member); }
};

// A gradient (tag 185), replaced whole by a change that holds points.
template <class R>
struct Gradient
{
    ColourGradient R::*member;

    void read(R& r, InStream& in, const ParameterReadContext&) const { readGradient(in, r.*member); }
    void write(const R& r, OutStream& out) const { writeGradient(out, r.*member); }
    void merge(R& target, const R& change) const { mergeGradient(target.*member, change.*member); }
};

// The time flag and the cycle value, in that order; both follow a set cycle value.
template <class R>
struct Cycle
{
    bool R::*timeFlag;
    uint32_t R::*cycleValue;

    void read(R& r, InStream& in, const ParameterReadContext&) const { in >> r.*timeFlag >> r.*cycleValue; }
    void write(const R& r, OutStream& out) const { out << r.*timeFlag << r.*cycleValue; }
    void merge(R& target, const R& change) const
    {
        mergeCycle(target.*timeFlag, target.*cycleValue, change.*timeFlag, change.*cycleValue);
    }
};

// Start and end, in that order; a change of one end never leaves the start after the end.
template <class R>
struct Range
{
    int32_t R::*start;
    int32_t R::*end;

    void read(R& r, InStream& in, const ParameterReadContext&) const { in >> r.*start >> r.*end; }
    void write(const R& r, OutStream& out) const { out << r.*start << r.*end; }
    void merge(R& target, const R& change) const
    {
        mergeRange(target.*start, target.*end, change.*start, change.*end);
    }
};

// A sub-record framed by its tag, read and written by its own read and write and merged by
// the given rule.
template <class R, class T>
struct Framed
{
    T R::*member;
    int32_t tag;
    void (*mergeRule)(T& target, const T& change);

    void read(R& r, InStream& in, const ParameterReadContext&) const
    {
        in.openTag(tag);
        (r.*member).read(in);
        in.closeTag(tag);
    }
    void write(const R& r, OutStream& out) const
    {
        out.openTag(tag, true);
        (r.*member).write(out);
        out.closeTag(tag);
    }
    void merge(R& target, const R& change) const { mergeRule(target.*member, change.*member); }
};

// Fields in a row, as one: for gates that cover several fields.
template <class... Fields>
struct Group
{
    std::tuple<Fields...> fields;

    template <class R>
    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        std::apply([&](const auto&... field) { (field.read(r, in, context), ...); }, fields);
    }
    template <class R>
    void write(const R& r, OutStream& out) const
    {
        std::apply([&](const auto&... field) { (field.write(r, out), ...); }, fields);
    }
    template <class R>
    void merge(R& target, const R& change) const
    {
        std::apply([&](const auto&... field) { (field.merge(target, change), ...); }, fields);
    }
};

// What older streams of a Since lack and leave alone.
struct LeaveAlone
{
    template <class R>
    void operator()(R&, InStream&, const ParameterReadContext&) const
    {
    }
};

// The value that older streams of a Since give its one field.
template <class T>
struct Otherwise
{
    T value;
};

// Fields stored from a version on. For older streams older(record, in, context) reads what
// they held instead or sets the values the fields take; Otherwise gives the one field its
// value, LeaveAlone keeps what the record holds.
template <class Field, class Older>
struct Since
{
    uint16_t version;
    Field field;
    Older older;

    template <class R>
    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        if (context.version >= version)
            field.read(r, in, context);
        else if constexpr (requires { older.value; })
            r.*field.member = std::remove_reference_t<decltype(r.*field.member)>(older.value);
        else
            older(r, in, context);
    }
    template <class R>
    void write(const R& r, OutStream& out) const
    {
        field.write(r, out);
    }
    template <class R>
    void merge(R& target, const R& change) const
    {
        field.merge(target, change);
    }
};

// A field merged by a rule of the record's own: rule(target, change).
template <class Field, class Rule>
struct MergedBy
{
    Field field;
    Rule rule;

    template <class R>
    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        field.read(r, in, context);
    }
    template <class R>
    void write(const R& r, OutStream& out) const
    {
        field.write(r, out);
    }
    template <class R>
    void merge(R& target, const R& change) const
    {
        rule(target, change);
    }
};

// A field of its own: reader(record, in, context), writer(record, out), rule(target, change).
template <class Reader, class Writer, class Rule>
struct Custom
{
    Reader reader;
    Writer writer;
    Rule rule;

    template <class R>
    void read(R& r, InStream& in, const ParameterReadContext& context) const
    {
        reader(r, in, context);
    }
    template <class R>
    void write(const R& r, OutStream& out) const
    {
        writer(r, out);
    }
    template <class R>
    void merge(R& target, const R& change) const
    {
        rule(target, change);
    }
};

// A step of the reader at its place in the list: fix(record, context) after the fields
// before it are read. Writes and merges pass it by.
template <class Fix>
struct AfterRead
{
    Fix fix;

    template <class R>
    void read(R& r, InStream&, const ParameterReadContext& context) const
    {
        fix(r, context);
    }
    template <class R>
    void write(const R&, OutStream&) const
    {
    }
    template <class R>
    void merge(R&, const R&) const
    {
    }
};

template <class R, class T>
constexpr Scalar<R, T> scalar(T R::*member, std::type_identity_t<T> marker)
{
    return {member, marker};
}
template <class R, class T, std::size_t N>
constexpr Scalar<R, std::array<T, N>, std::array<T, N>, T> scalar(std::array<T, N> R::*member,
                                                                   std::type_identity_t<T> marker)
{
    return {member, marker};
}
template <class Wire, class R, class T>
constexpr Scalar<R, T, Wire> scalarAs(T R::*member, std::type_identity_t<T> marker)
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
constexpr Framed<R, T> framed(T R::*member, int32_t tag,
                              void (*rule)(std::type_identity_t<T>&, const std::type_identity_t<T>&))
{
    return {member, tag, rule};
}
template <class... Fields>
constexpr Group<Fields...> group(Fields... fields)
{
    return {std::tuple<Fields...>(fields...)};
}
template <class T>
constexpr Otherwise<T> otherwise(T value)
{
    return {value};
}
template <class Field, class Older = LeaveAlone>
constexpr Since<Field, Older> since(uint16_t version, Field field, Older older = {})
{
    return {version, field, older};
}
template <class Field, class Rule>
constexpr MergedBy<Field, Rule> mergedBy(Field field, Rule rule)
{
    return {field, rule};
}
template <class Reader, class Writer, class Rule>
constexpr Custom<Reader, Writer, Rule> custom(Reader reader, Writer writer, Rule rule)
{
    return {reader, writer, rule};
}
template <class Fix>
constexpr AfterRead<Fix> afterRead(Fix fix)
{
    return {fix};
}

// Shared steps.

// Streams up to 57 (and 62) timed a back-and-forth sequence (mode 2) by one way through
// its n colours; it now takes 2n - 2 steps. Without colours there is nothing to rescale.
template <class R>
void rescaleOneWayCycle(R& r, const ParameterReadContext& context)
{
    const uint32_t n = uint32_t(r.colours.size());
    const bool countsOneWay = context.version <= 57 || context.version == 62;
    if (countsOneWay && r.mode == 2 && r.timeFlag && n > 0)
        r.cycleValue = (n > 1 ? 2 * n - 2 : 1) * r.cycleValue / n;
}

// The walks.

template <class R, class Layout>
void readRecord(R& record, InStream& in, const ParameterReadContext& context, const Layout& layout)
{
    std::apply([&](const auto&... field) { (field.read(record, in, context), ...); }, layout);
}

template <class R, class Layout>
void writeRecord(const R& record, OutStream& out, const Layout& layout)
{
    std::apply([&](const auto&... field) { (field.write(record, out), ...); }, layout);
}

template <class R, class Layout>
void mergeRecord(R& target, const R& change, const Layout& layout)
{
    std::apply([&](const auto&... field) { (field.merge(target, change), ...); }, layout);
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
