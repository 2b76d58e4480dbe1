#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "archive/persistent_class.h"
#include "output/fixture_model_element.h"
#include "output/fixture_model_key.h"
#include "output/rdm_key.h"

class InStream;
class OutStream;

// The class of a fixture type, as the definition files name it.
enum ModelClass : int32_t
{
    ModelClassUnknown = 0,
    ModelClassConventional = 1,
    ModelClassAccessory = 2,
    ModelClassController = 3,
    ModelClassLed = 4,
    ModelClassSpot = 5,
    ModelClassWash = 6,
    ModelClassMirror = 7,
    ModelClassMedia = 8,
    ModelClassDali = 9,
    ModelClassFountain = 10,
    ModelClassKvessa = 11,
    ModelClassCount = 12,
};

// The header of a fixture type: its key, identities and physical description.
struct FixtureModelSpec : Archive::PersistentValue<121, "FixtureModelSpec">
{
    enum Shape : int32_t
    {
        Square = 0,
        Circular = 1,
    };

    static constexpr uint16_t NOT_INITIALISED = 0xFFFF;
    static constexpr uint16_t MIN_ELEMENT_SIZE = 40;
    static constexpr uint16_t MAX_ELEMENT_SIZE = 10240;
    // Appended to the name in streams when the type is legacy.
    static constexpr const char* LEGACY_SUFFIX = " (Legacy)";

    FixtureModelSpec() { reset(); }

    void reset();
    // Sizes in tenths of a millimetre, each clamped to 40..10240.
    void setElementSize(int width, int height);

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const FixtureModelSpec&) const = default;

    FixtureModelKey key;
    std::set<RdmKey> rdmKeys;
    QUuid uuid;
    // A legacy definition that has a hue-table variant.
    bool legacy = false;
    QString name;
    int32_t modelClass = ModelClassUnknown;
    int32_t shape = Circular;
    uint16_t elementWidth = NOT_INITIALISED;
    uint16_t elementHeight = NOT_INITIALISED;
    uint16_t personality = 0xFFFF;
    // Major version in the high byte, minor in the low byte.
    uint16_t generator = 0xFFFF;
    // Position of each visible element, 16.16 fixed point.
    std::vector<std::pair<int32_t, int32_t>> geometry;
    uint64_t extraValue = 0;
    int32_t dimmerCurve = 0;
};

// The patch group and patch order of one element.
struct PatchMapEntry : Archive::PersistentValue<124, "PatchMapEntry">
{
    static constexpr int32_t NO_GROUP = 256;
    static constexpr uint16_t NO_INDEX = 0xFFFF;

    PatchMapEntry() = default;
    PatchMapEntry(int32_t patchGroup, uint16_t patchIndex) : patchGroup(patchGroup), patchIndex(patchIndex) {}

    // The group in 8 bits, then the index; the caller opens the block.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const PatchMapEntry&) const = default;

    int32_t patchGroup = NO_GROUP;
    uint16_t patchIndex = NO_INDEX;
};

// The level of one emitter for every hue position around the colour wheel.
struct HueTable : Archive::PersistentValue<270, "HueTable">
{
    static constexpr int POSITIONS = 2048;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const HueTable&) const = default;

    // The function whose level drives this emitter ("Hue Table " and a number).
    uint32_t functionId = 0;
    // The emitter's colour.
    QString name;
    // The emitter's contribution to white.
    uint8_t white = 255;
    std::array<uint8_t, POSITIONS> levels{};
};

// One mode of one lighting fixture: a header, its elements with their parameters, the
// patch groups its channels fall into, and optional hue tables. The library keeps these
// outside any database; a project keeps a copy of each type it uses in array 34.
class FixtureModel : public Archive::PersistentClass<FixtureModel, 230, "FixtureModel", 34>
{
public:
    using PatchGroupTotals = std::vector<std::pair<int32_t, uint16_t>>;

    FixtureModel() { reset(); }

    void reset();

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Fills message with the first failing check, translated. A valid patch map also
    // sets the patch group of each element's first patch point.
    bool validate(QString& message);

    // Channels of patch group patchGroup over all elements (-1: every group).
    int channelCount(int32_t patchGroup, bool includeConstantChannels) const;
    // Channels per patch group in order of first appearance. Cached on first use, so a
    // shared object must have it filled before two threads ask; reset, read and a
    // passing validate empty the cache, other changes to the elements do not.
    const PatchGroupTotals& patchGroupTotals() const;

    QString patchGroupName(int32_t patchGroup) const;
    QString hueTableName(uint32_t functionId) const;
    bool hasHueTable(uint32_t functionId) const;
    bool hasFunction(uint32_t functionId) const;
    bool hasVirtualIntensity() const;
    // An element mixes red, green and blue through its Cyan, Magenta and Yellow
    // parameters with White or Amber, without hue tables.
    bool hasLegacyColourElement() const;
    bool isSingleGroupSingleElement() const;
    bool isSimpleLedLayout() const;
    // 255 outside the dali class; else 1 colour, 2 colour temperature, 3 colour with
    // white or amber, 0 a plain dimmer.
    uint8_t daliColourType() const;

    // Renumbers parameters and hue tables from the library's function ids to the
    // project's. Unmapped parameters are dropped with a warning.
    void mapFunctions(const std::map<uint32_t, uint32_t>& functionMap);
    // Turns the first legacy colour element into hue-table mixing, with function ids
    // looked up by name ("Hue Table 0", ...). False when it cannot; the key's mode id
    // gains 64 in every case.
    bool convertToHueTables(const QMap<QString, uint16_t>& functionIds);

    // Writes the default (mode 0) or highlight (mode 1) levels of every element's points
    // of patchGroup into consecutive blocks of dmx from start, never at or beyond end.
    // Returns the channels taken. 16-bit values go high byte first.
    int writeDefaultLevels(int32_t patchGroup, int start, std::span<uint8_t> dmx, int end, int32_t mode) const;

    FixtureModelSpec spec;
    QString manufacturerName;
    std::vector<FixtureModelElement> elements;
    std::vector<PatchMapEntry> patchMap;
    std::map<int32_t, QString> patchGroupNames;
    std::vector<HueTable> hueTables;
    // The project resource holding a custom type's definition file; null otherwise.
    QUuid definitionResource;
    QString definitionFile;

private:
    void repairAfterRead(uint16_t version);

    mutable PatchGroupTotals m_patchGroupTotalsCache;
};
