/*
 * Builds tag sets of each supported kind in a scratch database and reads them back from the
 * archive: their tags, the times and days those carry, the scheduling events made for them, and
 * the colour and number a new set receives. Edits run in a context that is committed before the
 * checks, and between the two only object ids are passed on. The later tests go beyond a single
 * build, running the schedule builder again over finished sets and comparing the usage tracker's
 * answers for them.
 */
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "command_test_support.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/rotary_dial_properties.h"
#include "appengine/usage_tracker.h"
#include "appengine_test_support.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/operations/tag_set_builder.h"
#include "interactions/interaction_property_library.h"
#include "project/gui_features.h"
#include "project/project_defaults.h"
#include "ru_dev/operations/schedule_builder.h"
#include "stream_test_io.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"
#include "util/scheduling_event.h"

namespace tag_set_builder_test {
namespace {

// A dial with as many program positions as the test asks for, labelled "P1", "P2", ...
class CountedDial : public RotaryDialProperties
{
public:
    explicit CountedDial(int count) : m_count(count) {}
    QString runLabel() const override { return QStringLiteral("Run"); }
    int programCount() const override { return m_count; }
    // Indexes start at 0 and labels at 1, so index 18 gives "P19".
    QString programLabel(int index) const override { return QStringLiteral("P%1").arg(index + 1); }

private:
    int m_count;
};

// An Orvane flavour whose number of dial positions the test chooses; the dial itself is handed to
// the base class.
class DialFlavour : public FlavourDefinition
{
public:
    explicit DialFlavour(int positions) : FlavourDefinition(new CountedDial(positions), nullptr, Links()) {}
    uint8_t kind() const override { return Orvane; }
    void initialiseGuiFeatures(GuiFeatures&) const override {}
};

// The edits of these tests go through here, so that what a callable stores is committed before the
// test reads it back.
template <class F>
void inContext(F&& f)
{
    command_test::commitEdit(std::forward<F>(f));
}

// The stored form of an object, to compare objects field by field.
QByteArray bytesOf(const Archive::ObjectBase& object)
{
    return korvel::test::binaryBytes([&object](OutStream& out) { object.write(out); });
}

class TagSetBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inContext([this] {
            ProjectDefaults::ensureDefaults(m_database.id());
            InteractionPropertyLibrary::createIfMissing();
            UsageTracker::getOrCreateAll();
        });
    }

    static const FlavourDefinition& flavour()
    {
        // Built at the first call and kept until the program ends, so the reference handed out,
        // also as build's default argument, stays valid.
        static const OrvaneFlavourDefinition definition;
        return definition;
    }

    // Builds the kind in a committed context; -1 when the builder made nothing.
    static int32_t build(uint8_t kind, const FlavourDefinition& edition = flavour())
    {
        int32_t id = -1;
        inContext([&] {
            // A null pointer means the builder made nothing. Only the id leaves the callable, and
            // later reads fetch the stored set by it.
            auto set = TagSetBuilder(edition).build(kind);
            id = set ? int32_t(set->objectId()) : -1;
        });
        return id;
    }

    static Archive::ConstObjectPtr<TagSet> set(int32_t id) { return Archive::get<TagSet>(Archive::ObjectId(id)); }
    static Archive::ConstObjectPtr<Tag> tag(int32_t setId, int index)
    {
        return Archive::get<Tag>(set(setId)->tagAt(index));
    }

    // "number:name" of each tag of the set, in order.
    static QStringList tagRows(int32_t setId)
    {
        QStringList rows;
        for (const Archive::ObjectId id : set(setId)->tags) {
            const auto tag = Archive::get<Tag>(id);
            // An id with no tag behind it gives a "missing" row, so that a dangling entry shows up
            // in the comparison instead of being dereferenced.
            rows << (tag ? QStringLiteral("%1:%2").arg(tag->userObjectId.number()).arg(tag->userObjectId.name())
                         : QStringLiteral("missing"));
        }
        return rows;
    }

    static size_t count(Archive::ArrayId arrayId)
    {
        size_t n = 0;
        for (auto it = Archive::iterate(arrayId); it.advance();)
            ++n;
        return n;
    }

    // Keyed by id with the stored bytes as values, so that comparing two of these maps shows an
    // event added, removed or altered in a written field.
    static std::map<Archive::ObjectId, QByteArray> events()
    {
        std::map<Archive::ObjectId, QByteArray> result;
        for (auto it = Archive::iterate<Zelvo::SchedulingEvent>(); it.advance();)
            result[it.current().objectId()] = bytesOf(*it);
        return result;
    }

    static uint32_t eventOf(const Tag& tag)
    {
        const auto* scheduled = dynamic_cast<const AutoScheduledObject*>(&tag);
        return scheduled ? scheduled->scheduleEventId : Archive::INVALID_OBJECT;
    }

    ScratchProjectDatabase m_database;
};

TEST_F(TagSetBuilderTest, EachKindHoldsItsTagsInOrder)
{
    struct Row
    {
        uint8_t kind;
        TagSet::Type type;
        QStringList tags;
    } rows[] = {
        {0, TagSet::Type::Occupancy, {"1:Unoccupied", "2:Occupied"}},
        {1, TagSet::Type::DayNight, {"1:Night-time", "2:Daytime"}},
        {2, TagSet::Type::TwentyFourHourRhythm, {"1:Morning", "2:Afternoon", "3:Evening", "4:Overnight"}},
        {3, TagSet::Type::TypeOfDay, {"1:Non-working", "2:Working"}},
        {4, TagSet::Type::OpeningTimes, {"1:Closed", "2:Open"}},
        {5, TagSet::Type::Emergency, {"1:Non-Emergency", "2:Emergency"}},
        {6, TagSet::Type::Season, {"1:Spring", "2:Summer", "3:Autumn", "4:Winter"}},
        {8, TagSet::Type::RotaryDial, {"1:RUN", "2:PG1", "3:PG2", "4:PG3", "5:PG4"}},
        {254, TagSet::Type::Custom, {"1:", "2:"}},
    };
    for (const Row& row : rows) {
        const int32_t id = build(row.kind);
        // Stops at a refused build, since -1 is no id to look a set up with.
        ASSERT_GE(id, 0) << int(row.kind);
        EXPECT_EQ(set(id)->type(), row.type) << int(row.kind);
        EXPECT_EQ(tagRows(id), row.tags) << int(row.kind);
        EXPECT_EQ(set(id)->userObjectId.number(), 0) << "the caller numbers the set";
        EXPECT_EQ(set(id)->colour, 0u) << "and colours it";
    }

    // Kinds without a builder make nothing at all.
    const size_t sets = count(46);
    // Counted before the refused builds, so that a set or tag left behind by one of them would
    // show even though it returned -1.
    const size_t tags = count(47);
    for (const uint8_t kind : {7, 9, 10, 11, 255})
        EXPECT_EQ(build(kind), -1) << int(kind);
    EXPECT_EQ(count(46), sets);
    EXPECT_EQ(count(47), tags);
}

TEST_F(TagSetBuilderTest, CalendarTagsCarryTheirTimesAndTheirEvents)
{
    const int32_t dayNight = build(1);
    const auto night = Archive::ConstObjectPtr<AstroOrActualTimeTag>::castFrom(tag(dayNight, 0));
    const auto day = Archive::ConstObjectPtr<AstroOrActualTimeTag>::castFrom(tag(dayNight, 1));
    // The cast gives null for a tag of another class, so this settles the classes before the
    // fields are read.
    ASSERT_TRUE(night && day);
    EXPECT_EQ(night->astronomicalEvent, uint8_t(AstronomicalEvent::Sunset));
    EXPECT_EQ(day->astronomicalEvent, uint8_t(AstronomicalEvent::Sunrise));
    EXPECT_EQ(night->astroOffset(), 0);
    // Only the daytime tag's event is looked up, as the pair shares a single event and the daytime
    // tag is the one that has it.
    EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(day->scheduleEventId)) << "the events exist after the build";

    const int32_t rhythm = build(2);
    // In tag order: Morning, Afternoon, Evening, Overnight. The two at a fixed time take it from
    // actualTime(), noon and midnight, which is checked after the loop.
    const uint8_t events[] = {uint8_t(AstronomicalEvent::CivilDawn), uint8_t(AstronomicalEvent::FixedTime),
                              uint8_t(AstronomicalEvent::Sunset), uint8_t(AstronomicalEvent::FixedTime)};
    for (int i = 0; i < 4; ++i) {
        const auto time = Archive::ConstObjectPtr<AstroOrActualTimeTag>::castFrom(tag(rhythm, i));
        ASSERT_TRUE(time) << i;
        EXPECT_EQ(time->astronomicalEvent, events[i]) << i;
        EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(time->scheduleEventId)) << i;
    }
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>::castFrom(tag(rhythm, 1))->actualTime(), QTime(12, 0));
    EXPECT_EQ(Archive::ConstObjectPtr<AstroOrActualTimeTag>::castFrom(tag(rhythm, 3))->actualTime(), QTime(0, 0));

    const int32_t typeOfDay = build(3);
    const auto weekend = Archive::ConstObjectPtr<DaysOfWeekTag>::castFrom(tag(typeOfDay, 0));
    const auto working = Archive::ConstObjectPtr<DaysOfWeekTag>::castFrom(tag(typeOfDay, 1));
    ASSERT_TRUE(weekend && working);
    // One bit a day, with bit 0 for Sunday and bit 6 for Saturday: 0x01 | 0x40 = 0x41. The working
    // days are bits 1 to 5, 0x3E, so the two masks share no day and together cover the week, 0x7F.
    EXPECT_EQ(weekend->days, (1u << 0) | (1u << 6));
    EXPECT_EQ(working->days, 0x3Eu) << "Monday to Friday";

    const int32_t seasons = build(6);
    for (int i = 0; i < 4; ++i) {
        const auto season = Archive::ConstObjectPtr<AnnualEventTag>::castFrom(tag(seasons, i));
        ASSERT_TRUE(season) << i;
        EXPECT_EQ(season->day, 1) << i;
        // Months count from 1: i = 0 gives 3 and i = 3 gives 12.
        EXPECT_EQ(season->storedMonth, 3 + 3 * i) << "March, June, September, December";
        EXPECT_TRUE(Archive::get<Zelvo::SchedulingEvent>(season->scheduleEventId)) << i;
    }
}

TEST_F(TagSetBuilderTest, OpeningTimesAreWeekdaysNineToFiveOnAComplexOpenTag)
{
    const int32_t id = build(4);
    const auto stored = Archive::get<OpeningTimesTagSet>(Archive::ObjectId(id));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->periods.size(), 5u);
    const auto open = Archive::ConstObjectPtr<ComplexScheduleTag>::castFrom(tag(id, 1));
    ASSERT_TRUE(open);
    EXPECT_FALSE(Archive::ConstObjectPtr<ComplexScheduleTag>::castFrom(tag(id, 0))) << "Closed is a plain tag";
    for (uint8_t day = 1; day <= 5; ++day) {
        // Days run from 1 for Monday while periods are indexed from 0, so Friday's is periods[4].
        const OpenPeriod& period = stored->periods[day - 1];
        EXPECT_EQ(period.startDay, day);
        EXPECT_EQ(period.endDay, day);
        EXPECT_EQ(period.startTime, QTime(9, 0));
        EXPECT_EQ(period.endTime, QTime(17, 0));
        ASSERT_NE(period.eventId, OpenPeriod::NO_EVENT) << int(day);
        EXPECT_TRUE(IdList::contains(open->scheduleEventIds, period.eventId)) << int(day);
    }
    // The lookups above would pass over an extra id in the tag's list; the size does not.
    EXPECT_EQ(open->scheduleEventIds.size(), 5u);
}

// The events the builders make are exactly what the schedule builder makes of the sets:
// running it again over each set changes no event and adds none.
TEST_F(TagSetBuilderTest, TheGeneratedSchedulesAreTheScheduleBuildersOwn)
{
    std::vector<int32_t> sets;
    // The kinds whose tags carry scheduling events. The sum below gives their counts in this same
    // order, 16 events in all.
    for (const uint8_t kind : {1, 2, 3, 4, 6})
        sets.push_back(build(kind));
    const auto before = events();
    // Day and night has one event, for its daytime; the others one a tag or period.
    EXPECT_EQ(before.size(), 1u + 4u + 2u + 5u + 4u);
    inContext([&] {
        for (const int32_t id : sets) {
            ScheduleBuilder again(Archive::CURRENT_DATABASE);
            // The events of these sets already exist, so the builder has to recognise them; a
            // duplicate would appear in createdEvents().
            again.buildTagSet(*set(id));
            EXPECT_FALSE(again.createdEvents().any()) << id;
        }
    });
    // Contents are compared as well as ids, so an event rewritten with other values fails here
    // even when none was created.
    EXPECT_EQ(events(), before);
}

TEST_F(TagSetBuilderTest, ARotaryDialSetTakesAtMostNineteenPositions)
{
    const DialFlavour many(25);
    const int32_t big = build(8, many);
    const QStringList rows = tagRows(big);
    // Of the 25 positions 19 are taken, which makes 20 tags with the Run tag in front. The last
    // has index 18 and so the label P19.
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(rows.front(), QStringLiteral("1:Run"));
    EXPECT_EQ(rows.back(), QStringLiteral("20:P19"));

    const DialFlavour few(4);
    EXPECT_EQ(tagRows(build(8, few)), (QStringList{"1:Run", "2:P1", "3:P2", "4:P3", "5:P4"}));
}

TEST_F(TagSetBuilderTest, LeastUsedColourPrefersTheEarlierOnATie)
{
    using ZelvoOperations::TAG_SET_PALETTE;
    // Replaces the stored tag sets by one for each given colour, so that a call counts nothing
    // from the call before it, and asks for the colour only after the commit.
    const auto colourSets = [](const std::vector<uint32_t>& colours) {
        inContext([&] {
            for (auto it = Archive::iterate<TagSet>(); it.advance();)
                Archive::remove(TagSet::ARRAY_ID, it.current());
            for (const uint32_t colour : colours)
                Archive::create<CustomTagSet>()->colour = colour;
        });
        return ZelvoOperations::leastUsedTagSetColour();
    };
    const std::vector<uint32_t> palette(TAG_SET_PALETTE.begin(), TAG_SET_PALETTE.end());
    EXPECT_EQ(colourSets({}), 0xFFEE1C25u);
    // The first palette colour is used twice and the second once, so the third wins as the
    // earliest without a use.
    EXPECT_EQ(colourSets({0xFFEE1C25u, 0xFFEE1C25u, 0xFFF58225u}), 0xFFFEF102u);
    // With each palette colour used once, the tie goes to the first.
    EXPECT_EQ(colourSets(palette), 0xFFEE1C25u);
    // Colours outside the palette, however close, count for none of its colours.
    std::vector<uint32_t> nearMisses(palette.begin() + 1, palette.end());
    // The list so far holds the palette without its first colour. The two added values differ from
    // that one in the last digit and in the top byte, so its count stays 0 and it wins.
    nearMisses.push_back(0xFFEE1C26u);
    nearMisses.push_back(0x00EE1C25u);
    EXPECT_EQ(colourSets(nearMisses), 0xFFEE1C25u);
}

TEST_F(TagSetBuilderTest, CreatingASetNumbersColoursAndEntersIt)
{
    // Adds up both entry lists of the library, so the test does not depend on which of them a new
    // tag set lands in.
    const auto interactionEntries = [] {
        const auto library = Archive::get<InteractionPropertyLibrary>(InteractionPropertyLibrary::OBJECT_ID);
        return library->entries(0).size() + library->entries(1).size();
    };
    const size_t entriesBefore = interactionEntries();
    int32_t first = -1;
    int32_t second = -1;
    // Two contexts, so that the first set is already stored when the second is numbered and
    // coloured.
    inContext([&] { first = ZelvoOperations::createTagSet(1, flavour()); });
    inContext([&] { second = ZelvoOperations::createTagSet(6, flavour()); });
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(set(first)->userObjectId.number(), 1);
    EXPECT_EQ(set(second)->userObjectId.number(), 2);
    EXPECT_EQ(set(first)->colour, 0xFFEE1C25u);
    // One use of the first colour puts it behind the second, which has none yet.
    EXPECT_EQ(set(second)->colour, 0xFFF58225u);
    EXPECT_GT(interactionEntries(), entriesBefore) << "registered as interaction properties";
    // Index 3 is the last of the four season tags; it has to lead back to its own set.
    EXPECT_EQ(UsageTracker::tagSetOfTag(int32_t(set(second)->tagAt(3))), second);
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(6), 1u);

    // Kind 7 has no builder, and the caller passes that on as -1.
    inContext([&] { EXPECT_EQ(ZelvoOperations::createTagSet(7, flavour()), -1); });
    appengine_test::expectIndexAsRebuilt(
        [&] {
            // Each tag of both sets gives a row such as "5>1 events 1": tag id, owning set, number
            // of events. The count of sets of a kind and the next free number in array 46 follow.
            // They are collected in a callable, so the helper can read them from the tracker as
            // often as it needs.
            QStringList facts;
            for (const int32_t id : {first, second})
                for (const Archive::ObjectId tagId : set(id)->tags)
                    facts << QStringLiteral("%1>%2 events %3")
                                 .arg(tagId)
                                 .arg(UsageTracker::tagSetOfTag(int32_t(tagId)))
                                 .arg(UsageTracker::eventsForTag(int32_t(tagId)).count());
            facts << QString::number(UsageTracker::tagSetCountOfKind(1))
                  << QString::number(UsageTracker::peekNextNumber(46, -1));
            return facts;
        },
        "after creating two sets");
}

} // namespace
} // namespace tag_set_builder_test
