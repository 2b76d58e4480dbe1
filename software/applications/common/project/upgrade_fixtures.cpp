// Project upgrade: fixture types, fixtures, pixel matrices, pixture containers and the
// automatic fixture-type groups.

#include <map>
#include <vector>

#include <QtCore/QCoreApplication>

#include "archive/archive_access.h"
#include "archive/legacy_streamed_data.h"
#include "archive/typed_access.h"
#include "groups/group.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/function.h"
#include "output/pixel_matrix.h"
#include "output/pixture_container.h"
#include "project/project_upgrade.h"

namespace ProjectUpgrade {

namespace upgrade_fixtures_detail {

// Fixed object ids in the group array. Group 3 is removed by fixupFixtureTypeGroups(), which lists
// the new per-type groups in group 1.
constexpr Archive::ObjectId ALL_GROUPS = 0;
constexpr Archive::ObjectId ALL_FIXTURES = 1;
constexpr Archive::ObjectId OLD_TYPE_GROUPS = 3;
// fixupPlacedFixtures() ignores fixtures with this id or a higher one.
constexpr Archive::ObjectId TRACKED_FIXTURE_LIMIT = 2000;
constexpr int32_t HIGHEST_EFFECT_ORDER = 2000;
constexpr uint32_t SMALL_CONTAINER = 256000;
constexpr uint32_t LARGE_CONTAINER = 512000;
constexpr uint8_t OLD_DALI_FADE_RATE = 1;
// The category bit of the functions that the beta step creates.
constexpr int32_t BETA_FUNCTION_CATEGORY = 0x80;

// Calling an empty std::function would throw, so an absent library gives an empty name instead.
QString manufacturerName(const Libraries& libraries, const FixtureModelKey& key)
{
    return libraries.manufacturerName ? libraries.manufacturerName(key.manufacturerId()) : QString();
}

// Fixture types were kept inside each fixture: one type per distinct key, built from the
// first fixture that carried it, with one type element per element of that fixture.
void extractEmbeddedTypes(Archive::DatabaseId databaseId, const Libraries& libraries, const LegacyStreamedData& legacy)
{
    const auto* fixtures = legacy.findSection<FixtureLegacySection>();
    if (!fixtures)
        return;
    const auto* elements = legacy.findSection<FixtureElementLegacySection>();
    // Maps a type key to the FixtureModel made for it. If fixtures 3 and 8 carry the same key,
    // whichever comes first builds the type and the other one only takes its id.
    std::map<uint32_t, Archive::ObjectId> typesByKey;
    for (const auto& [fixtureId, header] : fixtures->fixtureHeaders) {
        auto fixture = Archive::edit<Fixture>(fixtureId, databaseId);
        // A fixture that is gone is skipped before the type lookup, so it doesn't cause a type to
        // be created either.
        if (!fixture)
            continue;
        auto known = typesByKey.find(header.key.value());
        if (known == typesByKey.end()) {
            auto type = Archive::ObjectPtr<FixtureModel>::fromNewObject(new FixtureModel(), 0, 0);
            type->spec = header;
            type->manufacturerName = manufacturerName(libraries, header.key);
            // Adds one entry per element id, a default one where nothing was recorded. Leaving
            // entries out would shift the positions that the index loop below gives to the
            // fixture's elements.
            for (Archive::ObjectId elementId : fixture->elementIds) {
                FixtureModelElement element;
                if (elements) {
                    const auto found = elements->elements.find(elementId);
                    if (found != elements->elements.end())
                        element = found->second;
                }
                type->elements.push_back(element);
            }
            if (const auto names = fixtures->patchGroupNames.find(fixtureId); names != fixtures->patchGroupNames.end()) {
                for (const auto& [group, name] : names->second)
                    type->patchGroupNames[int32_t(group)] = name;
            }
            Archive::ObjectId typeId = Archive::INVALID_OBJECT;
            Archive::add(FixtureModel::ARRAY_ID, typeId, type, databaseId);
            known = typesByKey.emplace(header.key.value(), typeId).first;
        }
        fixture->fixtureType = known->second;
        // The index links a fixture's element to the entry at the same position in the type. It
        // also counts elements that are gone: with ids 10, 11 and 12 and 11 missing, 10 gets 0 and
        // 12 gets 2.
        uint32_t index = 0;
        for (Archive::ObjectId elementId : fixture->elementIds) {
            if (auto element = Archive::edit<FixtureElement>(elementId, databaseId))
                element->set(element->fixtureId(), index);
            ++index;
        }
    }
}

} // namespace upgrade_fixtures_detail

void fixupFixtureTypes(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries,
                       const LegacyStreamedData* legacy)
{
    using namespace upgrade_fixtures_detail;
    if (version <= 61 && legacy)
        extractEmbeddedTypes(databaseId, libraries, *legacy);
    if (version < 539) {
        // DALI types address one channel per element and patch point.
        auto it = Archive::iterateForEdit<FixtureModel>(databaseId);
        while (it.advance()) {
            if (it->spec.modelClass != ModelClassDali)
                continue;
            // Types are tested through the iterator first and opened for editing only when they
            // are of the DALI class.
            auto type = it.edit();
            for (FixtureModelElement& element : type->elements) {
                element.flags |= FixtureModelElement::ChannelPerPatchPoint;
                for (PatchPointData& point : element.patchPoints)
                    point.channels = 1;
            }
        }
    }
    // Without the library the stored names must stay; the helper would return an empty string for
    // each type and the loop would blank them.
    if (version < 587 && libraries.manufacturerName) {
        auto it = Archive::iterateForEdit<FixtureModel>(databaseId);
        while (it.advance()) {
            const QString name = manufacturerName(libraries, it->spec.key);
            if (name != it->manufacturerName)
                it.edit()->manufacturerName = name;
        }
    }
}

void fixupDimmerElements(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_fixtures_detail;
    const auto* section = legacy ? legacy->findSection<FixtureLegacySection>() : nullptr;
    if (version < 380 && section) {
        for (Archive::ObjectId fixtureId : section->daliFixtures) {
            auto fixture = Archive::edit<Fixture>(fixtureId, databaseId);
            if (!fixture)
                continue;
            const auto type = Archive::getCurrent<FixtureModel>(fixture->fixtureType, databaseId);
            // A fixture whose type can't be found is marked as not DALI, so the gear settings step
            // below passes it over.
            fixture->daliColourType = type ? type->daliColourType() : Fixture::NOT_DALI;
        }
    }
    if (version < 738) {
        // Older DALI fixtures take the default gear settings with fade rate 1, the rate
        // their files were made for.
        DaliFixtureProperties upgraded;
        upgraded.fadeRate = OLD_DALI_FADE_RATE;
        auto it = Archive::iterateForEdit<Fixture>(databaseId);
        while (it.advance()) {
            // Reads the colour type that the step above fills in for versions below 380, so that
            // step has to stay first. Fixtures that already hold exactly these settings are not
            // opened for editing.
            if (it->daliColourType != Fixture::NOT_DALI && it->daliProperties != upgraded)
                it.edit()->daliProperties = upgraded;
        }
    }
}

// Puts an invalid effect order back to 1, but only for fixtures that some FixtureInstance refers
// to. The ids are gathered in a first pass so that the second needs just one set lookup per
// fixture.
void fixupPlacedFixtures(uint16_t version, Archive::DatabaseId databaseId)
{
    using namespace upgrade_fixtures_detail;
    if (version >= 737)
        return;
    std::set<Archive::ObjectId> placed;
    auto instances = Archive::iterate<FixtureInstance>(databaseId);
    while (instances.advance()) {
        if (instances->fixtureId < TRACKED_FIXTURE_LIMIT)
            placed.insert(instances->fixtureId);
    }
    auto it = Archive::iterateForEdit<Fixture>(databaseId);
    while (it.advance()) {
        if (placed.count(it->objectId()) == 0)
            continue;
        // One unsigned comparison covers both ends of the range 1 to 2000. An order of 0 wraps to
        // 4294967295 and is reset, 1 becomes 0 and 2000 becomes 1999 and both stay, and 2001
        // becomes 2000 and is reset. Negative values wrap to large numbers and are reset too. The
        // new value 1 may be shared by several fixtures.
        if (uint32_t(it->effectOrder) - 1u >= uint32_t(HIGHEST_EFFECT_ORDER))
            it.edit()->effectOrder = 1;
    }
}

// Drops matrix entries whose fixture or element no longer fits. Keys are collected first and
// removed afterwards, so the entries don't change while the loop walks them, and a matrix without
// stale entries is never opened for editing.
void fixupPixelMatrixCells(uint16_t version, Archive::DatabaseId databaseId)
{
    if (version >= 274)
        return;
    auto it = Archive::iterate<PixelMatrix>(databaseId);
    while (it.advance()) {
        std::vector<uint64_t> stale;
        for (const auto& [key, entry] : it->entries()) {
            const auto fixture = Archive::get<Fixture>(Archive::ObjectId(key.first), databaseId);
            bool bad = !fixture;
            // A whole-fixture entry has no element to check. Otherwise the element must exist and
            // belong to the fixture in the same key: an entry for fixture 12 and element 40 is
            // stale when element 40 belongs to fixture 13.
            if (!bad && key.second != PixmatFixtureInfo::WHOLE_FIXTURE) {
                const auto element = Archive::get<FixtureElement>(Archive::ObjectId(key.second), databaseId);
                bad = !element || element->fixtureId() != Archive::ObjectId(key.first);
            }
            if (bad)
                stale.push_back(entry.key64());
        }
        if (stale.empty())
            continue;
        auto matrix = Archive::edit<PixelMatrix>(it->objectId(), databaseId);
        for (uint64_t key : stale)
            matrix->removeFixture(key, databaseId);
    }
}

// Looks at the types that fixtures use, so a type without fixtures neither triggers the warning
// nor adds functions. The two flags are collected over all fixtures and may both end up set, in
// which case both sets of functions are added.
void fixupBetaFixtureTypes(uint16_t version, Archive::DatabaseId databaseId, const Libraries& libraries)
{
    using namespace upgrade_fixtures_detail;
    if (version >= 36)
        return;
    bool hue = false;
    bool white = false;
    auto fixtures = Archive::iterateCurrent<Fixture>(databaseId);
    while (fixtures.advance()) {
        const auto type = Archive::getCurrent<FixtureModel>(fixtures->fixtureType, databaseId);
        if (!type)
            continue;
        for (const FixtureModelElement& element : type->elements) {
            const bool mapsColour = element.hasParameter(FixtureModelElement::WarmWhite) ||
                                    element.hasParameter(FixtureModelElement::CoolWhite) ||
                                    element.hasParameter(FixtureModelElement::Hue) ||
                                    element.hasParameter(FixtureModelElement::Saturation);
            if (!mapsColour)
                continue;
            if (element.flags & FixtureModelElement::HsbMixing)
                hue = true;
            else
                white = true;
            // The first element that maps a colour decides for the whole fixture; later elements
            // of its type are not examined.
            break;
        }
    }
    if (!hue && !white)
        return;
    if (libraries.warn)
        libraries.warn(QCoreApplication::translate("ProjectUpgrade", "Unsupported fixture types"),
                       QCoreApplication::translate("ProjectUpgrade",
                                                   "This project contains fixture types that have changed during beta "
                                                   "testing and may now not work correctly.\nPlease contact support "
                                                   "if you need to continue using this project."));
    // The parameter numbers of FixtureModelElement serve as the object ids of the functions. Each
    // function therefore has to be added under its given id, and one already stored there is left
    // as it is.
    auto addMissing = [&](Archive::ObjectId functionId, const char* name) {
        if (Archive::get<Function>(functionId, databaseId))
            return;
        auto function = Archive::ObjectPtr<Function>::fromNewObject(
            new Function(QString::fromLatin1(name), BETA_FUNCTION_CATEGORY), 0, 0);
        Archive::ObjectId id = functionId;
        Archive::add(Function::ARRAY_ID, id, function, databaseId);
    };
    if (hue) {
        addMissing(FixtureModelElement::Hue, "Hue");
        addMissing(FixtureModelElement::Saturation, "Saturation");
        addMissing(FixtureModelElement::Brightness, "Brightness");
    }
    if (white) {
        addMissing(FixtureModelElement::WarmWhite, "Warm White");
        addMissing(FixtureModelElement::CoolWhite, "Cool White");
    }
}

// Replaces the old type group 3 with one "All ..." group per fixture type. The stages build on
// each other: a project of version 120 skips the first, loses group 3 in the second, and the third
// then finds the group gone and takes its key out of group 0. A project of version 303 runs only
// the third.
void fixupFixtureTypeGroups(uint16_t version, Archive::DatabaseId databaseId, const RunState& state)
{
    using namespace upgrade_fixtures_detail;
    const FixOrGroupKey oldGroupKey = FixOrGroupKey::group(uint16_t(OLD_TYPE_GROUPS));
    if (version < 38) {
        if (auto all = Archive::edit<Group>(ALL_GROUPS, databaseId))
            all->removeKey(oldGroupKey);
    }
    if (version < 300) {
        removeIfPresent(Group::ARRAY_ID, OLD_TYPE_GROUPS, databaseId);
        if (!state.fixturesByType.empty()) {
            // May be null when group 1 is gone; the type groups are still created then, just not
            // listed there.
            auto allFixtures = Archive::edit<Group>(ALL_FIXTURES, databaseId);
            for (const auto& [typeId, fixtures] : state.fixturesByType) {
                const auto type = Archive::getCurrent<FixtureModel>(typeId, databaseId);
                if (!type)
                    continue;
                auto group = Archive::ObjectPtr<Group>::fromNewObject(new Group(), 0, 0);
                group->setFixtureModelKey(type->spec.key);
                const QString typeName = type->spec.legacy ? type->spec.name + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX)
                                                           : type->spec.name;
                group->userId.setName(QCoreApplication::translate("ProjectUpgrade", "All %1").arg(typeName));
                // The map is ordered by user number, so fixtures recorded as 7 and 2 are inserted
                // as 2, then 7.
                for (const auto& [number, key] : fixtures)
                    group->insertKey(key, -1);
                Archive::ObjectId groupId = Archive::INVALID_OBJECT;
                Archive::add(Group::ARRAY_ID, groupId, group, databaseId);
                if (allFixtures)
                    allFixtures->insertKey(FixOrGroupKey::group(uint16_t(groupId)), -1);
            }
        }
    }
    // Must follow the removal above, since the test depends on group 3 being gone. Where the group
    // still exists, its key stays in group 0.
    if (version < 307 && !Archive::getCurrent<Group>(OLD_TYPE_GROUPS, databaseId)) {
        if (auto all = Archive::edit<Group>(ALL_GROUPS, databaseId)) {
            if (all->containsKey(oldGroupKey))
                all->removeKey(oldGroupKey);
        }
    }
}

// Sets each container's capacity from the controller that refers to it, then allocates the
// pixtures recorded while reading. Without recorded data only the capacities change.
void fixupPixtureContainers(uint16_t version, Archive::DatabaseId databaseId, const LegacyStreamedData* legacy)
{
    using namespace upgrade_fixtures_detail;
    if (version >= 72)
        return;
    // Container id to capacity. Other controller kinds add nothing, and if two listed controllers
    // name the same container, the later one in the iteration wins.
    std::map<uint32_t, uint32_t> capacities;
    auto controllers = Archive::iterate<Controller>(databaseId);
    while (controllers.advance()) {
        if (controllers->kind() == Controller::Zmv)
            capacities[controllers->pixtureContainerId()] = SMALL_CONTAINER;
        else if (controllers->kind() == Controller::ZmvPlus)
            capacities[controllers->pixtureContainerId()] = LARGE_CONTAINER;
    }
    const auto* section = legacy ? legacy->findSection<PixtureContainerLegacy>() : nullptr;
    auto it = Archive::iterateForEdit<PixtureContainer>(databaseId);
    while (it.advance()) {
        auto container = it.edit();
        const auto mapped = capacities.find(uint32_t(container->objectId()));
        // A container that no Zmv or ZmvPlus controller refers to gets the small capacity.
        container->setCapacity(mapped == capacities.end() ? SMALL_CONTAINER : mapped->second);
        if (!section)
            continue;
        const auto pixels = section->legacyPixels.find(container->objectId());
        if (pixels == section->legacyPixels.end())
            continue;
        // The position in the recorded list is the index passed to allocate(), so skipping an
        // entry without a model doesn't move the ones after it.
        for (size_t i = 0; i < pixels->second.size(); ++i) {
            Pixture pixture = pixels->second[i];
            if (pixture.fixtureModelId == Pixture::NO_FIXTURE_MODEL)
                continue;
            // Below version 68 the user number is derived from the position, counting from 1:
            // entry 0 gets 1 and entry 41 gets 42. The mask keeps it within 24 bits, so position
            // 16777215 would give 0. Versions 68 to 71 keep the recorded number.
            if (version < 68)
                pixture.userNumber = uint32_t(i + 1) & 0xFFFFFFu;
            const auto type = Archive::getCurrent<FixtureModel>(pixture.fixtureModelId, databaseId);
            container->allocate(int32_t(i), pixture, type.get());
        }
    }
}

} // namespace ProjectUpgrade
