/*
 * Streams interface themes, copies them and answers which value a themed field should take.
 * Reading follows one of two forms for the images, chosen by stream version, and then a common
 * tail of key sets, skin sets, texts and property values; writing produces the newer form only.
 * Older images do not stay in the theme but go to the stream's LegacyStreamedData under the
 * theme's object id. When a theme changes, adoptValue compares the old and the new theme with the
 * field's present value. Resource keys map numbers to texts and can be searched both ways.
 */
#include "interface/interface_theme.h"

#include <QtCore/QCryptographicHash>

#include "archive/legacy_streamed_data.h"
#include "stream/in_stream.h"
#include "stream/out_stream.h"
#include "stream/stream_containers.h"

namespace {

// Frames of the older image form of themes.
constexpr int kThemeLegacyImageTag = 159;
constexpr int kThemeLegacyImageDataTag = 158;

InterfaceThemeLegacyImages::Image readLegacyThemeImage(InStream& in)
{
    InterfaceThemeLegacyImages::Image image;
    in.openTag(kThemeLegacyImageTag);
    in.openTag(kThemeLegacyImageDataTag);
    in >> image.bytes >> image.digest >> image.value;
    in.closeTag(kThemeLegacyImageDataTag);
    in.closeTag(kThemeLegacyImageTag);
    // An image stored without a digest gets the MD5 of its bytes, so entries with and without a
    // stored one can be used alike.
    if (image.digest.isEmpty())
        image.digest = QCryptographicHash::hash(image.bytes, QCryptographicHash::Md5);
    return image;
}

// The caller supplies the reader of one value, which lets both image forms share the loop. An
// entry takes at least 6 bytes, its number and a tag, and a repeated number keeps the last value.
template <class Value, class ReadOne>
void readThemeNumberedMap(InStream& in, std::map<uint32_t, Value>& map, ReadOne readOne)
{
    in.openTag(StreamTag::Map);
    map.clear();
    quint32 count = in.readCount(4 + 2);
    for (quint32 i = 0; i < count; ++i) {
        quint32 number = 0;
        in >> number;
        map.insert_or_assign(number, readOne());
    }
    in.closeTag(StreamTag::Map);
}

} // namespace

void ThemeImageSourceLookup::read(InStream& in)
{
    quint8 storedKind = 0;
    in >> uuid >> text >> storedKind >> data;
    kind = storedKind;
}

void ThemeImageSourceLookup::write(OutStream& out) const
{
    out << uuid << text << quint8(kind) << data;
}

InterfaceTheme::InterfaceTheme(const InterfaceTheme& other)
    : PersistentClass(other), name(other.name), firstImageSource(other.firstImageSource),
      secondImageSource(other.secondImageSource), imageSourceMaps(other.imageSourceMaps), keySets(other.keySets),
      texts(other.texts), propertyValues(other.propertyValues)
{
    // The skin sets are held by shared pointers; copying those would let a change to one theme's
    // skins show in the other. Each set is therefore duplicated.
    for (const auto& [number, skinSet] : other.skinSets)
        skinSets.emplace(number, std::make_shared<InterfaceSkinSet>(skinSet->copy()));
}

void InterfaceTheme::readLegacyImages(InStream& in)
{
    InterfaceThemeLegacyImages::Entry entry;
    entry.first = readLegacyThemeImage(in);
    entry.second = readLegacyThemeImage(in);
    // The maps are read even if nobody keeps the result, because the stream has to stand at the
    // key sets afterwards.
    for (auto& map : entry.maps)
        readThemeNumberedMap(in, map, [&in] { return readLegacyThemeImage(in); });
    if (const auto legacy = LegacyStreamedData::fromStream(in)) {
        // The id comes from the stream's context, so whoever reads a theme has to set context
        // value 0 beforehand.
        const Archive::ObjectId id = Archive::ObjectId(in.contextValue(0).toUInt());
        legacy->section<InterfaceThemeLegacyImages>().themes[id] = std::move(entry);
    }
}

void InterfaceTheme::read(InStream& in)
{
    in >> name;
    // From version 695 on, images are stored as source lookups; earlier streams hold the image
    // bytes themselves.
    if (in.version() >= 695) {
        Archive::readFramed(in, firstImageSource);
        Archive::readFramed(in, secondImageSource);
        for (auto& map : imageSourceMaps)
            readThemeNumberedMap(in, map, [&in] {
                ThemeImageSourceLookup source;
                Archive::readFramed(in, source);
                return source;
            });
    } else {
        readLegacyImages(in);
    }

    in.openTag(StreamTag::Map);
    keySets.clear();
    quint32 count = in.readCount(2 + 4 + 4 + 2 + 4);
    for (quint32 i = 0; i < count; ++i) {
        SkinPropertyKey key;
        Archive::readFramed(in, key);
        std::set<uint32_t> numbers;
        in >> numbers;
        keySets.insert_or_assign(key, std::move(numbers));
    }
    in.closeTag(StreamTag::Map);

    skinSets.clear();
    in >> count;
    // Unlike the key sets, this list and the two after it have no map tag around them, so the
    // count is read plainly and checked separately.
    in.checkCount(count, 2 + 4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        auto skinSet = std::make_shared<InterfaceSkinSet>(0);
        Archive::readFramed(in, *skinSet);
        // Skin sets are filed under the number they carry, which is why write stores no separate
        // key for them.
        const int32_t number = skinSet->number;
        skinSets.insert_or_assign(number, std::move(skinSet));
    }

    texts.clear();
    in >> count;
    in.checkCount(count, 4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 number = 0;
        QString text;
        in >> number >> text;
        texts.insert_or_assign(number, text);
    }

    propertyValues.clear();
    in >> count;
    in.checkCount(count, 4 + 4);
    for (quint32 i = 0; i < count; ++i) {
        quint32 kind = 0;
        quint32 valueCount = 0;
        in >> kind >> valueCount;
        in.checkCount(valueCount, 4 + 4);
        // Creates the entry even when no values follow; a kind that occurs twice has its values
        // merged into one map.
        PropertyValues& values = propertyValues[kind];
        for (quint32 j = 0; j < valueCount; ++j) {
            QString key;
            QVariant value;
            in >> key >> value;
            // The first value of a repeated pair stays.
            values.emplace(key, value);
        }
    }
}

// Must mirror the branch of read for version 695 and later, field by field.
void InterfaceTheme::write(OutStream& out) const
{
    out << name;
    Archive::writeFramed(out, firstImageSource);
    Archive::writeFramed(out, secondImageSource);
    for (const auto& map : imageSourceMaps) {
        out.openTag(StreamTag::Map, true);
        out << quint32(map.size());
        for (const auto& [number, source] : map) {
            out << quint32(number);
            Archive::writeFramed(out, source);
        }
        out.closeTag(StreamTag::Map);
    }

    out.openTag(StreamTag::Map, true);
    out << quint32(keySets.size());
    for (const auto& [key, numbers] : keySets) {
        Archive::writeFramed(out, key);
        out << numbers;
    }
    out.closeTag(StreamTag::Map);

    out << quint32(skinSets.size());
    for (const auto& [number, skinSet] : skinSets)
        Archive::writeFramed(out, *skinSet);

    out << quint32(texts.size());
    for (const auto& [number, text] : texts)
        out << quint32(number) << text;

    out << quint32(propertyValues.size());
    for (const auto& [kind, values] : propertyValues) {
        out << quint32(kind) << quint32(values.size());
        for (const auto& [key, value] : values)
            out << key << value;
    }
}

// A missing kind or key gives a reference to a shared invalid value, so the result can be bound
// without a null check. Other references last only until the theme's values change.
const QVariant& InterfaceTheme::propertyValue(uint32_t themeKind, const QString& key) const
{
    static const QVariant none;
    const auto kind = propertyValues.find(themeKind);
    if (kind == propertyValues.end())
        return none;
    const auto value = kind->second.find(key);
    return value == kind->second.end() ? none : value->second;
}

// A field follows the theme only while it still holds the previous theme's value. If the old theme
// says 5 and the new one 8, a field at 5 gives true and output 8; a field changed to 7 gives
// false. Output is overwritten in both cases, so callers have to heed the result.
bool InterfaceTheme::adoptValue(const InterfaceTheme* previous, uint32_t themeKind, const QString& key,
                                const QVariant& current, QVariant& output) const
{
    output = propertyValue(themeKind, key);
    if (!output.isValid())
        return false;
    // With no previous theme there is nothing to compare with, and the new value is taken whatever
    // the field holds.
    if (!previous)
        return true;
    const QVariant& before = previous->propertyValue(themeKind, key);
    return before.isValid() && before == current;
}

void ResourceKeys::read(InStream& in)
{
    quint32 ignored = 0;
    in >> ignored;
    in >> keys;
}

void ResourceKeys::write(OutStream& out) const
{
    // Readers skip the leading value.
    out << quint32(0) << keys;
}

// An unset number and an unknown one both give an empty string.
QString ResourceKeys::keyFor(uint32_t number) const
{
    if (number == Archive::INVALID_OBJECT)
        return QString();
    const auto found = keys.find(number);
    return found == keys.end() ? QString() : found->second;
}

// Scans every entry, as the map is ordered by number; several numbers may share a text, and the
// comparison is case-sensitive.
std::set<uint32_t> ResourceKeys::find(const QString& text) const
{
    std::set<uint32_t> numbers;
    for (const auto& [number, key] : keys)
        if (key == text)
            numbers.insert(number);
    return numbers;
}
