#pragma once

#include <cstdint>

// How the editing operations name an integration when they switch from one to another:
// each is configured by one project singleton whose first field is its enabled flag, and
// at most one of them is enabled at a time.
enum class IntegrationKind : uint8_t
{
    SimpleEthernetApi = 1, // SimpleEthernetApiSettings
    Dali = 2,              // DaliIntegrationSettings
    Brevan = 3,            // BrevanConfigData
    Mqtt = 4,              // MqttIntegrationSettings
    EthernetOutput = 5,    // EthernetOutputIntegrationSettings
};
