#include <gtest/gtest.h>

#include "commands/fixture_array_commands.h"
#include "fixture_commands_test_support.h"

namespace fixture_array_commands_test {
namespace {

using namespace fixture_commands_test;

class FixtureArrayCommandsTest : public FixtureCommandsTest
{
protected:
    // Instance angles and sizes join the compared state.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<FixtureInstance>(); it.advance();)
            rows << QStringLiteral("instance %1 angle %2 size %3x%4")
                        .arg(it.current().objectId())
                        .arg(it->angle)
                        .arg(it->width)
                        .arg(it->height);
        return rows;
    }

    FixtureArrayLayout layout(FixtureModelKey key, size_t count) const
    {
        FixtureArrayLayout layout;
        layout.fixtureModelKey = key;
        layout.spaceId = space;
        layout.origin = QPointF(50, 60);
        layout.fixtureWidth = 30;
        layout.fixtureHeight = 12;
        layout.angle = 90;
        for (size_t i = 0; i < count; ++i)
            layout.positions.push_back({QPointF(10.0 * double(i), 5), uint16_t(45 * i)});
        return layout;
    }
};

TEST_F(FixtureArrayCommandsTest, EachPositionBecomesANumberedFixtureWithItsInstanceInTheDefaultGroup)
{
    auto* command = new CreateFixtureArrayCommand(layout(SPOT_KEY, 3), *engine);
    EXPECT_EQ(command->text(), QStringLiteral("Create Fixture Array"));
    std::vector<Archive::ObjectId> created;
    pushAndCompare(command, [&](const QStringList&) {
        ASSERT_EQ(command->creation().fixtures.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const PellixOperations::CreatedFixture& entry = command->creation().fixtures[i];
            created.push_back(entry.fixtureId);
            const auto fixture = Archive::get<Fixture>(entry.fixtureId);
            const auto instance = Archive::get<FixtureInstance>(entry.instanceId);
            ASSERT_TRUE(fixture && instance);
            EXPECT_EQ(fixture->userId.number(), i + 1);
            EXPECT_EQ(fixture->userId.name(), QStringLiteral("Spot"));
            EXPECT_EQ(fixture->effectOrder, int32_t(i + 1)) << "an empty space starts the order at 1";
            EXPECT_EQ(instance->location.position, QPointF(50 + 10.0 * double(i), 65)) << "origin plus position";
            EXPECT_EQ(instance->angle, 45 * i) << "each position's own angle";
            EXPECT_EQ(instance->width, 30);
            EXPECT_EQ(instance->height, 12);
        }
        const int32_t group = UsageTracker::groupForFixtureModel(SPOT_KEY.value());
        ASSERT_GE(group, 0);
        EXPECT_EQ(Archive::get<Group>(Archive::ObjectId(group))->keys.size(), 3u);
        EXPECT_EQ(selected(Fixture::ARRAY_ID).count(), 3u) << "the new fixtures are selected";
    });
    // pushAndCompare leaves it redone: the same ids came back.
    for (size_t i = 0; i < created.size(); ++i)
        EXPECT_EQ(command->creation().fixtures[i].fixtureId, created[i]);
    undo.baseStack()->undo();
    EXPECT_EQ(UsageTracker::groupForFixtureModel(SPOT_KEY.value()), -1) << "the group left empty went with them";
    EXPECT_EQ(selected(Fixture::ARRAY_ID).count(), 0u);
}

TEST_F(FixtureArrayCommandsTest, OrderPositionsContinueFromTheSpaceAndStopAtTheLast)
{
    const Archive::ObjectId placed = placeFixture(barType, {5, 5});
    inContext([&] { Archive::edit<Fixture>(placed)->effectOrder = 1998; });
    auto* command = new CreateFixtureArrayCommand(layout(SPOT_KEY, 3), *engine);
    pushAndCompare(command);
    std::vector<int32_t> orders;
    for (const PellixOperations::CreatedFixture& entry : command->creation().fixtures)
        orders.push_back(Archive::get<Fixture>(entry.fixtureId)->effectOrder);
    EXPECT_EQ(orders, (std::vector<int32_t>{1999, 2000, 2000}));
}

TEST_F(FixtureArrayCommandsTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char* what;
        FixtureArrayLayout layout;
        bool tellsUser;
    };
    FixtureArrayLayout noSpace = layout(SPOT_KEY, 2);
    noSpace.spaceId = -1;
    const Case cases[] = {
        {"no space", noSpace, false},
        {"a type the project does not hold", layout(FixtureModelKey(9, 9, 9), 2), false},
        {"no positions", layout(SPOT_KEY, 0), false},
        {"more fixtures than the project has room for", layout(SPOT_KEY, 2001), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string before = state();
        EXPECT_FALSE(undo.push(new CreateFixtureArrayCommand(c.layout, *engine)));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(messages.size(), c.tellsUser ? 1 : 0) << messages.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

} // namespace
} // namespace fixture_array_commands_test
