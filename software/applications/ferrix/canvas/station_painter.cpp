/*
 * Places, moves and copies stations by turning locations into undo commands, and keeps a
 * translucent preview item in step with the chosen model. The model key drives it all:
 * setStationModelKey refreshes the texts and preview and posts the event that arms or disarms the
 * painter, a null key meaning disarmed. A move borrows the same key and preview without arming,
 * and finishMoving clears both again. createAt, copyTo and moveTo override ItemPainter and receive
 * the location to use.
 */
#include "canvas/station_painter.h"

#include <limits>
#include <utility>

#include <QtWidgets/QGraphicsScene>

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
#include "commands/operations/product_limit_checks.h"
#include "commands/station_creation_commands.h"
#include "commands/station_space_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/station_library.h"
#include "output/space_location.h"
#include "ru_dev/operations/capacity_checks.h"
#include "stations/station.h"

namespace {

constexpr Archive::ArrayId PAINTER_STATION_ARRAY = 50;
constexpr Archive::ArrayId PAINTER_REMOTE_DEVICE_ARRAY = 20;

QState* stationPainterState(ZelvoStateMachine* machine)
{
    return machine ? machine->stationPainter() : nullptr;
}

} // namespace

// Half transparent, above everything else and hidden until a position is known. The caller takes
// ownership; the constructor hands it to m_preview.
ZelvoPlanStationItem* StationPainter::makePreview(const ZelvoPlanItemMembers& items)
{
    auto* preview = new ZelvoPlanStationItem(items, nullptr);
    preview->setOpacity(0.5);
    preview->setZValue(std::numeric_limits<double>::max());
    preview->setVisible(false);
    return preview;
}

// The base is initialised first and reads members before it is moved from. The preview is built
// from m.items, not from the argument, because it goes on reading them; m must therefore stay
// declared before m_preview.
StationPainter::StationPainter(Members members)
    : ItemPainter({members.editing.stateMachine(), members.geometryCache, members.canvas},
                  stationPainterState(members.editing.stateMachine()), nullptr)
    , m(std::move(members))
    , m_preview(makePreview(m.items))
{
    setPreviewItem(m_preview.get());
    // The state keeps a pointer to m_stateText, which is why the destructor sets it back to null.
    if (auto* state = static_cast<StationPainterState*>(stationPainterState(stateMachine())))
        state->setToolStateText(&m_stateText);
    updateTexts();
}

StationPainter::~StationPainter()
{
    if (auto* state = static_cast<StationPainterState*>(stationPainterState(stateMachine())))
        state->setToolStateText(nullptr);
    // Taking the preview out of the scene leaves m_preview as its sole owner before it is deleted.
    if (m_preview && m_preview->scene())
        m_preview->scene()->removeItem(m_preview.get());
}

// Null when no key is set, when there is no library or when the library does not know the key.
// Callers treat all three as nothing chosen.
const StationModel* StationPainter::chosenModel() const
{
    const StationLibrary* library = m.stationLibrary;
    return library && !m_stationModelKey.isNull() ? library->findModel(m_stationModelKey) : nullptr;
}

bool StationPainter::isPreviewItem(const QGraphicsItem* item) const
{
    return item && item == m_preview.get();
}

void StationPainter::updateTexts()
{
    const StationModel* model = chosenModel();
    const QString name = model ? model->name : tr("devices");
    m_stateText.setTitleText(tr("Adding %1").arg(name));
    if (!m_dropping && isOutsidePlan()) {
        // Said before the click, since a click here creates nothing.
        m_stateText.setTipText(tr("Outside the plan: click on the canvas to create a device. Press Escape to cancel."));
        return;
    }
    m_stateText.setTipText(
        m_dropping ? tr("Drop on the canvas to create a device. Press Escape to cancel.")
                   : tr("Click on the canvas to create a device. Ctrl+click to create multiple devices. Press "
                        "Escape to cancel."));
}

void StationPainter::outsidePlanChanged(bool)
{
    updateTexts();
}

// The preview joins the scene here and not in the constructor, because the canvas is made later
// than the painter. If the key has no model, it is taken out of the scene again.
void StationPainter::updatePreviewModel()
{
    if (const StationModel* model = chosenModel()) {
        m_preview->setPreviewModel(*model);
        if (QGraphicsScene* scene = canvas(); scene && !m_preview->scene())
            scene->addItem(m_preview.get());
    } else if (m_preview->scene()) {
        m_preview->scene()->removeItem(m_preview.get());
    }
}

// Choosing the current model again returns early, so it neither posts an event nor emits the
// signal. The key is stored first because the texts and the preview look the model up through it,
// and the signal comes last, when both are up to date.
void StationPainter::setStationModelKey(const QUuid& key)
{
    if (key == m_stationModelKey)
        return;
    m_stationModelKey = key;
    updateTexts();
    updatePreviewModel();
    if (key.isNull()) {
        postEvent<DeactivateStationPainterEvent>();
    } else {
        if (ZelvoContextManager* context = m.contextManager)
            context->setToolContext(ZelvoContext::Network);
        postEvent<ActivateStationPainterEvent>();
    }
    emit stationModelKeyChanged(m_stationModelKey);
}

void StationPainter::clearStationSelection()
{
    // Clearing the stations clears the remote devices with them.
    if (ZelvoSelectionManager* selection = m.editing.selectionManager())
        selection->clearSelection(PAINTER_STATION_ARRAY);
}

void StationPainter::selectModel(const QUuid& key)
{
    clearStationSelection();
    setStationModelKey(key);
}

void StationPainter::startDrag(const QUuid& key, QObject* source)
{
    // Set before the key, since a change of key rebuilds the tip text and the wording depends on
    // this flag.
    m_dropping = true;
    clearStationSelection();
    setStationModelKey(key);
    if (!key.isNull() && startObjectDrag(new StationModelKeyMimeData(key), Qt::CopyAction, source))
        deactivate();
    m_dropping = false;
}

void StationPainter::startMoving(Archive::ObjectId stationId, const QPointF& scenePos,
                                 Qt::KeyboardModifiers modifiers)
{
    m_movingStation = stationId;
    const auto station = Archive::get<Station>(stationId);
    // A station that no longer exists ends the move at once; finishMoving undoes the id set above.
    if (!station) {
        finishMoving();
        return;
    }
    // Only to draw the preview: the painter is not armed by a move.
    m_stationModelKey = station->model.key;
    updatePreviewModel();
    // The preview needs its model before it is placed, so this follows updatePreviewModel.
    hover(scenePos, modifiers);
    postEvent<StartMovingStationsEvent>();
}

// The key is cleared before updatePreviewModel, which then finds no model and takes the preview
// out of the scene.
void StationPainter::finishMoving()
{
    m_movingStation = Archive::INVALID_OBJECT;
    m_stationModelKey = QUuid();
    updatePreviewModel();
    setPreviewVisible(false);
    postEvent<FinishMovingStationsEvent>();
}

void StationPainter::setPreviewTint(QRgb colour)
{
    m_preview->setSpaceColour(colour);
}

void StationPainter::createAt(const SpaceLocation& location, bool finishing)
{
    const StationModel* model = chosenModel();
    if (!model)
        return;
    const bool touch =
        model->modelClass == StationModel::TouchScreen || model->modelClass == StationModel::MobileTouchApplication;
    // The helper is for the last placement of a touch model. When finishing is false, or no helper
    // is set, the station is created directly by the command below.
    if (finishing && touch && m_configureHelper) {
        // Checked before the helper opens, so the user does not configure a device that cannot be
        // added. One failed check is enough to create nothing.
        if (!PellixOperations::checkStationCapacity(1) ||
            !PellixOperations::hasCapacityFor(PAINTER_REMOTE_DEVICE_ARRAY, 1) ||
            !ZelvoOperations::checkTouchDeviceCapacity(1))
            return;
        // The helper creates and configures the device itself.
        m_configureHelper(*model, location);
        return;
    }
    m.editing.undoManager()->push(
        new CreateStationCommand(m_stationModelKey, location, m.editing, m.stationLibrary, m.touchThemes));
}

// Does nothing unless startMoving has set a station. The id stays set afterwards; clearing it is
// left to finishMoving.
void StationPainter::copyTo(const SpaceLocation& location)
{
    if (m_movingStation == Archive::INVALID_OBJECT)
        return;
    m.editing.undoManager()->push(new CopyStationCommand(m_movingStation, location, m.editing, m.stationLibrary));
}

void StationPainter::moveTo(const SpaceLocation& location)
{
    if (m_movingStation == Archive::INVALID_OBJECT)
        return;
    // The command takes a list of moves; a drag on the canvas passes one entry with the station,
    // its new space and its position there.
    PellixOperations::StationMoveList moves{{m_movingStation, int32_t(location.spaceId), location.position}};
    m.editing.undoManager()->push(new SetStationSpaceLocationCommand(std::move(moves), m.editing, tr("Move Device")));
}

// Goes through the null key so that texts, preview, event and signal all follow. A second call
// finds the key already null and has no effect.
void StationPainter::deactivate()
{
    setStationModelKey(QUuid());
}
