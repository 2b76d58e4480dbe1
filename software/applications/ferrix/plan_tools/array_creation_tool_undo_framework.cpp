/*
 * Routes the array tool's edits through a private undo stack that is active while the array
 * painter state is, and turns the finished array into one creation command. Activation pushes the
 * stack, deactivation pops and clears it, and in between initialise and the setters push their
 * commands through the shared undo manager. A commit, started by the state's signal or by a direct
 * call, reads parameters and placements from the model, takes the private stack off and pushes the
 * creation; it posts an event to the state machine only when that succeeds.
 */
#include "plan_tools/array_creation_tool_undo_framework.h"

#include <algorithm>

#include <QtGui/QUndoStack>

#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_change_event.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_array_commands.h"

ArrayCreationToolUndoFramework::ArrayCreationToolUndoFramework(const EditingContext& editing,
                                                               ArrayCreationToolPropertyModel* model, QObject* parent)
    : QObject(parent)
    , m_editing(editing)
    , m_undoManager(editing.undoManager())
    , m_model(model)
    , m_stack(std::make_unique<QUndoStack>())
    , m_machine(editing.stateMachine())
{
    FixtureArrayPainterState* state = m_machine->fixtureArrayPainter();
    connect(state, &CommittableState::committed, this, &ArrayCreationToolUndoFramework::onCommitted);
    connect(state, &CommittableState::cancelled, this, &ArrayCreationToolUndoFramework::postEnding);
    connect(state, &QAbstractState::activeChanged, this, &ArrayCreationToolUndoFramework::onActiveChanged);
    // activeChanged reports later changes only, so a state that is already active is handled here.
    if (state->active())
        onActiveChanged(true);
}

ArrayCreationToolUndoFramework::~ArrayCreationToolUndoFramework()
{
    // The manager must not keep a stack that goes.
    if (isActive())
        m_undoManager->popStack();
    // The model may hold another framework by now, and that one must stay set.
    if (m_model && m_model->undoFramework() == this)
        m_model->setUndoFramework(nullptr);
}

bool ArrayCreationToolUndoFramework::initialise()
{
    return m_undoManager->push(new InitialiseFixtureArrayCommand(m_machine, this));
}

bool ArrayCreationToolUndoFramework::setProperty(int propertyId, const QVariant& value)
{
    return m_undoManager->push(new SetFixtureArrayPropertyCommand(propertyId, value, m_model));
}

bool ArrayCreationToolUndoFramework::setProperties(const PropertyChangeMap& values)
{
    return m_undoManager->push(new SetFixtureArrayPropertyCommand(values, m_model));
}

bool ArrayCreationToolUndoFramework::isActive() const
{
    return m_undoManager->activeStack() == m_stack.get();
}

bool ArrayCreationToolUndoFramework::commit()
{
    const FixtureArray::Parameters& parameters = m_model->parameters();
    FixtureArrayLayout layout;
    layout.fixtureModelKey = parameters.fixtureType;
    layout.spaceId = parameters.space;
    layout.origin = parameters.localPosition;
    const QSize footprint = m_model->value(FixtureArray::FootprintProperty).toSize();
    // Clamped before narrowing: a width of 70000 is stored as 65535, where a bare cast would wrap
    // to 4464.
    layout.fixtureWidth = uint16_t(std::clamp(footprint.width(), 0, 0xFFFF));
    layout.fixtureHeight = uint16_t(std::clamp(footprint.height(), 0, 0xFFFF));
    layout.angle = parameters.angle;
    // Each fixture in the space it lands in.
    for (const FixtureArray::Placement& placement : m_model->placements()) {
        PellixOperations::AngledPosition landed = m_model->landing(placement);
        // A space of -1 stands for the array's own space, where the point is the placement's own
        // offset.
        if (landed.spaceId == -1)
            landed.point = placement.offset;
        layout.positions.push_back(landed);
    }
    auto command = std::make_unique<CreateFixtureArrayCommand>(layout, m_editing);
    if (m_model->errorStatus()->hasError())
        return false;
    // The private stack has to come off first, or the creation would land in the history that is
    // cleared when the mode ends. A refused push puts the stack back with its steps intact, so the
    // tool can go on.
    const bool wasActive = isActive();
    if (wasActive)
        m_undoManager->popStack();
    const bool pushed = m_undoManager->push(command.release());
    if (!pushed && wasActive)
        m_undoManager->pushStack(m_stack.get());
    return pushed;
}

void ArrayCreationToolUndoFramework::commitAndComplete()
{
    if (commit())
        m_machine->postEvent(new CommitAndCompleteFixtureArrayPainterEvent());
}

void ArrayCreationToolUndoFramework::postEnding()
{
    m_machine->postEvent(new EndingFixtureArrayPainterEvent());
}

void ArrayCreationToolUndoFramework::onCommitted()
{
    if (commit())
        postEnding();
}

void ArrayCreationToolUndoFramework::onActiveChanged(bool active)
{
    if (active) {
        m_initialising = true;
        m_undoManager->pushStack(m_stack.get());
        return;
    }
    // A commit took the stack off already.
    if (isActive())
        m_undoManager->popStack();
    // Steps of this run must not be undoable in the next one.
    m_stack->clear();
    m_initialising = true;
}
