#include "core/midi_message.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void MidiMessage::read(InStream& in)
{
    in >> firstByte >> secondByte;
    in.openTag(StreamTag::Vector);
    data.clear();
    quint32 count = in.readCount();
    data.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint8 byte = 0;
        in >> byte;
        data.push_back(byte);
    }
    in.closeTag(StreamTag::Vector);
}

void MidiMessage::write(OutStream& out) const
{
    out << firstByte << secondByte;
    out.openTag(StreamTag::Vector, true);
    out << quint32(data.size());
    for (uint8_t byte : data)
        out << quint8(byte);
    out.closeTag(StreamTag::Vector);
}
