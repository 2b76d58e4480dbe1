#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsScene>

class FixtureOrderEditor;
class FixtureOrderLineItem;
class FixtureOrderNodeItem;
class QGraphicsItem;

// The effect-order overlay of the plan while the fixture order editor's mode lasts: a small
// dot on every fixture instance in the editor's scope, a large dot at the centre of each
// step of the order, spokes from a step's instances to its centre and thick lines from
// step to step, dotted across a break in the order. The path follows every change of the
// editor's orders; the instance dots stay as they were drawn for the whole mode.
//
// The overlay owns its items; the scene holds them while they are shown. GUI thread only.
class FixtureOrderItems
{
public:
    // The plan item of a fixture instance; null when the instance has none.
    using InstanceItemLookup = std::function<QGraphicsItem*(uint32_t instanceId)>;

    FixtureOrderItems(QGraphicsScene* scene, InstanceItemLookup instanceItem, FixtureOrderEditor* editor);
    ~FixtureOrderItems();

    FixtureOrderItems(const FixtureOrderItems&) = delete;
    FixtureOrderItems& operator=(const FixtureOrderItems&) = delete;

    // Switching on draws the instance dots and the path and follows the editor from then
    // on; switching off removes every item. Each does nothing when already in that state.
    void show();
    void hide();
    bool isShown() const { return m_shown; }

    const std::vector<FixtureOrderNodeItem*>& instanceMarks() const { return m_instanceMarks; }
    const std::vector<FixtureOrderNodeItem*>& orderMarks() const { return m_orderMarks; }
    const std::vector<FixtureOrderLineItem*>& orderLines() const { return m_orderLines; }

private:
    void markInstances();
    void drawOrderPath();
    void redraw();
    void clearPath();

    QPointer<QGraphicsScene> m_scene;
    InstanceItemLookup m_instanceItem;
    FixtureOrderEditor* m_editor;
    QMetaObject::Connection m_connection;
    bool m_shown = false;
    std::vector<FixtureOrderNodeItem*> m_instanceMarks;
    std::vector<FixtureOrderNodeItem*> m_orderMarks;
    std::vector<FixtureOrderLineItem*> m_orderLines;
};
