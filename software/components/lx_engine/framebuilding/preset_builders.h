#pragma once

#include <algorithm>
#include <cstdint>

#include <QtCore/QSize>

#include "archive/object_ptr.h"
#include "framebuilding/element_skew.h"
#include "framebuilding/entry_channels.h"
#include "framebuilding/element_target_set.h"
#include "framebuilding/look_accumulator.h"
#include "output/pixel_matrix.h"
#include "programming/timeline_fragment.h"

class Fixture;
class FixtureModel;
class FixtureModelElement;

// The fixture and fixture type of the element looked up last: consecutive elements of
// one fixture are the common case, so a fixture and its type are fetched once per run of
// its elements. Lives for one builder call.
class ModelElementCache
{
public:
    // The type's entry for the fixture element; null when the element, its fixture or its
    // type is gone, or its index lies beyond the type's entries.
    const FixtureModelElement* lookup(uint32_t fixtureElementId);
    // The renderers' view of an entry lookup returned, resolved once while the entries of
    // one type follow each other.
    const EntryChannels& channels(const FixtureModelElement& entry);

private:
    int32_t m_fixtureId = -1;
    Archive::ConstObjectPtr<Fixture> m_fixture;
    Archive::ConstObjectPtr<FixtureModel> m_model;
    // Null once the type changes: the held type keeps the entry it names alive.
    const FixtureModelElement* m_resolved = nullptr;
    EntryChannels m_channels;
};

// The loops between a timeline element and the renderer of its preset. A renderer has
//   bool prepare(const TimelineFragment&, const ElementTargetSet&, LookAccumulator&)
//   void renderElement(uint32_t index, uint32_t count, uint32_t elementId,
//                      const FixtureModelElement&, int32_t slot, int32_t duration,
//                      int32_t fade, int32_t delay, LookAccumulator&)
// and the matrix form takes the matrix size in prepare and the cell (x, y) in place of
// index and count. Durations in ms; fade and delay in 10 ms units.
namespace PresetBuilders {

inline int32_t fragmentDuration(const TimelineFragment& fragment)
{
    return fragment.getEnd() - fragment.getStart();
}

// A renderer that takes a fixture type's element resolved once gets it so; the others get
// the element itself.
template <class Renderer, class Position>
void renderEntry(Renderer& renderer, ModelElementCache& cache, Position a, Position b, uint32_t id,
                 const FixtureModelElement& entry, int32_t slot, int32_t duration, int32_t fade, int32_t delay,
                 LookAccumulator& accumulator)
{
    if constexpr (requires(const EntryChannels& channels) {
                      renderer.renderElement(a, b, id, channels, slot, duration, fade, delay, accumulator);
                  })
        renderer.renderElement(a, b, id, cache.channels(entry), slot, duration, fade, delay, accumulator);
    else
        renderer.renderElement(a, b, id, entry, slot, duration, fade, delay, accumulator);
}

inline void skewForIndex(const ElementSkew& skew, const TimelineFragment& fragment, uint32_t index, int32_t& fade,
                         int32_t& delay)
{
    fade = fragment.getFadeTime() / 10;
    delay = 0;
    skew.forIndex(index, fade, delay);
}

} // namespace PresetBuilders

template <class Renderer>
void buildElementPreset(const TimelineFragment& fragment, const ElementTargetSet& set, LookAccumulator& accumulator)
{
    Renderer renderer;
    if (!renderer.prepare(fragment, set, accumulator))
        return;
    const int32_t duration = PresetBuilders::fragmentDuration(fragment);
    const uint32_t count = set.indexCount();
    const ElementSkew skew(fragment.getTimelineEl(), fragment.getId(), int32_t(count), -1);
    ModelElementCache cache;
    int32_t fade = 0;
    int32_t delay = 0;
    if (!set.orderMap.empty()) {
        for (const auto& [position, ids] : set.orderMap)
            for (const uint32_t id : ids)
                if (const FixtureModelElement* entry = cache.lookup(id)) {
                    PresetBuilders::skewForIndex(skew, fragment, position, fade, delay);
                    PresetBuilders::renderEntry(renderer, cache, position, count, id, *entry, set.slot, duration,
                                                fade, delay, accumulator);
                }
        return;
    }
    for (uint32_t i = 0; i < count && i < set.elements.size(); ++i)
        if (const FixtureModelElement* entry = cache.lookup(set.elements[i])) {
            PresetBuilders::skewForIndex(skew, fragment, i, fade, delay);
            PresetBuilders::renderEntry(renderer, cache, i, count, set.elements[i], *entry, set.slot, duration, fade,
                                        delay, accumulator);
        }
}

template <class Renderer>
void buildBlockedPreset(const TimelineFragment& fragment, const ElementTargetSet& set, uint16_t blockSize,
                        uint16_t blockCount, LookAccumulator& accumulator)
{
    Renderer renderer;
    if (!renderer.prepare(fragment, set, accumulator))
        return;
    const int32_t duration = PresetBuilders::fragmentDuration(fragment);
    const uint32_t count = set.indexCount();
    const uint32_t size = blockSize == 0 ? 1 : blockSize;
    const uint32_t blocks = blockCount < 2 ? (count + size - 1) / size : blockCount;
    if (blocks == 0)
        return;
    const ElementSkew skew(fragment.getTimelineEl(), fragment.getId(), int32_t(count), -1);
    ModelElementCache cache;
    int32_t fade = 0;
    int32_t delay = 0;
    if (!set.orderMap.empty()) {
        uint32_t previousBlock = UINT32_MAX;
        for (const auto& [position, ids] : set.orderMap) {
            const uint32_t block = position / size;
            if (block != previousBlock) {
                PresetBuilders::skewForIndex(skew, fragment, size * block, fade, delay);
                previousBlock = block;
            }
            for (const uint32_t id : ids)
                if (const FixtureModelElement* entry = cache.lookup(id))
                    PresetBuilders::renderEntry(renderer, cache, block % blocks, blocks, id, *entry, set.slot,
                                                duration, fade, delay, accumulator);
        }
        return;
    }
    const uint32_t listed = std::min<uint32_t>(count, uint32_t(set.elements.size()));
    for (uint32_t start = 0; start < listed; start += size) {
        PresetBuilders::skewForIndex(skew, fragment, start, fade, delay);
        const uint32_t index = (start / size) % blocks;
        for (uint32_t i = start; i < start + size && i < listed; ++i)
            if (const FixtureModelElement* entry = cache.lookup(set.elements[i]))
                PresetBuilders::renderEntry(renderer, cache, index, blocks, set.elements[i], *entry, set.slot,
                                            duration, fade, delay, accumulator);
    }
}

namespace PresetBuilders {
// The committed matrix; null when it is gone.
Archive::ConstObjectPtr<PixelMatrix> matrixOf(int32_t matrixId);
} // namespace PresetBuilders

template <class Renderer>
void buildMatrixPreset(const TimelineFragment& fragment, int32_t slot, int32_t matrixId, LookAccumulator& accumulator)
{
    const auto matrix = PresetBuilders::matrixOf(matrixId);
    if (!matrix)
        return;
    Renderer renderer;
    const QSize size = matrix->size();
    if (!renderer.prepare(fragment, size, accumulator))
        return;
    const int32_t duration = PresetBuilders::fragmentDuration(fragment);
    const ElementSkew skew(fragment.getTimelineEl(), fragment.getId(), size.width(), size.height());
    ModelElementCache cache;
    for (const auto& [cell, pairs] : matrix->insidePixels()) {
        int32_t fade = fragment.getFadeTime() / 10;
        int32_t delay = 0;
        skew.forCell(cell.x(), cell.y(), fade, delay);
        for (const auto& pair : pairs)
            if (const FixtureModelElement* entry = cache.lookup(pair.second))
                PresetBuilders::renderEntry(renderer, cache, int32_t(cell.x()), int32_t(cell.y()), pair.second,
                                            *entry, slot, duration, fade, delay, accumulator);
    }
}
