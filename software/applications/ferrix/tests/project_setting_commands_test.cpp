/*
 * Tests the undoable commands that change project settings: DMX mirroring, the integration
 * protocol, the simple Ethernet API, the cloud site and ignored suggestions. SetUp fills a scratch
 * project in one commit and then makes the editing context that most of the commands take. Each
 * test describes the state it cares about as a string, and pushAndCompare checks that string
 * across push, undo and redo. A command that would change nothing, or asks for something not
 * allowed, is refused: push returns false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QtCore/QUuid>
#include <QtGui/QUndoStack>

#include "command_test_support.h"
#include "appengine/integration_meta_data.h"
#include "appengine/usage_tracker.h"
#include "appengine/zelvo_selection_manager.h"
#include "appengine_test_support.h"
#include "helper_context_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "cloud/cloud_connection.h"
#include "cloud_connection_test_support.h"
#include "cloud/project_cloud_connection.h"
#include "commands/project_setting_commands.h"
#include "commands/suggestion_commands.h"
#include "dali/dali_integration_settings.h"
#include "integrations/brevan_config_data.h"
#include "integrations/ethernet_output_integration_settings.h"
#include "integrations/mqtt_integration_settings.h"
#include "integrations/simple_ethernet_api_settings.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/controller.h"
#include "output/universe.h"
#include "project/project_defaults.h"
#include "project/project_properties.h"
#include "ru_dev/commands/command_usage_tracking.h"
#include "ru_dev/operations/universe_operations.h"
#include "view_states/onboarding_state.h"

namespace device_setting_commands_test {
namespace {

// Width of the id set handed to deleteUniverses, which has one bit per universe id. An id set in
// it must be smaller than this.
constexpr size_t UNIVERSE_BITS = 80;
const UniverseAddress FIRST_OUTPUT(UniverseAddress::Dmx, 0);
// Addresses count from 0, so value 1 is what the mirroring text calls output 2.
const UniverseAddress SECOND_OUTPUT(UniverseAddress::Dmx, 1);

// Commits a change straight to the project, past the undo manager under test. The tests use it for
// preparation and for edits made "by hand", which leave no entry on the stack.
template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

using cloud_test::connection;

// Reads the enabled flag as one character, so that several can be joined into a row such as 00010.
// The settings object must exist, since the result is dereferenced directly.
template <class Settings>
char flag()
{
    return Archive::get<Settings>(Settings::OBJECT_ID)->enabled ? '1' : '0';
}

// A project with the settings singletons and a controller 0 of the kind that can mirror
// its DMX outputs, with universes on both outputs. The commands run through an undo
// manager whose commands keep the usage index in step.
class DeviceSettingCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Everything goes into one commit, with the controller ahead of the universes that name it
        // as their owner.
        inContext([this] {
            ProjectDefaults::ensureDefaults(Archive::CURRENT_DATABASE);
            ProjectDefaults::ensureObject<ProjectCloudConnection>(
                ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, Archive::CURRENT_DATABASE);
            ProjectDefaults::ensureObject<SimpleEthernetApiSettings>(0, SimpleEthernetApiSettings::OBJECT_ID,
                                                                     Archive::CURRENT_DATABASE);
            ProjectDefaults::ensureObject<DaliIntegrationSettings>(0, DaliIntegrationSettings::OBJECT_ID,
                                                                   Archive::CURRENT_DATABASE);
            ProjectDefaults::ensureObject<MqttIntegrationSettings>(0, MqttIntegrationSettings::OBJECT_ID,
                                                                   Archive::CURRENT_DATABASE);
            ProjectDefaults::ensureObject<EthernetOutputIntegrationSettings>(
                0, EthernetOutputIntegrationSettings::OBJECT_ID, Archive::CURRENT_DATABASE);
            UsageTracker::getOrCreateAll();
            auto* controller = new Controller();
            controller->setKind(Controller::Vgk);
            // Id 0 is the controller that the universe calls and mirrored() refer to throughout.
            addNewObject(0, controller);
            // The ids are kept because the tests check that undo restores a universe under the
            // same id, not merely one at the same address.
            firstUniverse = PellixOperations::createUniverse(0, FIRST_OUTPUT);
            secondUniverse = PellixOperations::createUniverse(0, SECOND_OUTPUT);
        });
        // Made once the commit above has closed, so the context starts over a filled project.
        context = std::make_unique<helper_context_test::EditingContextFixture>();
    }

    // Direct access to the stack, for undoing, redoing and counting entries outside
    // pushAndCompare.
    QUndoStack& stack() { return *undo.baseStack(); }

    // Pushes the command and compares the state after it, an undo, a redo and a second
    // undo and redo.
    void pushAndCompare(StackableCommand* command, const std::function<std::string()>& state,
                        const std::function<void()>& checkDone = {})
    {
        // The state function is called afresh for each comparison, so it has to read the project
        // each time and not return something captured earlier. Since the sequence ends with a
        // redo, the command is in effect when this returns.
        command_test::pushAndCompareTwice(undo, command, state, checkDone);
    }

    static bool mirrored() { return Archive::get<Controller>(0)->dmxMirrored(); }

    // The mirroring flag, every universe and what the usage index finds on output 2.
    static std::string mirroring()
    {
        // Ids, owners and addresses all go into the text, so an undo that brought a universe back
        // under a new id would show as a difference. The last part comes from the usage index, not
        // the project, and reads -1 when the output has no universe; an index that fell behind
        // would show there.
        std::string rows = mirrored() ? "mirrored" : "separate";
        for (auto it = Archive::iterate<Universe>(); it.advance();)
            rows += "; universe " + std::to_string(it.current().objectId()) + " of "
                    + std::to_string(it->ownerValue()) + " at " + std::to_string(it->address().kind()) + "/"
                    + std::to_string(it->address().value());
        return rows + "; output 2 " + std::to_string(UsageTracker::findUniverse(0, SECOND_OUTPUT));
    }

    // Asks the context's selection manager, which is how a test sees whether deleting a universe
    // also dropped it from the selection.
    bool universeSelected(int32_t id) const
    {
        return context->selectionManager.isSelected(Universe::ARRAY_ID, Archive::ObjectId(id));
    }

    static std::string integrations()
    {
        // The order here fixes how the expected strings read: MQTT is fourth, so enabling it alone
        // gives 00010. The usage index's integration value is added behind the flags, so the two
        // are compared together.
        const std::string flags{flag<SimpleEthernetApiSettings>(), flag<DaliIntegrationSettings>(),
                                flag<BrevanConfigData>(), flag<MqttIntegrationSettings>(),
                                flag<EthernetOutputIntegrationSettings>()};
        return flags + " kind " + std::to_string(UsageTracker::integrationValue());
    }

    static std::string simpleEthernetApi()
    {
        // The address is printed as a plain decimal number, and the flag as 0 or 1.
        const auto settings = Archive::get<SimpleEthernetApiSettings>(SimpleEthernetApiSettings::OBJECT_ID);
        return "listen " + std::to_string(settings->listenPort) + " feedback "
               + std::to_string(settings->sendFeedback) + " to " + std::to_string(settings->feedbackAddress) + ":"
               + std::to_string(settings->feedbackPort);
    }

    static std::string cloud()
    {
        // The site is held twice, as texts in the project properties and as a live connection
        // object. Both go into the string, so an undo has to restore both; a null connection reads
        // "none".
        const auto properties = Archive::get<ProjectProperties>(ProjectProperties::OBJECT_ID);
        const auto live = Archive::get<ProjectCloudConnection>(ProjectCloudConnection::OBJECT_ID)->connection;
        return (properties->cloudOrigin + " " + properties->cloudSiteId + " " + properties->cloudSiteName + " live "
                + (live ? live->siteId() : QStringLiteral("none")))
            .toStdString();
    }

    // First, so that it outlives everything the test builds.
    ScratchProjectDatabase database;
    appengine_test::ScratchUserFolders folders;
    // Declared ahead of the undo manager, so tracking is in place before any command is pushed and
    // lasts until the manager is gone.
    ScopedCommandUsageTracking tracking;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
    // Members are destroyed in reverse order. Coming after the context, the undo manager and its
    // stack go first, while the editing context its commands were made with still exists.
    UndoManager undo;
    // Both ids stay at -1, the value findUniverse gives for no universe, until SetUp has created
    // the universes.
    int32_t firstUniverse = -1;
    int32_t secondUniverse = -1;
};

// --- DMX mirroring ----------------------------------------------------------------------------

TEST_F(DeviceSettingCommandsTest, MirroringDeletesTheSecondOutputsUniverseAndUndoBringsItBack)
{
    // Selected beforehand, so that the check below can see the selection lose the universe along
    // with the project.
    context->selectionManager.selectUniverse(Archive::ObjectId(secondUniverse), SelectionManager::Select);
    auto* command = new SetDmxMirroredCommand(true, context->editing);
    pushAndCompare(command, &mirroring, [&] {
        EXPECT_TRUE(mirrored());
        EXPECT_FALSE(Archive::get<Universe>(Archive::ObjectId(secondUniverse)));
        EXPECT_FALSE(universeSelected(secondUniverse));
        EXPECT_TRUE(Archive::get<Universe>(Archive::ObjectId(firstUniverse)));
    });
    // pushAndCompare left the command done, so a single undo returns to the separate outputs.
    stack().undo();
    EXPECT_TRUE(Archive::get<Universe>(Archive::ObjectId(secondUniverse))) << "back under its old id";
    EXPECT_EQ(UsageTracker::findUniverse(0, SECOND_OUTPUT), secondUniverse);
    // Switches mirroring on again; without this redo the push below would be a real change and not
    // a repeat.
    stack().redo();

    // Setting the flag it already has is refused.
    EXPECT_FALSE(undo.push(new SetDmxMirroredCommand(true, context->editing)));
    // The refused command adds no entry, leaving just the one pushed above.
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(DeviceSettingCommandsTest, EndingMirroringCreatesAUniverseForTheSecondOutput)
{
    // Reaches the mirrored state through a command, so the second output's universe is already
    // deleted when the command under test runs.
    ASSERT_TRUE(undo.push(new SetDmxMirroredCommand(true, context->editing)));
    auto* command = new SetDmxMirroredCommand(false, context->editing);
    pushAndCompare(command, &mirroring, [&] {
        EXPECT_FALSE(mirrored());
        const int32_t created = UsageTracker::findUniverse(0, SECOND_OUTPUT);
        // A failed ASSERT leaves only this lambda, not the whole test; it keeps the comparison
        // below from running on -1.
        ASSERT_GE(created, 0);
        // The command is still read after being pushed. It has recorded the new universe's id,
        // which its undo needs in order to remove that one and no other.
        EXPECT_EQ(command->universeToDelete(), created) << "the undo removes the universe the command created";
    });
    EXPECT_FALSE(undo.push(new SetDmxMirroredCommand(false, context->editing)));
}

// The request decides what happens to the universe, whatever was done to it by hand.
TEST_F(DeviceSettingCommandsTest, MirroringActsOnTheRequestedFlagWhenTheUniverseWasChangedByHand)
{
    // Mirroring with the second output's universe already gone changes only the flag.
    bitvector second(UNIVERSE_BITS);
    // Universe ids serve directly as bit positions.
    second.set(size_t(secondUniverse));
    inContext([&] { PellixOperations::deleteUniverses(second); });
    // Taken after the deletion by hand, so it reads "separate", then the remaining universe, then
    // "output 2 -1".
    const std::string before = mirroring();
    pushAndCompare(new SetDmxMirroredCommand(true, context->editing), &mirroring, [&] {
        EXPECT_TRUE(mirrored());
        EXPECT_EQ(UsageTracker::findUniverse(0, SECOND_OUTPUT), -1) << "no universe is created when switching on";
        // Cutting at the first semicolon swaps only the leading word, "separate" for "mirrored".
        // All that follows, the universe rows and the index result, must be the same as before.
        EXPECT_EQ(mirroring(), "mirrored" + before.substr(before.find(';')));
    });

    // Ending mirroring while the output has a universe (added by hand) keeps that one.
    int32_t added = -1;
    // Added while the controller is mirrored, so ending mirroring finds the output already
    // occupied.
    inContext([&] { added = PellixOperations::createUniverse(0, SECOND_OUTPUT); });
    pushAndCompare(new SetDmxMirroredCommand(false, context->editing), &mirroring, [&] {
        EXPECT_FALSE(mirrored());
        EXPECT_EQ(UsageTracker::findUniverse(0, SECOND_OUTPUT), added);
        // The two are the first output's universe and the one added by hand.
        EXPECT_EQ(UsageTracker::universesOf(0).size(), 2u) << "no second universe on the same output";
    });
}

// A controller kind without mirrored outputs ignores the flag, so the command is refused.
TEST_F(DeviceSettingCommandsTest, AControllerThatCannotMirrorRefuses)
{
    // Changes the kind of the existing controller, so both universes are still there when the
    // command is tried.
    inContext([] { Archive::edit<Controller>(0)->setKind(Controller::Kxr); });
    EXPECT_FALSE(undo.push(new SetDmxMirroredCommand(true, context->editing)));
    EXPECT_EQ(UsageTracker::findUniverse(0, SECOND_OUTPUT), secondUniverse) << "its universes stay";
}

// --- Integrations -----------------------------------------------------------------------------

TEST_F(DeviceSettingCommandsTest, TheIntegrationProtocolSwitchesTheEnabledSettings)
{
    // No protocol is enabled at the start, so asking for None changes nothing and is refused.
    EXPECT_FALSE(undo.push(new SetIntegrationProtocolCommand(Integrations::None)));
    pushAndCompare(new SetIntegrationProtocolCommand(Integrations::Mqtt), &integrations,
                   [] { EXPECT_EQ(integrations(), "00010 kind 4"); });
    EXPECT_FALSE(undo.push(new SetIntegrationProtocolCommand(Integrations::Mqtt)));
    // Enabling one protocol turns the previous one off within the same command: the row goes from
    // 00010 to 10000, never through two enabled settings that a later undo would have to take
    // apart.
    pushAndCompare(new SetIntegrationProtocolCommand(Integrations::SimpleEthernetApi), &integrations,
                   [] { EXPECT_EQ(integrations(), "10000 kind 1"); });
    // One undo restores both flags and the index's value, since they were changed by one command.
    stack().undo();
    EXPECT_EQ(integrations(), "00010 kind 4");
}

TEST_F(DeviceSettingCommandsTest, SimpleEthernetApiPortsBelow1024AndRepeatedValuesAreRefused)
{
    // Builds a command with only the given values set. An empty optional skips its setter, which
    // is how the tests ask for a value to stay as stored.
    const auto configure = [this](std::optional<uint16_t> listen, std::optional<bool> send,
                                  std::optional<uint32_t> address, std::optional<uint16_t> port) {
        auto* command = new ConfigureSimpleEthernetApiCommand(context->editing);
        if (listen)
            command->setListenPort(*listen);
        if (send)
            command->setSendFeedback(*send);
        if (address)
            command->setFeedbackAddress(*address);
        if (port)
            command->setFeedbackPort(*port);
        return command;
    };
    // 1023 is one below the lowest port accepted.
    EXPECT_FALSE(undo.push(configure(1023, false, {}, {})));
    EXPECT_FALSE(undo.push(configure(1025, false, {}, {}))) << "only the stored values";
    // The listen port is valid here but the feedback port, 80, is not. One bad value refuses the
    // whole command, so the valid ones are not stored either.
    EXPECT_FALSE(undo.push(configure(2000, true, 0x7F000001, 80)));
    EXPECT_EQ(stack().count(), 0);

    // 1024 is the lowest port that passes. The address and feedback port were not given and keep
    // their stored 0 and 1025.
    pushAndCompare(configure(1024, false, {}, {}), &simpleEthernetApi,
                   [] { EXPECT_EQ(simpleEthernetApi(), "listen 1024 feedback 0 to 0:1025"); });
    // 0x7F000001 reads 2130706433 in decimal. The listen port repeats the stored value, which is
    // no obstacle as long as something else in the command changes.
    pushAndCompare(configure(1024, true, 0x7F000001, 5000), &simpleEthernetApi,
                   [] { EXPECT_EQ(simpleEthernetApi(), "listen 1024 feedback 1 to 2130706433:5000"); });
    // A value that is not given stays as stored.
    pushAndCompare(configure(1030, false, {}, {}), &simpleEthernetApi,
                   [] { EXPECT_EQ(simpleEthernetApi(), "listen 1030 feedback 0 to 2130706433:5000"); });
}

TEST_F(DeviceSettingCommandsTest, TheRemoteSiteConnectionIsStoredAndUndone)
{
    const auto site = connection(QStringLiteral("site-1"), QStringLiteral("Head office"));
    pushAndCompare(new SetCloudConnectionCommand(site, context->editing), &cloud,
                   [] { EXPECT_EQ(cloud(), "portal.example.com site-1 Head office live site-1"); });
    // A connection with the same id and name as the stored one counts as no change.
    EXPECT_FALSE(undo.push(new SetCloudConnectionCommand(connection(QStringLiteral("site-1"),
                                                                    QStringLiteral("Head office")),
                                                         context->editing)));
    // Replaces one site with another, so the undo inside has to bring back site-1, its name and
    // its live connection, and not just clear them.
    pushAndCompare(new SetCloudConnectionCommand(connection(QStringLiteral("site-2"), QStringLiteral("Branch")),
                                                 context->editing),
                   &cloud, [] { EXPECT_EQ(cloud(), "portal.example.com site-2 Branch live site-2"); });
}

TEST_F(DeviceSettingCommandsTest, ASuggestionIsIgnoredAndUndoneInTheProject)
{
    // The onboarding state is made here because the state function below dereferences it, and the
    // command under test changes it.
    inContext([] {
        ProjectDefaults::ensureObject<OnboardingState>(OnboardingState::ARRAY_ID, OnboardingState::OBJECT_ID,
                                                       Archive::CURRENT_DATABASE);
    });
    // A version 5 id is computed from its inputs, so the suggestion has the same id in each run.
    const QUuid suggestion = QUuid::createUuidV5(QUuid(), QStringLiteral("suggestion"));
    const auto ignored = [&] {
        return std::string(Archive::get<OnboardingState>(OnboardingState::OBJECT_ID)->isSuggestionIgnored(suggestion)
                               ? "ignored"
                               : "shown");
    };
    // Nothing is ignored yet, so asking to show the suggestion is refused as a repeat.
    EXPECT_FALSE(undo.push(new SetSuggestionIgnoredCommand(suggestion, false, context->editing)));
    pushAndCompare(new SetSuggestionIgnoredCommand(suggestion, true, context->editing), ignored,
                   [&] { EXPECT_EQ(ignored(), "ignored"); });
    // The opposite direction: here the undo must return to "ignored", the state left by the
    // command before.
    pushAndCompare(new SetSuggestionIgnoredCommand(suggestion, false, context->editing), ignored,
                   [&] { EXPECT_EQ(ignored(), "shown"); });
}

} // namespace
} // namespace device_setting_commands_test
