#pragma once

#include <climits>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

// The type descriptor of one transform kind: fixed at compile time, one per definition
// class. Every definition reaches its class's descriptor (InteractionTransformDefinition::
// kind), whether it was made new, cloned or read from a project file, so the descriptor's
// address names the kind at run time.
struct InteractionTransformKind
{
    int32_t typeNumber;
    int inputType;  // an InteractionValueType
    int outputType; // an InteractionValueType
    const char* nameText;
    const char* descriptionText;
    const char* editTitleText;

    // Translated in the context "Interactions".
    QString name() const;
    QString description() const;
    // The title of the kind's editing page.
    QString editTitle() const;
};

// The descriptors of the 14 transform kinds, found by type number.
namespace InteractionTransformKinds {

// Null for a type number that names no transform kind.
const InteractionTransformKind* find(int32_t typeNumber);
// The descriptor of a definition class.
template <class Definition>
const InteractionTransformKind& of()
{
    return *find(Definition::TYPE_NUMBER);
}
// Empty for a type number that names no transform kind.
QString name(int32_t typeNumber);
QString description(int32_t typeNumber);
QString editTitle(int32_t typeNumber);

} // namespace InteractionTransformKinds

// The texts of the transform editors, translated in the context "Interactions".
namespace InteractionTransformTexts {

// Advance content: scenes 0 "All scenes in %1", 1 "All scenes in %1 except Off", 2
// "Custom"; tags 0 "All tags in %1", 1 "Custom"; %1 is the space or tag set. Empty for
// another value.
QString advanceContent(bool tags, uint8_t content, const QString& containerName);
// 0 "Sequential", 1 "Random"; empty for another value.
QString advanceMode(uint8_t mode);
// The question of the flip editor.
QString flipTriggerValue();
// "Above the threshold" or "Below the threshold".
QString thresholdSide(bool onAbove);
// A level or an id that leaves the output as it is.
QString noChange();

} // namespace InteractionTransformTexts

// How an interaction binding converts its input value into its output value. A
// definition is shared by the copies of a binding and never changed in place: an edit
// clones it (cloneDefinition), changes the clone and stores the clone in a copy of the
// binding. Streamed inside the binding under its type number.
class InteractionTransformDefinition : public Archive::ObjectBase
{
public:
    // The input and output value types of the kind (InteractionValueType).
    int inputType() const;
    int outputType() const;
    const InteractionTransformKind& kind() const;

    std::shared_ptr<InteractionTransformDefinition> cloneDefinition() const
    {
        return std::shared_ptr<InteractionTransformDefinition>(static_cast<InteractionTransformDefinition*>(clone()));
    }
};

// Flips the On/Off output on the chosen input value.
class FlipBoolTransformDefinition
    : public Archive::PersistentClass<FlipBoolTransformDefinition, 691, "FlipBoolTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const FlipBoolTransformDefinition& o) const { return triggerValue == o.triggerValue; }

    uint8_t triggerValue = 0;
};

// Toggles a level between two values as the input turns off and on.
class FractionPairTransformDefinition
    : public Archive::PersistentClass<FractionPairTransformDefinition, 524, "FractionPairTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    // "No change".
    static constexpr double NO_CHANGE = std::numeric_limits<double>::lowest();

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const FractionPairTransformDefinition& o) const
    {
        return offLevel == o.offLevel && onLevel == o.onLevel;
    }

    double offLevel = 0.0;
    double onLevel = 1.0;
};

// Raises (or, with a negative step, lowers) the current level on each input.
class FractionRaiseLowerTransformDefinition
    : public Archive::PersistentClass<FractionRaiseLowerTransformDefinition, 530, "FractionRaiseLowerTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const FractionRaiseLowerTransformDefinition& o) const { return step == o.step; }

    double step = 0.0;
};

// Tests a level against a threshold.
class FractionThresholdTransformDefinition
    : public Archive::PersistentClass<FractionThresholdTransformDefinition, 525, "FractionThresholdTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const FractionThresholdTransformDefinition& o) const
    {
        return threshold == o.threshold && onAbove == o.onAbove;
    }

    double threshold = 0.5;
    // True: "Above the threshold"; false: "Below the threshold".
    bool onAbove = true;
};

// Advances to the next scene (or, as TagAdvanceTransformDefinition, tag).
class SceneAdvanceTransformDefinition
    : public Archive::PersistentClass<SceneAdvanceTransformDefinition, 552, "SceneAdvanceTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    // Content of scenes: 0 all of the space, 1 all but Off, 2 the listed ids; of tags: 0
    // all of the tag set, 1 the listed ids. Mode: 0 sequential, 1 random.
    void setContent(uint8_t value) { content = value; }
    void setMode(uint8_t value) { mode = value; }

    bool referencesAny(const bitvector& objectIds) const;
    // Deletes the referenced ids from the list, keeping the order of the rest.
    void removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const SceneAdvanceTransformDefinition& o) const
    {
        return ids == o.ids && content == o.content && mode == o.mode;
    }

    std::vector<uint32_t> ids;
    uint8_t content = 0;
    uint8_t mode = 0;
};

class TagAdvanceTransformDefinition
    : public Archive::PersistentClass<TagAdvanceTransformDefinition, 551, "TagAdvanceTransformDefinition",
                                      Archive::NO_ARRAY, SceneAdvanceTransformDefinition>
{
};

// Tests whether the scene (or, as TagEqualityTransformDefinition, tag) is a match.
class SceneEqualityTransformDefinition
    : public Archive::PersistentClass<SceneEqualityTransformDefinition, 526, "SceneEqualityTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    bool referencesAny(const bitvector& objectIds) const;
    // Sets a referenced id to -1; tells whether it did.
    bool removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const SceneEqualityTransformDefinition& o) const { return id == o.id; }

    uint32_t id = 0xFFFFFFFFu;
};

class TagEqualityTransformDefinition
    : public Archive::PersistentClass<TagEqualityTransformDefinition, 528, "TagEqualityTransformDefinition",
                                      Archive::NO_ARRAY, SceneEqualityTransformDefinition>
{
};

// Maps number n to the scene (or, as TagLookupTransformDefinition, tag) of entry n; -1
// for none.
class SceneLookupTransformDefinition
    : public Archive::PersistentClass<SceneLookupTransformDefinition, 570, "SceneLookupTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    // Truncates the list, or extends it with -1 entries up to count.
    void resize(std::size_t count) { ids.resize(count, 0xFFFFFFFFu); }

    bool referencesAny(const bitvector& objectIds) const;
    // Deletes the referenced ids from the list, keeping the order of the rest.
    void removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const SceneLookupTransformDefinition& o) const { return ids == o.ids; }

    std::vector<uint32_t> ids;
};

class TagLookupTransformDefinition
    : public Archive::PersistentClass<TagLookupTransformDefinition, 622, "TagLookupTransformDefinition",
                                      Archive::NO_ARRAY, SceneLookupTransformDefinition>
{
};

// Assigns a number within low..high to each scene.
class SceneNumberTransformDefinition
    : public Archive::PersistentClass<SceneNumberTransformDefinition, 572, "SceneNumberTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    std::optional<int32_t> numberFor(uint32_t sceneId) const;
    // Only a number within low..high (inclusive) is assigned.
    void setNumber(uint32_t sceneId, int32_t number);
    // Nothing when high is below low or both are unchanged; otherwise stores them and
    // erases every mapping outside the new range.
    void setRange(int32_t newLow, int32_t newHigh);

    bool referencesAny(const bitvector& objectIds) const;
    void removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const SceneNumberTransformDefinition& o) const
    {
        return low == o.low && high == o.high && numbers == o.numbers;
    }

    int32_t low = INT_MIN;
    int32_t high = INT_MAX;
    std::map<uint32_t, int32_t> numbers;
};

// Toggles between two scenes (or, as TagPairTransformDefinition, tags); -1 is "No change".
class ScenePairTransformDefinition
    : public Archive::PersistentClass<ScenePairTransformDefinition, 527, "ScenePairTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    bool referencesAny(const bitvector& objectIds) const;
    // Sets each referenced id to -1.
    void removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const ScenePairTransformDefinition& o) const { return offId == o.offId && onId == o.onId; }

    uint32_t offId = 0xFFFFFFFFu;
    uint32_t onId = 0xFFFFFFFFu;
};

class TagPairTransformDefinition
    : public Archive::PersistentClass<TagPairTransformDefinition, 529, "TagPairTransformDefinition",
                                      Archive::NO_ARRAY, ScenePairTransformDefinition>
{
};

// A level for each tag.
class TagFractionTransformDefinition
    : public Archive::PersistentClass<TagFractionTransformDefinition, 585, "TagFractionTransformDefinition",
                                      Archive::NO_ARRAY, InteractionTransformDefinition>
{
public:
    std::optional<double> fractionFor(uint32_t tagId) const;
    void setFraction(uint32_t tagId, double level) { levels[tagId] = level; }
    void removeFraction(uint32_t tagId) { levels.erase(tagId); }

    bool referencesAny(const bitvector& objectIds) const;
    void removeIds(const bitvector& objectIds);

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    bool operator==(const TagFractionTransformDefinition& o) const { return levels == o.levels; }

    std::map<uint32_t, double> levels;
};
