/*
 * Turns enumeration codes into translated texts by indexing constant tables of English source
 * strings. Content targets, dimmer curves, element shapes and space types are translated on every
 * call through one bounds-checked helper. Skew directions and types come from a shared cache of
 * finished texts, which the first lookup fills under a mutex and a later explicit call refills. An
 * unlisted code does not fail on either route: the first substitutes "Unknown", the second clamps
 * to the last entry.
 */
#include "naming/enum_display_names.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>

#include <QtCore/QCoreApplication>

#include "output/built_in_tables.h"

namespace enum_display_names_detail {

QString fromTable(const char* context, std::span<const char* const> table, uint32_t code)
{
    // The code is compared with the table size before the read, so element shape 2, one past the
    // last entry, gives "Unknown", looked up in the caller's context.
    const char* text = code < table.size() ? table[code] : "Unknown";
    return QCoreApplication::translate(context, text);
}

// QT_TRANSLATE_NOOP only marks a text for extraction and leaves it in English; its context must
// match the one passed to translate later, or the translation is not found.
constexpr std::array<const char*, 8> contentTargetNames = {
    QT_TRANSLATE_NOOP("Content Target name", "Primary"),  QT_TRANSLATE_NOOP("Content Target name", "Secondary"),
    QT_TRANSLATE_NOOP("Content Target name", "Target 3"), QT_TRANSLATE_NOOP("Content Target name", "Target 4"),
    QT_TRANSLATE_NOOP("Content Target name", "Target 5"), QT_TRANSLATE_NOOP("Content Target name", "Target 6"),
    QT_TRANSLATE_NOOP("Content Target name", "Target 7"), QT_TRANSLATE_NOOP("Content Target name", "Target 8"),
};
constexpr uint32_t kAllContentTargets = 255;

constexpr std::array<const char*, 2> elementShapeNames = {
    QT_TRANSLATE_NOOP("Element shape name", "Square"),
    QT_TRANSLATE_NOOP("Element shape name", "Round"),
};

constexpr std::array<const char*, 3> spaceTypeNames = {
    QT_TRANSLATE_NOOP("SpaceType name", "Dependent"),
    QT_TRANSLATE_NOOP("SpaceType name", "Independent"),
    QT_TRANSLATE_NOOP("SpaceType name", "Independent Except Off"),
};

// The last entry of each skew table stands for every code beyond the others.
constexpr std::array<const char*, 6> skewDirectionSource = {
    QT_TRANSLATE_NOOP("Skew Direction", "Forwards"), QT_TRANSLATE_NOOP("Skew Direction", "Backwards"),
    QT_TRANSLATE_NOOP("Skew Direction", "In"),       QT_TRANSLATE_NOOP("Skew Direction", "Out"),
    QT_TRANSLATE_NOOP("Skew Direction", "Shuffled"), QT_TRANSLATE_NOOP("Skew Direction", "Unknown"),
};
constexpr std::array<const char*, 8> skewTypeSource = {
    QT_TRANSLATE_NOOP("Skew Type", "None"),         QT_TRANSLATE_NOOP("Skew Type", "Snaps"),
    QT_TRANSLATE_NOOP("Skew Type", "Individually"), QT_TRANSLATE_NOOP("Skew Type", "Wave"),
    QT_TRANSLATE_NOOP("Skew Type", "Spread"),       QT_TRANSLATE_NOOP("Skew Type", "Staggered"),
    QT_TRANSLATE_NOOP("Skew Type", "Multispeed"),   QT_TRANSLATE_NOOP("Skew Type", "Unknown"),
};

// The mutex guards the flag and both tables, because a refill replaces texts that another thread
// may be reading.
struct SkewNames
{
    std::mutex mutex;
    bool initialised = false;
    std::array<QString, skewDirectionSource.size()> directions;
    std::array<QString, skewTypeSource.size()> types;
};

SkewNames& skewNames()
{
    static SkewNames names;
    return names;
}

template <std::size_t N>
void translateInto(std::array<QString, N>& texts, const char* context, const std::array<const char*, N>& source)
{
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = QCoreApplication::translate(context, source[i]);
}

// Expects the caller to hold the mutex; locking it here again would be an error, since std::mutex
// is not recursive.
void initialiseLocked(SkewNames& names)
{
    translateInto(names.directions, "Skew Direction", skewDirectionSource);
    translateInto(names.types, "Skew Type", skewTypeSource);
    names.initialised = true;
}

// N is deduced from the chosen member, so the clamp fits either table: direction code 9 becomes
// min(9, 5) = 5, the "Unknown" entry.
template <std::size_t N>
QString lookUpSkew(std::array<QString, N> SkewNames::*table, uint32_t code)
{
    SkewNames& names = skewNames();
    std::lock_guard lock(names.mutex);
    if (!names.initialised)
        initialiseLocked(names);
    // The text is copied while the lock is still held, so a later refill does not change what the
    // caller received.
    return (names.*table)[std::min<std::size_t>(code, N - 1)];
}

} // namespace enum_display_names_detail

QString contentTargetIndexName(uint32_t index)
{
    using namespace enum_display_names_detail;
    // Tested first, because 255 lies outside the eight-entry table and would otherwise come out as
    // "Unknown".
    if (index == kAllContentTargets)
        return QCoreApplication::translate("Content Target name", "All Content Targets");
    return fromTable("Content Target name", contentTargetNames, index);
}

QString dimmerCurveName(uint32_t curveId)
{
    return enum_display_names_detail::fromTable(BuiltInTables::DIMMER_CURVE_NAME_CONTEXT,
                                                BuiltInTables::dimmerCurveNames(), curveId);
}

QString elementShapeName(uint32_t shape)
{
    return enum_display_names_detail::fromTable("Element shape name", enum_display_names_detail::elementShapeNames,
                                                shape);
}

QString spaceTypeName(uint32_t spaceType)
{
    return enum_display_names_detail::fromTable("SpaceType name", enum_display_names_detail::spaceTypeNames,
                                                spaceType);
}

QString skewDirectionName(uint32_t direction)
{
    return enum_display_names_detail::lookUpSkew(&enum_display_names_detail::SkewNames::directions, direction);
}

QString skewTypeName(uint32_t skewType)
{
    return enum_display_names_detail::lookUpSkew(&enum_display_names_detail::SkewNames::types, skewType);
}

void initialiseSkewNames()
{
    auto& names = enum_display_names_detail::skewNames();
    std::lock_guard lock(names.mutex);
    // Runs without looking at the flag, so tables that are already filled are translated again.
    enum_display_names_detail::initialiseLocked(names);
}
