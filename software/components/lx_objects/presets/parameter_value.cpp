/*
 * Keeps a tagged payload whose kind number selects a table of operations, and passes construction,
 * copying, comparison, merging and streaming through that table. The payload bytes may hold an
 * owning pointer, so kind and payload have to change together; setKind does this for assignment,
 * reset and reading. A kind without a table has no payload work to do, which is why each lookup is
 * tested for null before use. Reading picks the kind first, then lets that kind's record consume
 * the rest.
 */
#include "presets/parameter_value.h"

#include <QtCore/QVariant>

#include "presets/parameter_record_support.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

// The envelope's version gates and the conversion of the legacy kind.
namespace ParameterValueStream {

// The FROM bounds are inclusive and the BEFORE bound exclusive: version 350 carries a palette, 351
// neither palette nor template number, 352 the template number.
constexpr uint16_t KIND_IN_STREAM_FROM = 100;
constexpr uint16_t PALETTE_IN_STREAM_FROM = 100;
constexpr uint16_t PALETTE_IN_STREAM_BEFORE = 351;
constexpr uint16_t TEMPLATE_NUMBER_IN_STREAM_FROM = 352;

} // namespace ParameterValueStream

const ParameterKindOps* ParameterValue::kindOps(int32_t kind)
{
    // Records of further kinds add their lookup here.
    if (kind >= FIRST_STRUCTURED_KIND && kind <= LAST_STRUCTURED_KIND)
        return structuredParameterRecordOps(kind);
    return simpleParameterRecordOps(kind);
}

ParameterValue::ParameterValue(ParameterValue&& other) noexcept
    : templateNumber(other.templateNumber), m_payload(other.m_payload), m_kind(other.m_kind)
{
    // The bytes were copied as they are, so both values may now refer to one record; clearing the
    // source keeps its destructor from deleting it.
    other.m_payload = ParameterPayload();
    other.m_kind = NO_KIND;
    other.templateNumber = NO_TEMPLATE;
}

ParameterValue& ParameterValue::operator=(ParameterValue&& other) noexcept
{
    if (this != &other) {
        // Frees the record held so far, which the copied bytes would otherwise overwrite and leak.
        reset();
        templateNumber = other.templateNumber;
        m_payload = other.m_payload;
        m_kind = other.m_kind;
        other.m_payload = ParameterPayload();
        other.m_kind = NO_KIND;
        other.templateNumber = NO_TEMPLATE;
    }
    return *this;
}

void ParameterValue::setKind(int32_t kind)
{
    if (kind == m_kind)
        return;
    // The old table must be looked up before m_kind changes, since only it knows how to free this
    // payload.
    if (const ParameterKindOps* old = kindOps(m_kind))
        old->destroy(m_payload);
    m_payload = ParameterPayload();
    m_kind = kind;
    templateNumber = NO_TEMPLATE;
    if (const ParameterKindOps* ops = kindOps(kind))
        ops->construct(m_payload);
}

void ParameterValue::assign(const ParameterValue& other)
{
    if (this == &other)
        return;
    setKind(other.m_kind);
    // Has to follow setKind, which clears the template number whenever the kind changes.
    templateNumber = other.templateNumber;
    if (const ParameterKindOps* ops = kindOps(m_kind))
        ops->copy(m_payload, other.m_payload);
}

bool ParameterValue::equals(const ParameterValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    const ParameterKindOps* ops = kindOps(m_kind);
    return ops && ops->equals(m_payload, other.m_payload);
}

void ParameterValue::assignFrom(const ParameterValue& change)
{
    // The template number is taken over even when the kinds differ and the payload stays
    // untouched.
    if (change.templateNumber != NO_TEMPLATE)
        templateNumber = change.templateNumber;
    if (change.m_kind != m_kind)
        return;
    if (const ParameterKindOps* ops = kindOps(m_kind))
        ops->merge(m_payload, change.m_payload);
}

bool ParameterValue::fragmentFieldsDiffer(const ParameterValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    const ParameterKindOps* ops = kindOps(m_kind);
    return ops && ops->fragmentFieldsDiffer(m_payload, other.m_payload);
}

void ParameterValue::write(OutStream& out) const
{
    out << uint32_t(m_kind) << templateNumber;
    if (const ParameterKindOps* ops = kindOps(m_kind))
        ops->write(m_payload, out);
}

void ParameterValue::read(InStream& in)
{
    using namespace ParameterValueStream;
    const uint16_t version = in.version();
    if (version >= KIND_IN_STREAM_FROM) {
        uint32_t kind = 0;
        in >> kind;
        // NO_KIND is written as 0xffffffff and becomes -1 again here.
        setKind(int32_t(kind));
    }
    if (version >= PALETTE_IN_STREAM_FROM && version < PALETTE_IN_STREAM_BEFORE) {
        std::vector<RGBData> palette;
        readStreamedColourList(in, palette);
        // Left on the stream because the record readers receive their palette from this context
        // value.
        in.setContextValue(LEGACY_PALETTE_CONTEXT, QVariant::fromValue(palette));
    }
    if (version >= TEMPLATE_NUMBER_IN_STREAM_FROM)
        in >> templateNumber;

    if (const ParameterKindOps* ops = kindOps(m_kind)) {
        std::vector<RGBData> palette;
        if (version < ParameterReadContext::COLOURS_IN_STREAM_FROM)
            palette = in.contextValue(LEGACY_PALETTE_CONTEXT).value<std::vector<RGBData>>();
        ops->read(m_payload, in, ParameterReadContext(version, m_kind, std::move(palette)));
    }

    // Kind 0 has no operations, so no payload was read for it. The kind must change first, or
    // record() would return null.
    if (m_kind == LEGACY_KIND) {
        setKind(SingleColourParameters::KIND);
        *record<SingleColourParameters>() = SingleColourParameters::legacyDefaults();
    }
}

void ParameterValue::copyRgbList(std::vector<RGBData>& target, const std::vector<RGBData>& change)
{
    if (change.empty())
        return;
    // Taken before the resize: with 3 old and 5 new colours, entries 0-2 merge and 3-4 are copied;
    // with 5 old and 2 new, the last three are dropped.
    const std::size_t kept = std::min(target.size(), change.size());
    target.resize(change.size(), RGBData());
    for (std::size_t i = 0; i < kept; ++i)
        mergeColour(target[i], change[i]);
    for (std::size_t i = kept; i < change.size(); ++i)
        target[i] = change[i];
}
