/*
 * Holds the data of a fixture type and the operations on it: streaming across old versions,
 * validation, queries over the elements, and the conversions a type goes through. Reading resets
 * everything, loads the fields in stream order and then repairs old data, so a field an old stream
 * lacks keeps its reset value. Most queries walk the elements afresh, while the patch group totals
 * are cached and must be dropped when patch groups change. Function ids link parameters to hue
 * tables, so the code that renumbers or converts changes both.
 */
#include "output/fixture_model.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QtGlobal>

#include "os/failed_check.h"
#include "output/built_in_tables.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

void FixtureModelSpec::reset()
{
    key = FixtureModelKey();
    rdmKeys.clear();
    // A new random id on each reset, so two freshly reset specs do not compare equal.
    uuid = QUuid::createUuid();
    legacy = false;
    name.clear();
    modelClass = ModelClassUnknown;
    shape = Circular;
    elementWidth = NOT_INITIALISED;
    elementHeight = NOT_INITIALISED;
    personality = 0xFFFF;
    generator = 0xFFFF;
    // One point at the origin, which suits a type with a single visible element.
    geometry.assign(1, {0, 0});
    extraValue = 0;
    dimmerCurve = 0;
}

void FixtureModelSpec::setElementSize(int width, int height)
{
    // Clamped as int before narrowing, so 70000 becomes 10240 and -5 becomes 40 instead of
    // wrapping to some other 16-bit value.
    elementWidth = uint16_t(std::clamp<int>(width, MIN_ELEMENT_SIZE, MAX_ELEMENT_SIZE));
    elementHeight = uint16_t(std::clamp<int>(height, MIN_ELEMENT_SIZE, MAX_ELEMENT_SIZE));
}

namespace fixture_model_detail {

// Before version 55, and in version 62, each point was two 16-bit whole numbers.
void readLegacyGeometry(InStream& in, std::vector<std::pair<int32_t, int32_t>>& geometry)
{
    in.openTag(StreamTag::Vector);
    geometry.clear();
    quint32 count = in.readCount(4);
    for (quint32 i = 0; i < count; ++i) {
        quint16 x = 0;
        quint16 y = 0;
        in.openTag(StreamTag::Pair);
        in >> x >> y;
        in.closeTag(StreamTag::Pair);
        // Moves the whole number into the upper half of the 16.16 value: 3 becomes 0x00030000. The
        // shift is done unsigned so that a large input cannot overflow a signed integer.
        geometry.emplace_back(int32_t(uint32_t(x) << 16), int32_t(uint32_t(y) << 16));
    }
    in.closeTag(StreamTag::Vector);
}

} // namespace fixture_model_detail

void FixtureModelSpec::read(InStream& in)
{
    // Streams before version 7 carry no uuid, so such a spec keeps the random one made here and
    // gets a different one on each read.
    reset();
    const uint16_t version = in.version();

    key.readEmbedded(in);

    if (version >= 110) {
        in >> rdmKeys;
    } else {
        // Older streams held exactly one key, which becomes a set of one.
        RdmKey single;
        single.read(in);
        rdmKeys.insert(single);
    }

    if (version >= 7)
        in >> uuid;

    in >> name;
    const QLatin1String suffix(LEGACY_SUFFIX);
    // The legacy flag travels only as this name suffix: "Par (Legacy)" is read as the name "Par"
    // with legacy set, and write puts the suffix back.
    legacy = name.endsWith(suffix);
    if (legacy)
        name.chop(suffix.size());

    quint8 classValue = 0;
    quint8 shapeValue = 0;
    in >> classValue >> shapeValue;
    modelClass = classValue;
    shape = shapeValue;

    quint16 width = 0;
    quint16 height = 0;
    in >> width >> height;
    if (version < 300) {
        // Whole millimetres then, tenths now.
        width = quint16(width * 10);
        height = quint16(height * 10);
    }
    elementWidth = width;
    elementHeight = height;

    if (version >= 55 && version != 62)
        in >> geometry;
    else
        fixture_model_detail::readLegacyGeometry(in, geometry);

    quint64 extra = 0;
    quint8 curve = 0;
    quint16 personalityValue = 0;
    quint16 generatorValue = 0;
    in >> extra >> curve >> personalityValue >> generatorValue;
    extraValue = extra;
    dimmerCurve = curve;
    personality = personalityValue;
    generator = generatorValue;
}

void FixtureModelSpec::write(OutStream& out) const
{
    key.writeEmbedded(out);
    out << rdmKeys;
    out << uuid;
    out << (legacy ? name + QLatin1String(LEGACY_SUFFIX) : name);
    out << quint8(modelClass) << quint8(shape);
    out << quint16(elementWidth) << quint16(elementHeight);
    out << geometry;
    out << quint64(extraValue) << quint8(dimmerCurve) << quint16(personality) << quint16(generator);
}

void PatchMapEntry::read(InStream& in)
{
    quint8 group = 0;
    quint16 index = 0;
    in >> group >> index;
    patchGroup = group;
    patchIndex = index;
}

void PatchMapEntry::write(OutStream& out) const
{
    out << quint8(patchGroup) << quint16(patchIndex);
}

void HueTable::read(InStream& in)
{
    const uint16_t version = in.version();
    // The table is not reset before reading, so a field missing from an old stream keeps what the
    // object already held: function id 0 and an empty name in a new one.
    if (version >= 168) {
        quint32 id = 0;
        in >> id;
        functionId = id;
    }
    if (version >= 167)
        in >> name;
    quint8 whiteValue = 0;
    in >> whiteValue;
    white = whiteValue;
    // More than 2048 levels is a damaged stream and raises a read error.
    in >> levels;
}

void HueTable::write(OutStream& out) const
{
    out << quint32(functionId) << name << quint8(white);
    out << levels;
}

void FixtureModel::reset()
{
    spec.reset();
    manufacturerName.clear();
    elements.clear();
    patchMap.clear();
    // The totals are derived from the elements and must go with them.
    m_patchGroupTotalsCache.clear();
    patchGroupNames.clear();
    hueTables.clear();
    definitionResource = QUuid();
    definitionFile.clear();
}

void FixtureModel::read(InStream& in)
{
    reset();
    const uint16_t version = in.version();

    Archive::readFramed(in, spec);
    if (version >= 587)
        in >> manufacturerName;
    in >> elements;
    in >> patchMap;
    in >> patchGroupNames;
    if (version >= 73)
        in >> hueTables;
    if (version >= 609)
        in >> definitionResource >> definitionFile;

    // Runs last because the repair compares the parameters with the hue tables, and both must be
    // loaded by then.
    repairAfterRead(version);
}

void FixtureModel::repairAfterRead(uint16_t version)
{
    // In these streams the highlight value of a parameter that drives a hue table is replaced by
    // its full value. Types without hue tables keep their highlight values.
    if (version <= 255 && !hueTables.empty()) {
        for (FixtureModelElement& element : elements) {
            for (auto& [functionId, parameter] : element.parameters) {
                if (hasHueTable(functionId))
                    parameter.highlightValue = parameter.fullValue();
            }
        }
    }

    // The key is replaced only when it has manufacturer 0 and isLegacyModel recognises it; other
    // keys stay as read.
    if (version <= 265 && spec.key.manufacturerId() == 0) {
        FixtureModelKey replacement;
        if (FixtureModelKey::isLegacyModel(spec.key, replacement))
            spec.key = replacement;
    }
}

void FixtureModel::write(OutStream& out) const
{
    Archive::writeFramed(out, spec);
    out << manufacturerName;
    out << elements;
    out << patchMap;
    out << patchGroupNames;
    out << hueTables;
    out << definitionResource << definitionFile;
}

// Stops at the first failing check and leaves message untouched on success. It is not const
// because it copies the patch map's groups into the elements. That happens before the size and
// shape checks, so the groups stay changed even if one of those fails.
bool FixtureModel::validate(QString& message)
{
    const auto fail = [&message](const char* text) {
        message = QCoreApplication::translate("FixtureModel", text);
        return false;
    };

    if (spec.name.isEmpty())
        return fail("No name specified");
    if (spec.modelClass >= ModelClassCount)
        return fail("Invalid model class");
    if (spec.modelClass == ModelClassUnknown)
        return fail("Model class is not set");
    if (spec.key.manufacturerId() == FixtureModelKey::MANUFACTURER_MASK)
        return fail("Invalid manufacturer id");
    // A custom type may do without a valid key as long as it has a uuid to identify it. Other
    // manufacturers always need the key.
    if (spec.key.manufacturerId() == FixtureModelKey::CUSTOM_MANUFACTURER) {
        if (!spec.key.isValid() && spec.uuid.isNull())
            return fail("Invalid model key");
    } else if (!spec.key.isValid()) {
        return fail("ModelId not set");
    }
    if (elements.empty())
        return fail("No elements specified");

    // Hidden elements have no position, so five elements of which two are hidden need exactly
    // three geometry points.
    const auto visibleElements = std::count_if(elements.begin(), elements.end(), [](const FixtureModelElement& e) {
        return !(e.flags & FixtureModelElement::Hidden);
    });
    if (spec.geometry.size() != size_t(visibleElements))
        return fail("Geometry does not match visible element count");

    if (!patchMap.empty()) {
        if (patchMap.size() != elements.size())
            return fail("Patch Lookup size doesn't match element count");
        // With equal sizes, indexes in range and none repeated, the map must be a permutation of
        // the elements: 1, 0, 2 passes and 0, 0, 2 fails. The range test comes first because it
        // guards the access to taken.
        std::vector<bool> taken(elements.size(), false);
        for (const PatchMapEntry& entry : patchMap) {
            if (entry.patchIndex >= elements.size() || taken[entry.patchIndex])
                return fail("Patchmap contains duplicate or invalid entries");
            taken[entry.patchIndex] = true;
        }
        // Entry k belongs to element k. Only the first patch point takes the group; further points
        // keep theirs, and an element without points is skipped.
        for (size_t k = 0; k < elements.size(); ++k) {
            if (!elements[k].patchPoints.empty())
                elements[k].patchPoints.front().patchGroup = patchMap[k].patchGroup;
        }
        // Totals counted earlier were grouped by the patch groups just overwritten.
        m_patchGroupTotalsCache.clear();
    }

    if (spec.elementWidth == FixtureModelSpec::NOT_INITIALISED || spec.elementHeight == FixtureModelSpec::NOT_INITIALISED)
        return fail("Element dimensions not initialised");
    // Together with the next check, this makes a fountain never circular, leaves LED and
    // ModelClassKvessa types free to be either, and requires the rest to be circular.
    if (spec.modelClass == ModelClassFountain && spec.shape == FixtureModelSpec::Circular)
        return fail("Fountain fixtures must have a square shape");
    if (spec.modelClass != ModelClassLed && spec.modelClass != ModelClassFountain && spec.modelClass != ModelClassKvessa
        && spec.shape != FixtureModelSpec::Circular)
        return fail("Only LED and fountain fixtures can have a shape that isn't round");
    return true;
}

int FixtureModel::channelCount(int32_t patchGroup, bool includeConstantChannels) const
{
    int count = 0;
    for (const FixtureModelElement& element : elements)
        count += element.channelCount(patchGroup, includeConstantChannels);
    return count;
}

const FixtureModel::PatchGroupTotals& FixtureModel::patchGroupTotals() const
{
    // An empty cache means not counted yet. A type without patch points is therefore walked on
    // each call, with the same empty result.
    if (m_patchGroupTotalsCache.empty()) {
        for (const FixtureModelElement& element : elements) {
            for (const PatchPointData& point : element.patchPoints) {
                // Searched linearly rather than kept in a map, to preserve the order of first
                // appearance. Points of group 1 with 3 channels, group 0 with 1 and group 1 with 2
                // give (1, 5), (0, 1).
                auto it = std::find_if(m_patchGroupTotalsCache.begin(), m_patchGroupTotalsCache.end(),
                                       [&point](const auto& entry) { return entry.first == point.patchGroup; });
                if (it == m_patchGroupTotalsCache.end())
                    m_patchGroupTotalsCache.emplace_back(point.patchGroup, point.channels);
                else
                    it->second = uint16_t(it->second + point.channels);
            }
        }
    }
    return m_patchGroupTotalsCache;
}

QString FixtureModel::patchGroupName(int32_t patchGroup) const
{
    const auto it = patchGroupNames.find(patchGroup);
    return it == patchGroupNames.end() ? QString() : it->second;
}

QString FixtureModel::hueTableName(uint32_t functionId) const
{
    for (const HueTable& table : hueTables) {
        if (table.functionId == functionId)
            return table.name;
    }
    return QString();
}

bool FixtureModel::hasHueTable(uint32_t functionId) const
{
    return std::any_of(hueTables.begin(), hueTables.end(),
                       [functionId](const HueTable& table) { return table.functionId == functionId; });
}

bool FixtureModel::hasFunction(uint32_t functionId) const
{
    return std::any_of(elements.begin(), elements.end(),
                       [functionId](const FixtureModelElement& element) { return element.hasParameter(functionId); });
}

bool FixtureModel::hasVirtualIntensity() const
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const FixtureModelElement& element) { return element.intensityIsVirtual(); });
}

namespace fixture_model_detail {

// True for colour mixing with white or amber that has no virtual colour yet. convertElement clears
// CmyMixing and sets VirtualColour, so an element it has converted no longer qualifies.
bool isLegacyColourElement(const FixtureModelElement& element)
{
    using E = FixtureModelElement;
    return (element.flags & E::CmyMixing) && !(element.flags & (E::VirtualColour | E::WarmCoolMixing))
           && (element.flags & (E::HasWhite | E::HasAmber));
}

} // namespace fixture_model_detail

bool FixtureModel::hasLegacyColourElement() const
{
    if (spec.modelClass == ModelClassDali)
        return false;
    return std::any_of(elements.begin(), elements.end(), fixture_model_detail::isLegacyColourElement);
}

bool FixtureModel::isSingleGroupSingleElement() const
{
    if (spec.modelClass == ModelClassDali)
        return false;
    // The totals have one entry per distinct group, so an element whose points lie in two groups
    // fails, and so does one without patch points.
    return elements.size() == 1 && patchGroupTotals().size() == 1;
}

// Each element must pass by itself: it may use only intensity, the three colours, amber and white,
// and must be dimmed in one of two ways, through three real colours or through a real intensity.
// One other function rejects the whole type.
bool FixtureModel::isSimpleLedLayout() const
{
    using E = FixtureModelElement;
    if (spec.modelClass != ModelClassLed)
        return false;
    for (const FixtureModelElement& element : elements) {
        if (element.parameters.empty())
            return false;
        int realColours = 0;
        const Parameter* intensity = nullptr;
        for (const auto& [functionId, parameter] : element.parameters) {
            switch (functionId) {
            case E::Intensity:
                intensity = &parameter;
                break;
            case E::Cyan:
            case E::Magenta:
            case E::Yellow:
                // A virtual colour has no channel of its own and does not count.
                if (!parameter.isVirtual)
                    ++realColours;
                break;
            case E::Amber:
            case E::White:
                break;
            default:
                return false;
            }
        }
        // Three real colours need an intensity that is absent or virtual. With fewer, a real
        // intensity is required: two real colours without intensity fail, and a real intensity
        // alone passes.
        const bool accepted = realColours == 3 ? (!intensity || intensity->isVirtual)
                                               : (intensity && !intensity->isVirtual);
        if (!accepted)
            return false;
    }
    return true;
}

uint8_t FixtureModel::daliColourType() const
{
    if (spec.modelClass != ModelClassDali)
        return 255;
    const bool mixesColour = std::any_of(elements.begin(), elements.end(), [](const FixtureModelElement& element) {
        return element.flags & FixtureModelElement::CmyMixing;
    });
    // The order of the tests decides the result. Colour mixing with white gives 3, but if a colour
    // temperature function is present as well it gives 2, while pure colour mixing gives 1 even
    // with colour temperature.
    const bool amberOrWhite = hasFunction(FixtureModelElement::Amber) || hasFunction(FixtureModelElement::White);
    if (mixesColour && !amberOrWhite)
        return 1;
    if (hasFunction(FixtureModelElement::ColourTemperature))
        return 2;
    if (mixesColour || amberOrWhite)
        return 3;
    return 0;
}

void FixtureModel::mapFunctions(const std::map<uint32_t, uint32_t>& functionMap)
{
    for (FixtureModelElement& element : elements) {
        // The old map is moved aside so that old and new ids never share one map. With 5 to 6 and
        // 6 to 7, renumbering in place could overwrite the old 6 before it had moved.
        std::map<uint32_t, Parameter> libraryParameters = std::move(element.parameters);
        element.parameters.clear();
        for (auto& [functionId, parameter] : libraryParameters) {
            const auto mapped = functionMap.find(functionId);
            if (mapped == functionMap.end()) {
                qWarning("Function not mapped, internal error");
                continue;
            }
            // If two library ids map to the same project id, the first is kept, which is the lower
            // library id because the map is ordered.
            element.parameters.try_emplace(mapped->second, std::move(parameter));
        }
    }
    for (HueTable& table : hueTables) {
        const auto mapped = functionMap.find(table.functionId);
        // Unlike an unmapped parameter, an unmapped hue table is kept with its old id.
        if (mapped == functionMap.end())
            qWarning("Function not mapped, internal error");
        else
            table.functionId = mapped->second;
    }
}

namespace fixture_model_detail {

// What convertElement gathers for one hue table before it builds the tables in patch order.
struct Emitter
{
    uint32_t functionId = 0;
    QString name;
    uint8_t white = 255;
    // Null for White, whose table is all zeros.
    const BuiltInTables::HueLevels* levels = nullptr;
};

// One row of the conversion: the old colour parameter, the colour of the emitter it drives, and
// that emitter's levels.
struct ColourSource
{
    uint32_t functionId;
    const char* name;
    const BuiltInTables::HueLevels* levels;
};

// Replaces each colour parameter of the element by a hue-table function on the same channel, then
// builds one hue table per emitter. It works on the element directly: when it returns false,
// colours handled before that point are already changed, while the flags and hueTables are still
// as they were.
bool convertElement(FixtureModelElement& element, const QMap<QString, uint16_t>& functionIds,
                    std::vector<HueTable>& hueTables)
{
    using E = FixtureModelElement;
    using BuiltInTables::HueLevelTable;
    using BuiltInTables::hueLevels;

    const Parameter* intensity = element.parameter(E::Intensity);
    const bool intensityVirtual = intensity && intensity->isVirtual;
    const bool hasAmber = element.flags & E::HasAmber;
    // The white share of the emitters other than White. It is 0 when a White emitter is present
    // and not additive, so that White alone makes white; otherwise they contribute fully with 255.
    const uint8_t w = (element.flags & E::HasWhite) && !(element.flags & E::WhiteModeAdditive) ? 0 : 255;

    // The row order fixes the numbering of the hue functions. Red and green use different levels
    // when an amber emitter shares the work.
    const ColourSource sources[] = {
        {E::Cyan, "Red", &hueLevels(hasAmber ? HueLevelTable::RedWithAmber : HueLevelTable::Red)},
        {E::Magenta, "Green", &hueLevels(hasAmber ? HueLevelTable::GreenWithAmber : HueLevelTable::Green)},
        {E::Yellow, "Blue", &hueLevels(HueLevelTable::Blue)},
        {E::White, "White", nullptr},
        {E::Amber, "Amber", &hueLevels(HueLevelTable::Amber)},
    };

    // Keyed by patch offset, so the tables come out in channel order whatever the row order. With
    // red at offset 2, green at 0 and blue at 1, the tables are green, blue, red, yet red still
    // uses "Hue Table 0".
    std::map<uint16_t, Emitter> emitters;
    int counter = 0;
    for (const ColourSource& source : sources) {
        const Parameter* old = element.parameter(source.functionId);
        if (!old)
            continue;
        // The replacement has a single proportional range, which cannot express a parameter split
        // into several.
        if (old->ranges.size() > 1)
            return false;
        const auto hueFunction = functionIds.constFind(QStringLiteral("Hue Table %1").arg(counter));
        if (hueFunction == functionIds.constEnd())
            return false;
        // Counts only colours the element has, so the numbers have no gaps: without Yellow, White
        // gets "Hue Table 2".
        ++counter;

        const QString colourName = QString::fromLatin1(source.name);
        emitters[old->patchOffset] = Emitter{*hueFunction, colourName,
                                             source.functionId == E::White ? uint8_t(255) : w, source.levels};

        // Takes over the type and offset of the old parameter, so it drives the same channel at
        // the same resolution. It starts dark and highlights at full.
        Parameter replacement;
        replacement.type = old->type;
        replacement.patchOffset = old->patchOffset;
        replacement.defaultValue = 0;
        replacement.highlightValue = old->fullValue();
        replacement.crossfade = CrossfadeLinear;
        replacement.isVirtual = false;
        // With a virtual intensity there is no dimmer channel, so the emitter level itself has to
        // follow the intensity.
        replacement.scaledByIntensity = intensityVirtual;
        replacement.dimmerCurve = 0;
        replacement.ranges = {ParamRange(0, old->fullValue(), colourName, ParamRange::Proportional, 0)};
        element.parameters.try_emplace(*hueFunction, std::move(replacement));

        // White and Amber are replaced entirely. Cyan, Magenta and Yellow stay as virtual
        // parameters, so colour can still be set through them, but writeDefaultLevels skips them
        // and the channel belongs to the new function alone. The erase ends the life of what old
        // points to, so it must come after the last use of old.
        if (source.functionId == E::Amber || source.functionId == E::White)
            element.parameters.erase(source.functionId);
        else
            element.parameter(source.functionId)->isVirtual = true;
    }

    // Existing tables are dropped only now, once no step can fail any more.
    hueTables.clear();
    for (const auto& [offset, emitter] : emitters) {
        HueTable table;
        table.functionId = emitter.functionId;
        table.name = emitter.name;
        table.white = emitter.white;
        if (emitter.levels)
            table.levels = *emitter.levels;
        hueTables.push_back(std::move(table));
    }
    element.flags = uint16_t((element.flags & ~E::CmyMixing) | E::VirtualColour | E::HueTableMixing);
    return true;
}

} // namespace fixture_model_detail

bool FixtureModel::convertToHueTables(const QMap<QString, uint16_t>& functionIds)
{
    // Stays true when there is nothing to convert.
    bool converted = true;
    if (spec.modelClass != ModelClassDali) {
        const auto element =
            std::find_if(elements.begin(), elements.end(), fixture_model_detail::isLegacyColourElement);
        if (element != elements.end())
            converted = fixture_model_detail::convertElement(*element, functionIds, hueTables);
    }
    // The hue-table variant of a type lives under the mode id 64 higher.
    spec.key = FixtureModelKey(spec.key.value() | 0x80000000u);
    return converted;
}

// Lays the matching blocks of the elements one after another. Within a block, parameters are
// written first, then constants, then duplicates, so a later kind wins on a shared channel.
int FixtureModel::writeDefaultLevels(int32_t patchGroup, int start, std::span<uint8_t> dmx, int end,
                                     int32_t mode) const
{
    KORVEL_ASSERT(start >= 0 && end >= 0 && size_t(end) <= dmx.size());
    int a = start;
    int total = 0;
    for (const FixtureModelElement& element : elements) {
        const int space = end - a;
        // base counts the element's channels ahead of the matching point, and d is that point's
        // size. With a 2-channel point in group 0 and a 3-channel point in group 1, asking for
        // group 1 gives base 2 and d 3, so a parameter at offset 3 lands at block offset 1.
        int base = 0;
        int d = 0;
        // An element with this flag keeps d at 0, so it writes nothing and takes no room.
        if (!(element.flags & FixtureModelElement::ChannelPerPatchPoint)) {
            for (const PatchPointData& point : element.patchPoints) {
                if (point.patchGroup == patchGroup) {
                    d = point.channels;
                    break;
                }
                base += point.channels;
            }
        }
        if (d > 0) {
            // Only channels of this block: what lies in other patch points belongs to
            // other blocks, which may not follow this one in the buffer.
            const auto blockOffset = [&](int offset) {
                // Gives -1 for a channel outside the block or at or beyond end. Once the start has
                // passed end, space is negative and each offset is refused.
                const int o = offset - base;
                return o >= 0 && o < d && o < space ? o : -1;
            };
            for (const auto& [functionId, parameter] : element.parameters) {
                if (parameter.isVirtual)
                    continue;
                const int o = blockOffset(parameter.patchOffset);
                if (o < 0)
                    continue;
                const uint16_t value = mode == 1 ? parameter.highlightValue : parameter.defaultValue;
                if (parameter.is16Bit()) {
                    // DMX carries 16-bit levels coarse byte first.
                    if (o + 1 < space) {
                        dmx[a + o] = uint8_t(value >> 8);
                        dmx[a + o + 1] = uint8_t(value);
                    }
                } else {
                    dmx[a + o] = uint8_t(value);
                }
            }
            for (const ConstChanInfo& constant : element.constantChannels) {
                const int o = blockOffset(constant.offset);
                if (o >= 0)
                    dmx[a + o] = constant.value;
            }
            // Copies run last so that they pick up final values, and in list order, so a copy can
            // serve as the source of a later one.
            for (const DuplicateChanInfo& duplicate : element.duplicateChannels) {
                const int target = blockOffset(duplicate.target);
                const int source = blockOffset(duplicate.source);
                if (target >= 0 && source >= 0)
                    dmx[a + target] = dmx[a + source];
            }
        }
        // The block counts in full even where end cut it short. A 4-channel block with 3 channels
        // of space writes at most 3 but adds 4, so the result is the room needed, not the bytes
        // written.
        a += d;
        total += d;
    }
    return total;
}
