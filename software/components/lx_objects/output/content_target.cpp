/*
 * Stores content targets and their instances, and hands out instance keys. A map of targets is
 * read entry by entry, each target in turn reading its mask and its own map of instances, so the
 * stream nests frames and tags that must be opened and closed in order.
 */
#include "output/content_target.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_tags.h"

void ContentTargetInstance::read(InStream& in)
{
    in >> position >> byteValue;
}

void ContentTargetInstance::write(OutStream& out) const
{
    out << position << byteValue;
}

uint32_t ContentTarget::addInstance()
{
    // Keys freed by removal are used again: with 0, 1 and 3 taken, the new instance gets 2.
    for (uint32_t key = 0; key < MAX_INSTANCES; ++key) {
        if (instances.count(uint8_t(key)) == 0) {
            instances[uint8_t(key)] = ContentTargetInstance();
            return key;
        }
    }
    return NO_INSTANCE;
}

void ContentTarget::read(InStream& in)
{
    const uint16_t version = in.version();
    in >> size >> angle >> position;
    // The unsigned product avoids signed overflow on damaged input; two turns become 720.
    if (version < 150)
        angle = int32_t(uint32_t(angle) * 360u); // stored in whole turns
    if (version < 175) {
        // Stored as the centre.
        position.rx() += 0.5 - size.width() * 0.5;
        position.ry() += 0.5 - size.height() * 0.5;
    }
    // These tests follow the order of fields in the stream, not of versions, so they can't be
    // sorted. A field the stream lacks keeps its present value.
    if (version >= 120)
        in >> firstFlag >> secondFlag;
    if (version >= 176)
        in >> value;
    if (version >= 300)
        in >> byteValue;
    if (version >= 174)
        OutputMask::readFramed(in, mask, size);

    in.openTag(StreamTag::Map);
    instances.clear();
    quint32 count = in.readCount(1 + 2);
    for (quint32 i = 0; i < count; ++i) {
        quint8 key = 0;
        in >> key;
        // A key met twice takes the later values.
        Archive::readFramed(in, instances[key]);
    }
    in.closeTag(StreamTag::Map);
}

void ContentTarget::write(OutStream& out) const
{
    // The order must match the newest path through read, with the mask before the instances.
    out << size << angle << position << firstFlag << secondFlag << value << byteValue;
    OutputMask::writeFramed(out, mask);
    out << instances;
}

void readContentTargets(InStream& in, std::map<uint8_t, ContentTarget>& targets)
{
    in.openTag(StreamTag::Map);
    targets.clear();
    quint32 count = in.readCount(1 + 2);
    for (quint32 i = 0; i < count; ++i) {
        quint8 key = 0;
        in >> key;
        Archive::readFramed(in, targets[key]);
    }
    in.closeTag(StreamTag::Map);
}

void writeContentTargets(OutStream& out, const std::map<uint8_t, ContentTarget>& targets)
{
    out << targets;
}
