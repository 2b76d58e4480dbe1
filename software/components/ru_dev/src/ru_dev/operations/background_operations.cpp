#include "ru_dev/operations/background_operations.h"

#include <QtGui/QImageReader>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "output/layout.h"
#include "project/project_properties.h"

namespace PellixOperations {

std::vector<uint32_t> backgroundListOf(int32_t ownerKind, int32_t ownerId)
{
    if (ownerKind == LAYOUT_OWNER_KIND) {
        if (const auto layout = Archive::getCurrent<Layout>(Archive::ObjectId(ownerId)))
            return layout->properties().backgroundElements;
    } else if (ownerKind == PROJECT_OWNER_KIND && ownerId == 0) {
        if (const auto project = Archive::getCurrent<ProjectProperties>(ProjectProperties::OBJECT_ID))
            return project->layout.backgroundElements;
    }
    return {};
}

void setBackgroundList(int32_t ownerKind, int32_t ownerId, const std::vector<uint32_t>& elements)
{
    if (ownerKind == LAYOUT_OWNER_KIND) {
        if (auto layout = Archive::edit<Layout>(Archive::ObjectId(ownerId)))
            layout->properties().backgroundElements = elements;
    } else if (ownerKind == PROJECT_OWNER_KIND && ownerId == 0) {
        if (auto project = Archive::edit<ProjectProperties>(ProjectProperties::OBJECT_ID))
            project->layout.backgroundElements = elements;
    }
}

void attachBackgroundImage(BackgroundElement& element, ResourceManager* resources)
{
    if (element.name().isEmpty()) {
        element.setImageUuid(QUuid());
        return;
    }
    if (!resources)
        return;
    if (element.imageUuid().isNull())
        element.setImageUuid(resources->importFile(element.name()));
    if (!element.imageUuid().isNull())
        resources->setResourceUse(element.imageUuid(), ResourceUsage::BackgroundElements, true);
}

void releaseBackgroundImage(const BackgroundElement& element, ResourceManager* resources)
{
    if (resources && !element.imageUuid().isNull())
        resources->setResourceUse(element.imageUuid(), ResourceUsage::BackgroundElements, false);
}

namespace background_operations_detail {

QSizeF imagePixelSize(const BackgroundElement& element)
{
    if (!element.clipRect().isNull())
        return element.clipRect().size();
    constexpr Archive::ArrayId RESOURCE_ARRAY = 37;
    constexpr Archive::ObjectId RESOURCE_MANAGER = 27;
    const auto holder = Archive::getCurrent(RESOURCE_ARRAY, RESOURCE_MANAGER);
    const auto* resources = holder ? dynamic_cast<const ResourceManager*>(holder.get()) : nullptr;
    if (!resources || element.imageUuid().isNull())
        return {};
    const QString path = resources->resolvedPath(element.imageUuid());
    if (path.isEmpty())
        return {};
    return QSizeF(QImageReader(path).size());
}

} // namespace background_operations_detail

using namespace background_operations_detail;

QRectF backgroundBounds(int32_t layoutId)
{
    const auto layout = Archive::getCurrent<Layout>(Archive::ObjectId(layoutId));
    if (!layout)
        return {};
    const bool unscaled = UsageTracker::isLayoutOfController(layoutId);
    QRectF bounds;
    for (const uint32_t elementId : layout->properties().backgroundElements) {
        const auto element = Archive::getCurrent<BackgroundElement>(Archive::ObjectId(elementId));
        if (!element)
            continue;
        const QSizeF size = imagePixelSize(*element);
        if (!size.isValid() || size.isEmpty())
            continue;
        const double scale = unscaled ? 1.0 : element->scale();
        bounds = bounds.united(QRectF(element->position(), size * scale));
    }
    return bounds;
}

} // namespace PellixOperations
