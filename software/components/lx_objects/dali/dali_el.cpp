/*
 * Stores only the channel values that were set and works out a default for the others when asked.
 * Reading accepts several older layouts, chosen by stream version, and turns each into the same
 * map; writing produces just the newest layout.
 */
#include "dali/dali_el.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace DaliElStream {
constexpr uint16_t LAST_SINGLE_LEVEL = 119;
constexpr uint16_t LAST_FORM_BYTE = 172;
// Streams of this one version held a record per key, whose extra bool is dropped.
constexpr uint16_t RECORD_MAP_VERSION = 194;
constexpr uint16_t FLAG_FROM = 195;

enum LegacyForm : uint8_t
{
    LevelOnly = 0,
    Colour = 1,
    LevelAndTemperature = 2,
};
} // namespace DaliElStream

uint8_t DaliEl::value(uint8_t key) const
{
    const auto found = daliChannelValues.find(key);
    if (found != daliChannelValues.end())
        return found->second;
    // The default is the middle of the 0-254 range, where 0 would mean one of the limits.
    if (key == COLOUR_TEMPERATURE)
        return 128;
    // Colours are held inverted, so 255 stands for a component of 0.
    if (key >= RED && key <= BLUE)
        return 255;
    return 0;
}

uint8_t DaliEl::valueOr(uint8_t key, bool invert) const
{
    uint8_t v = value(key);
    if (invert)
        v = uint8_t(255 - v);
    // The cap comes after the inversion because that can itself produce 255: a stored 0 inverts to
    // 255 and gives 254. An unset red, 255, inverts to 0.
    return v == 255 ? 254 : v;
}

void DaliEl::merge(const DaliEl& other)
{
    for (const auto& [key, v] : other.daliChannelValues)
        daliChannelValues[key] = v;
}

bool DaliEl::isSingleZeroKey() const
{
    // An explicit level of 0 counts as set; an empty map does not.
    return daliChannelValues.size() == 1 && daliChannelValues.begin()->first == LEVEL;
}

void DaliEl::read(InStream& in)
{
    using namespace DaliElStream;
    const uint16_t version = in.version();
    // The older layouts below only assign the keys they carry, so entries from before would
    // otherwise survive.
    daliChannelValues.clear();
    if (version <= LAST_SINGLE_LEVEL) {
        uint8_t level = 0;
        in >> level;
        daliChannelValues[LEVEL] = level;
    } else if (version <= LAST_FORM_BYTE) {
        // One byte tells which values follow and so how many bytes to take: one, three or two.
        uint8_t form = 0;
        in >> form;
        uint8_t a = 0;
        uint8_t b = 0;
        uint8_t c = 0;
        switch (form) {
        case LevelOnly:
            in >> a;
            daliChannelValues[LEVEL] = a;
            break;
        case Colour:
            in >> a >> b >> c;
            daliChannelValues[RED] = a;
            daliChannelValues[GREEN] = b;
            daliChannelValues[BLUE] = c;
            break;
        case LevelAndTemperature:
            in >> a >> b;
            daliChannelValues[LEVEL] = a;
            daliChannelValues[COLOUR_TEMPERATURE] = b;
            break;
        default:
            break;
        }
    } else if (version == RECORD_MAP_VERSION) {
        in.openTag(StreamTag::Map);
        quint32 count = in.readCount(3);
        for (quint32 i = 0; i < count; ++i) {
            uint8_t key = 0;
            in >> key;
            DaliElLegacyRecord record;
            Archive::readFramed(in, record);
            // A key that occurs twice keeps its last value.
            daliChannelValues[key] = record.value;
        }
        in.closeTag(StreamTag::Map);
    } else {
        in >> daliChannelValues;
    }
    in >> daliOption;
    // Older streams lack the flag, so it is derived from the keys just read and must come after
    // them. Up to version 172 it is always false, as those layouts set no key above 4.
    if (version >= FLAG_FROM)
        in >> daliFlag;
    else
        daliFlag = contains(FIFTH_CHANNEL) || contains(SIXTH_CHANNEL);
}

void DaliEl::write(OutStream& out) const
{
    out << daliChannelValues << daliOption << daliFlag;
}

void DaliElLegacyRecord::read(InStream& in)
{
    in >> value >> dropped;
}

void DaliElLegacyRecord::write(OutStream& out) const
{
    out << value << dropped;
}
