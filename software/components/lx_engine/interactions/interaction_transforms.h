#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "interactions/interaction_transform.h"
#include "interactions/interaction_transform_definition.h"

// The fourteen run-time transforms, one per transform definition class. Each copies its
// definition's parameters at construction and never changes them; only the random
// generator of an advance transform moves. All run on the playback thread.

class FlipBoolTransform : public InteractionTransform
{
public:
    using Definition = FlipBoolTransformDefinition;
    FlipBoolTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    bool m_triggerValue = true;
    bool m_filter = true;
};

class FractionPairTransform : public InteractionTransform
{
public:
    using Definition = FractionPairTransformDefinition;
    FractionPairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    double m_offLevel;
    double m_onLevel;
};

class FractionRaiseLowerTransform : public InteractionTransform
{
public:
    using Definition = FractionRaiseLowerTransformDefinition;
    FractionRaiseLowerTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    double m_step;
};

class FractionThresholdTransform : public InteractionTransform
{
public:
    using Definition = FractionThresholdTransformDefinition;
    FractionThresholdTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    double m_threshold;
    bool m_onAbove;
};

// Steps through, or picks at random among, a list of scene or tag ids settled at
// construction. Sequential keeps no position: it starts from the sink's current value.
class AdvanceTransformBase : public InteractionTransform
{
public:
    enum Mode : uint8_t { Sequential = 0, Random = 1 };

    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;
    const std::vector<uint32_t>& ids() const { return m_ids; }
    bool hasGenerator() const { return m_random.has_value(); }

protected:
    AdvanceTransformBase(std::vector<uint32_t> ids, uint8_t mode, bool tags, std::shared_ptr<InteractionSink> sink);

private:
    struct Generator
    {
        std::mt19937 engine;
        std::uniform_int_distribution<size_t> anyIndex;
        std::uniform_int_distribution<size_t> otherIndex;
    };

    std::vector<uint32_t> m_ids;
    uint8_t m_mode;
    bool m_tags;
    std::optional<Generator> m_random;
};

class SceneAdvanceTransform : public AdvanceTransformBase
{
public:
    using Definition = SceneAdvanceTransformDefinition;
    // Contents 0 and 1 take the scenes of the wrapped sink's space, ordered by user number.
    SceneAdvanceTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    static std::vector<uint32_t> scenesOfSpace(int32_t spaceId, bool withoutOffScenes);
};

class TagAdvanceTransform : public AdvanceTransformBase
{
public:
    using Definition = TagAdvanceTransformDefinition;
    // Content 0 takes the tags of the wrapped sink's tag set, in the set's order (none when
    // that tag set does not exist).
    TagAdvanceTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

// Tests an incoming scene or tag id against the configured one.
class EqualityTransformBase : public InteractionTransform
{
public:
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

protected:
    EqualityTransformBase(uint32_t id, bool tags, std::shared_ptr<InteractionSink> sink);

private:
    uint32_t m_id;
    bool m_tags;
};

class SceneEqualityTransform : public EqualityTransformBase
{
public:
    using Definition = SceneEqualityTransformDefinition;
    SceneEqualityTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

class TagEqualityTransform : public EqualityTransformBase
{
public:
    using Definition = TagEqualityTransformDefinition;
    TagEqualityTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

// Maps a number n to the id at index n of a list (0xFFFFFFFF: unassigned).
class LookupTransformBase : public InteractionTransform
{
public:
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

protected:
    LookupTransformBase(std::vector<uint32_t> ids, bool tags, std::shared_ptr<InteractionSink> sink);

private:
    std::vector<uint32_t> m_ids;
    bool m_tags;
};

class SceneLookupTransform : public LookupTransformBase
{
public:
    using Definition = SceneLookupTransformDefinition;
    SceneLookupTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

class TagLookupTransform : public LookupTransformBase
{
public:
    using Definition = TagLookupTransformDefinition;
    TagLookupTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

class SceneNumberTransform : public InteractionTransform
{
public:
    using Definition = SceneNumberTransformDefinition;
    SceneNumberTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    std::map<uint32_t, int32_t> m_numbers;
};

class TagFractionTransform : public InteractionTransform
{
public:
    using Definition = TagFractionTransformDefinition;
    TagFractionTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

private:
    std::map<uint32_t, double> m_levels;
};

// Turns an on/off into one of two ids; an unset id gives none. Scenes and tags alike.
class PairTransformBase : public InteractionTransform
{
public:
    InteractionValue transform(const InteractionValue& input, QStringList& explanation) override;

protected:
    PairTransformBase(uint32_t offId, uint32_t onId, std::shared_ptr<InteractionSink> sink);

private:
    uint32_t m_offId;
    uint32_t m_onId;
};

class ScenePairTransform : public PairTransformBase
{
public:
    using Definition = ScenePairTransformDefinition;
    ScenePairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};

class TagPairTransform : public PairTransformBase
{
public:
    using Definition = TagPairTransformDefinition;
    TagPairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink);
};
