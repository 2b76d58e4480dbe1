#pragma once

#include <cstdint>
#include <memory>

#include "appengine/zelvo_state.h"
#include "canvas/item_painter.h"
#include "canvas/zelvo_plan_items.h"

class ZelvoAppEngine;
class ZelvoPlanSceneItem;

// Places scenes of the type chosen in the scene library where the user clicks or drops,
// and moves or copies a scene item dragged on the canvas within the scene's own space.
// A single plain click creates a scene and opens it in the scene editor.
//
// It keeps the application engine for the scene commands it pushes, which take the engine.
//
// GUI thread only.
class ScenePainter : public ItemPainter
{
    Q_OBJECT

public:
    static constexpr uint8_t NO_SCENE_TYPE = 255;

    explicit ScenePainter(ZelvoAppEngine& engine);
    ~ScenePainter() override;

    // NO_SCENE_TYPE chooses nothing and leaves the painter.
    void setSceneType(uint8_t type);
    // Runs the drag of the type from the library; a drag of half a second or more ends the
    // painter, dropped or not, while a quick press leaves it armed for clicks.
    void startDrag(uint8_t type, QObject* source);
    void startMoving(Archive::ObjectId scene, const QPointF& scenePos, Qt::KeyboardModifiers modifiers);
    void retranslate();

    void finishMoving() override;
    bool canDrop() override;
    void setPreviewTint(QRgb colour) override;
    void createAt(const SpaceLocation& location, bool finishing) override;
    void copyTo(const SpaceLocation& location) override;
    void moveTo(const SpaceLocation& location) override;
    void deactivate() override;

    uint8_t sceneType() const { return m_sceneType; }
    Archive::ObjectId movingScene() const { return m_movingScene; }
    const ZelvoStateText& stateText() const { return m_stateText; }
    ZelvoPlanSceneItem* preview() const { return m_preview.get(); }
    bool isPreviewItem(const QGraphicsItem* item) const;

signals:
    void sceneTypeChanged(uint8_t type);

private:
    static ZelvoPlanSceneItem* makePreview(const ZelvoPlanItemMembers& items);
    void updateTitle();
    void updatePreviewType(uint8_t type);

    ZelvoAppEngine& m_engine;
    // Before the preview, which reads them until it goes.
    ZelvoPlanItemMembers m_previewMembers;
    ZelvoStateText m_stateText;
    uint8_t m_sceneType = NO_SCENE_TYPE;
    Archive::ObjectId m_movingScene = Archive::INVALID_OBJECT;
    Archive::ObjectId m_movingSceneSpace = Archive::INVALID_OBJECT;
    std::unique_ptr<ZelvoPlanSceneItem> m_preview;
};
