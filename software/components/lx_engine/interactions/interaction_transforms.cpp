/*
 * Converts values on their way to a sink. The inherited apply() calls transform(), which checks
 * the kind of the input, works out a result, adds sentences to the explanation and returns none
 * when it has nothing to pass on. Flip, raise/lower and the advance transforms first ask the
 * wrapped sink for its current value, so their result depends on its state; the others use only
 * the input and the parameters copied at construction. Scenes and tags share base classes, and
 * their subclasses supply the ids and, where sentences differ, a flag that picks the wording.
 */
#include "interactions/interaction_transforms.h"

#include <algorithm>
#include <limits>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "playback/playback_api.h"
#include "scenes/scene.h"
#include "tags/tag_set.h"

namespace interaction_transforms_detail {

constexpr uint32_t kNoObject = InteractionValue::NO_OBJECT;
// Scenes of this type are the Off scenes of a space.
constexpr uint8_t kOffSceneType = 3;

// A level as a percent number in a sentence: 0.5 reads 50, 0.125 reads 12.5.
QString percentText(double level)
{
    return QStringLiteral("%1").arg(level * 100.0);
}

template <class T>
Archive::ConstObjectPtr<T> storedObject(uint32_t id)
{
    // Both tests come before the read, so an id of no object, or a missing array for T, gives null
    // without reaching it.
    if (id == kNoObject || !Archive::findArray(T::ARRAY_ID))
        return {};
    return Archive::get<T>(static_cast<Archive::ObjectId>(id));
}

// The owner object of the wrapped sink's key: the space or tag set the transform serves.
uint32_t ownerOf(const std::shared_ptr<InteractionSink>& sink)
{
    return sink ? sink->key.providerObjectId : kNoObject;
}

} // namespace interaction_transforms_detail

using interaction_transforms_detail::kNoObject;

// --- Flip --------------------------------------------------------------------------------------

FlipBoolTransform::FlipBoolTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink))
{
    // Only the default case switches the filter off; m_triggerValue is then not looked at.
    switch (definition.triggerValue) {
    case 0: // when the input turns on
        m_triggerValue = true;
        break;
    case 1: // when the input turns off
        m_triggerValue = false;
        break;
    default: // whenever the input changes
        m_filter = false;
        break;
    }
}

InteractionValue FlipBoolTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    if (input.kind != InteractionValue::OnOff)
        return {};
    if (m_filter && input.on != m_triggerValue)
        return {};
    // The new state is the opposite of what the sink reports, not of the input: with trigger value
    // 0, an input turning on switches a sink that is on to off, and an input turning off does
    // nothing. A sink that reports no on/off state, such as a wrapped transform, gives none, as
    // there is nothing to invert.
    const InteractionValue current = sinkCurrentValue(explanation);
    if (current.kind != InteractionValue::OnOff)
        return {};
    return InteractionValue::onOff(!current.on);
}

// --- Fraction pair, raise/lower and threshold --------------------------------------------------

FractionPairTransform::FractionPairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_offLevel(definition.offLevel), m_onLevel(definition.onLevel)
{
}

InteractionValue FractionPairTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    (void)explanation;
    if (input.kind != InteractionValue::OnOff)
        return {};
    // The marker can be compared exactly because no arithmetic is done on it here. With an off
    // level of 0.2 and no change for on, an input turning off gives 0.2 and one turning on gives
    // none.
    const double level = input.on ? m_onLevel : m_offLevel;
    // The lowest double stands for "no change".
    if (level == FractionPairTransformDefinition::NO_CHANGE)
        return {};
    return InteractionValue::level(level);
}

FractionRaiseLowerTransform::FractionRaiseLowerTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_step(definition.step)
{
}

InteractionValue FractionRaiseLowerTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    using interaction_transforms_detail::percentText;
    // Only turning on makes a step, so pressing and releasing a button moves the level once.
    if (input.kind != InteractionValue::OnOff || !input.on)
        return {};
    const InteractionValue current = sinkCurrentValue(explanation);
    if (current.kind != InteractionValue::Level)
        return {};
    // The step starts from the sink's level and ends at the limits: 0.95 with a step of 0.1 gives
    // 1.0, while the sentence names the whole step, "Raise 95% by 10%." A step of 0 passes the
    // current level on without a sentence.
    const double next = std::clamp(current.fraction + m_step, 0.0, 1.0);
    if (m_step > 0)
        appendExplanation(explanation, QStringLiteral("Raise %1% by %2%.").arg(percentText(current.fraction), percentText(m_step)));
    else if (m_step < 0)
        appendExplanation(explanation, QStringLiteral("Lower %1% by %2%.").arg(percentText(current.fraction), percentText(-m_step)));
    return InteractionValue::level(next);
}

FractionThresholdTransform::FractionThresholdTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_threshold(definition.threshold), m_onAbove(definition.onAbove)
{
}

InteractionValue FractionThresholdTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    using interaction_transforms_detail::percentText;
    if (input.kind != InteractionValue::Level)
        return {};
    // A NaN level compares false and so counts as below.
    const bool above = input.fraction >= m_threshold;
    appendExplanation(explanation, (above ? QStringLiteral("The level is above %1%.") : QStringLiteral("The level is below %1%."))
                                       .arg(percentText(m_threshold)));
    // Comparing the two flags inverts the result when onAbove is false: at a threshold of 0.5, a
    // level of 0.7 gives on with onAbove and off without it. A level of exactly 0.5 counts as
    // above.
    return InteractionValue::onOff(above == m_onAbove);
}

// --- Advance -----------------------------------------------------------------------------------

AdvanceTransformBase::AdvanceTransformBase(std::vector<uint32_t> ids, uint8_t mode, bool tags,
                                           std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_ids(std::move(ids)), m_mode(mode), m_tags(tags)
{
    // With fewer than two ids transform() returns before anything is drawn, and the bound size() -
    // 2 would wrap around for a single id. The second distribution spans one index less, to leave
    // room for skipping the current id.
    if (m_mode == Random && m_ids.size() >= 2) {
        std::random_device seed;
        m_random = Generator{std::mt19937(seed()), std::uniform_int_distribution<size_t>(0, m_ids.size() - 1),
                             std::uniform_int_distribution<size_t>(0, m_ids.size() - 2)};
    }
}

InteractionValue AdvanceTransformBase::transform(const InteractionValue& input, QStringList& explanation)
{
    if (input.kind != InteractionValue::OnOff)
        return {};
    const size_t n = m_ids.size();
    // An object id, not none: the sinks ignore it without a sentence.
    if (!input.on || n == 0)
        return InteractionValue::objectId(kNoObject);
    if (n == 1)
        return InteractionValue::objectId(m_ids.front());
    // Rules out unknown modes before the sink is asked, so that below, not sequential means random
    // and the generator exists.
    if (m_mode != Sequential && m_mode != Random)
        return InteractionValue::objectId(kNoObject);

    const InteractionValue sinkValue = sinkCurrentValue(explanation);
    const uint32_t current = sinkValue.kind == InteractionValue::ObjectId ? sinkValue.id : kNoObject;
    const auto at = std::find(m_ids.begin(), m_ids.end(), current);
    if (m_mode == Sequential) {
        appendExplanation(explanation, m_tags ? QStringLiteral("Selecting next tag") : QStringLiteral("Selecting next scene"));
        // With ids 7, 9 and 4, a current 9 gives 4, while the last id 4 and an id that is not in
        // the list both give 7. The first test also guards at + 1, which may not be formed from
        // end().
        if (at == m_ids.end() || at + 1 == m_ids.end())
            return InteractionValue::objectId(m_ids.front());
        return InteractionValue::objectId(*(at + 1));
    }
    appendExplanation(explanation, m_tags ? QStringLiteral("Selecting random tag") : QStringLiteral("Selecting random scene"));
    if (at == m_ids.end())
        return InteractionValue::objectId(m_ids[m_random->anyIndex(m_random->engine)]);
    // Drawing from all but one index and putting the last id in the current one's place
    // picks uniformly among the other ids.
    const uint32_t drawn = m_ids[m_random->otherIndex(m_random->engine)];
    // With ids 7, 9 and 4 and a current 7, the draw is 7 or 9; 7 is replaced by 4, so 9 and 4 are
    // equally likely. If 4 is current, it lies outside the drawn range and the draw stands.
    return InteractionValue::objectId(drawn == current ? m_ids.back() : drawn);
}

std::vector<uint32_t> SceneAdvanceTransform::scenesOfSpace(int32_t spaceId, bool withoutOffScenes)
{
    using interaction_transforms_detail::storedObject;
    struct Numbered
    {
        int32_t number;
        uint32_t id;
    };
    std::vector<Numbered> scenes;
    for (int32_t id : PlaybackAPI::sceneIdsOfSpace(spaceId)) {
        const Archive::ConstObjectPtr<Scene> scene = storedObject<Scene>(static_cast<uint32_t>(id));
        // A listed id whose scene cannot be read is skipped, so the result may be shorter than the
        // space's list.
        if (!scene || (withoutOffScenes && scene->type == interaction_transforms_detail::kOffSceneType))
            continue;
        scenes.push_back({scene->userId.number(), static_cast<uint32_t>(id)});
    }
    // By user number; of two scenes with one number the first in the space's list stays.
    std::stable_sort(scenes.begin(), scenes.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    // unique() only drops neighbours, so it needs the sort, and the sort must be stable for the
    // first scene to win. Ids 12, 15 and 18 with numbers 3, 1 and 3 are sorted to 15, 12, 18 and
    // end as 15, 12.
    scenes.erase(std::unique(scenes.begin(), scenes.end(), [](const Numbered& a, const Numbered& b) { return a.number == b.number; }),
                 scenes.end());
    std::vector<uint32_t> ids;
    ids.reserve(scenes.size());
    for (const Numbered& scene : scenes)
        ids.push_back(scene.id);
    return ids;
}

namespace interaction_transforms_detail {

std::vector<uint32_t> sceneAdvanceList(const SceneAdvanceTransformDefinition& definition,
                                       const std::shared_ptr<InteractionSink>& sink)
{
    // Content above 1 uses the ids of the definition as they are, 1 takes the scenes of the sink's
    // space without Off scenes, and otherwise those are included. The list is fixed when the
    // transform is constructed, so scenes added later do not appear in it.
    if (definition.content > 1)
        return definition.ids;
    return SceneAdvanceTransform::scenesOfSpace(static_cast<int32_t>(ownerOf(sink)), definition.content == 1);
}

std::vector<uint32_t> tagAdvanceList(const TagAdvanceTransformDefinition& definition,
                                     const std::shared_ptr<InteractionSink>& sink)
{
    if (definition.content != 0)
        return definition.ids;
    // The tags keep the order of the set. If the set cannot be read, the list is empty and the
    // transform answers an on/off input with no object.
    const Archive::ConstObjectPtr<TagSet> set = storedObject<TagSet>(ownerOf(sink));
    if (!set)
        return {};
    return std::vector<uint32_t>(set->tags.begin(), set->tags.end());
}

} // namespace interaction_transforms_detail

// The sink is copied, not moved: the order in which arguments are evaluated is not fixed, and a
// move could empty it before sceneAdvanceList() reads its key.
SceneAdvanceTransform::SceneAdvanceTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : AdvanceTransformBase(interaction_transforms_detail::sceneAdvanceList(definition, sink), definition.mode, false, sink)
{
}

TagAdvanceTransform::TagAdvanceTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : AdvanceTransformBase(interaction_transforms_detail::tagAdvanceList(definition, sink), definition.mode, true, sink)
{
}

// --- Equality ----------------------------------------------------------------------------------

EqualityTransformBase::EqualityTransformBase(uint32_t id, bool tags, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_id(id), m_tags(tags)
{
}

InteractionValue EqualityTransformBase::transform(const InteractionValue& input, QStringList& explanation)
{
    if (input.kind != InteractionValue::ObjectId)
        return {};
    // The id of no object is compared like any other, so it gives off unless m_id is that id too.
    // With m_id 12, an input of 12 gives on and 15 gives off.
    const bool equal = input.id == m_id;
    if (m_tags)
        appendExplanation(explanation, equal ? QStringLiteral("The tag matches.") : QStringLiteral("The tag doesn't match."));
    else
        appendExplanation(explanation, equal ? QStringLiteral("The scene matches.") : QStringLiteral("The scene doesn't match."));
    return InteractionValue::onOff(equal);
}

SceneEqualityTransform::SceneEqualityTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : EqualityTransformBase(definition.id, false, std::move(sink))
{
}

TagEqualityTransform::TagEqualityTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : EqualityTransformBase(definition.id, true, std::move(sink))
{
}

// --- Lookup ------------------------------------------------------------------------------------

LookupTransformBase::LookupTransformBase(std::vector<uint32_t> ids, bool tags, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_ids(std::move(ids)), m_tags(tags)
{
}

InteractionValue LookupTransformBase::transform(const InteractionValue& input, QStringList& explanation)
{
    // The empty table is reported whatever the input.
    if (m_ids.empty()) {
        appendExplanation(explanation, m_tags ? QStringLiteral("The tag lookup is empty") : QStringLiteral("The scene lookup is empty"));
        return {};
    }
    if (input.kind != InteractionValue::Number)
        return {};
    // The bound is signed so that a negative number compares correctly, and the cast to size_t
    // waits until the range is checked. With four ids the last is 3, and the number 4 is reported
    // as out of bounds of [0, 3].
    const int64_t last = static_cast<int64_t>(m_ids.size()) - 1;
    if (input.integer < 0 || input.integer > last) {
        appendExplanation(explanation, (m_tags ? QStringLiteral("The number %1 is out of bounds of the tag lookup [0, %2].")
                                               : QStringLiteral("The number %1 is out of bounds of the scene lookup [0, %2]."))
                                           .arg(input.integer)
                                           .arg(last));
        return {};
    }
    const uint32_t id = m_ids[static_cast<size_t>(input.integer)];
    // An entry may be left without an object, which keeps the positions of the ones after it: for
    // 7, no object, 9, the number 1 gives none with a sentence and 2 gives 9.
    if (id == kNoObject) {
        appendExplanation(explanation, (m_tags ? QStringLiteral("No tag has been assigned to number %1.")
                                               : QStringLiteral("No scene has been assigned to number %1."))
                                           .arg(input.integer));
        return {};
    }
    return InteractionValue::objectId(id);
}

SceneLookupTransform::SceneLookupTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : LookupTransformBase(definition.ids, false, std::move(sink))
{
}

TagLookupTransform::TagLookupTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : LookupTransformBase(definition.ids, true, std::move(sink))
{
}

// --- Scene number and tag level ----------------------------------------------------------------

SceneNumberTransform::SceneNumberTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_numbers(definition.numbers)
{
}

InteractionValue SceneNumberTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    if (m_numbers.empty()) {
        appendExplanation(explanation, QStringLiteral("The number lookup is empty."));
        return {};
    }
    if (input.kind != InteractionValue::ObjectId)
        return {};
    if (const auto found = m_numbers.find(input.id); found != m_numbers.end())
        return InteractionValue::number(found->second);
    // No object has no name to report, so it gives none silently; a scene missing from the table
    // is named.
    if (input.id != kNoObject)
        appendExplanation(explanation, QStringLiteral("Scene %1 has not been assigned a number.").arg(ObjectNames::sceneName(input.id)));
    return {};
}

TagFractionTransform::TagFractionTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_levels(definition.levels)
{
}

InteractionValue TagFractionTransform::transform(const InteractionValue& input, QStringList& explanation)
{
    if (m_levels.empty()) {
        appendExplanation(explanation, QStringLiteral("The level lookup is empty."));
        return {};
    }
    if (input.kind != InteractionValue::ObjectId)
        return {};
    // With tag 4 stored at 0.25, an input of 4 gives the level 0.25; a tag without an entry gives
    // none, not level 0.
    if (const auto found = m_levels.find(input.id); found != m_levels.end())
        return InteractionValue::level(found->second);
    if (input.id != kNoObject)
        appendExplanation(explanation, QStringLiteral("Tag %1 has not been assigned a level.").arg(ObjectNames::tagName(input.id)));
    return {};
}

// --- Pair --------------------------------------------------------------------------------------

PairTransformBase::PairTransformBase(uint32_t offId, uint32_t onId, std::shared_ptr<InteractionSink> sink)
    : InteractionTransform(std::move(sink)), m_offId(offId), m_onId(onId)
{
}

InteractionValue PairTransformBase::transform(const InteractionValue& input, QStringList& explanation)
{
    (void)explanation;
    if (input.kind != InteractionValue::OnOff)
        return {};
    // An id of no object means that this side does nothing: with an on id of 7 and no off id,
    // turning on gives 7 and turning off gives none.
    const uint32_t id = input.on ? m_onId : m_offId;
    return id == kNoObject ? InteractionValue() : InteractionValue::objectId(id);
}

ScenePairTransform::ScenePairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : PairTransformBase(definition.offId, definition.onId, std::move(sink))
{
}

TagPairTransform::TagPairTransform(const Definition& definition, std::shared_ptr<InteractionSink> sink)
    : PairTransformBase(definition.offId, definition.onId, std::move(sink))
{
}
