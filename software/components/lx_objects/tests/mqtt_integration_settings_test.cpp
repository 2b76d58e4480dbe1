#include <gtest/gtest.h>

#include "integrations/mqtt_integration_settings.h"
#include "project_settings_test_support.h"

namespace mqtt_integration_settings_test {

TEST(MqttIntegrationSettings, NewObjectBytes)
{
    const MqttIntegrationSettings settings;
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.brokerPort, 1883);
    EXPECT_FALSE(settings.useTls);
    EXPECT_TRUE(settings.validateCertificates) << "a new integration checks the broker once TLS is on";
    // enabled, address, port 1883, TLS, validate, username, password, topic root.
    EXPECT_EQ(project_settings_test::bodyBytes(settings).toHex(),
              QByteArray("00" "ffffffff" "075b" "00" "01" "ffffffff" "ffffffff" "ffffffff"));
}

TEST(MqttIntegrationSettings, OlderStreamsLackTheCertificateOption)
{
    // Version 786: enabled, "b", port 8883, TLS on, then "u", "p", "t".
    const QByteArray old =
        QByteArray::fromHex("01" "00000002" "0062" "22b3" "01" "00000002" "0075" "00000002" "0070" "00000002" "0074");
    const auto read = project_settings_test::readBody<MqttIntegrationSettings>(old, 786);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.brokerAddress, QStringLiteral("b"));
    EXPECT_EQ(read.brokerPort, 8883);
    EXPECT_TRUE(read.useTls);
    EXPECT_FALSE(read.validateCertificates) << "projects from before the option connected without checking";
    EXPECT_EQ(read.username, QStringLiteral("u"));
    EXPECT_EQ(read.password, QStringLiteral("p"));
    EXPECT_EQ(read.topicRoot, QStringLiteral("t"));

    // Written again, the option's byte is there.
    QByteArray current = old;
    current.insert(1 + 4 + 2 + 2 + 1, '\0');
    EXPECT_EQ(project_settings_test::bodyBytes(read).toHex(), current.toHex());
    const auto again = project_settings_test::readBody<MqttIntegrationSettings>(current, 787);
    EXPECT_FALSE(again.validateCertificates);
    EXPECT_EQ(again.topicRoot, QStringLiteral("t"));
}

TEST(MqttIntegrationSettings, RoundTripsAndCopies)
{
    MqttIntegrationSettings settings;
    settings.enabled = true;
    settings.brokerAddress = QStringLiteral("broker.example");
    settings.brokerPort = 8883;
    settings.useTls = true;
    settings.validateCertificates = false;
    settings.username = QStringLiteral("lights");
    settings.password = QStringLiteral("pa<ss>&\"word\"");
    settings.topicRoot = QStringLiteral("site/lobby");

    const QByteArray bytes = project_settings_test::bodyBytes(settings);
    for (const MqttIntegrationSettings& copy :
         {project_settings_test::readBody<MqttIntegrationSettings>(bytes), project_settings_test::textCopy(settings)})
        EXPECT_EQ(project_settings_test::bodyBytes(copy), bytes);
    const std::unique_ptr<Archive::ObjectBase> clone(settings.clone());
    EXPECT_EQ(project_settings_test::bodyBytes(dynamic_cast<MqttIntegrationSettings&>(*clone)), bytes);
}

} // namespace mqtt_integration_settings_test
