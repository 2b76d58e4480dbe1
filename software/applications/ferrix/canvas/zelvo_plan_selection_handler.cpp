/*
 * Maps a press on the plan to an archive array and object id, then changes the selection manager
 * at once or stores the change in m_pending for the release to carry out. What a press means
 * depends on the state of the scene editor and the fixture order editor, which is read again on
 * each press and on release. A press therefore has to be followed by mouseRelease(), or by
 * clearPending() if the stored change should be dropped. In the other direction,
 * handleSelectionChange() takes the ids that changed and updates the matching plan items through
 * the item provider.
 */
#include "canvas/zelvo_plan_selection_handler.h"

#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "appengine/scene_editor.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "canvas/rubber_band_selector.h"
#include "appengine/plan/zelvo_plan_item_provider.h"
#include "canvas/zelvo_plan_items.h"
#include "canvas/zelvo_plan_space_item.h"
#include "korvel_widgets/selection/id_change_set.h"
#include "output/fixture_element.h"
#include "plan_tools/fixture_order_editor.h"
#include "scenes/scene.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "spaces/space_geometry.h"

namespace {

constexpr Archive::ArrayId CLICK_FIXTURES = 2;
constexpr Archive::ArrayId CLICK_ELEMENTS = 3;
constexpr Archive::ArrayId CLICK_INSTANCES = 4;
constexpr Archive::ArrayId CLICK_SPACES = 45;
constexpr Archive::ArrayId CLICK_SCENES = 48;
constexpr Archive::ArrayId CLICK_STATIONS = 50;
constexpr unsigned CLICK_SELECT = 1;
constexpr unsigned CLICK_DESELECT = 2;
constexpr unsigned CLICK_CLEAR_FIRST = 4;
// Equals CLICK_SELECT | CLICK_CLEAR_FIRST (1 | 4), so testing a flag word for either bit also
// matches this value.
constexpr unsigned CLICK_EXCLUSIVE = 5;

} // namespace

// The five pointers are stored as given and not deleted here, so the objects must outlive the
// handler. Only the rubber band selector is owned.
ZelvoPlanSelectionHandler::ZelvoPlanSelectionHandler(ZelvoSelectionManager* selectionManager, SceneEditor* sceneEditor,
                                                     FixtureOrderEditor* fixtureOrderEditor,
                                                     ZelvoContextManager* contextManager,
                                                     ZelvoPlanItemProvider* provider)
    : m_selectionManager(selectionManager)
    , m_itemProvider(provider)
    , m_sceneEditor(sceneEditor)
    , m_fixtureOrderEditor(fixtureOrderEditor)
    , m_rubberBand(std::make_unique<RubberBandSelector>(contextManager, selectionManager, sceneEditor, provider))
{
}

// Defined here rather than in the header because unique_ptr needs the complete RubberBandSelector
// type to delete it, and the header only forward-declares that class.
ZelvoPlanSelectionHandler::~ZelvoPlanSelectionHandler() = default;

// A true result also proves that m_sceneEditor and its current scene are not null.
// selectSpaceOnPress() relies on this when it reads the scene's spaceId without a check.
bool ZelvoPlanSelectionHandler::isEditingLookScene() const
{
    return m_sceneEditor && m_sceneEditor->currentScene() &&
           (m_sceneEditor->currentSceneType() == Scene::Static || m_sceneEditor->currentSceneType() == Scene::Dynamic);
}

bool ZelvoPlanSelectionHandler::fixtureOrderActive() const
{
    return m_fixtureOrderEditor && m_fixtureOrderEditor->isActive();
}

// Uses m_selectionManager unchecked, so callers test it first. An array id outside the six cases
// is ignored.
void ZelvoPlanSelectionHandler::applyOne(Archive::ArrayId arrayId, Archive::ObjectId objectId, unsigned flags)
{
    switch (arrayId) {
    case CLICK_FIXTURES:
        m_selectionManager->selectFixture(objectId, flags);
        break;
    case CLICK_ELEMENTS:
        m_selectionManager->selectFixtureElement(objectId, flags);
        break;
    case CLICK_INSTANCES:
        m_selectionManager->selectFixtureInstance(objectId, flags);
        break;
    case CLICK_SPACES:
        m_selectionManager->selectSpace(objectId, flags);
        break;
    case CLICK_SCENES:
        m_selectionManager->selectScene(objectId, flags);
        break;
    case CLICK_STATIONS:
        m_selectionManager->selectStation(objectId, flags);
        break;
    default:
        break;
    }
}

// Suppose fixtures 3 and 7 are selected. A plain press on 7 changes nothing yet and stores flags
// 5, while Ctrl stores flags 2. A press on the unselected fixture 9 acts immediately: plain clears
// the fixtures and selects 9, Ctrl adds 9 to them.
void ZelvoPlanSelectionHandler::clickRule(Archive::ArrayId arrayId, Archive::ObjectId objectId, bool ctrl)
{
    if (objectId == Archive::INVALID_OBJECT)
        return;
    if (m_selectionManager->isSelected(arrayId, objectId)) {
        m_pending = Pending{arrayId, objectId, ctrl ? CLICK_DESELECT : CLICK_EXCLUSIVE, true};
        return;
    }
    // Both early returns come before lock(), so no path leaves the manager locked. The clear
    // covers only the kind that was clicked.
    m_selectionManager->lock();
    if (!ctrl)
        m_selectionManager->clearSelection(arrayId);
    applyOne(arrayId, objectId, CLICK_SELECT);
    m_selectionManager->unlock();
}

QGraphicsItem* ZelvoPlanSelectionHandler::mousePress(const QGraphicsSceneMouseEvent* event)
{
    // Stored before the manager is tested, so the caller and pressedItem() still get the item when
    // there is no selection manager.
    m_pressedItem = m_itemProvider ? m_itemProvider->itemAt(event, m_selectableKinds) : nullptr;
    if (!m_selectionManager)
        return m_pressedItem;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QGraphicsItem* item = m_pressedItem;
    if (!item) {
        if (!ctrl) {
            m_selectionManager->lock();
            m_selectionManager->clearSelection(CLICK_FIXTURES);
            m_selectionManager->clearSelection(CLICK_SCENES);
            m_selectionManager->clearSelection(CLICK_STATIONS);
            m_selectionManager->unlock();
        }
        return nullptr;
    }
    // static_cast does no check at run time. The type() value matched by each case is what makes
    // the cast inside it valid.
    switch (item->type()) {
    case ZelvoPlanSpaceItem::Type:
        selectSpaceOnPress(static_cast<ZelvoPlanSpaceItem*>(item)->spaceId(), ctrl);
        break;
    case ZelvoPlanSceneItem::Type:
        selectSceneOnPress(static_cast<ZelvoPlanSceneItem*>(item)->sceneId(), ctrl);
        break;
    // One fixture item can stand for three kinds of object. In a static or dynamic scene it gives
    // its fixture id, or with Alt the element under the pointer. While the fixture order is edited
    // it gives the fixture id, and otherwise the instance id.
    case ZelvoPlanFixtureItem::Type: {
        const auto* fixture = static_cast<const PlanFixture*>(item);
        if (isEditingLookScene()) {
            if (event->modifiers() & Qt::AltModifier)
                selectElementOnPress(item, event->scenePos(), ctrl);
            else
                clickRule(CLICK_FIXTURES, Archive::ObjectId(fixture->fixtureId()), ctrl);
        } else if (fixtureOrderActive()) {
            clickRule(CLICK_FIXTURES, Archive::ObjectId(fixture->fixtureId()), ctrl);
        } else {
            clickRule(CLICK_INSTANCES, Archive::ObjectId(fixture->instanceId()), ctrl);
        }
        break;
    }
    case ZelvoPlanStationItem::Type:
        clickRule(CLICK_STATIONS, Archive::ObjectId(static_cast<ZelvoPlanStationItem*>(item)->stationId()), ctrl);
        break;
    default:
        break;
    }
    return m_pressedItem;
}

void ZelvoPlanSelectionHandler::selectElementOnPress(QGraphicsItem* item, const QPointF& scenePoint, bool ctrl)
{
    const auto* fixture = static_cast<const PlanFixture*>(item);
    if (!fixture->renderer())
        return;
    const int32_t element = fixture->renderer()->elementAt(scenePoint, item->sceneTransform());
    // A point on no cell changes nothing.
    if (element < 0)
        return;
    clickRule(CLICK_ELEMENTS, Archive::ObjectId(element), ctrl);
}

bool ZelvoPlanSelectionHandler::selectSceneOnPress(int32_t sceneId, bool ctrl)
{
    if (isEditingLookScene())
        return false;
    clickRule(CLICK_SCENES, Archive::ObjectId(sceneId), ctrl);
    return true;
}

// Returns true exactly when a pending change was stored. Unlike clickRule(), a space that is not
// yet selected also waits for the release, so clearPending() in between leaves the selection as it
// was.
bool ZelvoPlanSelectionHandler::selectSpaceOnPress(int32_t spaceId, bool ctrl)
{
    if (spaceId < 0)
        return false;
    const Archive::ObjectId id = Archive::ObjectId(spaceId);
    if (isEditingLookScene()) {
        if (!isSpaceWithin(m_sceneEditor->currentScene()->spaceId, spaceId, 0))
            return false;
        // The click works as a toggle for the whole space: one selected instance in it is enough
        // to turn the release into a deselect. Ctrl gives flags 2 or 1, and a plain click adds 4
        // to make 6 or 5.
        unsigned flags = m_selectionManager->anyInstanceInSpaceSelected(id) ? CLICK_DESELECT : CLICK_SELECT;
        if (!ctrl)
            flags |= CLICK_CLEAR_FIRST;
        m_pending = Pending{CLICK_SPACES, id, flags, true};
        return true;
    }
    // While the fixture order is edited a space is not selectable. Pressing one acts like pressing
    // empty plan, but for the fixtures only.
    if (fixtureOrderActive()) {
        if (!ctrl)
            m_selectionManager->clearSelection(CLICK_FIXTURES);
        return false;
    }
    if (m_selectionManager->isSelected(CLICK_SPACES, id)) {
        // Ctrl on a selected space deselects it during the press, where clickRule() would wait for
        // the release.
        if (ctrl) {
            m_selectionManager->selectSpace(id, CLICK_DESELECT);
            return false;
        }
        m_pending = Pending{CLICK_SPACES, id, CLICK_EXCLUSIVE, true};
        return true;
    }
    m_pending = Pending{CLICK_SPACES, id, ctrl ? CLICK_SELECT : CLICK_EXCLUSIVE, true};
    return true;
}

void ZelvoPlanSelectionHandler::mouseRelease()
{
    if (m_pending.valid && m_selectionManager) {
        if (m_pending.arrayId == CLICK_SPACES) {
            // The editor state at release decides what a pending space means. In a static or
            // dynamic scene it stands for the fixtures in that space, and with no scene open for
            // the space itself. With a scene of another type open, the pending change is dropped.
            if (isEditingLookScene()) {
                const bitvector fixtures = UsageTracker::fixturesInSpace(int32_t(m_pending.objectId), 0);
                m_selectionManager->select(CLICK_FIXTURES, fixtures, m_pending.flags);
            } else if (!m_sceneEditor || !m_sceneEditor->currentScene() ||
                       m_sceneEditor->currentSceneType() == SceneEditor::NO_SCENE_TYPE) {
                m_selectionManager->selectSpace(m_pending.objectId, m_pending.flags);
            }
        } else {
            applyOne(m_pending.arrayId, m_pending.objectId, m_pending.flags);
        }
    }
    // Reset even when nothing was applied, so a later release cannot repeat an old change and
    // pressedItem() is null between clicks.
    m_pending.valid = false;
    m_pressedItem = nullptr;
}

bool ZelvoPlanSelectionHandler::activateSpaceAt(const QPointF& scenePoint)
{
    // A missing provider is turned into -1, the same value range as a miss, so one test covers
    // both.
    const int32_t space = m_itemProvider ? m_itemProvider->spaceItemAt(scenePoint) : -1;
    if (space < 0 || !m_selectionManager)
        return false;
    m_selectionManager->setActiveSpace(Archive::ObjectId(space));
    return true;
}

// The fixture order editor goes first and needs no selection manager. Otherwise the first kind
// with a selection decides, in the order fixtures, scenes, stations. With fixtures 4 and 9 and
// scene 2 selected, the step is made among fixtures, starting from -1.
bool ZelvoPlanSelectionHandler::step(bool forward)
{
    if (fixtureOrderActive()) {
        if (forward)
            m_fixtureOrderEditor->selectNextOrder();
        else
            m_fixtureOrderEditor->selectPreviousOrder();
        return true;
    }
    if (!m_selectionManager)
        return false;
    for (const Archive::ArrayId kind : {CLICK_FIXTURES, CLICK_SCENES, CLICK_STATIONS}) {
        const auto& selected = m_selectionManager->selection(kind);
        if (selected.none())
            continue;
        // With several selected the step starts from no object: the order gives an end.
        const int32_t from = selected.count() == 1 ? int32_t(selected.find_first()) : -1;
        const int32_t to = forward ? UsageTracker::nextNumberedOwner(kind, from)
                                   : UsageTracker::previousNumberedOwner(kind, from);
        // At the end of the numbering the step stops here; it neither changes the selection nor
        // tries the next kind.
        if (to < 0)
            return false;
        applyOne(kind, Archive::ObjectId(to), CLICK_EXCLUSIVE);
        return true;
    }
    return false;
}

bool ZelvoPlanSelectionHandler::selectNext()
{
    return step(true);
}

bool ZelvoPlanSelectionHandler::selectPrevious()
{
    return step(false);
}

// This and the next two methods only forward. m_rubberBand is created in the constructor, so it
// needs no null check.
void ZelvoPlanSelectionHandler::onRubberBand(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers,
                                             int phase)
{
    m_rubberBand->onRubberBand(from, to, modifiers, phase);
}

void ZelvoPlanSelectionHandler::dropFromGesture(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    m_rubberBand->dropFromGesture(arrayId, objectId);
}

void ZelvoPlanSelectionHandler::resetGesture()
{
    m_rubberBand->resetGesture();
}

// Needs a provider, which handleSelectionChange() has checked.
void ZelvoPlanSelectionHandler::applyToItems(Archive::ArrayId arrayId, const IdChangeSet& set, bool selected)
{
    set.forArray(arrayId, [&](const IdChangeSet::Bits& ids) {
        if (arrayId == CLICK_ELEMENTS) {
            // Cell outlines are drawn by the fixture items, so their fixtures repaint.
            bitvector fixtures(2000);
            for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
                const auto element = Archive::get<FixtureElement>(Archive::ObjectId(id));
                // Skips elements that are no longer found, and keeps set() inside the 2000 bits:
                // fixture id 1999 is the last that fits.
                if (element && element->fixtureId() < fixtures.size())
                    fixtures.set(element->fixtureId());
            }
            bitvector instances(4000);
            UsageTracker::addInstancesOfFixtures(fixtures, instances);
            for (PlanFixture* item : m_itemProvider->fixtureItems(instances))
                item->repaintLook();
            // Leaves only the lambda. Elements have no item of their own to mark, so selected is
            // not used for them and both directions just repaint.
            return;
        }
        for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
            QGraphicsItem* item = nullptr;
            switch (arrayId) {
            case CLICK_SPACES:
                item = m_itemProvider->spaceItem(int32_t(id));
                break;
            case CLICK_INSTANCES:
                item = m_itemProvider->fixtureItem(int32_t(id));
                break;
            case CLICK_SCENES:
                item = m_itemProvider->sceneItem(int32_t(id));
                break;
            case CLICK_STATIONS:
                item = m_itemProvider->stationItem(int32_t(id));
                break;
            default:
                break;
            }
            // An id may have no item on the plan, in which case there is nothing to mark.
            if (item)
                item->setSelected(selected);
        }
    });
}

void ZelvoPlanSelectionHandler::handleSelectionChange(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (!m_itemProvider)
        return;
    // CLICK_FIXTURES is not listed because applyToItems() has no lookup for it: fixture items are
    // found by instance id.
    for (const Archive::ArrayId arrayId : {CLICK_SPACES, CLICK_ELEMENTS, CLICK_INSTANCES, CLICK_SCENES, CLICK_STATIONS}) {
        // Deselected ids go first, so an id present in both sets ends up selected.
        applyToItems(arrayId, deselected, false);
        applyToItems(arrayId, selected, true);
    }
}
