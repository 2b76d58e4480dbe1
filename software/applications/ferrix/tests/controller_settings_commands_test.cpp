/*
 * Checks the undoable commands that edit a project's controller inputs, direct-connect addresses
 * and ignored suggestions. The fixture stores the objects, and each test pushes commands and
 * compares a short text summary of the stored state, read afresh from the archive. Accepted
 * commands go through pushAndCompareTwice with such a summary and the text expected after the
 * change; refused ones must leave both the state and the undo stack as they were. Set-up order
 * matters, because the property library is built from the stored controller and the binding refers
 * to a property in that library.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QtCore/QUuid>

#include "appengine_test_support.h"
#include "helper_context_test_support.h"
#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "commands/controller_commands.h"
#include "commands/direct_connect_commands.h"
#include "commands/suggestion_commands.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_property_registry.h"
#include "output/controller.h"
#include "output/direct_connect_addresses.h"
#include "view_states/onboarding_state.h"

namespace controller_settings_commands_test {
namespace {

using LombaIntegration::analogInputPropertyId;
using LombaIntegration::digitalInputPropertyId;

// The project's controller (a model with two GPIO inputs: 0 contact closure, 1 analog),
// the interaction properties built from it, a binding whose source is analog input 1, and
// two direct-connect addresses.
class ControllerSettingsCommandsTest : public command_test::CommandTest
{
protected:
    // Input 0 keeps its default type while input 1 is made analog, so the two inputs start with
    // different properties. The editing context comes last, when the objects it works on exist.
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] {
            auto* controller = new Controller();
            controller->setKind(Controller::Vgk);
            controller->setGpioInputType(1, GpioInputConfig::Analog);
            addNewObject(0, controller);
            auto* addresses = new DirectConnectAddresses();
            addresses->add(QStringLiteral("10.0.0.2"));
            addresses->add(QStringLiteral("ctrl.example.test:8080"));
            addNewObject(DirectConnectAddresses::OBJECT_ID, addresses);
        });
        // The library is built from the stored controller.
        inContext([] {
            InteractionPropertyLibrary::createIfMissing();
            InteractionPropertyLibrary::forEdit()->rebuild();
            auto* binding = new InteractionBinding();
            // The last part of the key is the input index, so this names the analog property of
            // input 1, the same key that gpioState looks up with index 1.
            binding->setSourceKey(InteractionPropertyKey(analogInputPropertyId, 19, 0, 1));
            addNewObject(0, binding);
        });
        context = std::make_unique<helper_context_test::EditingContextFixture>();
    }

    // Summarises each input as type/low/high followed by two marks, then the binding. "2/0/50 -+"
    // reads as type 2, thresholds 0 and 50, no analog property, a digital one present. A single
    // string lets one comparison catch a change in the controller, the library or the binding.
    static std::string gpioState()
    {
        const auto controller = Archive::get<Controller>(0);
        const auto library = InteractionPropertyLibrary::current();
        std::string text;
        for (int index = 0; index < 2; ++index) {
            const GpioInputConfig& input = controller->gpioInputConfig(index);
            text += std::to_string(input.type) + "/" + std::to_string(input.lowThreshold) + "/" +
                    std::to_string(input.highThreshold) + " ";
            // The analog property is looked up first, so "+-" stands for an analog input and "-+"
            // for a switching one.
            for (const QUuid& property : {analogInputPropertyId, digitalInputPropertyId})
                text += library->contains(InteractionPropertyLibrary::Sources,
                                          InteractionPropertyKey(property, 19, 0, uint32_t(index)))
                            ? "+"
                            : "-";
            text += " ";
        }
        const auto binding = Archive::get<InteractionBinding>(0);
        return text + (binding->sourceKey().isNull() ? "unbound" : "bound");
    }

    // Keeps the stored order and ends each address with a semicolon, so a change of order shows up
    // too.
    static std::string addresses()
    {
        std::string text;
        for (const QString& address : Archive::get<DirectConnectAddresses>(DirectConnectAddresses::OBJECT_ID)->addresses)
            text += address.toStdString() + ";";
        return text;
    }

    // Usable only while the undo stack is empty, since it expects a count of 0 after the push. The
    // state function is run before and after, so a command that changes something and then reports
    // failure is caught as well.
    void expectRefused(StackableCommand* command, const std::function<std::string()>& state)
    {
        const std::string before = state();
        EXPECT_FALSE(undo.push(command));
        EXPECT_EQ(stack().count(), 0);
        EXPECT_EQ(state(), before);
    }

    appengine_test::ScratchUserFolders folders;
    std::unique_ptr<helper_context_test::EditingContextFixture> context;
};

// The second step gives input 0 an analog property, yet the binding stays unbound: its source
// named input 1, and a cleared end is not attached to another input.
TEST_F(ControllerSettingsCommandsTest, GpioInputsMoveTheirPropertiesAndClearLostBindingEnds)
{
    // Confirms the starting point, so that a failure further down can be put down to the commands.
    ASSERT_EQ(gpioState(), "2/0/50 -+ 0/0/50 +- bound");
    // Input 1 becomes a switching input: its analog property goes, and with it the
    // binding's source.
    const GpioInputConfig input0{GpioInputConfig::ContactClosure, 0, 50};
    pushAndCompareTwice(new ConfigureGpioInputPortsCommand(input0, {GpioInputConfig::Digital, 20, 240},
                                                           context->editing),
                        gpioState, [] { EXPECT_EQ(gpioState(), "2/0/50 -+ 1/20/240 -+ unbound"); });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Configure Controller Input Ports"));
    // Input 0 becomes analog, thresholds alone change on input 1.
    pushAndCompareTwice(new ConfigureGpioInputPortsCommand({GpioInputConfig::Analog, 10, 100},
                                                           {GpioInputConfig::Digital, 30, 200},
                                                           context->editing),
                        gpioState, [] { EXPECT_EQ(gpioState(), "0/10/100 +- 1/30/200 -+ unbound"); });
}

TEST_F(ControllerSettingsCommandsTest, GpioConfigurationsOutOfRangeOrUnchangedAreRefused)
{
    // These two repeat what SetUp stored; pushing both together is the unchanged case.
    const GpioInputConfig stored0{GpioInputConfig::ContactClosure, 0, 50};
    const GpioInputConfig stored1{GpioInputConfig::Analog, 0, 50};
    expectRefused(new ConfigureGpioInputPortsCommand(stored0, stored1, context->editing), gpioState);
    // Types 0, 1 and 2 occur in the stored and accepted configurations; 3 lies just beyond them.
    expectRefused(new ConfigureGpioInputPortsCommand({3, 0, 50}, stored1, context->editing), gpioState);
    // One above the limit: the test before this one has a digital input accepted with a high
    // threshold of 240.
    expectRefused(new ConfigureGpioInputPortsCommand(stored0, {GpioInputConfig::Digital, 0, 241},
                                                     context->editing),
                  gpioState);
}

TEST_F(ControllerSettingsCommandsTest, DirectConnectAddresses)
{
    // The new address lands between the two stored ones instead of at the end, which agrees with
    // text order: "10", "192", "ctrl".
    pushAndCompareTwice(new AddDirectConnectAddressCommand(QStringLiteral("192.168.1.20:7000")), addresses,
                        [] { EXPECT_EQ(addresses(), "10.0.0.2;192.168.1.20:7000;ctrl.example.test:8080;"); });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Add Direct Connect Address"));
    pushAndCompareTwice(new RemoveDirectConnectAddressCommand(QStringLiteral("10.0.0.2")), addresses,
                        [] { EXPECT_EQ(addresses(), "192.168.1.20:7000;ctrl.example.test:8080;"); });
    EXPECT_EQ(stack().command(1)->text(), QStringLiteral("Remove Direct Connect Address"));

    // A helper gathers several under one entry.
    auto* parent = new StackableCommand(QStringLiteral("Edit addresses"));
    // Passing the parent to the constructor is what attaches the command, so the returned pointer
    // is not kept.
    new AddDirectConnectAddressCommand(QStringLiteral("host.example.test"), parent);
    new RemoveDirectConnectAddressCommand(QStringLiteral("ctrl.example.test:8080"), parent);
    ASSERT_EQ(parent->childCount(), 2);
    // The parent was never pushed, so no undo stack took it over and the test has to delete it.
    delete parent;
}

TEST_F(ControllerSettingsCommandsTest, DirectConnectAddressesRefused)
{
    // The first entry is a duplicate of a stored address. The rest are malformed: a host without a
    // dot, a leading hyphen, port 0, a port above 65535, a colon without a port, a space, and an
    // empty string.
    for (const char* address : {"10.0.0.2", "host", "-bad.example.test", "10.0.0.3:0",
                                "10.0.0.3:70000", "10.0.0.3:", "a b.test", ""})
        expectRefused(new AddDirectConnectAddressCommand(QString::fromLatin1(address)), addresses);
    // Removing an address that is not in the list is refused rather than accepted as a change
    // without effect.
    expectRefused(new RemoveDirectConnectAddressCommand(QStringLiteral("10.0.0.9")), addresses);
}

TEST_F(ControllerSettingsCommandsTest, SuggestionIgnoredFlag)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    inContext([&] {
        auto* state = new OnboardingState();
        // Flags just the first suggestion, so the summary starts as "10 done 0" and both
        // directions of the command have something to change.
        state->setSuggestionIgnored(first, true);
        addNewObject(OnboardingState::OBJECT_ID, state);
    });
    // Writes the flags as digits, the first suggestion before the second. The done flag is
    // included to show that ignoring a suggestion does not also mark it as done.
    const auto ignored = [&] {
        const auto state = Archive::get<OnboardingState>(OnboardingState::OBJECT_ID);
        return std::to_string(state->isSuggestionIgnored(first)) + std::to_string(state->isSuggestionIgnored(second)) +
               " done " + std::to_string(state->isSuggestionDone(second));
    };
    pushAndCompareTwice(new SetSuggestionIgnoredCommand(second, true, context->editing), ignored,
                        [&] { EXPECT_EQ(ignored(), "11 done 0"); });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Set Suggestion Ignored"));
    pushAndCompareTwice(new SetSuggestionIgnoredCommand(first, false, context->editing), ignored,
                        [&] { EXPECT_EQ(ignored(), "01 done 0"); });
    // The stack already holds entries here, so the count is compared with its earlier value
    // instead of using expectRefused, which wants 0. The second suggestion is already ignored, so
    // the command would change nothing.
    const int entries = stack().count();
    EXPECT_FALSE(undo.push(new SetSuggestionIgnoredCommand(second, true, context->editing)));
    EXPECT_EQ(stack().count(), entries);
}

} // namespace
} // namespace controller_settings_commands_test
