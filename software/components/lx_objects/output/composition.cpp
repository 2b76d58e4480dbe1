/*
 * Reads, writes and edits two stored objects of a video controller's output: a composition, which
 * maps 8-bit keys to content targets with their instances, and an adjustment, which holds one
 * target's geometry, mask and factors. Reading branches on the stream version to convert old
 * layouts, while writing has a single layout that matches the newest read path. Callers name an
 * instance by one byte that packs target key and instance key, and walk the instances with
 * firstInstance, then nextInstance until NO_INSTANCE comes back.
 */
#include "output/composition.h"

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace CompositionStream {
constexpr uint16_t FRAMED_USER_ID_FROM = 300;
constexpr uint16_t TARGETS_AFTER = 61;
constexpr uint16_t CORNER_POSITION_FROM = 175;
constexpr uint16_t MASK_FROM = 174;
constexpr uint16_t ADJUSTMENT_FLAG_FROM = 300;

uint8_t packed(uint8_t target, uint8_t instance)
{
    // The instance key takes the low four bits, so ids are unique for target keys 0 to 15. Target
    // 3 with instance 2 gives 50, and 15 with 7 gives 247, below the 255 of NO_INSTANCE.
    return uint8_t(target * 16 + instance);
}
} // namespace CompositionStream

ContentTarget* Composition::findEntry(uint8_t key)
{
    const auto it = contentTargets.find(key);
    return it == contentTargets.end() ? nullptr : &it->second;
}

const ContentTarget* Composition::findEntry(uint8_t key) const
{
    return const_cast<Composition*>(this)->findEntry(key);
}

uint8_t Composition::addInstance(uint8_t targetKey, const QSize& size, const QPointF& position)
{
    auto it = contentTargets.find(targetKey);
    if (it == contentTargets.end()) {
        ContentTarget target;
        // The size is used just for a new target; an existing one keeps its own.
        target.size = size;
        it = contentTargets.emplace(targetKey, target).first;
    }
    const uint32_t instance = it->second.addInstance();
    // Test the 32-bit sentinel before narrowing, since a cast key would no longer tell failure
    // apart.
    if (instance == ContentTarget::NO_INSTANCE)
        return NO_INSTANCE;
    it->second.instances[uint8_t(instance)].position = position;
    return CompositionStream::packed(targetKey, uint8_t(instance));
}

uint8_t Composition::firstInstance() const
{
    for (const auto& [key, target] : contentTargets) {
        if (!target.instances.empty())
            return CompositionStream::packed(key, target.instances.begin()->first);
    }
    return NO_INSTANCE;
}

uint8_t Composition::nextInstance(uint8_t packedId) const
{
    const uint8_t targetKey = packedId / 16;
    const uint8_t instanceKey = packedId % 16;
    auto it = contentTargets.find(targetKey);
    if (it == contentTargets.end())
        return NO_INSTANCE;
    // The given instance need not exist any more: upper_bound finds the next larger key. For 50 it
    // looks past instance 2 in target 3, then moves on to later targets that have instances.
    const auto next = it->second.instances.upper_bound(instanceKey);
    if (next != it->second.instances.end())
        return CompositionStream::packed(targetKey, next->first);
    for (++it; it != contentTargets.end(); ++it) {
        if (!it->second.instances.empty())
            return CompositionStream::packed(it->first, it->second.instances.begin()->first);
    }
    return NO_INSTANCE;
}

void Composition::read(InStream& in)
{
    using namespace CompositionStream;
    const uint16_t version = in.version();
    if (version < FRAMED_USER_ID_FROM) {
        // Old compositions store the name before the number; old adjustments store them the other
        // way round.
        QString name;
        quint32 number = 0;
        in >> name >> number;
        userId = UserObjectId(int32_t(number), name);
    } else {
        readFramedUserObjectId(in, userId);
    }
    quint32 controller = 0;
    in >> controller;
    controllerId = int32_t(controller);
    // Clearing comes before the version test so that a stream without targets leaves none behind
    // from earlier use.
    contentTargets.clear();
    if (version > TARGETS_AFTER)
        readContentTargets(in, contentTargets);
}

void Composition::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    out << quint32(controllerId);
    writeContentTargets(out, contentTargets);
}

void Adjustment::read(InStream& in)
{
    using namespace CompositionStream;
    const uint16_t version = in.version();
    if (version < FRAMED_USER_ID_FROM) {
        quint32 number = 0;
        QString name;
        in >> number >> name;
        userId = UserObjectId(int32_t(number), name);
    } else {
        readFramedUserObjectId(in, userId);
    }
    quint32 controller = 0;
    qint32 angle = 0;
    in >> controller >> offset >> size >> angle >> position;
    controllerId = int32_t(controller);
    rotation = angle;
    // The conversion needs the size read above. A centre x of 50 with width 101 becomes 50 + 0.5 -
    // 50.5 = 0.
    if (version < CORNER_POSITION_FROM) {
        // Stored as the centre.
        position.rx() += 0.5 - size.width() * 0.5;
        position.ry() += 0.5 - size.height() * 0.5;
    }
    mask = OutputMask();
    if (version < MASK_FROM) {
        quint32 first = 0, second = 0;
        in >> first >> second;
        // The words themselves are not kept, just the id of an adjustment where either is
        // non-zero, and that only if the load has a collector.
        if (first != 0 || second != 0) {
            if (const auto legacy = LegacyStreamedData::fromStream(in))
                legacy->section<AdjustmentLegacySection>().adjustmentsToUpgrade.insert(objectIdBeingRead(in));
        }
    } else {
        // Saves and restores the load context around the mask.
        OutputMask::readFramed(in, mask, size);
    }
    in >> firstFactor >> secondFactor >> thirdFactor >> fourthFactor;
    flag = false;
    if (version >= ADJUSTMENT_FLAG_FROM)
        in >> flag;
}

void Adjustment::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userId);
    out << quint32(controllerId) << offset << size << qint32(rotation) << position;
    OutputMask::writeFramed(out, mask);
    out << firstFactor << secondFactor << thirdFactor << fourthFactor << flag;
}
