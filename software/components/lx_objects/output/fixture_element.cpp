/*
 * Links an element of a fixture to its place in the fixture type and holds the user's replacements
 * for the type's range labels. A label is resolved from the element to its fixture, on to the type
 * and to the type element at m_elementIndex, and then the replacement of the matching slot is put
 * in. Reading accepts older layouts too: labels found in an embedded type element become
 * overrides, and old patch records go to the legacy collector, if the stream has one.
 */
#include "output/fixture_element.h"

#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

namespace fixture_element_detail {

// The wheel functions whose unmoded ranges old streams kept as the element's own labels.
constexpr uint32_t legacyLabelFunctions[] = {11, 13, 15, 19};

} // namespace fixture_element_detail

void FixtureElement::reset()
{
    m_fixtureId = Archive::INVALID_OBJECT;
    m_elementIndex = 0;
    m_rangeLabelOverrides.clear();
}

void FixtureElement::set(Archive::ObjectId fixtureId, uint32_t elementIndex)
{
    m_fixtureId = fixtureId;
    m_elementIndex = elementIndex;
}

// A missing override and one stored as an empty label both come back empty, and rangeLabel treats
// them alike: the type's own label stays.
QString FixtureElement::rangeLabelOverride(uint32_t functionId, uint32_t rangeIndex) const
{
    const auto found = m_rangeLabelOverrides.find({functionId, rangeIndex});
    return found == m_rangeLabelOverrides.end() ? QString() : found->second;
}

std::map<uint32_t, QString> FixtureElement::rangeLabelOverrides(uint32_t functionId) const
{
    std::map<uint32_t, QString> labels;
    // Keys sort by function first, so the entries of one function lie together. With keys (11,0),
    // (11,4) and (13,1), a call for 11 starts at the first and stops on reaching 13.
    for (auto it = m_rangeLabelOverrides.lower_bound({functionId, 0});
         it != m_rangeLabelOverrides.end() && it->first.first == functionId; ++it)
        labels.emplace(it->first.second, it->second);
    return labels;
}

// An empty label is stored, not erased, so rangeLabelOverrides still lists it although it replaces
// nothing.
void FixtureElement::setRangeLabelOverride(uint32_t functionId, uint32_t rangeIndex, const QString& label)
{
    m_rangeLabelOverrides[{functionId, rangeIndex}] = label;
}

QString FixtureElement::rangeLabel(uint32_t functionId, uint32_t rangeIndex, Archive::DatabaseId databaseId) const
{
    const auto fixture = Archive::get<Fixture>(m_fixtureId, databaseId);
    if (!fixture)
        return QString();
    const auto type = Archive::get<FixtureModel>(fixture->fixtureType, databaseId);
    if (!type || m_elementIndex >= type->elements.size())
        return QString();
    return rangeLabel(type->elements[m_elementIndex], functionId, rangeIndex);
}

QString FixtureElement::rangeLabel(const FixtureModelElement& typeElement, uint32_t functionId,
                                   uint32_t rangeIndex) const
{
    const Parameter* parameter = typeElement.parameter(functionId);
    if (!parameter || rangeIndex >= parameter->ranges.size())
        return QString();
    QString label = parameter->ranges[rangeIndex].label();
    // Ranges that are not slots can share a slot's label as their beginning, and then follow its
    // override. If slot "Red" is overridden with "Crimson", a range labelled "Red shake" reads
    // "Crimson shake". The slots are used as positions in parameter->ranges without a further
    // check, so slotRanges must return positions that fit this parameter.
    for (const int slot : typeElement.slotRanges(functionId, false)) {
        const QString slotLabel = parameter->ranges[size_t(slot)].label();
        // An unlabelled slot is a prefix of every label; it stands only for itself.
        const bool matches = slotLabel.isEmpty() ? label.isEmpty() : label.startsWith(slotLabel);
        if (!matches)
            continue;
        const QString replacement = rangeLabelOverride(functionId, uint32_t(slot));
        if (!replacement.isEmpty())
            label.replace(0, slotLabel.size(), replacement);
        // The first matching slot decides, even when it has no override; later slots are not
        // tried.
        break;
    }
    return label;
}

void FixtureElement::write(OutStream& out) const
{
    out << quint32(m_fixtureId) << quint16(m_elementIndex) << m_rangeLabelOverrides;
}

void FixtureElement::read(InStream& in)
{
    reset();
    const uint16_t version = in.version();
    const Archive::ObjectId objectId = objectIdBeingRead(in);

    quint32 fixture = 0;
    in >> fixture;
    m_fixtureId = fixture;

    if (version >= 62) {
        quint16 index = 0;
        in >> index >> m_rangeLabelOverrides;
        m_elementIndex = index;
    } else {
        // The embedded element has to be consumed before the patch records, which follow it in
        // streams before 62; streams from 62 to 361 have them after the overrides.
        readEmbeddedTypeElement(in, objectId);
    }

    if (version < 362)
        readLegacyPatch(in, objectId);
}

void FixtureElement::readEmbeddedTypeElement(InStream& in, Archive::ObjectId objectId)
{
    FixtureModelElement embedded;
    Archive::readFramed(in, embedded);
    m_elementIndex = embedded.index;
    // In the built-in function table these numbers are Colour, Colour 2, Gobo and Gobo 2.
    for (const uint32_t functionId : fixture_element_detail::legacyLabelFunctions) {
        const Parameter* parameter = embedded.parameter(functionId);
        if (!parameter)
            continue;
        for (size_t i = 0; i < parameter->ranges.size(); ++i) {
            const ParamRange& range = parameter->ranges[i];
            // Only ranges without modes supply an override. Their position in the full range list
            // is the key, so skipped ranges still count: if range 1 has modes, range 2 is stored
            // under 2.
            if (range.modes == 0)
                m_rangeLabelOverrides[{functionId, uint32_t(i)}] = range.label();
        }
    }
    // Moving the element away must come last, because the loop above reads its parameters through
    // pointers into it.
    if (const auto legacy = LegacyStreamedData::fromStream(in))
        legacy->section<FixtureElementLegacySection>().elements[objectId] = std::move(embedded);
}

void FixtureElement::readLegacyPatch(InStream& in, Archive::ObjectId objectId)
{
    in.openTag(StreamTag::Set);
    // A tag and the four fields.
    quint32 count = in.readCount(2 + 12);
    std::vector<PatchRecord> records;
    records.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        // Each record is read even if there is no collector to take it, since the stream must end
        // up at the closing tag.
        FixtureElementLegacyPatch entry;
        Archive::readFramed(in, entry);
        records.push_back(entry.record);
    }
    in.closeTag(StreamTag::Set);
    if (const auto legacy = LegacyStreamedData::fromStream(in)) {
        std::vector<PatchRecord>& list = legacy->section<FixtureElementLegacySection>().patchRecords[objectId];
        // Records are appended, so a second read of the same object id into one collector adds to
        // the list, whereas the embedded element is overwritten.
        list.insert(list.end(), records.begin(), records.end());
    }
}
