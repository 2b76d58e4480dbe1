/*
 * Ties a project fixture to its type: settings are copied in when the type is set, while channel
 * counts, patch groups and the model class are looked up through fixtureType on demand. Creation
 * fills elementIds by position in the type's element list, and the offset calculation relies on
 * that shared position to pair an element with its patch-map entry and channel count. The stream
 * code writes one layout and reads older ones by version, handing data that has no field here to a
 * LegacyStreamedData collector when the stream has one.
 */
#include "output/fixture.h"

#include <algorithm>

#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "output/fixture_element.h"
#include "output/fixture_overrides.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

// changeFixtureType compares the user's name with this exact string, so a change of format would
// make default names already given look like names of the user's own.
QString Fixture::defaultName(const FixtureModel& type)
{
    return type.spec.legacy ? type.spec.name + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX) : type.spec.name;
}

FixOrGroupKey Fixture::makeKey() const
{
    const uint16_t id = uint16_t(objectId());
    return daliColourType == NOT_DALI ? FixOrGroupKey::fixture(id) : FixOrGroupKey::daliFixture(id, daliColourType);
}

// The id is stored even when the type cannot be found. In that case the patch map is emptied, but
// dimmerCurve keeps its previous value.
void Fixture::takeTypeSettings(Archive::ObjectId typeId, const FixtureModel* type)
{
    fixtureType = typeId;
    daliColourType = type ? type->daliColourType() : NOT_DALI;
    if (type) {
        patchMap = type->patchMap;
        dimmerCurve = DimmerCurveId(type->spec.dimmerCurve);
    } else {
        patchMap.clear();
    }
}

void Fixture::initFromFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId)
{
    const auto type = Archive::getCurrent<FixtureModel>(typeId, databaseId);
    takeTypeSettings(typeId, type.get());
    if (type)
        userId.setName(defaultName(*type));
    // Cleared before the check for a missing type, so that case ends with empty lists. Only the
    // ids are dropped here; the element objects they named are not touched.
    elementIds.clear();
    visibleElementIds.clear();
    if (!type)
        return;
    for (size_t index = 0; index < type->elements.size(); ++index) {
        auto element = Archive::create<FixtureElement>(databaseId);
        // The index stored in the element equals its position in elementIds and in the type's
        // elements; label lookup and channel offsets depend on that match.
        element->set(objectId(), uint32_t(index));
        const Archive::ObjectId elementId = element->objectId();
        elementIds.push_back(elementId);
        if (!(type->elements[index].flags & FixtureModelElement::Hidden))
            visibleElementIds.push_back(elementId);
    }
}

void Fixture::setFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId)
{
    const auto type = Archive::getCurrent<FixtureModel>(typeId, databaseId);
    takeTypeSettings(typeId, type.get());
    if (type && userId.name().isEmpty())
        userId.setName(defaultName(*type));
    // Slot labels belong to the old type's wheels.
    for (const Archive::ObjectId elementId : elementIds) {
        if (auto element = Archive::edit<FixtureElement>(elementId, databaseId))
            element->clearRangeLabelOverrides();
    }
}

void Fixture::changeFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId)
{
    const auto current = Archive::getCurrent<FixtureModel>(fixtureType, databaseId);
    // Must run before setFixtureType, which overwrites fixtureType and with it the way to the old
    // default name. Emptying the name is what lets setFixtureType fill in the new one; if the new
    // type is missing, the name stays empty.
    if (current && userId.name() == defaultName(*current))
        userId.setName(QString());
    setFixtureType(typeId, databaseId);
}

int Fixture::elementPosition(Archive::ObjectId elementId) const
{
    const auto found = std::find(elementIds.begin(), elementIds.end(), elementId);
    return found == elementIds.end() ? -1 : int(found - elementIds.begin());
}

int Fixture::elementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup, const FixtureModel* type) const
{
    const int position = elementPosition(elementId);
    if (position < 0)
        return -1;
    // The element is the fixture's but there are no channel counts to add up, so the result is 0
    // rather than the -1 of a foreign element.
    if (!type)
        return 0;
    const size_t own = size_t(position);
    const std::vector<FixtureModelElement>& elements = type->elements;
    int offset = 0;
    // Sums the channels of the elements with a lower patchIndex. With patch indexes {2, 0, 1} and
    // channel counts {4, 1, 3}, element 0 starts at 1 + 3 = 4, element 1 at 0 and element 2 at 1.
    // Elements with equal indexes do not count each other and so get the same offset.
    if (own < patchMap.size()) {
        const uint16_t ownIndex = patchMap[own].patchIndex;
        // Both bounds are needed because the fixture's copy of the map and the type's element list
        // can differ in length.
        for (size_t i = 0; i < patchMap.size() && i < elements.size(); ++i) {
            if (patchMap[i].patchIndex < ownIndex)
                offset += elements[i].channelCount(patchGroup, true);
        }
    } else {
        // No patch map (or one that misses the element): patch order is element order.
        for (size_t i = 0; i < own && i < elements.size(); ++i)
            offset += elements[i].channelCount(patchGroup, true);
    }
    return offset;
}

int Fixture::elementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup,
                                  Archive::DatabaseId databaseId) const
{
    const auto type = Archive::get<FixtureModel>(fixtureType, databaseId);
    return elementChannelOffset(elementId, patchGroup, type.get());
}

int Fixture::currentElementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup,
                                         Archive::DatabaseId databaseId) const
{
    const auto type = Archive::getCurrent<FixtureModel>(fixtureType, databaseId);
    return elementChannelOffset(elementId, patchGroup, type.get());
}

std::vector<int32_t> Fixture::patchGroupIds(Archive::DatabaseId databaseId) const
{
    std::vector<int32_t> groups;
    const auto type = Archive::get<FixtureModel>(fixtureType, databaseId);
    if (!type)
        return groups;
    for (const auto& [group, channels] : type->patchGroupTotals())
        groups.push_back(group);
    return groups;
}

bool Fixture::isKvessaType(Archive::DatabaseId databaseId) const
{
    const auto type = Archive::get<FixtureModel>(fixtureType, databaseId);
    return type && type->spec.modelClass == ModelClassKvessa;
}

void Fixture::addRdmUid(uint64_t uid)
{
    // The binary search needs the list already ascending. Adding 20 to {10, 30} stops at 30 and
    // inserts before it; adding 30 stops there too, finds it equal and changes nothing.
    const auto position = std::lower_bound(rdmUids.begin(), rdmUids.end(), uid);
    if (position == rdmUids.end() || *position != uid)
        rdmUids.insert(position, uid);
}

bool Fixture::hasRdmUid(uint64_t uid) const
{
    return std::find(rdmUids.begin(), rdmUids.end(), uid) != rdmUids.end();
}

void Fixture::removeRdmUid(uint64_t uid)
{
    const auto found = std::find(rdmUids.begin(), rdmUids.end(), uid);
    if (found != rdmUids.end())
        rdmUids.erase(found);
}

std::vector<uint64_t> Fixture::effectiveRdmUids(const FixtureOverrides* overrides) const
{
    if (overrides) {
        if (const FixtureOverrideEntry* entry = overrides->entry(objectId()))
            return entry->rdmUids;
    }
    return rdmUids;
}

// Field order and widths must match what read takes for the newest version, since nothing in the
// stream names the fields.
void Fixture::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    out << quint32(fixtureType) << elementIds << visibleElementIds << patchMap;
    out << quint32(maximumIntensity) << invertPan << invertTilt << swapPanTilt << quint16(dimmerCurve) << rdmUids;
    out << quint8(daliColourType);
    // The colour type just written tells read whether a properties frame follows, so both sides
    // must test the same value.
    if (daliColourType != NOT_DALI)
        Archive::writeFramed(out, daliProperties);
    out << quint32(effectOrder);
}

void Fixture::read(InStream& in)
{
    *this = Fixture();
    const uint16_t version = in.version();
    const Archive::ObjectId id = objectIdBeingRead(in);
    const auto legacy = LegacyStreamedData::fromStream(in);
    // A stream before 62 can mark the fixture twice, by its header's model class and by the later
    // flag. A bool rather than a count makes sure the single properties frame is read once.
    bool markedDali = false;
    const auto markDali = [&] {
        markedDali = true;
        if (legacy)
            legacy->section<FixtureLegacySection>().daliFixtures.insert(id);
    };

    userId = UserObjectId::readVersioned(in, UserObjectId::LegacyForm::Number16ThenName);

    if (version >= 62) {
        quint32 type = 0;
        in >> type;
        fixtureType = type;
    } else {
        // No type id exists in this layout, so fixtureType stays INVALID_OBJECT. The curve and
        // class are taken from the header before it is moved into the collector.
        FixtureModelSpec header;
        Archive::readFramed(in, header);
        dimmerCurve = DimmerCurveId(header.dimmerCurve);
        if (header.modelClass == ModelClassDali)
            markDali();
        if (legacy)
            legacy->section<FixtureLegacySection>().fixtureHeaders[id] = std::move(header);
    }

    in >> elementIds >> visibleElementIds;

    if (version < 62) {
        std::map<uint32_t, QString> groupNames;
        in >> groupNames;
        if (legacy)
            legacy->section<FixtureLegacySection>().patchGroupNames[id] = std::move(groupNames);
    }

    in >> patchMap;

    // The value has no field here but must still be consumed, or every later field would be read
    // four bytes early.
    if (version >= 300 && version <= 503) {
        quint32 dropped = 0;
        in >> dropped;
    }

    quint32 intensity = 0;
    in >> intensity;
    maximumIntensity = intensity;

    // Older streams hold only swapPanTilt; the two invert flags keep the false they got from the
    // reset at the top.
    if (version >= 62)
        in >> invertPan >> invertTilt;
    in >> swapPanTilt;

    if (version >= 62) {
        quint16 curve = 0;
        in >> curve;
        dimmerCurve = curve;
    }
    if (version >= 583)
        in >> rdmUids;
    // In this layout daliColourType stays NOT_DALI even for a marked fixture; the class is noted
    // only in the collector, if there is one.
    if (version < 380) {
        bool dali = false;
        in >> dali;
        if (dali)
            markDali();
    } else {
        in >> daliColourType;
        if (daliColourType != NOT_DALI)
            Archive::readFramed(in, daliProperties);
    }

    // Streams before 380 carry the properties of a fixture they marked here. What this
    // stream marked decides, not the collector: one kept from an earlier load of the
    // project may still hold this id.
    if (markedDali)
        Archive::readFramed(in, daliProperties);

    if (version >= 300) {
        quint32 order = 0;
        in >> order;
        // The cast turns the written 0xFFFFFFFF back into -1, NO_EFFECT_ORDER. Streams before 300
        // keep that value from the reset.
        effectOrder = int32_t(order);
    }
}
