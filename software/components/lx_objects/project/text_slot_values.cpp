#include "project/text_slot_values.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void TextSlotValues::read(InStream& in)
{
    slotValues.clear();
    in.openTag(StreamTag::Map);
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count; ++i) {
        QString name, text;
        in >> name >> text;
        slotValues[name] = text;
    }
    in.closeTag(StreamTag::Map);
}

void TextSlotValues::write(OutStream& out) const
{
    out.openTag(StreamTag::Map, true);
    out << quint32(slotValues.size());
    for (const auto& [name, text] : slotValues)
        out << name << text;
    out.closeTag(StreamTag::Map);
}
