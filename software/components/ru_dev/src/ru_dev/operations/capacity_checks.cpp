/*
 * Decides whether a number of new objects still fits into an array of the current database, and
 * tells the user when it does not. The checks compare the count with capacityLeft, which reads
 * capacity and object count afresh, and on a shortfall show a refusal, either with the texts of
 * ObjectNames or with their own; only hasCapacity answers silently. Nothing is reserved, so
 * objects added between a check and the creation reduce the room. The last function counts the
 * elements of a timeline that use a frame array.
 */
#include "ru_dev/operations/capacity_checks.h"

#include <QCoreApplication>
#include <QObject>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "naming/object_names.h"
#include "programming/timeline.h"
#include "ru_dev/commands/command_refusal.h"

namespace PellixOperations {
namespace capacity_checks_detail {

constexpr Archive::ArrayId GROUPS = 5;
constexpr Archive::ArrayId STATIC_SCENES = 6;
constexpr Archive::ArrayId TIMELINES = 14;
constexpr Archive::ArrayId REMOTE_DEVICES = 20;
constexpr Archive::ArrayId KINET_POWER_SUPPLIES = 21;
constexpr Archive::ArrayId TAGS = 47;
constexpr Archive::ArrayId SCENES = 48;
constexpr Archive::ArrayId PIXEL_MATRICES = 8;
constexpr Archive::ArrayId FRAME_ARRAYS = 9;
constexpr Archive::ArrayId UNIVERSES = 30;
constexpr Archive::ArrayId STATIONS = 50;
constexpr Archive::ArrayId BACKGROUND_ELEMENTS = 51;

// Counts beyond int are far above every capacity; the texts take them clamped.
int textCount(uint64_t count)
{
    // 3,000,000,000 becomes 2,147,483,647; a plain cast to int could turn it negative.
    return count > uint64_t(INT32_MAX) ? INT32_MAX : int(count);
}

// A check with texts of its own, in the "%1" form: the number that still fits, also 0.
bool checkWithOwnTexts(Archive::ArrayId arrayId, uint64_t count, const char* text, const char* informative)
{
    const uint64_t left = capacityLeft(arrayId);
    if (count <= left)
        return true;
    // The texts arrive as untranslated literals and are looked up here, so the context must be the
    // one that callers name in QT_TRANSLATE_NOOP.
    return refuseWithMessage(QCoreApplication::translate("PellixOperations", text),
                             QCoreApplication::translate("PellixOperations", informative).arg(QString::number(left)));
}

} // namespace capacity_checks_detail

uint64_t capacityLeft(Archive::ArrayId arrayId)
{
    // Both numbers are signed and are compared before the subtraction: capacity 100 with 98
    // objects leaves 2, with 103 it leaves 0.
    const int64_t capacity = Archive::arrayCapacity(arrayId, Archive::CURRENT_DATABASE);
    const int64_t count = Archive::objectCount(arrayId, Archive::CURRENT_DATABASE);
    // An array loaded over its capacity has no room left, rather than a wrapped count.
    return capacity > count ? uint64_t(capacity - count) : 0;
}

bool hasCapacity(Archive::ArrayId arrayId, uint64_t count)
{
    // An exact fit passes, and a count of 0 passes even when the array is full.
    return count <= capacityLeft(arrayId);
}

bool checkArrayCapacity(Archive::ArrayId arrayId, uint64_t count)
{
    // Read once, so the decision and the number shown to the user agree.
    const uint64_t left = capacityLeft(arrayId);
    if (count <= left)
        return true;
    showCapacityRefusal(arrayId, left, count);
    return false;
}

void showCapacityRefusal(Archive::ArrayId objectKind, uint64_t available, uint64_t needed)
{
    using namespace capacity_checks_detail;
    // The parameters come as available, then needed, but the main text takes the needed count and
    // the second text the room left.
    refuseWithMessage(ObjectNames::insufficientCapacityText(objectKind, textCount(needed)),
                      ObjectNames::capacityLeftText(objectKind, textCount(available)));
}

bool hasCapacityFor(uint64_t count)
{
    // The overload without an array id means remote devices; like the one with an id, and unlike
    // hasCapacity, it shows the refusal.
    return checkArrayCapacity(capacity_checks_detail::REMOTE_DEVICES, count);
}

bool hasCapacityFor(Archive::ArrayId arrayId, uint64_t count)
{
    return checkArrayCapacity(arrayId, count);
}

bool hasCapacityForKinetPowerSupplies(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::KINET_POWER_SUPPLIES, count);
}

bool hasCapacityForUniverses(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::UNIVERSES, count);
}

bool hasCapacityForTimelines(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::TIMELINES, count);
}

bool hasCapacityForTags(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::TAGS, count);
}

bool hasCapacityForStaticScenes(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::STATIC_SCENES, count);
}

bool hasCapacityForScenes(uint64_t count)
{
    return checkArrayCapacity(capacity_checks_detail::SCENES, count);
}

bool checkGroupCapacity(uint64_t count, bool explainDefaultGroups)
{
    using namespace capacity_checks_detail;
    const uint64_t left = capacityLeft(GROUPS);
    if (count <= left)
        return true;
    QString text = QObject::tr("There is insufficient capacity to create these groups.");
    if (explainDefaultGroups)
        text += QLatin1Char('\n') + QObject::tr("Adding these fixtures requires new default groups to be created.");
    // %n takes an int and selects the plural form, so the room left goes through textCount first.
    return refuseWithMessage(text,
                             QObject::tr("You can only create %n more group(s) in this project.", "", textCount(left)));
}

bool checkFrameArrayCapacity(uint64_t count)
{
    using namespace capacity_checks_detail;
    const uint64_t left = capacityLeft(FRAME_ARRAYS);
    if (count <= left)
        return true;
    return refuseWithMessage(
        QObject::tr("There is insufficient capacity to create these frame arrays."),
        QObject::tr("You can only create %n more frame array(s) in this project.", "", textCount(left)));
}

bool checkPixelMatrixCapacity(uint64_t count)
{
    // These texts use %1 rather than %n, so the wording stays the same for any number, 1 included.
    return capacity_checks_detail::checkWithOwnTexts(
        capacity_checks_detail::PIXEL_MATRICES, count,
        QT_TRANSLATE_NOOP("PellixOperations", "There is insufficient capacity to create these pixel matrices."),
        QT_TRANSLATE_NOOP("PellixOperations", "You can only create %1 more pixel matrices in this project."));
}

bool checkBackgroundElementCapacity(uint64_t count)
{
    return capacity_checks_detail::checkWithOwnTexts(
        capacity_checks_detail::BACKGROUND_ELEMENTS, count,
        QT_TRANSLATE_NOOP("PellixOperations", "There is insufficient capacity to create these background elements."),
        QT_TRANSLATE_NOOP("PellixOperations", "You can only create %1 more background elements in this project."));
}

bool checkStationCapacity(uint64_t count)
{
    return capacity_checks_detail::checkWithOwnTexts(
        capacity_checks_detail::STATIONS, count,
        QT_TRANSLATE_NOOP("PellixOperations", "There is insufficient capacity to create these stations."),
        QT_TRANSLATE_NOOP("PellixOperations", "You can only create %1 more stations in this project."));
}

uint32_t timelineFrameArrayCount(Archive::ObjectId timelineId)
{
    const auto timeline = Archive::get<Timeline>(timelineId);
    // A timeline that does not exist gives 0, the same as one without frame arrays.
    if (!timeline)
        return 0;
    uint32_t count = 0;
    timeline->collectUsage([&](uint32_t elementId) {
        // -1 marks an element without a frame array. Elements are counted, not distinct arrays:
        // two reported elements with the same frame array give 2.
        if (timeline->elementFrameArrayId(elementId) != -1)
            ++count;
    });
    return count;
}

} // namespace PellixOperations
