#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include "archive/archive_ids.h"
#include "archive/persistent_class.h"
#include "interface/interface_skin.h"
#include "interface/skin_property.h"

class InStream;
class OutStream;

// An image source of a theme. Held as data only: the image is a project resource found
// by its uuid, never by opening the text as a path or address.
struct ThemeImageSourceLookup : Archive::PersistentValue<711, "ThemeImageSourceLookup">
{
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const ThemeImageSourceLookup&) const = default;

    QUuid uuid;
    QString text;
    uint32_t kind = 0;
    QByteArray data;
};

// What a theme of stream version 694 or older held as images, kept in the load context
// under the theme's object id for the project upgrade.
struct InterfaceThemeLegacyImages
{
    struct Image
    {
        QByteArray bytes;
        // The MD5 digest of the bytes when the stream held none.
        QByteArray digest;
        int32_t value = 0;
    };

    struct Entry
    {
        Image first;
        Image second;
        std::array<std::map<uint32_t, Image>, 4> maps;
    };

    std::map<Archive::ObjectId, Entry> themes;
};

// The look of a touch interface of the in-project interface model: image sources, skin
// sets and, per theme kind, the values that themed interface objects take over. Kept,
// copied and streamed; this program creates none, but projects of older versions hold
// them in the interface_theme array (27).
class InterfaceTheme : public Archive::PersistentClass<InterfaceTheme, 160, "InterfaceTheme", 27>
{
public:
    using PropertyValues = std::map<QString, QVariant>;

    InterfaceTheme() = default;
    // Skin sets are duplicated, so that two themes never share one.
    InterfaceTheme(const InterfaceTheme& other);
    InterfaceTheme& operator=(const InterfaceTheme&) = delete;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // The value filed for the pair; one shared invalid QVariant when there is none.
    const QVariant& propertyValue(uint32_t themeKind, const QString& key) const;

    // Whether a field holding `current` takes this theme's value for the pair, which is
    // put into `output` in every case: never when this theme has no valid value; always
    // without a previous theme; otherwise only while the field still equals the previous
    // theme's valid value.
    bool adoptValue(const InterfaceTheme* previous, uint32_t themeKind, const QString& key, const QVariant& current,
                    QVariant& output) const;
    // The same rule as the interface objects offer each themed property to it when they
    // move from the old theme (or none) to this one.
    bool themedValue(const InterfaceTheme* oldTheme, int32_t controlKind, const QString& name,
                     const QVariant& currentValue, QVariant& newValue) const
    {
        return adoptValue(oldTheme, uint32_t(controlKind), name, currentValue, newValue);
    }

    QString name;
    ThemeImageSourceLookup firstImageSource;
    ThemeImageSourceLookup secondImageSource;
    std::array<std::map<uint32_t, ThemeImageSourceLookup>, 4> imageSourceMaps;
    std::map<SkinPropertyKey, std::set<uint32_t>> keySets;
    std::map<int32_t, std::shared_ptr<InterfaceSkinSet>> skinSets;
    std::map<uint32_t, QString> texts;
    // Theme kind (ThemeKind) -> property key -> value.
    std::map<uint32_t, PropertyValues> propertyValues;

private:
    void readLegacyImages(InStream& in);
};

// The table through which projects before version 62 named their resources (object 12
// of array 0); the project upgrade converts and removes it.
class ResourceKeys : public Archive::PersistentClass<ResourceKeys, 211, "ResourceKeys", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 12;

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    // Empty for 0xFFFFFFFF and for a number not in the table.
    QString keyFor(uint32_t number) const;
    // The numbers whose key equals the text exactly.
    std::set<uint32_t> find(const QString& text) const;

    std::map<uint32_t, QString> keys;
};
