#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include "output/rdm_device_id.h"

namespace Rdm {

// What a discovered RDM device reports about itself.
struct DeviceInfo
{
    static constexpr uint16_t FLAG_PROXY = 0x1;
    static constexpr uint16_t FLAG_HAS_SUB_DEVICES = 0x2;
    static constexpr uint16_t FLAG_PROXIED = 0x8;

    DeviceId id;
    uint16_t deviceModelId = 0;
    uint32_t softwareVersionId = 0;
    uint8_t currentPersonality = 0;
    uint8_t personalityCount = 0;
    uint16_t dmxFootprint = 0;
    uint16_t dmxStartAddress = 0; // 1-based
    uint16_t deviceFlags = 0;

    bool operator==(const DeviceInfo&) const = default;
};

// The device model and software that descriptions belong to.
struct DeviceVariant
{
    DeviceVariant() = default;
    DeviceVariant(uint16_t manufacturer, uint16_t deviceModelId, uint32_t softwareVersionId)
        : manufacturer(manufacturer), deviceModelId(deviceModelId), softwareVersionId(softwareVersionId)
    {
    }
    explicit DeviceVariant(const DeviceInfo& info)
        : DeviceVariant(info.id.manufacturer, info.deviceModelId, info.softwareVersionId)
    {
    }

    uint16_t manufacturer = 0;
    uint16_t deviceModelId = 0;
    uint32_t softwareVersionId = 0;

    bool operator==(const DeviceVariant&) const = default;
    auto operator<=>(const DeviceVariant&) const = default;
};

// Names one description text of a variant: the model description (parameter 128) or a
// personality's description (parameter 225 with its personality).
struct DescriptionKey
{
    static constexpr uint16_t MODEL_DESCRIPTION = 128;
    static constexpr uint16_t PERSONALITY_DESCRIPTION = 225;

    DescriptionKey() = default;
    DescriptionKey(const DeviceVariant& variant, uint16_t parameterId, std::optional<uint8_t> personality = std::nullopt)
        : variant(variant), parameterId(parameterId), personality(personality)
    {
    }

    DeviceVariant variant;
    uint16_t parameterId = 0;
    std::optional<uint8_t> personality;

    bool operator==(const DescriptionKey&) const = default;
    // Variant, parameter id, then personality, where an absent personality comes first.
    bool operator<(const DescriptionKey& other) const
    {
        if (auto order = variant <=> other.variant; order != 0)
            return order < 0;
        if (parameterId != other.parameterId)
            return parameterId < other.parameterId;
        return personality < other.personality; // std::nullopt orders before any value
    }
};

} // namespace Rdm
