#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "interactions/interaction_value.h"
#include "playback/group_fader.h"
#include "playback/interaction_registry.h"

class ScheduleEngine;
class TagEngine;

// The interaction endpoints that the engine's parts create: Suppress Schedule (the
// schedule engine), the Active Scene and Intensity Master of a space (the space engine),
// the Active Tag of a tag set and the Emergency of an emergency tag set (the tag engine).
// Every endpoint is keyed by its property and the object that offers it; an emergency tag
// set offers its own Emergency, so each one is reachable by bindings.

// Reports the schedule being switched off (true) or on (false).
class SuppressScheduleSource : public CachedValueInteractionSource<bool>
{
public:
    SuppressScheduleSource();

protected:
    void eventText(bool suppressed, QStringList& explanation) const override;
    InteractionValue makeValue(bool suppressed) const override { return InteractionValue::onOff(suppressed); }
};

// Switches the schedule off (true) or on (false).
class SuppressScheduleSink : public InteractionSink
{
public:
    explicit SuppressScheduleSink(ScheduleEngine& engine);
    InteractionValue currentValue(QStringList& explanation) override;
    void apply(const InteractionValue& value, QStringList& explanation) override;

private:
    ScheduleEngine& m_engine;
};

class ActiveSceneSource : public CachedValueInteractionSource<uint32_t>
{
public:
    explicit ActiveSceneSource(int32_t spaceId);

protected:
    void eventText(uint32_t sceneId, QStringList& explanation) const override;
    InteractionValue makeValue(uint32_t sceneId) const override;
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
    InteractionValue makeValue(uint32_t tagId) const override;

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
