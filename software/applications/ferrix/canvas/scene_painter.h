#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "appengine/services/editing_context.h"
#include "appengine/zelvo_state.h"
#include "canvas/item_painter.h"
#include "canvas/zelvo_plan_items.h"
#include "commands/scene_commands.h"

class GeometryCache;
class ZelvoContextManager;
class ZelvoPlanScene;
class ZelvoPlanSceneItem;

// Places scenes of the type chosen in the scene library where the user clicks or drops,
// and moves or copies a scene item dragged on the canvas within the scene's own space.
// A single plain click creates a scene and opens it in the scene editor.
//
// GUI thread only.
class ScenePainter : public ItemPainter
{
    Q_OBJECT

public:
    static constexpr uint8_t NO_SCENE_TYPE = 255;

    // What the painter works through: the editing context's state machine is the painter's
    // mode's, and the preview reads the item members but for their menus and pictures. The
    // canvas is made after the painter and reached through the getter only while the
    // painter runs. The scenes it creates and copies are commands over the command members.
    struct Members
    {
        EditingContext editing;
        GeometryCache* geometryCache = nullptr;
        ZelvoContextManager* contextManager = nullptr;
        std::function<ZelvoPlanScene*()> canvas;
        ZelvoPlanItemMembers items;
        SceneCommandMembers commands;
    };

    explicit ScenePainter(Members members);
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

    Members m;
    // Before the preview, which reads them until it goes.
    ZelvoPlanItemMembers m_previewMembers;
    ZelvoStateText m_stateText;
    uint8_t m_sceneType = NO_SCENE_TYPE;
    Archive::ObjectId m_movingScene = Archive::INVALID_OBJECT;
    Archive::ObjectId m_movingSceneSpace = Archive::INVALID_OBJECT;
    std::unique_ptr<ZelvoPlanSceneItem> m_preview;
};
