#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "playback/group_fader.h"
#include "playback/interaction_registry.h"

class TagEngine;

// The interaction endpoints that the space and tag engines create for their spaces and
// tag sets: the Active Scene and Intensity Master of a space, the Active Tag of a tag set
// and the Emergency of an emergency tag set.

// A source that reports a value pushed to it: a new value marks it changed unless it
// equals the one cached.
template <class T>
class CachedValueInteractionSource : public InteractionSource
{
public:
    using InteractionSource::InteractionSource;

    void setValue(T value)
    {
        if (m_value && *m_value == value)
            return;
        m_value = value;
        m_changed = true;
    }
    bool hasChanged() const override { return m_changed; }
    InteractionValue takeValue(QStringList& explanation) override
    {
        m_changed = false;
        const T value = m_value.value_or(T());
        eventText(value, explanation);
        return makeValue(value);
    }
    const std::optional<T>& cachedValue() const { return m_value; }

protected:
    virtual void eventText(T value, QStringList& explanation) const = 0;
    virtual InteractionValue makeValue(T value) const = 0;

private:
    std::optional<T> m_value;
    bool m_changed = false;
};

class ActiveSceneSource : public CachedValueInteractionSource<uint32_t>
{
public:
    explicit ActiveSceneSource(int32_t spaceId);

protected:
    void eventText(uint32_t sceneId, QStringList& explanation) const override;
    InteractionValue makeValue(uint32_t sceneId) const override { return InteractionValue::objectId(sceneId); }
};

class ActiveSceneSink : public InteractionSink
{
public:
    explicit ActiveSceneSink(int32_t spaceId);
    InteractionValue currentValue(QStringList& explanation) override;
    // Starts a scene of its own space with the scene's own fade.
    void apply(const InteractionValue& value, QStringList& explanation) override;

private:
    int32_t m_space;
};

class SpaceIntensityMasterSource : public InteractionSource
{
public:
    explicit SpaceIntensityMasterSource(int32_t spaceId);
    void markChanged() { m_changed = true; }
    bool hasChanged() const override { return m_changed; }
    InteractionValue takeValue(QStringList& explanation) override;

private:
    int32_t m_space;
    GroupFaderKey m_master;
    bool m_changed = false;
};

class SpaceIntensityMasterSink : public InteractionSink
{
public:
    explicit SpaceIntensityMasterSink(int32_t spaceId);
    InteractionValue currentValue(QStringList& explanation) override;
    void apply(const InteractionValue& value, QStringList& explanation) override;

private:
    int32_t m_space;
    GroupFaderKey m_master;
};

class ActiveTagSource : public CachedValueInteractionSource<uint32_t>
{
public:
    explicit ActiveTagSource(int32_t tagSetId);

protected:
    void eventText(uint32_t tagId, QStringList& explanation) const override;
    InteractionValue makeValue(uint32_t tagId) const override { return InteractionValue::objectId(tagId); }

private:
    int32_t m_tagSet;
};

class ActiveTagSink : public InteractionSink
{
public:
    ActiveTagSink(int32_t tagSetId, TagEngine& tags);
    InteractionValue currentValue(QStringList& explanation) override;
    void apply(const InteractionValue& value, QStringList& explanation) override;

private:
    int32_t m_tagSet;
    TagEngine& m_tags;
};

// The normal and emergency tags of an emergency tag set: its first and second tag when
// it holds exactly two, otherwise none.
struct EmergencyTags
{
    explicit EmergencyTags(int32_t tagSetId);
    uint32_t normal = 0xFFFFFFFFu;
    uint32_t emergency = 0xFFFFFFFFu;
};

class EmergencySource : public CachedValueInteractionSource<uint32_t>
{
public:
    explicit EmergencySource(int32_t tagSetId);

protected:
    void eventText(uint32_t tagId, QStringList& explanation) const override;
    InteractionValue makeValue(uint32_t tagId) const override;

private:
    EmergencyTags m_tags;
};

class EmergencySink : public InteractionSink
{
public:
    EmergencySink(int32_t tagSetId, TagEngine& tags);
    void apply(const InteractionValue& value, QStringList& explanation) override;

private:
    EmergencyTags m_emergencyTags;
    TagEngine& m_tags;
};

// The four endpoints of one space, registered with the registry while they live.
class SpaceInteractionEndpoints
{
public:
    SpaceInteractionEndpoints(InteractionRegistry& registry, int32_t spaceId);
    ~SpaceInteractionEndpoints();
    SpaceInteractionEndpoints(const SpaceInteractionEndpoints&) = delete;
    SpaceInteractionEndpoints& operator=(const SpaceInteractionEndpoints&) = delete;

    InteractionRegistry& registry;
    std::shared_ptr<ActiveSceneSource> activeSceneSource;
    std::shared_ptr<ActiveSceneSink> activeSceneSink;
    std::shared_ptr<SpaceIntensityMasterSource> masterSource;
    std::shared_ptr<SpaceIntensityMasterSink> masterSink;
};
