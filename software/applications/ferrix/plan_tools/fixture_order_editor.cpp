/*
 * Runs the mode in which the effect orders of the active space's fixtures are edited. Entering it
 * copies the orders into m_orders and pushes a private undo stack; every edit builds a changed
 * copy of the whole table and a SetOrderCommand swaps it in. Nothing reaches the project until the
 * mode is left, when m_finish either pushes the table as one command on the project's stack or
 * drops it. Orders are compared as unsigned numbers throughout, which puts the unset order behind
 * all others.
 */
#include "plan_tools/fixture_order_editor.h"

#include <algorithm>
#include <limits>
#include <map>

#include <QtGui/QAction>
#include <QtGui/QKeySequence>

#include "appengine/usage_tracker.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "archive/typed_access.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "ru_dev/commands/fixture_order_commands.h"
#include "ru_dev/commands/merge_ids.h"
#include "widgets/action_texts.h"

namespace {

// The bits of a set, walked in ascending order.
template <class F>
void forEachSetBit(const bitvector& bits, F&& f)
{
    // The next bit is looked up after the callback returns, so the callback may clear the bit it
    // was given, as load does.
    for (size_t id = bits.find_first(); id != bitvector::npos; id = bits.find_next(id))
        f(id);
}

int32_t clampedStep(int32_t order, int delta)
{
    // Taken unsigned: the unset order stepped up wraps to 0 and becomes the first order,
    // stepped down it stays far above the last and becomes the last.
    const uint32_t sum = uint32_t(order) + uint32_t(int32_t(delta));
    // A step past either end stays there: the first order stepped down remains the first, and the
    // last stepped up remains the last.
    return int32_t(std::clamp<uint32_t>(sum, FixtureOrderEditor::FIRST_ORDER, FixtureOrderEditor::LAST_ORDER));
}

} // namespace

// --- The mode's command ------------------------------------------------------------------

FixtureOrderEditor::SetOrderCommand::SetOrderCommand(FixtureOrderEditor* editor, const QString& text,
                                                     OrderTable table, bitvector affected, bool mergeable)
    : QUndoCommand(text)
    , m_editor(editor)
    , m_table(std::move(table))
    , m_affected(std::move(affected))
    , m_mergeable(mergeable)
{
}

void FixtureOrderEditor::SetOrderCommand::undo()
{
    exchange();
}

void FixtureOrderEditor::SetOrderCommand::redo()
{
    exchange();
}

void FixtureOrderEditor::SetOrderCommand::exchange()
{
    // The command holds the table that is not in use: the new one before redo, the old one after
    // it. Swapping avoids a copy and makes undo and redo the same operation.
    std::swap(m_table, m_editor->m_orders);
    emit m_editor->orderChanged(m_affected);
}

int FixtureOrderEditor::SetOrderCommand::id() const
{
    return CommandIds::mergeIdOf<SetOrderCommand>();
}

// The stack calls this after the newer command has run, so the editor already has the latest
// table. For an order going 4, 5, 6 this command holds the table with 4 and the newer one that
// with 5; dropping the newer one makes a single undo lead back to 4. The affected sets have to be
// equal, or undo would announce the wrong fixtures.
bool FixtureOrderEditor::SetOrderCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const SetOrderCommand*>(other);
    if (!next || !m_mergeable || !next->m_mergeable || next->m_affected != m_affected)
        return false;
    // A step and a directly set order can merge, so the title follows the latest edit.
    setText(next->text());
    return true;
}

// --- The editor --------------------------------------------------------------------------

FixtureOrderEditor::FixtureOrderEditor(ZelvoStateMachine& stateMachine, ZelvoSelectionManager& selectionManager,
                                       UndoManager& undoManager, GeometryCache& geometryCache, QObject* parent)
    : QObject(parent)
    , m_incrementAction(std::make_unique<QAction>())
    , m_decrementAction(std::make_unique<QAction>())
    , m_stateMachine(&stateMachine)
    , m_selectionManager(&selectionManager)
    , m_undoManager(&undoManager)
    , m_geometryCache(&geometryCache)
    , m_fixtures(FIXTURE_BITS)
    , m_instances(INSTANCE_BITS)
{
    m_incrementAction->setShortcut(QKeySequence(Qt::Key_Plus));
    m_decrementAction->setShortcut(QKeySequence(Qt::Key_Minus));
    retranslateActions();
    connect(m_incrementAction.get(), &QAction::triggered, this, [this] { step(+1, tr("Increment Effect Order")); });
    connect(m_decrementAction.get(), &QAction::triggered, this, [this] { step(-1, tr("Decrement Effect Order")); });

    FixtureOrderState* state = m_stateMachine->editFixtureOrder();
    // The state is lent a pointer to a member, which the destructor takes back.
    state->setToolStateText(&m_stateText);
    connect(state, &QAbstractState::entered, this, &FixtureOrderEditor::onEntered);
    connect(state, &CommittableState::committed, this, [this] {
        // Committing here just chooses what onExited will run; the work waits until the mode has
        // been left and the private stack is gone.
        m_finish = std::bind_front(&FixtureOrderEditor::commit, this);
        m_stateMachine->postEvent(new DeactivateFixtureOrderEditorEvent());
    });
    // Cancelling leaves m_finish as onEntered set it, so the edited table is dropped.
    connect(state, &CommittableState::cancelled, this,
            [this] { m_stateMachine->postEvent(new DeactivateFixtureOrderEditorEvent()); });
    connect(state, &QAbstractState::exited, this, &FixtureOrderEditor::onExited);
}

FixtureOrderEditor::~FixtureOrderEditor()
{
    // Gone in the middle of the mode: the undo manager must not keep the private stack.
    if (m_stackPushed && m_undoManager->activeStack() == &m_undoStack)
        m_undoManager->popStack();
    // The state may outlive the editor and would keep a pointer to a destroyed text.
    if (FixtureOrderState* state = m_stateMachine->editFixtureOrder())
        state->setToolStateText(nullptr);
}

QAction* FixtureOrderEditor::commitAction() const
{
    return m_stateMachine->editFixtureOrder()->commitAction();
}

QAction* FixtureOrderEditor::cancelAction() const
{
    return m_stateMachine->editFixtureOrder()->cancelAction();
}

bool FixtureOrderEditor::isActive() const
{
    return m_stateMachine->editFixtureOrder()->active();
}

void FixtureOrderEditor::onEntered()
{
    load();
    updateTexts();
    // Dropping the edits is the default, so leaving the mode in any way other than a commit
    // discards them.
    m_finish = std::bind_front(&FixtureOrderEditor::reset, this);
    m_undoManager->pushStack(&m_undoStack);
    m_stackPushed = true;
}

void FixtureOrderEditor::onExited()
{
    // The private stack goes first, so that a commit lands on the project's stack.
    if (m_stackPushed) {
        m_undoManager->popStack();
        m_stackPushed = false;
    }
    // Clearing deletes the commands without undoing them, so m_orders still holds the edited table
    // for the commit that may follow.
    m_undoStack.clear();
    if (m_finish)
        m_finish();
    // Emptied so that the choice made for this session can't run again in a later one.
    m_finish = nullptr;
}

void FixtureOrderEditor::load()
{
    m_orders.clear();
    const Archive::ObjectId active = m_selectionManager->activeSpace();
    m_spaceId = active == Archive::INVALID_OBJECT ? -1 : int32_t(active);
    m_fixtures = UsageTracker::fixturesInSpace(m_spaceId, 1);
    // Grown to at least FIXTURE_BITS but not cut, so a higher id isn't lost.
    m_fixtures.resize(std::max(m_fixtures.size(), FIXTURE_BITS));
    // An id whose fixture can't be fetched is taken out of the set, so that m_fixtures and the
    // table name the same fixtures.
    forEachSetBit(m_fixtures, [this](size_t id) {
        const auto fixture = Archive::get<Fixture>(Archive::ObjectId(id));
        if (fixture)
            m_orders.insert({uint32_t(id), fixture->effectOrder});
        else
            m_fixtures.reset(id);
    });
    m_instances.reset();
    UsageTracker::addInstancesOfFixtures(m_fixtures, m_instances);
    emit orderChanged(m_fixtures);
}

void FixtureOrderEditor::updateTexts()
{
    m_stateText.setTitleText(tr("Setting effect order for %1...").arg(ObjectNames::spaceName(Archive::ObjectId(m_spaceId))));
    m_stateText.setTipText(tr("Press +/- to increment/decrement. Press Escape to cancel."));
}

void FixtureOrderEditor::retranslate()
{
    updateTexts();
    retranslateActions();
}

void FixtureOrderEditor::retranslateActions()
{
    setActionTextAndToolTip(m_incrementAction.get(), tr("Increment"),
                            tr("Manually move the selected fixtures up the order"));
    setActionTextAndToolTip(m_decrementAction.get(), tr("Decrement"),
                            tr("Manually move the selected fixtures down the order"));
}

bitvector FixtureOrderEditor::selectedFixtures() const
{
    return m_selectionManager->selection(Fixture::ARRAY_ID);
}

void FixtureOrderEditor::pushEdit(const QString& text, OrderTable table, bitvector affected, bool mergeable)
{
    // The stack takes ownership and calls redo at once, which installs the table. Callers
    // therefore hand over a changed copy and leave m_orders alone.
    m_undoStack.push(new SetOrderCommand(this, text, std::move(table), std::move(affected), mergeable));
}

// Each fixture moves from its own order, so a selection keeps its relative order until some of it
// reaches an end of the range.
void FixtureOrderEditor::step(int delta, const QString& undoText)
{
    editSelectedOrders(undoText, [delta](int32_t order) { return clampedStep(order, delta); });
}

void FixtureOrderEditor::setOrder(int32_t value)
{
    // Zero becomes the first order. A negative value reads as a huge unsigned one and becomes the
    // last: -1 is 4294967295.
    if (value == 0)
        value = FIRST_ORDER;
    else if (uint32_t(value) > uint32_t(LAST_ORDER))
        value = LAST_ORDER;
    editSelectedOrders(tr("Set Effect Order"), [value](int32_t) { return value; });
}

void FixtureOrderEditor::editSelectedOrders(const QString& undoText, const std::function<int32_t(int32_t)>& newOrder)
{
    // The whole selection is announced, also fixtures of other spaces, which have no entry.
    OrderTable table = m_orders;
    const bitvector selected = selectedFixtures();
    // Entries are changed through modify because the order is also the key of the ByOrder index,
    // which has to move the entry to its new place.
    auto& byFixture = table.get<ByFixture>();
    forEachSetBit(selected, [&](size_t id) {
        const auto it = byFixture.find(uint32_t(id));
        if (it != byFixture.end())
            byFixture.modify(it, [&](OrderEntry& entry) { entry.order = newOrder(entry.order); });
    });
    // Mergeable, so repeated key presses on an unchanged selection collapse into one undo step.
    pushEdit(undoText, std::move(table), selected, true);
}

bitvector FixtureOrderEditor::fixturesWithOrder(int32_t order) const
{
    bitvector result(FIXTURE_BITS);
    const auto range = m_orders.get<ByOrder>().equal_range(uint32_t(order));
    for (auto it = range.first; it != range.second; ++it) {
        // Setting a bit beyond the set's size is not allowed, so the set grows first for an id
        // above FIXTURE_BITS.
        if (it->fixtureId >= result.size())
            result.resize(size_t(it->fixtureId) + 1);
        result.set(it->fixtureId);
    }
    return result;
}

// A fixture outside the loaded space gives the same answer as one whose order is unset.
int32_t FixtureOrderEditor::orderOf(uint32_t fixtureId) const
{
    const auto& byFixture = m_orders.get<ByFixture>();
    const auto it = byFixture.find(fixtureId);
    return it == byFixture.end() ? NO_ORDER : it->order;
}

// Fixtures without an entry are skipped. If none has one, the starting values come back as {-1,
// 0}, which both selection steps below recognise. Orders 3 and 7 give {3, 7}; 3 together with an
// unset order gives {3, -1}, as unset counts as the greatest.
std::pair<int32_t, int32_t> FixtureOrderEditor::orderRange(const bitvector& fixtureIds) const
{
    uint32_t least = std::numeric_limits<uint32_t>::max();
    uint32_t greatest = 0;
    const auto& byFixture = m_orders.get<ByFixture>();
    forEachSetBit(fixtureIds, [&](size_t id) {
        const auto it = byFixture.find(uint32_t(id));
        if (it == byFixture.end())
            return;
        least = std::min(least, it->unsignedOrder());
        greatest = std::max(greatest, it->unsignedOrder());
    });
    return {int32_t(least), int32_t(greatest)};
}

std::vector<int32_t> FixtureOrderEditor::orderSequence() const
{
    // -1 marks the gaps, so the unset order is no step of the sequence.
    std::vector<int32_t> sequence;
    uint32_t previous = 0;
    const auto& byOrder = m_orders.get<ByOrder>();
    // Jumping to the upper bound visits each distinct order once, however many fixtures share it.
    // Orders 1, 2, 2, 5 and one unset give 1, 2, -1, 5.
    for (auto it = byOrder.begin(); it != byOrder.end(); it = byOrder.upper_bound(it->unsignedOrder())) {
        // The unset order sorts last, so nothing worth listing follows it.
        if (it->order == NO_ORDER)
            break;
        if (it->unsignedOrder() != previous + 1)
            sequence.push_back(-1);
        sequence.push_back(it->order);
        previous = it->unsignedOrder();
    }
    return sequence;
}

void FixtureOrderEditor::selectFixturesWithOrder(int32_t order, unsigned selectionFlags)
{
    m_selectionManager->selectFixtures(fixturesWithOrder(order), selectionFlags);
}

// Moves from the greatest selected order to the next one in use and wraps around at the end: with
// 1, 2 and 5 in use, 2 leads to 5 and 5 to 1.
void FixtureOrderEditor::selectNextOrder()
{
    if (m_orders.empty())
        return;
    const auto& byOrder = m_orders.get<ByOrder>();
    const uint32_t greatest = uint32_t(orderRange(selectedFixtures()).second);
    uint32_t target = byOrder.begin()->unsignedOrder();
    // Zero means that no selected fixture has an entry, the maximum that an unset one is among
    // them; both start again at the lowest order.
    if (greatest != 0 && greatest != std::numeric_limits<uint32_t>::max()) {
        const auto next = byOrder.upper_bound(greatest);
        if (next != byOrder.end())
            target = next->unsignedOrder();
    }
    selectFixturesWithOrder(int32_t(target), SELECT_EXCLUSIVE);
}

// The mirror image, starting from the least selected order: with 1, 2 and 5 in use, 5 leads to 2
// and 1 wraps around to 5. With nothing selected it starts at the end.
void FixtureOrderEditor::selectPreviousOrder()
{
    if (m_orders.empty())
        return;
    const auto& byOrder = m_orders.get<ByOrder>();
    const uint32_t least = uint32_t(orderRange(selectedFixtures()).first);
    // Stepping back from the end needs at least one entry, which the early return ensures.
    uint32_t target = std::prev(byOrder.end())->unsignedOrder();
    if (least != std::numeric_limits<uint32_t>::max()) {
        const auto first = byOrder.lower_bound(least);
        if (first != byOrder.begin())
            target = std::prev(first)->unsignedOrder();
    }
    selectFixturesWithOrder(int32_t(target), SELECT_EXCLUSIVE);
}

// Does not emit orderChanged, unlike load.
void FixtureOrderEditor::reset()
{
    m_spaceId = -1;
    m_fixtures.reset();
    m_instances.reset();
    m_orders.clear();
}

void FixtureOrderEditor::commit()
{
    // Takes every loaded fixture, changed or not, so one project undo step covers the whole
    // session.
    std::map<uint32_t, int32_t> orders;
    for (const OrderEntry& entry : m_orders.get<ByFixture>())
        orders.emplace(entry.fixtureId, entry.order);
    // Has to run after onExited has popped the private stack, or the command would land there
    // instead of in the project's history.
    m_undoManager->push(new SetFixtureOrderCommand(orders));
    reset();
}
