#include "ru_dev/operations/background_operations.h"

#include <QtGui/QImageReader>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "io/resource_manager.h"
#include "output/layout.h"
#include "project/project_properties.h"
#include "ru_dev/plan/plan_feedback_resources.h"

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

uint32_t createBackgroundElement()
{
    auto element = Archive::ObjectPtr<BackgroundElement>::fromNewObject(new BackgroundElement(), 0, 0);
    Archive::ObjectId elementId = Archive::INVALID_OBJECT;
    Archive::add(BackgroundElement::ARRAY_ID, elementId, element);
    return elementId;
}

void swapBackgroundImage(BackgroundElement& element, QUuid& uuid, QString& path, ResourceManager* resources)
{
    const QUuid formerUuid = element.imageUuid();
    const QString formerPath = element.name();
    releaseBackgroundImage(element, resources);
    element.setImageUuid(path.isEmpty() ? QUuid() : uuid);
    element.setName(path);
    attachBackgroundImage(element, resources);
    uuid = formerUuid;
    // A name without a resource (a damaged or very old element) showed no image: handing it
    // back would make the next call import a file that the project names, wherever it
    // lies, so the element gets no image back instead.
    path = formerUuid.isNull() ? QString() : formerPath;
}

namespace background_operations_detail {

// The size of the element's image as read within its clip rectangle; empty when the file
// is not one the project may open or cannot be read.
QSizeF imagePixelSize(const BackgroundElement& element, const ResourceManager* resources)
{
    if (!resources || element.imageUuid().isNull())
        return {};
    // Only files inside the project's resource folders, or picked by the user in this
    // session: a name from the project file is never followed elsewhere.
    const QString path = resources->resolvedPath(element.imageUuid());
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    if (!element.clipRect().isNull())
        reader.setClipRect(element.clipRect().toRect());
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QSizeF(image.size());
}

} // namespace background_operations_detail

using namespace background_operations_detail;

QRectF layoutBackgroundBounds(int32_t layoutId, const ResourceManager* resources)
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
        const QSizeF size = imagePixelSize(*element, resources);
        if (size.isEmpty())
            continue;
        const double scale = unscaled ? 1.0 : element->scale();
        const QRectF rect(element->position(), size * scale);
        if (rect.isNull())
            continue;
        bounds = bounds.united(rect);
    }
    return bounds;
}

QRectF backgroundBounds(int32_t layoutId)
{
    constexpr Archive::ArrayId RESOURCE_ARRAY = 37;
    constexpr Archive::ObjectId RESOURCE_MANAGER = 27;
    const auto holder = Archive::getCurrent(RESOURCE_ARRAY, RESOURCE_MANAGER);
    return layoutBackgroundBounds(layoutId, holder ? dynamic_cast<const ResourceManager*>(holder.get()) : nullptr);
}

const QPixmap& goboPixmap(PlanFeedbackResources& resources, const QString& name)
{
    return resources.picture(name);
}

} // namespace PellixOperations
