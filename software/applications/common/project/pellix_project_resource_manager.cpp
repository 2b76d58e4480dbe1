#include "project/pellix_project_resource_manager.h"

#include <functional>

#include <QtCore/QCoreApplication>

#include "archive/typed_access.h"
#include "naming/enum_display_names.h"
#include "naming/object_names.h"
#include "output/background_element.h"
#include "output/composition.h"
#include "output/fixture_model.h"
#include "output/layout.h"
#include "output/media_clip.h"
#include "project/project_properties.h"
#include "stations/touch_station.h"

namespace pellix_resource_manager_detail {

using Archive::DatabaseId;

// One object's reference to a resource file.
struct Reference
{
    QUuid uuid;
    QString filePath;
    QString displayName;
    uint32_t usageBit = 0;
    // False for references that count uses but name no file of their own (a mask that is
    // held by the adjustment itself).
    bool indexed = true;
};

using Visit = std::function<void(const Reference&)>;

// A background element stands for its image: the resource UUID and, in its name, the
// path of the image file.
void visitBackgrounds(const std::vector<uint32_t>& elementIds, const QString& displayName, DatabaseId databaseId,
                      const Visit& visit)
{
    for (uint32_t elementId : elementIds) {
        const auto element = Archive::getCurrent<BackgroundElement>(Archive::ObjectId(elementId), databaseId);
        if (element)
            visit({element->imageUuid(), element->name(), displayName, ResourceUsage::BackgroundElements});
    }
}

// Bit 32: entries 0 and 1 of every TouchStation, named by the station's display name.
void visitTouchStations(DatabaseId databaseId, const Visit& visit)
{
    auto stations = Archive::iterateCurrent<TouchStation>(databaseId);
    while (stations.advance()) {
        const QString name = Station::displayName(int32_t(stations->objectId()), false, nullptr, databaseId);
        for (uint8_t zone : {uint8_t(0), uint8_t(1)}) {
            visit({stations->welcomeImageResource(zone), stations->welcomeImageName(zone), name,
                   ResourceUsage::TouchStations});
        }
    }
}

// Bit 2: the default layout backgrounds that the project properties list.
void visitDefaultBackgrounds(DatabaseId databaseId, const Visit& visit)
{
    const auto properties = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID, databaseId);
    if (properties) {
        visitBackgrounds(properties->layout.backgroundElements,
                         QCoreApplication::translate("PellixProjectResourceManager", "Default layout background"),
                         databaseId, visit);
    }
}

void visitLayoutBackgrounds(DatabaseId databaseId, const Visit& visit)
{
    auto layouts = Archive::iterateCurrent<Layout>(databaseId);
    while (layouts.advance())
        visitBackgrounds(layouts->properties().backgroundElements,
                         ObjectNames::layoutName(layouts->objectId(), nullptr, databaseId), databaseId, visit);
}

// Bit 4: every MediaClip's resource UUID and file, named through "%1" by the clip's name.
void visitMediaClips(DatabaseId databaseId, const Visit& visit)
{
    auto clips = Archive::iterateCurrent<MediaClip>(databaseId);
    while (clips.advance()) {
        visit({clips->mediaResource, clips->sourcePath, QCoreApplication::translate("QObject", "%1").arg(clips->id.name()),
               ResourceUsage::MediaClips});
    }
}

// Bit 64: every DmxRecording's resource UUID and file, named by the recording's name.
void visitDmxRecordings(DatabaseId databaseId, const Visit& visit)
{
    auto recordings = Archive::iterateCurrent<DmxRecording>(databaseId);
    while (recordings.advance())
        visit({recordings->dataResource, recordings->sourceText, recordings->name, ResourceUsage::DmxRecordings});
}

// Fixture types without a resource UUID have no definition file of the project's own.
void visitFixtureTypes(DatabaseId databaseId, const Visit& visit)
{
    auto models = Archive::iterateCurrent<FixtureModel>(databaseId);
    while (models.advance()) {
        if (models->definitionResource.isNull())
            continue;
        QString name = models->spec.name;
        if (models->spec.legacy)
            name += QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
        visit({models->definitionResource, models->definitionFile, name, ResourceUsage::FixtureTypes});
    }
}

// Bit 16: each Adjustment's mask UUID and file, indexed only when the mask source kind is
// 2 (a file), named by the adjustment's display name.
void visitAdjustments(DatabaseId databaseId, const Visit& visit)
{
    auto adjustments = Archive::iterateCurrent<Adjustment>(databaseId);
    while (adjustments.advance()) {
        const OutputMask& mask = adjustments->mask;
        visit({mask.resourceUuid, mask.resourceName, ObjectNames::adjustmentName(adjustments->objectId(), false, nullptr, databaseId),
               ResourceUsage::Masks, mask.kind == OutputMask::FromResource});
    }
}

// Bit 16: each Composition entry's mask UUID, indexed only when its source kind is 2, named by the composition's
// display name, " - " and the entry's content target (the high four bits of its key).
void visitCompositions(DatabaseId databaseId, const Visit& visit)
{
    auto compositions = Archive::iterateCurrent<Composition>(databaseId);
    while (compositions.advance()) {
        const QString name = ObjectNames::compositionName(compositions->objectId(), false, nullptr, databaseId);
        for (const auto& [key, target] : compositions->contentTargets) {
            visit({target.mask.resourceUuid, target.mask.resourceName,
                   name + QLatin1String(" - ") + contentTargetIndexName(key >> 4), ResourceUsage::Masks,
                   target.mask.kind == OutputMask::FromResource});
        }
    }
}

// Every reference, in the order in which the index registers them.
void visitReferences(DatabaseId databaseId, const Visit& visit)
{
    visitTouchStations(databaseId, visit);
    visitDefaultBackgrounds(databaseId, visit);
    visitLayoutBackgrounds(databaseId, visit);
    visitMediaClips(databaseId, visit);
    visitDmxRecordings(databaseId, visit);
    visitFixtureTypes(databaseId, visit);
    visitAdjustments(databaseId, visit);
    visitCompositions(databaseId, visit);
}

} // namespace pellix_resource_manager_detail

void PellixProjectResourceManager::setUp(const QString& workingFolder, Archive::DatabaseId databaseId)
{
    m_workingFolder = workingFolder;
    scanFolder(workingFolder + QLatin1Char('/') + QLatin1String(RESOURCES_FOLDER));
    indexUsedResources(databaseId);
    countUsage(databaseId);
}

void PellixProjectResourceManager::indexUsedResources(Archive::DatabaseId databaseId)
{
    using pellix_resource_manager_detail::Reference;
    m_conflicts.clear();
    m_conflictingUuids.clear();
    pellix_resource_manager_detail::visitReferences(databaseId, [this](const Reference& reference) {
        if (!reference.indexed)
            return;
        if (addResource(reference.usageBit, reference.uuid, reference.filePath).status != ResourceManager::Conflict)
            return;
        m_conflicts.push_back(
            {reference.displayName, reference.uuid, reference.filePath, uint16_t(reference.usageBit)});
        m_conflictingUuids.insert(reference.uuid);
    });
}

void PellixProjectResourceManager::countUsage(Archive::DatabaseId databaseId)
{
    using pellix_resource_manager_detail::Reference;
    pellix_resource_manager_detail::visitReferences(databaseId, [this](const Reference& reference) {
        setResourceUse(reference.uuid, reference.usageBit, true);
    });
}

void PellixProjectResourceManager::moveWorkingFolder(const QString& newFolder)
{
    if (m_workingFolder.isEmpty() || m_workingFolder == newFolder)
        return;
    rebaseFolderPaths(m_workingFolder, newFolder);
    m_workingFolder = newFolder;
}
