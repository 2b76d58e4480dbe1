#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QPointF>

#include "stream/bitvector.h"

class AbstractZelvoPlanItem;
class PlanFixture;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class ZelvoPlanSceneItem;
class ZelvoPlanStationItem;

// What the tools ask of the canvas about its items: which item shows an object and what
// lies under the pointer. The canvas scene answers from its item stores; tools never
// reach the stores themselves. Sets of ids are bit sets, so that a kind's ids are tested
// in constant time; bits beyond a set's size count as clear.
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
        AllKinds = 31,
    };

    using ItemCallback = std::function<void(QGraphicsItem*)>;

    virtual ~ZelvoPlanItemProvider() = default;

    // The item of the fixture instance; null when it has none.
    virtual PlanFixture* fixtureItem(int32_t instanceId) const = 0;
    // In id order.
    virtual std::vector<PlanFixture*> fixtureItems(const bitvector&) const { return {}; }
    virtual ZelvoPlanSceneItem* sceneItem(int32_t) const { return nullptr; }
    virtual std::vector<ZelvoPlanSceneItem*> sceneItems(const bitvector&) const { return {}; }
    // The item of the space; null when it has none.
    virtual QGraphicsItem* spaceItem(int32_t spaceId) const = 0;
    virtual std::vector<QGraphicsItem*> spaceItems(const bitvector&) const { return {}; }
    virtual ZelvoPlanStationItem* stationItem(int32_t) const { return nullptr; }
    virtual std::vector<ZelvoPlanStationItem*> stationItems(const bitvector&) const { return {}; }
    // Every fixture, scene and station item placed in the spaces or in a space nested in
    // them at any depth.
    virtual std::vector<AbstractZelvoPlanItem*> query(const bitvector&) const { return {}; }
    // The item of one of the kinds at the event's point, found with the view's transform
    // so that handles that ignore the zoom are hit where they are drawn.
    virtual QGraphicsItem* itemAt(const QGraphicsSceneMouseEvent*, int) const { return nullptr; }
    // The topmost item of one of the kinds under the canvas position, never one of the
    // painters' preview items; of spaces the innermost; null for none.
    virtual QGraphicsItem* itemAt(const QPointF& canvasPosition, int kinds) const = 0;
    // Every item whose bounding rectangle meets the rectangle of the two corners, in
    // ascending stacking order.
    virtual void itemsInRect(const QPointF&, const QPointF&, const ItemCallback&) const {}
    // The innermost space that holds the canvas position; -1 for none.
    virtual int32_t spaceItemAt(const QPointF& canvasPosition) const = 0;
};
