#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QString>

#include "archive/archive_ids.h"
#include "archive/object_ptr.h"

class ComplexScheduleTag;
class CustomTagSet;
class DayNightTagSet;
class EmergencyTagSet;
class FlavourDefinition;
class OccupancyTagSet;
class OpeningTimesTagSet;
class RotaryDialTagSet;
class SeasonTagSet;
class Tag;
class TagSet;
class TwentyFourHourRhythmTagSet;
class TypeOfDayTagSet;

// Builds the tag sets of the built-in kinds with their tags, in the order users know them
// and numbered from 1 in that order. The calendar-driven kinds (day and night, the
// 24-hour rhythm, the type of day, the opening times and the seasons) also get the
// scheduling events that switch their tags. Runs inside the caller's open edit context
// on the builder's database and never commits; archive errors pass to the caller. The
// set itself gets neither a number nor a colour here: the caller decides them.
class TagSetBuilder
{
public:
    // The largest number of dial positions that become tags.
    static constexpr int MAX_DIAL_POSITION_TAGS = 19;

    // The edition gives the rotary dial's labels.
    TagSetBuilder(const FlavourDefinition& flavour, Archive::DatabaseId databaseId = Archive::CURRENT_DATABASE);

    Archive::DatabaseId databaseId() const { return m_databaseId; }

    // The set of the kind (a TagSet::Type value); an empty handle for a kind without a
    // builder (7 Daylight, 9, 10 and any other value), with nothing created.
    Archive::ObjectPtr<TagSet> build(uint8_t kind);

    Archive::ObjectPtr<CustomTagSet> buildCustom();
    Archive::ObjectPtr<DayNightTagSet> buildDayNight();
    Archive::ObjectPtr<EmergencyTagSet> buildEmergency();
    Archive::ObjectPtr<OccupancyTagSet> buildOccupancy();
    Archive::ObjectPtr<OpeningTimesTagSet> buildOpeningTimes();
    Archive::ObjectPtr<RotaryDialTagSet> buildRotaryDial();
    Archive::ObjectPtr<SeasonTagSet> buildSeason();
    Archive::ObjectPtr<TwentyFourHourRhythmTagSet> buildTwentyFourHourRhythm();
    Archive::ObjectPtr<TypeOfDayTagSet> buildTypeOfDay();

    // A new tag of that name and number, in no set yet.
    Archive::ObjectPtr<Tag> addTag(const QString& name, int32_t number);
    Archive::ObjectPtr<ComplexScheduleTag> addComplexScheduleTag(const QString& name, int32_t number);

private:
    // A new tag of class T, named and numbered, appended to the set.
    template <class T>
    Archive::ObjectPtr<T> appendTag(TagSet& set, const QString& name);
    // Plain tags of these names, in order.
    template <class Set>
    Archive::ObjectPtr<Set> buildPlain(std::initializer_list<const char*> names);

    const FlavourDefinition& m_flavour;
    Archive::DatabaseId m_databaseId;
};

namespace ZelvoOperations {

// The colours tag sets are given, in order (0xAARRGGBB).
inline constexpr std::array<uint32_t, 10> TAG_SET_PALETTE = {0xFFEE1C25u, 0xFFF58225u, 0xFFFEF102u, 0xFF70BE44u,
                                                             0xFF03A45Eu, 0xFF00ACACu, 0xFF0465B2u, 0xFF21409Au,
                                                             0xFF592F93u, 0xFFA3218Eu};

// A new tag set of the kind in the current project, with its tags, the next free
// tag-set number and the least-used palette colour, entered in the usage index and
// registered as an interaction property. Only for kinds TagSetBuilder::build supports;
// another kind creates nothing and answers -1. Inside the caller's edit context.
int32_t createTagSet(uint8_t kind, const FlavourDefinition& flavour);
// The palette colour the fewest stored tag sets have (the earlier one on a tie); colours
// outside the palette count for none.
uint32_t leastUsedTagSetColour();

} // namespace ZelvoOperations
