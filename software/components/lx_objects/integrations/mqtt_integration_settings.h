#pragma once

#include <cstdint>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The connection of the project to an MQTT broker.
class MqttIntegrationSettings
    : public Archive::PersistentClass<MqttIntegrationSettings, 756, "MqttIntegrationSettings", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 24;
    static constexpr uint16_t DEFAULT_BROKER_PORT = 1883;

    MqttIntegrationSettings() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool enabled = false;
    QString brokerAddress;
    uint16_t brokerPort = DEFAULT_BROKER_PORT;
    bool useTls = false;
    // On for a new integration, so that switching TLS on never trusts an unchecked
    // broker by accident. Projects saved before the option existed connected without
    // checking and keep doing so until the user changes it.
    bool validateCertificates = true;
    QString username;
    // The project file holds it as plain text (its stream form has no other), so the
    // file needs the care of the password itself.
    QString password;
    QString topicRoot;
};
