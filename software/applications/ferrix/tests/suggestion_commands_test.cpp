/*
 * Pushes MarkSuggestionAsDoneCommand through an undo manager against a scratch project and checks
 * the onboarding state that ends up in the archive. The fixture stores a known pair of marks, and
 * marks() flattens both lists into one string that can be compared before and after a push. One
 * test covers marks that really change, the other covers pushes that must be refused.
 */
#include <gtest/gtest.h>

#include <memory>

#include "appengine_test_support.h"
#include "helper_context_test_support.h"
#include "commands/suggestion_commands.h"
#include "interface/interface_constants.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "view_states/onboarding_state.h"

namespace suggestion_commands_test {
namespace {

using namespace InterfaceConstants;

// A project whose onboarding state has "Add a scene" done and "Add a space" ignored.
class SuggestionCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state goes into the archive before the editing context is built, so the commands
        // start on a project that already has its marks.
        auto* state = new OnboardingState();
        state->doneSuggestions = {addSceneSuggestionId};
        state->ignoredSuggestions = {addSpaceSuggestionId};
        appengine_test::store(OnboardingState::OBJECT_ID, state);
        context = std::make_unique<helper_context_test::EditingContextFixture>();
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
        // Sorting makes equal sets give equal strings. The starting state gives two lines, "done
        // ..." and then "ignored ...".
        rows.sort();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Members are destroyed in reverse order: the undo manager goes before the editing context its
    // commands were given, and the database goes last.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    UndoManager undo;
};

TEST_F(SuggestionCommandsTest, MarkingDoneAndNotDoneSwapsTheProjectsFlag)
{
    auto* done = new MarkSuggestionAsDoneCommand(addFixtureSuggestionId, true, context->editing);
    EXPECT_EQ(done->text(), QStringLiteral("Mark Suggestion As Done"));
    command_test::pushAndCompareTwice(undo, done, &marks, [] {
        const auto state = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
        EXPECT_TRUE(state->isSuggestionDone(addFixtureSuggestionId));
        EXPECT_TRUE(state->isSuggestionDone(addSceneSuggestionId)) << "the other marks stay";
        EXPECT_TRUE(state->isSuggestionIgnored(addSpaceSuggestionId));
    });
    // SetUp marked this suggestion as done, so passing false is a real change and the push is
    // accepted.
    command_test::pushAndCompareTwice(undo, new MarkSuggestionAsDoneCommand(addSceneSuggestionId, false,
                                                                            context->editing),
                                      &marks, [] {
                                          EXPECT_FALSE(Archive::get<OnboardingState>(OnboardingState::OBJECT_ID)
                                                           ->isSuggestionDone(addSceneSuggestionId));
                                      });
}

TEST_F(SuggestionCommandsTest, AMarkThatIsSetAlreadyIsRefused)
{
    const std::string before = marks();
    // The first push sets a mark that is set, the second clears one that was never set; push()
    // reports both refusals by returning false.
    EXPECT_FALSE(undo.push(new MarkSuggestionAsDoneCommand(addSceneSuggestionId, true, context->editing)));
    EXPECT_FALSE(undo.push(new MarkSuggestionAsDoneCommand(addFixtureSuggestionId, false, context->editing)));
    EXPECT_EQ(marks(), before);
    // A refused command must not leave an empty undo step behind.
    EXPECT_EQ(undo.baseStack()->count(), 0);
}

} // namespace
} // namespace suggestion_commands_test
