#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QtCore/QString>

#include "archive/persistent_class.h"
#include "interface/skin_property.h"

class InStream;
class OutStream;

// Two values of a skin that the touch device interprets; only kept, copied and streamed.
struct SkinTransition : Archive::PersistentValue<147, "SkinTransition">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const SkinTransition&) const = default;

    int32_t first = 300;
    int32_t second = 3;
};

// A named set of appearance properties for one kind of interface object. The skin owns
// its properties; filing a property under a key that is taken deletes the one it replaces.
class InterfaceSkin : public Archive::PersistentValue<148, "InterfaceSkin">
{
public:
    explicit InterfaceSkin(uint32_t number = 0, const QString& name = {}) : name(name), number(number) {}
    // A copy duplicates every property (createSkinProperty, then SkinProperty::assign).
    InterfaceSkin(const InterfaceSkin& other) { *this = other; }
    InterfaceSkin& operator=(const InterfaceSkin& other);
    InterfaceSkin(InterfaceSkin&&) = default;
    InterfaceSkin& operator=(InterfaceSkin&&) = default;

    InterfaceSkin copy() const { return *this; }

    // Fields, unframed; each property framed by tag 151 after its value kind. A stored
    // value kind outside 1 to 6 raises the stream's read error.
    void read(InStream& in);
    void write(OutStream& out) const;

    // Files a property under its own key, replacing (and deleting) one already there.
    void setProperty(std::unique_ptr<SkinProperty> property);
    const SkinProperty* property(const QString& key) const;

    QString name;
    uint32_t number = 0;
    std::map<QString, std::unique_ptr<SkinProperty>> properties;
    SkinTransition transition;
};

// Skins by name under a number; a theme holds its skin sets by that number.
class InterfaceSkinSet : public Archive::PersistentValue<149, "InterfaceSkinSet">
{
public:
    explicit InterfaceSkinSet(int32_t number = 0) : number(number) {}

    // Copies are deep, since skins are (see InterfaceSkin).
    InterfaceSkinSet copy() const { return *this; }

    // Number, then the skins in name order, each framed by tag 148; a skin read under a
    // name already present replaces it.
    void read(InStream& in);
    void write(OutStream& out) const;

    int32_t number = 0;
    std::map<QString, InterfaceSkin> skins;
};
