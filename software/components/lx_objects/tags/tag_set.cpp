/*
 * Streams the state common to tag sets, edits their ordered tag list and answers what each kind
 * permits. The answers come from one table: a query calls the virtual type(), finds that kind's
 * row and returns its constant, or the stored flag where the row says so. Kind classes therefore
 * change these answers by overriding type() alone. The position of a tag matters, since the
 * default tag is simply the first one, so inserting, moving or removing at the front can change
 * it.
 */
#include "tags/tag_set.h"

#include <algorithm>
#include <iterator>

#include <QtCore/QCoreApplication>

#include "stream/stream_containers.h"

namespace TagSetDetail {

// Streams before this version held the fade time in whole seconds.
constexpr uint16_t kFadeInHundredthsVersion = 434;
constexpr uint16_t kColourVersion = 361;
constexpr uint16_t kDefaultTagSchedulableVersion = 735;

// Where allowsScheduling() takes its answer from.
enum class Scheduling : uint8_t
{
    Stored, // the set's allowScheduleEdits
    Always,
    Never,
};

// The constant traits of one kind, looked up by type.
struct KindRow
{
    TagSet::Type type;
    const char* name; // null: the kind has no display name
    Scheduling scheduling;
    bool hasDefaultTag;
    bool showsDefaultTag;
    bool isDialSet;
};

using enum TagSet::Type;

// Rows are searched by type, so their order is free except for the last: Base must stay there as
// the fallback of kindRow().
constexpr KindRow kKinds[] = {
    {Occupancy, QT_TRANSLATE_NOOP("TagSet::Type", "Occupancy"), Scheduling::Stored, true, true, false},
    {DayNight, QT_TRANSLATE_NOOP("TagSet::Type", "Day or night"), Scheduling::Always, true, true, false},
    {TwentyFourHourRhythm, QT_TRANSLATE_NOOP("TagSet::Type", "24-hour rhythm"), Scheduling::Always, false, true, false},
    {TypeOfDay, QT_TRANSLATE_NOOP("TagSet::Type", "Type of day"), Scheduling::Always, false, true, false},
    {OpeningTimes, QT_TRANSLATE_NOOP("TagSet::Type", "Opening times"), Scheduling::Always, true, true, false},
    {Emergency, QT_TRANSLATE_NOOP("TagSet::Type", "Emergency"), Scheduling::Stored, true, false, false},
    {Season, QT_TRANSLATE_NOOP("TagSet::Type", "Season"), Scheduling::Always, false, true, false},
    // No class answers for this kind; its row carries only the name.
    {Daylight, QT_TRANSLATE_NOOP("TagSet::Type", "Daylight"), Scheduling::Stored, true, true, false},
    {RotaryDial, QT_TRANSLATE_NOOP("TagSet::Type", "Rotary dial"), Scheduling::Stored, true, false, true},
    {HardwareInput, nullptr, Scheduling::Stored, true, true, false},
    {KVessaOutput, QT_TRANSLATE_NOOP("TagSet::Type", "kVessa Output"), Scheduling::Never, true, true, false},
    {Custom, QT_TRANSLATE_NOOP("TagSet::Type", "Custom"), Scheduling::Stored, true, true, false},
    {Base, nullptr, Scheduling::Stored, true, true, false},
};

const KindRow& kindRow(TagSet::Type type)
{
    const auto row = std::find_if(std::begin(kKinds), std::end(kKinds),
                                  [type](const KindRow& candidate) { return candidate.type == type; });
    // An unknown kind answers as the base class does.
    return row != std::end(kKinds) ? *row : kKinds[std::size(kKinds) - 1];
}

} // namespace TagSetDetail

void TagSet::read(InStream& in)
{
    readFramedUserObjectId(in, userObjectId);
    in >> enabled >> timeout >> fadeTime;
    // Brings old values to the current unit: 3 seconds become 300.
    if (in.version() < TagSetDetail::kFadeInHundredthsVersion)
        fadeTime *= 100;
    in >> setClass;
    // Colour is reset for older streams, whereas allowDefaultTagScheduling below keeps the value
    // the object already had, normally its constructor's default.
    if (in.version() >= TagSetDetail::kColourVersion)
        in >> colour;
    else
        colour = 0;
    in >> allowManualOverride >> allowScheduleEdits >> tags;
    if (in.version() >= TagSetDetail::kDefaultTagSchedulableVersion)
        in >> allowDefaultTagScheduling;
}

void TagSet::write(OutStream& out) const
{
    writeFramedUserObjectId(out, userObjectId);
    // The order must match read() field by field, with the fade already in hundredths.
    out << enabled << timeout << fadeTime << setClass << colour << allowManualOverride << allowScheduleEdits
        << tags << allowDefaultTagScheduling;
}

TagSet::Type TagSet::type() const
{
    return Type::Base;
}

bool TagSet::allowsScheduling() const
{
    // Always and Never disregard allowScheduleEdits, so changing that flag has no effect on the
    // answer for such kinds.
    switch (TagSetDetail::kindRow(type()).scheduling) {
    case TagSetDetail::Scheduling::Always:
        return true;
    case TagSetDetail::Scheduling::Never:
        return false;
    case TagSetDetail::Scheduling::Stored:
        break;
    }
    return allowScheduleEdits;
}

bool TagSet::hasDefaultTag() const
{
    return TagSetDetail::kindRow(type()).hasDefaultTag;
}

bool TagSet::showsDefaultTag() const
{
    return TagSetDetail::kindRow(type()).showsDefaultTag;
}

bool TagSet::isDialSet() const
{
    return TagSetDetail::kindRow(type()).isDialSet;
}

QString TagSet::typeName(Type type)
{
    // A null name must be caught here, before it reaches translate().
    const char* name = TagSetDetail::kindRow(type).name;
    return name ? QCoreApplication::translate("TagSet::Type", name) : QString();
}

Archive::ObjectId TagSet::tagAt(int index) const
{
    return unsigned(index) < tags.size() ? tags[unsigned(index)] : Archive::INVALID_OBJECT;
}

void TagSet::insertTag(Archive::ObjectId tagId, int index)
{
    // An index equal to the count lands here too. Duplicates are not checked, so the same id can
    // be listed twice.
    if (index < 0 || size_t(index) >= tags.size())
        tags.push_back(tagId);
    else
        tags.insert(tags.begin() + index, tagId);
}

int TagSet::removeTag(Archive::ObjectId tagId)
{
    const auto found = std::find(tags.begin(), tags.end(), tagId);
    if (found == tags.end())
        return -1;
    // Computed before erase(), which invalidates the iterator.
    const int index = int(found - tags.begin());
    tags.erase(found);
    return index;
}

std::pair<int, int> TagSet::moveTag(int from, int to)
{
    const int count = int(tags.size());
    // `to` may equal the count, as it names a gap between tags, while `from` must name a tag.
    if (from < 0 || from >= count || to < 0 || to > count)
        return {from, from + 1};
    const auto at = [this](int index) { return tags.begin() + index; };
    if (to < from) {
        // Moving 3 to 1 in A B C D rotates B C D into D B C: the list becomes A D B C and the
        // result is (1, 2).
        std::rotate(at(to), at(from), at(from + 1));
        return {to, to + 1};
    }
    if (to > from + 1) {
        // Moving 0 to 3 in A B C D gives B C A D. The tag ends at index 2, one below `to`, because
        // its removal shifts the tags before the gap down.
        std::rotate(at(from), at(from + 1), at(to));
        return {to - 1, to};
    }
    return {from, from + 1};
}

Archive::ObjectId TagSet::defaultTag() const
{
    // Both conditions are needed: front() on an empty vector is undefined.
    return hasDefaultTag() && !tags.empty() ? tags.front() : Archive::INVALID_OBJECT;
}
