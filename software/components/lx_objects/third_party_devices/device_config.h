#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

namespace ThirdPartyDevices {

// Lists of a configuration never hold more entries than a count byte can say.
inline constexpr std::size_t MAX_LIST_SIZE = 255;

// One pixel output of an Advatek controller.
struct AdvatekOutput
{
    QString label;
    uint16_t outputWordA = 0xFFFF;
    uint16_t outputWordB = 0;
    uint16_t outputWordC = 0;
    uint16_t outputWordD = 0;
    uint16_t outputWordE = 1;
    uint16_t outputWordF = 1;
    std::vector<uint8_t> channelOrder{0, 1, 2};
    float outputScale = 1.0f;
    bool outputFlag = false;

    bool operator==(const AdvatekOutput&) const = default;
};

// The settings every configuration kind shares; framed on its own in the stream.
struct CommonSettings : Archive::PersistentValue<757, "ThirdPartyDevices">
{
    bool enabled = false;
    QString name;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const CommonSettings&) const = default;
};

// The configuration the project keeps for an Advatek PixLite controller. read and write
// handle the Advatek part; the common part (enabled, name) is streamed by DeviceConfig.
struct AdvatekConfig : Archive::PersistentValue<755, "Advatek">
{
    bool enabled = false;
    QString name;
    uint16_t deviceWord = 0xFFFF;
    uint8_t deviceByte = 0;
    QString pixelType = QStringLiteral("WS2812B");
    uint8_t pixelByteA = 0;
    uint16_t pixelWord = 1500;
    uint8_t pixelByteB = 0;
    bool pixelFlagA = false;
    bool pixelFlagB = false;
    // At most MAX_LIST_SIZE; the writer stores no more.
    std::vector<AdvatekOutput> outputs;
    uint8_t globalByteA = 0;
    uint8_t globalByteB = 0;
    uint16_t globalWord = 0;
    uint8_t globalByteC = 0;
    uint8_t globalByteD = 0;
    std::vector<uint8_t> channelOrder{0, 1, 2};
    bool globalFlag = false;

    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const AdvatekConfig&) const = default;
};

// Either no configuration (index 0) or an Advatek configuration (index 1). Setting or
// reading another alternative destroys the one held before.
class DeviceConfig : public Archive::PersistentValue<754, "ThirdPartyDevices">
{
public:
    using Value = std::variant<std::monostate, AdvatekConfig>;

    static constexpr uint8_t NO_CONFIG_INDEX = 0;
    static constexpr uint8_t ADVATEK_INDEX = 1;

    DeviceConfig() = default;

    uint8_t index() const { return uint8_t(m_value.index()); }
    const Value& value() const { return m_value; }
    const AdvatekConfig* advatek() const { return std::get_if<AdvatekConfig>(&m_value); }
    AdvatekConfig* advatek() { return std::get_if<AdvatekConfig>(&m_value); }
    // Replaces whatever was held by a default Advatek configuration.
    AdvatekConfig& emplaceAdvatek() { return m_value.emplace<AdvatekConfig>(); }
    void clear() { m_value.emplace<std::monostate>(); }

    // Unframed; the owner frames it. Raises std::runtime_error for an index the stream
    // cannot hold, leaving the configuration as it was.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const DeviceConfig& other) const { return m_value == other.m_value; }

private:
    Value m_value;
};

} // namespace ThirdPartyDevices
