#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QString>

#include "archive/object_ptr.h"
#include "output/custom_properties.h"
#include "output/fix_or_group_key.h"
#include "output/fixture_model_key.h"
#include "ru_dev/operations/default_groups.h"
#include "ru_dev/operations/space_operations.h"
#include "stream/bitvector.h"

class Fixture;
class FixtureElement;
class FixtureInstance;
struct FixtureModelSpec;

// Creating fixtures from a fixture type and placing them on the plan. Two value records
// say what a fixture is and how its instance sits, so that commands can copy fixtures and
// instances and create rows of new ones; a batch keeps an undo record that takes its
// fixtures out and puts them back under their ids. Inside the calling command's edit
// context, with the fixture number pool and the usage index kept in step there.
namespace PellixOperations {

// What a fixture is, apart from where it stands.
struct FixtureDescription
{
    // The values of a fixture whose type is of the "dali" class.
    struct DaliValues
    {
        // Minimum, maximum, power-on and failure level, fade time, fade rate and prolong
        // time (each taken to 8 bits), then the prolong flag (not 0: set).
        std::array<uint32_t, 8> bytes{};
        // Minimum and maximum colour temperature.
        std::array<uint32_t, 2> words{};
    };
    // The output values of a fixture of every other class.
    struct OutputValues
    {
        uint32_t dimmerCurve = 0;
        // The maximum intensity, 16.16 fraction of full.
        uint32_t setting = 0;
        bool invertPan = false;
        bool invertTilt = false;
        bool swapPanTilt = false;
    };

    FixtureModelKey fixtureModelKey = FixtureModelKey(0xFFFFFFFFu);
    Archive::ObjectId fixtureModelId = Archive::INVALID_OBJECT;
    QString name;
    // 0: none.
    uint32_t userNumber = 0;
    // The place in the fixture order, 1 to 2000; -1: none.
    int32_t orderPosition = -1;
    // Which of the two is meaningful follows from the type's class.
    DaliValues dali;
    OutputValues output;
};

// How a fixture's instance sits on the plan.
struct InstancePlacement
{
    int32_t spaceId = -1;
    QString name;
    uint16_t angle = 0;
    bool flag = false;
    uint16_t width = 20;
    uint16_t height = 20;
    uint8_t shape = 0;
    uint32_t value = 0xFFFFFFFFu;
};

// One fixture of a batch and, while it is taken out, what puts it back.
struct CreatedFixture
{
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    // INVALID_OBJECT: none.
    Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
    // Its member key in the fixture-type group, with the position the wrapping undo of a
    // deletion stores when it takes the key out.
    FixOrGroupKey groupKey;
    int32_t groupPosition = INT32_MAX;
    Archive::ConstObjectPtr<Fixture> removedFixture;
    std::vector<Archive::ConstObjectPtr<FixtureElement>> removedElements;
    Archive::ConstObjectPtr<FixtureInstance> removedInstance;
    CustomProperties::NamedValues customValues;
};

// The undo record of createFixtures.
struct FixtureCreation
{
    std::vector<CreatedFixture> fixtures;
    // The fixture-type group the fixtures joined; its handle and maps stay empty here.
    GroupRemovalEntry group;

    // Takes every created fixture, its elements and its instance out, keeping them and
    // their custom property values; the callback (when set) hears of each fixture id.
    void undo(const std::function<void(Archive::ObjectId)>& callback);
    // Puts them back under their ids.
    void redo();
    // 2000 bits, one per created fixture id.
    bitvector createdFixtures() const;
};

// Whether n more fixtures, fixture instances or fixture elements fit; otherwise the user is
// told in a message box and the answer is false.
bool hasCapacityForFixtures(uint64_t count);
bool hasCapacityForFixtureInstances(uint64_t count);
bool hasCapacityForFixtureElements(uint64_t count);

// The records of existing objects, for copies.
void describeFixture(FixtureDescription& description, const Fixture& fixture);
void describeInstancePlacement(InstancePlacement& placement, const FixtureInstance& instance);
// The type's default element size and shape.
void copyPlacementDefaults(InstancePlacement& placement, const FixtureModelSpec& spec);

// The fixture's user number: the old one goes back to the pool, a new one other than 0 is
// taken (moving the pool's hint when asked); 0 leaves the number as it is. Returns the old
// number.
uint32_t setFixtureUserNumber(Fixture& fixture, uint32_t number, bool moveHint);

// A new fixture of the type, with its elements, recorded as a user of the type.
Archive::ObjectPtr<Fixture> createFixture(Archive::ObjectId fixtureModelId);
Archive::ObjectId createFixtureFromDescription(const FixtureDescription& description);
Archive::ObjectId createFixtureInstance(Archive::ObjectId fixtureId, const QPointF& position,
                                        const InstancePlacement& placement);
// One fixture per position, numbered on from the description's number (the next free
// ones), ordered on from its order position, each with one instance and in its type's
// default group. Stops early, without error, when the number pool runs out.
void createFixtures(FixtureCreation& result, const std::vector<QPoint>& positions, FixtureDescription description,
                    const InstancePlacement& placement, const CustomProperties::NamedValues& customValues,
                    TimelineBuildMap& builds);
// One position of a row whose instances each have their own angle.
struct AngledPosition
{
    QPointF point;
    uint16_t angle = 0;
    // The space the point is in, when it is not the placement's (-1).
    int32_t spaceId = -1;
};
// The same with each instance at its position's angle.
void createFixtures(FixtureCreation& result, const std::vector<AngledPosition>& positions,
                    FixtureDescription description, InstancePlacement placement,
                    const CustomProperties::NamedValues& customValues, TimelineBuildMap& builds);

} // namespace PellixOperations
