/*
 * Checks how SchedulingEvent is written and read: round trips in binary and text form, exact bytes
 * for an event that happens once, hand-built streams of older versions, and damaged input. The
 * writing side goes through bytesOf, which returns the bytes for a chosen version, and readEvent
 * turns such bytes back into an event and reports leftovers. Streams for versions before 500 come
 * from oldEvent, which joins extent, rule and target in the order the reader expects. The last
 * test ties the type numbers used in the streams to the type registry.
 */
#include <memory>

#include <gtest/gtest.h>

#include "archive/persistent_class.h"
#include "lx_objects_test_support.h"
#include "stream/stream_errors.h"
#include "stream/stream_tags.h"
#include "util/scheduling_event.h"

namespace scheduling_event_stream_test {

using namespace Scheduling;
using Zelvo::SchedulingEvent;

// Leftover bytes are reported as a failure but do not stop the test, so the caller's own checks
// still run on the event as far as it was read.
SchedulingEvent readEvent(const QByteArray& bytes, uint16_t version)
{
    SchedulingEvent event;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, version, [&](InStream& in) { event.read(in); }))
        << "bytes left over in " << bytes.toHex().constData();
    return event;
}

// The version goes to the stream as well, so nested writers such as writeFramed work under the old
// version and not the current one.
QByteArray bytesOf(const std::function<void(OutStream&)>& write, uint16_t version = currentStreamVersion)
{
    return lx_objects_test::binaryBytes(write, version);
}

// Fills the optional parts too, with an exception, excluded dates, a count and the annual flag, so
// that losing one in a copy or round trip shows up.
SchedulingEvent sampleEvent()
{
    SchedulingEvent event;
    event.baseExtent.setStartDate(QDate(2024, 5, 1));
    // The offset is in seconds, so 600 is ten minutes; streams as old as version 299 hold minutes.
    event.baseExtent.setStartAstroTime({AstroType::Sunset, 600});
    event.baseExtent.setDuration(7200);
    event.rule.setWeeklyDays(Monday | Friday);
    event.rule.setFrequency(2);
    event.recurrenceEnd.setCount(10);
    event.recurAnnually = true;
    event.addExcludedRange(DateRange(QDate(2024, 6, 1), QDate(2024, 6, 7)));
    event.addExcludedDate(QDate(2024, 5, 20));
    event.exceptionFor(QDate(2024, 5, 10)).setStartDate(QDate(2024, 5, 11));
    event.targetObjectId = 17;
    event.targetArrayId = SchedulingEvent::TagArray;
    return event;
}

void expectSameEvent(const SchedulingEvent& a, const SchedulingEvent& b)
{
    EXPECT_TRUE(a.hasSameTiming(b));
    EXPECT_EQ(a.targetObjectId, b.targetObjectId);
    EXPECT_EQ(a.targetArrayId, b.targetArrayId);
}

TEST(SchedulingEventStream, RoundTripsInBothForms)
{
    const SchedulingEvent event = sampleEvent();
    expectSameEvent(readEvent(bytesOf([&](OutStream& out) { event.write(out); }), currentStreamVersion), event);

    SchedulingEvent text;
    lx_objects_test::textRoundTrip([&](OutStream& out) { event.write(out); }, [&](InStream& in) { text.read(in); });
    expectSameEvent(text, event);

    // clone hands over ownership through the base class. The cast to a reference throws if the
    // copy has another type, instead of yielding null.
    const std::unique_ptr<Archive::ObjectBase> copy(event.clone());
    expectSameEvent(dynamic_cast<const SchedulingEvent&>(*copy), event);
}

TEST(SchedulingEventStream, OnceWritesNothingBetweenRuleAndTarget)
{
    SchedulingEvent event;
    event.baseExtent.setStartDate(QDate(2024, 5, 1));
    event.baseExtent.setStartTime(QTime(8, 0));
    event.targetObjectId = 3;
    event.targetArrayId = SchedulingEvent::SceneArray;
    const QByteArray bytes = bytesOf([&](OutStream& out) { event.write(out); });
    // After the rule block the targets follow at once: no recurrence end, no annual flag and no
    // excluded ranges. A reader has to decide by the rule type whether to expect those.
    const QByteArray expected = bytesOf([&](OutStream& out) {
        Archive::writeFramed(out, event.baseExtent);
        out.openTag(StreamTag::Map, true);
        out << quint32(0);
        out.closeTag(StreamTag::Map);
        // Rule block 652: Once, frequency 1.
        out.openTag(652, true);
        out << quint8(0) << quint16(1);
        out.closeTag(652);
        out << quint32(3) << quint32(48);
    });
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    // By hand: the rule's frame 652, type Once, frequency 1, then target object 3 and
    // target array 48.
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("028c" "00" "0001" "00000003" "00000030"))) << bytes.toHex().constData();
    const SchedulingEvent back = readEvent(bytes, currentStreamVersion);
    // Nothing about the end was in the stream, so this is the value a new event starts with.
    EXPECT_EQ(back.recurrenceEnd.type(), RecurrenceEndType::RecurForever);
    EXPECT_TRUE(back.excludedRanges.empty());
}

// An event as a stream of the given old version holds it: inline extent, old rule block,
// excluded dates.
QByteArray oldEvent(uint16_t version, const std::function<void(OutStream&)>& extent,
                    const std::function<void(OutStream&)>& ruleAndEnd, bool withTargetArray)
{
    return bytesOf(
        [&](OutStream& out) {
            extent(out);
            ruleAndEnd(out);
            out << quint32(9);
            if (withTargetArray)
                out << quint32(48);
        },
        version);
}

TEST(SchedulingEventStream, OldLayouts)
{
    // Version 383: excluded dates are single dates, and an old daily rule.
    const QByteArray v383 = oldEvent(
        383,
        [](OutStream& out) {
            // The false flag says that a clock time follows; version 299 below sends true and then
            // an astronomical type and offset.
            out << QDate(2024, 5, 1) << false << QTime(8, 0) << quint8(0) << qint64(600);
        },
        [](OutStream& out) {
            out.openTag(364, true);
            // In the old block type 0 is Daily, followed by its frequency.
            out << quint8(0) << quint16(2);
            out.closeTag(364);
            out << quint8(2); // recur forever
            out.openTag(StreamTag::Set, true);
            // The count comes first, then the dates. Each date turns into a range of one day, so 5
            // May becomes 5 May to 5 May.
            out << quint32(3) << QDate(2024, 5, 3) << QDate(2024, 5, 5) << QDate(2024, 5, 9);
            out.closeTag(StreamTag::Set);
        },
        true);
    const SchedulingEvent a = readEvent(v383, 383);
    EXPECT_EQ(a.excludedRanges.size(), 3u);
    EXPECT_TRUE(a.excludedRanges.count(DateRange(QDate(2024, 5, 5), QDate(2024, 5, 5))));
    EXPECT_EQ(a.rule.type(), RecurrenceType::Daily);
    EXPECT_EQ(a.rule.frequency(), 2);
    EXPECT_EQ(a.baseExtent.getDuration(), 600);
    EXPECT_EQ(a.targetArrayId, 48u);

    // Version 367: an astronomical end is dropped and stays Auto; the target array is the
    // tag array before version 378.
    const QByteArray v367 = oldEvent(
        367,
        [](OutStream& out) {
            // Here the end is astronomical, with a type byte of its own ahead of the duration. The
            // reader must still consume that byte, or the fields after it would shift.
            out << QDate(2024, 5, 1) << false << QTime(8, 0) << quint8(2) << quint8(3) << qint64(0);
        },
        [](OutStream& out) {
            out.openTag(364, true);
            // The type byte 9 is read as Once. The block then holds no frequency, and neither a
            // recurrence end nor excluded dates follow it.
            out << quint8(9);
            out.closeTag(364);
        },
        false);
    const SchedulingEvent b = readEvent(v367, 367);
    EXPECT_EQ(b.baseExtent.getEndType(), EventEndType::Auto);
    EXPECT_EQ(b.rule.type(), RecurrenceType::Once);
    EXPECT_EQ(b.targetArrayId, 47u);

    // Version 299: offsets in minutes.
    const QByteArray v299 = oldEvent(
        299,
        [](OutStream& out) {
            // An offset of -15 minutes must become -900 seconds on reading.
            out << QDate(2024, 5, 1) << true << quint8(2) << qint32(-15) << quint8(0) << quint32(60);
        },
        [](OutStream& out) {
            out.openTag(364, true);
            out << quint8(9);
            out.closeTag(364);
        },
        false);
    EXPECT_EQ(readEvent(v299, 299).baseExtent.getStartAstroTime(), (AstroTime{AstroType::Sunrise, -900}));

    // Version 500: the old daily rule keeps a stored frequency of 0.
    const QByteArray v500 = bytesOf(
        [](OutStream& out) {
            Extent extent;
            extent.setStartDate(QDate(2024, 5, 1));
            extent.setStartTime(QTime(8, 0));
            Archive::writeFramed(out, extent);
            out.openTag(StreamTag::Map, true);
            out << quint32(0);
            out.closeTag(StreamTag::Map);
            out.openTag(364, true);
            out << quint8(0) << quint16(0);
            out.closeTag(364);
            // End type 1 carries a count, here 4, whereas type 2 in the version 383 stream stands
            // alone.
            out << quint8(1) << quint32(4);
            out.openTag(StreamTag::Set, true);
            out << quint32(0);
            out.closeTag(StreamTag::Set);
            out << quint32(9) << quint32(47);
        },
        500);
    const SchedulingEvent c = readEvent(v500, 500);
    EXPECT_EQ(c.rule.frequency(), 0);
    EXPECT_EQ(c.recurrenceEnd.count(), 4);
    EXPECT_FALSE(c.recurAnnually) << "the flag exists from version 791";
}

TEST(SchedulingEventStream, DamagedCountsRaiseTheStreamError)
{
    // The map announces 2147483647 entries and then the stream ends. Reading has to stop with an
    // exception rather than hand back a partly filled event.
    const QByteArray bytes = bytesOf([](OutStream& out) {
        Archive::writeFramed(out, Extent());
        out.openTag(StreamTag::Map, true);
        out << quint32(0x7FFFFFFF);
    });
    SchedulingEvent event;
    EXPECT_ANY_THROW(lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { event.read(in); }));
}

TEST(SchedulingEventStream, AnUnknownRecurrenceEndIsADamagedStream)
{
    const QByteArray bytes = bytesOf([](OutStream& out) {
        Archive::writeFramed(out, Extent());
        out.openTag(StreamTag::Map, true);
        out << quint32(0);
        out.closeTag(StreamTag::Map);
        // The rule must repeat for this test: an event that happens once has no recurrence end in
        // its stream, so the byte 3 would be taken for part of the target.
        RecurrenceRule daily;
        daily.setType(RecurrenceType::Daily);
        Archive::writeFramed(out, daily);
        out << quint8(3);
    });
    SchedulingEvent event;
    // Compares the error's text, which is stricter than the test above, where any exception will
    // do.
    EXPECT_EQ(lx_objects_test::runtimeErrorText(
                  [&] { lx_objects_test::readBinary(bytes, currentStreamVersion, [&](InStream& in) { event.read(in); }); }),
              StreamError::ReadingFromFile);
}

TEST(SchedulingEventStream, RegisteredUnderTheirNames)
{
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Scheduling")), 354);
    EXPECT_EQ(Archive::TypeRegistry::typeNumber(QStringLiteral("Zelvo")), 509);
    // Several numbers share one name while the name leads back to 354 alone, so a name cannot
    // replace the number in a stream.
    for (int number : {364, 516, 518, 652})
        EXPECT_EQ(Archive::TypeRegistry::typeName(number), QStringLiteral("Scheduling")) << number;
    // Number 364 is the old rule block from the streams above and must stay creatable, as a value
    // object around RecurrenceRule.
    const std::unique_ptr<Archive::ObjectBase> legacy(Archive::TypeRegistry::create(364));
    EXPECT_NE(dynamic_cast<Archive::ValueObject<RecurrenceRule>*>(legacy.get()), nullptr);
    const std::unique_ptr<Archive::ObjectBase> event(Archive::TypeRegistry::create(509));
    EXPECT_NE(dynamic_cast<SchedulingEvent*>(event.get()), nullptr);
    EXPECT_EQ(SchedulingEvent::ARRAY_ID, 52);
}

} // namespace scheduling_event_stream_test
