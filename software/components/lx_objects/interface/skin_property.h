#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include "archive/persistent_class.h"

class InStream;
class OutStream;

// One typed appearance value of a skin (a colour, a size, a text, an image, a switch),
// filed under its key. Not a database object: skins own their properties and frame each
// one by tag 151 after its value kind.
class SkinProperty
{
public:
    static constexpr int32_t TYPE_NUMBER = 151;
    static constexpr const char* TYPE_NAME = "SkinProperty";

    enum ValueKind : int32_t
    {
        IntKind = 1,
        DoubleKind = 2,
        BoolKind = 3,
        StringKind = 4,
        ColourKind = 5,
        ImageKind = 6,
    };

    SkinProperty(const QString& key, const QString& displayName, const QVariant& value, int32_t flag)
        : key(key), displayName(displayName), value(value), flag(flag)
    {
    }
    SkinProperty(const SkinProperty&) = delete;
    SkinProperty& operator=(const SkinProperty&) = delete;

    // Key, display name and value, then the fields of the concrete class; unframed.
    virtual void read(InStream& in);
    virtual void write(OutStream& out) const;
    virtual int32_t typeNumber() const = 0;
    virtual ~SkinProperty();
    virtual int32_t valueKind() const = 0;
    // Takes key, display name and value from any property; the classes with fields of
    // their own also take those from a property of the same class.
    virtual void assign(const SkinProperty& other);

    QString key;
    // Translated name shown to users.
    QString displayName;
    QVariant value;
    // 0 for the font-family texts of the built-in catalogue, 1 otherwise; set when the
    // property is made, never streamed or assigned.
    int32_t flag = 1;
};

// A new property of the kind's class with empty texts, a null value and flag 1; null for
// a kind outside 1 to 6.
std::unique_ptr<SkinProperty> createSkinProperty(int32_t valueKind);

// Duplicates a property through createSkinProperty and SkinProperty::assign.
std::unique_ptr<SkinProperty> copySkinProperty(const SkinProperty& property);

template <int32_t Number, SkinProperty::ValueKind Kind>
class PlainSkinProperty final : public SkinProperty
{
public:
    static constexpr int32_t TYPE_NUMBER = Number;

    PlainSkinProperty(const QString& key = {}, const QString& displayName = {}, const QVariant& value = {},
                      int32_t flag = 1)
        : SkinProperty(key, displayName, value, flag)
    {
    }

    int32_t typeNumber() const override { return Number; }
    int32_t valueKind() const override { return Kind; }
};

using BoolSkinProperty = PlainSkinProperty<154, SkinProperty::BoolKind>;
using StringSkinProperty = PlainSkinProperty<155, SkinProperty::StringKind>;
using ColourSkinProperty = PlainSkinProperty<156, SkinProperty::ColourKind>;
// The value names an image resource; it is only held here, never opened.
using ImageSkinProperty = PlainSkinProperty<157, SkinProperty::ImageKind>;

class IntSkinProperty final : public SkinProperty
{
public:
    static constexpr int32_t TYPE_NUMBER = 152;

    IntSkinProperty(const QString& key = {}, const QString& displayName = {}, const QVariant& value = {},
                    const QString& unit = {}, int32_t minimum = 0, int32_t maximum = 99, const QString& extraText = {},
                    int32_t flag = 1)
        : SkinProperty(key, displayName, value, flag), unit(unit), minimum(minimum), maximum(maximum), extraText(extraText)
    {
    }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    int32_t typeNumber() const override { return TYPE_NUMBER; }
    int32_t valueKind() const override { return IntKind; }
    void assign(const SkinProperty& other) override;

    QString unit;
    int32_t minimum = 0;
    int32_t maximum = 99;
    QString extraText;
};

class DoubleSkinProperty final : public SkinProperty
{
public:
    static constexpr int32_t TYPE_NUMBER = 153;

    DoubleSkinProperty(const QString& key = {}, const QString& displayName = {}, const QVariant& value = {},
                       const QString& unit = {}, double minimum = 0.0, double maximum = 99.0, double step = 1.0,
                       int32_t flag = 1)
        : SkinProperty(key, displayName, value, flag), unit(unit), minimum(minimum), maximum(maximum), step(step)
    {
    }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    int32_t typeNumber() const override { return TYPE_NUMBER; }
    int32_t valueKind() const override { return DoubleKind; }
    void assign(const SkinProperty& other) override;

    QString unit;
    double minimum = 0.0;
    double maximum = 99.0;
    double step = 1.0;
};

// Names a skin property under a number; key of a theme's key sets.
struct SkinPropertyKey : Archive::PersistentValue<150, "SkinPropertyKey">
{
    // The number (as a 32-bit unsigned value), then the name; framed by the caller.
    void read(InStream& in);
    void write(OutStream& out) const;

    bool operator==(const SkinPropertyKey&) const = default;
    auto operator<=>(const SkinPropertyKey& other) const
    {
        if (number != other.number)
            return number <=> other.number;
        return name.compare(other.name) <=> 0;
    }

    int32_t number = 0;
    QString name;
};
