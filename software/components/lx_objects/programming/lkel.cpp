#include "programming/lkel.h"

#include <algorithm>
#include <memory>

#include <QtCore/QtEndian>

#include "stream/binary_in_stream.h"
#include "stream/deferred_decoding.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"

namespace {

// Streams that keep older element layouts: the numerically newer versions named here
// were written by builds that still used the layout of the rule's older versions.
bool lkelLacksSubIndexNibble(uint16_t version)
{
    return version <= 56 || version == 62;
}

bool lkelPixelMatrixFieldsSwapped(uint16_t version)
{
    return version < 146 || version == 150;
}

bool lkelTextSubIndexInOldPlace(uint16_t version)
{
    return version <= 388 || (version >= 400 && version <= 403);
}

} // namespace

void Lkel::initReference(uint16_t staticSceneId)
{
    clear();
    setType(LKEL_REFERENCE);
    setFuncId(NO_FUNCTION);
    setValueOrId(staticSceneId);
    setFixelId(NO_FIXEL);
}

void Lkel::write(OutStream& out) const
{
    out << fixelId() << funcId() << orderKey() << uint8_t(getType()) << valueOrId() << fadeCurve() << optionFlags()
        << effectType();
    switch (getType()) {
    case LKEL_LIVE_VIDEO:
    case LKEL_TEXT_TRANSPARENCY:
    case LKEL_TEXT:
        out << valueA() << uint16_t(words[3]) << uint16_t(words[3] >> 16);
        break;
    case LKEL_FLICKER:
        out << valueA() << uint8_t(words[3]) << uint8_t(words[3] >> 8) << uint8_t(words[3] >> 16)
            << uint8_t(words[3] >> 24);
        break;
    case LKEL_DMX_RECORDING:
        out << valueA() << words[3];
        break;
    default:
        out << subIndexByte() << valueA() << valueB() << valueC();
        break;
    }
    out << exponent() << smallBits() << nibbleBits() << subIndexLowNibble() << timeACode << timeBCode;
}

template <class Source>
void Lkel::readFields(Source& in, uint16_t version)
{
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    clear();
    in >> u16;
    setFixelId(u16);
    in >> u8;
    setFuncId(u8);
    in >> u16;
    setOrderKey(u16);
    in >> u8;
    setType(Type(u8 & 0xf));
    in >> u16;
    setValueOrId(u16);
    in >> u8;
    setFadeCurve(u8);
    in >> u8;
    setOptionFlags(u8);
    in >> u8;
    setEffectType(u8);

    switch (getType()) {
    case LKEL_LIVE_VIDEO:
    case LKEL_TEXT_TRANSPARENCY:
    case LKEL_TEXT: {
        uint16_t low = 0;
        uint16_t high = 0;
        in >> u16 >> low >> high;
        setValueA(u16);
        words[3] = uint32_t(low) | uint32_t(high) << 16;
        break;
    }
    case LKEL_FLICKER: {
        uint8_t b[4] = {};
        in >> u16 >> b[0] >> b[1] >> b[2] >> b[3];
        setValueA(u16);
        words[3] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        break;
    }
    case LKEL_DMX_RECORDING: {
        uint32_t word = 0;
        in >> u16 >> word;
        setValueA(u16);
        words[3] = word;
        break;
    }
    default: {
        uint16_t a = 0;
        uint16_t b = 0;
        uint16_t c = 0;
        in >> u8 >> a >> b >> c;
        setSubIndexByte(u8);
        setValueA(a);
        setValueB(b);
        setValueC(c);
        break;
    }
    }

    in >> u8;
    setExponent(u8);
    in >> u8;
    setSmallBits(u8);
    in >> u8;
    setNibbleBits(u8);
    const bool hasLowNibble = !lkelLacksSubIndexNibble(version);
    if (hasLowNibble) {
        in >> u8;
        setSubIndexLowNibble(u8);
    }
    in >> timeACode >> timeBCode;

    // Flicker elements of those streams kept their parameter word whole in valueOrId.
    if (!hasLowNibble && getType() == LKEL_FLICKER) {
        const uint16_t packed = valueOrId();
        setNibbleBits(packed & 0xf);
        setSmallBits((packed >> 4) & 0x7);
        setEffectType((packed >> 7) & 0x1f);
        setSubIndexLowNibble((packed >> 12) & 0xf);
        setValueOrId(255);
    }
    // Pixel-matrix elements of those streams held the sub-index and the frame-array id in
    // each other's places.
    if (lkelPixelMatrixFieldsSwapped(version) && getType() == LKEL_PIXEL_MATRIX) {
        const uint16_t oldTimeB = timeBCode;
        timeBCode = subIndexByte();
        setSubIndexByte(uint8_t(std::min<uint16_t>(oldTimeB, 255)));
    }
    // Text elements of those streams kept their sub-index in the effect option fields.
    if (lkelTextSubIndexInOldPlace(version) && isText()) {
        const uint8_t oldSmall = smallBits();
        const uint8_t oldNibble = nibbleBits();
        const uint8_t oldExponent = exponent();
        setNibbleBits(uint8_t((oldSmall & 0x7) | (oldExponent & 0x1) << 3));
        setSmallBits(oldNibble & 0x7);
        setExponent(0);
    }
}

void Lkel::read(InStream& in)
{
    readFields(in, in.version());
}

namespace {

// Big-endian numbers from bytes that are known to hold all of them.
struct LkelBytes
{
    const char* at;
    LkelBytes& operator>>(uint8_t& value)
    {
        value = static_cast<uint8_t>(*at);
        at += 1;
        return *this;
    }
    LkelBytes& operator>>(uint16_t& value)
    {
        value = qFromBigEndian<quint16>(at);
        at += 2;
        return *this;
    }
    LkelBytes& operator>>(uint32_t& value)
    {
        value = qFromBigEndian<quint32>(at);
        at += 4;
        return *this;
    }
};

// The bytes one framed element takes from its tag on, as readFields reads them: the tag,
// eleven bytes of common fields (the type in the last four bits of the eighth byte from the
// tag on), the kind's six or seven, three or four of options and the two time codes.
constexpr qint64 TypeByteOffset = 2 + 2 + 1 + 2;
constexpr qint64 framedLkelBytes(uint8_t typeByte, bool hasLowNibble)
{
    qint64 kind = 7;
    switch (Lkel::Type(typeByte & 0xf)) {
    case Lkel::LKEL_LIVE_VIDEO:
    case Lkel::LKEL_TEXT_TRANSPARENCY:
    case Lkel::LKEL_TEXT:
    case Lkel::LKEL_FLICKER:
    case Lkel::LKEL_DMX_RECORDING:
        kind = 6;
        break;
    default:
        break;
    }
    return 2 + 11 + kind + 3 + (hasLowNibble ? 1 : 0) + 4;
}

// The most bytes one framed element takes: a kind of seven bytes, with the fourth byte of
// options.
constexpr qint64 MostFramedLkelBytes = framedLkelBytes(Lkel::LKEL_VALUE, true);
static_assert(MostFramedLkelBytes == 2 + 11 + 7 + 4 + 4);

// A list shorter than this is decoded at once: a job costs more than it saves.
constexpr quint32 DeferredFromCount = 256;

// The elements of one list, decoded beside the read from bytes that were checked to hold
// them all, into a list of its own that is handed to the read list once the read finishes.
struct DeferredLkels
{
    const char* bytes;
    qint64 length;
    quint32 count;
    uint16_t version;
    std::vector<Lkel> decoded;
};

} // namespace

bool Lkel::readElementsDeferred(BinaryInStream& binary, uint32_t count, std::vector<Lkel>& elements)
{
    DeferredDecoding* deferred = binary.deferredDecoding();
    if (!deferred || count < DeferredFromCount)
        return false;
    // Every element must lie wholly in the bytes with its tag; otherwise the list is read as
    // always, and fails where it fails. (An element that lies wholly in them reads the same
    // either way.)
    const qint64 left = binary.bytesLeft();
    const char* const start = binary.peekBytes(left);
    if (!start)
        return false;
    const uint16_t version = binary.version();
    const bool hasLowNibble = !lkelLacksSubIndexNibble(version);
    qint64 at = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (at + TypeByteOffset + 1 > left || qFromBigEndian<quint16>(start + at) != quint16(TYPE_NUMBER))
            return false;
        at += framedLkelBytes(static_cast<uint8_t>(start[at + TypeByteOffset]), hasLowNibble);
        if (at > left)
            return false;
    }
    auto job = std::make_shared<DeferredLkels>(DeferredLkels{start, at, count, version, {}});
    deferred->post(
        [job] {
            job->decoded.reserve(job->count);
            const char* bytes = job->bytes;
            for (quint32 i = 0; i < job->count; ++i) {
                Lkel element {};
                LkelBytes source{bytes + 2};
                element.readFields(source, job->version);
                bytes = source.at;
                job->decoded.push_back(element);
            }
            // The lengths above are readFields' own: a list they did not step over exactly
            // is not taken.
            if (bytes != job->bytes + job->length)
                StreamError::raise(StreamError::ReadingFromFile);
        },
        [job, &elements] { elements = std::move(job->decoded); });
    elements.clear();
    binary.skipBytes(at);
    return true;
}

void Lkel::readElements(InStream& in, std::vector<Lkel>& elements)
{
    auto* binary = dynamic_cast<BinaryInStream*>(&in);
    if (!binary || binary->position() < 0) {
        in >> elements;
        return;
    }
    // What readSequence does for a vector, with each element that lies wholly in the
    // file's bytes taken from there; the others (near the end of the bytes, or with
    // another tag) go the ordinary way and fail as it does.
    const uint16_t version = in.version();
    in.openTag(StreamTag::Vector);
    elements.clear();
    quint32 count = in.readCount(StreamDetail::minStreamBytes<Lkel>());
    if (readElementsDeferred(*binary, count, elements)) {
        in.closeTag(StreamTag::Vector);
        return;
    }
    elements.reserve(std::min(count, StreamDetail::kReserveLimit));
    for (quint32 i = 0; i < count; ++i) {
        Lkel element {};
        const char* bytes = binary->peekBytes(MostFramedLkelBytes);
        if (bytes && qFromBigEndian<quint16>(bytes) == quint16(TYPE_NUMBER)) {
            LkelBytes source{bytes + 2};
            element.readFields(source, version);
            binary->skipBytes(qint64(source.at - bytes));
        } else {
            readStreamValue(in, element);
        }
        elements.push_back(element);
    }
    in.closeTag(StreamTag::Vector);
}
