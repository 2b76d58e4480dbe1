/*
 * Checks the tag set kinds by their member values, by their exact stream bytes and by what their
 * methods answer. tagSetBody spells out one fixed set as hex for a chosen stream version, and
 * sampleSet builds the same set in memory, so reading and writing are each held against something
 * the stream code did not produce. fields makes two sets comparable in one step but covers only
 * the part shared by the kinds, so a kind's own members are checked separately. The later tests
 * cover cloning and the list operations on tags and periods. The tests share these helpers but no
 * objects, so they do not depend on the order they run in.
 */
#include <functional>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include "integrations/kvessa_output_tag_set.h"
#include "project_settings_test_support.h"
#include "stream/stream_errors.h"
#include "tags/tag_set.h"
#include "tags/tag_set_kinds.h"

namespace tag_set_test {

using Type = TagSet::Type;
// Expected wherever there is no object: an unassigned object id, an index outside the tag list, or
// a period without an event.
constexpr Archive::ObjectId none = Archive::INVALID_OBJECT;

// The TagSet fields, for comparing whole sets.
auto fields(const TagSet& set)
{
    // The tuple deduces value types and so holds copies, which keeps the result valid when the
    // argument is a temporary such as sampleSet(). The object id is left out because a clone does
    // not keep it. A member missing from this list goes unnoticed by every whole-set comparison.
    return std::tuple(set.userObjectId, set.enabled, set.timeout, set.fadeTime, set.setClass, set.colour,
                      set.allowManualOverride, set.allowScheduleEdits, set.allowDefaultTagScheduling, set.tags);
}

// A set numbered 7 and named "A", disabled, with a 60 s timeout, set class 3, colour
// 0xff102030, manual overrides but no scheduled changes, tags 12 and 13, a schedulable
// default tag, and the given fade as the stream of that version holds it.
QByteArray tagSetBody(uint16_t version, const char* storedFadeHex)
{
    // The length in front of the name counts bytes, not characters: "A" is one UTF-16 unit, so the
    // length is 2 and the text is 0041.
    QByteArray hex = QByteArray("01b9" "00000007" "00000002" "0041") // UserObjectId 7 "A"
        + "00"                                                     // enabled
        + "0000003c"                                               // timeout 60 s
        + storedFadeHex                                            // fadeTime
        + "03";                                                    // set class
    // The word sits in the middle of the body, so a reader that disagrees about the version takes
    // everything after it four bytes out of place.
    if (version >= 361)
        hex += "ff102030"; // colour
    // The tag list is the word 0006, a count of 2 and then one 32-bit id per tag.
    hex += "01"            // manual overrides allowed
           "00"            // scheduled changes not allowed
           "0006" "00000002" "0000000c" "0000000d"; // tag ids 12, 13
    // This flag must stay the last byte, because the day-or-night test changes it through
    // bytes.back().
    if (version >= 735)
        hex += "01"; // default tag schedulable
    return QByteArray::fromHex(hex);
}

// The same set as tagSetBody(currentStreamVersion, "000000fa"). Change the two together.
// allowManualOverride is not set here: the constructor's true already matches the 01 in the bytes.
TagSet sampleSet()
{
    TagSet set;
    set.userObjectId = UserObjectId(7, QStringLiteral("A"));
    set.enabled = false;
    set.timeout = 60;
    // Hundredths of a second, so 2.5 s, stored as 000000fa.
    set.fadeTime = 250;
    set.setClass = 3;
    set.colour = 0xff102030u;
    set.allowScheduleEdits = false;
    set.allowDefaultTagScheduling = true;
    set.tags = {12, 13};
    return set;
}

TEST(TagSet, NewSetIsEnabledOverridableAndSchedulable)
{
    const TagSet set;
    // A member without an initial value could differ between two sets, which the literal checks
    // below would not name as the cause.
    EXPECT_EQ(fields(set), fields(TagSet())) << "fields differ between two new sets";
    EXPECT_EQ(set.userObjectId, UserObjectId());
    EXPECT_TRUE(set.enabled);
    EXPECT_EQ(set.timeout, 0u);
    EXPECT_EQ(set.fadeTime, 0u);
    EXPECT_EQ(set.setClass, 0);
    EXPECT_EQ(set.colour, 0u);
    EXPECT_TRUE(set.allowManualOverride);
    EXPECT_TRUE(set.allowScheduleEdits);
    EXPECT_FALSE(set.allowDefaultTagScheduling);
    EXPECT_TRUE(set.tags.empty());
    EXPECT_EQ(set.objectId(), none);
    EXPECT_EQ(set.type(), Type::Base);
    // A hardware-input set is exactly this state.
    EXPECT_EQ(fields(HardwareInputTagSet()), fields(set));
}

TEST(TagSet, CurrentFormByteForByte)
{
    // Writing and reading are each compared with the hand-written form. A plain round trip would
    // still pass if both sides shared the same mistake, such as two swapped flags.
    const QByteArray bytes = project_settings_test::bodyBytes(sampleSet());
    EXPECT_EQ(bytes, tagSetBody(currentStreamVersion, "000000fa"));
    EXPECT_EQ(fields(project_settings_test::readBody<TagSet>(bytes)), fields(sampleSet()));
}

// The rows stand in pairs on either side of a format change: 360 and 361 for the colour, 433 and
// 434 for the fade unit, 734 and 735 for the default-tag flag.
TEST(TagSet, OlderStreams)
{
    struct Row
    {
        uint16_t version;
        // The fade word exactly as it stands in the stream. The next member is the value expected
        // after conversion: 00000003 becomes 3 * 100 = 300 up to version 433 and stays 3 from 434.
        const char* storedFade;
        uint32_t fadeTime;
        uint32_t colour;
        bool allowDefaultTagScheduling;
        const char* what;
    };
    const Row rows[] = {
        {360, "00000003", 300, 0, false, "no colour word: allowManualOverride follows the set class"},
        {361, "00000003", 300, 0xff102030u, false, "colour from 361"},
        {433, "00000003", 300, 0xff102030u, false, "whole seconds times 100"},
        {434, "00000003", 3, 0xff102030u, false, "hundredths from 434"},
        {734, "000000fa", 250, 0xff102030u, false, "no default-tag flag: the constructor's default"},
        {735, "000000fa", 250, 0xff102030u, true, "default-tag flag from 735"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The version is passed twice, once to lay out the bytes and once to tell the reader how
        // to take them. The two must agree.
        const TagSet set = project_settings_test::readBody<TagSet>(tagSetBody(row.version, row.storedFade), row.version);
        EXPECT_EQ(set.fadeTime, row.fadeTime);
        EXPECT_EQ(set.colour, row.colour);
        EXPECT_EQ(set.allowDefaultTagScheduling, row.allowDefaultTagScheduling);
        EXPECT_EQ(set.userObjectId, UserObjectId(7, QStringLiteral("A")));
        EXPECT_FALSE(set.enabled);
        EXPECT_EQ(set.timeout, 60u);
        EXPECT_EQ(set.setClass, 3);
        EXPECT_TRUE(set.allowManualOverride);
        EXPECT_FALSE(set.allowScheduleEdits);
        EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{12, 13}));
    }
}

// Reads into a set that already holds values. The tags must be replaced, not appended to {1, 2,
// 3}, and the colour must go back to 0 although a version 360 stream has no colour word to
// overwrite it.
TEST(TagSet, ReadingReplacesTagsAndColour)
{
    TagSet set;
    set.tags = {1, 2, 3};
    set.colour = 0xffffffffu;
    EXPECT_TRUE(lx_objects_test::readBinary(tagSetBody(360, "00000001"), 360, [&](InStream& in) { set.read(in); }));
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{12, 13}));
    EXPECT_EQ(set.colour, 0u);
}

TEST(TagSet, DamagedTagCountIsAReadError)
{
    QByteArray bytes = tagSetBody(currentStreamVersion, "00000000");
    // Cuts the body just behind the word 0006 that opens the tag list. The search finds the right
    // place because the zero fade and the other fields before it hold no 00 06 pair, so check this
    // again when the sample values change.
    bytes.truncate(bytes.indexOf(QByteArray::fromHex("0006")) + 2);
    // The count now claims 2147483647 tags while a single id follows. The read has to end in the
    // stream's own error text.
    bytes += QByteArray::fromHex("7fffffff" "0000000c");
    EXPECT_EQ(lx_objects_test::runtimeErrorText([&] {
                  TagSet set;
                  lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { set.read(in); });
              }),
              StreamError::ReadingFromFile);
}

TEST(TagSet, KindsStartFromTheirOwnDefaultsAndAnswerByKind)
{
    struct Row
    {
        // Makes a new set for its row and returns it as a TagSet pointer, so the loop reaches the
        // kind's answers through the base class. The caller owns the result.
        std::function<TagSet*()> make;
        int32_t typeNumber;
        Type type;
        // allowsScheduling with allowScheduleEdits false, then true
        bool schedulingWhenStoredFalse;
        // The two columns show three behaviours. False then true follows the stored flag, as for
        // Occupancy; true twice ignores it, as for Season; false twice, as for KVessaOutput,
        // cannot be scheduled whatever is stored.
        bool schedulingWhenStoredTrue;
        bool hasDefaultTag;
        // Independent of hasDefaultTag: Emergency has a default tag but does not show it, while
        // Season answers the other way round.
        bool showsDefaultTag;
        bool isDialSet;
        uint32_t timeout;
        // Hundredths of a second, unlike timeout, which is in seconds: 30000 is a five-minute
        // fade, while a timeout of 900 is a quarter of an hour.
        uint32_t fadeTime;
        uint8_t setClass;
        bool allowManualOverride;
        bool allowScheduleEdits;
        bool allowDefaultTagScheduling;
    };
    // The values are matched to the members by position, and many neighbours are bool, so two
    // swapped columns would still compile. A new member of Row needs its value at the same place
    // in each row.
    const Row rows[] = {
        {[] { return new TagSet; }, 444, Type::Base, false, true, true, true, false, 0, 0, 0, true, true, false},
        {[] { return new OccupancyTagSet; }, 501, Type::Occupancy, false, true, true, true, false, 900, 200, 0, true,
         false, false},
        {[] { return new DayNightTagSet; }, 458, Type::DayNight, true, true, true, true, false, 0, 30000, 0, true, true,
         true},
        {[] { return new TwentyFourHourRhythmTagSet; }, 463, Type::TwentyFourHourRhythm, true, true, false, true, false,
         0, 30000, 1, true, false, false},
        {[] { return new TypeOfDayTagSet; }, 506, Type::TypeOfDay, true, true, false, true, false, 0, 30000, 0, true,
         true, false},
        {[] { return new OpeningTimesTagSet; }, 512, Type::OpeningTimes, true, true, true, true, false, 0, 30000, 0,
         true, true, false},
        {[] { return new EmergencyTagSet; }, 462, Type::Emergency, false, true, true, false, false, 0, 100, 2, true,
         false, false},
        {[] { return new SeasonTagSet; }, 508, Type::Season, true, true, false, true, false, 0, 30000, 0, true, true,
         false},
        {[] { return new RotaryDialTagSet; }, 503, Type::RotaryDial, false, true, true, false, true, 0, 100, 0, false,
         false, false},
        {[] { return new HardwareInputTagSet; }, 519, Type::HardwareInput, false, true, true, true, false, 0, 0, 0, true,
         true, false},
        {[] { return new KVessaOutputTagSet; }, 656, Type::KVessaOutput, false, false, true, true, false, 0, 30000, 0,
         false, false, false},
        {[] { return new CustomTagSet; }, 457, Type::Custom, false, true, true, true, false, 0, 0, 0, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typeNumber);
        // Takes ownership at once, so the set is freed through its base class at the end of each
        // pass.
        const std::unique_ptr<TagSet> set(row.make());
        EXPECT_EQ(set->typeNumber(), row.typeNumber);
        EXPECT_EQ(set->type(), row.type);
        EXPECT_EQ(set->hasDefaultTag(), row.hasDefaultTag);
        EXPECT_EQ(set->showsDefaultTag(), row.showsDefaultTag);
        EXPECT_EQ(set->isDialSet(), row.isDialSet);
        EXPECT_EQ(set->timeout, row.timeout);
        EXPECT_EQ(set->fadeTime, row.fadeTime);
        EXPECT_EQ(set->setClass, row.setClass);
        EXPECT_EQ(set->allowManualOverride, row.allowManualOverride);
        EXPECT_EQ(set->allowScheduleEdits, row.allowScheduleEdits);
        EXPECT_EQ(set->allowDefaultTagScheduling, row.allowDefaultTagScheduling);
        // These three hold for every kind, so they have no column.
        EXPECT_TRUE(set->enabled);
        EXPECT_EQ(set->colour, 0u);
        EXPECT_TRUE(set->tags.empty());
        // The stored flag is overwritten only now, after its default has been checked above. Both
        // states are tried because a kind may ignore the flag.
        set->allowScheduleEdits = false;
        EXPECT_EQ(set->allowsScheduling(), row.schedulingWhenStoredFalse);
        set->allowScheduleEdits = true;
        EXPECT_EQ(set->allowsScheduling(), row.schedulingWhenStoredTrue);
    }
    // Members that exist in a single kind cannot be reached through the TagSet pointers of the
    // loop.
    EXPECT_TRUE(OccupancyTagSet().blinkWarning);
    EXPECT_EQ(EmergencyTagSet().exitFadeSeconds, 5u);
    // Midnight is a valid time and differs from the null QTime(), which has a stream form of its
    // own.
    EXPECT_EQ(TypeOfDayTagSet().updateTime, QTime(0, 0));
    EXPECT_EQ(SeasonTagSet().updateTime, QTime(0, 0));
    EXPECT_TRUE(CustomTagSet().description.isEmpty());
}

// Checks that a kind writes the whole TagSet form first and its own members behind it, and that
// the kinds without streamed members of their own add nothing.
TEST(TagSet, KindFieldsFollowTheTagSetForm)
{
    const QByteArray base = project_settings_test::bodyBytes(TagSet());

    OccupancyTagSet occupancy;
    occupancy.blinkWarning = false;
    EmergencyTagSet emergency;
    emergency.exitFadeSeconds = 7;
    TypeOfDayTagSet typeOfDay;
    typeOfDay.updateTime = QTime(6, 30);
    SeasonTagSet season;
    // A null time instead of the default midnight, to pin down how a missing time is written.
    season.updateTime = QTime();
    CustomTagSet custom;
    custom.description = QStringLiteral("Hi");

    struct Row
    {
        // References to the sets above. The unnamed OpeningTimesTagSet in the second row is bound
        // to its reference by brace initialisation, which keeps it alive as long as the array.
        const TagSet& set;
        QByteArray tail;
    };
    // Each kind's own defaults differ from the base's, so the base part is the kind's
    // own new state written out.
    const auto basePart = [](const TagSet& set) {
        // Assigning a kind to a plain TagSet copies just the base members. Since plain remains a
        // TagSet, writing it gives the base part without the kind's tail.
        TagSet plain;
        plain = set;
        return project_settings_test::bodyBytes(plain);
    };
    const DayNightTagSet dayNight;
    const TwentyFourHourRhythmTagSet rhythm;
    const RotaryDialTagSet dial;
    OpeningTimesTagSet opening;
    opening.addPeriod(1, QTime(8, 30), 1, QTime(17, 0));
    // addPeriod leaves the event id at none, so it is set on the new period afterwards.
    opening.periods.back().eventId = 12;
    // Times are written as milliseconds since midnight: 8:30 is 30600000, or 01d2eb40, and 17:00
    // is twice that. The description "Hi" has a length of 4 because lengths count bytes.
    const Row rows[] = {
        {opening, QByteArray::fromHex("0006" "00000001"                                 // vector of one period
                                      "0201" "01" "01d2eb40" "01" "03a5d680" "0000000c")}, // Mon 8:30 - 17:00, event 12
        {OpeningTimesTagSet(), QByteArray::fromHex("0006" "00000000")},
        {occupancy, QByteArray::fromHex("00")},
        {emergency, QByteArray::fromHex("00000007")},
        {typeOfDay, QByteArray::fromHex("01650e40")}, // 06:30 in milliseconds
        {season, QByteArray::fromHex("ffffffff")},    // the null time
        {custom, QByteArray::fromHex("00000004" "00480069")},
        {dayNight, {}},
        {rhythm, {}},
        {dial, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set.typeNumber());
        EXPECT_EQ(project_settings_test::bodyBytes(row.set), basePart(row.set) + row.tail);
    }
    // Confirms basePart itself: for a plain set, the copy must write the same bytes as the set.
    EXPECT_EQ(basePart(TagSet()), base);
}

TEST(TagSet, EveryKindRoundTripsThroughTheRegistry)
{
    // The casts below pick their sets by position (1, 4, 5, 6, 8, 9 and 11) and
    // static_pointer_cast does not check the type, so add new kinds at the end.
    std::vector<std::shared_ptr<TagSet>> sets = {
        std::make_shared<TagSet>(),         std::make_shared<OccupancyTagSet>(),
        std::make_shared<DayNightTagSet>(), std::make_shared<TwentyFourHourRhythmTagSet>(),
        std::make_shared<TypeOfDayTagSet>(), std::make_shared<EmergencyTagSet>(),
        std::make_shared<SeasonTagSet>(),   std::make_shared<RotaryDialTagSet>(),
        std::make_shared<CustomTagSet>(),   std::make_shared<KVessaOutputTagSet>(),
        std::make_shared<HardwareInputTagSet>(), std::make_shared<OpeningTimesTagSet>(),
    };
    for (const auto& set : sets) {
        // A negative number, to show that the sign survives both forms.
        set->userObjectId = UserObjectId(-3, QStringLiteral("Hall"));
        set->colour = 0x80ff0000u;
        // Day-or-night sets start with true here, so a copy holding false can have got it only
        // from the stream.
        set->allowDefaultTagScheduling = false;
        // Neither 0 nor 0xfffffffe, the value just below INVALID_OBJECT, may be taken for a
        // missing tag.
        set->tags = {5, 0, 0xfffffffeu};
    }
    std::static_pointer_cast<OccupancyTagSet>(sets[1])->blinkWarning = false;
    // The last millisecond of the day, which would be lost if either form stored whole seconds.
    std::static_pointer_cast<TypeOfDayTagSet>(sets[4])->updateTime = QTime(23, 59, 59, 999);
    std::static_pointer_cast<EmergencyTagSet>(sets[5])->exitFadeSeconds = 0xffffffffu;
    std::static_pointer_cast<SeasonTagSet>(sets[6])->updateTime = QTime(4, 0);
    // A line break, angle brackets, an ampersand and quotation marks have to come through the text
    // form unchanged.
    std::static_pointer_cast<CustomTagSet>(sets[8])->description = QStringLiteral("Line one\nline <two> & \"three\"");
    std::static_pointer_cast<KVessaOutputTagSet>(sets[9])->value = 0;
    // A period that runs over the end of the week, from Saturday (6) at 22:00 to Sunday (0) at
    // 02:00. The end day is smaller than the start day and must be stored as given.
    std::static_pointer_cast<OpeningTimesTagSet>(sets[11])->addPeriod(6, QTime(22, 0), 0, QTime(2, 0));

    // The kind's own field, as text, for comparing.
    const auto ownField = [](const TagSet& set) -> QString {
        // Picks the member by the object's real class, so a copy that came back as another kind
        // would give a different text.
        if (auto* s = dynamic_cast<const OccupancyTagSet*>(&set))
            return QString::number(s->blinkWarning);
        // The format with milliseconds is needed here: without it 23:59:59.999 and 23:59:59 would
        // compare equal.
        if (auto* s = dynamic_cast<const TypeOfDayTagSet*>(&set))
            return s->updateTime.toString(Qt::ISODateWithMs);
        if (auto* s = dynamic_cast<const EmergencyTagSet*>(&set))
            return QString::number(s->exitFadeSeconds);
        if (auto* s = dynamic_cast<const SeasonTagSet*>(&set))
            return s->updateTime.toString(Qt::ISODateWithMs);
        if (auto* s = dynamic_cast<const CustomTagSet*>(&set))
            return s->description;
        if (auto* s = dynamic_cast<const KVessaOutputTagSet*>(&set))
            return QString::number(s->value);
        if (auto* s = dynamic_cast<const OpeningTimesTagSet*>(&set)) {
            // One entry per period in list order, so the comparison also notices a missing or
            // reordered period.
            QString text;
            for (const OpenPeriod& p : s->periods)
                text += QStringLiteral("%1 %2 %3 %4 %5;").arg(p.startDay).arg(p.startTime.toString()).arg(p.endDay)
                            .arg(p.endTime.toString()).arg(p.eventId);
            return text;
        }
        // Kinds without a member of their own give a null string on both sides and compare equal.
        return {};
    };

    for (const auto& set : sets) {
        SCOPED_TRACE(set->typeNumber());
        // Written and read as a pointer to ObjectBase, not as a known kind, so the stream has to
        // carry the type. The reading side starts from a null pointer and has to create the object
        // itself.
        const std::shared_ptr<Archive::ObjectBase> written = set;
        std::shared_ptr<Archive::ObjectBase> binary;
        EXPECT_TRUE(lx_objects_test::readBinary(
            lx_objects_test::binaryBytes([&](OutStream& out) { writeStreamValue(out, written); }),
            currentStreamVersion, [&](InStream& in) { readStreamValue(in, binary); }));
        std::shared_ptr<Archive::ObjectBase> text;
        lx_objects_test::textRoundTrip([&](OutStream& out) { writeStreamValue(out, written); },
                                       [&](InStream& in) { readStreamValue(in, text); });
        // Both copies go through the same checks. The null check has to stop the test, because the
        // lines after it use the pointer.
        for (const auto& copy : {binary, text}) {
            auto* read = dynamic_cast<TagSet*>(copy.get());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->typeNumber(), set->typeNumber());
            EXPECT_EQ(read->type(), set->type());
            EXPECT_EQ(fields(*read), fields(*set));
            EXPECT_EQ(ownField(*read), ownField(*set));
        }
    }
}

TEST(TagSet, DayNightDefaultTagIsSchedulableInStreamsBefore736)
{
    // A day-or-night set holding false for its default-tag flag.
    const auto body = [](uint16_t version) {
        QByteArray bytes = tagSetBody(version, "000000fa");
        // Before 735 there is no flag, and the last byte belongs to the id of tag 13, so clearing
        // it there would damage the tag list.
        if (version >= 735)
            bytes.back() = 0;
        return bytes;
    };
    // At 734 no flag is stored and the constructor's true stays. At 735 a stored 0 is still read
    // as true, and from 736 the stored value counts. The last line shows that this applies to the
    // kind alone: a plain TagSet reads the 735 flag as false.
    EXPECT_TRUE(project_settings_test::readBody<DayNightTagSet>(body(734), 734).allowDefaultTagScheduling);
    EXPECT_TRUE(project_settings_test::readBody<DayNightTagSet>(body(735), 735).allowDefaultTagScheduling);
    EXPECT_FALSE(project_settings_test::readBody<DayNightTagSet>(body(736), 736).allowDefaultTagScheduling);
    EXPECT_FALSE(project_settings_test::readBody<TagSet>(body(735), 735).allowDefaultTagScheduling);
}

TEST(TagSet, HardwareInputDropsItsExtraWordAndWritesWhatItReads)
{
    // The base form followed by the one extra word of this kind, with a value that would be easy
    // to spot if it ended up in a field.
    const QByteArray bytes = tagSetBody(currentStreamVersion, "000000fa") + QByteArray::fromHex("deadbeef");
    const auto set = project_settings_test::readBody<HardwareInputTagSet>(bytes);
    EXPECT_EQ(fields(set), fields(sampleSet()));
    // Written only when a project is saved before the upgrade removed the set: the
    // dropped word comes back as 0 so that the stream still reads.
    const QByteArray written = project_settings_test::bodyBytes(set);
    EXPECT_EQ(written, tagSetBody(currentStreamVersion, "000000fa") + QByteArray(4, '\0'));
    EXPECT_EQ(fields(project_settings_test::readBody<HardwareInputTagSet>(written)), fields(sampleSet()));
}

TEST(TagSet, EveryKindClonesAsADeepCopy)
{
    // The base class and the hardware-input kind included: every persistent class can be
    // copied for editing.
    std::vector<std::shared_ptr<TagSet>> sets = {std::make_shared<TagSet>(), std::make_shared<HardwareInputTagSet>(),
                                                 std::make_shared<OpeningTimesTagSet>(),
                                                 std::make_shared<CustomTagSet>()};
    for (const auto& set : sets) {
        SCOPED_TRACE(set->typeNumber());
        *set = sampleSet();
        // Added after the assignment above, which goes through TagSet and so fills in just the
        // shared members.
        if (auto* opening = dynamic_cast<OpeningTimesTagSet*>(set.get()))
            opening->addPeriod(1, QTime(9, 0), 1, QTime(17, 0));
        // clone hands over a new object that the caller has to delete.
        const std::unique_ptr<Archive::ObjectBase> clone(set->clone());
        auto* copy = dynamic_cast<TagSet*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->typeNumber(), set->typeNumber());
        EXPECT_EQ(copy->type(), set->type());
        EXPECT_EQ(copy->objectId(), none);
        // The original is changed after cloning, so a tag list shared between the two would show
        // up in the copy.
        set->tags.push_back(99);
        EXPECT_EQ(fields(*copy), fields(sampleSet()));
        if (auto* opening = dynamic_cast<OpeningTimesTagSet*>(copy)) {
            // Clears the original's periods. The clone must still hold its own one.
            static_cast<OpeningTimesTagSet&>(*set).periods.clear();
            EXPECT_EQ(opening->periods.size(), 1u);
        }
    }
}

TEST(TagSet, OpeningTimesPeriods)
{
    OpeningTimesTagSet set;
    set.addPeriod(1, QTime(9, 0), 1, QTime(17, 0));
    set.addPeriod(2, QTime(9, 0), 2, QTime(17, 0));
    set.addPeriod(3, QTime(9, 0), 3, QTime(12, 0));
    EXPECT_EQ(set.periods[0], OpenPeriod(1, QTime(9, 0), 1, QTime(17, 0)));
    EXPECT_EQ(set.periods[0].eventId, none);
    // Ids 40, 41 and 40 for Monday, Tuesday and Wednesday: the duplicate shows which period a
    // search or removal takes.
    set.periods[0].eventId = 40;
    set.periods[1].eventId = 41;
    set.periods[2].eventId = 40; // the first period with the id wins

    ASSERT_NE(set.findPeriod(41), nullptr);
    EXPECT_EQ(set.findPeriod(41)->startDay, 2);
    EXPECT_EQ(set.findPeriod(40)->startDay, 1);
    EXPECT_EQ(set.findPeriod(42), nullptr);
    // Goes through the const overload. All three periods have an id by now, so none matches
    // nothing.
    EXPECT_EQ(std::as_const(set).findPeriod(none), nullptr);

    // An unknown id leaves the list alone.
    set.removePeriod(42);
    EXPECT_EQ(set.periods.size(), 3u);
    // Removes just the first match, Monday. Tuesday moves to index 0, and a search for 40 now
    // finds Wednesday.
    set.removePeriod(40);
    ASSERT_EQ(set.periods.size(), 2u);
    EXPECT_EQ(set.periods[0].startDay, 2);
    EXPECT_EQ(set.findPeriod(40)->startDay, 3);

    // Reading replaces the periods.
    const QByteArray written = project_settings_test::bodyBytes(set);
    OpeningTimesTagSet read;
    // A period that must be gone after the read.
    read.addPeriod(0, QTime(1, 0), 0, QTime(2, 0));
    EXPECT_TRUE(lx_objects_test::readBinary(written, currentStreamVersion, [&](InStream& in) { read.read(in); }));
    EXPECT_EQ(read.periods, set.periods);
}

TEST(TagSet, TagAtAndDefaultTag)
{
    TagSet set;
    set.tags = {12, 13};
    EXPECT_EQ(set.tagAt(0), 12u);
    EXPECT_EQ(set.tagAt(1), 13u);
    // 2 is the size of the list and so the first index outside it. Indexes beyond either end give
    // none instead of failing.
    EXPECT_EQ(set.tagAt(2), none);
    EXPECT_EQ(set.tagAt(-1), none);
    EXPECT_EQ(set.tagAt(INT32_MIN), none);

    OccupancyTagSet occupancy;
    occupancy.tags = {12, 13};
    // The default tag is the first in the list, and an empty list has none.
    EXPECT_EQ(occupancy.defaultTag(), 12u);
    EXPECT_EQ(OccupancyTagSet().defaultTag(), none);
    SeasonTagSet season;
    season.tags = {12, 13};
    // A season set has no default tag, so it answers none although its list is not empty.
    EXPECT_EQ(season.defaultTag(), none);
    CustomTagSet custom;
    custom.tags = {4};
    EXPECT_EQ(custom.defaultTag(), 4u);
    EXPECT_EQ(set.defaultTag(), 12u);
}

TEST(TagSet, InsertAndRemoveTags)
{
    TagSet set;
    // Step by step: {1}, then -1 appends for {1, 2}, 0 puts 3 in front for {3, 1, 2}, 1 gives {3,
    // 4, 1, 2}, and 4 equals the count and appends 5.
    set.insertTag(1);
    set.insertTag(2, -1);
    set.insertTag(3, 0);
    set.insertTag(4, 1);
    set.insertTag(5, 4); // the count: the end
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{3, 4, 1, 2, 5}));
    // Beyond the end, or another negative index, appends rather than writing outside the list.
    set.insertTag(6, 99);
    set.insertTag(7, -5);
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{3, 4, 1, 2, 5, 6, 7}));

    set.tags = {8, 9, 8};
    // The result is the index the tag had, or -1 if it was not in the list. With a duplicate just
    // the first goes, so {8, 9, 8} becomes {9, 8} and the remaining 8 is found at index 1 further
    // down.
    EXPECT_EQ(set.removeTag(8), 0);
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{9, 8}));
    EXPECT_EQ(set.removeTag(10), -1);
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{9, 8}));
    EXPECT_EQ(set.removeTag(8), 1);
    EXPECT_EQ(set.removeTag(9), 0);
    EXPECT_EQ(set.removeTag(9), -1);
    EXPECT_TRUE(set.tags.empty());
}

TEST(TagSet, MoveTag)
{
    // Based on ObjectId, so the short names can stand directly in the id lists below.
    enum : Archive::ObjectId { a = 10, b = 11, c = 12, d = 13 };
    struct Row
    {
        int from;
        // The position before which the tag is put, counted in the list as it was before the move.
        // Moving 0 to 2 puts a before c; taking a out shifts c down by one, so a ends at index 1.
        // The count itself, 4, means the end.
        int to;
        std::vector<Archive::ObjectId> after;
        // Where the tag stands afterwards, as its index and the index after it. If nothing moves,
        // this is built from the source index, even one outside the list: -1 gives {-1, 0}.
        std::pair<int, int> range;
    };
    const Row rows[] = {
        {3, 0, {d, a, b, c}, {0, 1}},
        {0, 4, {b, c, d, a}, {3, 4}},
        {1, 2, {a, b, c, d}, {1, 2}}, // before the tag after it: no change
        {1, 1, {a, b, c, d}, {1, 2}},
        {2, 1, {a, c, b, d}, {1, 2}},
        {0, 2, {b, a, c, d}, {1, 2}},
        {1, 4, {a, c, d, b}, {3, 4}},
        {3, 4, {a, b, c, d}, {3, 4}},
        // Indexes outside the list change nothing.
        {4, 0, {a, b, c, d}, {4, 5}},
        {-1, 2, {a, b, c, d}, {-1, 0}},
        {0, 5, {a, b, c, d}, {0, 1}},
        {2, -1, {a, b, c, d}, {2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
        TagSet set;
        // Each row starts from the same order, so no move builds on the one before.
        set.tags = {a, b, c, d};
        EXPECT_EQ(set.moveTag(row.from, row.to), row.range);
        EXPECT_EQ(set.tags, row.after);
    }
}

TEST(TagSet, CopiesShareNothing)
{
    CustomTagSet set;
    // The clone has to come back without an object id although one was given here.
    set.setObjectId(9);
    // The cast selects the assignment of TagSet, which fills the shared members from a plain set
    // and does not touch the description.
    static_cast<TagSet&>(set) = sampleSet();
    set.description = QStringLiteral("Lobby states");
    const std::unique_ptr<Archive::ObjectBase> clone(set.clone());
    auto& copy = dynamic_cast<CustomTagSet&>(*clone);
    EXPECT_EQ(copy.objectId(), none);
    EXPECT_EQ(fields(copy), fields(set));
    EXPECT_EQ(copy.description, set.description);
    // This time the copy is changed and the original checked, the reverse of the test for all
    // kinds.
    copy.tags.push_back(99);
    copy.description.append(QLatin1Char('!'));
    EXPECT_EQ(set.tags, (std::vector<Archive::ObjectId>{12, 13}));
    EXPECT_EQ(set.description, QStringLiteral("Lobby states"));

    // The set being cloned is a temporary that ends with this statement, so the clone has to stand
    // on its own.
    const std::unique_ptr<Archive::ObjectBase> baseClone(sampleSet().clone());
    EXPECT_EQ(fields(dynamic_cast<TagSet&>(*baseClone)), fields(sampleSet()));
}

TEST(TagSet, TypeNamesAndMetaType)
{
    struct Row
    {
        int type;
        const char* name;
    };
    // Numbers without a kind, here 9, 11 and 255, give an empty name instead of failing.
    const Row rows[] = {
        {0, "Occupancy"}, {1, "Day or night"}, {2, "24-hour rhythm"}, {3, "Type of day"}, {4, "Opening times"},
        {5, "Emergency"}, {6, "Season"},       {7, "Daylight"},       {8, "Rotary dial"}, {9, ""},
        {10, "kVessa Output"}, {11, ""},       {254, "Custom"},       {255, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TagSet::typeName(Type(row.type)), QString::fromLatin1(row.name)) << row.type;

    // The lookup needs the type registered under exactly this spelling, class name included.
    const QMetaType metaType = QMetaType::fromName("TagSet::Type");
    ASSERT_TRUE(metaType.isValid());
    EXPECT_EQ(metaType, QMetaType::fromType<TagSet::Type>());
    const QVariant variant = QVariant::fromValue(Type::Season);
    EXPECT_EQ(variant.metaType(), metaType);
    EXPECT_EQ(variant.value<TagSet::Type>(), Type::Season);
}

} // namespace tag_set_test
