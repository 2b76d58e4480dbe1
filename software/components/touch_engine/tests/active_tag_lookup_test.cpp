/*
 * Plays a scripted host against ActiveTagLookup and checks which tag each tag set shows, what is
 * asked of the host and which signals follow. A local activation reaches the host and starts a
 * hold; host reports arrive as tagActivated() and wait until that hold ends, which only moving the
 * manual clock brings about. The fixture records host calls and lookup signals in separate lists,
 * so a test can compare both at once. Two further tests cover DateTimeFormat reloading from
 * project data, and a host that answers inside a request or through queued connections.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

#include "appengine/active_tag_lookup.h"
#include "appengine/date_time_format.h"
#include "manual_clock.h"
#include "models/object_property_lookup.h"
#include "scripted_comms.h"
#include "simulation/touch_project_data.h"

namespace touch_engine_test {

// Tag sets 1 (tags 10, 11) and 2 (tag 20); tag 30 belongs to a set without an entry.
class ActiveTagLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mapping is given for sets 1, 2 and 3, but only 1 and 2 become entries below. Tag 30
        // therefore has a known set that the lookup does not hold, which is a different refusal
        // from tag 99, which has no set.
        m_parents->set(1, 10);
        m_parents->set(1, 11);
        m_parents->set(2, 20);
        m_parents->set(3, 30);
        m_lookup.addTagSet(1);
        m_lookup.addTagSet(2);
        m_lookup.setComms(m_comms);
        QObject::connect(&m_lookup, &Touch::ActiveTagLookup::deactivatingTagForTagSet,
                         [this](Touch::TagId tag, Touch::TagSetId set) {
                             // The cast to int makes NO_ID read as -1, so the first activation in
                             // a set is logged as "off -1 1" before "on 10 1".
                             m_signals << QStringLiteral("off %1 %2").arg(int(tag)).arg(set);
                         });
        QObject::connect(&m_lookup, &Touch::ActiveTagLookup::activeTagForTagSetChanged,
                         [this](Touch::TagId tag, Touch::TagSetId set) {
                             m_signals << QStringLiteral("on %1 %2").arg(int(tag)).arg(set);
                         });
    }

    // Host calls and lookup signals in the order they happened.
    QStringList events() const { return m_comms->calls + QStringList{QStringLiteral("|")} + m_signals; }

    ManualClock m_clock;
    std::shared_ptr<Touch::ParentTagSetLookup> m_parents = std::make_shared<Touch::ParentTagSetLookup>();
    std::shared_ptr<ScriptedComms> m_comms = std::make_shared<ScriptedComms>();
    // Built from m_parents, so it must stay declared after it; members are initialised in
    // declaration order.
    Touch::ActiveTagLookup m_lookup{m_parents};
    QStringList m_signals;
};

TEST_F(ActiveTagLookupTest, LocalActivationAsksTheHostAndHoldsAgainstItsReports)
{
    // A set with an entry but no choice yet gives NO_ID, the same answer as a set without an
    // entry.
    EXPECT_EQ(m_lookup.activeTagOf(1), Touch::NO_ID);
    EXPECT_TRUE(m_lookup.requestActivation(10));
    EXPECT_EQ(m_lookup.activeTagOf(1), 10u);
    EXPECT_FALSE(m_lookup.requestActivation(10)) << "already active";
    // The refused second request leaves no trace: one host call and one off/on pair. Deactivation
    // of the old tag is signalled before the new one is on.
    EXPECT_EQ(events(), (QStringList{"activateTag 10", "|", "off -1 1", "on 10 1"}));

    // The host still reports the old tag within the hold: not shown.
    emit m_comms->tagActivated(11);
    // 999 is the last step inside the hold and the one more below makes 1000, so both sides of the
    // boundary are checked.
    m_clock.advance(999);
    EXPECT_EQ(m_lookup.activeTagOf(1), 10u);
    // When the hold ends the report wins, without a request to the host.
    m_clock.advance(1);
    EXPECT_EQ(m_lookup.activeTagOf(1), 11u);
    // The delayed report adds its own off/on pair, but "activateTag 10" stays the only host call.
    EXPECT_EQ(events(), (QStringList{"activateTag 10", "|", "off -1 1", "on 10 1", "off 10 1", "on 11 1"}));
}

TEST_F(ActiveTagLookupTest, ReportsShowAtOnceWhenFreeAndEqualReportsDoNothing)
{
    emit m_comms->tagActivated(20);
    EXPECT_EQ(m_lookup.activeTagOf(2), 20u);
    emit m_comms->tagActivated(20);
    emit m_comms->tagActivated(30); // no entry for its tag set
    emit m_comms->tagActivated(99); // no tag set at all
    // Four reports yield one signal pair, from the first; nothing before the bar means that no
    // report was answered with a call.
    EXPECT_EQ(events(), (QStringList{"|", "off -1 2", "on 20 2"}));
}

TEST_F(ActiveTagLookupTest, UnknownTagsAndSetsAreRefused)
{
    EXPECT_FALSE(m_lookup.requestActivation(30));
    EXPECT_FALSE(m_lookup.requestActivation(99));
    EXPECT_FALSE(m_lookup.requestActivation(Touch::NO_ID));
    EXPECT_EQ(m_lookup.activeTagOf(3), Touch::NO_ID);
    // -1 is the id a default TagSet carries. Adding it must emit nothing and call nothing.
    m_lookup.addTagSet(-1);
    EXPECT_EQ(events(), QStringList{"|"});
}

TEST_F(ActiveTagLookupTest, InvalidateWaitsForTheHoldAndClearRemovesEverything)
{
    // Set 2 gets its tag from a report, which starts no hold, and set 1 from a local request,
    // which does. The same invalidate() thus meets one free and one held set.
    emit m_comms->tagActivated(20);
    m_lookup.requestActivation(10);
    m_lookup.invalidate();
    EXPECT_EQ(m_lookup.activeTagOf(2), Touch::NO_ID) << "free: none at once";
    EXPECT_EQ(m_lookup.activeTagOf(1), 10u) << "held: kept until the hold ends";
    m_clock.advance(1000);
    EXPECT_EQ(m_lookup.activeTagOf(1), Touch::NO_ID);
    EXPECT_EQ(m_comms->calls, QStringList{"activateTag 10"}) << "forgetting is never sent";

    int cleared = 0;
    QObject::connect(&m_lookup, &Touch::ActiveTagLookup::cleared, [&] { ++cleared; });
    m_lookup.clear();
    // The second call finds nothing left to remove and must not signal again, hence the count of
    // 1.
    m_lookup.clear();
    EXPECT_EQ(cleared, 1);
    // Tag 10 still maps to set 1 in m_parents; it is refused because clear() removed the set's
    // entry.
    EXPECT_FALSE(m_lookup.requestActivation(10));
}

TEST_F(ActiveTagLookupTest, WithoutCommsTheChoiceIsShownAndReplacedCommsIsNoLongerHeard)
{
    auto replacement = std::make_shared<ScriptedComms>();
    m_lookup.setComms(replacement);
    emit m_comms->tagActivated(20);
    EXPECT_EQ(m_lookup.activeTagOf(2), Touch::NO_ID) << "the old host is disconnected";
    emit replacement->tagActivated(20);
    EXPECT_EQ(m_lookup.activeTagOf(2), 20u);

    // With no host the request still succeeds and shows the tag. The replaced host must not
    // receive it either, as its empty call list shows.
    m_lookup.setComms(nullptr);
    EXPECT_TRUE(m_lookup.requestActivation(11));
    EXPECT_EQ(m_lookup.activeTagOf(1), 11u);
    EXPECT_TRUE(replacement->calls.isEmpty());
}

TEST(DateTimeFormat, FormatsFollowTheProjectClock)
{
    Touch::DateTimeFormat format;
    EXPECT_EQ(format.dateFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(format.timeFormat(), QStringLiteral("hh:mm"));
    EXPECT_EQ(format.dateTimeFormat(), QStringLiteral("hh:mm dd/MM/yyyy"));

    const struct
    {
        bool twelveHour;
        const char* dateFormat;
        const char* expected;
    } cases[] = {
        {true, "", "h:mm ap dd/MM/yyyy"},
        {false, "yyyy-MM-dd", "hh:mm yyyy-MM-dd"},
        {true, "MM/dd/yyyy", "h:mm ap MM/dd/yyyy"},
    };
    // One format object takes all rows in turn, so each load must fully replace the clock style
    // and date format of the row before.
    for (const auto& row : cases) {
        Touch::ProjectData data;
        data.twelveHourClock = row.twelveHour;
        data.dateFormat = QString::fromLatin1(row.dateFormat);
        format.load(data);
        EXPECT_EQ(format.dateTimeFormat(), QString::fromLatin1(row.expected)) << row.expected;
    }
    EXPECT_EQ(format.dateFormat(), QStringLiteral("MM/dd/yyyy")) << "a project's own format is kept as it is";

    QList<bool> visibility;
    QObject::connect(&format, &Touch::DateTimeFormat::systemClockVisibilityChanged, [&](bool v) { visibility << v; });
    EXPECT_TRUE(format.systemClockVisible());
    // The clock is already visible, so this call emits nothing and only the change to false is
    // recorded.
    format.setSystemClockVisible(true);
    format.setSystemClockVisible(false);
    EXPECT_EQ(visibility, QList<bool>{false});
}

TEST(CommsInterfaces, StateAnsweredInsideTheRequestAndScheduleAnswersAcrossQueuedConnections)
{
    ManualClock clock;
    auto parents = std::make_shared<Touch::ParentTagSetLookup>();
    parents->set(1, 10);
    auto comms = std::make_shared<ScriptedComms>();
    Touch::ActiveTagLookup lookup(parents);
    lookup.addTagSet(1);
    lookup.setComms(comms);
    // The report is emitted while requestState() is still running, so the lookup has to accept a
    // tag from within the host's own call.
    comms->onRequestState = [&] { emit comms->tagActivated(10); };
    comms->requestState();
    EXPECT_EQ(lookup.activeTagOf(1), 10u);
    EXPECT_EQ(comms->calls, QStringList{"requestState"}) << "a report is never echoed";

    // The schedule answers travel by name through queued connections.
    QObject receiver;
    Touch::EventInstanceDataContainer instances;
    QList<Touch::EventSeriesDetails> series;
    int finished = 0;
    int invalid = 0;
    // A queued signal stores copies of its arguments by meta type, so the container and the
    // details must be types Qt can copy that way. The receiver object supplies the thread whose
    // event loop delivers the calls.
    QObject::connect(&comms->scheduleSignals, &Touch::ScheduleCommsSignals::eventInstanceDataReceived, &receiver,
                     [&](const Touch::EventInstanceDataContainer& data) { instances = data; }, Qt::QueuedConnection);
    QObject::connect(&comms->scheduleSignals, &Touch::ScheduleCommsSignals::finishedReceivingEventData, &receiver,
                     [&] { ++finished; }, Qt::QueuedConnection);
    QObject::connect(&comms->scheduleSignals, &Touch::ScheduleCommsSignals::eventSeriesDetailsReceived, &receiver,
                     [&](const Touch::EventSeriesDetails& details) { series << details; }, Qt::QueuedConnection);
    QObject::connect(&comms->scheduleSignals, &Touch::ScheduleCommsSignals::invalidEventRequested, &receiver,
                     [&] { ++invalid; }, Qt::QueuedConnection);
    const Touch::TimeSinceEpoch start = 1'700'000'000;
    const Touch::TimeSinceEpoch end = start + 86'400;
    Touch::ScheduleCommsInterface& schedule = *comms;
    EXPECT_TRUE(schedule.requestEventInstances(start, end));
    EXPECT_TRUE(schedule.requestEventSeriesDetails(4, QDate(2026, 1, 2)));
    // An unknown event is refused by the return value and also announced by invalidEventRequested,
    // counted below.
    EXPECT_FALSE(schedule.requestEventSeriesDetails(5, QDate(2026, 1, 2)));
    // Nothing has reached the lambdas until here; queued calls run only when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(instances, (Touch::EventInstanceDataContainer{{start, 3600, 4}}));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0].eventId, 4);
    EXPECT_EQ(invalid, 1);
}

} // namespace touch_engine_test
