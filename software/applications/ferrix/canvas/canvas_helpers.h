#pragma once

#include <QtCore/QPointF>

#include "stream/bitvector.h"

class PlanScene;

// A set of space ids; the one-space sets of the canvas hold 30 bits, the project's limit.
using SpaceSet = bitvector;
inline constexpr size_t SPACE_SET_BITS = 30;

// The set holding just the space.
SpaceSet singleSpaceSet(int32_t spaceId);

// The point unchanged while Shift is held (or without a scene); else put on the grid while
// the canvas snaps to the grid, on whole canvas units while it does not.
QPointF snapScenePoint(PlanScene* scene, const QPointF& point, Qt::KeyboardModifiers modifiers);
