// The property and number edits of tags and tag sets that the tag forms push: what each
// stores, which runs of edits fold into one undo step, and which edits are refused.
#include <gtest/gtest.h>

#include <chrono>

#include "appengine/orvane_flavour_definition.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "commands/operations/tag_set_builder.h"
#include "helpers/configure_tags/tag_property_commands.h"
#include "ru_dev/commands/tag_commands.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace tag_property_commands_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Built on the first call and then shared by the tests; being static, it outlives every reference
// handed out.
const FlavourDefinition& flavour()
{
    static const OrvaneFlavourDefinition definition;
    return definition;
}

// Tag sets made as the helper makes them: numbered, coloured and entered in the usage
// index with their tags.
class TagPropertyCommandsTest : public command_test::CommandTest
{
protected:
    // Makes the set directly and not through the undo stack, so undoSteps counts just the edits a
    // test pushes. The builder returns -1 on failure; this is an EXPECT because the fatal ASSERT
    // macros cannot be used in a function that returns a value.
    Archive::ObjectId makeSet(TagSet::Type kind)
    {
        int32_t id = -1;
        inContext([&] { id = ZelvoOperations::createTagSet(uint8_t(kind), flavour()); });
        EXPECT_NE(id, -1);
        return Archive::ObjectId(id);
    }

    // These helpers fetch the object again on each call, so an expectation after an edit or undo
    // reads the current state.
    static Archive::ConstObjectPtr<TagSet> set(Archive::ObjectId id) { return Archive::get<TagSet>(id); }
    static int32_t setNumber(Archive::ObjectId id) { return set(id)->userObjectId.number(); }
    static int32_t tagNumber(Archive::ObjectId id) { return Archive::get<Tag>(id)->userObjectId.number(); }
    int undoSteps() { return stack().count(); }
};

// The current colour, name and override switch are pushed again as they are, and one edit names an
// invalid set. A refused push returns false and leaves the stack as it was.
TEST_F(TagPropertyCommandsTest, AnEditThatChangesNothingOrHasNoTargetLeavesNoUndoStep)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const uint32_t colour = set(custom)->colour;
    EXPECT_FALSE(undo.push(TagPropertyCommands::colour(custom, colour)));
    EXPECT_FALSE(undo.push(TagPropertyCommands::colour(Archive::INVALID_OBJECT, 0xFF102030u)));
    EXPECT_FALSE(undo.push(TagPropertyCommands::tagSetName(custom, set(custom)->userObjectId.name())));
    EXPECT_FALSE(undo.push(TagPropertyCommands::allowManualOverride(custom, set(custom)->allowManualOverride)));
    // The kind's own properties are not found on a set of another kind.
    EXPECT_FALSE(undo.push(TagPropertyCommands::blinkWarning(custom, false)));
    // The exit fade is a field of emergency tag sets, so a custom set has nothing to store it in.
    EXPECT_FALSE(undo.push(TagPropertyCommands::exitingEmergencyFadeTime(custom, seconds(9))));
    EXPECT_EQ(undoSteps(), 0);
}

// Fades are kept in hundredths of a second, exit fades and timeouts in whole seconds, so an edit
// has to convert to the unit of its field.
TEST_F(TagPropertyCommandsTest, DurationsAreStoredInTheirOwnUnits)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto emergency = makeSet(TagSet::Type::Emergency);

    ASSERT_TRUE(undo.push(TagPropertyCommands::fadeTime(custom, milliseconds(1234))));
    // 1234 ms becomes 123 hundredths. The last 4 ms are dropped, so reading the value back gives
    // 1230 ms.
    EXPECT_EQ(set(custom)->fadeTime, 123u);
    EXPECT_EQ(TagPropertyAccess::fadeTime(set(custom).get()), milliseconds(1230));

    ASSERT_TRUE(undo.push(TagPropertyCommands::enteringEmergencyFadeTime(emergency, seconds(2))));
    // The entering fade of an emergency set is given in seconds but stored in the common fade
    // field: 2 s is 200 hundredths.
    EXPECT_EQ(set(emergency)->fadeTime, 200u);
    EXPECT_EQ(TagPropertyAccess::fadeTime(set(emergency).get()), milliseconds(2000));

    ASSERT_TRUE(undo.push(TagPropertyCommands::exitingEmergencyFadeTime(emergency, seconds(12))));
    EXPECT_EQ(Archive::get<EmergencyTagSet>(emergency)->exitFadeSeconds, 12u);
    ASSERT_TRUE(undo.push(TagPropertyCommands::timeout(custom, seconds(90))));
    EXPECT_EQ(set(custom)->timeout, 90u);
    // The entering and the exit fade are different properties: two steps, not one.
    EXPECT_EQ(undoSteps(), 4);

    // Past what the engine's signed hundredths hold, the longest they hold (below INT_MAX,
    // which stands for the set's own fade), not a wrapped short or negative fade.
    ASSERT_TRUE(undo.push(TagPropertyCommands::fadeTime(custom, milliseconds(int64_t{UINT32_MAX} * 10 + 50))));
    // The input comes to UINT32_MAX + 5 hundredths, which would wrap round to 4 in 32 bits. The
    // edit stores the upper limit instead.
    EXPECT_EQ(set(custom)->fadeTime, uint32_t(INT32_MAX - 1));
    ASSERT_TRUE(undo.push(TagPropertyCommands::enteringEmergencyFadeTime(emergency, seconds(50'000'000))));
    // 50,000,000 s would be 5,000,000,000 hundredths. The limit is rounded down to whole seconds
    // here, 2147483600 hundredths or 21474836 s, because this property is edited in seconds.
    EXPECT_EQ(set(emergency)->fadeTime, uint32_t((INT32_MAX - 1) / 100 * 100));
}

TEST_F(TagPropertyCommandsTest, RunsOfMergeableEditsAreOneUndoStep)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const auto other = makeSet(TagSet::Type::Custom);
    // Written without a command, so "old" is the value before the first undo step and not a step
    // itself.
    inContext([&] { Archive::edit<CustomTagSet>(custom)->description = QStringLiteral("old"); });

    ASSERT_TRUE(undo.push(TagPropertyCommands::description(custom, QStringLiteral("new"))));
    ASSERT_TRUE(undo.push(TagPropertyCommands::description(custom, QStringLiteral("newer"))));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Set Tag Description"));
    // Undoing the merged step goes back to the text before the first edit, and redo goes straight
    // to the last one; "new" is not seen again.
    stack().undo();
    EXPECT_EQ(Archive::get<CustomTagSet>(custom)->description, QStringLiteral("old"));
    stack().redo();
    EXPECT_EQ(Archive::get<CustomTagSet>(custom)->description, QStringLiteral("newer"));

    // Timeouts merge per tag set; an edit of another set starts a step of its own.
    ASSERT_TRUE(undo.push(TagPropertyCommands::timeout(custom, seconds(1))));
    ASSERT_TRUE(undo.push(TagPropertyCommands::timeout(custom, seconds(12))));
    ASSERT_TRUE(undo.push(TagPropertyCommands::timeout(other, seconds(5))));
    // One step for the descriptions, one for the two timeouts of the first set and one for the
    // other set.
    EXPECT_EQ(undoSteps(), 3);
}

// Switching on and back again is neither merged nor cancelled out, and two names in a row stay
// apart as well, so four edits give four steps.
TEST_F(TagPropertyCommandsTest, SwitchesAndNamesAreOneStepPerEdit)
{
    const auto custom = makeSet(TagSet::Type::Custom);
    const bool before = set(custom)->allowScheduleEdits;
    ASSERT_TRUE(undo.push(TagPropertyCommands::allowScheduleEdits(custom, !before)));
    ASSERT_TRUE(undo.push(TagPropertyCommands::allowScheduleEdits(custom, before)));
    ASSERT_TRUE(undo.push(TagPropertyCommands::tagSetName(custom, QStringLiteral("Lobby\nmoods"))));
    ASSERT_TRUE(undo.push(TagPropertyCommands::tagSetName(custom, QStringLiteral("Hall"))));
    EXPECT_EQ(undoSteps(), 4);
    stack().undo();
    // Line breaks become spaces.
    EXPECT_EQ(set(custom)->userObjectId.name(), QStringLiteral("Lobby moods"));
    // The first of these undoes the name "Lobby moods", the second the switch back, which leaves
    // the first switch in effect.
    stack().undo();
    stack().undo();
    EXPECT_EQ(set(custom)->allowScheduleEdits, !before);
}

// New sets are numbered 1, 2 and 3 in order of creation. Number 2 is taken by the second set, so
// giving it to the third is refused and the third keeps 3.
TEST_F(TagPropertyCommandsTest, TagSetNumbersAreUniqueInTheProjectAndRunsOfOneSetMerge)
{
    const auto first = makeSet(TagSet::Type::Custom);
    const auto second = makeSet(TagSet::Type::Custom);
    const auto third = makeSet(TagSet::Type::Custom);
    ASSERT_EQ(setNumber(first), 1);
    ASSERT_EQ(setNumber(second), 2);
    ASSERT_EQ(setNumber(third), 3);
    const QString text = QStringLiteral("Set Tag Set Number");

    EXPECT_FALSE(undo.push(new SetTagSetUserNumberCommand(third, 2, text)));
    EXPECT_EQ(setNumber(third), 3);

    ASSERT_TRUE(undo.push(new SetTagSetUserNumberCommand(third, 5, text)));
    ASSERT_TRUE(undo.push(new SetTagSetUserNumberCommand(third, 7, text)));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(setNumber(third), 7);
    // The merged run went from 3 over 5 to 7. The number in between must be released in the usage
    // index, or no other set could take 5.
    EXPECT_TRUE(UsageTracker::isNumberFree(TagSet::ARRAY_ID, 5, -1));
    stack().undo();
    // Undo returns to 3, the number before the run, and must leave neither 5 nor 7 marked as used.
    EXPECT_EQ(setNumber(third), 3);
    EXPECT_TRUE(UsageTracker::isNumberFree(TagSet::ARRAY_ID, 5, -1));
    EXPECT_TRUE(UsageTracker::isNumberFree(TagSet::ARRAY_ID, 7, -1));
    stack().redo();
    EXPECT_EQ(setNumber(third), 7);

    // Renumbering another set right after is a step of its own.
    ASSERT_TRUE(undo.push(new SetTagSetUserNumberCommand(first, 11, text)));
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(TagPropertyCommandsTest, TagNumbersAreUniqueWithinTheirTagSet)
{
    const auto dayNight = makeSet(TagSet::Type::DayNight);
    const auto custom = makeSet(TagSet::Type::Custom);
    const Archive::ObjectId night = set(dayNight)->tagAt(0);
    const Archive::ObjectId day = set(dayNight)->tagAt(1);
    const Archive::ObjectId customTag = set(custom)->tagAt(0);
    // Number 9 is first given to a tag of another set, so the later use of 9 shows that numbers
    // may repeat across sets.
    ASSERT_TRUE(undo.push(new SetTagUserNumberCommand(int32_t(customTag), 9)));

    // The day tag is in the same set as the night tag, so its number is refused.
    EXPECT_FALSE(undo.push(new SetTagUserNumberCommand(int32_t(night), uint32_t(tagNumber(day)))));
    EXPECT_TRUE(undo.push(new SetTagUserNumberCommand(int32_t(night), 9)));
    EXPECT_EQ(tagNumber(night), 9);
    EXPECT_EQ(tagNumber(customTag), 9);
    // One step for the custom tag and one for the night tag; the refused edit added none.
    EXPECT_EQ(undoSteps(), 2);
    stack().undo();
    EXPECT_EQ(tagNumber(night), 1);
}

// An occupancy set has no update time to change, so its edit is refused. The two season edits,
// 3:00 and 4:30, fold into one step, and the edit of the type-of-day set starts another.
TEST_F(TagPropertyCommandsTest, UpdateTimesAreForTypeOfDayAndSeasonSetsAndMergePerSet)
{
    const auto occupancy = makeSet(TagSet::Type::Occupancy);
    const auto season = makeSet(TagSet::Type::Season);
    const auto typeOfDay = makeSet(TagSet::Type::TypeOfDay);
    EXPECT_FALSE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(occupancy), QTime(3, 0))));
    ASSERT_TRUE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(season), QTime(3, 0))));
    ASSERT_TRUE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(season), QTime(4, 30))));
    EXPECT_EQ(undoSteps(), 1);
    ASSERT_TRUE(undo.push(new SetTagSetUpdateTimeCommand(int32_t(typeOfDay), QTime(2, 0))));
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_EQ(Archive::get<SeasonTagSet>(season)->updateTime, QTime(4, 30));
    // The first undo takes back the type-of-day edit, the second both season edits at once, so the
    // time returns to the initial midnight and not to 3:00.
    stack().undo();
    stack().undo();
    EXPECT_EQ(Archive::get<SeasonTagSet>(season)->updateTime, QTime(0, 0));
}

} // namespace
} // namespace tag_property_commands_test
