/*
 * Turns a dragged rectangle into selection changes, either of fixture instances or of the single
 * cells of fixtures in the edited scene. The context and the scene being edited decide which of
 * two data sets is current; with none, dragging selects nothing. Each step collects the ids in the
 * rectangle, compares them with the step before and passes on just the differences. The first step
 * also stores the initial selection, which stays until a reset, so resetGesture or a switch of
 * data must come between two gestures.
 */
#include "canvas/rubber_band_selector.h"

#include <QtWidgets/QGraphicsItem>

#include "appengine/plan/zelvo_plan_item_provider.h"
#include "appengine/scene_editor.h"
#include "appengine/zelvo_context_manager.h"
#include "appengine/zelvo_selection_manager.h"
#include "canvas/zelvo_plan_items.h"
#include "ru_dev/plan/plan_fixture_renderer.h"
#include "scenes/scene.h"

namespace {

// Look scenes ("Static", "Dynamic") are edited cell by cell.
bool isLookSceneType(uint8_t type)
{
    return type == Scene::Static || type == Scene::Dynamic;
}

void bandSetBit(bitvector& ids, size_t id)
{
    if (id >= ids.size())
        ids.resize(id + 1);
    ids.set(id);
}

// a - b over sets of any sizes.
bitvector bandMinus(const bitvector& a, const bitvector& b)
{
    bitvector result = a;
    // The ids come in rising order, so the loop can stop at the first one beyond a's end: with a
    // of size 4 and b {2, 9}, bit 2 is cleared and 9 ends the loop.
    for (size_t id = b.find_first(); id != bitvector::npos && id < result.size(); id = b.find_next(id))
        result.reset(id);
    return result;
}

} // namespace

void FixtureInstanceSelectionInterface::collect(QGraphicsItem* item, const QRectF&, bitvector& ids) const
{
    if (!item || item->type() != ZelvoPlanFixtureItem::Type)
        return;
    const auto* fixture = static_cast<const PlanFixture*>(item);
    if (fixture->instanceId() >= 0)
        bandSetBit(ids, size_t(fixture->instanceId()));
}

void FixtureInstanceSelectionInterface::apply(ZelvoSelectionManager& selection, const bitvector& ids,
                                              unsigned flags) const
{
    selection.selectFixtureInstances(ids, flags);
}

void StaticSceneFixtureSelectionInterface::collect(QGraphicsItem* item, const QRectF& sceneRect, bitvector& ids) const
{
    if (!item || item->type() != ZelvoPlanFixtureItem::Type || !m_editor)
        return;
    const auto* fixture = static_cast<const PlanFixture*>(item);
    const bitvector& inScope = m_editor->fixtures();
    const int32_t fixtureId = fixture->fixtureId();
    // The size check guards test(), and the cells can be asked for only when the fixture has a
    // renderer.
    if (fixtureId < 0 || size_t(fixtureId) >= inScope.size() || !inScope.test(size_t(fixtureId)) ||
        !fixture->renderer())
        return;
    const FeedbackElementBits cells = fixture->renderer()->elementsInRect(sceneRect, item->sceneTransform(), 1);
    for (size_t id = 0; id < cells.size(); ++id) {
        if (cells.test(id))
            bandSetBit(ids, id);
    }
}

void StaticSceneFixtureSelectionInterface::apply(ZelvoSelectionManager& selection, const bitvector& ids,
                                                 unsigned flags) const
{
    selection.selectFixtureElements(ids, flags);
}

RubberBandContextData::RubberBandContextData(ZelvoSelectionManager* selection,
                                             const RubberBandSelectionInterface* kind,
                                             const ZelvoPlanItemProvider* provider)
    : selectionManager(selection)
    , interface(kind)
    , idCount(selection ? selection->selectionOfKind(kind->arrayId()) : 0)
    , itemProvider(provider)
    , idsInBand(idCount)
{
}

// An absent initial selection is what tells onRubberBand that the next step begins a gesture.
void RubberBandContextData::reset()
{
    idsInBand.reset();
    initialSelection.reset();
}

RubberBandSelector::RubberBandSelector(ZelvoContextManager* contextManager, ZelvoSelectionManager* selectionManager,
                                       SceneEditor* sceneEditor, const ZelvoPlanItemProvider* provider)
    : m_contextManager(contextManager)
    , m_selectionManager(selectionManager)
    , m_sceneEditor(sceneEditor)
    , m_itemProvider(provider)
    , m_instanceInterface(std::make_unique<FixtureInstanceSelectionInterface>())
    , m_elementInterface(std::make_unique<StaticSceneFixtureSelectionInterface>(sceneEditor))
    , m_instanceData(std::make_shared<RubberBandContextData>(m_selectionManager, m_instanceInterface.get(), provider))
    , m_elementData(std::make_shared<RubberBandContextData>(m_selectionManager, m_elementInterface.get(), provider))
{
    if (m_contextManager)
        connect(m_contextManager, &ZelvoContextManager::contextChanged, this, &RubberBandSelector::onContextChanged);
    if (m_sceneEditor)
        connect(m_sceneEditor, &SceneEditor::currentSceneChanged, this, &RubberBandSelector::onCurrentSceneChanged);
    // The signal reports later changes only, so the present context is applied by hand.
    if (m_contextManager)
        onContextChanged(m_contextManager->context());
}

RubberBandSelector::~RubberBandSelector() = default;

bool RubberBandSelector::isEditingLookScene() const
{
    return m_sceneEditor && m_sceneEditor->currentScene() && isLookSceneType(m_sceneEditor->currentSceneType());
}

Archive::ArrayId RubberBandSelector::currentArray() const
{
    return m_current ? m_current->interface->arrayId() : -1;
}

// The data set being left is reset, so it doesn't resume a half-done gesture when it returns.
// Passing the current one again resets it too.
void RubberBandSelector::makeCurrent(const std::shared_ptr<RubberBandContextData>& data)
{
    if (m_current)
        m_current->reset();
    m_current = data;
}

void RubberBandSelector::onContextChanged(ZelvoContext context)
{
    // While a look scene is edited the cells stay current, whatever the context.
    if (isEditingLookScene())
        return;
    makeCurrent(uint8_t(context) <= 6 ? m_instanceData : nullptr);
}

void RubberBandSelector::onCurrentSceneChanged(Archive::ObjectId sceneId)
{
    // With no scene the context decides again. The editor must already have dropped its scene by
    // now, or onContextChanged returns early and the cells stay current.
    if (sceneId == Archive::INVALID_OBJECT) {
        if (m_contextManager)
            onContextChanged(m_contextManager->context());
        else
            makeCurrent(m_instanceData);
        return;
    }
    // A scene of another type leaves no current data, so the band selects nothing.
    makeCurrent(isEditingLookScene() ? m_elementData : nullptr);
}

bitvector RubberBandSelector::objectIdsInRect(const RubberBandContextData& data, const QPointF& from,
                                              const QPointF& to) const
{
    bitvector ids(data.idCount);
    if (!data.itemProvider)
        return ids;
    // A drag up or to the left gives a rectangle of negative width or height; normalized() turns
    // it round before collect uses it.
    const QRectF rect = QRectF(from, to).normalized();
    data.itemProvider->itemsInRect(from, to, [&](QGraphicsItem* item) { data.interface->collect(item, rect, ids); });
    return ids;
}

void RubberBandSelector::update(RubberBandContextData& data, const QPointF& from, const QPointF& to, bool addMode)
{
    bitvector now = objectIdsInRect(data, from, to);
    if (now.size() < data.idsInBand.size())
        now.resize(data.idsInBand.size());
    if (data.idsInBand.size() < now.size())
        data.idsInBand.resize(now.size());
    // Band {3, 5} followed by {5, 8} gives left {3} and entered {8}; 5 is untouched. With Ctrl and
    // 3 selected beforehand, left becomes empty.
    bitvector left = bandMinus(data.idsInBand, now);
    const bitvector entered = bandMinus(now, data.idsInBand);
    data.idsInBand = now;
    // With Ctrl, leaving the band does not deselect what was selected before the gesture.
    if (addMode && data.initialSelection)
        left = bandMinus(left, *data.initialSelection);
    data.interface->apply(*data.selectionManager, left, 2);
    data.interface->apply(*data.selectionManager, entered, 1);
}

void RubberBandSelector::onRubberBand(const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers,
                                      int phase)
{
    if (!m_selectionManager)
        return;
    // Observers see the whole step as one change.
    m_selectionManager->lock();
    if (phase == 0) {
        m_addMode = modifiers & Qt::ControlModifier;
        // True for the first step only. Clearing must precede the copy, so without Ctrl the
        // initial selection holds what remains after it, while with Ctrl it holds the full earlier
        // selection.
        if (m_current && !m_current->initialSelection) {
            if (!m_addMode) {
                m_selectionManager->clearSelection(4);
                m_selectionManager->clearSelection(50);
                m_selectionManager->clearSelection(48);
            }
            m_current->initialSelection = m_selectionManager->selection(m_current->interface->arrayId());
        }
        if (m_current)
            update(*m_current, from, to, m_addMode);
    } else if (phase == 1) {
        m_addMode = false;
    } else if (phase == 2) {
        if (m_current && m_current->initialSelection)
            m_current->interface->apply(*m_selectionManager, *m_current->initialSelection, 5);
        m_addMode = false;
    }
    // Every path after lock() must get here; an early return would leave the manager locked.
    m_selectionManager->unlock();
}

// Takes one object out of a running gesture. Left in the initial selection, its id would be
// applied again in phase 2. If the object is still under the band, the next step counts it as
// newly entered.
void RubberBandSelector::dropFromGesture(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (!m_current || m_current->interface->arrayId() != arrayId)
        return;
    if (objectId < m_current->idsInBand.size())
        m_current->idsInBand.reset(objectId);
    if (m_current->initialSelection && objectId < m_current->initialSelection->size())
        m_current->initialSelection->reset(objectId);
}

void RubberBandSelector::resetGesture()
{
    // Phases 1 and 2 keep the initial selection, so without this the next gesture would skip its
    // clearing and its copy.
    if (m_current)
        m_current->reset();
}
