/*
 * Streams, copies and makes the typed appearance values of skins. The shared key, display name and
 * value come first in the stream and the fields of the concrete class follow, so an override calls
 * the base method before its own part. The reader and writer of a class must list the fields in
 * the same order. A duplicate starts as an empty property of the same value kind and is then
 * filled by assign.
 */
#include "interface/skin_property.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"

SkinProperty::~SkinProperty() = default;

void SkinProperty::read(InStream& in)
{
    in >> key >> displayName >> value;
}

void SkinProperty::write(OutStream& out) const
{
    out << key << displayName << value;
}

void SkinProperty::assign(const SkinProperty& other)
{
    key = other.key;
    displayName = other.displayName;
    value = other.value;
}

void IntSkinProperty::read(InStream& in)
{
    SkinProperty::read(in);
    in >> unit >> minimum >> maximum >> extraText;
}

void IntSkinProperty::write(OutStream& out) const
{
    SkinProperty::write(out);
    out << unit << minimum << maximum << extraText;
}

void IntSkinProperty::assign(const SkinProperty& other)
{
    SkinProperty::assign(other);
    // A source of another class hands over just the three shared fields; an int property assigned
    // from a double one keeps its own unit and range.
    if (const auto* same = dynamic_cast<const IntSkinProperty*>(&other)) {
        unit = same->unit;
        minimum = same->minimum;
        maximum = same->maximum;
        extraText = same->extraText;
    }
}

void DoubleSkinProperty::read(InStream& in)
{
    SkinProperty::read(in);
    in >> unit >> minimum >> maximum >> step;
}

void DoubleSkinProperty::write(OutStream& out) const
{
    SkinProperty::write(out);
    out << unit << minimum << maximum << step;
}

void DoubleSkinProperty::assign(const SkinProperty& other)
{
    SkinProperty::assign(other);
    if (const auto* same = dynamic_cast<const DoubleSkinProperty*>(&other)) {
        unit = same->unit;
        minimum = same->minimum;
        maximum = same->maximum;
        step = same->step;
    }
}

std::unique_ptr<SkinProperty> createSkinProperty(int32_t valueKind)
{
    switch (valueKind) {
    case SkinProperty::IntKind:
        return std::make_unique<IntSkinProperty>();
    case SkinProperty::DoubleKind:
        return std::make_unique<DoubleSkinProperty>();
    case SkinProperty::BoolKind:
        return std::make_unique<BoolSkinProperty>();
    case SkinProperty::StringKind:
        return std::make_unique<StringSkinProperty>();
    case SkinProperty::ColourKind:
        return std::make_unique<ColourSkinProperty>();
    case SkinProperty::ImageKind:
        return std::make_unique<ImageSkinProperty>();
    default:
        return nullptr;
    }
}

std::unique_ptr<SkinProperty> copySkinProperty(const SkinProperty& property)
{
    // The flag is not carried over: a source with flag 0 gives a copy with flag 1.
    std::unique_ptr<SkinProperty> copy = createSkinProperty(property.valueKind());
    copy->assign(property);
    return copy;
}

void SkinPropertyKey::read(InStream& in)
{
    quint32 storedNumber = 0;
    in >> storedNumber >> name;
    // Undoes the unsigned cast in write: -1 is stored as 4294967295 and comes back as -1.
    number = int32_t(storedNumber);
}

void SkinPropertyKey::write(OutStream& out) const
{
    out << quint32(number) << name;
}
