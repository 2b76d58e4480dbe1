#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QPointF>

#include "commands/fixture_creation_commands.h"

// What the fixture-array tool hands over when it is committed: the fixture type, the
// space, the tool's origin on the plan, the size and angle of every fixture it draws, and
// the grid positions (relative to the origin, each with its own angle).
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

// The grid of the fixture-array tool made real: one new fixture of the type per position,
// numbered on from the first free number, ordered on from the space's last fixture (up to
// the last order position), each with one instance of the tool's size at the tool's
// origin plus its position, all in the type's default group (made when missing). Refused
// silently without a space or a project type, and with the capacity message when the
// fixtures do not fit. Undo takes the fixtures and, when it is left empty, the group out;
// redo brings them back under the same ids.
class CreateFixtureArrayCommand : public CreateFixtureCommand
{
public:
    CreateFixtureArrayCommand(const FixtureArrayLayout& layout, ZelvoAppEngine& engine);

    bool prepare() override;

    const FixtureArrayLayout& layout() const { return m_layout; }

private:
    static std::vector<PellixOperations::AngledPosition> placed(const FixtureArrayLayout& layout);

    FixtureArrayLayout m_layout;
};
