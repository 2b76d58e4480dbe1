/*
 * Runs the gesture that places fixtures on the plan. The painter holds at most one policy at a
 * time, and that policy owns the translucent previews that follow the pointer. Starting a gesture
 * sets the tool context, clears the item under the mouse and installs a policy, whose activation
 * creates and colours the previews. Pointer moves then pass through the policy's track, and the
 * position it returns places the previews and is later handed to the drop. Apart from replacement
 * by another policy or destruction of the painter, a gesture ends in endPolicy, which cancels the
 * policy, destroys it and announces the change.
 */
#include "plan_tools/fixture_painter.h"

#include <cmath>

#include <QtGui/QDrag>
#include <QtWidgets/QGraphicsScene>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "appengine/plan/item_under_mouse.h"
#include "ru_dev/plan/plan_fixture.h"
#include "appengine/plan/zelvo_plan_item_provider.h"
#include "commands/fixture_instance_commands.h"
#include "groups/space.h"
#include "korvel_widgets/canvas/plan_scene.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/patch_model.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "output/universe_address.h"
#include "plan_tools/fixture_painter_policies.h"
#include "appengine/plan/geometry_cache.h"
#include "appengine/zelvo_mime_data.h"

namespace {

constexpr Archive::ArrayId PAINTER_FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId PAINTER_INSTANCE_ARRAY = 4;

// Previews draw above everything else on the canvas.
constexpr qreal PREVIEW_Z = 1.7976931348623157e308;
constexpr qreal PREVIEW_OPACITY = 0.5;

// Returns true when the drag lasted at least LONG_DRAG_TICKS. QDrag takes ownership of the mime
// data, so the caller must not free it.
bool runPainterDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction, QObject* source)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    const int64_t before = ObjectDrag::wallClockTicks();
    // Blocks in a nested event loop until the drop or a cancel, so the two clock readings enclose
    // the whole drag. Other events are still handled meanwhile and may end the policy before this
    // returns.
    drag->exec(actions, defaultAction);
    const int64_t after = ObjectDrag::wallClockTicks();
    delete drag;
    return after - before >= ObjectDrag::LONG_DRAG_TICKS;
}

} // namespace

// --- FixturePainterPolicy ------------------------------------------------------------------

FixturePainterPolicy::FixturePainterPolicy(const EditingContext& editing, ZelvoStateText& text,
                                           const FixturePainter& painter)
    : m_editing(editing)
    , m_text(text)
    , m_painter(painter)
{
}

FixturePainterPolicy::~FixturePainterPolicy()
{
    for (const Preview& preview : m_previews) {
        // A scene that went first deleted its items, the preview among them.
        if (preview.added && preview.scene.isNull())
            continue;
        // A preview that was never added has no other owner, and one on a living scene takes
        // itself off it in its destructor.
        delete preview.item;
    }
}

bool FixturePainterPolicy::canPatchTo(uint16_t) const
{
    return false;
}

// -1 means no fixed space: colourPreviews then falls back to the target space.
int32_t FixturePainterPolicy::fixedSpace() const
{
    return -1;
}

// With this answer snapToInstance refuses every instance, so no hover is set and the pointer does
// not snap to existing fixtures.
bool FixturePainterPolicy::canReplace(int32_t) const
{
    return false;
}

bool FixturePainterPolicy::endsOnFixtureModelChange(const Archive::ArrayChange<FixtureModel>&) const
{
    return false;
}

bool FixturePainterPolicy::endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>&) const
{
    return false;
}

bool FixturePainterPolicy::endsOnFixtureChange(const Archive::ArrayChange<Fixture>&) const
{
    return false;
}

// Hook that setInsideScene runs last, when the hover, the target space and the preview visibility
// are already up to date.
void FixturePainterPolicy::insideSceneChanged(bool) {}

// The order matters: colourPreviews reaches just the previews that already exist, and activated
// runs once they are created and coloured. The painter calls this after storing the policy, so a
// call back into the painter finds it installed.
void FixturePainterPolicy::activate()
{
    createPreviews();
    colourPreviews();
    activated();
}

PlanScene* FixturePainterPolicy::scene() const
{
    return m_painter.scene();
}

ZelvoPlanItemProvider* FixturePainterPolicy::items() const
{
    return m_painter.itemProvider();
}

// The policy keeps ownership of the returned item. It starts hidden with offset (0, 0) and appears
// at the next setInsideScene(true).
PlanFixture* FixturePainterPolicy::addPreview()
{
    // Previews never show live output.
    auto* item = new PlanFixture(nullptr);
    item->setOpacity(PREVIEW_OPACITY);
    item->setZValue(PREVIEW_Z);
    item->setVisible(false);
    // Previews are never hit by the pointer: the canvas's own tests skip them too.
    item->setFlags({});
    item->setAcceptedMouseButtons(Qt::NoButton);
    Preview preview{item, QPointF(0, 0), nullptr, false};
    // The scene and the flag are recorded together, so that the destructor can tell a preview that
    // was never added (null scene, flag false) from one whose scene has been destroyed (null
    // scene, flag true).
    if (PlanScene* canvas = scene()) {
        canvas->addItem(item);
        preview.scene = canvas;
        preview.added = true;
    }
    m_previews.push_back(preview);
    return item;
}

// Takes effect at the next placePreviews; an item that is not a preview of this policy is ignored.
void FixturePainterPolicy::setPreviewOffset(PlanFixture* item, const QPointF& offset)
{
    for (Preview& preview : m_previews) {
        if (preview.item == item)
            preview.offset = offset;
    }
}

// Previews keep their arrangement around the tracked position: at (100, 50), a preview with offset
// (20, 0) goes to (120, 50).
void FixturePainterPolicy::placePreviews()
{
    for (const Preview& preview : m_previews)
        preview.item->setPos(m_trackedPosition + preview.offset);
}

bool FixturePainterPolicy::isPreview(const QGraphicsItem* item) const
{
    for (const Preview& preview : m_previews) {
        if (preview.item == item)
            return true;
    }
    return false;
}

// A key without a known model leaves the preview's current model in place. The space colour is
// cleared either way, so colourPreviews has to run afterwards, as it does in activate.
void FixturePainterPolicy::setPreviewModel(PlanFixture* preview, FixtureModelKey key)
{
    if (const FixtureModel* model = modelOfKey(key))
        preview->setFixtureModel(*model);
    preview->setSpaceColour(0);
}

void FixturePainterPolicy::applyInstanceLook(PlanFixture* preview, const FixtureInstance& instance)
{
    preview->setShape(instance.shape);
    preview->setPlanSize(QSize(instance.width, instance.height));
    preview->setRotation(instance.angle);
}

// A fixed space wins over the space under the pointer. With neither, the lookup gets -1 and the
// colour is 0.
void FixturePainterPolicy::colourPreviews()
{
    const int32_t fixed = fixedSpace();
    const QRgb colour = spaceColour(fixed != -1 ? fixed : m_targetSpace);
    for (const Preview& preview : m_previews) {
        preview.item->setSpaceColour(colour);
        preview.item->update();
    }
}

// -1 means no instance. The early return keeps repeated pointer moves over one instance from
// updating the mode each time.
void FixturePainterPolicy::setHoveredInstance(int32_t instanceId)
{
    if (instanceId == m_hoveredInstance)
        return;
    m_hoveredInstance = instanceId;
    m_painter.itemUnderMouse()->setFixture(instanceId == -1 ? Archive::INVALID_OBJECT
                                                           : Archive::ObjectId(fixtureOfInstance(instanceId)));
    updateMode();
}

void FixturePainterPolicy::setTargetSpace(int32_t spaceId)
{
    if (spaceId == m_targetSpace)
        return;
    // Stored before the recolouring, which reads it.
    m_targetSpace = spaceId;
    colourPreviews();
    updateMode();
}

void FixturePainterPolicy::setInsideScene(bool inside)
{
    if (!inside) {
        setHoveredInstance(-1);
        // Same effect as setTargetSpace(-1): recolours and updates the mode if a target was set.
        if (m_targetSpace != -1) {
            m_targetSpace = -1;
            colourPreviews();
            updateMode();
        }
    }
    for (const Preview& preview : m_previews)
        preview.item->setVisible(inside);
    insideSceneChanged(inside);
}

// On a hit, returns the scene position of the fixture's origin and makes its instance the hovered
// one and its space the target. On a miss the hover is cleared but the target space stays as it
// was, so the caller has to set it.
std::optional<QPointF> FixturePainterPolicy::snapToInstance(const QPointF& position)
{
    ZelvoPlanItemProvider* provider = items();
    QGraphicsItem* item = provider ? provider->itemAt(position, ZelvoPlanItemProvider::FixtureItem) : nullptr;
    auto* fixtureItem = item && item->type() == PlanFixture::Type ? static_cast<PlanFixture*>(item) : nullptr;
    // Rejects an empty spot, an item of another type, a fixture item without an instance, and an
    // instance the policy may not replace.
    if (!fixtureItem || fixtureItem->instanceId() == -1 || !canReplace(fixtureItem->instanceId())) {
        setHoveredInstance(-1);
        return std::nullopt;
    }
    setHoveredInstance(fixtureItem->instanceId());
    setTargetSpace(spaceOfInstance(fixtureItem->instanceId()));
    // The item's own origin, not the pointer position, so a preview with offset (0, 0) lands
    // exactly on the fixture wherever it was hit.
    return fixtureItem->mapToScene(QPointF(0, 0));
}

bool FixturePainterPolicy::reassign(int32_t instanceId, int32_t fixtureId)
{
    const bool accepted =
        m_editing.undoManager()->push(new ReassignFixtureInstanceCommand(instanceId, fixtureId,
                                                                        m_editing));
    // The hovered instance is still the same one, so setHoveredInstance would return early and
    // leave the old fixture shown; the new one is set directly. A rejected command changes nothing
    // here.
    if (accepted)
        m_painter.itemUnderMouse()->setFixture(Archive::ObjectId(fixtureId));
    return accepted;
}

// Holding Shift turns the grid off. The grid reports a displacement, not a point: for (103, 48) an
// offset of (-3, 2) gives (100, 50).
QPointF FixturePainterPolicy::snapPoint(const QPointF& position, Qt::KeyboardModifiers modifiers) const
{
    PlanScene* canvas = scene();
    if (!canvas || modifiers.testFlag(Qt::ShiftModifier))
        return position;
    QPointF offset(0, 0);
    canvas->snapToGrid(position, offset);
    return position + offset;
}

bool FixturePainterPolicy::isInsideScene(const QPointF& position) const
{
    PlanScene* canvas = scene();
    return canvas && canvas->sceneRect().contains(position);
}

bool FixturePainterPolicy::isInSpaceItem(const QPointF& position, int32_t spaceId) const
{
    ZelvoPlanItemProvider* provider = items();
    const QGraphicsItem* item = provider && spaceId != -1 ? provider->spaceItem(spaceId) : nullptr;
    // The shape is in item coordinates, so the point is mapped first. This tests the outline of
    // the space, not its bounding rectangle.
    return item && item->shape().contains(item->mapFromScene(position));
}

std::vector<QPoint> FixturePainterPolicy::locatedPosition(const QPointF& position, int32_t spaceId) const
{
    const SpaceLocation location = m_painter.geometryCache()->locate(position, spaceId);
    // std::lround rounds halves away from zero.
    return {QPoint(int(std::lround(location.position.x())), int(std::lround(location.position.y())))};
}

// -1 when the instance does not exist, the same value that stands for no space elsewhere in the
// policy.
int32_t FixturePainterPolicy::spaceOfInstance(int32_t instanceId)
{
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId));
    return instance ? int32_t(instance->location.spaceId) : -1;
}

int32_t FixturePainterPolicy::fixtureOfInstance(int32_t instanceId)
{
    const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(instanceId));
    return instance ? int32_t(instance->fixtureId) : -1;
}

// 0, fully transparent as a QRgb, for no space and for a space that does not exist.
QRgb FixturePainterPolicy::spaceColour(int32_t spaceId)
{
    if (spaceId == -1)
        return 0;
    const auto space = Archive::get<Space>(Archive::ObjectId(spaceId));
    return space ? QRgb(space->colour) : 0;
}

// Null for a negative id, a missing fixture or a missing model, which modelFitsKind treats as
// fitting nothing.
const FixtureModel* FixturePainterPolicy::modelOfFixture(int32_t fixtureId)
{
    if (fixtureId < 0)
        return nullptr;
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return nullptr;
    // The stored version stays alive while the database holds it, which outlasts the call.
    return Archive::get<FixtureModel>(fixture->fixtureType).get();
}

const FixtureModel* FixturePainterPolicy::modelOfKey(FixtureModelKey key)
{
    const int32_t modelId = UsageTracker::fixtureModelIdOfKey(key.value());
    return modelId < 0 ? nullptr : Archive::get<FixtureModel>(Archive::ObjectId(modelId)).get();
}

// The DALI and Kvessa classes need exactly their own kind. The default class treats the kind as
// bits: with the Dali bits masked out something must remain, so 0 and plain Dali fail while Dali
// combined with another bit passes, unless the result equals KVessaQuibbet.
bool FixturePainterPolicy::modelFitsKind(const FixtureModel* model, uint16_t kind)
{
    if (!model || !model->spec.key.isValid())
        return false;
    switch (model->spec.modelClass) {
    case ModelClassDali:
        return kind == UniverseAddress::Dali;
    case ModelClassKvessa:
        return kind == UniverseAddress::KVessaQuibbet;
    default:
        return (kind & ~uint16_t(UniverseAddress::Dali)) != 0 && kind != UniverseAddress::KVessaQuibbet;
    }
}

// An empty list fits every kind; a single missing fixture makes the whole list fail.
bool FixturePainterPolicy::fixturesFitKind(const std::vector<int32_t>& fixtureIds, uint16_t kind)
{
    for (const int32_t fixtureId : fixtureIds) {
        if (!modelFitsKind(modelOfFixture(fixtureId), kind))
            return false;
    }
    return true;
}

// --- FixturePainter -----------------------------------------------------------------------

FixturePainter::FixturePainter(Members members, QObject* parent)
    : QObject(parent)
    , m(std::move(members))
{
    FixturePainterState* state = m.stateMachine->fixturePainter();
    // The state is given a pointer to a member of this object, so the destructor has to take it
    // back.
    state->setToolStateText(&m_stateText);
    // Leaving the painter mode, by whatever way, ends the gesture.
    connect(state, &QAbstractState::exited, this, &FixturePainter::finish);
}

FixturePainter::~FixturePainter()
{
    // Goes first, while the state text and the painter it refers to still exist. Neither cancel
    // nor policyChanged runs here.
    m_policy.reset();
    if (ZelvoStateMachine* machine = m.stateMachine) {
        if (FixturePainterState* state = machine->fixturePainter())
            state->setToolStateText(nullptr);
    }
}

// Affects previews added from now on; those already added stay on their earlier scene.
void FixturePainter::setCanvas(PlanScene* scene, ZelvoPlanItemProvider* items)
{
    m_scene = scene;
    m_items = items;
}

PlanScene* FixturePainter::scene() const
{
    return m_scene.data();
}

// The runner replaces the real drag and must return true for a long one. An empty runner brings
// the real drag back.
void FixturePainter::setDragRunner(DragRunner runner)
{
    m_dragRunner = std::move(runner);
}

void FixturePainter::install(std::unique_ptr<FixturePainterPolicy> policy)
{
    // The old policy goes without its cancel: the new one's activation posts the event
    // that the mode needs, and a cancel would leave the mode in between.
    m_policy = std::move(policy);
    // The signal follows the activation, so listeners find a policy with its previews ready.
    m_policy->activate();
    emit policyChanged();
}

void FixturePainter::endPolicy()
{
    if (!m_policy)
        return;
    // Taken out first: the cancel may reach finish again through the mode's exit.
    std::unique_ptr<FixturePainterPolicy> policy = std::move(m_policy);
    policy->cancel();
    // Destroyed before the signal, so listeners find neither the policy nor its previews.
    policy.reset();
    emit policyChanged();
}

void FixturePainter::startFromLibrary(FixtureModelKey key, bool dragging)
{
    // Context and item under the mouse are set before the install, so the policy's activation
    // already sees them.
    m.contextManager->setToolContext(ZelvoContext::Fixtures);
    m.itemUnderMouse->clear();
    install(std::make_unique<FromLibraryFixturePainterPolicy>(m.editing(),
                                                              m_stateText, *this, key, dragging));
}

void FixturePainter::startFromPatch(int32_t fixtureId)
{
    m.contextManager->setToolContext(ZelvoContext::Fixtures);
    m.itemUnderMouse->clear();
    install(std::make_unique<FromPatchFixturePainterPolicy>(m.editing(),
                                                            m_stateText, *this, fixtureId));
}

void FixturePainter::startClone(int32_t instanceId)
{
    m.contextManager->setToolContext(ZelvoContext::Fixtures);
    m.itemUnderMouse->clear();
    install(std::make_unique<CloneFixturePainterPolicy>(m.editing(),
                                                        m_stateText, *this, instanceId));
}

// Returns when the drag is over. With endOnlyAfterLongDrag, a short drag leaves the policy
// installed; otherwise the policy ends however long the drag took.
void FixturePainter::runDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction,
                             QObject* source, bool endOnlyAfterLongDrag)
{
    const bool longDrag = m_dragRunner ? m_dragRunner(data, actions, defaultAction, source)
                                       : runPainterDrag(data, actions, defaultAction, source);
    if (endOnlyAfterLongDrag && !longDrag)
        return;
    // Does nothing if the policy already ended during the drag, for example because the mode was
    // left.
    endPolicy();
}

void FixturePainter::dragFromLibrary(FixtureModelKey key, QObject* source)
{
    if (!key.isValid())
        return;
    // The policy must be in place before the drag starts, because the drag blocks and its moves
    // and drop are handled by the policy.
    startFromLibrary(key, true);
    // A short drag was a click: the type stays armed for clicks on the canvas.
    if (m_dragRunner)
        runDrag(new FixtureModelKeyMimeData(key), Qt::CopyAction, Qt::CopyAction, source, true);
    else if (startObjectDrag(new FixtureModelKeyMimeData(key), Qt::CopyAction, source))
        endPolicy();
}

void FixturePainter::dragFixture(int32_t fixtureId, QObject* source)
{
    startFromPatch(fixtureId);
    runDrag(new FixtureIdMimeData(uint32_t(fixtureId)), Qt::CopyAction, Qt::CopyAction, source, false);
}

void FixturePainter::dragFromBrowser(QObject* source)
{
    // Returning here leaves any policy that is already installed untouched.
    if (!m.selectionManager->isSelected(PAINTER_FIXTURE_ARRAY, Archive::INVALID_OBJECT))
        return;
    m.contextManager->setToolContext(ZelvoContext::Fixtures);
    m.itemUnderMouse->clear();
    install(std::make_unique<FromBrowserFixturePainterPolicy>(m.editing(),
                                                              m_stateText, *this));
    runDrag(new FixtureSelectionMimeData(), Qt::CopyAction, Qt::CopyAction, source, false);
}

void FixturePainter::dragFromCanvas(const QPointF& origin, QObject* source)
{
    if (!m.selectionManager->isSelected(PAINTER_INSTANCE_ARRAY, Archive::INVALID_OBJECT))
        return;
    m.contextManager->setToolContext(ZelvoContext::Fixtures);
    m.itemUnderMouse->clear();
    install(std::make_unique<FromCanvasFixturePainterPolicy>(m.editing(),
                                                             m_stateText, *this, origin));
    runDrag(new FixtureInstanceSelectionMimeData(), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, source, false);
}

void FixturePainter::dragFromPatch(int32_t recordKey, int32_t passThrough, QObject* source)
{
    const PatchModel* patch = m.patchModel;
    const auto record = patch->findRecord(recordKey);
    if (record == patch->end())
        return;
    // Copied out of the record, so nothing below depends on the iterator once the policy has
    // started.
    const int32_t fixtureId = record->fixture;
    startFromPatch(fixtureId);
    runDrag(new PatchRecordsMimeData(uint32_t(recordKey), uint32_t(fixtureId), passThrough),
            Qt::CopyAction | Qt::MoveAction, Qt::MoveAction, source, false);
}

// Also reached when cancelling a policy makes the mode exit; the policy has been taken out by
// then, so the nested call returns at once.
void FixturePainter::finish()
{
    endPolicy();
}

void FixturePainter::moveTo(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    if (!m_policy)
        return;
    // The result of track is stored first, because placePreviews reads it. It may differ from the
    // pointer position, for example after snapping.
    m_policy->setTrackedPosition(m_policy->track(position, modifiers));
    m_policy->placePreviews();
}

void FixturePainter::setInsideScene(bool inside)
{
    if (m_policy)
        m_policy->setInsideScene(inside);
}

// Uses the position stored by the last moveTo, so a move to the drop point has to come first.
// Ending the policy is not done here but by runDrag, finish or the policy itself.
void FixturePainter::drop()
{
    if (m_policy)
        m_policy->drop(m_policy->trackedPosition());
}

// 0 equals Qt::IgnoreAction, so without a policy no drop is offered.
int FixturePainter::dropAction() const
{
    return m_policy ? m_policy->dropAction() : 0;
}

const FixtureModelKey* FixturePainter::fixtureModelKey() const
{
    return m_policy ? m_policy->fixtureModelKey() : nullptr;
}

const std::vector<int32_t>* FixturePainter::fixtureIds() const
{
    return m_policy ? m_policy->fixtureIds() : nullptr;
}

bool FixturePainter::canPatchTo(uint16_t kind) const
{
    return m_policy && m_policy->canPatchTo(kind);
}

// Empty without a policy, which keeps that case apart from a real position at (0, 0).
std::optional<QPointF> FixturePainter::trackedPosition() const
{
    if (!m_policy)
        return std::nullopt;
    return m_policy->trackedPosition();
}

bool FixturePainter::isPreviewItem(const QGraphicsItem* item) const
{
    return m_policy && m_policy->isPreview(item);
}

// The policy decides whether a change ends the gesture. The base class says no, so a policy that
// does not override the test carries on; the two handlers below work the same way.
void FixturePainter::onFixturesChanged(const Archive::ArrayChange<Fixture>& change)
{
    if (m_policy && m_policy->endsOnFixtureChange(change))
        endPolicy();
}

void FixturePainter::onFixtureInstancesChanged(const Archive::ArrayChange<FixtureInstance>& change)
{
    if (m_policy && m_policy->endsOnInstanceChange(change))
        endPolicy();
}

void FixturePainter::onFixtureModelsChanged(const Archive::ArrayChange<FixtureModel>& change)
{
    if (m_policy && m_policy->endsOnFixtureModelChange(change))
        endPolicy();
}

void FixturePainter::retranslate()
{
    if (m_policy)
        m_policy->updateTexts();
}
