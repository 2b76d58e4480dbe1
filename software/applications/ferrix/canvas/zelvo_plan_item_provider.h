#pragma once

#include <cstdint>

#include <QtCore/QPointF>

class PlanFixture;
class QGraphicsItem;

// What the tools ask of the canvas about its items: which item shows an object and what
// lies under the pointer. The canvas scene answers from its item stores; tools never
// reach the stores themselves.
class ZelvoPlanItemProvider
{
public:
    // The kinds of plan item, as bits of a kind mask.
    enum ItemKind : int
    {
        SpaceItem = 1,
        FixtureItem = 2,
        SceneItem = 4,
        StationItem = 8,
        EditHandleItem = 16,
    };

    virtual ~ZelvoPlanItemProvider() = default;

    // The item of the fixture instance; null when it has none.
    virtual PlanFixture* fixtureItem(int32_t instanceId) const = 0;
    // The topmost item of one of the kinds under the canvas position, never one of the
    // painters' preview items; null for none.
    virtual QGraphicsItem* itemAt(const QPointF& canvasPosition, int kinds) const = 0;
    // The item of the space; null when it has none.
    virtual QGraphicsItem* spaceItem(int32_t spaceId) const = 0;
    // The deepest space that holds the canvas position (of equally deep ones the first by
    // id); -1 for none.
    virtual int32_t spaceItemAt(const QPointF& canvasPosition) const = 0;
};
