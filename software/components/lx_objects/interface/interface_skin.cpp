/*
 * Copies, reads and writes the skins of the touch interface. A set writes its skins as framed
 * values; a skin writes its name, its number and its properties, with the transition last. The
 * value kind stands ahead of the tagged body of a property because the reader needs it to create
 * the right class, which then reads the body itself. Reading and writing must keep the same field
 * order, since position alone tells the fields apart.
 */
#include "interface/interface_skin.h"

#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_errors.h"

void SkinTransition::read(InStream& in)
{
    in >> first >> second;
}

void SkinTransition::write(OutStream& out) const
{
    out << first << second;
}

InterfaceSkin& InterfaceSkin::operator=(const InterfaceSkin& other)
{
    // Assigning a skin to itself would otherwise clear the very properties that are about to be
    // copied.
    if (this == &other)
        return *this;
    name = other.name;
    number = other.number;
    transition = other.transition;
    properties.clear();
    for (const auto& [key, property] : other.properties)
        properties.emplace(key, copySkinProperty(*property));
    return *this;
}

void InterfaceSkin::setProperty(std::unique_ptr<SkinProperty> property)
{
    const QString key = property->key;
    properties.insert_or_assign(key, std::move(property));
}

// The skin keeps ownership: the pointer dies when the property is replaced, or when the skin is
// read or assigned again.
const SkinProperty* InterfaceSkin::property(const QString& key) const
{
    const auto found = properties.find(key);
    return found == properties.end() ? nullptr : found->second.get();
}

void InterfaceSkin::read(InStream& in)
{
    quint32 storedNumber = 0;
    in >> name >> storedNumber;
    number = storedNumber;
    properties.clear();
    // A property takes at least its kind, its tag and three empty values.
    quint32 count = in.readCount(4 + 2 + 12);
    for (quint32 i = 0; i < count; ++i) {
        quint32 kind = 0;
        in >> kind;
        std::unique_ptr<SkinProperty> property = createSkinProperty(int32_t(kind));
        // Valid streams hold only the six kinds; anything else is damage, and its
        // fields could not be told apart from what follows.
        if (!property)
            StreamError::raise(StreamError::ReadingFromFile);
        in.openTag(SkinProperty::TYPE_NUMBER);
        property->read(in);
        in.closeTag(SkinProperty::TYPE_NUMBER);
        setProperty(std::move(property));
    }
    Archive::readFramed(in, transition);
}

void InterfaceSkin::write(OutStream& out) const
{
    out << name << quint32(number) << quint32(properties.size());
    for (const auto& [key, property] : properties) {
        out << quint32(property->valueKind());
        out.openTag(SkinProperty::TYPE_NUMBER, true);
        property->write(out);
        out.closeTag(SkinProperty::TYPE_NUMBER);
    }
    Archive::writeFramed(out, transition);
}

void InterfaceSkinSet::read(InStream& in)
{
    quint32 storedNumber = 0;
    in >> storedNumber;
    number = int32_t(storedNumber);
    skins.clear();
    // The least size of a skin is 16 bytes: its tag, an empty name, the number, a property count
    // of zero and the transition's tag.
    quint32 count = in.readCount(2 + 4 + 4 + 4 + 2);
    for (quint32 i = 0; i < count; ++i) {
        InterfaceSkin skin(0, QString());
        Archive::readFramed(in, skin);
        // The key is copied out first, so that it does not depend on a skin being moved from.
        const QString skinName = skin.name;
        skins.insert_or_assign(skinName, std::move(skin));
    }
}

void InterfaceSkinSet::write(OutStream& out) const
{
    out << quint32(number) << quint32(skins.size());
    for (const auto& [skinName, skin] : skins)
        Archive::writeFramed(out, skin);
}
