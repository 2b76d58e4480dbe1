/*
 * Feeds DALI trigger actions with a 13-byte stored frame, variable slots and a channel mask, and
 * compares the bytes that come out at the live output. The fixture's run() builds an event from
 * captured variables, calls the trigger manager directly and then delivers what was posted; sent()
 * narrows that to a single frame. Refused actions are checked from both sides: no frame arrives
 * and the reason is in the captured log. The later tests work without the fixture and cover the
 * handler table with its startup block, the RGB to xy conversion, and the mask that decides which
 * DALI addresses are live.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/dali_actions.h"
#include "io/trigger_action_handlers.h"
#include "playback/output_live.h"
#include "trigger_test_support.h"

namespace dali_actions_test {

using D = TriggerActionData;
using ScriptApi::Variant;
using Bytes = std::array<uint8_t, 13>;

// Slot value for "take this from the stored frame". Zero cannot serve, since slot value 0 names
// the first captured variable.
constexpr uint16_t NO_VAR = NO_TRIGGER_VARIABLE;

// Short initialiser lists leave the tail of the array at zero, so a test names just the leading
// bytes it cares about.
DaliMacro frameOf(const Bytes& bytes)
{
    DaliMacro frame;
    frame.bytes = bytes;
    return frame;
}

// A DALI action that takes nothing from the event and sets only the level.
TriggerActionData daliAction(int32_t kind, const Bytes& frame)
{
    TriggerActionData data;
    data.kind = kind;
    data.daliCommand = frameOf(frame);
    // Each variable slot is switched off explicitly. A slot left at 0 would read the first
    // captured variable and change or refuse the frame.
    for (int slot : {D::DALI_ADDRESS_VAR, D::DALI_VALUE_VAR, D::DALI_RED_VAR, D::DALI_GREEN_VAR, D::DALI_BLUE_VAR,
                     D::DALI_WHITE_VAR, D::DALI_AMBER_VAR, D::DALI_X_VAR, D::DALI_Y_VAR, D::DALI_FADE_CODE_VAR})
        data.parameters[size_t(slot)] = NO_VAR;
    // With this bit clear, Set Level replaces the stored level with 255, so tests that want the
    // stored or captured level need it set.
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_LEVEL;
    return data;
}

// Shared by the tests that call the action code directly. The receiver is emptied on each run but
// the log is not, so log lines pile up through a test and an expected message should carry
// something distinctive, such as the refused value.
struct DaliActionFixture : ::testing::Test
{
    // Runs the action against an event holding the variables; the frames that reached
    // the live output.
    std::vector<OutputLive::DaliRecord> run(const TriggerActionData& data, std::vector<Variant> variables = {})
    {
        TriggerEvent event;
        event.initialise();
        event.variables = std::move(variables);
        // Emptied first so that the returned frames belong to this run alone; several tests call
        // run() many times on one receiver.
        live.receiver.dali.clear();
        manager.doDaliAction(event, TriggerActionType(data.kind), data);
        // The action posts its frame, and the receiver's list is read after this call. Returning
        // earlier would make a sent frame look like a refusal.
        live.receiver.deliver();
        return live.receiver.dali;
    }

    // The one frame sent, or nothing when none (or more than one) was.
    std::optional<Bytes> sent(const TriggerActionData& data, std::vector<Variant> variables = {})
    {
        const auto frames = run(data, std::move(variables));
        if (frames.size() != 1)
            return std::nullopt;
        return frames[0];
    }

    // Refusals are looked up with 2 here; the startup block in the dispatch test uses 5.
    bool logged(const std::string& text) const { return trigger_test::logged(log, 2, text); }

    TriggerManager manager;
    output_test::ScopedReceiver live;
    script_test::LogCapture log;
};

// Byte 1 of the frame is the target: 0x80 | group for groups 0 to 15, 0x40 | (ballast - 1) for
// ballasts 1 to 64, and 0xFF for broadcast. The stored byte decides how the variable is read, so
// the same 12 means group 12 on 0x83 and ballast 12 on 0x45.
TEST_F(DaliActionFixture, AddressVariableSelectsGroupOrBallast)
{
    struct Row
    {
        const char* what;
        uint8_t storedTarget;
        uint16_t variable;
        Variant value;
        // Empty means that the action must be refused.
        std::optional<uint8_t> sentTarget;
        // Read when sentTarget is empty, and turned into a std::string there, so a refused row
        // must not leave it null.
        const char* message;
    };
    // Ballasts count from 1 but short addresses from 0: ballast 64 gives 0x40 | 63 = 0x7F. The
    // real 0x28000 is 2.5 in units of 1/65536; it is cut to ballast 2 and gives 0x40 | 1 = 0x41.
    // Variable index 1 or 4 with a single captured variable exercises the missing-variable
    // refusals.
    const Row rows[] = {
        {"group 3 becomes group 12", 0x83, 0, Variant::integer(12), 0x8C, nullptr},
        {"group 15 is the last", 0x80, 0, Variant::integer(15), 0x8F, nullptr},
        {"group 16 is refused", 0x83, 0, Variant::integer(16), std::nullopt,
         "ACTION DALI Recall Scene: Captured variable (16) is not a valid DALI group"},
        {"a negative group is refused as unsigned", 0x83, 0, Variant::integer(-1), std::nullopt,
         "ACTION DALI Recall Scene: Captured variable (-1) is not a valid DALI group"},
        {"ballast 1 is short address 0", 0x45, 0, Variant::integer(1), 0x40, nullptr},
        {"ballast 64 is short address 63", 0x45, 0, Variant::integer(64), 0x7F, nullptr},
        {"a real is cut to its integer", 0x45, 0, Variant::real(0x28000), 0x41, nullptr},
        {"ballast 0 is refused", 0x45, 0, Variant::integer(0), std::nullopt,
         "ACTION DALI Recall Scene: Captured variable (0) is not a valid DALI ballast"},
        {"ballast 65 is refused", 0x45, 0, Variant::integer(65), std::nullopt,
         "ACTION DALI Recall Scene: Captured variable (65) is not a valid DALI ballast"},
        {"a text is no ballast", 0x45, 0, Variant::string("7"), std::nullopt,
         "ACTION DALI Recall Scene: Variable type unsuitable for ballast (Can't convert string to integer)"},
        {"a missing group variable", 0x83, 1, Variant::integer(2), std::nullopt,
         "ACTION DALI Recall Scene: Couldn't select group - insufficient captured variables"},
        {"a missing ballast variable", 0x45, 4, Variant::integer(2), std::nullopt,
         "ACTION DALI Recall Scene: Couldn't select ballast - insufficient captured variables"},
        {"broadcast ignores the variable", 0xFF, 0, Variant::string("x"), 0xFF, nullptr},
        {"no variable keeps the stored group", 0x83, NO_VAR, Variant::integer(9), 0x83, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TriggerActionData data = daliAction(ACTION_DALI_RECALL_SCENE, {1, row.storedTarget, 1, 255, 0, 4});
        data.parameters[D::DALI_ADDRESS_VAR] = row.variable;
        // Taken before the run, so that an accepted row can show it added no log line.
        const size_t lines = log.lines.size();
        const auto frame = sent(data, {row.value});
        if (row.sentTarget) {
            ASSERT_TRUE(frame.has_value());
            EXPECT_EQ((*frame)[1], *row.sentTarget);
            EXPECT_EQ(log.lines.size(), lines);
        } else {
            EXPECT_FALSE(frame.has_value());
            EXPECT_TRUE(logged(row.message));
        }
    }
}

// A captured scene goes into byte 5 and sets byte 2 to 1. Without a variable the frame is sent
// unchanged, so the stored 200 passes although a captured scene above 15 is refused.
TEST_F(DaliActionFixture, RecallSceneTakesTheSceneFromItsVariable)
{
    TriggerActionData data = daliAction(ACTION_DALI_RECALL_SCENE, {2, 0x83, 0, 5, 0, 200});
    EXPECT_EQ(sent(data), (Bytes{2, 0x83, 0, 5, 0, 200, 0, 0, 0, 0, 0, 0, 0})) << "stored frame as it stands";

    // Index 1 is the second variable. The 99 in front of it would be refused as a scene, so the
    // frame also shows that the first one is not read.
    data.parameters[D::DALI_VALUE_VAR] = 1;
    EXPECT_EQ(sent(data, {Variant::integer(99), Variant::integer(15)}),
              (Bytes{2, 0x83, 1, 5, 0, 15, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(sent(data, {Variant::integer(0), Variant::integer(16)}));
    EXPECT_TRUE(logged("ACTION DALI Recall Scene: Captured variable (16) is not a valid scene"));
    // One variable gives index 0 alone, so index 1 is out of range and the action ends before any
    // frame is posted.
    EXPECT_FALSE(sent(data, {Variant::integer(0)}));
    EXPECT_TRUE(logged("ACTION DALI Recall Scene: Insufficient captured variables to set value"));
    EXPECT_FALSE(sent(data, {Variant::integer(0), Variant::unknown()}));
    EXPECT_TRUE(logged("ACTION DALI Recall Scene: Variable type unsuitable for scene (Can't convert unknown type to integer)"));
}

// Byte 2 is the frame's kind and decides where the level lives: byte 5 for kinds 0 and 8, byte 10
// for kind 9. Kind 3 stands for those the action does not rewrite.
TEST_F(DaliActionFixture, SetLevelWritesTheLevelOfTheFramesKind)
{
    struct Row
    {
        const char* what;
        Bytes stored;
        int32_t mask;
        // Empty leaves the value slot off, so the level comes from the stored frame or from the
        // mask.
        std::optional<Variant> level;
        std::optional<Bytes> expected;
    };
    // 255 is the DALI value for "no change", so a captured 255 is lowered to 254, the highest real
    // level, while a clear mask bit writes 255 on purpose. A stored 255 is not lowered. In the
    // kind 8 and 9 rows the colour bytes also turn to 255, because just the level bit is set.
    const Row rows[] = {
        {"a captured level", {0, 0x41, 0, 255, 0, 10}, D::DALI_CHANNEL_LEVEL, Variant::integer(128),
         Bytes{0, 0x41, 0, 255, 0, 128}},
        {"255 is sent as 254", {0, 0x41, 0, 255, 0, 10}, D::DALI_CHANNEL_LEVEL, Variant::integer(255),
         Bytes{0, 0x41, 0, 255, 0, 254}},
        {"256 is no intensity", {0, 0x41, 0, 255, 0, 10}, D::DALI_CHANNEL_LEVEL, Variant::integer(256), std::nullopt},
        {"without the level bit the level is 255", {0, 0x41, 0, 255, 0, 10}, 0, std::nullopt,
         Bytes{0, 0x41, 0, 255, 0, 255}},
        {"the stored level stays without a variable", {0, 0x41, 0, 255, 0, 255}, D::DALI_CHANNEL_LEVEL, std::nullopt,
         Bytes{0, 0x41, 0, 255, 0, 255}},
        {"kind 9 keeps its level in byte 10", {0, 0x41, 9, 255, 0, 1, 2, 3, 4, 5, 6}, D::DALI_CHANNEL_LEVEL,
         Variant::integer(77), Bytes{0, 0x41, 9, 255, 0, 255, 255, 255, 255, 255, 77}},
        {"kind 8 keeps its level in byte 5", {0, 0x41, 8, 255, 0, 1, 0, 50}, D::DALI_CHANNEL_LEVEL,
         Variant::integer(77), Bytes{0, 0x41, 8, 255, 0, 77, 0, 255}},
        {"another kind keeps its bytes", {0, 0x41, 3, 255, 0, 9}, 0, Variant::integer(77),
         Bytes{0, 0x41, 3, 255, 0, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TriggerActionData data = daliAction(ACTION_DALI_SET_LEVEL, row.stored);
        data.parameters[D::DALI_CHANNEL_MASK] = row.mask;
        std::vector<Variant> variables;
        if (row.level) {
            data.parameters[D::DALI_VALUE_VAR] = 0;
            variables.push_back(*row.level);
        }
        // Both sides are optional, so a refused row compares empty with empty.
        EXPECT_EQ(sent(data, variables), row.expected);
    }
    EXPECT_TRUE(logged("ACTION DALI Set Level: Captured variable (256) is not a valid intensity"));
}

// Byte 4 picks the dimming curve. Curve 0 passes a level as it is; curve 1 converts it, so a
// captured 10 leaves as 136 while 0 stays 0.
TEST_F(DaliActionFixture, SetLevelGoesThroughTheDimmingCurve)
{
    TriggerActionData data = daliAction(ACTION_DALI_SET_LEVEL, {0, 0x41, 0, 255, 1, 0});
    data.parameters[D::DALI_VALUE_VAR] = 0;
    EXPECT_EQ(sent(data, {Variant::integer(10)}), (Bytes{0, 0x41, 0, 255, 1, 136}));
    EXPECT_EQ(sent(data, {Variant::integer(0)}), (Bytes{0, 0x41, 0, 255, 1, 0}));
    // The level becomes 255 as on curve 0, but then goes through the conversion, which yields 254.
    data.parameters[D::DALI_CHANNEL_MASK] = 0;
    EXPECT_EQ(sent(data), (Bytes{0, 0x41, 0, 255, 1, 254})) << "no converted level is 255";

    // A curve this program cannot convert ends the action with a message.
    data.daliCommand.bytes[4] = 3;
    // The level bit is still clear and no variable is read, yet the action is refused: the curve
    // is checked even for a level of 255.
    EXPECT_FALSE(sent(data));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Unknown dimming curve (3)"));
}

// Kind 7 holds x in bytes 5 and 6 and y in bytes 7 and 8, low byte first, then the level in byte 9
// and red, green and blue in bytes 10 to 12.
TEST_F(DaliActionFixture, ColourByChromaticity)
{
    // Stored red 255, green 0, blue 0 with the red bit: xy of pure red.
    TriggerActionData data = daliAction(ACTION_DALI_SET_LEVEL, {0, 0x41, 7, 255, 0, 0, 0, 0, 0, 200, 255, 0, 0});
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_RED | D::DALI_CHANNEL_LEVEL;
    auto frame = sent(data);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frameOf(*frame).x(), 41947);
    EXPECT_EQ(frameOf(*frame).y(), 21624);
    EXPECT_EQ((*frame)[9], 200);

    // Green from a variable (255 becomes 254); the colour bits choose the colour over x and y.
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_GREEN | D::DALI_CHANNEL_XY;
    data.parameters[D::DALI_GREEN_VAR] = 0;
    data.parameters[D::DALI_X_VAR] = 1;
    // Clears the stored red so that the captured green is the frame's one colour; a leftover 255
    // would blur what the expected point proves.
    data.daliCommand.bytes[10] = 0;
    frame = sent(data, {Variant::integer(255), Variant::integer(1000)});
    ASSERT_TRUE(frame);
    // 0.30 and 0.60 of 65535, the green primary of sRGB. Had x been taken from its variable, it
    // would be 1000.
    EXPECT_EQ(frameOf(*frame).x(), 19660);
    EXPECT_EQ(frameOf(*frame).y(), 39321);
    EXPECT_EQ((*frame)[11], 254);
    EXPECT_EQ((*frame)[9], 255) << "level bit clear";

    // Only the x and y bit: the captured coordinates.
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_XY;
    // y reads the first variable and x still reads the second, so a mix-up of the two would show
    // in the result.
    data.parameters[D::DALI_Y_VAR] = 0;
    frame = sent(data, {Variant::integer(65535), Variant::integer(1000)});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frameOf(*frame).x(), 1000);
    EXPECT_EQ(frameOf(*frame).y(), 65535);
    // 65536 is the first value that no longer fits the two bytes of a coordinate.
    EXPECT_FALSE(sent(data, {Variant::integer(65536), Variant::integer(1000)}));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Captured variable (65536) is not a valid Y value"));

    // Neither: x and y of 255.
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_LEVEL;
    // The x, y and green slots still name variables although this event has none. Their bits are
    // clear, so they are not read and no missing-variable refusal arises.
    frame = sent(data);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frameOf(*frame).x(), 255);
    EXPECT_EQ(frameOf(*frame).y(), 255);

    // A bad colour variable sends nothing.
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_BLUE;
    data.parameters[D::DALI_BLUE_VAR] = 0;
    EXPECT_FALSE(sent(data, {Variant::integer(300)}));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Captured variable (300) is not a valid blue colour"));
}

// Kind 8 has two forms, chosen by byte 6: with 0 the temperature is one byte at 7, with 1 it is a
// four-byte number at 7 to 10, low byte first. Byte 5 comes out as 255 throughout because the
// level bit is not set.
TEST_F(DaliActionFixture, ColourTemperatureInBothForms)
{
    TriggerActionData data = daliAction(ACTION_DALI_SET_LEVEL, {0, 0x41, 8, 255, 0, 100, 0, 40});
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_TEMPERATURE;
    // The temperature shares the variable slot of red.
    data.parameters[D::DALI_RED_VAR] = 0;
    EXPECT_EQ(sent(data, {Variant::integer(255)}), (Bytes{0, 0x41, 8, 255, 0, 255, 0, 254}));
    data.parameters[D::DALI_CHANNEL_MASK] = 0;
    EXPECT_EQ(sent(data, {Variant::integer(10)}), (Bytes{0, 0x41, 8, 255, 0, 255, 0, 255})) << "bit clear";

    data.daliCommand.bytes[6] = 1;
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_TEMPERATURE;
    // 2700 is 0x0A8C, so bytes 7 and 8 are 0x8C and 0x0A. In the next check 1000000 is 0x0F4240
    // and needs a third byte.
    EXPECT_EQ(sent(data, {Variant::integer(2700)}), (Bytes{0, 0x41, 8, 255, 0, 255, 1, 0x8C, 0x0A, 0, 0}));
    EXPECT_EQ(sent(data, {Variant::integer(1000000)}), (Bytes{0, 0x41, 8, 255, 0, 255, 1, 0x40, 0x42, 0x0F, 0}));
    EXPECT_FALSE(sent(data, {Variant::integer(14)}));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Captured variable (14) is not a valid temperature"));
    // With the bit clear the same 14 that was just refused is not looked at, and the frame goes
    // out.
    data.parameters[D::DALI_CHANNEL_MASK] = 0;
    // 1000001: no change of temperature.
    EXPECT_EQ(sent(data, {Variant::integer(14)}), (Bytes{0, 0x41, 8, 255, 0, 255, 1, 0x41, 0x42, 0x0F, 0}));

    // Another sub-kind takes no temperature.
    data.daliCommand.bytes[6] = 2;
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_TEMPERATURE;
    // The text would be refused if it were read; instead the stored 40 stays in byte 7.
    EXPECT_EQ(sent(data, {Variant::string("warm")}), (Bytes{0, 0x41, 8, 255, 0, 255, 2, 40}));
}

// Kind 9 keeps red, green, blue, white, amber and level in bytes 5 to 10, in that order, each with
// its own mask bit.
TEST_F(DaliActionFixture, ColourChannelsAreEachMasked)
{
    TriggerActionData data = daliAction(ACTION_DALI_SET_LEVEL, {0, 0x41, 9, 255, 0, 1, 2, 3, 4, 5, 6});
    data.parameters[D::DALI_CHANNEL_MASK] = D::DALI_CHANNEL_RED | D::DALI_CHANNEL_BLUE | D::DALI_CHANNEL_AMBER;
    // Red takes the captured 255 as 254. Blue and amber have their bits set but no variable, so
    // their stored 3 and 5 stay; green, white and level are masked out and become 255.
    data.parameters[D::DALI_RED_VAR] = 0;
    data.parameters[D::DALI_WHITE_VAR] = 1; // masked out: not read
    EXPECT_EQ(sent(data, {Variant::integer(255)}), (Bytes{0, 0x41, 9, 255, 0, 254, 255, 3, 255, 5, 255}));

    // Every channel is tried, so each bad one is logged; nothing is sent.
    data.parameters[D::DALI_BLUE_VAR] = 1;
    data.parameters[D::DALI_AMBER_VAR] = 2;
    // Blue's 10 is valid and lies between two bad channels, so the amber message proves that the
    // work went on after red had failed.
    EXPECT_FALSE(sent(data, {Variant::integer(256), Variant::integer(10), Variant::string("amber")}));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Captured variable (256) is not a valid red colour"));
    EXPECT_TRUE(logged("ACTION DALI Set Level: Variable type unsuitable for amber colour (Can't convert string to integer)"));
}

// Byte 3 is the fade code. A captured one must lie in 0 to 15 and replaces the stored 255,
// whichever of the five actions carries it.
TEST_F(DaliActionFixture, FadeTimeFromItsVariableForEveryAction)
{
    for (int32_t kind : {ACTION_DALI_SET_LEVEL, ACTION_DALI_RECALL_SCENE, ACTION_DALI_COMMAND,
                         ACTION_DALI_START_EMERGENCY_TEST, ACTION_DALI_STOP_EMERGENCY_TEST}) {
        SCOPED_TRACE(kind);
        TriggerActionData data = daliAction(kind, {0, 0x41, 0, 255, 0, 5});
        data.parameters[D::DALI_FADE_CODE_VAR] = 0;
        const auto frame = sent(data, {Variant::integer(15)});
        ASSERT_TRUE(frame);
        EXPECT_EQ((*frame)[3], 15);
    }
    TriggerActionData data = daliAction(ACTION_DALI_START_EMERGENCY_TEST, {0, 0x41, 0, 255, 0, 5});
    data.parameters[D::DALI_FADE_CODE_VAR] = 0;
    EXPECT_FALSE(sent(data, {Variant::integer(16)}));
    EXPECT_TRUE(logged("ACTION DALI Start Emergency Test: Captured variable (16) is not a valid fade time"));
}

TEST_F(DaliActionFixture, WithoutAReceiverNothingIsPostedOrLogged)
{
    // Detaches the receiver that the fixture installed, so the action runs with nowhere to post
    // to.
    OutputLive::setReceiver(nullptr);
    const size_t lines = log.lines.size();
    EXPECT_TRUE(run(daliAction(ACTION_DALI_COMMAND, {0, 0x41, 0, 255, 0, 5})).empty());
    EXPECT_EQ(log.lines.size(), lines);
}

TEST(DaliActionDispatch, HandlersAreInstalledAndBlockedAtStartup)
{
    TriggerManager manager;
    installTriggerActionHandlers(manager);
    // Relies on the five action kinds being consecutive: a kind inserted between these two would
    // be expected to have a handler as well.
    for (int32_t kind = ACTION_DALI_SET_LEVEL; kind <= ACTION_DALI_STOP_EMERGENCY_TEST; ++kind)
        EXPECT_TRUE(manager.hasActionHandler(kind)) << kind;
    EXPECT_FALSE(manager.hasActionHandler(ACTION_DALI2_SET_FEEDBACK));
    EXPECT_FALSE(manager.hasActionHandler(ACTION_DALI_OTHER));

    trigger_test::TriggerProject project;
    output_test::ScopedReceiver live;
    script_test::LogCapture log;
    auto* action = new TriggerAction;
    action->data = daliAction(ACTION_DALI_COMMAND, {0, 0x41, 0, 255, 0, 5});
    const auto trigger = project.addTrigger(3, TRIGGER_STARTUP, {}, {project.addObject(action)});
    TriggerEvent event;
    event.initialise();
    // The last argument marks the run as one made at startup. The action is otherwise valid, so
    // the flag alone holds the frame back and logs the reason.
    manager.runAction(*Archive::get<Trigger>(trigger), event, true);
    live.receiver.deliver();
    EXPECT_TRUE(live.receiver.dali.empty());
    EXPECT_TRUE(trigger_test::logged(log, 5, "ACTION DALI Command: Output is blocked when running time triggers at startup"));

    // Same trigger and event without the flag: the frame now arrives with its stored level.
    manager.runAction(*Archive::get<Trigger>(trigger), event, false);
    live.receiver.deliver();
    ASSERT_EQ(live.receiver.dali.size(), 1u);
    EXPECT_EQ(live.receiver.dali[0][5], 5);
}

TEST(DaliChromaticity, OfRgbBytes)
{
    struct Row
    {
        uint8_t red, green, blue;
        uint16_t x, y;
    };
    // Black has no sum to divide by and gives 0, 0. Red at 255 and at 254 share one point, since
    // chromaticity does not depend on brightness; that is why lowering a captured 255 to 254 keeps
    // the colour.
    const Row rows[] = {
        {0, 0, 0, 0, 0},               {255, 0, 0, 41947, 21624},     {254, 0, 0, 41947, 21624},
        {0, 255, 0, 19660, 39321},     {0, 0, 255, 9831, 3932},       {255, 255, 255, 20493, 21561},
        {10, 20, 30, 16478, 18359},    {128, 64, 200, 18340, 14345},
    };
    for (const Row& row : rows) {
        const DaliChromaticity xy = daliChromaticityOfRgb(row.red, row.green, row.blue);
        EXPECT_EQ(xy.x, row.x) << int(row.red) << "," << int(row.green) << "," << int(row.blue);
        EXPECT_EQ(xy.y, row.y) << int(row.red) << "," << int(row.green) << "," << int(row.blue);
    }
}

// Short addresses pass by their own bit; groups and broadcasts by any of the 64 bits,
// never by the bit that their group number happens to name.
TEST(DaliLiveMask, GroupsAreNotShortAddresses)
{
    // The size is a parameter because masks of both 64 and 512 bits have to work.
    auto maskWith = [](size_t size, std::initializer_list<size_t> bits) {
        bitvector mask(size);
        for (size_t bit : bits)
            mask.set(bit);
        return mask;
    };
    struct Row
    {
        const char* what;
        bitvector mask;
        uint8_t address;
        bool live;
    };
    // With bit 40 alone set, group 8 passes because ballast 40 might belong to it, though bit 8 is
    // clear. Bit 100 lies past the 64 short addresses and so wakes no group. Address 0x05 has
    // neither the 0x40 nor the 0x80 bit and is looked up as short address 5.
    const Row rows[] = {
        {"short address 40 by its bit", maskWith(64, {40}), 0x40 | 40, true},
        {"short address 8 is not set", maskWith(64, {40}), 0x40 | 8, false},
        {"group 8 reaches the ballast at 40", maskWith(64, {40}), 0x80 | 8, true},
        {"group 5 without any ballast live", maskWith(64, {}), 0x80 | 5, false},
        {"group 6 with only address 5 live", maskWith(64, {5}), 0x80 | 6, true},
        {"broadcast with one ballast live", maskWith(64, {63}), 0xFF, true},
        {"broadcast with none", maskWith(64, {}), 0xFF, false},
        {"an address byte without form by its low bits", maskWith(64, {5}), 0x05, true},
        {"bits beyond the 64 addresses name no ballast", maskWith(512, {100}), 0x80 | 1, false},
        {"the full 512-bit mask lets a group through", ~maskWith(512, {}), 0x80 | 15, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OutputLive::daliAddressLive(row.mask, row.address), row.live) << row.what;
}

} // namespace dali_actions_test
