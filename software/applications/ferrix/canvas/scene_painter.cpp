/*
 * Turns a chosen scene type, or an existing scene being dragged, into undoable commands, with one
 * translucent preview item serving both uses. Choosing a type fills m_sceneType, while a move
 * fills m_movingScene and m_movingSceneSpace; each shows the preview and posts an event to the
 * state machine. The overrides createAt, copyTo and moveTo then push commands on the undo manager,
 * and return without effect when the state they need is unset. Returning to NO_SCENE_TYPE or
 * finishing the move takes the preview off the canvas again.
 */
#include "canvas/scene_painter.h"

#include <limits>
#include <utility>

#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mime_data.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_scene.h"
#include "commands/scene_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/space_location.h"
#include "ru_dev/commands/scene_position_commands.h"
#include "scenes/scene.h"
#include "spaces/space_geometry.h"

namespace {

QState* scenePainterState(ZelvoStateMachine* machine)
{
    return machine ? machine->scenePainter() : nullptr;
}

// The preview has no scene: it is never hovered and opens no menu; it draws no station
// pictures either.
ZelvoPlanItemMembers previewMembers(const ZelvoPlanItemMembers& items)
{
    // Works on a copy, so the members the real items use keep their menus and pictures.
    ZelvoPlanItemMembers members = items;
    members.stationPlanPictures = nullptr;
    members.menus = {};
    return members;
}

} // namespace

// Returns an owning pointer, which m_preview takes. The largest double as z value keeps the
// preview above its sibling items, and it starts hidden.
ZelvoPlanSceneItem* ScenePainter::makePreview(const ZelvoPlanItemMembers& items)
{
    auto* preview = new ZelvoPlanSceneItem(items, nullptr);
    preview->setOpacity(0.5);
    preview->setZValue(std::numeric_limits<double>::max());
    preview->setVisible(false);
    return preview;
}

// The base class is built first, so it reads members before m takes them over by move; from then
// on only m may be used.
ScenePainter::ScenePainter(Members members)
    : ItemPainter({members.editing.stateMachine(), members.geometryCache, members.canvas},
                  scenePainterState(members.editing.stateMachine()), nullptr)
    , m(std::move(members))
    , m_previewMembers(previewMembers(m.items))
    , m_preview(makePreview(m_previewMembers))
{
    setPreviewItem(m_preview.get());
    if (ScenePainterState* state = static_cast<ScenePainterState*>(scenePainterState(stateMachine())))
        state->setToolStateText(&m_stateText);
    retranslate();
}

ScenePainter::~ScenePainter()
{
    // The state was given the address of m_stateText, which dies with this painter, so the pointer
    // is withdrawn first.
    if (ScenePainterState* state = static_cast<ScenePainterState*>(scenePainterState(stateMachine())))
        state->setToolStateText(nullptr);
    // The preview may stand in the canvas, which outlives no painter of the engine.
    if (m_preview && m_preview->scene())
        m_preview->scene()->removeItem(m_preview.get());
}

void ScenePainter::retranslate()
{
    updateTitle();
    m_stateText.setTipText(
        tr("Click on the canvas to create a scene. Ctrl+click to create multiple scenes. Press Escape to cancel."));
}

void ScenePainter::updateTitle()
{
    m_stateText.setTitleText(tr("Adding %1 scenes").arg(sceneTypeName(m_sceneType).toLower()));
}

bool ScenePainter::isPreviewItem(const QGraphicsItem* item) const
{
    return item && item == m_preview.get();
}

// Keeps the preview on the canvas exactly while it has a type to show. Without a canvas only the
// type is recorded, and a later call with a type adds the item.
void ScenePainter::updatePreviewType(uint8_t type)
{
    m_preview->setPreviewType(type);
    ZelvoPlanScene* scene = canvas();
    if (type == NO_SCENE_TYPE) {
        if (m_preview->scene())
            m_preview->scene()->removeItem(m_preview.get());
    } else if (scene && !m_preview->scene()) {
        scene->addItem(m_preview.get());
    }
}

void ScenePainter::setSceneType(uint8_t type)
{
    // Choosing the current type again posts no second event and emits no signal. It also makes
    // deactivate() harmless when nothing is chosen.
    if (type == m_sceneType)
        return;
    m_sceneType = type;
    updatePreviewType(type);
    updateTitle();
    if (type == NO_SCENE_TYPE) {
        postEvent<DeactivateScenePainterEvent>();
    } else {
        if (ZelvoContextManager* context = m.contextManager)
            context->setToolContext(ZelvoContext::Scenes);
        if (ZelvoSelectionManager* selection = m.editing.selectionManager())
            selection->clearSelection(Scene::ARRAY_ID);
        postEvent<ActivateScenePainterEvent>();
    }
    emit sceneTypeChanged(m_sceneType);
}

void ScenePainter::startDrag(uint8_t type, QObject* source)
{
    if (type == NO_SCENE_TYPE)
        return;
    // The type is armed before the drag starts, so the preview already shows it while the drag
    // runs.
    setSceneType(type);
    if (startObjectDrag(new SceneTypeMimeData(type), Qt::CopyAction, source))
        setSceneType(NO_SCENE_TYPE);
}

void ScenePainter::startMoving(Archive::ObjectId sceneId, const QPointF& scenePos, Qt::KeyboardModifiers modifiers)
{
    // Set before the lookup; if the scene no longer exists, finishMoving() clears it again and
    // still posts the finishing event.
    m_movingScene = sceneId;
    const auto scene = Archive::get<Scene>(sceneId);
    if (!scene) {
        finishMoving();
        return;
    }
    // Remembered for the whole gesture, since canDrop(), copyTo() and moveTo() all work in this
    // space.
    m_movingSceneSpace = scene->location.spaceId;
    updatePreviewType(scene->type);
    hover(scenePos, modifiers);
    postEvent<StartMovingScenesEvent>();
}

void ScenePainter::finishMoving()
{
    m_movingScene = Archive::INVALID_OBJECT;
    m_movingSceneSpace = Archive::INVALID_OBJECT;
    updatePreviewType(NO_SCENE_TYPE);
    postEvent<FinishMovingScenesEvent>();
}

bool ScenePainter::canDrop()
{
    // Outside a move m_movingSceneSpace is invalid, so nothing can be dropped then.
    if (m_movingSceneSpace == Archive::INVALID_OBJECT || currentSpace() == Archive::INVALID_OBJECT)
        return false;
    return isSpaceWithin(int32_t(m_movingSceneSpace), int32_t(currentSpace()), 0);
}

void ScenePainter::setPreviewTint(QRgb colour)
{
    m_preview->setSpaceColour(colour);
}

void ScenePainter::createAt(const SpaceLocation& location, bool finishing)
{
    if (m_sceneType == NO_SCENE_TYPE)
        return;
    m.editing.undoManager()->push(new CreateSceneCommand(m_sceneType, location, finishing, m.editing, m.commands));
}

void ScenePainter::copyTo(const SpaceLocation& location)
{
    if (m_movingScene == Archive::INVALID_OBJECT)
        return;
    // The copy belongs to the space of the scene it is made from.
    const SpaceLocation target = geometryCache()->convert(location, int32_t(m_movingSceneSpace));
    m.editing.undoManager()->push(new CopySceneCommand(int32_t(m_movingScene), target, m.editing, m.commands));
}

void ScenePainter::moveTo(const SpaceLocation& location)
{
    if (m_movingScene == Archive::INVALID_OBJECT)
        return;
    // A move keeps the scene's space and changes only its position there.
    const SpaceLocation target = geometryCache()->convert(location, int32_t(m_movingSceneSpace));
    // The set needs one bit more than the highest id it holds: scene 7 needs 8 bits, numbered 0 to
    // 7.
    bitvector scenes(size_t(m_movingScene) + 1);
    scenes.set(m_movingScene);
    m.editing.undoManager()->push(new SetScenePositionCommand(scenes, target.position.x(), target.position.y()));
}

void ScenePainter::deactivate()
{
    setSceneType(NO_SCENE_TYPE);
}
