#include "pivra/pivra_project.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

namespace Pivra {

void Project::read(InStream& in)
{
    in >> name >> firstUuid >> secondUuid >> number >> text;

    // The pairs are written as two bare numbers each, not as pair values.
    in.openTag(StreamTag::Map);
    groupedPairs.clear();
    quint32 count = in.readCount(4 + 2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        in >> key;
        std::set<Pair>& pairs = groupedPairs[key];
        pairs.clear();
        in.openTag(StreamTag::Set);
        quint32 pairCount = in.readCount(8);
        for (quint32 p = 0; p < pairCount; ++p) {
            quint32 first = 0;
            quint32 second = 0;
            in >> first >> second;
            pairs.emplace(first, second);
        }
        in.closeTag(StreamTag::Set);
    }
    in.closeTag(StreamTag::Map);

    in.openTag(StreamTag::Map);
    namedPairs.clear();
    in >> count;
    in.checkCount(count, 4 + 4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 first = 0;
        quint32 second = 0;
        QString pairName;
        in >> first >> second >> pairName;
        namedPairs.insert_or_assign(Pair(first, second), pairName);
    }
    in.closeTag(StreamTag::Map);
}

void Project::write(OutStream& out) const
{
    out << name << firstUuid << secondUuid << quint32(number) << text;

    out.openTag(StreamTag::Map, true);
    out << quint32(groupedPairs.size());
    for (const auto& [key, pairs] : groupedPairs) {
        out << quint32(key);
        out.openTag(StreamTag::Set, true);
        out << quint32(pairs.size());
        for (const auto& [first, second] : pairs)
            out << quint32(first) << quint32(second);
        out.closeTag(StreamTag::Set);
    }
    out.closeTag(StreamTag::Map);

    out.openTag(StreamTag::Map, true);
    out << quint32(namedPairs.size());
    for (const auto& [pair, pairName] : namedPairs)
        out << quint32(pair.first) << quint32(pair.second) << pairName;
    out.closeTag(StreamTag::Map);
}

} // namespace Pivra
