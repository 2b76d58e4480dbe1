/*
 * Streams fonts and theme references, including the longer theme layouts of older versions.
 * Reading a theme of versions 355 to 371 also saves its entry list in the load context; the other
 * old data is read and dropped. Writing puts out the newest layout only.
 */
#include "interface/interface_font.h"

#include <QtCore/QStringList>

#include "archive/legacy_streamed_data.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

void InterfaceFont::read(InStream& in)
{
    in >> fontName >> fontNumber;
    // Before version 120 no slot is stored and the field keeps its value, 0 for a new font.
    if (in.version() >= 120) {
        quint8 slot = 0;
        in >> slot;
        fontSlot = slot;
    }
    in >> fontResource >> fontText2;
}

void InterfaceFont::write(OutStream& out) const
{
    out << fontName << fontNumber << quint8(fontSlot) << fontResource << fontText2;
}

void Theme::read(InStream& in)
{
    in >> uuid >> themeValue;
    if (in.version() >= 372)
        return;
    // Older theme data that the theme manifests replaced.
    QString droppedText;
    if (in.version() < 355) {
        QStringList droppedList;
        in >> droppedText >> droppedList >> droppedText;
        return;
    }
    in >> droppedText;
    in.openTag(StreamTag::Vector);
    quint32 count = in.readCount(2 + 4 + 1);
    std::vector<std::pair<uint8_t, QString>> entries;
    for (quint32 i = 0; i < count; ++i) {
        ThemeLegacyEntries::Entry entry;
        Archive::readFramed(in, entry);
        entries.emplace_back(entry.value, entry.text);
    }
    in.closeTag(StreamTag::Vector);
    quint8 droppedByte = 0;
    in >> droppedByte;
    // Tested only after the whole record has been read, so the stream stands at its end even when
    // there is no context to keep the entries.
    if (const auto legacy = LegacyStreamedData::fromStream(in)) {
        const Archive::ObjectId id = Archive::ObjectId(in.contextValue(0).toUInt());
        legacy->section<ThemeLegacyEntries>().entries[id] = std::move(entries);
    }
}

void Theme::write(OutStream& out) const
{
    out << uuid << themeValue;
}

void ThemeLegacyEntries::Entry::read(InStream& in)
{
    quint8 byte = 0;
    in >> text >> byte;
    value = byte;
}

void ThemeLegacyEntries::Entry::write(OutStream& out) const
{
    out << text << quint8(value);
}
