/*
 * Builds a timeline's cues, gives each controller its filtered copy and filters frame-array files
 * per controller. registerWithBuilder hands these jobs to the background builder: the build merges
 * what starts and ends at one time into the timeline's build list, the distribution copies that
 * cue into the controllers' lists, and the filter cuts frames down to a controller's patched
 * pixels. The distribution reads what the build committed, so it has to come second. Timelines
 * count in milliseconds, cue lists in ticks of 10 ms. Database edits run in an EditContext and are
 * tried again after an archive exception.
 */
#include "framebuilding/timeline_cues.h"

#include <algorithm>
#include <climits>

#include <QtCore/QDebug>

#include "archive/archive_access.h"
#include "archive/archive_exception.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "framebuilding/element_contributions.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/look_accumulator.h"
#include "framebuilding/pixel_triple_layout.h"
#include "framebuilding/timeline_builder.h"
#include "output/controller.h"
#include "output/frame_array.h"
#include "output/pixel_matrix.h"
#include "patch/patch_cache.h"
#include "programming/cue_list.h"
#include "programming/timeline.h"

namespace TimelineCueDetail {

constexpr Archive::ArrayId BUILD_CUE_LISTS = 15;
constexpr Archive::ArrayId CONTROLLER_CUE_LISTS = 100;
constexpr uint32_t BASE_LOOK_GROUP = 4095;
constexpr int32_t BASE_LOOK_PRIORITY = 4095;
// Patched bits further apart than this start a new chunk of a controller's fixture set.
constexpr size_t CHUNK_GAP = 128;
// Both bits must be set in the timeline's flags for it to count as a seamless loop; one alone
// changes nothing.
constexpr uint32_t SEAM_BITS = 0x04 | 0x20;

// A per-fixture entry of a look as the accumulator merges it: each channel value as
// key << 8 | value, with the option and the flag.
LookAccumulator::FixtureEntry toAccumulatorEntry(const DaliEl& values)
{
    // Key 5 with value 200 is packed as 5 << 8 | 200 = 1480; fromAccumulatorEntry takes it apart
    // again with a shift and a cast to the low byte.
    LookAccumulator::FixtureEntry entry;
    for (const auto& [key, value] : values.daliChannelValues)
        entry.values.insert(uint32_t(key) << 8 | value);
    entry.firstFlag = values.daliOption;
    entry.secondFlag = values.daliFlag ? 1 : 0;
    return entry;
}

DaliEl fromAccumulatorEntry(const LookAccumulator::FixtureEntry& entry)
{
    DaliEl values;
    // Should the merged entry hold two values for one key, the one visited last stays.
    for (const uint32_t packed : entry.values)
        values.daliChannelValues[uint8_t(packed >> 8)] = uint8_t(packed);
    values.daliOption = entry.firstFlag;
    values.daliFlag = entry.secondFlag != 0;
    return values;
}

// An empty sequence answers 0. buildCueOnce tests for time 0 first, so a timeline with no point
// after 0 is handled as a start, not as an end.
int32_t lastTimePoint(const Timeline& timeline)
{
    const auto& sequence = timeline.getSequence();
    return sequence.empty() ? 0 : sequence.rbegin()->first;
}

Archive::ObjectPtr<Cuelist> editCueList(Archive::ArrayId arrayId, Archive::ObjectId id)
{
    return Archive::ObjectPtr<Cuelist>::castFrom(Archive::edit(arrayId, id));
}

// The cue of the list at exactly the time (10 ms units), inserted when missing.
Cue& cueAt(Cuelist& list, int32_t time)
{
    // The position found is also the place to insert: with cues at 100 and 300, time 200 finds the
    // one at 300 and goes in before it, which keeps the list in time order. The returned reference
    // lasts only until the list's cues change.
    Cuelist::Position position = list.cueAtOrAfter(time);
    if (position == list.end() || list.cues[position].cueTime != time)
        position = list.insertCue(position, time);
    return list.cues[position];
}

void removeCueAt(Cuelist& list, int32_t time)
{
    const Cuelist::Position position = list.cueAtOrAfter(time);
    if (position != list.end() && list.cues[position].cueTime == time)
        list.removeCue(position);
}

// An element ending at the last time point of a seamless loop hands over to an element
// with the same targets starting at 0: it contributes no release.
bool continuesAtStart(const Timeline& timeline, const TimelineFragment& ending)
{
    const SequencePoint* start = timeline.sequencePointAt(0);
    if (!start)
        return false;
    // One matching element is enough. std::equal is given both ends, so the target rows must agree
    // in number and order; the same rows in another order do not match.
    for (const uint32_t id : start->startingIds)
        if (const TimelineFragment* starting = timeline.element(id))
            if (std::equal(starting->getTimelineEl().linkedRows.begin(), starting->getTimelineEl().linkedRows.end(),
                           ending.getTimelineEl().linkedRows.begin(), ending.getTimelineEl().linkedRows.end()))
                return true;
    return false;
}

// Rebuilds the cue from scratch out of the base look and the elements that start or end at this
// time. The accumulator and the edit context are local, so withRetries can run it again from the
// beginning.
void buildCueOnce(const Timeline& timeline, int32_t time)
{
    Archive::EditContext context;
    LookAccumulator accumulator;
    const Look& base = timeline.look;
    const int32_t last = lastTimePoint(timeline);
    if (time == 0) {
        // Fixture entries are handled apart from the rest of the base look because hasContent does
        // not look at them; a base look may consist of nothing else.
        if (TimelineCues::hasContent(base))
            accumulator.addLook(base);
        for (const auto& [id, values] : base.daliValues)
            accumulator.setFixtureEntry(id, BASE_LOOK_PRIORITY, toAccumulatorEntry(values));
    } else if (time == last) {
        // At the last time point the base look adds not its values but the set of fixtures it
        // used, including those that appear only in its fixture entries.
        bitvector used = TimelineCues::hasContent(base) ? base.usedFixtures() : bitvector();
        if (!base.daliValues.empty()) {
            const uint32_t largest = base.daliValues.rbegin()->first;
            // Bits can be set only inside the vector: with 512 bits and a largest id of 700 it
            // grows to 701.
            if (used.size() <= largest)
                used.resize(size_t(largest) + 1);
            for (const auto& [id, values] : base.daliValues)
                used.set(id);
        }
        accumulator.addFixtureSet(BASE_LOOK_GROUP, 0, used);
    }

    auto list = editCueList(BUILD_CUE_LISTS, timeline.objectId());
    if (!list)
        return;
    // Whole-number division: 1234 ms becomes tick 123. The sequence point is still looked up by
    // the exact millisecond.
    const int32_t ticks = time / 10;
    const SequencePoint* point = timeline.sequencePointAt(time);
    // Without a sequence point at this time the cue has no reason to exist, so one left from an
    // earlier build is removed below.
    if (point) {
        Cue& cue = cueAt(*list, ticks);
        // cueAt may return a cue from an earlier build, whose macros would otherwise pile up with
        // each rebuild.
        cue.cueMacros.clear();
        const bool seam = (timeline.options.flags & SEAM_BITS) == SEAM_BITS && time == last;
        for (const uint32_t id : point->endingIds) {
            const TimelineFragment* fragment = timeline.element(id);
            // The sequence may name an id for which the timeline has no element; such ids are
            // skipped, here and among the starting ones.
            if (!fragment)
                continue;
            if (seam && continuesAtStart(timeline, *fragment))
                continue;
            if (fragment->getTimelineEl().kindCategory() != TimelineEl::OtherCategory)
                accumulateRelease(*fragment, accumulator);
        }
        for (const uint32_t id : point->startingIds) {
            const TimelineFragment* fragment = timeline.element(id);
            if (fragment && fragment->getTimelineEl().kindCategory() != TimelineEl::OtherCategory)
                accumulateActive(*fragment, accumulator);
        }
        // -1 stands for no flag or waypoint and INT_MAX for no jump. A jump to the cue's own time
        // is left out.
        if (point->flagId != -1)
            cue.cueMacros.emplace_back(CueMacro::FLAG, uint32_t(point->flagId));
        if (point->waypointId != -1)
            cue.cueMacros.emplace_back(CueMacro::WAYPOINT, uint32_t(point->waypointId));
        if (point->jumpTarget != INT_MAX && point->jumpTarget != time)
            cue.cueMacros.emplace_back(CueMacro::JUMP, uint32_t(point->jumpTarget));
        accumulator.toLook(cue.cueLook, 0);
        for (const auto& [id, entry] : accumulator.fixtureEntries())
            cue.cueLook.daliValues[id] = fromAccumulatorEntry(entry);
    } else {
        removeCueAt(*list, ticks);
    }
    context.commit();
}

// Warns once per bit of a 64-bit mask. The mask is atomic because several workers can distribute
// cues at once, and fetch_or lets just one of them see the bit still clear. Arrays whose numbers
// differ by 64, such as 101 and 165, share a bit and thus one warning.
void reportMissingArray(Archive::ArrayId arrayId)
{
    static std::atomic<uint64_t> reported{0};
    const uint64_t bit = uint64_t(1) << (uint32_t(arrayId - CONTROLLER_CUE_LISTS) & 63u);
    if (!(reported.fetch_or(bit) & bit))
        qWarning("Controller cue lists: array %d is not declared; its controller gets no cues", int(arrayId));
}

void distributeOnce(const Timeline& timeline, int32_t time)
{
    Archive::EditContext context;
    const auto build = Archive::ConstObjectPtr<Cuelist>::castFrom(Archive::get(BUILD_CUE_LISTS, timeline.objectId()));
    // Without a build list there is nothing to copy, and the controllers' lists stay as they are.
    if (!build)
        return;
    const int32_t ticks = time / 10;
    // Stays null when the build removed the cue; the loop below then removes it from the
    // controllers' lists too. It points into the build list, so that object must live until the
    // loop ends.
    const Cue* source = nullptr;
    const Cuelist::Position position = build->cueAtOrAfter(ticks);
    if (position != build->end() && build->cues[position].cueTime == ticks)
        source = &build->cues[position];

    auto controllers = Archive::iterate<Controller>();
    while (controllers.advance()) {
        const Archive::ObjectId controllerId = controllers->objectId();
        // Each controller has an array of its own: controller 3 uses array 103. Inside it the list
        // carries the timeline's id.
        const Archive::ArrayId arrayId = CONTROLLER_CUE_LISTS + Archive::ArrayId(controllerId);
        // The project database declares the first controller's cue-list array only; a
        // controller without one is passed over rather than failing everyone's copy.
        if (!Archive::findArray(arrayId)) {
            reportMissingArray(arrayId);
            continue;
        }
        auto list = editCueList(arrayId, timeline.objectId());
        // The first distribution of a timeline to this controller finds no list yet and adds an
        // empty one.
        if (!list) {
            list = Archive::ObjectPtr<Cuelist>::fromNewObject(new Cuelist());
            Archive::ObjectId id = timeline.objectId();
            Archive::add(arrayId, id, list);
        }
        if (!source) {
            removeCueAt(*list, ticks);
            continue;
        }
        Cue& cue = cueAt(*list, ticks);
        // Macros go to controllers of every kind; only the look depends on the kind.
        cue.cueMacros = source->cueMacros;
        filterCueForController(int32_t(controllerId), controllers->kind(), *source, cue);
    }
    // One commit covers all controllers, so their lists change together.
    context.commit();
}

// Runs one edit, again after a database error, and logs it when every attempt failed:
// the builder carries on with its next operation either way.
template <class Edit>
void withRetries(const char* what, const Timeline& timeline, int32_t time, Edit edit)
{
    // The edit must be able to start over, which both callers ensure by opening a new context
    // inside it. Other exceptions pass through to the builder. After a build that failed for good
    // this returns normally, so the builder still queues the distribution.
    for (int attempt = 1; attempt <= TimelineCues::ATTEMPTS; ++attempt) {
        try {
            edit();
            return;
        } catch (const Archive::archive_exception& error) {
            if (attempt == TimelineCues::ATTEMPTS)
                qWarning("%s of timeline %d at %d ms failed after %d attempts: database error %d", what,
                         int(timeline.objectId()), int(time), attempt, int(error.code()));
        }
    }
}

// Bits first .. last of a fixture-set chunk, set where the source is.
void appendChunk(Look::ReleaseLayer& layer, int32_t fade, const std::vector<size_t>& bits)
{
    // The bits must be non-empty and ascending. Ids 200, 203 and 210 give base 200 and 11 bits, of
    // which 0, 3 and 10 are set.
    FixelRun run;
    run.base = int32_t(bits.front());
    run.bits = bitvector(bits.back() - bits.front() + 1);
    for (const size_t bit : bits)
        run.bits.set(bit - bits.front());
    layer[fade].push_back(std::move(run));
}

} // namespace TimelineCueDetail

// The look's fixture entries (daliValues) are not considered; callers that care about them test
// them separately.
bool TimelineCues::hasContent(const Look& look)
{
    return !look.elements.empty() || !look.fragments.empty() || !look.releaseSets.empty();
}

void buildTimelineCue(const Timeline& timeline, int32_t time)
{
    TimelineCueDetail::withRetries("The cue build", timeline, time,
                                   [&] { TimelineCueDetail::buildCueOnce(timeline, time); });
}

// Reads the cue that buildTimelineCue committed for the same time, so it must run after it; the
// builder queues it as the build's follow-up.
void distributeTimelineCue(const Timeline& timeline, int32_t time)
{
    TimelineCueDetail::withRetries("The cue distribution", timeline, time,
                                   [&] { TimelineCueDetail::distributeOnce(timeline, time); });
}

void filterCueForController(int32_t controllerId, uint8_t controllerKind, const Cue& source, Cue& target)
{
    // Three outcomes: the first group gets a look filtered by its patch, the second only the fade
    // code and the fragments, and for other kinds the target's look is left untouched.
    switch (controllerKind) {
    case Controller::Hvs:
    case Controller::HvsX:
    case Controller::Kxr:
    case Controller::Vgk:
    case Controller::Kdmx3:
        filterLookForController(controllerId, source, target);
        break;
    case Controller::Zmv:
    case Controller::ZmvPlus:
        target.cueLook.fadeCode = source.cueLook.fadeCode;
        target.cueLook.fragments = source.cueLook.fragments;
        break;
    default:
        break;
    }
}

void filterLookForController(int32_t controllerId, const Cue& source, Cue& target)
{
    // The patch cache's read lock is held while the look is filtered.
    const PatchCache::ElementSet holder = PatchCache::instance()->elementsOfController(controllerId);
    TimelineCues::filterLookByPatch(holder.elements(), source, target);
}

void TimelineCues::filterLookByPatch(const bitvector& patched, const Cue& sourceCue, Cue& targetCue)
{
    using TimelineCueDetail::CHUNK_GAP;
    // The bit vector may be shorter than the largest id; ids past its end count as not patched.
    const auto isPatched = [&](size_t id) { return id < patched.size() && patched.test(id); };
    const Look& source = sourceCue.cueLook;
    Look& target = targetCue.cueLook;
    const bool distinct = &source != &target;

    target.fadeCode = source.fadeCode;
    target.spreadMode = source.spreadMode;
    target.spreadOrder = source.spreadOrder;
    if (distinct)
        target.sequences = source.sequences;
    target.releaseSets.clear();

    std::vector<size_t> bits;
    for (const auto& [group, layer] : source.releaseSets)
        for (const auto& [fade, runs] : layer)
            for (const FixelRun& run : runs) {
                // Each run is chunked on its own, and its bits are relative to its base: bit 5 of
                // a run with base 512 is id 517. A run with a negative base contributes nothing.
                bits.clear();
                for (size_t i = run.bits.find_first(); i != bitvector::npos; i = run.bits.find_next(i)) {
                    if (run.base < 0)
                        break;
                    const size_t id = size_t(run.base) + i;
                    if (!isPatched(id))
                        continue;
                    // Ids arrive in ascending order, so the distance to the last one decides.
                    // Patched ids 10, 20 and 200 give two chunks, as 200 - 20 = 180 exceeds 128; a
                    // distance of exactly 128 stays in one. Splitting keeps a chunk's bit vector
                    // from spanning long unpatched stretches.
                    if (!bits.empty() && id - bits.back() > CHUNK_GAP) {
                        TimelineCueDetail::appendChunk(target.releaseSets[group], fade, bits);
                        bits.clear();
                    }
                    bits.push_back(id);
                }
                // Writes the last chunk, which no later id closes. Groups and fades without a
                // patched fixture get no entry in the target.
                if (!bits.empty())
                    TimelineCueDetail::appendChunk(target.releaseSets[group], fade, bits);
            }

    if (distinct)
        target.fragments = source.fragments;
    if (distinct) {
        target.elements.clear();
        // Pixel-matrix elements and elements without a fixel stay whatever the patch says, because
        // a fixel id test cannot decide about them.
        for (const Lkel& element : source.elements)
            if (element.getType() == Lkel::LKEL_PIXEL_MATRIX || element.fixelId() == Lkel::NO_FIXEL
                || isPatched(element.fixelId()))
                target.elements.push_back(element);
        target.daliValues = source.daliValues;
    } else {
        // The same test negated, for one look that is both source and target: the elements that
        // would not have been copied are erased.
        std::erase_if(target.elements, [&](const Lkel& element) {
            return !(element.getType() == Lkel::LKEL_PIXEL_MATRIX || element.fixelId() == Lkel::NO_FIXEL
                     || isPatched(element.fixelId()));
        });
    }
}

// Calls back with the file id of each controller whose kind takes filtered frames, and answers
// false if a renewal or a callback failed. One failure does not stop the others.
bool forEachControllerFile(bool renew, const FrameArray& frameArray,
                           const std::function<bool(const QUuid& uuid, int32_t controllerId)>& callback)
{
    bool result = true;
    auto controllers = Archive::iterate<Controller>();
    while (controllers.advance()) {
        switch (controllers->kind()) {
        case Controller::Hvs:
        case Controller::HvsX:
        case Controller::Kxr:
        case Controller::Vgk:
        case Controller::Kdmx3:
            break;
        default:
            continue;
        }
        const int32_t controllerId = int32_t(controllers->objectId());
        QUuid uuid;
        if (renew) {
            bool renewed = false;
            for (int attempt = 0; attempt < TimelineCues::ATTEMPTS && !renewed; ++attempt) {
                try {
                    Archive::EditContext context;
                    auto edited = Archive::edit<FrameArray>(frameArray.objectId());
                    // The frame array has been deleted; another attempt would not help, so the
                    // controller counts as failed.
                    if (!edited)
                        break;
                    edited->renewFileUuid(controllerId);
                    uuid = edited->fileUuid(controllerId);
                    context.commit();
                    // Set only after the commit: if that throws, the id read above is not used and
                    // the next attempt makes a new one.
                    renewed = true;
                } catch (const Archive::archive_exception& error) {
                    qWarning("Renewing the filtered file of frame array %d for controller %d failed: database error %d",
                             int(frameArray.objectId()), int(controllerId), int(error.code()));
                }
            }
            if (!renewed) {
                result = false;
                continue;
            }
        } else {
            uuid = frameArray.fileUuid(controllerId);
        }
        // The callback stands first so that it runs even after an earlier failure; with the
        // operands swapped, && would skip the remaining controllers.
        result = callback(uuid, controllerId) && result;
    }
    return result;
}

bool internalFilterFrameArray(const Timeline& timeline, uint32_t elementId, bool renew, const std::atomic<bool>*)
{
    const TimelineFragment* fragment = timeline.element(elementId);
    // True also means that there was nothing to filter: no such element, no frame array, or one
    // that does not target an existing pixel matrix.
    if (!fragment || fragment->getFrameArrayId() < 0)
        return true;
    const auto frameArray = Archive::get<FrameArray>(Archive::ObjectId(fragment->getFrameArrayId()));
    if (!frameArray || frameArray->targetArray() != FrameArray::PIXEL_MATRIX_ARRAY || frameArray->targetObject() < 0)
        return true;
    const auto matrix = Archive::get<PixelMatrix>(Archive::ObjectId(frameArray->targetObject()));
    if (!matrix)
        return true;
    const PixelMatrix::PixelMap& pixels = matrix->insidePixels();
    // Depends only on the matrix, so it is worked out once and shared by all controllers; pixels
    // refers into matrix, which must outlive the loop.
    const PixelTripleLayout layout = PixelTripleLayout::of(pixels);
    const uint32_t frameArrayId = uint32_t(fragment->getFrameArrayId());
    return forEachControllerFile(renew, *frameArray, [&](const QUuid& uuid, int32_t controllerId) {
        // Held until the callback returns, because filteredRuns reads the patched set through it.
        // The call also fills in length, which the copy below needs.
        const PatchCache::ElementSet patched = PatchCache::instance()->elementsOfController(controllerId);
        uint32_t length = 0;
        const auto runs = layout.filteredRuns(pixels, patched.elements(), length);
        // folder() locks the builder's mutex, which is why the filter has to run without it, as
        // the workers do.
        return FrameArrayFiles::copyFilteredFrames(frameArrayId, TimelineBuilder::folder(), uuid, controllerId, length,
                                                   runs);
    });
}

void TimelineCues::registerWithBuilder()
{
    // Works before TimelineBuilder::initialise too, since the functions are kept apart from the
    // builder. It should come before work is queued: an operation that finds no function does
    // nothing.
    TimelineBuilder::setCueFunctions(&buildTimelineCue, &distributeTimelineCue);
    // The wrapper drops the bool, as the builder's filter type returns nothing; a failed copy is
    // therefore not queued again.
    TimelineBuilder::setFilterFunction(
        [](const Timeline& timeline, uint32_t elementId, bool renew, const std::atomic<bool>* cancel) {
            internalFilterFrameArray(timeline, elementId, renew, cancel);
        });
}
