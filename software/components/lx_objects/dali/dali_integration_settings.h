#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// The DALI integration: the 16 DALI input channels of each interface, each of which can
// master the intensity of a space and recall the scenes of a space or a tag set.
class DaliIntegrationSettings
    : public Archive::PersistentClass<DaliIntegrationSettings, 750, "DaliIntegrationSettings", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 23;
    static constexpr std::size_t CHANNEL_COUNT = 16;
    static constexpr int32_t NONE = -1;
    // The ArrayIds that name a scene-recall target's kind.
    static constexpr int32_t SPACE_TARGET = 45;
    static constexpr int32_t TAG_SET_TARGET = 46;

    struct ChannelMapping : Archive::PersistentValue<751, "DaliIntegrationSettings">
    {
        // The three values as unsigned 32-bit values; framed by the caller.
        void read(InStream& in);
        void write(OutStream& out) const;

        bool hasSceneRecallTarget() const { return sceneRecallKind != NONE && sceneRecallId != NONE; }

        bool operator==(const ChannelMapping&) const = default;

        int32_t intensityMasterSpace = NONE; // Space ObjectId (array 45)
        int32_t sceneRecallKind = NONE;      // SPACE_TARGET or TAG_SET_TARGET
        int32_t sceneRecallId = NONE;
    };

    using Channels = std::array<ChannelMapping, CHANNEL_COUNT>;

    DaliIntegrationSettings() = default;

    // The flag, then the mappings by interface, each an array of the 16 channels. An
    // entry of more than 16 channels lies outside the format and refuses the stream.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Channels of 16 or more are ignored by the setters and read as unset.
    void setIntensityMasterTarget(uint32_t interfaceId, uint32_t channel, int32_t spaceId);
    void setSceneRecallTarget(uint32_t interfaceId, uint32_t channel, int32_t kind, int32_t id);
    int32_t intensityMasterTarget(uint32_t interfaceId, uint32_t channel) const;
    std::pair<int32_t, int32_t> sceneRecallTarget(uint32_t interfaceId, uint32_t channel) const;

    // Channels with an intensity-master space plus channels with a scene-recall target.
    int mappingCount() const;

    // When a DALI interface is deleted; the number of entries erased (0 or 1).
    std::size_t removeInterface(uint32_t interfaceId);
    // When a space is deleted: its intensity masters and its scene recalls are unset.
    void removeSpaceTarget(int32_t spaceId);
    // When a tag set is deleted: its scene recalls are unset.
    void removeTagSetTarget(int32_t tagSetId);

    bool enabled = false;
    // By DaliInterface ObjectId (array 12).
    std::map<uint32_t, Channels> mappings;

private:
    // The channel for writing, creating the interface's entry when needed; null for a
    // channel out of range.
    ChannelMapping* editableChannel(uint32_t interfaceId, uint32_t channel);
    const ChannelMapping* findChannel(uint32_t interfaceId, uint32_t channel) const;
};
