#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>

#include "archive/persistent_class.h"
#include "output/space_location.h"
#include "output/user_object_id.h"

class InStream;
class OutStream;

// How a space plays scenes: following its parent space or on its own.
enum class SpaceType : uint8_t
{
    Dependent = 0,
    Independent = 1,
    IndependentExceptOff = 2,
};

// "Dependent", "Independent" or "Independent Except Off", translated in the context
// "SpaceType name"; empty for other values.
QString spaceTypeName(int type);

// An area of the site (building, floor, room, zone), drawn on the plan as a polygon.
// Spaces form a tree through the parent id of their location; array 45.
class Space : public Archive::PersistentClass<Space, 442, "Space", 45>
{
public:
    static constexpr uint32_t NO_PIXEL_MATRIX = 0xFFFFFFFFu;

    Space() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Whether the space otherId is this space's parent or one of its ancestors, walking the
    // stored spaces. A damaged file whose parents form a cycle is walked once.
    bool isInside(int32_t otherId) const;
    // The parent space, INVALID_OBJECT for the root; what the space cursor follows.
    Archive::ObjectId parentSpaceId() const { return location.spaceId; }

    UserObjectId userId;
    // 0xAARRGGBB.
    uint32_t colour = 0;
    // The parent space (INVALID_OBJECT for the root) and the position on the plan.
    SpaceLocation location;
    // The outline polygon's corners, in order.
    std::vector<QPointF> outline;
    uint8_t spaceType = uint8_t(SpaceType::Dependent);
    // A PixelMatrix (array 8) of the space, NO_PIXEL_MATRIX for none.
    uint32_t pixelMatrixId = NO_PIXEL_MATRIX;
};
