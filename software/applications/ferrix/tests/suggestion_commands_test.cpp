#include <gtest/gtest.h>

#include <memory>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/zelvo_app_engine.h"
#include "appengine_test_support.h"
#include "commands/suggestion_commands.h"
#include "interface/interface_constants.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "view_states/onboarding_state.h"

namespace suggestion_commands_test {
namespace {

using namespace InterfaceConstants;

const FlavourDefinition& markFlavour()
{
    static const OrvaneFlavourDefinition flavour;
    return flavour;
}

// A project whose onboarding state has "Add a scene" done and "Add a space" ignored.
class SuggestionCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* state = new OnboardingState();
        state->doneSuggestions = {addSceneSuggestionId};
        state->ignoredSuggestions = {addSpaceSuggestionId};
        appengine_test::store(OnboardingState::OBJECT_ID, state);
        engine = std::make_unique<ZelvoAppEngine>(nullptr, markFlavour());
    }

    // The marks as sets: a mark taken back and set again goes to the end of its list,
    // whose order means nothing.
    static std::string marks()
    {
        const auto state = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
        QStringList rows;
        for (const QUuid& id : state->doneSuggestions)
            rows << QStringLiteral("done ") + id.toString();
        for (const QUuid& id : state->ignoredSuggestions)
            rows << QStringLiteral("ignored ") + id.toString();
        rows.sort();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<ZelvoAppEngine> engine;
    UndoManager undo;
};

TEST_F(SuggestionCommandsTest, MarkingDoneAndNotDoneSwapsTheProjectsFlag)
{
    auto* done = new MarkSuggestionAsDoneCommand(addFixtureSuggestionId, true, engine->editingContext());
    EXPECT_EQ(done->text(), QStringLiteral("Mark Suggestion As Done"));
    command_test::pushAndCompareTwice(undo, done, &marks, [] {
        const auto state = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
        EXPECT_TRUE(state->isSuggestionDone(addFixtureSuggestionId));
        EXPECT_TRUE(state->isSuggestionDone(addSceneSuggestionId)) << "the other marks stay";
        EXPECT_TRUE(state->isSuggestionIgnored(addSpaceSuggestionId));
    });
    command_test::pushAndCompareTwice(undo, new MarkSuggestionAsDoneCommand(addSceneSuggestionId, false,
                                                                            engine->editingContext()),
                                      &marks, [] {
                                          EXPECT_FALSE(Archive::get<OnboardingState>(OnboardingState::OBJECT_ID)
                                                           ->isSuggestionDone(addSceneSuggestionId));
                                      });
}

TEST_F(SuggestionCommandsTest, AMarkThatIsSetAlreadyIsRefused)
{
    const std::string before = marks();
    EXPECT_FALSE(undo.push(new MarkSuggestionAsDoneCommand(addSceneSuggestionId, true, engine->editingContext())));
    EXPECT_FALSE(undo.push(new MarkSuggestionAsDoneCommand(addFixtureSuggestionId, false, engine->editingContext())));
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

} // namespace
} // namespace suggestion_commands_test
