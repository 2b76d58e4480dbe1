#include "ru_dev/operations/fixture_operations.h"

#include <algorithm>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "ru_dev/operations/capacity_checks.h"
#include "ru_dev/operations/removed_objects.h"

namespace PellixOperations {
namespace fixture_operations_detail {

constexpr int32_t FIXTURE_KIND = 2;
constexpr int32_t FIXTURE_MODEL_KIND = 34;
constexpr int32_t DALI_FEATURE = 5;
constexpr size_t FIXTURE_SLOTS = 2000;
constexpr int32_t LAST_ORDER_POSITION = 2000;

bool isDaliType(Archive::ObjectId fixtureModelId)
{
    const auto type = Archive::getCurrent<FixtureModel>(fixtureModelId);
    return type && type->spec.modelClass == ModelClassDali;
}

// The custom properties as the edit changes them; a project without them has no values to
// keep.
Archive::ObjectPtr<CustomProperties> editCustomProperties()
{
    return Archive::edit<CustomProperties>(CustomProperties::OBJECT_ID);
}

} // namespace fixture_operations_detail

bool hasCapacityForFixtures(uint64_t count)
{
    return checkArrayCapacity(Fixture::ARRAY_ID, count);
}

bool hasCapacityForFixtureInstances(uint64_t count)
{
    return checkArrayCapacity(FixtureInstance::ARRAY_ID, count);
}

bool hasCapacityForFixtureElements(uint64_t count)
{
    return checkArrayCapacity(FixtureElement::ARRAY_ID, count);
}

void describeFixture(FixtureDescription& description, const Fixture& fixture)
{
    using namespace fixture_operations_detail;
    if (const auto type = Archive::getCurrent<FixtureModel>(fixture.fixtureType))
        description.fixtureModelKey = type->spec.key;
    description.fixtureModelId = fixture.fixtureType;
    description.name = fixture.userId.name();
    description.userNumber = uint32_t(fixture.userId.number());
    description.orderPosition = fixture.effectOrder;
    if (isDaliType(fixture.fixtureType)) {
        const DaliFixtureProperties& dali = fixture.daliProperties;
        description.dali.bytes = {dali.minLevel,    dali.maxLevel, dali.powerOnLevel, dali.failureLevel,
                                  dali.fadeTime,    dali.fadeRate, dali.prolongTime,  dali.prolongEnabled ? 1u : 0u};
        description.dali.words = {dali.minColourTemperature, dali.maxColourTemperature};
    } else {
        description.output.dimmerCurve = fixture.dimmerCurve;
        description.output.setting = fixture.maximumIntensity;
        description.output.invertPan = fixture.invertPan;
        description.output.invertTilt = fixture.invertTilt;
        description.output.swapPanTilt = fixture.swapPanTilt;
    }
}

void describeInstancePlacement(InstancePlacement& placement, const FixtureInstance& instance)
{
    placement = InstancePlacement();
    placement.spaceId = int32_t(instance.location.spaceId);
    placement.name = instance.instanceText;
    placement.angle = instance.angle;
    placement.flag = instance.instanceFlag;
    placement.width = instance.width;
    placement.height = instance.height;
    placement.shape = instance.shape;
    placement.value = instance.instanceRef;
}

void copyPlacementDefaults(InstancePlacement& placement, const FixtureModelSpec& spec)
{
    placement.width = spec.elementWidth;
    placement.height = spec.elementHeight;
    placement.shape = uint8_t(spec.shape);
}

uint32_t setFixtureUserNumber(Fixture& fixture, uint32_t number, bool moveHint)
{
    using namespace fixture_operations_detail;
    const uint32_t former = uint32_t(fixture.userId.number());
    const int32_t fixtureId = int32_t(fixture.objectId());
    if (former != 0)
        UsageTracker::releaseNumber(FIXTURE_KIND, former, fixtureId);
    if (number != 0) {
        fixture.userId.setNumber(int32_t(number));
        UsageTracker::claimNumber(FIXTURE_KIND, number, moveHint, fixtureId);
    }
    return former;
}

Archive::ObjectPtr<Fixture> createFixture(Archive::ObjectId fixtureModelId)
{
    using namespace fixture_operations_detail;
    auto fixture = Archive::ObjectPtr<Fixture>::fromNewObject(new Fixture(), 0, 0);
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    Archive::add(Fixture::ARRAY_ID, fixtureId, fixture);
    fixture->initFromFixtureType(fixtureModelId);
    // The number comes later (setFixtureUserNumber); the rest of what a fixture records.
    UsageTracker::addUsage(FIXTURE_MODEL_KIND, int32_t(fixture->fixtureType), FIXTURE_KIND, int32_t(fixtureId));
    if (fixture->daliColourType != Fixture::NOT_DALI)
        UsageTracker::addGuiFeatureUse(DALI_FEATURE);
    return fixture;
}

Archive::ObjectId createFixtureFromDescription(const FixtureDescription& description)
{
    using namespace fixture_operations_detail;
    auto fixture = createFixture(description.fixtureModelId);
    setFixtureUserNumber(*fixture, description.userNumber, true);
    fixture->userId.setName(description.name);
    fixture->effectOrder = description.orderPosition;
    if (isDaliType(description.fixtureModelId)) {
        const auto& bytes = description.dali.bytes;
        DaliFixtureProperties& dali = fixture->daliProperties;
        dali.minLevel = uint8_t(bytes[0]);
        dali.maxLevel = uint8_t(bytes[1]);
        dali.powerOnLevel = uint8_t(bytes[2]);
        dali.failureLevel = uint8_t(bytes[3]);
        dali.fadeTime = uint8_t(bytes[4]);
        dali.fadeRate = uint8_t(bytes[5]);
        dali.prolongTime = uint8_t(bytes[6]);
        dali.prolongEnabled = bytes[7] != 0;
        dali.minColourTemperature = description.dali.words[0];
        dali.maxColourTemperature = description.dali.words[1];
    } else {
        fixture->dimmerCurve = DimmerCurveId(description.output.dimmerCurve);
        fixture->maximumIntensity = description.output.setting;
        fixture->invertPan = description.output.invertPan;
        fixture->invertTilt = description.output.invertTilt;
        fixture->swapPanTilt = description.output.swapPanTilt;
    }
    return fixture->objectId();
}

Archive::ObjectId createFixtureInstance(Archive::ObjectId fixtureId, const QPointF& position,
                                        const InstancePlacement& placement)
{
    auto instance = Archive::ObjectPtr<FixtureInstance>::fromNewObject(new FixtureInstance(), 0, 0);
    instance->fixtureId = fixtureId;
    instance->location = SpaceLocation(Archive::ObjectId(placement.spaceId), position);
    instance->angle = placement.angle;
    instance->instanceFlag = placement.flag;
    instance->width = placement.width;
    instance->height = placement.height;
    instance->shape = placement.shape;
    instance->instanceRef = placement.value;
    instance->instanceText = placement.name;
    Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
    Archive::add(FixtureInstance::ARRAY_ID, instanceId, instance);
    UsageTracker::updateFixtureInstance(*instance);
    return instanceId;
}

void createFixtures(FixtureCreation& result, const std::vector<QPoint>& positions, FixtureDescription description,
                    const InstancePlacement& placement, const CustomProperties::NamedValues& customValues,
                    TimelineBuildMap& builds)
{
    std::vector<AngledPosition> angled;
    angled.reserve(positions.size());
    for (const QPoint& position : positions)
        angled.push_back({QPointF(position), placement.angle});
    createFixtures(result, angled, std::move(description), placement, customValues, builds);
}

void createFixtures(FixtureCreation& result, const std::vector<AngledPosition>& positions,
                    FixtureDescription description, InstancePlacement placement,
                    const CustomProperties::NamedValues& customValues, TimelineBuildMap& builds)
{
    using namespace fixture_operations_detail;
    result = FixtureCreation();
    result.fixtures.reserve(positions.size());
    auto customProperties = editCustomProperties();
    DefaultGroupAssigner assigner(description, builds);
    const int32_t placementSpace = placement.spaceId;
    for (size_t index = 0; index < positions.size(); ++index) {
        if (index > 0) {
            const uint32_t number = UsageTracker::nextFreeNumber(FIXTURE_KIND, description.userNumber, true, -1);
            if (number == 0)
                break;
            description.userNumber = number;
        }
        const Archive::ObjectId fixtureId = createFixtureFromDescription(description);
        if (customProperties)
            customProperties->setProperty(uint32_t(FIXTURE_KIND), fixtureId, customValues);
        placement.angle = positions[index].angle;
        placement.spaceId = positions[index].spaceId != -1 ? positions[index].spaceId : placementSpace;
        const Archive::ObjectId instanceId = createFixtureInstance(fixtureId, positions[index].point, placement);
        CreatedFixture created;
        created.fixtureId = fixtureId;
        created.instanceId = instanceId;
        created.groupKey = assigner.add(fixtureId);
        result.fixtures.push_back(std::move(created));
        // A description without an order position gives none to the whole row.
        if (description.orderPosition != -1)
            description.orderPosition = std::min(description.orderPosition + 1, LAST_ORDER_POSITION);
    }
    result.group = assigner.take();
    assigner.finish();
}

void FixtureCreation::undo(const std::function<void(Archive::ObjectId)>& callback)
{
    using namespace fixture_operations_detail;
    auto customProperties = editCustomProperties();
    for (CreatedFixture& created : fixtures) {
        const auto fixture = Archive::getCurrent<Fixture>(created.fixtureId);
        if (!fixture)
            continue;
        Archive::remove(Fixture::ARRAY_ID, fixture);
        UsageTracker::unclaimFixtureNumber(*fixture);
        if (callback) {
            auto copy = callback;
            copy(created.fixtureId);
        }
        created.removedFixture = fixture;
        if (customProperties)
            created.customValues = customProperties->takeValuesForObject(uint32_t(FIXTURE_KIND), created.fixtureId);
        for (const Archive::ObjectId elementId : fixture->elementIds) {
            const auto element = Archive::getCurrent<FixtureElement>(elementId);
            if (!element)
                continue;
            Archive::remove(FixtureElement::ARRAY_ID, element);
            created.removedElements.push_back(element);
        }
        if (created.instanceId != Archive::INVALID_OBJECT) {
            if (const auto instance = Archive::getCurrent<FixtureInstance>(created.instanceId)) {
                Archive::remove(FixtureInstance::ARRAY_ID, instance);
                UsageTracker::removeFixtureInstance(*instance);
                created.removedInstance = instance;
            }
        }
    }
}

void FixtureCreation::redo()
{
    using namespace fixture_operations_detail;
    auto customProperties = editCustomProperties();
    for (CreatedFixture& created : fixtures) {
        if (created.removedFixture) {
            restoreRemoved(created.removedFixture);
            UsageTracker::claimFixtureNumber(*created.removedFixture);
            created.removedFixture = Archive::ConstObjectPtr<Fixture>();
        }
        if (customProperties)
            customProperties->setProperty(uint32_t(FIXTURE_KIND), created.fixtureId, created.customValues);
        created.customValues.clear();
        for (const auto& element : created.removedElements)
            restoreRemoved(element);
        created.removedElements.clear();
        if (created.removedInstance) {
            restoreRemoved(created.removedInstance);
            UsageTracker::updateFixtureInstance(*created.removedInstance);
            created.removedInstance = Archive::ConstObjectPtr<FixtureInstance>();
        }
    }
}

bitvector FixtureCreation::createdFixtures() const
{
    using namespace fixture_operations_detail;
    bitvector result(FIXTURE_SLOTS);
    for (const CreatedFixture& created : fixtures)
        if (created.fixtureId < FIXTURE_SLOTS)
            result.set(created.fixtureId);
    return result;
}

} // namespace PellixOperations
