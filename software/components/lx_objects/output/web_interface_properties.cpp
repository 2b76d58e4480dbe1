#include "output/web_interface_properties.h"

#include "archive/legacy_streamed_data.h"
#include "stream/stream_containers.h"

namespace web_interface_properties_detail {

// The entry list was stored from this version on, unframed at first and framed as a map
// from kFramedListVersion until it was given up after kLastListVersion.
constexpr uint16_t kFirstListVersion = 8;
constexpr uint16_t kFramedListVersion = 300;
constexpr uint16_t kLastListVersion = 368;
// Before this version the entry data of the unframed list was a string.
constexpr uint16_t kByteArrayDataVersion = 17;
constexpr uint16_t kWebOptionVersion = 21;
// Streams before this version end with a byte array that nothing uses any more.
constexpr uint16_t kNoTrailingDataVersion = 70;

// The fewest bytes an entry of the framed map takes: name, frame, data and value.
constexpr quint64 kMinFramedEntryBytes = 4 + 2 + 4 + 1;
// The fewest bytes an entry of the unframed list takes: name, data and value.
constexpr quint64 kMinUnframedEntryBytes = 4 + 4 + 1;

void noteLegacyEntries(const InStream& in, bool hadEntries)
{
    // A stream read outside a project load has no collector; the list is read past all
    // the same.
    if (const auto collector = LegacyStreamedData::fromStream(in))
        collector->webInterfaceHadEntries = hadEntries;
}

} // namespace web_interface_properties_detail

void WebInterfaceProperties::LegacyEntry::read(InStream& in)
{
    in >> data >> value;
}

void WebInterfaceProperties::LegacyEntry::write(OutStream& out) const
{
    out << data << value;
}

void WebInterfaceProperties::read(InStream& in)
{
    using namespace web_interface_properties_detail;
    const uint16_t version = in.version();
    if (version >= kFirstListVersion && version <= kLastListVersion)
        readLegacyList(in);
    webOption = false;
    if (version >= kWebOptionVersion)
        in >> webOption;
    in >> webText;
    if (version < kNoTrailingDataVersion) {
        QByteArray dropped;
        in >> dropped;
    }
}

void WebInterfaceProperties::write(OutStream& out) const
{
    out << webOption << webText;
}

void WebInterfaceProperties::readLegacyEntries(InStream& in, LegacyEntries& entries)
{
    using namespace web_interface_properties_detail;
    in.openTag(StreamTag::Map);
    entries.clear();
    quint32 count = in.readCount(kMinFramedEntryBytes);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        // Written in key order, so the hint at the end makes each insertion constant time.
        LegacyEntry& entry = entries.try_emplace(entries.end(), name)->second;
        Archive::readFramed(in, entry);
    }
    in.closeTag(StreamTag::Map);
}

void WebInterfaceProperties::readLegacyList(InStream& in)
{
    using namespace web_interface_properties_detail;
    const uint16_t version = in.version();
    if (version >= kFramedListVersion) {
        LegacyEntries entries;
        readLegacyEntries(in, entries);
        quint8 dropped = 0;
        in >> dropped;
        noteLegacyEntries(in, !entries.empty());
        return;
    }

    quint8 count = 0;
    in >> count;
    noteLegacyEntries(in, count > 0);
    in.checkCount(count, kMinUnframedEntryBytes);
    for (quint8 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        if (version < kByteArrayDataVersion) {
            QString data;
            in >> data;
        } else {
            QByteArray data;
            in >> data;
        }
        quint8 value = 0;
        in >> value;
    }
}
