#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "output/dali_fixture_properties.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model.h"
#include "output/user_object_id.h"

class FixtureOverrides;
class InStream;
class OutStream;

// A dimmer curve by its ObjectId in array 31; 0..7 are the built-in curves.
using DimmerCurveId = uint16_t;

// What fixture streams of old layouts held that has no field today, for the project
// upgrade, by the ObjectId of the fixture being read.
struct FixtureLegacySection
{
    // The fixture-type header that streams before version 62 embedded.
    std::map<Archive::ObjectId, FixtureModelSpec> fixtureHeaders;
    // The type's patch-group names that streams before version 62 carried.
    std::map<Archive::ObjectId, std::map<uint32_t, QString>> patchGroupNames;
    // Fixtures that streams before version 380 marked as of the DALI class.
    std::set<Archive::ObjectId> daliFixtures;
};

// One lighting fixture of the project: an instance of a fixture type with the user's
// number and name, its elements, its copy of the type's patch map, its output settings
// and the RDM devices that are it. Stored in array 2; its placements on the plan are
// FixtureInstance objects and its channels are recorded by the universes.
class Fixture : public Archive::PersistentClass<Fixture, 120, "Fixture", 2>
{
public:
    static constexpr uint32_t FULL_INTENSITY = 65536;
    // daliColourType of a fixture whose type is of the DALI class: what its DALI frames
    // carry (a level, an x-y colour, a colour temperature, or red, green, blue, white
    // and amber); NOT_DALI for a fixture whose type is not of that class.
    static constexpr uint8_t DALI_LEVEL = 0;
    static constexpr uint8_t DALI_XY_COLOUR = 1;
    static constexpr uint8_t DALI_COLOUR_TEMPERATURE = 2;
    static constexpr uint8_t DALI_RGBWAF = 3;
    static constexpr uint8_t NOT_DALI = 255;
    static constexpr int32_t NO_EFFECT_ORDER = -1;

    // The name a new fixture of the type takes: the type's name, with " (Legacy)" for a
    // legacy type.
    static QString defaultName(const FixtureModel& type);

    // Kind 1, or kind 7 with the colour type in byte 3 for a fixture of the DALI class.
    FixOrGroupKey makeKey() const;

    // For a fixture being created, already added to its array: takes the type's name,
    // patch map, dimmer curve and colour type, and adds one FixtureElement per element of
    // the type in the calling thread's edit context. The type as the calling thread sees it;
    // a missing type leaves no patch map, no elements and no DALI class.
    void initFromFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // For an existing fixture: takes the type's patch map, dimmer curve and colour type, its
    // name only when the fixture has none, and empties the range-label overrides of every
    // element (edited in the calling thread's context). Elements are neither added nor
    // removed.
    void setFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);
    // setFixtureType, with a name that is still the current type's default name replaced
    // by the new type's; a name of the user's own stays.
    void changeFixtureType(Archive::ObjectId typeId, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    // The channels of the patch group that come before the element in patch order; -1 when
    // the element is not the fixture's. Against the stored type, the calling thread's view
    // of it, or a given type (null: no type).
    int elementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup,
                             Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    int currentElementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup,
                                    Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    int elementChannelOffset(Archive::ObjectId elementId, int32_t patchGroup, const FixtureModel* type) const;
    // The position of the id in elementIds, -1 when it is not there.
    int elementPosition(Archive::ObjectId elementId) const;

    // The patch groups of the stored fixture type, in the order of its patch-group totals;
    // empty when the type is missing.
    std::vector<int32_t> patchGroupIds(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;
    // The stored fixture type is of the kvessa class.
    bool isKvessaType(Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE) const;

    // Keeps rdmUids ascending without duplicates.
    void addRdmUid(uint64_t uid);
    bool hasRdmUid(uint64_t uid) const;
    // Removes the first equal value, if any.
    void removeRdmUid(uint64_t uid);
    // The overrides' list for this fixture when they hold one (even an empty one), else
    // the fixture's own.
    std::vector<uint64_t> effectiveRdmUids(const FixtureOverrides* overrides) const;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    UserObjectId userId;
    // ObjectId of the FixtureModel in array 34.
    Archive::ObjectId fixtureType = Archive::INVALID_OBJECT;
    // The FixtureElement objects (array 3) in the type's element order.
    std::vector<Archive::ObjectId> elementIds;
    // Those of elementIds whose type element is not hidden, in the same order.
    std::vector<Archive::ObjectId> visibleElementIds;
    // Empty, or one entry per element.
    std::vector<PatchMapEntry> patchMap;
    // 16.16 fraction of full.
    uint32_t maximumIntensity = FULL_INTENSITY;
    bool invertPan = false;
    bool invertTilt = false;
    bool swapPanTilt = false;
    DimmerCurveId dimmerCurve = 0;
    // Ascending, no duplicates.
    std::vector<uint64_t> rdmUids;
    // NOT_DALI, or the DALI colour type 0..3 of the fixture type.
    uint8_t daliColourType = NOT_DALI;
    // Meaningful for fixtures of the DALI class only.
    DaliFixtureProperties daliProperties;
    int32_t effectOrder = NO_EFFECT_ORDER;

private:
    // The type's fields that every change of type takes over.
    void takeTypeSettings(Archive::ObjectId typeId, const FixtureModel* type);
};
