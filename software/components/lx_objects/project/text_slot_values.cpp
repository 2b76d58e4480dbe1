#include "project/text_slot_values.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void readStringMap(InStream& in, std::map<QString, QString>& map)
{
    in.openTag(StreamTag::Map);
    map.clear();
    // A name and a value, each a string.
    const quint32 count = in.readCount(4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        // Written in key order, so the end is the place of nearly every entry read.
        const auto entry = map.try_emplace(map.end(), std::move(name));
        in >> entry->second;
    }
    in.closeTag(StreamTag::Map);
}

void writeStringMap(OutStream& out, const std::map<QString, QString>& map)
{
    out.openTag(StreamTag::Map, true);
    out << quint32(map.size());
    for (const auto& [name, text] : map)
        out << name << text;
    out.closeTag(StreamTag::Map);
}

void TextSlotValues::read(InStream& in)
{
    readStringMap(in, slotValues);
}

void TextSlotValues::write(OutStream& out) const
{
    writeStringMap(out, slotValues);
}
