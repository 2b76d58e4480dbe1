#pragma once

#include <cstdint>
#include <vector>

#include <map>

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include "commands/fixture_creation_commands.h"
#include "ru_dev/commands/generic_command.h"

class ArrayCreationToolPropertyModel;
class ArrayCreationToolUndoFramework;
class QStateMachine;

// What the fixture-array tool hands over when it is committed: the fixture type, the
// space, the tool's origin on the plan, the size and angle of every fixture it draws, and
// the grid positions (relative to the origin, each with its own angle; a position that
// names a space of its own, where the fixture lands in a space inside the array's, is a
// position in that space).
struct FixtureArrayLayout
{
    FixtureModelKey fixtureModelKey = FixtureModelKey(0xFFFFFFFFu);
    int32_t spaceId = -1;
    QPointF origin;
    uint16_t fixtureWidth = 20;
    uint16_t fixtureHeight = 20;
    uint16_t angle = 0;
    std::vector<PellixOperations::AngledPosition> positions;
};

// The grid of the fixture-array tool made real: one new fixture of the type per position
// (in the space the position names, else in the array's),
// numbered on from the first free number, ordered on from the space's last fixture (up to
// the last order position), each with one instance of the tool's size at the tool's
// origin plus its position, all in the type's default group (made when missing). Refused
// silently without a space or a project type, and with the capacity message when the
// fixtures do not fit. Undo takes the fixtures and, when it is left empty, the group out;
// redo brings them back under the same ids.
class CreateFixtureArrayCommand : public CreateFixtureCommand
{
public:
    CreateFixtureArrayCommand(const FixtureArrayLayout& layout, const EditingContext& editing);

    bool prepare() override;

    const FixtureArrayLayout& layout() const { return m_layout; }

private:
    static std::vector<PellixOperations::AngledPosition> placed(const FixtureArrayLayout& layout);

    FixtureArrayLayout m_layout;
};

// The first step of the array tool's own undo history, pushed when the first drawing of
// an array ends: from then on the tool's changes are undo steps of their own. Undoing it
// ends the tool.
class InitialiseFixtureArrayCommand : public GenericCommand
{
public:
    InitialiseFixtureArrayCommand(QStateMachine* machine, ArrayCreationToolUndoFramework* framework);
};

// One change of the array tool's parameters, on the tool's own undo stack: redo and undo
// both swap the held values with the model's.
class SetFixtureArrayPropertyCommand : public GenericCommand
{
public:
    using ValueMap = std::map<int, QVariant>;

    // Titled "Set array property: " and the property's name.
    SetFixtureArrayPropertyCommand(int propertyId, const QVariant& value, ArrayCreationToolPropertyModel* model);
    // Titled "Set Array Property Values".
    SetFixtureArrayPropertyCommand(ValueMap values, ArrayCreationToolPropertyModel* model);

    // Something changes, and every value is one the tool accepts.
    bool prepare() override;
    int id() const override;
    // Edits of the same properties in a row are one step; the swap keeps the values of
    // the first, so nothing is copied.
    bool mergeWith(const QUndoCommand* other) override;

    const ValueMap& values() const { return m_values; }

private:
    void swap();

    ValueMap m_values;
    QPointer<ArrayCreationToolPropertyModel> m_model;
};
