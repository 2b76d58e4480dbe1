#pragma once

#include <cstdint>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// A plain UDP command interface to the project, with optional feedback.
class SimpleEthernetApiSettings
    : public Archive::PersistentClass<SimpleEthernetApiSettings, 553, "SimpleEthernetApiSettings", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 19;
    static constexpr uint16_t DEFAULT_PORT = 1025;

    SimpleEthernetApiSettings() = default;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    bool enabled = false;
    uint16_t listenPort = DEFAULT_PORT;
    bool sendFeedback = false;
    // IPv4, most significant byte first in dotted notation.
    uint32_t feedbackAddress = 0;
    uint16_t feedbackPort = DEFAULT_PORT;
};
