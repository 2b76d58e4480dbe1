/*
 * Wraps the array tool's work in undoable commands: committing the array, starting the tool's own
 * history and editing its properties. The creation command adapts the layout to what
 * CreateFixtureCommand expects and leaves the creating to that base class. The property command
 * has one action for both directions, an exchange of its values with the model's, so it depends on
 * undo and redo alternating strictly.
 */
#include "plan_tools/fixture_array_commands.h"

#include <QObject>
#include <QtCore/QCoreApplication>
#include <QtStateMachine/QStateMachine>

#include "appengine/zelvo_state_change_event.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/array_creation_tool_undo_framework.h"
#include "plan_tools/fixture_array.h"
#include "ru_dev/commands/merge_ids.h"

// placed is static and works on the argument because the base class is built before m_layout
// exists.
CreateFixtureArrayCommand::CreateFixtureArrayCommand(const FixtureArrayLayout& layout, const EditingContext& editing)
    : CreateFixtureCommand(QObject::tr("Create Fixture Array"), layout.fixtureModelKey, layout.spaceId,
                           placed(layout), editing),
      m_layout(layout)
{
    // The tool's size wins over the type's default element size.
    placement().width = layout.fixtureWidth;
    placement().height = layout.fixtureHeight;
    placement().angle = layout.angle;
}

bool CreateFixtureArrayCommand::prepare()
{
    // The space is tested first, so that the base class's preparation doesn't run without one.
    return m_layout.spaceId >= 0 && CreateFixtureCommand::prepare();
}

std::vector<PellixOperations::AngledPosition> CreateFixtureArrayCommand::placed(const FixtureArrayLayout& layout)
{
    std::vector<PellixOperations::AngledPosition> positions = layout.positions;
    for (PellixOperations::AngledPosition& position : positions) {
        // A position with a space of its own is already in that space's coordinates. The others
        // are relative: with the origin at (100, 50), an offset of (20, 0) lands at (120, 50).
        if (position.spaceId == -1)
            position.point += layout.origin;
    }
    return positions;
}

InitialiseFixtureArrayCommand::InitialiseFixtureArrayCommand(QStateMachine* machine,
                                                             ArrayCreationToolUndoFramework* framework)
    : GenericCommand(
          QObject::tr("Initialise Array Tool"),
          [machine = QPointer<QStateMachine>(machine),
           framework = QPointer<ArrayCreationToolUndoFramework>(framework)] {
              // The flag is set before the event is posted, so the machine finds it set when it
              // handles the event. The guarded pointers let the command outlive both objects.
              if (framework)
                  framework->setInitialising(true);
              if (machine)
                  machine->postEvent(new EndingFixtureArrayPainterEvent());
          },
          [framework = QPointer<ArrayCreationToolUndoFramework>(framework)] {
              if (framework)
                  framework->setInitialising(false);
          })
{
}

SetFixtureArrayPropertyCommand::SetFixtureArrayPropertyCommand(int propertyId, const QVariant& value,
                                                               ArrayCreationToolPropertyModel* model)
    : GenericCommand(QObject::tr("Set Array Property: %1").arg(model ? model->propertyName(propertyId) : QString()),
                     [this] { swap(); }, [this] { swap(); }),
      m_values{{propertyId, value}}, m_model(model)
{
}

SetFixtureArrayPropertyCommand::SetFixtureArrayPropertyCommand(ValueMap values, ArrayCreationToolPropertyModel* model)
    : GenericCommand(QObject::tr("Set Array Property Values"), [this] { swap(); }, [this] { swap(); }),
      m_values(std::move(values)), m_model(model)
{
}

bool SetFixtureArrayPropertyCommand::prepare()
{
    if (!m_model || m_values.empty())
        return false;
    // One unacceptable value refuses the whole set, and a set equal to the model's values is
    // refused too, so it leaves no undo step without effect.
    bool changes = false;
    for (const auto& [id, value] : m_values) {
        if (!FixtureArray::isValidPropertyValue(m_model, id, value))
            return false;
        changes = changes || value != m_model->value(id);
    }
    return changes;
}

int SetFixtureArrayPropertyCommand::id() const
{
    return CommandIds::mergeIdOf<SetFixtureArrayPropertyCommand>();
}

// Columns going 3, 4, 5 show why nothing is copied: after the first edit this command holds 3, and
// after the second the model holds 5. Undo puts 3 back and keeps 5 for redo.
bool SetFixtureArrayPropertyCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const SetFixtureArrayPropertyCommand*>(other);
    return next && next->m_model == m_model && CommandIds::sameKeys(m_values, next->m_values);
}

void SetFixtureArrayPropertyCommand::swap()
{
    if (!m_model)
        return;
    // The old values are all read before applyChanges overwrites them; they become what the next
    // swap restores.
    ValueMap current;
    for (const auto& [id, value] : m_values)
        current[id] = m_model->value(id);
    m_model->applyChanges(m_values);
    m_values = std::move(current);
}
