/*
 * Keeps and streams, for each DALI interface, what its 16 input channels control. The setters go
 * through editableChannel, which creates an interface's entry on demand; the getters go through
 * findChannel, which doesn't, so a query never changes the map or what is streamed next. NONE (-1)
 * marks an unset value throughout. Deleting a space or tag set only unsets values and leaves the
 * entries standing, while removeInterface drops the entry itself.
 */
#include "dali/dali_integration_settings.h"

#include "stream/stream_containers.h"

void DaliIntegrationSettings::ChannelMapping::read(InStream& in)
{
    quint32 space = 0;
    quint32 kind = 0;
    quint32 id = 0;
    in >> space >> kind >> id;
    // An unset value travels as 4294967295, the unsigned image of -1, and this cast turns it back
    // into NONE.
    intensityMasterSpace = int32_t(space);
    sceneRecallKind = int32_t(kind);
    sceneRecallId = int32_t(id);
}

void DaliIntegrationSettings::ChannelMapping::write(OutStream& out) const
{
    out << quint32(intensityMasterSpace) << quint32(sceneRecallKind) << quint32(sceneRecallId);
}

void DaliIntegrationSettings::read(InStream& in)
{
    // The array reader starts every entry with unset channels and fills as many as the
    // stream holds, from channel 0.
    in >> enabled >> mappings;
}

void DaliIntegrationSettings::write(OutStream& out) const
{
    out << enabled << mappings;
}

DaliIntegrationSettings::ChannelMapping* DaliIntegrationSettings::editableChannel(uint32_t interfaceId,
                                                                                  uint32_t channel)
{
    // The range test must come before the map access: operator[] would otherwise add an entry for
    // a refused channel and then index past the array.
    if (channel >= CHANNEL_COUNT)
        return nullptr;
    // A new interface gets 16 unset channels here, so even storing NONE for an unknown interface
    // adds an entry.
    return &mappings[interfaceId][channel];
}

const DaliIntegrationSettings::ChannelMapping* DaliIntegrationSettings::findChannel(uint32_t interfaceId,
                                                                                    uint32_t channel) const
{
    if (channel >= CHANNEL_COUNT)
        return nullptr;
    const auto found = mappings.find(interfaceId);
    return found == mappings.end() ? nullptr : &found->second[channel];
}

void DaliIntegrationSettings::setIntensityMasterTarget(uint32_t interfaceId, uint32_t channel, int32_t spaceId)
{
    if (ChannelMapping* mapping = editableChannel(interfaceId, channel))
        mapping->intensityMasterSpace = spaceId;
}

void DaliIntegrationSettings::setSceneRecallTarget(uint32_t interfaceId, uint32_t channel, int32_t kind, int32_t id)
{
    if (ChannelMapping* mapping = editableChannel(interfaceId, channel)) {
        // Kind and id are stored unchecked; the pair counts as a target only when both differ from
        // NONE.
        mapping->sceneRecallKind = kind;
        mapping->sceneRecallId = id;
    }
}

int32_t DaliIntegrationSettings::intensityMasterTarget(uint32_t interfaceId, uint32_t channel) const
{
    const ChannelMapping* mapping = findChannel(interfaceId, channel);
    return mapping ? mapping->intensityMasterSpace : NONE;
}

std::pair<int32_t, int32_t> DaliIntegrationSettings::sceneRecallTarget(uint32_t interfaceId, uint32_t channel) const
{
    const ChannelMapping* mapping = findChannel(interfaceId, channel);
    return mapping ? std::pair(mapping->sceneRecallKind, mapping->sceneRecallId) : std::pair(NONE, NONE);
}

int DaliIntegrationSettings::mappingCount() const
{
    int count = 0;
    for (const auto& [interfaceId, channels] : mappings) {
        for (const ChannelMapping& mapping : channels) {
            // The two tests are independent: a channel with both an intensity master and a scene
            // recall adds 2.
            if (mapping.intensityMasterSpace != NONE)
                ++count;
            if (mapping.hasSceneRecallTarget())
                ++count;
        }
    }
    return count;
}

std::size_t DaliIntegrationSettings::removeInterface(uint32_t interfaceId)
{
    return mappings.erase(interfaceId);
}

void DaliIntegrationSettings::removeSpaceTarget(int32_t spaceId)
{
    for (auto& [interfaceId, channels] : mappings) {
        for (ChannelMapping& mapping : channels) {
            if (mapping.intensityMasterSpace == spaceId)
                mapping.intensityMasterSpace = NONE;
            // The id alone is ambiguous, since space 7 and tag set 7 differ only in their kind.
            // Both fields are reset together so that no half-set target remains.
            if (mapping.sceneRecallKind == SPACE_TARGET && mapping.sceneRecallId == spaceId)
                mapping.sceneRecallKind = mapping.sceneRecallId = NONE;
        }
    }
}

void DaliIntegrationSettings::removeTagSetTarget(int32_t tagSetId)
{
    for (auto& [interfaceId, channels] : mappings) {
        for (ChannelMapping& mapping : channels) {
            // Intensity masters refer only to spaces, so they are left alone here.
            if (mapping.sceneRecallKind == TAG_SET_TARGET && mapping.sceneRecallId == tagSetId)
                mapping.sceneRecallKind = mapping.sceneRecallId = NONE;
        }
    }
}
