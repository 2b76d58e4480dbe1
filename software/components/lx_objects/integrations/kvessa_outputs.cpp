#include "integrations/kvessa_outputs.h"

#include <array>

#include "stream/stream_containers.h"

namespace kvessa_outputs_detail {

// Streams before this version held a fixed table of targets, one per output.
constexpr uint16_t kOutputListVersion = 601;

} // namespace kvessa_outputs_detail

void KVessaOutputs::OutputTarget::read(InStream& in)
{
    quint32 id = 0;
    in >> targetKind >> id;
    targetId = int32_t(id);
}

void KVessaOutputs::OutputTarget::write(OutStream& out) const
{
    out << quint8(targetKind) << quint32(targetId);
}

void KVessaOutputs::read(InStream& in)
{
    if (in.version() < kvessa_outputs_detail::kOutputListVersion) {
        readLegacyTable(in);
        return;
    }
    in.openTag(StreamTag::Vector);
    outputs.clear();
    // Each element: pair tag, the number, the target's frame and its five bytes.
    quint32 count = in.readCount(2 + 1 + 2 + 5);
    outputs.reserve(std::min(count, StreamDetail::kReserveLimit));
    for (quint32 i = 0; i < count; ++i) {
        Output output;
        in.openTag(StreamTag::Pair);
        in >> output.outputNumber;
        Archive::readFramed(in, output.target);
        in.closeTag(StreamTag::Pair);
        outputs.push_back(output);
    }
    in.closeTag(StreamTag::Vector);
}

void KVessaOutputs::readLegacyTable(InStream& in)
{
    std::array<OutputTarget, LEGACY_OUTPUT_COUNT> table{};
    in.openTag(StreamTag::Array);
    quint32 count = in.readCount(2 + 5);
    // The table has room for sixteen outputs; targets beyond them are read and dropped so
    // that the rest of the stream stays in step.
    for (quint32 i = 0; i < count; ++i) {
        OutputTarget target;
        Archive::readFramed(in, target);
        if (i < LEGACY_OUTPUT_COUNT)
            table[i] = target;
    }
    in.closeTag(StreamTag::Array);

    outputs.clear();
    for (unsigned i = 0; i < LEGACY_OUTPUT_COUNT; ++i) {
        if (table[i].targetKind != OutputTarget::NO_TARGET)
            outputs.push_back(Output{uint8_t(i), table[i]});
    }
}

void KVessaOutputs::write(OutStream& out) const
{
    out.openTag(StreamTag::Vector, true);
    out << quint32(outputs.size());
    for (const Output& output : outputs) {
        out.openTag(StreamTag::Pair, true);
        out << quint8(output.outputNumber);
        Archive::writeFramed(out, output.target);
        out.closeTag(StreamTag::Pair);
    }
    out.closeTag(StreamTag::Vector);
}
