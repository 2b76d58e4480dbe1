/*
 * Turns one timeline element into entries of a LookAccumulator, either for the time it runs or for
 * its release. The parameter kind picks the path. Fixture presets go through the plain and blocked
 * templates, which resolve the targets once and then run a renderer, record direct targets, or
 * both. Matrix presets go through forEachTarget, which finds a slot and matrix id for each
 * suitable key and hands them to a callback. Static scenes have their own pair of functions, both
 * built on sceneOf and sceneElementMask, so start and release choose elements by the same rule. No
 * state is kept here between calls.
 */
#include "framebuilding/element_contributions.h"

#include <algorithm>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "framebuilding/element_skew.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/look_accumulator.h"
#include "framebuilding/preset_builders.h"
#include "framebuilding/preset_timing_colour.h"
#include "groups/group.h"
#include "groups/space.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "presets/parameter_records.h"
#include "presets/structured_parameter_records.h"
#include "programming/presets/burst_2d_preset.h"
#include "programming/presets/burst_preset.h"
#include "programming/presets/colour_gradient_preset.h"
#include "programming/presets/colour_on_colour_2d_preset.h"
#include "programming/presets/colour_on_colour_preset.h"
#include "programming/presets/colour_preset.h"
#include "programming/presets/colour_sample_preset.h"
#include "programming/presets/colour_sequence_2d_preset.h"
#include "programming/presets/colour_sequence_preset.h"
#include "programming/presets/flicker_preset.h"
#include "programming/presets/pomaric_preset.h"
#include "programming/presets/rainbow_preset.h"
#include "programming/presets/shimmer_preset.h"
#include "programming/presets/strobe_preset.h"
#include "programming/timeline.h"
#include "programming/timeline_fragment.h"
#include "scenes/static_scene.h"

namespace ContributionDetail {

// Size of the member sets in sceneElementMask, and so the first element id that a space can no
// longer contribute there.
constexpr uint32_t MASK_BITS = 2000;

// Target records take their length in tenths of the fragment's time unit, with the remainder
// dropped: start 1000 and end 2259 give 125.
int32_t lengthTicks(const TimelineFragment& fragment)
{
    return (fragment.getEnd() - fragment.getStart()) / 10;
}

// A direct key receives the whole timeline element instead of rendered values, with length and
// fade both in tenths.
void recordDirectTargets(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator)
{
    for (const FixOrGroupKey& key : set.directKeys)
        accumulator.setTargetElement(key, fragment.getTimelineEl(), lengthTicks(fragment),
                                     fragment.getFadeTime() / 10);
}

// Either part is enough to run a renderer. When both are empty, plain and blocked skip the
// renderer but can still record the direct keys.
bool reachesElements(const ElementTargetSet& set)
{
    return !set.elements.empty() || !set.orderMap.empty();
}

// The target set is resolved once and serves both steps, so renderer and direct records work from
// the same keys. The directTargets flag is fixed per kind in accumulateActive.
template <class Renderer>
void plain(const TimelineFragment& fragment, LookAccumulator& accumulator, bool directTargets)
{
    const ElementTargetSet set(fragment.getTimelineEl());
    if (reachesElements(set))
        buildElementPreset<Renderer>(fragment, set, accumulator);
    if (directTargets)
        recordDirectTargets(fragment, set, accumulator);
}

// Works as plain does, but hands the preset's block size and block count on unchanged, zero
// included. Only the chase kind tests for zero before it takes this path.
template <class Renderer>
void blocked(const TimelineFragment& fragment, LookAccumulator& accumulator, uint16_t blockSize, uint16_t blockCount,
             bool directTargets)
{
    const ElementTargetSet set(fragment.getTimelineEl());
    if (reachesElements(set))
        buildBlockedPreset<Renderer>(fragment, set, blockSize, blockCount, accumulator);
    if (directTargets)
        recordDirectTargets(fragment, set, accumulator);
}

// Kinds whose renderers are not part of this build still record their direct targets.
void directTargetsOnly(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const ElementTargetSet set(fragment.getTimelineEl());
    recordDirectTargets(fragment, set, accumulator);
}

// Fits a matrix renderer to the TargetCallback signature, so forEachTarget can take it as a bare
// function pointer. Slot and matrix id have the same type, so swapping them would compile without
// complaint.
template <class Renderer>
void matrixCallback(const TimelineFragment& fragment, LookAccumulator& accumulator, int32_t slot, int32_t matrixId)
{
    buildMatrixPreset<Renderer>(fragment, slot, matrixId, accumulator);
}

// (timing mode, timing value) of a frame-array preset's payload; false without one.
bool engineRunTiming(const TimelineEl& record, uint8_t& mode, uint32_t& value)
{
    // Reads the same two fields from whichever payload type the case names. A null payload leaves
    // mode and value as the caller set them.
    const auto take = [&](const auto* p) {
        if (!p)
            return false;
        mode = p->timeFlag ? 1 : 0;
        value = p->cycleValue;
        return true;
    };
    switch (record.kind()) {
    case MediaParameters::KIND:
        return take(record.value.record<MediaParameters>());
    case EscapeParameters::KIND:
        if (const EscapeParameters* p = record.value.record<EscapeParameters>()) {
            // The mode is fixed to 1 here and the value comes from the speed; no time flag is
            // consulted.
            mode = 1;
            value = p->speed;
            return true;
        }
        return false;
    case NoiseParameters::KIND:
        return take(record.value.record<NoiseParameters>());
    case OutbreakParameters::KIND:
        return take(record.value.record<OutbreakParameters>());
    case DropsParameters::KIND:
        return take(record.value.record<DropsParameters>());
    case ColourListWaveParameters::KIND:
        return take(record.value.record<ColourListWaveParameters>());
    default:
        return false;
    }
}

// The slot of a static scene's first target; false for targets that give none.
bool sceneSlot(const FixOrGroupKey& key, int32_t& slot)
{
    switch (uint8_t(key.kind())) {
    case uint8_t(FixOrGroupKey::Kind::Group):
        slot = groupSlot(key.objectId());
        break;
    case ElementContributions::ALL_SCENES_KEY:
        // These slots count down from 1024, so object 3 gives 1021. The slot is computed rather
        // than looked up, hence the return without the NO_SLOT test below.
        slot = 1024 - int32_t(key.objectId());
        return true;
    case uint8_t(FixOrGroupKey::Kind::Space):
        slot = spaceSlot(key.objectId());
        break;
    default:
        return false;
    }
    return slot != TargetSlots::NO_SLOT;
}

// The scene and the slot of a static-scene element; null when either is missing.
Archive::ConstObjectPtr<StaticScene> sceneOf(const TimelineFragment& fragment, int32_t& slot, FixOrGroupKey& key)
{
    const TimelineEl& record = fragment.getTimelineEl();
    const StaticSceneParameters* p = record.value.record<StaticSceneParameters>();
    if (!p || record.linkedRows.empty())
        return {};
    // Only the first target counts, even when the element has several. The key goes back to the
    // caller to narrow the scene's elements. Both key and slot may already be written when the
    // result is null, so callers test the pointer first.
    key = *record.linkedRows.begin();
    if (!sceneSlot(key, slot))
        return {};
    return Archive::get<StaticScene>(Archive::ObjectId(p->staticSceneId));
}

void andWithin(bitvector& mask, bitvector other)
{
    // Both sets need the same length for the and. The by-value copy is the one resized, so the
    // mask keeps its own size.
    other.resize(mask.size());
    mask &= other;
}

} // namespace ContributionDetail

// The product is taken in 64 bits so that a large level cannot wrap before the cap is applied. A
// level of 128 gives 32896, which is 0x8080.
uint16_t ElementContributions::mediaLevel(uint32_t level)
{
    // Full level (255) scales to 65536, which 16 bits cannot hold: it stays full.
    return uint16_t(std::min<uint64_t>(uint64_t(level) * 65536u / 255u, 0xFFFFu));
}

// The kind alone picks the path, except for the chase kind, which also looks at its block value. A
// record without the payload its case asks for adds nothing, and neither does a kind without a
// case.
void accumulateActive(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    using namespace ContributionDetail;
    const TimelineEl& record = fragment.getTimelineEl();
    switch (record.kind()) {
    case GradientParameters::KIND:
        if (const GradientParameters* p = record.value.record<GradientParameters>())
            blocked<ColourGradientPreset>(fragment, accumulator, p->firstU16, p->secondU16, false);
        break;
    case ColourSampleParameters::KIND:
        // The block values sit in the second and third entries of threeU16 for this payload, not
        // at its start.
        if (const ColourSampleParameters* p = record.value.record<ColourSampleParameters>())
            blocked<ColourSamplePreset>(fragment, accumulator, p->threeU16[1], p->threeU16[2], true);
        break;
    case RainbowParameters::KIND:
        if (const RainbowParameters* p = record.value.record<RainbowParameters>())
            blocked<RainbowPreset>(fragment, accumulator, p->firstU16, p->secondU16, true);
        break;
    case ColourSequenceParameters::KIND:
        if (const ColourSequenceParameters* p = record.value.record<ColourSequenceParameters>())
            blocked<ColourSequencePreset>(fragment, accumulator, p->firstU16, p->secondU16, true);
        break;
    case StrobeParameters::KIND:
        plain<StrobePreset>(fragment, accumulator, true);
        break;
    case ShimmerParameters::KIND:
        plain<ShimmerPreset>(fragment, accumulator, true);
        break;
    case ChaseParameters::KIND:
        if (const ChaseParameters* p = record.value.record<ChaseParameters>()) {
            // A first value of zero selects the renderer path without blocks, whatever the second
            // value holds.
            if (p->firstU16 != 0)
                blocked<ColourOnColourPreset>(fragment, accumulator, p->firstU16, p->secondU16, false);
            else
                plain<ColourOnColourPreset>(fragment, accumulator, false);
        }
        break;
    case SingleColourParameters::WHITE_KIND:
    case SingleColourParameters::KIND:
        // Both kinds share this payload type, whose block values are the third and fourth fields
        // rather than the first and second.
        if (const SingleColourParameters* p = record.value.record<SingleColourParameters>())
            blocked<ColourPreset>(fragment, accumulator, p->thirdU16, p->fourthU16, true);
        break;
    case FlickerParameters::KIND:
        plain<FlickerPreset>(fragment, accumulator, false);
        break;
    case SingleChaseParameters::KIND:
        if (const SingleChaseParameters* p = record.value.record<SingleChaseParameters>())
            blocked<BurstPreset>(fragment, accumulator, p->firstU16, p->secondU16, false);
        break;
    case TwoColourParameters::KIND:
        plain<ColourFadePreset>(fragment, accumulator, true);
        break;
    case StaticSceneParameters::KIND:
        accumulateSceneActive(fragment, accumulator);
        break;
    case MediaParameters::KIND:
    case EscapeParameters::KIND:
    case NoiseParameters::KIND:
    case OutbreakParameters::KIND:
    case DropsParameters::KIND:
    case ColourListWaveParameters::KIND:
        // No pixels are worked out for these kinds here: a matrix target gets a single element
        // that names the fragment's frame array.
        forEachTarget(fragment, accumulator, &addEngineRunElement);
        break;
    case RainbowContourParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<Rainbow2dPreset>);
        break;
    case GradientContourParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<Gradient2dPreset>);
        break;
    case TwoColourContourParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<ColourOnColour2dPreset>);
        break;
    case ColourSequenceContourParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<ColourSequence2dPreset>);
        break;
    case DotPatternParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<PomaricPreset>);
        break;
    case SingleContourParameters::KIND:
        forEachTarget(fragment, accumulator, &matrixCallback<Burst2dPreset>);
        break;
    default:
        break;
    }
}

void accumulateRelease(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    const int32_t kind = fragment.getTimelineEl().kind();
    // Scenes branch off first because their elements come from the stored look, not from an
    // ElementTargetSet.
    if (StaticSceneParameters::isKind(kind)) {
        accumulateSceneRelease(fragment, accumulator);
        return;
    }
    // A kind outside both parameter ranges gets no release at all.
    if (!((kind >= ParameterValue::FIRST_LAYOUT_KIND && kind <= ParameterValue::LAST_LAYOUT_KIND)
          || (kind >= ParameterValue::FIRST_STRUCTURED_KIND && kind <= ParameterValue::LAST_STRUCTURED_KIND)))
        return;
    const ElementTargetSet set(fragment.getTimelineEl());
    // An empty mask adds no fixture set, but the direct keys below are still handled.
    if (set.mask.find_first() != bitvector::npos)
        accumulator.addFixtureSet(uint32_t(set.slot), fragment.getReleaseTime() / 10, set.mask);
    // Direct keys are set again with a blank element and length 0, so the release time, passed as
    // the fade, is the only timing they carry.
    const TimelineEl empty;
    for (const FixOrGroupKey& key : set.directKeys)
        accumulator.setTargetElement(key, empty, 0, fragment.getReleaseTime() / 10);
}

void forEachTarget(const TimelineFragment& fragment, LookAccumulator& accumulator, TargetCallback callback)
{
    using ContributionDetail::lengthTicks;
    const TimelineEl& record = fragment.getTimelineEl();
    const auto recordTarget = [&](const FixOrGroupKey& key) {
        accumulator.setTargetElement(key, record, lengthTicks(fragment), fragment.getFadeTime() / 10);
    };
    // A break inside a case leaves the switch and not the loop, so an unresolved key does not stop
    // the later ones. Keys are not merged: a space group and a pixel matrix key that lead to the
    // same matrix each get their own call.
    for (const FixOrGroupKey& key : record.linkedRows) {
        const uint16_t id = key.objectId();
        switch (uint8_t(key.kind())) {
        case uint8_t(FixOrGroupKey::Kind::Group): {
            const auto group = Archive::get<Group>(id);
            // An ordinary group has no place on a matrix, and a negative id means that a space
            // group has none assigned.
            if (!group || !group->isSpaceGroup() || group->pixelMatrixId() < 0)
                break;
            const int32_t slot = groupSlot(id);
            if (slot != TargetSlots::NO_SLOT)
                callback(fragment, accumulator, slot, group->pixelMatrixId());
            break;
        }
        case uint8_t(FixOrGroupKey::Kind::PixelMatrix):
            // The lookup only proves that the matrix still exists; the key's own id is passed on
            // as the matrix id.
            if (Archive::get<PixelMatrix>(id)) {
                const int32_t slot = pixelMatrixSlot(id);
                if (slot != TargetSlots::NO_SLOT)
                    callback(fragment, accumulator, slot, id);
            }
            break;
        case uint8_t(FixOrGroupKey::Kind::Space): {
            const auto space = Archive::get<Space>(id);
            // Spaces mark a missing matrix with NO_PIXEL_MATRIX instead of a negative id, so the
            // test differs from the group case.
            if (!space || space->pixelMatrixId == Space::NO_PIXEL_MATRIX)
                break;
            const int32_t slot = spaceSlot(id);
            if (slot != TargetSlots::NO_SLOT)
                callback(fragment, accumulator, slot, int32_t(space->pixelMatrixId));
            break;
        }
        case ElementContributions::CONTROLLER_KEY:
            // A controller key is rewritten as a content target with byte 3 at zero: bytes 10, 1,
            // 2, 7 become 13, 1, 2, 0.
            recordTarget(FixOrGroupKey::fromBytes(
                {ElementContributions::CONTENT_TARGET_KEY, key.byte(1), key.byte(2), 0, 0, 0, 0, 0}));
            break;
        case ElementContributions::CONTENT_TARGET_KEY:
            // Byte 3 is kept here and the later bytes are cleared, so keys that differ only from
            // byte 4 on are recorded as the same target.
            recordTarget(FixOrGroupKey::fromBytes(
                {ElementContributions::CONTENT_TARGET_KEY, key.byte(1), key.byte(2), key.byte(3), 0, 0, 0, 0}));
            break;
        case ElementContributions::AUDIO_KEY:
            recordTarget(key);
            break;
        default:
            break;
        }
    }
}

void addEngineRunElement(const TimelineFragment& fragment, LookAccumulator& accumulator, int32_t slot,
                         int32_t matrixId)
{
    const TimelineEl& record = fragment.getTimelineEl();
    uint8_t mode = 0;
    uint32_t value = 0;
    // Without a payload there is no period to give the element, so nothing is added for this
    // target.
    if (!ContributionDetail::engineRunTiming(record, mode, value))
        return;
    // The duration stays undivided for presetPeriod and addElement; the fade below is divided by
    // 10.
    const int32_t duration = fragment.getEnd() - fragment.getStart();
    const int period = presetPeriod(mode, value, duration);
    // Kinds other than media keep this level, the same value mediaLevel gives for 128.
    uint16_t level = 0x8080;
    uint32_t flagBits = 0;
    if (record.kind() == Timeline::MEDIA_KIND) {
        const MediaParameters* p = record.value.record<MediaParameters>();
        level = ElementContributions::mediaLevel(p->u16);
        // Direction 1 sets bit 1 and direction 2 sets bit 2; every other direction sets neither.
        flagBits = p->direction == 1 ? 1u << 1 : p->direction == 2 ? 1u << 2 : 0u;
    }
    const uint32_t skew = uint32_t(record.skewDirection);
    Lkel element;
    element.clear();
    // Packs three fields into one word, with masks that keep them from running into each other.
    // Skew 90, slot 5 and first value 1 give 0x1005005A.
    element.words[0] = (skew & 0xFFFFu) | (uint32_t(slot) & 0xFFFu) << 16 | (uint32_t(record.firstValue) & 0xFu) << 28;
    element.setFuncId(uint8_t(matrixId));
    element.setType(Lkel::LKEL_PIXEL_MATRIX);
    element.setValueOrId(level);
    element.setValues(uint32_t(period), 0, 0);
    element.setEffectType(uint8_t(record.skewType & 0x1F));
    // The flags are or-ed in, because an assignment would wipe the bits this word already holds.
    element.words[2] |= flagBits;
    // The upper half of the skew direction travels separately from the lower half in word 0:
    // 0x0032005A puts 90 there and 50 here. Only the low 8 bits of that upper half survive.
    element.setSubIndexByte(uint8_t(skew >> 16));
    element.setTimeA(uint32_t(std::max(fragment.getFadeTime(), 0) / 10));
    // The playback engine finds the element's frames by the frame array it renders into.
    element.timeBCode = uint16_t(fragment.getFrameArrayId());
    accumulator.addElement(element, duration);
}

bitvector sceneElementMask(const Look& look, const FixOrGroupKey& key)
{
    using ContributionDetail::MASK_BITS;
    // Starts from everything the look uses, and the key can only take elements away. Key kinds
    // without a case, such as ALL_SCENES_KEY, keep the full set.
    bitvector mask = look.usedFixtures();
    switch (uint8_t(key.kind())) {
    case uint8_t(FixOrGroupKey::Kind::Group): {
        // The set stays empty when the group no longer exists, so the result is then empty too,
        // not the whole scene.
        bitvector members(MASK_BITS);
        if (const auto group = Archive::get<Group>(key.objectId()))
            group->collectFixtures(members);
        ContributionDetail::andWithin(mask, std::move(members));
        break;
    }
    case uint8_t(FixOrGroupKey::Kind::Space): {
        bitvector members(MASK_BITS);
        // The tracker gives fixtures while the mask counts elements, so each fixture is opened up
        // into its element ids. Ids beyond the set's size are dropped before they could be set.
        const bitvector fixtures = UsageTracker::fixturesInSpace(key.objectId(), 2);
        for (size_t f = fixtures.find_first(); f != bitvector::npos; f = fixtures.find_next(f))
            if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(f)))
                for (const Archive::ObjectId element : fixture->elementIds)
                    if (element < MASK_BITS)
                        members.set(element);
        ContributionDetail::andWithin(mask, std::move(members));
        break;
    }
    default:
        break;
    }
    return mask;
}

// Suppose fixture number 7 lists elements 12, 10, 11 and number 2 has element 40. The result is 40
// to 0, 12 to 1, 10 to 2 and 11 to 3. An element can be absent from the result, for instance when
// its fixture is gone, so callers must allow for a failed find.
std::map<uint32_t, uint32_t> orderElementsByFixture(const bitvector& mask)
{
    // User number -> (fixture of the list's first element, element ids).
    std::map<int32_t, std::pair<Archive::ObjectId, std::vector<uint32_t>>> byNumber;
    for (size_t e = mask.find_first(); e != bitvector::npos; e = mask.find_next(e)) {
        const auto element = Archive::get<FixtureElement>(Archive::ObjectId(e));
        if (!element)
            continue;
        const auto fixture = Archive::get<Fixture>(element->fixtureId());
        if (!fixture)
            continue;
        auto& list = byNumber[fixture->userId.number()];
        if (list.second.empty())
            list.first = element->fixtureId();
        list.second.push_back(uint32_t(e));
    }
    std::map<uint32_t, uint32_t> order;
    uint32_t next = 0;
    for (const auto& [number, list] : byNumber) {
        // A lone element needs no ordering within its fixture, which saves the lookup.
        if (list.second.size() == 1) {
            order[list.second.front()] = next++;
            continue;
        }
        const auto fixture = Archive::get<Fixture>(list.first);
        if (!fixture)
            continue;
        // Follows the fixture's own element list, not ascending ids. The counter moves only when
        // an element is placed, so elements outside the mask leave no gaps.
        for (const Archive::ObjectId id : fixture->elementIds)
            if (std::find(list.second.begin(), list.second.end(), uint32_t(id)) != list.second.end())
                order[uint32_t(id)] = next++;
    }
    return order;
}

void accumulateSceneActive(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    int32_t slot = 0;
    FixOrGroupKey key;
    const auto scene = ContributionDetail::sceneOf(fragment, slot, key);
    if (!scene)
        return;
    const Look& look = scene->look;
    const bitvector mask = sceneElementMask(look, key);
    const std::map<uint32_t, uint32_t> order = orderElementsByFixture(mask);
    // The width is the number of elements that take part, so the spread runs over exactly those.
    // The height plays no part in forIndex.
    const ElementSkew skew(fragment.getTimelineEl(), fragment.getId(), int32_t(mask.count()), -1);
    const int32_t duration = fragment.getEnd() - fragment.getStart();
    // The payload can be read without a test because sceneOf returns no scene when it is missing.
    const uint16_t sceneId = uint16_t(fragment.getTimelineEl().value.record<StaticSceneParameters>()->staticSceneId);
    for (size_t e = mask.find_first(); e != bitvector::npos; e = mask.find_next(e)) {
        // Fade and delay are set afresh for every element, since forIndex overwrites both.
        int32_t fade = fragment.getFadeTime() / 10;
        int32_t delay = 0;
        const auto found = order.find(uint32_t(e));
        // An element without an order index is timed as the first one.
        skew.forIndex(found == order.end() ? 0 : found->second, fade, delay);
        Lkel element;
        element.words[0] = (uint32_t(e) & 0xFFFFu) | (uint32_t(slot) & 0xFFFu) << 16;
        element.setFuncId(63);
        element.setType(Lkel::LKEL_REFERENCE);
        element.setValueOrId(sceneId);
        element.setTimeA(uint32_t(std::max(fade, 0)));
        element.setTimeB(uint32_t(std::max(delay, 0)));
        accumulator.addElement(element, duration);
    }
    // DALI values are not tied to single elements, so one further reference covers them. It is
    // added even when the mask is empty.
    if (!look.daliValues.empty()) {
        Lkel reference;
        reference.initReference(sceneId);
        accumulator.addElement(reference, duration);
    }
}

void accumulateSceneRelease(const TimelineFragment& fragment, LookAccumulator& accumulator)
{
    int32_t slot = 0;
    FixOrGroupKey key;
    const auto scene = ContributionDetail::sceneOf(fragment, slot, key);
    if (!scene)
        return;
    const bitvector mask = sceneElementMask(scene->look, key);
    Lkel release;
    // One release element serves the whole loop; only its element id and function change from pass
    // to pass.
    release.words[0] = (uint32_t(slot) & 0xFFFu) << 16 | 1u << 28;
    release.setType(Lkel::LKEL_RELEASE);
    release.setTimeA(uint32_t(std::max(fragment.getReleaseTime(), 0) / 10));
    // Walks the look's entries rather than the mask's bits, because each release also needs the
    // function of the entry it ends.
    for (const Lkel& element : scene->look.elements) {
        const uint32_t id = element.fixelId();
        // The size test must come first, as an id past the end of the mask cannot be tested.
        if (id >= mask.size() || !mask.test(id))
            continue;
        release.setFixelId(uint16_t(id));
        release.setFuncId(element.funcId());
        accumulator.addElementIfFree(release);
    }
}
