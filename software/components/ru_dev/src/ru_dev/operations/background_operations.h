#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "archive/object_ptr.h"
#include "output/background_element.h"

class ResourceManager;
struct PlanFeedbackResources;

// Background images of a layout or of the project canvas. An element belongs to one
// owner, which lists it in its background vector (the order is the drawing order): a
// layout (array 23, its id) or the project properties (array 0, id 0). The usage index
// keeps each element's owner, and every element that shows an image counts one use of its
// resource. Everything runs inside the calling command's edit context.
namespace PellixOperations {

inline constexpr int32_t LAYOUT_OWNER_KIND = 23;
inline constexpr int32_t PROJECT_OWNER_KIND = 0;

// A layout or the project properties.
inline bool isBackgroundOwner(int32_t ownerKind, int32_t ownerId)
{
    return ownerKind == LAYOUT_OWNER_KIND || (ownerKind == PROJECT_OWNER_KIND && ownerId == 0);
}

// The owner's background vector as the calling thread sees it; empty for an owner that
// is neither a layout nor the project properties, or that does not exist.
std::vector<uint32_t> backgroundListOf(int32_t ownerKind, int32_t ownerId);
// Replaces the owner's vector; nothing for an owner that is neither.
void setBackgroundList(int32_t ownerKind, int32_t ownerId, const std::vector<uint32_t>& elements);

// Gives the element the image it names: a given name without a UUID is imported (an
// existing resource with the same content is reused), no name means no image. Counts one
// use of the resulting UUID. The caller has released the element's previous use.
void attachBackgroundImage(BackgroundElement& element, ResourceManager* resources);
// Releases the element's use of its image; nothing without one.
void releaseBackgroundImage(const BackgroundElement& element, ResourceManager* resources);

// A new element with the defaults (no image, scale 1 at the origin, whole image), added
// with a new id; answers the id. Listing it with its owner is the caller's.
uint32_t createBackgroundElement();
// Gives the element the image of the UUID and path, and hands back in them the image it
// had, so that a second call with them undoes the first. An empty path means no image; a
// path without a UUID is imported (an existing resource of the same content is reused).
// The element's former image loses one use, its new one gains one. A former name without
// a resource is handed back empty, never imported.
void swapBackgroundImage(BackgroundElement& element, QUuid& uuid, QString& path, ResourceManager* resources);

// The union of the layout's image rectangles: each at its position, the size of its image
// as read within its clip rectangle (the whole image without one) times its scale; scale
// 1 on a layout a controller shows. An image whose file is not a resource file of the
// project, or cannot be read, adds nothing. Null without images or for a missing layout.
QRectF layoutBackgroundBounds(int32_t layoutId, const ResourceManager* resources);
// The same with the project's resource table as the calling thread sees it.
QRectF backgroundBounds(int32_t layoutId);

// The picture of a gobo or wheel slot by name, from the plan feedback's resources. A name
// that is not held but ends in a blank and one of the rotation words ("<>", ">>", "<<") is
// made once from its base picture with that rotation's overlay, and kept under the whole
// name. Anything else is a shared null pixmap.
const QPixmap& goboPixmap(PlanFeedbackResources& resources, const QString& name);

} // namespace PellixOperations
