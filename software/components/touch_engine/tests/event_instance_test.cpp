/*
 * Checks how event instances travel from a host into a cache and on into a model bound to dates
 * and filters. A cache request records a range and asks the host, which replies with batches of
 * data and then a finishing signal; after the finish the cache announces the range through
 * instanceDataReady. The cache tests mostly play the host by emitting those signals by hand, while
 * the fixture tests let ScriptedComms answer from a prepared list. The model also follows the
 * shared view state, so a date or filter change makes it drop what it shows and ask again.
 */
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "models/event_instance_data_cache.h"
#include "models/event_instance_model.h"
#include "models/schedule_view_state.h"
#include "schedule_station_test_support.h"
#include "scoped_time_zone.h"
#include "scripted_comms.h"

namespace touch_engine_test {

namespace {

using Touch::EventInstanceData;
using Touch::EventInstanceDataContainer;

// Copies out what the cache holds from time 0 up to its "no instance" sentinel, in the cache's own
// order, so a test can compare contents and sorting in one step. Instances starting before 0 would
// not appear.
std::vector<EventInstanceData> held(const Touch::EventInstanceDataCache& cache)
{
    const auto [first, last] = cache.instancesInRange(0, Touch::EventInstanceDataCache::noInstanceStart());
    return {first, last};
}

// The cache over a host that answers only when the test says so.
struct SlowHost
{
    SlowHost()
    {
        // The schedule is an optional part of ScriptedComms, so it has to be created before
        // answerAtOnce can be set on it.
        comms->schedule.emplace();
        comms->schedule->answerAtOnce = false;
        cache.setScheduleComms(comms);
    }
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();
    Touch::EventInstanceDataCache cache;
};

} // namespace

TEST(EventInstanceDataCache, AnEmptyOrReversedRangeIsRefusedWithoutAskingTheHost)
{
    SlowHost host;
    EXPECT_EQ(host.cache.requestInstances(100, 100), Touch::InstanceRequestResult::InvalidRange);
    EXPECT_EQ(host.cache.requestInstances(200, 100), Touch::InstanceRequestResult::InvalidRange);
    // The range check comes before any contact with the host and leaves no pending range behind.
    EXPECT_TRUE(host.comms->calls.isEmpty());
    EXPECT_FALSE(host.cache.isWaiting());
    EXPECT_EQ(host.cache.requestInstances(100, 200), Touch::InstanceRequestResult::Requested);
    EXPECT_EQ(host.comms->calls, QStringList{"instances 100 200"});
}

TEST(EventInstanceDataCache, DataWithoutARequestIsDroppedAndRepeatedInstancesAreStoredOnce)
{
    SlowHost host;
    QSignalSpy ready(&host.cache, &Touch::EventInstanceDataCache::instanceDataReady);
    auto& signals_ = host.comms->scheduleSignals;
    emit signals_.eventInstanceDataReceived({{150, 10, 5}});
    emit signals_.finishedReceivingEventData();
    EXPECT_TRUE(held(host.cache).empty());
    EXPECT_EQ(ready.count(), 0);

    host.cache.requestInstances(100, 200);
    // The fields are start, length and event id. The batch arrives unsorted, yet 120 comes out
    // ahead of 150 below.
    emit signals_.eventInstanceDataReceived({{150, 10, 5}, {120, 10, 6}});
    // Start and event id alone identify an instance: this repeat of event 5 at 150 differs in
    // length (99 against 10), and the length received first stays.
    emit signals_.eventInstanceDataReceived({{150, 99, 5}});
    emit signals_.finishedReceivingEventData();
    EXPECT_EQ(held(host.cache), (std::vector<EventInstanceData>{{120, 10, 6}, {150, 10, 5}}));
    // Two batches and one finish give a single announcement, carrying the bounds that were
    // requested rather than those of the data.
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready[0][0].value<Touch::TimeSinceEpoch>(), 100);
    EXPECT_EQ(ready[0][1].value<Touch::TimeSinceEpoch>(), 200);
    EXPECT_FALSE(host.cache.isWaiting());
}

TEST(EventInstanceDataCache, AReplyReplacesWhatWasHeldForItsRangeOnly)
{
    SlowHost host;
    auto& signals_ = host.comms->scheduleSignals;
    host.cache.requestInstances(0, 1000);
    emit signals_.eventInstanceDataReceived({{50, 10, 1}, {450, 100, 2}, {500, 10, 3}, {900, 10, 4}});
    emit signals_.finishedReceivingEventData();

    // The host deleted event 3 and moved event 2 to 600; 2 started before the range and
    // reaches into it, so the host reports it again.
    host.cache.requestInstances(500, 800);
    // What goes is whatever overlaps 500 to 800, not just what starts there. Event 2 ran from 450
    // to 550, so its old entry is removed and the one at 600 takes its place. Events 1 and 4 lie
    // outside and stay.
    emit signals_.eventInstanceDataReceived({{600, 100, 2}});
    emit signals_.finishedReceivingEventData();
    EXPECT_EQ(held(host.cache), (std::vector<EventInstanceData>{{50, 10, 1}, {600, 100, 2}, {900, 10, 4}}));

    // An empty reply empties its range.
    host.cache.requestInstances(0, 100);
    emit signals_.finishedReceivingEventData();
    EXPECT_EQ(held(host.cache), (std::vector<EventInstanceData>{{600, 100, 2}, {900, 10, 4}}));
}

TEST(EventInstanceDataCache, RangesRemovalAndTheEarliestStart)
{
    SlowHost host;
    // An empty cache reports a huge start instead of 0. The conversion to TimeSinceEpoch comes
    // before the multiplication, since the product, about 2.5e13, would overflow a 32-bit int.
    EXPECT_EQ(host.cache.earliestInstanceStart(), Touch::TimeSinceEpoch(292278994) * 86400);
    host.cache.requestInstances(0, 1000);
    emit host.comms->scheduleSignals.eventInstanceDataReceived({{100, 1, 1}, {200, 1, 2}, {200, 1, 3}, {300, 1, 4}});
    emit host.comms->scheduleSignals.finishedReceivingEventData();
    EXPECT_EQ(host.cache.earliestInstanceStart(), 100);
    // Both ends are inclusive: the two instances at 200 and the one at 300 make three.
    const auto [first, last] = host.cache.instancesInRange(200, 300);
    EXPECT_EQ(std::distance(first, last), 3);
    // Both removals spare instances that start exactly at the given time, so the pair at 200
    // survives being the bound of each.
    host.cache.removeInstancesBefore(200);
    host.cache.removeInstancesAfter(200);
    EXPECT_EQ(held(host.cache), (std::vector<EventInstanceData>{{200, 1, 2}, {200, 1, 3}}));
    host.cache.clear();
    EXPECT_TRUE(held(host.cache).empty());
}

TEST(EventInstanceDataCache, ARefusingHostLeavesTheRangePendingAndAReplacedHostIsNotHeard)
{
    // A host that turns down each request, which lets the test separate "asked and refused" from
    // "no host set".
    struct Refusing : ScriptedComms
    {
        bool requestEventInstances(const Touch::TimeSinceEpoch&, const Touch::TimeSinceEpoch&) override
        {
            return false;
        }
    };
    auto refusing = std::make_shared<Refusing>();
    Touch::EventInstanceDataCache cache;
    QSignalSpy ready(&cache, &Touch::EventInstanceDataCache::instanceDataReady);
    EXPECT_EQ(cache.requestInstances(0, 10), Touch::InstanceRequestResult::RequestFailed) << "no host yet";
    cache.setScheduleComms(refusing);
    EXPECT_EQ(cache.requestInstances(0, 10), Touch::InstanceRequestResult::RequestFailed);
    // RequestFailed does not cancel the range. It stays pending, so a finishing signal that
    // arrives later still completes it and is announced.
    EXPECT_TRUE(cache.isWaiting());
    emit refusing->scheduleSignals.finishedReceivingEventData();
    EXPECT_EQ(ready.count(), 1);

    // Leaves a range pending again, so the unchanged count below comes from the old host being
    // disconnected and not from there being nothing to complete.
    cache.requestInstances(0, 10);
    cache.setScheduleComms(std::make_shared<ScriptedComms>());
    emit refusing->scheduleSignals.finishedReceivingEventData();
    EXPECT_EQ(ready.count(), 1);
}

// Wires a model to a cache, a view state and a scripted host that answers during the request
// unless a test sets answerAtOnce to false. With the three spaces and two tag sets all shown, the
// filters hide nothing at the start.
class EventInstanceModelTest : public ::testing::Test
{
protected:
    EventInstanceModelTest()
    {
        comms->schedule.emplace();
        data->setScheduleComms(comms);
        viewState->resizeSpaceFilter(3);
        viewState->showAllSpaces();
        viewState->resizeTagSetFilter(2);
        viewState->showAllTagSets();
    }

    std::vector<Scheduling::Instance> shown() const { return model.instancesByTime(); }

    // Declared first so that UTC is in force before the other members are built and until they are
    // gone; day bounds then do not depend on the machine's zone.
    korvel_test::ScopedTimeZone m_zone{"UTC"};
    ScheduleStation station;
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();
    std::shared_ptr<Touch::EventInstanceDataCache> data = std::make_shared<Touch::EventInstanceDataCache>();
    std::shared_ptr<Touch::ScheduleViewState> viewState = std::make_shared<Touch::ScheduleViewState>();
    // Members are initialised in declaration order, so the model has to come after the cache, view
    // state and station it is built from.
    Touch::EventInstanceModel model{data, viewState, station.displayData.get()};
    const QDate monday{2026, 3, 9};
};

TEST_F(EventInstanceModelTest, KeepsTheInstancesThatOverlapTheRangeOfShownTargets)
{
    // An instance must end after the range begins: Sunday 22:00 plus four hours ends at Monday
    // 02:00 and counts, while 20:00 plus four hours ends exactly at midnight and does not.
    comms->schedule->instances = {
        {secondsAt(monday.addDays(-1), QTime(22, 0)), 4 * 3600, 4}, // reaches into Monday
        {secondsAt(monday.addDays(-1), QTime(20, 0)), 4 * 3600, 5}, // ends at Monday 00:00
        {secondsAt(monday, QTime(9, 0)), 3600, 6},
        {secondsAt(monday, QTime(10, 0)), 0, 4},                   // no length
        {secondsAt(monday, QTime(11, 0)), 3600, -1},               // no event
        {secondsAt(monday, QTime(12, 0)), 3600, 99},               // unknown event
        {secondsAt(monday.addDays(2), QTime(12, 0)), 3600, 4},     // after the range
    };
    QSignalSpy changed(&model, &Scheduling::AbstractModel::scheduleChanged);
    // The last date is included, so a range of one day asks for Monday 00:00 to Tuesday 00:00.
    model.setDateRange(monday, monday);
    EXPECT_EQ(comms->calls, QStringList{QStringLiteral("instances %1 %2")
                                            .arg(secondsAt(monday, QTime(0, 0)))
                                            .arg(secondsAt(monday.addDays(1), QTime(0, 0)))});
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].eventId, 4);
    EXPECT_EQ(shown()[1].eventId, 6);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EventInstanceModelTest, AHiddenSpaceHidesItsScenesUntilShownAgain)
{
    comms->schedule->instances = {{secondsAt(monday, QTime(9, 0)), 3600, 4}, {secondsAt(monday, QTime(9, 0)), 3600, 5}};
    model.setDateRange(monday, monday);
    EXPECT_EQ(shown().size(), 2u);
    viewState->setSpaceVisible(1, false);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].eventId, 5);
    viewState->setSpaceVisible(1, true);
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(comms->calls.size(), 3) << "each filter change asks the host again";
}

TEST_F(EventInstanceModelTest, DroppingItsInstancesIsAnnouncedBeforeASlowHostAnswers)
{
    comms->schedule->instances = {{secondsAt(monday, QTime(9, 0)), 3600, 4}};
    model.setDateRange(monday, monday);
    // The first fill was answered at once; from here replies wait for answerInstances, which
    // exposes the empty state in between.
    comms->schedule->answerAtOnce = false;
    QSignalSpy changed(&model, &Scheduling::AbstractModel::scheduleChanged);
    viewState->setSelectedDate(monday.addDays(1));
    EXPECT_EQ(model.instanceCount(), 0u);
    EXPECT_EQ(changed.count(), 1) << "the dropped instances are announced at once";
    viewState->expandDateRange(0);
    EXPECT_EQ(changed.count(), 1) << "nothing more was dropped";
    comms->answerInstances();
    comms->answerInstances();
    EXPECT_EQ(changed.count(), 2) << "the reply fills the model once; the second answer finds no pending range";
}

TEST(EventInstanceModelDeathTest, RawDataAndViewStateAreRequired)
{
    auto data = std::make_shared<Touch::EventInstanceDataCache>();
    auto viewState = std::make_shared<Touch::ScheduleViewState>();
    // The regular expression names the argument that is null, so each check proves its own
    // assertion fired. The display data is null in both calls and is not what stops them.
    EXPECT_DEATH(Touch::EventInstanceModel(nullptr, viewState, nullptr), "Assert: 'rawData' is FALSE");
    EXPECT_DEATH(Touch::EventInstanceModel(data, nullptr, nullptr), "Assert: 'viewState' is FALSE");
}

} // namespace touch_engine_test
