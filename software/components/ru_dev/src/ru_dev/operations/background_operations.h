#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include "archive/object_ptr.h"
#include "output/background_element.h"

class ResourceManager;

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

// The union of the layout's image rectangles: each at its position, its cropped pixel
// size (the whole image without a crop rectangle) times its scale; scale 1 on a layout a
// controller shows. Images whose size cannot be read add nothing. Null without images.
QRectF backgroundBounds(int32_t layoutId);

} // namespace PellixOperations
