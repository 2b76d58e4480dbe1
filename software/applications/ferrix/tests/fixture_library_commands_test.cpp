#include <gtest/gtest.h>

#include "commands/fixture_library_commands.h"
#include "fixture_commands_test_support.h"
#include "fixture_library/annotated_message_handler.h"
#include "fixture_library/fixture_library.h"
#include "output/function.h"
#include "project/application_folders.h"

namespace fixture_library_commands_test {
namespace {

using namespace fixture_commands_test;

// Types only the library holds, and one that neither holds.
constexpr FixtureModelKey WASH_KEY(3, 7, 0);
constexpr FixtureModelKey BEAM_KEY(3, 8, 0);
constexpr FixtureModelKey UNKNOWN_KEY(3, 9, 0);

// The fixture commands' project (bar, spot and DALI dimmer types; no fixture yet), with a
// library that also holds a wash (library functions 1 and 2) and a beam (2 and 3).
class FixtureLibraryCommandsTest : public FixtureCommandsContextTest
{
protected:
    void SetUp() override
    {
        FixtureCommandsContextTest::SetUp();
        // The shipped system library as the application loads it; the user's folders are empty.
        const QString system = ApplicationFolders::applicationDataFolder(QStringLiteral("system_library"));
        ASSERT_FALSE(system.isEmpty()) << "no system_library beside the test program";
        library = std::make_unique<FixtureLibrary>(system, folders.path(QStringLiteral("user")),
                                                   folders.path(QStringLiteral("downloads")));
        MultipleAnnotatedMessageHandler loadMessages;
        library->loadLibrary(&loadMessages);
        ASSERT_GT(library->functions().size(), 3u);
        library->addFixtureModel(definition(WASH_KEY, QStringLiteral("Wash"), {1, 2}), LibrarySource::Downloaded,
                                 QString());
        library->addFixtureModel(definition(BEAM_KEY, QStringLiteral("Beam"), {2, 3}), LibrarySource::Downloaded,
                                 QString());
        // The function pool as activation finds it.
        inContext([] { UsageTracker::activateProject(); });
    }

    static FixtureModel definition(FixtureModelKey key, const QString& name, std::initializer_list<uint32_t> indices)
    {
        FixtureModel type;
        type.spec.key = key;
        type.spec.name = name;
        type.spec.modelClass = ModelClassLed;
        type.elements.resize(1);
        type.elements[0].patchPoints = {{0, 2}};
        for (const uint32_t index : indices)
            type.elements[0].parameters[index] = Parameter();
        return type;
    }

    // The project's types with their ids and keys, and what the index says of each key.
    QStringList extraStateRows() const override
    {
        QStringList rows;
        for (auto it = Archive::iterate<FixtureModel>(); it.advance();)
            rows << QStringLiteral("type %1 key %2 %3")
                        .arg(it.current().objectId())
                        .arg(it->spec.key.value(), 0, 16)
                        .arg(it->spec.name);
        for (const FixtureModelKey key : {BAR_KEY, SPOT_KEY, DALI_KEY, WASH_KEY, BEAM_KEY})
            rows << QStringLiteral("key %1 -> %2").arg(key.value(), 0, 16).arg(UsageTracker::fixtureModelIdOfKey(key.value()));
        return rows;
    }

    // What the index says of the types and the function ids, to compare with one rebuilt
    // from the stored project. (The map from library functions to project functions is
    // rebuilt by the application engine when a project opens, so it is not compared here.)
    static QStringList typeFacts()
    {
        QStringList facts;
        for (const FixtureModelKey key : {BAR_KEY, SPOT_KEY, DALI_KEY, WASH_KEY, BEAM_KEY})
            facts << QString::number(UsageTracker::fixtureModelIdOfKey(key.value()));
        facts << QString::number(UsageTracker::freeFunctionNumberCount());
        return facts;
    }

    static int32_t typeOf(FixtureModelKey key) { return UsageTracker::fixtureModelIdOfKey(key.value()); }

    static QStringList functionNames()
    {
        QStringList names;
        for (auto it = Archive::iterate<Function>(); it.advance();)
            names << it->name;
        return names;
    }

    QStringList libraryFunctionNames(std::initializer_list<size_t> indices) const
    {
        QStringList names;
        for (const size_t index : indices)
            names << library->functions().at(index).name;
        return names;
    }

    AddAndRemoveFixtureModelsCommand* command(std::vector<FixtureModelKey> add, std::vector<FixtureModelKey> remove)
    {
        return new AddAndRemoveFixtureModelsCommand(add, remove, editing(), library.get());
    }

    std::unique_ptr<FixtureLibrary> library;
};

TEST_F(FixtureLibraryCommandsTest, AddsTwoRemovesOneAndKeepsEveryIdAcrossUndoAndRedo)
{
    const int32_t spot = typeOf(SPOT_KEY);
    const QStringList functionsBefore = functionNames();
    auto* configure = command({WASH_KEY, BEAM_KEY}, {SPOT_KEY});
    EXPECT_EQ(configure->text(), QStringLiteral("Configure Fixture Library"));
    EXPECT_EQ(configure->neededFunctionIndices().count(), 3u) << "functions 1, 2 and 3, each counted once";
    EXPECT_EQ(configure->neededFunctionIndices().size(), 64u);
    int32_t wash = -1;
    int32_t beam = -1;
    pushAndCompare(configure, [&](const QStringList&) {
        wash = typeOf(WASH_KEY);
        beam = typeOf(BEAM_KEY);
        ASSERT_GE(wash, 0);
        ASSERT_GE(beam, 0);
        EXPECT_EQ(typeOf(SPOT_KEY), -1);
        EXPECT_FALSE(Archive::get<FixtureModel>(Archive::ObjectId(spot)));
        EXPECT_EQ(functionNames(), functionsBefore + libraryFunctionNames({1, 2, 3}))
            << "one project function per library function";
    });
    // pushAndCompare ends redone: the state rows compared equal after every redo, so the
    // types came back under the ids they got first.
    EXPECT_EQ(typeOf(WASH_KEY), wash);
    EXPECT_EQ(typeOf(BEAM_KEY), beam);
    EXPECT_TRUE(configure->createdFixtureModels().test(size_t(wash)));
    EXPECT_TRUE(configure->createdFixtureModels().test(size_t(beam)));
    appengine_test::expectIndexAsRebuilt(&typeFacts, "redone");

    undo.baseStack()->undo();
    appengine_test::expectIndexAsRebuilt(&typeFacts, "undone");
    EXPECT_EQ(typeOf(SPOT_KEY), spot) << "the removed type is back under its id";
    EXPECT_EQ(Archive::get<FixtureModel>(Archive::ObjectId(spot))->spec.name, QStringLiteral("Spot"));
    EXPECT_EQ(typeOf(WASH_KEY), -1);
    EXPECT_EQ(functionNames().size(), functionsBefore.size() + 3) << "functions made for a type stay in the project";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FixtureLibraryCommandsTest, KeysThatChangeNothingAreLeftOutAndAloneAreRefused)
{
    // The bar is in use by a fixture.
    addPatchedFixture(barType, 1, 1);
    struct Row
    {
        const char* what;
        std::vector<FixtureModelKey> add;
        std::vector<FixtureModelKey> remove;
    };
    const Row rows[] = {
        {"a type the project holds", {SPOT_KEY}, {}},
        {"a type the library does not know", {UNKNOWN_KEY}, {}},
        {"a type in use", {}, {BAR_KEY}},
        {"a type neither holds", {}, {WASH_KEY}},
        {"nothing", {}, {}},
    };
    for (const Row& row : rows) {
        const std::string before = state();
        EXPECT_FALSE(undo.push(command(row.add, row.remove))) << row.what;
        EXPECT_EQ(state(), before) << row.what;
    }
    EXPECT_EQ(undo.baseStack()->count(), 0);
    EXPECT_TRUE(messages.isEmpty()) << "refused silently";

    // Mixed with a real change they are dropped and the rest goes ahead.
    auto* mixed = command({SPOT_KEY, WASH_KEY, UNKNOWN_KEY}, {BAR_KEY, DALI_KEY});
    EXPECT_TRUE(mixed->fixtureModelsToRemove().test(size_t(daliType)));
    EXPECT_FALSE(mixed->fixtureModelsToRemove().test(size_t(barType))) << "in use: kept";
    pushAndCompare(mixed, [&](const QStringList&) {
        EXPECT_EQ(typeOf(BAR_KEY), int32_t(barType));
        EXPECT_EQ(typeOf(SPOT_KEY), int32_t(spotType)) << "the project's own spot is untouched";
        EXPECT_EQ(typeOf(DALI_KEY), -1);
        EXPECT_GE(typeOf(WASH_KEY), 0);
    });
}

TEST_F(FixtureLibraryCommandsTest, TooFewFreeFunctionsAreRefusedWithTheCapacityMessage)
{
    // Two function ids left free: the wash needs 2, wash and beam together 3.
    inContext([] {
        int32_t free = UsageTracker::freeFunctionNumberCount();
        // Ids below 32 are never handed out.
        for (Archive::ObjectId id = 32; id < 64 && free > 2; ++id) {
            if (Archive::get<Function>(id))
                continue;
            addNewObject(id, new Function(QStringLiteral("Own %1").arg(id), 1));
            --free;
        }
    });
    inContext([] { UsageTracker::activateProject(); });
    ASSERT_EQ(UsageTracker::freeFunctionNumberCount(), 2);
    const std::string before = state();
    EXPECT_FALSE(undo.push(command({WASH_KEY, BEAM_KEY}, {})));
    EXPECT_EQ(state(), before);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("There is insufficient capacity to create the function(s). "
                                          "You can only create 2 more function(s) in this project."));
    EXPECT_TRUE(undo.push(command({WASH_KEY}, {})));
    EXPECT_GE(typeOf(WASH_KEY), 0);
}

} // namespace
} // namespace fixture_library_commands_test
