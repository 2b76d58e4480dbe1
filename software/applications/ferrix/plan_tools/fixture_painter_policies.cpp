/*
 * Implements five fixture gestures: cloning an instance, carrying the browser's selection to the
 * patch, dragging canvas instances, placing a library type and placing a fixture from the patch.
 * Each constructor records what is carried. For gestures aimed at the canvas, track turns a
 * pointer position into a snapped position, a hovered instance and a target space. The canvas,
 * library and patch policies derive m_mode from those in updateMode, and dropAction, drop and
 * updateTexts all read that one mode. A drop therefore acts on the state left by the last track,
 * not on a new hit test. The endsOn overrides report when an archive change has removed what a
 * gesture depends on.
 */
#include "plan_tools/fixture_painter_policies.h"

#include <algorithm>

#include <QtCore/QCoreApplication>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "appengine/plan/item_under_mouse.h"
#include "ru_dev/plan/plan_fixture.h"
#include "appengine/plan/zelvo_plan_item_provider.h"
#include "commands/fixture_creation_commands.h"
#include "commands/fixture_instance_commands.h"
#include "commands/fixture_type_commands.h"
#include "commands/patch_commands.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_instance.h"
#include "output/fixture_model.h"
#include "appengine/plan/geometry_cache.h"
#include "ru_dev/operations/fixture_operations.h"
#include "spaces/space_geometry.h"

namespace {

constexpr Archive::ArrayId POLICY_FIXTURE_ARRAY = 2;
constexpr Archive::ArrayId POLICY_INSTANCE_ARRAY = 4;
// Size of the instance bit sets here, so the ids they can hold run from 0 to 3999. An id from
// outside must be compared with this bound before it is used as a bit index.
constexpr size_t POLICY_INSTANCE_BITS = 4000;

// Looks texts up under the base class's name, so the five policies share one translation context.
QString policyText(const char* text)
{
    return QCoreApplication::translate("FixturePainterPolicy", text);
}

QString policyFixtureName(int32_t fixtureId)
{
    return ObjectNames::fixtureName(Archive::ObjectId(fixtureId));
}

QString policySpaceName(int32_t spaceId)
{
    return ObjectNames::spaceName(Archive::ObjectId(spaceId));
}

template <class Event>
void postPolicyEvent(const EditingContext& editing)
{
    editing.stateMachine()->postEvent(new Event());
}

// Looks at removed entries alone: additions and modifications don't end a gesture, and an empty
// removal list gives false.
template <class T>
bool removedAnyOf(const Archive::ArrayChange<T>& change, const std::function<bool(Archive::ObjectId)>& matches)
{
    return std::any_of(change.removed.begin(), change.removed.end(),
                       [&](const auto& removed) { return matches(removed.objectId()); });
}

// A fixture without a type gets the key 0xFFFFFFFF, so callers can compare keys without a null
// check. Two fixtures that both lack a type therefore compare as having the same one.
FixtureModelKey policyKeyOfFixture(int32_t fixtureId)
{
    const FixtureModel* model = FixturePainterPolicy::modelOfFixture(fixtureId);
    return model ? model->spec.key : FixtureModelKey(0xFFFFFFFFu);
}

QString policyTypeName(FixtureModelKey key)
{
    const FixtureModel* model = FixturePainterPolicy::modelOfKey(key);
    return model ? model->spec.name : QString();
}

} // namespace

// --- Clone ----------------------------------------------------------------------------------

CloneFixturePainterPolicy::CloneFixturePainterPolicy(const EditingContext& editing,
                                                     ZelvoStateText& text, const FixturePainter& painter,
                                                     int32_t instanceId)
    : FixturePainterPolicy(editing, text, painter)
    , m_instanceId(instanceId)
    , m_fixtureId(fixtureOfInstance(instanceId))
    , m_spaceId(spaceOfInstance(instanceId))
{
    // The call is qualified because virtual dispatch inside a constructor doesn't go beyond the
    // class under construction. It has to follow the member initialisers, since the texts are
    // built from m_fixtureId and m_spaceId.
    CloneFixturePainterPolicy::updateTexts();
}

// There is no mode to consult here: the target space that track found is enough to tell a copy
// from an ignored drop.
int CloneFixturePainterPolicy::dropAction() const
{
    return targetSpace() != -1 ? 1 : 0;
}

void CloneFixturePainterPolicy::drop(const QPointF& position)
{
    if (targetSpace() == -1)
        return;
    // The source is read again at each drop, so a clone takes the angle, size and shape the source
    // has at that moment, not those from the start of the gesture. If the instance is gone,
    // nothing is pushed.
    const auto source = Archive::get<FixtureInstance>(Archive::ObjectId(m_instanceId));
    if (!source)
        return;
    PellixOperations::InstancePlacement placement;
    placement.spaceId = targetSpace();
    placement.angle = source->angle;
    placement.width = source->width;
    placement.height = source->height;
    placement.shape = source->shape;
    // These last two fields are fixed values and are not taken from the source instance.
    placement.flag = false;
    placement.value = 0xFFFFFFFFu;
    // The target space is left as it is after the push, so another drop without a move in between
    // pushes one more clone.
    editing().undoManager()->push(new CreateFixtureInstanceCommand(
        m_fixtureId, placement, locatedPosition(position, targetSpace()), editing()));
}

void CloneFixturePainterPolicy::cancel()
{
    postPolicyEvent<DeactivateFixturePainterEvent>(editing());
}

void CloneFixturePainterPolicy::createPreviews()
{
    // The preview is added even when the lookups below fail. Without a type it is given no model,
    // and without the instance it keeps its default look.
    PlanFixture* preview = addPreview();
    if (const FixtureModel* model = modelOfFixture(m_fixtureId))
        setPreviewModel(preview, model->spec.key);
    if (const auto source = Archive::get<FixtureInstance>(Archive::ObjectId(m_instanceId)))
        applyInstanceLook(preview, *source);
}

void CloneFixturePainterPolicy::activated()
{
    postPolicyEvent<ActivateFixturePainterEvent>(editing());
}

void CloneFixturePainterPolicy::updateTexts()
{
    text().setTitleText(policyText("Cloning %1").arg(policyFixtureName(m_fixtureId)));
    text().setTipText(
        policyText("Click in %1 to create a clone. Press Escape to finish.").arg(policySpaceName(m_spaceId)));
}

// A clone may land only in the space of its source. With a source in space 7, a pointer over space
// 9 yields target -1, dropAction gives 0 and drop returns early. The space is tested at the
// snapped point, because that is where the clone would be put.
QPointF CloneFixturePainterPolicy::track(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const QPointF snapped = snapPoint(position, modifiers);
    setInsideScene(isInsideScene(snapped));
    setTargetSpace(isInSpaceItem(snapped, m_spaceId) ? m_spaceId : -1);
    return snapped;
}

bool CloneFixturePainterPolicy::endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>& change) const
{
    return removedAnyOf(change, [this](Archive::ObjectId id) { return int32_t(id) == m_instanceId; });
}

// --- From the browser -----------------------------------------------------------------------

FromBrowserFixturePainterPolicy::FromBrowserFixturePainterPolicy(const EditingContext& editing,
                                                                 ZelvoStateText& text,
                                                                 const FixturePainter& painter)
    : FixturePainterPolicy(editing, text, painter)
{
    // The selection is copied in the order the fixtures were selected. Later selection changes
    // don't alter what this gesture carries.
    for (const uint32_t id : editing.selectionManager()->fixtureSelectionOrder())
        m_fixtureIds.push_back(int32_t(id));
    FromBrowserFixturePainterPolicy::updateTexts();
}

void FromBrowserFixturePainterPolicy::cancel()
{
    postPolicyEvent<DeactivateFixturePainterEvent>(editing());
}

bool FromBrowserFixturePainterPolicy::canPatchTo(uint16_t kind) const
{
    return fixturesFitKind(m_fixtureIds, kind);
}

void FromBrowserFixturePainterPolicy::activated()
{
    postPolicyEvent<ActivateFixturePainterEvent>(editing());
}

void FromBrowserFixturePainterPolicy::updateTexts()
{
    text().setTitleText(policyText("Patching fixtures"));
    text().setTipText(policyText("Drop on the patch to set their addresses. Press Escape to cancel."));
}

// Losing a single carried fixture is enough to end the gesture, even if the others still exist.
bool FromBrowserFixturePainterPolicy::endsOnFixtureChange(const Archive::ArrayChange<Fixture>& change) const
{
    return removedAnyOf(change, [this](Archive::ObjectId id) {
        return std::find(m_fixtureIds.begin(), m_fixtureIds.end(), int32_t(id)) != m_fixtureIds.end();
    });
}

// --- From the canvas ------------------------------------------------------------------------

FromCanvasFixturePainterPolicy::FromCanvasFixturePainterPolicy(const EditingContext& editing,
                                                               ZelvoStateText& text,
                                                               const FixturePainter& painter, const QPointF& origin)
    : FixturePainterPolicy(editing, text, painter)
    , m_origin(origin)
    , m_instances(POLICY_INSTANCE_BITS)
{
    // Takes a snapshot of the selected instances, which the rest of the policy uses in place of
    // the live selection. Ids beyond the bit set's size are left out, as setting them would be out
    // of range.
    const auto& selected = editing.selectionManager()->selection(POLICY_INSTANCE_ARRAY);
    for (size_t id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        if (id < POLICY_INSTANCE_BITS)
            m_instances.set(id);
    }
    for (const uint32_t id : editing.selectionManager()->fixtureSelectionOrder())
        m_fixtureIds.push_back(int32_t(id));

    // The common space, by the instances in ascending order against the first.
    bool first = true;
    // Ends at -1 as soon as two instances differ. Instances 3, 8 and 12 in spaces 5, 5 and 6 give
    // 5, 5, then -1. The first flag is needed because -1 is also what spaceOfInstance returns for
    // a missing instance, so it can't stand for "not set yet".
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const int32_t space = spaceOfInstance(int32_t(id));
        if (first) {
            m_commonSpace = space;
            first = false;
        } else if (space != m_commonSpace) {
            m_commonSpace = -1;
            break;
        }
    }

    // Whole fixtures: every listed fixture has all its instances among the dragged ones.
    std::vector<int32_t> whole;
    // Collects the distinct fixtures behind the dragged instances; an instance that no longer
    // resolves to a fixture is passed over.
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const int32_t fixture = fixtureOfInstance(int32_t(id));
        if (fixture != -1 && std::find(whole.begin(), whole.end(), fixture) == whole.end())
            whole.push_back(fixture);
    }
    // Drops each fixture that has an instance outside the drag. If fixture 10 has instances 1 and
    // 2 and only 1 is dragged, {1, 2} is no subset of {1}, so 10 goes and m_wholeFixtures becomes
    // false if 10 is among the listed fixtures.
    std::erase_if(whole, [this](int32_t fixture) {
        bitvector instances(POLICY_INSTANCE_BITS);
        UsageTracker::addInstancesOfFixture(fixture, instances);
        return !instances.is_subset_of(m_instances);
    });
    // An empty fixture list counts as whole, since all_of is true for an empty range.
    m_wholeFixtures = std::all_of(m_fixtureIds.begin(), m_fixtureIds.end(), [&whole](int32_t fixture) {
        return std::find(whole.begin(), whole.end(), fixture) != whole.end();
    });
    FromCanvasFixturePainterPolicy::updateTexts();
}

void FromCanvasFixturePainterPolicy::updateMode()
{
    // Instances from different spaces have no common space to move within or away from, so no
    // canvas mode is derived and m_mode keeps its value.
    if (m_commonSpace == -1)
        return;
    const int former = m_mode;
    // A hovered instance wins over the space beneath it. Otherwise Ctrl is asked before the spaces
    // are compared: with common space 5, target 5 gives Move and target 7 gives Reparent, but
    // while Ctrl is held both give Copy.
    if (hoveredInstance() != -1)
        m_mode = Replace;
    else if (targetSpace() != -1)
        m_mode = m_copy ? Copy : targetSpace() == m_commonSpace ? Move : Reparent;
    else
        m_mode = None;
    refreshDraggedItems();
    if (m_mode != former)
        updateTexts();
}

// Dims the original items while a drop would move them, and restores them for a copy, a
// replacement or no action. It reads the mode through dropAction, so m_mode must be set before the
// call. There may be no canvas, and an instance may have no item on it.
void FromCanvasFixturePainterPolicy::refreshDraggedItems()
{
    ZelvoPlanItemProvider* provider = items();
    if (!provider)
        return;
    const bool moving = dropAction() == 2;
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        if (PlanFixture* item = provider->fixtureItem(int32_t(id)))
            item->setDimmed(moving);
    }
}

// Replace reports a copy because the dragged instance stays where it is; the hovered one is what
// changes.
int FromCanvasFixturePainterPolicy::dropAction() const
{
    switch (m_mode) {
    case Replace:
    case Copy:
        return 1;
    case Reparent:
    case Move:
        return 2;
    default:
        return 0;
    }
}

void FromCanvasFixturePainterPolicy::drop(const QPointF& position)
{
    // The displacement of the whole drag, applied to every dragged instance alike. An origin of
    // (100, 50) and a drop at (130, 40) give (30, -10), which keeps the arrangement of the
    // instances.
    const QPointF offset = position - m_origin;
    UndoManager* undo = editing().undoManager();
    switch (m_mode) {
    case Replace:
        // Instances can be selected without a listed fixture, and front() on an empty list is
        // undefined. With several fixtures, the one selected first is used.
        if (!m_fixtureIds.empty())
            reassign(hoveredInstance(), m_fixtureIds.front());
        break;
    case Copy:
        undo->push(new CopyFixtureInstanceCommand(m_instances, targetSpace(), offset, editing(),
                                                  painter().geometryCache()));
        break;
    case Reparent:
        undo->push(new SetFixtureInstanceLocationCommand(m_instances, targetSpace(), offset, editing(),
                                                         painter().geometryCache()));
        break;
    // The instances stay in their space here, so the command needs neither a target space nor the
    // geometry cache, unlike the two above.
    case Move:
        undo->push(new SetFixtureInstanceLocationCommand(m_instances, offset, editing()));
        break;
    default:
        break;
    }
}

void FromCanvasFixturePainterPolicy::cancel()
{
    // The mode is cleared first because refreshDraggedItems reads it; in the other order, items
    // dimmed for a move would stay dimmed after the gesture.
    m_mode = None;
    refreshDraggedItems();
    postPolicyEvent<FinishMovingFixturesEvent>(editing());
}

bool FromCanvasFixturePainterPolicy::canPatchTo(uint16_t kind) const
{
    return fixturesFitKind(m_fixtureIds, kind);
}

void FromCanvasFixturePainterPolicy::createPreviews()
{
    GeometryCache* geometry = painter().geometryCache();
    // Instances that no longer exist get no preview, so previewCount can be lower than the number
    // of bits in m_instances, and a preview index is not an instance id.
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::get<FixtureInstance>(Archive::ObjectId(id));
        if (!instance)
            continue;
        PlanFixture* preview = addPreview();
        // The offset is measured from the drag's origin in plan coordinates. An instance at (120,
        // 80) with origin (100, 50) gets (20, 30), so with the tracked position at the origin the
        // preview lies exactly on its original.
        setPreviewOffset(preview, geometry->toPlan(instance->location) - m_origin);
        if (const FixtureModel* model = modelOfFixture(int32_t(instance->fixtureId)))
            setPreviewModel(preview, model->spec.key);
        applyInstanceLook(preview, *instance);
    }
}

void FromCanvasFixturePainterPolicy::activated()
{
    refreshDraggedItems();
    postPolicyEvent<StartMovingFixturesEvent>(editing());
}

void FromCanvasFixturePainterPolicy::updateTexts()
{
    const QString copyHint = policyText("Hold Ctrl to create a copy");
    switch (m_mode) {
    case Replace:
        text().setTitleText(policyText("Replace fixture"));
        text().setTipText(policyText("Press Escape to cancel."));
        break;
    case Copy:
        text().setTitleText(policyText("Copy fixtures"));
        text().setTipText(QString());
        break;
    case Reparent:
        text().setTitleText(policyText("Reparent fixtures in %1").arg(policySpaceName(targetSpace())));
        text().setTipText(policyText("%1. Press Escape to cancel.").arg(copyHint));
        break;
    // Move and None share these texts, so the hint about the patch also shows while the pointer is
    // off the canvas.
    default:
        text().setTitleText(policyText("Move fixtures"));
        text().setTipText(policyText("%1. Drop on patch to set the address. Press Escape to cancel.").arg(copyHint));
        break;
    }
}

// A copy, or a drag of whole fixtures, may go to another space, so the previews follow the
// target's colour. A drag of only some of a fixture's instances is bound to the common space and
// keeps that colour. The condition must match the choice of candidate in track.
int32_t FromCanvasFixturePainterPolicy::fixedSpace() const
{
    return m_copy || m_wholeFixtures ? -1 : m_commonSpace;
}

QPointF FromCanvasFixturePainterPolicy::track(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const bool copy = modifiers.testFlag(Qt::ControlModifier);
    bool recolour = false;
    // Ctrl can change between two moves, and the mode depends on it, so it is derived again here,
    // still with the previous hovered instance and target space. Recolouring waits until the new
    // target is known, because the colour may come from that space.
    if (copy != m_copy) {
        m_copy = copy;
        updateMode();
        recolour = true;
    }
    // Replacing works with one dragged instance and no Ctrl; otherwise instances under the pointer
    // are not looked for.
    if (!m_copy && m_instances.count() == 1) {
        if (const std::optional<QPointF> snapped = snapToInstance(position)) {
            if (recolour)
                colourPreviews();
            return *snapped;
        }
    }
    // Needed when the lookup above was skipped: a hovered instance left from an earlier move would
    // make updateMode choose Replace again.
    setHoveredInstance(-1);
    const QPointF snapped = snapPoint(position, modifiers);
    ZelvoPlanItemProvider* provider = items();
    const int32_t candidate =
        m_copy || m_wholeFixtures ? (provider ? provider->spaceItemAt(snapped) : -1) : m_commonSpace;

    GeometryCache* geometry = painter().geometryCache();
    bool inside = false;
    bool fits = candidate != -1;
    // One preview inside the scene is enough for inside, but every preview must lie in the
    // candidate space for it to become the target. With two of three previews in space 7, the
    // previews count as inside while the target is -1. A candidate of -1 starts with fits false,
    // so it never reaches the geometry calls.
    for (size_t index = 0; index < previewCount(); ++index) {
        const QPointF point = snapped + previewOffset(index);
        inside = inside || isInsideScene(point);
        if (fits && !PellixOperations::spaceContainsPoint(geometry->toSpace(point, candidate), candidate))
            fits = false;
    }
    setInsideScene(inside);
    setTargetSpace(fits ? candidate : -1);
    if (recolour)
        colourPreviews();
    return snapped;
}

bool FromCanvasFixturePainterPolicy::canReplace(int32_t instanceId) const
{
    // A hovered instance is looked for only while a single instance is dragged, so the lowest bit
    // is the dragged instance itself, which must not replace itself. Instances in other spaces are
    // refused too.
    const size_t lowest = m_instances.find_first();
    return size_t(instanceId) != lowest && spaceOfInstance(instanceId) == m_commonSpace;
}

bool FromCanvasFixturePainterPolicy::endsOnInstanceChange(const Archive::ArrayChange<FixtureInstance>& change) const
{
    // The bound is checked before the bit, since a removed id can lie beyond the bit set.
    return removedAnyOf(change,
                        [this](Archive::ObjectId id) { return id < POLICY_INSTANCE_BITS && m_instances.test(id); });
}

void FromCanvasFixturePainterPolicy::insideSceneChanged(bool inside)
{
    if (inside) {
        updateMode();
        return;
    }
    // Outside the scene the mode is forced to None without deriving it, whatever space or instance
    // was last set. The originals lose their dimming because dropAction now gives 0.
    m_mode = None;
    refreshDraggedItems();
    updateTexts();
}

// --- From the library -----------------------------------------------------------------------

FromLibraryFixturePainterPolicy::FromLibraryFixturePainterPolicy(const EditingContext& editing,
                                                                 ZelvoStateText& text,
                                                                 const FixturePainter& painter, FixtureModelKey key,
                                                                 bool dragging)
    : FixturePainterPolicy(editing, text, painter)
    , m_key(key)
    , m_dragging(dragging)
{
    FromLibraryFixturePainterPolicy::updateTexts();
}

void FromLibraryFixturePainterPolicy::updateMode()
{
    const int former = m_mode;
    if (hoveredInstance() != -1) {
        const int32_t fixture = fixtureOfInstance(hoveredInstance());
        // A fixture with several instances keeps its type, and only the hovered instance gets a
        // new fixture, even if the type is the same. A fixture with one instance changes type
        // itself, and if it already has this type there is nothing to do, hence None.
        if (UsageTracker::instanceCountOfFixture(fixture) > 1)
            m_mode = ReplaceWithNew;
        else
            m_mode = policyKeyOfFixture(fixture) != m_key ? ChangeType : None;
    } else {
        m_mode = targetSpace() != -1 ? Create : None;
    }
    if (m_mode != former)
        updateTexts();
}

int FromLibraryFixturePainterPolicy::dropAction() const
{
    // Relies on the order of the enumerators: a mode placed between Create and ReplaceWithNew
    // counts as a copy, and None must stay outside that range.
    return m_mode >= Create && m_mode <= ReplaceWithNew ? 1 : 0;
}

void FromLibraryFixturePainterPolicy::drop(const QPointF& position)
{
    UndoManager* undo = editing().undoManager();
    switch (m_mode) {
    case Create:
        // The target is cleared only when the command was accepted; after a refusal the same spot
        // can be clicked again without a move.
        if (undo->push(new CreateFixtureCommand(m_key, targetSpace(), locatedPosition(position, targetSpace()),
                                                editing()))) {
            // The next click needs a fresh move to find its space.
            setTargetSpace(-1);
        }
        break;
    case ChangeType: {
        const int32_t fixture = fixtureOfInstance(hoveredInstance());
        // The pointer hasn't moved, so the item under the mouse is set by hand once the type has
        // changed.
        if (undo->push(new ChangeFixtureTypeCommand(fixture, m_key, editing())))
            painter().itemUnderMouse()->setFixture(Archive::ObjectId(fixture));
        break;
    }
    case ReplaceWithNew: {
        // The instance id is kept in a local before the push, and its fixture is looked up
        // afterwards: the command gives the instance another fixture, and that is the one to
        // report as under the mouse.
        const int32_t instance = hoveredInstance();
        if (undo->push(new ReassignFixtureInstanceCommand(instance, m_key, editing())))
            painter().itemUnderMouse()->setFixture(Archive::ObjectId(fixtureOfInstance(instance)));
        break;
    }
    default:
        break;
    }
}

void FromLibraryFixturePainterPolicy::cancel()
{
    postPolicyEvent<DeactivateFixturePainterEvent>(editing());
}

bool FromLibraryFixturePainterPolicy::canPatchTo(uint16_t kind) const
{
    return modelFitsKind(modelOfKey(m_key), kind);
}

void FromLibraryFixturePainterPolicy::createPreviews()
{
    setPreviewModel(addPreview(), m_key);
}

void FromLibraryFixturePainterPolicy::activated()
{
    editing().selectionManager()->clearSelection(POLICY_FIXTURE_ARRAY);
    postPolicyEvent<ActivateFixturePainterEvent>(editing());
}

void FromLibraryFixturePainterPolicy::updateTexts()
{
    const QString name = policyTypeName(m_key);
    switch (m_mode) {
    case ChangeType:
        text().setTitleText(policyText("Change type of fixture to %1").arg(name));
        text().setTipText(policyText("Press Escape to cancel."));
        break;
    case ReplaceWithNew:
        text().setTitleText(policyText("Replace fixture with a new %1").arg(name));
        text().setTipText(policyText("Press Escape to cancel."));
        break;
    // Create and None share the title. The tip about being outside the plan needs both None and
    // m_outsidePlan, because None also arises over an instance that already has this type.
    default:
        text().setTitleText(policyText("Adding %1").arg(name));
        if (m_mode == None && m_outsidePlan) {
            // Said before the click, since a click here does nothing.
            text().setTipText(m_dragging ? policyText("Outside the plan: drop inside a space or on the patch to "
                                                    "create a fixture. Press Escape to cancel.")
                                         : policyText("Outside the plan: click inside a space to create a fixture. "
                                                    "Press Escape to finish."));
            break;
        }
        text().setTipText(m_dragging ? policyText("Drop on the canvas or patch to create a fixture. Press Escape to "
                                                "cancel.")
                                     : policyText("Click on the canvas or patch to create a fixture. Click and drag to "
                                                "create multiple fixtures. Press Escape to finish."));
        break;
    }
}

QPointF FromLibraryFixturePainterPolicy::track(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    if (const std::optional<QPointF> snapped = snapToInstance(position)) {
        // Over an instance the method returns before the space test below, so the flag has to be
        // cleared here or the outside tip could remain.
        if (m_outsidePlan) {
            m_outsidePlan = false;
            updateTexts();
        }
        return *snapped;
    }
    const QPointF snapped = snapPoint(position, modifiers);
    setInsideScene(isInsideScene(snapped));
    ZelvoPlanItemProvider* provider = items();
    const int32_t space = provider ? provider->spaceItemAt(snapped) : -1;
    setTargetSpace(space);
    // Acts only when the pointer crosses the border: the first position without a space sets the
    // flag and rewrites the tip, and further ones change nothing. updateMode can't do this, as it
    // rewrites texts only when the mode changes, and None can stay None here.
    if ((space == -1) != m_outsidePlan) {
        m_outsidePlan = space == -1;
        updateTexts();
    }
    return snapped;
}

bool FromLibraryFixturePainterPolicy::endsOnFixtureModelChange(const Archive::ArrayChange<FixtureModel>& change) const
{
    // Compares keys rather than object ids, since the key is what this policy holds of its type.
    return std::any_of(change.removed.begin(), change.removed.end(),
                       [this](const auto& removed) { return removed->spec.key == m_key; });
}

void FromLibraryFixturePainterPolicy::insideSceneChanged(bool inside)
{
    if (!inside && m_mode != None) {
        m_mode = None;
        updateTexts();
    }
}

// --- From the patch -------------------------------------------------------------------------

FromPatchFixturePainterPolicy::FromPatchFixturePainterPolicy(const EditingContext& editing,
                                                             ZelvoStateText& text,
                                                             const FixturePainter& painter, int32_t fixtureId)
    : FixturePainterPolicy(editing, text, painter)
    , m_fixtureIds{fixtureId}
    , m_spaceId(UsageTracker::spaceOfFixture(fixtureId))
{
    FromPatchFixturePainterPolicy::updateTexts();
}

void FromPatchFixturePainterPolicy::updateMode()
{
    if (hoveredInstance() != -1) {
        // Over one of its own instances the fixture has nothing to do. The address moves only if
        // both fixtures have the same type and the carried one has no instance yet. So an unplaced
        // fixture 4 over fixture 9 of the same type gives SetAddress; once 4 has an instance, the
        // same hover gives Replace.
        const int32_t target = fixtureOfInstance(hoveredInstance());
        if (target == fixture())
            m_mode = None;
        else if (policyKeyOfFixture(fixture()) != policyKeyOfFixture(target)
                 || UsageTracker::instanceCountOfFixture(fixture()) > 0)
            m_mode = Replace;
        else
            m_mode = SetAddress;
    } else {
        m_mode = targetSpace() != -1 ? Add : None;
    }
    // Runs even when the mode is unchanged, because the texts name the hovered fixture or the
    // target space, and either can change within one mode.
    updateTexts();
}

int FromPatchFixturePainterPolicy::dropAction() const
{
    return m_mode >= SetAddress && m_mode <= Add ? 1 : 0;
}

void FromPatchFixturePainterPolicy::drop(const QPointF& position)
{
    UndoManager* undo = editing().undoManager();
    switch (m_mode) {
    case SetAddress:
        undo->push(new MovePatchToFixtureCommand(fixture(), fixtureOfInstance(hoveredInstance()),
                                                 editing()));
        break;
    case Replace:
        reassign(hoveredInstance(), fixture());
        break;
    case Add: {
        // The plain values, such as the 20 by 20 size, serve a fixture without a type.
        // copyPlacementDefaults has to come after them, or they would overwrite what it takes from
        // the type.
        PellixOperations::InstancePlacement placement;
        placement.spaceId = targetSpace();
        placement.angle = 0;
        placement.flag = false;
        placement.width = 20;
        placement.height = 20;
        placement.shape = 0;
        placement.value = 0xFFFFFFFFu;
        if (const FixtureModel* model = modelOfFixture(fixture()))
            PellixOperations::copyPlacementDefaults(placement, model->spec);
        undo->push(new CreateFixtureInstanceCommand(fixture(), placement, locatedPosition(position, targetSpace()),
                                                    editing()));
        break;
    }
    default:
        break;
    }
}

void FromPatchFixturePainterPolicy::cancel()
{
    postPolicyEvent<DeactivateFixturePainterEvent>(editing());
}

bool FromPatchFixturePainterPolicy::canPatchTo(uint16_t kind) const
{
    return fixturesFitKind(m_fixtureIds, kind);
}

void FromPatchFixturePainterPolicy::createPreviews()
{
    PlanFixture* preview = addPreview();
    if (const FixtureModel* model = modelOfFixture(fixture()))
        setPreviewModel(preview, model->spec.key);
}

void FromPatchFixturePainterPolicy::activated()
{
    postPolicyEvent<ActivateFixturePainterEvent>(editing());
}

void FromPatchFixturePainterPolicy::updateTexts()
{
    const QString escape = policyText("Press Escape to cancel.");
    switch (m_mode) {
    case SetAddress:
        text().setTitleText(
            policyText("Set address of %1.").arg(policyFixtureName(fixtureOfInstance(hoveredInstance()))));
        text().setTipText(escape);
        break;
    case Replace:
        text().setTitleText(policyText("Replace fixture with %1").arg(policyFixtureName(fixture())));
        text().setTipText(escape);
        break;
    case Add:
        // m_spaceId is -1 for a fixture that had no space when the gesture began. Otherwise track
        // accepts no space but m_spaceId, so the clone's title can name it in place of the target
        // space.
        if (m_spaceId == -1)
            text().setTitleText(
                policyText("Add %1 to %2.").arg(policyFixtureName(fixture()), policySpaceName(targetSpace())));
        else
            text().setTitleText(
                policyText("Add clone of %1 to %2.").arg(policyFixtureName(fixture()), policySpaceName(m_spaceId)));
        text().setTipText(escape);
        break;
    default: {
        text().setTitleText(policyText("Adding %1").arg(policyFixtureName(fixture())));
        const QString where = m_spaceId == -1
                                  ? policyText("Drop on the canvas to create a fixture.")
                                  : policyText("Drop in %1 to create a clone.").arg(policySpaceName(m_spaceId));
        text().setTipText(where + QLatin1Char(' ') + escape);
        break;
    }
    }
}

QPointF FromPatchFixturePainterPolicy::track(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    if (const std::optional<QPointF> snapped = snapToInstance(position))
        return *snapped;
    const QPointF snapped = snapPoint(position, modifiers);
    setInsideScene(isInsideScene(snapped));
    // A fixture without a space may go to whichever space lies under the pointer. One that belongs
    // to space 5 gets target 5 inside that space's item and -1 anywhere else, even over another
    // space.
    if (m_spaceId == -1) {
        ZelvoPlanItemProvider* provider = items();
        setTargetSpace(provider ? provider->spaceItemAt(snapped) : -1);
    } else {
        setTargetSpace(isInSpaceItem(snapped, m_spaceId) ? m_spaceId : -1);
    }
    return snapped;
}

bool FromPatchFixturePainterPolicy::canReplace(int32_t instanceId) const
{
    // The fixture's own instances pass this test; updateMode is what turns them into None.
    return m_spaceId == -1 || spaceOfInstance(instanceId) == m_spaceId;
}

bool FromPatchFixturePainterPolicy::endsOnFixtureChange(const Archive::ArrayChange<Fixture>& change) const
{
    return removedAnyOf(change, [this](Archive::ObjectId id) { return int32_t(id) == fixture(); });
}

void FromPatchFixturePainterPolicy::insideSceneChanged(bool inside)
{
    // With None, dropAction gives 0 outside the scene. The texts are left alone if the mode was
    // None already.
    if (!inside && m_mode != None) {
        m_mode = None;
        updateTexts();
    }
}
