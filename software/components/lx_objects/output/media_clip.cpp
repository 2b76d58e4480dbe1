#include "output/media_clip.h"

#include "archive/legacy_streamed_data.h"
#include "output/stream_context.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"

namespace MediaClipStream {
constexpr uint16_t FRAMED_USER_ID_FROM = 300;
constexpr uint16_t DROPPED_TEXT_UP_TO = 14;
constexpr uint16_t FORMER_REFERENCE_UP_TO = 61;
constexpr uint16_t DROPPED_TAIL_BEFORE = 108;
constexpr uint16_t TAIL_WORDS_FROM = 12;
constexpr uint16_t TAIL_TEXT_FROM = 100;
} // namespace MediaClipStream

void MediaClip::read(InStream& in)
{
    using namespace MediaClipStream;
    const uint16_t version = in.version();
    if (version >= FRAMED_USER_ID_FROM) {
        readFramedUserObjectId(in, id);
    } else {
        QString name;
        quint32 number = 0;
        in >> name >> number;
        id = UserObjectId(int32_t(number), name);
    }
    mediaResource = QUuid();
    sourcePath.clear();
    if (version <= DROPPED_TEXT_UP_TO) {
        QString dropped;
        in >> dropped;
    } else if (version <= FORMER_REFERENCE_UP_TO) {
        quint32 reference = 0;
        in >> reference;
        if (reference != 0xFFFFFFFFu) {
            if (const auto legacy = LegacyStreamedData::fromStream(in))
                legacy->section<MediaClipLegacySection>().formerReferences[objectIdBeingRead(in)] = reference;
        }
    } else {
        in >> mediaResource >> sourcePath;
    }
    if (version < DROPPED_TAIL_BEFORE) {
        double first = 0, second = 0;
        in >> first >> second;
        if (version >= TAIL_WORDS_FROM) {
            quint32 a = 0, b = 0;
            in >> a >> b;
        }
        if (version >= TAIL_TEXT_FROM) {
            QString dropped;
            in >> dropped;
        }
    }
}

void MediaClip::write(OutStream& out) const
{
    writeFramedUserObjectId(out, id);
    out << mediaResource << sourcePath;
}

void DmxRecording::read(InStream& in)
{
    quint64 size = 0;
    quint16 code = 0;
    in >> name >> infoText >> recordingUuid >> size >> code >> recordedUniverses >> measureValue >> dataResource
        >> sourceText;
    sizeValue = size;
    codeValue = code;
    readUniverseMap(in);
}

void DmxRecording::write(OutStream& out) const
{
    out << name << infoText << recordingUuid << quint64(sizeValue) << quint16(codeValue) << recordedUniverses
        << measureValue << dataResource << sourceText;
    writeUniverseMap(out);
}
