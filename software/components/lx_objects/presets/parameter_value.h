#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "core/rgb_data.h"

class InStream;
class OutStream;
class ParameterReadContext;

// The storage of a parameter value's payload: a pointer to the kind's record, or for the
// few kinds whose record is a handful of bytes the record itself.
struct ParameterPayload
{
    alignas(void*) unsigned char bytes[sizeof(void*)] = {};
};

// What a value does with its payload, per kind. Built from a record type by
// parameterKindOps<Record>().
struct ParameterKindOps
{
    void (*construct)(ParameterPayload& payload);
    void (*destroy)(ParameterPayload& payload);
    // The target holds a payload of the same kind.
    void (*copy)(ParameterPayload& target, const ParameterPayload& source);
    bool (*equals)(const ParameterPayload& a, const ParameterPayload& b);
    void (*merge)(ParameterPayload& target, const ParameterPayload& change);
    void (*read)(ParameterPayload& payload, InStream& in, const ParameterReadContext& context);
    void (*write)(const ParameterPayload& payload, OutStream& out);
    bool (*fragmentFieldsDiffer)(const ParameterPayload& a, const ParameterPayload& b);
};

// The parameters of one instance of an effect preset template: the template's number in
// the preset library, the parameter layout (kind) and the kind's record (payload), which
// the value owns. Timeline elements hold one each.
//
// A value is also a change record: an edit of some parameters of many elements builds a
// value of the same kind whose untouched fields hold their unset markers, and merges it
// into each element's value with assignFrom.
class ParameterValue
{
public:
    static constexpr uint16_t NO_TEMPLATE = 0xffff;
    static constexpr int32_t NO_KIND = -1;
    // The legacy kind of old streams, converted on read.
    static constexpr int32_t LEGACY_KIND = 0;
    // The runs of kind numbers: the first layouts, the structured (preset) layouts and
    // the DALI elements. Each record names its own kind in the run.
    static constexpr int32_t FIRST_LAYOUT_KIND = 1;
    static constexpr int32_t LAST_LAYOUT_KIND = 15;
    static constexpr int32_t FIRST_STRUCTURED_KIND = 200;
    static constexpr int32_t LAST_STRUCTURED_KIND = 219;
    static constexpr int32_t FIRST_DALI_KIND = 300;
    static constexpr int32_t LAST_DALI_KIND = 303;
    // Streams before 351 keep the colours of a value in a palette read ahead of it; it
    // travels to the payload readers as this context value of the stream.
    static constexpr int LEGACY_PALETTE_CONTEXT = 0x10000;

    ParameterValue() = default;
    ParameterValue(const ParameterValue& other) { assign(other); }
    ParameterValue(ParameterValue&& other) noexcept;
    ParameterValue& operator=(const ParameterValue& other)
    {
        assign(other);
        return *this;
    }
    ParameterValue& operator=(ParameterValue&& other) noexcept;
    ~ParameterValue() { reset(); }

    int32_t kind() const { return m_kind; }
    // Frees the old payload and makes a fresh one with the new kind's defaults; the
    // template number becomes NO_TEMPLATE. The same kind again changes nothing.
    void setKind(int32_t kind);
    void reset() { setKind(NO_KIND); }

    void assign(const ParameterValue& other);
    // Same kind and equal payloads; the template number is not compared. Kinds without a
    // payload rule never compare equal.
    bool equals(const ParameterValue& other) const;
    // Merges a change record of the same kind (the caller checks the kind).
    void assignFrom(const ParameterValue& change);
    // Whether two values of one kind differ in the fields that decide the frames rendered
    // for them.
    bool fragmentFieldsDiffer(const ParameterValue& other) const;

    void read(InStream& in);
    void write(OutStream& out) const;

    // Merges a change's colour list: an empty change keeps the list; otherwise the list
    // takes the change's length, its old entries merged colour by colour and new ones
    // copied.
    static void copyRgbList(std::vector<RGBData>& target, const std::vector<RGBData>& change);

    // The payload as the given record type, or null when the value holds another kind.
    template <class Record>
    Record* record()
    {
        return Record::isKind(m_kind) ? recordIn<Record>(m_payload) : nullptr;
    }
    template <class Record>
    const Record* record() const
    {
        return Record::isKind(m_kind) ? recordIn<Record>(m_payload) : nullptr;
    }

    // The operations of a kind; null for kind -1, the legacy kind 0 and unknown kinds.
    static const ParameterKindOps* kindOps(int32_t kind);

    // Records that fit in the payload's bytes are kept there.
    template <class Record>
    static constexpr bool isInline()
    {
        return Record::INLINE;
    }
    template <class Record>
    static Record* recordIn(ParameterPayload& payload)
    {
        if constexpr (isInline<Record>()) {
            return std::launder(reinterpret_cast<Record*>(payload.bytes));
        } else {
            Record* pointer = nullptr;
            std::memcpy(&pointer, payload.bytes, sizeof pointer);
            return pointer;
        }
    }
    template <class Record>
    static const Record* recordIn(const ParameterPayload& payload)
    {
        return recordIn<Record>(const_cast<ParameterPayload&>(payload));
    }

    uint16_t templateNumber = NO_TEMPLATE;

private:
    ParameterPayload m_payload;
    int32_t m_kind = NO_KIND;
};

// The operations of a kind, from its record type. A record provides isKind, INLINE,
// equality, mergeFrom (change), read (in, context), write (out) and, where frames depend
// on some of its fields, fragmentFieldsDiffer.
template <class Record>
const ParameterKindOps* parameterKindOps()
{
    if constexpr (Record::INLINE) {
        static_assert(sizeof(Record) <= sizeof(ParameterPayload) && alignof(Record) <= alignof(ParameterPayload)
                          && std::is_trivially_copyable_v<Record>,
                      "an inline record fits the payload bytes and is copied as they are");
    }
    static const ParameterKindOps ops = {
        [](ParameterPayload& payload) {
            if constexpr (Record::INLINE) {
                new (payload.bytes) Record();
            } else {
                Record* record = new Record();
                std::memcpy(payload.bytes, &record, sizeof record);
            }
        },
        [](ParameterPayload& payload) {
            if constexpr (!Record::INLINE)
                delete ParameterValue::recordIn<Record>(payload);
            payload = ParameterPayload();
        },
        [](ParameterPayload& target, const ParameterPayload& source) {
            *ParameterValue::recordIn<Record>(target) = *ParameterValue::recordIn<Record>(source);
        },
        [](const ParameterPayload& a, const ParameterPayload& b) {
            return *ParameterValue::recordIn<Record>(a) == *ParameterValue::recordIn<Record>(b);
        },
        [](ParameterPayload& target, const ParameterPayload& change) {
            ParameterValue::recordIn<Record>(target)->mergeFrom(*ParameterValue::recordIn<Record>(change));
        },
        [](ParameterPayload& payload, InStream& in, const ParameterReadContext& context) {
            ParameterValue::recordIn<Record>(payload)->read(in, context);
        },
        [](const ParameterPayload& payload, OutStream& out) { ParameterValue::recordIn<Record>(payload)->write(out); },
        [](const ParameterPayload& a, const ParameterPayload& b) {
            if constexpr (requires(const Record& r) { r.fragmentFieldsDiffer(r); })
                return ParameterValue::recordIn<Record>(a)->fragmentFieldsDiffer(*ParameterValue::recordIn<Record>(b));
            else
                return false;
        },
    };
    return &ops;
}

// The operations of the first record of the list whose isKind holds for the kind; null
// for a kind no record claims. A kind's number thus lives in its record alone.
template <class... Records>
const ParameterKindOps* kindOpsOf(int32_t kind)
{
    const ParameterKindOps* ops = nullptr;
    (void)((Records::isKind(kind) && (ops = parameterKindOps<Records>()) != nullptr) || ...);
    return ops;
}
