#include "commands/fixture_array_commands.h"

#include <QObject>

CreateFixtureArrayCommand::CreateFixtureArrayCommand(const FixtureArrayLayout& layout, ZelvoAppEngine& engine)
    : CreateFixtureCommand(QObject::tr("Create Fixture Array"), layout.fixtureModelKey, layout.spaceId,
                           placed(layout), engine),
      m_layout(layout)
{
    // The tool's size wins over the type's default element size.
    placement().width = layout.fixtureWidth;
    placement().height = layout.fixtureHeight;
    placement().angle = layout.angle;
}

bool CreateFixtureArrayCommand::prepare()
{
    return m_layout.spaceId >= 0 && CreateFixtureCommand::prepare();
}

std::vector<PellixOperations::AngledPosition> CreateFixtureArrayCommand::placed(const FixtureArrayLayout& layout)
{
    std::vector<PellixOperations::AngledPosition> positions = layout.positions;
    for (PellixOperations::AngledPosition& position : positions)
        position.point += layout.origin;
    return positions;
}
