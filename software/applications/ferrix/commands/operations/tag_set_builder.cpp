/*
 * Creates the tag objects and tag sets of a project in the archive. build() picks one method per
 * kind; each of them creates the set, appends its tags in their final order and, for
 * calendar-driven kinds, passes the filled set to ScheduleBuilder as the last step, because the
 * schedule is derived from tags that must already be there. All objects go into the builder's one
 * database. createTagSet() runs a builder on the current database and adds what the builder leaves
 * open: number, colour, usage index entries and the interaction property.
 */
#include "commands/operations/tag_set_builder.h"

#include <algorithm>

#include <QtCore/QCoreApplication>
#include <QtCore/QTime>

#include "appengine/flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "interactions/interaction_property_library.h"
#include "ru_dev/operations/schedule_builder.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

namespace tag_set_builder_detail {

constexpr int32_t TAG_SET_KIND = 46;

// Looks the text up at run time in the context "TagSetBuilder". The context has to match the one
// in the QT_TRANSLATE_NOOP marks below, otherwise Qt finds no translation and returns the source
// text.
QString builderText(const char* text)
{
    return QCoreApplication::translate("TagSetBuilder", text);
}

// An astronomical start without offset.
void setAstroEvent(AstroOrActualTimeTag& tag, AstronomicalEvent event)
{
    tag.setAstroEvent(uint8_t(event));
}

} // namespace tag_set_builder_detail

TagSetBuilder::TagSetBuilder(const FlavourDefinition& flavour, Archive::DatabaseId databaseId)
    : m_flavour(flavour), m_databaseId(databaseId)
{
}

Archive::ObjectPtr<TagSet> TagSetBuilder::build(uint8_t kind)
{
    // The byte may hold any value. One without a case ends in the empty handle before any object
    // is created, so callers only have to test the handle.
    switch (TagSet::Type(kind)) {
    case TagSet::Type::Occupancy: return buildOccupancy();
    case TagSet::Type::DayNight: return buildDayNight();
    case TagSet::Type::TwentyFourHourRhythm: return buildTwentyFourHourRhythm();
    case TagSet::Type::TypeOfDay: return buildTypeOfDay();
    case TagSet::Type::OpeningTimes: return buildOpeningTimes();
    case TagSet::Type::Emergency: return buildEmergency();
    case TagSet::Type::Season: return buildSeason();
    case TagSet::Type::RotaryDial: return buildRotaryDial();
    case TagSet::Type::Custom: return buildCustom();
    default: return {};
    }
}

template <class T>
Archive::ObjectPtr<T> TagSetBuilder::appendTag(TagSet& set, const QString& name)
{
    auto tag = Archive::create<T>(m_databaseId);
    // The size is read before the tag is inserted, so the first tag gets 0 + 1 = 1 and the next
    // one 2. Inserting first would start the numbers at 2.
    tag->userObjectId.setNumber(int32_t(set.tags.size()) + 1);
    tag->userObjectId.setName(name);
    // The set keeps only the tag's id; the tag itself is an archive object of its own.
    set.insertTag(tag->objectId());
    return tag;
}

// Takes untranslated source texts and translates each one as its tag is made, so the stored names
// are in the language active at creation.
template <class Set>
Archive::ObjectPtr<Set> TagSetBuilder::buildPlain(std::initializer_list<const char*> names)
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<Set>(m_databaseId);
    for (const char* name : names)
        appendTag<Tag>(*set, builderText(name));
    return set;
}

Archive::ObjectPtr<CustomTagSet> TagSetBuilder::buildCustom()
{
    auto set = Archive::create<CustomTagSet>(m_databaseId);
    // Two tags without a name, told apart by their numbers 1 and 2.
    appendTag<Tag>(*set, QString());
    appendTag<Tag>(*set, QString());
    return set;
}

Archive::ObjectPtr<OccupancyTagSet> TagSetBuilder::buildOccupancy()
{
    return buildPlain<OccupancyTagSet>({QT_TRANSLATE_NOOP("TagSetBuilder", "Unoccupied"),
                                        QT_TRANSLATE_NOOP("TagSetBuilder", "Occupied")});
}

Archive::ObjectPtr<EmergencyTagSet> TagSetBuilder::buildEmergency()
{
    return buildPlain<EmergencyTagSet>({QT_TRANSLATE_NOOP("TagSetBuilder", "Non-Emergency"),
                                        QT_TRANSLATE_NOOP("TagSetBuilder", "Emergency")});
}

Archive::ObjectPtr<DayNightTagSet> TagSetBuilder::buildDayNight()
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<DayNightTagSet>(m_databaseId);
    // Each tag carries the event that starts it: night is tag 1 and begins at sunset, day is tag 2
    // and begins at sunrise.
    setAstroEvent(*appendTag<AstroOrActualTimeTag>(*set, builderText("Night-time")), AstronomicalEvent::Sunset);
    setAstroEvent(*appendTag<AstroOrActualTimeTag>(*set, builderText("Daytime")), AstronomicalEvent::Sunrise);
    ScheduleBuilder(m_databaseId).buildDayNight(*set);
    return set;
}

Archive::ObjectPtr<TwentyFourHourRhythmTagSet> TagSetBuilder::buildTwentyFourHourRhythm()
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<TwentyFourHourRhythmTagSet>(m_databaseId);
    setAstroEvent(*appendTag<AstroOrActualTimeTag>(*set, builderText("Morning")), AstronomicalEvent::CivilDawn);
    // Afternoon and Overnight start at fixed times, 12:00 and 00:00, while Morning and Evening
    // follow the sun.
    appendTag<AstroOrActualTimeTag>(*set, builderText("Afternoon"))->setActualTime(QTime(12, 0));
    setAstroEvent(*appendTag<AstroOrActualTimeTag>(*set, builderText("Evening")), AstronomicalEvent::Sunset);
    appendTag<AstroOrActualTimeTag>(*set, builderText("Overnight"))->setActualTime(QTime(0, 0));
    ScheduleBuilder(m_databaseId).buildTwentyFourHourRhythm(*set);
    return set;
}

Archive::ObjectPtr<TypeOfDayTagSet> TagSetBuilder::buildTypeOfDay()
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<TypeOfDayTagSet>(m_databaseId);
    // Days count from Sunday = 0, so 6 and 0 are the weekend. The two lists share no day and
    // together cover 0 to 6, which gives each day of the week exactly one tag.
    appendTag<DaysOfWeekTag>(*set, builderText("Non-working"))->setDays({6, 0}, true);
    appendTag<DaysOfWeekTag>(*set, builderText("Working"))->setDays({1, 2, 3, 4, 5}, true);
    ScheduleBuilder(m_databaseId).buildTypeOfDay(*set);
    return set;
}

Archive::ObjectPtr<OpeningTimesTagSet> TagSetBuilder::buildOpeningTimes()
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<OpeningTimesTagSet>(m_databaseId);
    appendTag<Tag>(*set, builderText("Closed"));
    appendTag<ComplexScheduleTag>(*set, builderText("Open"));
    // Monday to Friday, nine to five.
    for (uint8_t day = 1; day <= 5; ++day)
        set->addPeriod(day, QTime(9, 0), day, QTime(17, 0));
    // The periods must be in the set before this call, since the schedule is built from the set as
    // it stands.
    ScheduleBuilder(m_databaseId).buildOpeningTimes(*set);
    return set;
}

Archive::ObjectPtr<SeasonTagSet> TagSetBuilder::buildSeason()
{
    using namespace tag_set_builder_detail;
    auto set = Archive::create<SeasonTagSet>(m_databaseId);
    const char* const names[] = {QT_TRANSLATE_NOOP("TagSetBuilder", "Spring"),
                                 QT_TRANSLATE_NOOP("TagSetBuilder", "Summer"),
                                 QT_TRANSLATE_NOOP("TagSetBuilder", "Autumn"),
                                 QT_TRANSLATE_NOOP("TagSetBuilder", "Winter")};
    // Each season starts on the first of March, June, September and December.
    uint8_t month = 2;
    for (const char* name : names) {
        auto tag = appendTag<AnnualEventTag>(*set, builderText(name));
        tag->day = 1;
        // Months count from 0 here: 2 is March, and the steps of 3 give 5, 8 and 11 for June,
        // September and December. The 14 reached after Winter is not used.
        tag->setMonth(month);
        month = uint8_t(month + 3);
    }
    ScheduleBuilder(m_databaseId).buildSeason(*set);
    return set;
}

Archive::ObjectPtr<RotaryDialTagSet> TagSetBuilder::buildRotaryDial()
{
    const RotaryDialProperties& dial = m_flavour.rotaryDialProperties();
    auto set = Archive::create<RotaryDialTagSet>(m_databaseId);
    appendTag<Tag>(*set, dial.runLabel());
    // Caps the program tags, not the whole set: a dial with 25 programs gets 19 of them plus the
    // run tag, 20 tags in all. Program position 0 becomes tag 2, because the run tag comes first.
    const int positions = std::min(dial.programCount(), MAX_DIAL_POSITION_TAGS);
    for (int position = 0; position < positions; ++position)
        appendTag<Tag>(*set, dial.programLabel(position));
    return set;
}

Archive::ObjectPtr<Tag> TagSetBuilder::addTag(const QString& name, int32_t number)
{
    auto tag = Archive::create<Tag>(m_databaseId);
    tag->userObjectId.setNumber(number);
    tag->userObjectId.setName(name);
    return tag;
}

Archive::ObjectPtr<ComplexScheduleTag> TagSetBuilder::addComplexScheduleTag(const QString& name, int32_t number)
{
    auto tag = Archive::create<ComplexScheduleTag>(m_databaseId);
    tag->userObjectId.setNumber(number);
    tag->userObjectId.setName(name);
    return tag;
}

namespace ZelvoOperations {

int32_t createTagSet(uint8_t kind, const FlavourDefinition& flavour)
{
    using namespace tag_set_builder_detail;
    // The handle is typed as the base TagSet, which is enough for the steps below as they are the
    // same for all kinds.
    auto set = TagSetBuilder(flavour).build(kind);
    if (!set)
        return -1;
    const int32_t setId = int32_t(set->objectId());
    // The number is set before addTagSet() receives the set, so the index is given a set that
    // already has its number.
    set->userObjectId.setNumber(int32_t(UsageTracker::peekNextNumber(TAG_SET_KIND, -1)));
    set->colour = leastUsedTagSetColour();
    UsageTracker::addTagSet(*set);
    // Without an editable library the registration is skipped and the set is still created.
    if (auto library = InteractionPropertyLibrary::forEdit())
        library->addTagSet(setId);
    // The usage index is told for each tag which set it belongs to. An id that yields no tag is
    // passed over.
    for (const Archive::ObjectId tagId : set->tags)
        if (const auto tag = Archive::getCurrent<Tag>(tagId))
            UsageTracker::setTagValue(*tag, setId);
    return setId;
}

uint32_t leastUsedTagSetColour()
{
    // One counter per palette entry, all starting at 0, so a colour no set has yet beats every
    // used one.
    std::array<int, TAG_SET_PALETTE.size()> counts{};
    for (auto it = Archive::iterate<TagSet>(); it.advance();) {
        const auto found = std::find(TAG_SET_PALETTE.begin(), TAG_SET_PALETTE.end(), it->colour);
        if (found != TAG_SET_PALETTE.end())
            ++counts[size_t(found - TAG_SET_PALETTE.begin())];
    }
    // min_element returns the first of equal minima: counts of 1, 1, 0, 0 and so on pick the third
    // colour, and a project without tag sets gets the first.
    const auto least = std::min_element(counts.begin(), counts.end());
    return TAG_SET_PALETTE[size_t(least - counts.begin())];
}

} // namespace ZelvoOperations
