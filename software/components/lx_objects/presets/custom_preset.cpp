#include "presets/custom_preset.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_tags.h"

CustomPresetValue::CustomPresetValue(const CustomPresetValue& other)
{
    *this = other;
}

CustomPresetValue& CustomPresetValue::operator=(const CustomPresetValue& other)
{
    if (this == &other)
        return *this;
    gradient.reset();
    number = other.number;
    kind = other.kind;
    isSet = other.isSet;
    switch (kind) {
    case BOOL_VALUE:
        boolValue = other.boolValue;
        break;
    case FOUR_INTS:
        ints = other.ints;
        break;
    case THREE_DOUBLES_AND_BYTE:
        doubles = other.doubles;
        doublesByte = other.doublesByte;
        break;
    case THREE_BYTES:
        bytes = other.bytes;
        break;
    case GRADIENT:
        if (other.gradient)
            gradient = std::make_unique<ColourGradient>(*other.gradient);
        break;
    default:
        break;
    }
    return *this;
}

bool CustomPresetValue::payloadEquals(const CustomPresetValue& other) const
{
    if (number != other.number || kind != other.kind)
        return false;
    switch (kind) {
    case BOOL_VALUE:
        return boolValue == other.boolValue;
    case FOUR_INTS:
        return ints == other.ints;
    case THREE_DOUBLES_AND_BYTE:
        return doubles[0] == other.doubles[0] && doubles[1] == other.doubles[1] && doubles[2] == other.doubles[2]
            && doublesByte == other.doublesByte;
    case THREE_BYTES:
        return bytes == other.bytes;
    case GRADIENT:
        if (!gradient || !other.gradient)
            return !gradient && !other.gradient;
        return *gradient == *other.gradient;
    default:
        return false;
    }
}

void CustomPresetValue::write(OutStream& out) const
{
    out << number << uint16_t(kind);
    switch (kind) {
    case BOOL_VALUE:
        out << boolValue;
        break;
    case FOUR_INTS:
        out << ints[0] << ints[1] << ints[2] << ints[3];
        break;
    case THREE_DOUBLES_AND_BYTE:
        out << doubles[0] << doubles[1] << doubles[2] << doublesByte;
        break;
    case THREE_BYTES:
        out << bytes[0] << bytes[1] << bytes[2];
        break;
    case GRADIENT:
        out.openTag(ColourGradient::TYPE_NUMBER, true);
        if (gradient)
            gradient->writePoints(out);
        else
            ColourGradient().writePoints(out);
        out.closeTag(ColourGradient::TYPE_NUMBER);
        break;
    default:
        break;
    }
}

void CustomPresetValue::read(InStream& in)
{
    gradient.reset();
    uint16_t streamKind = 0;
    in >> number >> streamKind;
    kind = streamKind;
    switch (kind) {
    case BOOL_VALUE:
        in >> boolValue;
        break;
    case FOUR_INTS:
        in >> ints[0] >> ints[1] >> ints[2] >> ints[3];
        break;
    case THREE_DOUBLES_AND_BYTE:
        in >> doubles[0] >> doubles[1] >> doubles[2] >> doublesByte;
        break;
    case THREE_BYTES:
        in >> bytes[0] >> bytes[1] >> bytes[2];
        break;
    case GRADIENT:
        gradient = std::make_unique<ColourGradient>();
        in.openTag(ColourGradient::TYPE_NUMBER);
        gradient->readPoints(in);
        in.closeTag(ColourGradient::TYPE_NUMBER);
        break;
    default:
        break;
    }
}

bool CustomPresetValueMap::operator!=(const CustomPresetValueMap& other) const
{
    if (size() != other.size())
        return true;
    for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b) {
        if (a->first != b->first || !a->second.payloadEquals(b->second))
            return true;
    }
    return false;
}

void CustomPresetValueMap::merge(CustomPresetValueMap& target, const CustomPresetValueMap& source)
{
    CustomPresetValueMap previous;
    previous.swap(target);
    for (const auto& [name, value] : source) {
        if (value.isSet) {
            target.emplace(name, value);
        } else if (auto kept = previous.find(name); kept != previous.end()) {
            target.emplace(name, std::move(kept->second));
        }
    }
}

void CustomPresetValueMap::write(OutStream& out) const
{
    out.openTag(StreamTag::Map, true);
    out << quint32(size());
    for (const auto& [name, value] : *this) {
        out << name;
        out.openTag(CustomPresetValue::TAG, true);
        value.write(out);
        out.closeTag(CustomPresetValue::TAG);
    }
    out.closeTag(StreamTag::Map);
}

void CustomPresetValueMap::read(InStream& in)
{
    clear();
    in.openTag(StreamTag::Map);
    // A name (its length) and a value (its frame, number and kind).
    quint32 count = in.readCount(4 + 2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        // A name that occurs twice is read into the value it already has.
        CustomPresetValue& value = (*this)[name];
        in.openTag(CustomPresetValue::TAG);
        value.read(in);
        in.closeTag(CustomPresetValue::TAG);
    }
    in.closeTag(StreamTag::Map);
}

void CustomPreset::read(InStream& in)
{
    in >> firstText >> secondText;
    if (in.version() < 70) {
        QByteArray dropped;
        in >> dropped;
    }
    in.openTag(CustomPresetValueMap::TAG);
    values.read(in);
    in.closeTag(CustomPresetValueMap::TAG);
}

void CustomPreset::write(OutStream& out) const
{
    out << firstText << secondText;
    out.openTag(CustomPresetValueMap::TAG, true);
    values.write(out);
    out.closeTag(CustomPresetValueMap::TAG);
}
