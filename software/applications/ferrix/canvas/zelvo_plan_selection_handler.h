#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QPointF>

#include "archive/archive_ids.h"

class FixtureOrderEditor;
class IdChangeSet;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class RubberBandSelector;
class SceneEditor;
class ZelvoContextManager;
class ZelvoPlanItemProvider;
class ZelvoSelectionManager;

// Turns clicks, Tab keys and rubber bands on the plan into selection changes and keeps the
// selected look of the plan items in step with the application's selection. A click on
// an object that is already selected waits for the release, so that a press may start a
// move of the whole selection.
class ZelvoPlanSelectionHandler
{
public:
    // Made by the plan scene while the engine is still being built, so it takes the members
    // themselves; any of them may be null.
    ZelvoPlanSelectionHandler(ZelvoSelectionManager* selectionManager, SceneEditor* sceneEditor,
                              FixtureOrderEditor* fixtureOrderEditor, ZelvoContextManager* contextManager,
                              ZelvoPlanItemProvider* provider);
    ~ZelvoPlanSelectionHandler();

    // Bits: 1 spaces, 2 fixtures, 4 scenes, 8 stations.
    void setSelectableKinds(uint8_t kinds) { m_selectableKinds = kinds; }
    uint8_t selectableKinds() const { return m_selectableKinds; }

    QGraphicsItem* mousePress(const QGraphicsSceneMouseEvent* event);
    void mouseRelease();
    void clearPending() { m_pending.valid = false; }
    bool hasPending() const { return m_pending.valid; }
    QGraphicsItem* pressedItem() const { return m_pressedItem; }
    bool activateSpaceAt(const QPointF& scenePoint);
    bool selectNext();
    bool selectPrevious();

    void onRubberBand(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers, int phase);
    void dropFromGesture(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void resetGesture();
    RubberBandSelector* rubberBandSelector() const { return m_rubberBand.get(); }

    void handleSelectionChange(const IdChangeSet& deselected, const IdChangeSet& selected);

private:
    struct Pending
    {
        Archive::ArrayId arrayId = -1;
        Archive::ObjectId objectId = Archive::INVALID_OBJECT;
        unsigned flags = 0;
        bool valid = false;
    };

    bool isEditingLookScene() const;
    bool fixtureOrderActive() const;
    // Selects at once, or leaves a pending selection for an object already selected.
    void clickRule(Archive::ArrayId arrayId, Archive::ObjectId objectId, bool ctrl);
    void applyOne(Archive::ArrayId arrayId, Archive::ObjectId objectId, unsigned flags);
    bool selectSpaceOnPress(int32_t spaceId, bool ctrl);
    bool selectSceneOnPress(int32_t sceneId, bool ctrl);
    void selectElementOnPress(QGraphicsItem* item, const QPointF& scenePoint, bool ctrl);
    bool step(bool forward);
    void applyToItems(Archive::ArrayId arrayId, const IdChangeSet& set, bool selected);

    ZelvoSelectionManager* m_selectionManager;
    ZelvoPlanItemProvider* m_itemProvider;
    SceneEditor* m_sceneEditor;
    FixtureOrderEditor* m_fixtureOrderEditor;
    std::unique_ptr<RubberBandSelector> m_rubberBand;
    uint8_t m_selectableKinds = 31;
    QGraphicsItem* m_pressedItem = nullptr;
    Pending m_pending;
};
