#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <QUndoCommand>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "ru_dev/commands/integration_settings_commands.h"
#include "stream_test_io.h"

namespace integration_settings_commands_test {
namespace {

using korvel::test::binaryBytes;

// The project's controller (a networked model, VLAN tag 5) and the MQTT, DALI and
// Ethernet output integration settings, each with a few values set.
class IntegrationSettingsCommandsTest : public command_test::CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        inContext([] {
            auto* controller = new Controller();
            controller->setKind(Controller::Hvs);
            controller->setSerialNumber(QStringLiteral("HV-1"));
            controller->setVlanTag(5);
            addNewObject(0, controller);
            auto* mqtt = new MqttIntegrationSettings();
            mqtt->brokerAddress = QStringLiteral("broker.example.test");
            mqtt->username = QStringLiteral("lights");
            mqtt->topicRoot = QStringLiteral("site");
            addNewObject(MqttIntegrationSettings::OBJECT_ID, mqtt);
            auto* dali = new DaliIntegrationSettings();
            dali->setIntensityMasterTarget(3, 1, 40);
            dali->setSceneRecallTarget(3, 2, DaliIntegrationSettings::SPACE_TARGET, 41);
            addNewObject(DaliIntegrationSettings::OBJECT_ID, dali);
            auto* ethernet = new EthernetOutputIntegrationSettings();
            ethernet->setMessage(7, "seven");
            ethernet->setMessage(8, "eight");
            addNewObject(EthernetOutputIntegrationSettings::OBJECT_ID, ethernet);
        });
    }

    template <class T>
    static std::string bytesOf(Archive::ObjectId id)
    {
        const auto object = Archive::get<T>(id);
        return object ? binaryBytes([&](OutStream& out) { object->write(out); }).toHex().toStdString() : "none";
    }

    // The stored form of every object the commands may touch.
    static std::string state()
    {
        return bytesOf<Controller>(0) + "|" + bytesOf<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID) +
               "|" + bytesOf<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID) + "|" +
               bytesOf<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID);
    }

    static MqttIntegrationSettings mqtt()
    {
        return *Archive::get<MqttIntegrationSettings>(MqttIntegrationSettings::OBJECT_ID);
    }
    static uint16_t vlanTag() { return Archive::get<Controller>(0)->vlanTag(); }
    static const DaliIntegrationSettings& dali()
    {
        static Archive::ConstObjectPtr<DaliIntegrationSettings> held;
        held = Archive::get<DaliIntegrationSettings>(DaliIntegrationSettings::OBJECT_ID);
        return *held;
    }
    static QByteArray message(uint32_t sceneId)
    {
        return Archive::get<EthernetOutputIntegrationSettings>(EthernetOutputIntegrationSettings::OBJECT_ID)
            ->message(sceneId);
    }

    // A refused command leaves no undo entry and changes nothing.
    void expectRefused(StackableCommand* command)
    {
        const std::string before = state();
        const int entries = stack().count();
        EXPECT_FALSE(undo.push(command));
        EXPECT_EQ(stack().count(), entries);
        EXPECT_EQ(state(), before);
    }
};

TEST_F(IntegrationSettingsCommandsTest, MqttChangesOnlyThePresentFields)
{
    MqttIntegrationValues port;
    port.brokerPort = 8883;
    pushAndCompareTwice(new ConfigureMqttIntegrationCommand(port), state, [] {
        EXPECT_EQ(mqtt().brokerPort, 8883);
        EXPECT_EQ(mqtt().brokerAddress, QStringLiteral("broker.example.test"));
        EXPECT_EQ(mqtt().username, QStringLiteral("lights"));
    });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Configure MQTT Integration"));

    // All seven fields, as the editor fills them; a text of the same length differs too.
    MqttIntegrationValues all{QStringLiteral("10.0.0.9"), 1884, true, false, QStringLiteral("Lights"),
                              QStringLiteral("secret"), QStringLiteral("")};
    pushAndCompareTwice(new ConfigureMqttIntegrationCommand(all), state, [] {
        const MqttIntegrationSettings stored = mqtt();
        EXPECT_EQ(stored.brokerAddress, QStringLiteral("10.0.0.9"));
        EXPECT_EQ(stored.brokerPort, 1884);
        EXPECT_TRUE(stored.useTls);
        EXPECT_FALSE(stored.validateCertificates);
        EXPECT_EQ(stored.username, QStringLiteral("Lights"));
        EXPECT_EQ(stored.password, QStringLiteral("secret"));
        EXPECT_TRUE(stored.topicRoot.isEmpty());
    });
}

TEST_F(IntegrationSettingsCommandsTest, MqttWithTheStoredValuesIsRefused)
{
    const MqttIntegrationSettings stored = mqtt();
    expectRefused(new ConfigureMqttIntegrationCommand({stored.brokerAddress, stored.brokerPort, stored.useTls,
                                                       stored.validateCertificates, stored.username, stored.password,
                                                       stored.topicRoot}));
    expectRefused(new ConfigureMqttIntegrationCommand({}));
}

TEST_F(IntegrationSettingsCommandsTest, VlanEditsMergeIntoOneEntry)
{
    auto* parent = new QUndoCommand(QStringLiteral("Network"));
    new SetControllerVlanTagCommand(12, parent);
    ASSERT_EQ(parent->childCount(), 1);
    delete parent;

    pushAndCompareTwice(new SetControllerVlanTagCommand(10, nullptr), state, [] { EXPECT_EQ(vlanTag(), 10); });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Set VLAN Tag"));
    const std::string before = [this] {
        stack().undo();
        const std::string s = state();
        stack().redo();
        return s;
    }();
    ASSERT_TRUE(undo.push(new SetControllerVlanTagCommand(20, nullptr)));
    ASSERT_TRUE(undo.push(new SetControllerVlanTagCommand(30, nullptr)));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(vlanTag(), 30);
    const std::string done = state();
    stack().undo();
    EXPECT_EQ(vlanTag(), 5);
    EXPECT_EQ(state(), before);
    stack().redo();
    EXPECT_EQ(state(), done);

    expectRefused(new SetControllerVlanTagCommand(30, nullptr));
}

TEST_F(IntegrationSettingsCommandsTest, DaliIntensityMaster)
{
    // A channel of an interface that has no entry yet: undo takes the new entry away again.
    pushAndCompareTwice(new SetDaliIntegrationIntensityMasterCommand(4, 15, 50), state, [] {
        EXPECT_EQ(dali().intensityMasterTarget(4, 15), 50);
        EXPECT_EQ(dali().mappings.size(), 2u);
    });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Set DALI Integration Intensity Master"));
    pushAndCompareTwice(new SetDaliIntegrationIntensityMasterCommand(3, 1, DaliIntegrationSettings::NONE), state,
                        [] {
                            EXPECT_EQ(dali().intensityMasterTarget(3, 1), DaliIntegrationSettings::NONE);
                            EXPECT_EQ(dali().sceneRecallTarget(3, 2).second, 41);
                        });

    expectRefused(new SetDaliIntegrationIntensityMasterCommand(3, 1, DaliIntegrationSettings::NONE));
    // Unset on an interface without an entry is no change; channel 16 does not exist.
    expectRefused(new SetDaliIntegrationIntensityMasterCommand(9, 0, DaliIntegrationSettings::NONE));
    expectRefused(new SetDaliIntegrationIntensityMasterCommand(3, 16, 40));
}

TEST_F(IntegrationSettingsCommandsTest, DaliSceneRecall)
{
    // Either value differing is a change.
    pushAndCompareTwice(
        new SetDaliIntegrationSceneRecallCommand(3, 2, DaliIntegrationSettings::TAG_SET_TARGET, 41), state,
        [] { EXPECT_EQ(dali().sceneRecallTarget(3, 2).first, DaliIntegrationSettings::TAG_SET_TARGET); });
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Set DALI Integration Scene Recall Target"));
    pushAndCompareTwice(new SetDaliIntegrationSceneRecallCommand(3, 2, DaliIntegrationSettings::TAG_SET_TARGET, 42),
                        state, [] { EXPECT_EQ(dali().sceneRecallTarget(3, 2).second, 42); });
    pushAndCompareTwice(new SetDaliIntegrationSceneRecallCommand(5, 0, DaliIntegrationSettings::SPACE_TARGET, 1), state,
                        [] { EXPECT_TRUE(dali().mappings.count(5)); });

    expectRefused(new SetDaliIntegrationSceneRecallCommand(3, 2, DaliIntegrationSettings::TAG_SET_TARGET, 42));
    expectRefused(new SetDaliIntegrationSceneRecallCommand(3, 99, DaliIntegrationSettings::SPACE_TARGET, 1));
}

TEST_F(IntegrationSettingsCommandsTest, EthernetOutputMessageRestoresTheMessageBefore)
{
    // Replace, remove (empty bytes) and add: each undo puts back exactly the list before,
    // the order of the entries included.
    pushAndCompareTwice(new SetEthernetOutputIntegrationMessageCommand(7, "SEVEN"), state,
                        [] { EXPECT_EQ(message(7), QByteArray("SEVEN")); });
    EXPECT_TRUE(stack().command(0)->text().isEmpty());
    pushAndCompareTwice(new SetEthernetOutputIntegrationMessageCommand(7, QByteArray()), state,
                        [] { EXPECT_TRUE(message(7).isEmpty()); });
    pushAndCompareTwice(new SetEthernetOutputIntegrationMessageCommand(9, QByteArray("\x00\xff", 2)), state,
                        [] { EXPECT_EQ(message(9), QByteArray("\x00\xff", 2)); });

    expectRefused(new SetEthernetOutputIntegrationMessageCommand(8, "eight"));
    expectRefused(new SetEthernetOutputIntegrationMessageCommand(10, QByteArray()));
}

TEST_F(IntegrationSettingsCommandsTest, MissingObjectsRefuse)
{
    inContext([] {
        for (const auto& [array, id] : {std::pair(Archive::arrayOf<MqttIntegrationSettings>(),
                                                  MqttIntegrationSettings::OBJECT_ID),
                                        std::pair(Archive::arrayOf<Controller>(), Archive::ObjectId(0))})
            Archive::remove(array, Archive::get(array, id));
    });
    MqttIntegrationValues port;
    port.brokerPort = 1;
    expectRefused(new ConfigureMqttIntegrationCommand(port));
    expectRefused(new SetControllerVlanTagCommand(3, nullptr));
}

} // namespace
} // namespace integration_settings_commands_test
