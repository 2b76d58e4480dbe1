/*
 * Builds one-space sets and snaps scene points for the canvas.
 */
#include "canvas/canvas_helpers.h"

#include "korvel_widgets/canvas/plan_scene.h"

SpaceSet singleSpaceSet(int32_t spaceId)
{
    SpaceSet set(SPACE_SET_BITS);
    if (spaceId >= 0) {
        // Id 30 needs a 31st bit, so the set grows to 31; a negative id leaves the set empty.
        if (size_t(spaceId) >= set.size())
            set.resize(size_t(spaceId) + 1);
        set.set(size_t(spaceId));
    }
    return set;
}

QPointF snapScenePoint(PlanScene* scene, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    if (!scene || (modifiers & Qt::ShiftModifier))
        return point;
    QPointF offset;
    scene->snapToGrid(point, offset);
    return point + offset;
}
