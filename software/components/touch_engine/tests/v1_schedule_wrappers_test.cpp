/*
 * Checks the V1 schedule wrappers against the engine objects they wrap: a change is made through
 * one side and read from the other, with signal spies counting the announcements. The fixture
 * feeds scripted instances into a view coordinator, whose view state and item cache stand behind
 * the state and items wrappers. Dates cross that border as UTC midnights, while the fixture sets a
 * New York time zone. The last two tests use no scripted comms and build their own objects.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include "appengine/date_time_format.h"
#include "models/schedule_view_coordinator.h"
#include "models/schedule_view_item_cache.h"
#include "models/schedule_view_state.h"
#include "schedule_station_test_support.h"
#include "scoped_time_zone.h"
#include "scripted_comms.h"
#include "v1/qml_schedule_item_list.h"
#include "v1/qml_schedule_wrappers.h"

namespace touch_engine_test {

namespace {

using Touch::V1::QmlScheduleItemList;

// Gives the form in which the wrappers carry a date: 00:00 UTC of that day, whatever the local
// zone.
QDateTime utcMidnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

} // namespace

// The schedule of a station whose host holds events 4 (Monday 09:00 to 11:00) and
// 6 (Monday 10:00 to 11:00), shown through the wrappers a theme reads.
class QmlScheduleTest : public ::testing::Test
{
protected:
    QmlScheduleTest()
    {
        comms->schedule.emplace();
        // Lengths are in seconds: 7200 from 09:00 ends at 11:00 and 3600 from 10:00 also ends at
        // 11:00, so the two overlap for the last hour.
        comms->schedule->instances = {{secondsAt(monday, QTime(9, 0)), 7200, 4},
                                      {secondsAt(monday, QTime(10, 0)), 3600, 6}};
        coordinator.setScheduleComms(comms);
        coordinator.initialiseViewState();
        state.setSelectedDate(utcMidnight(monday));
    }

    // Built first, so the zone holds while the later members are made, and undone last. In it,
    // midnight UTC on 9 March 2026 is still 20:00 on 8 March, so a slip into local dates would
    // show as the wrong day.
    korvel_test::ScopedTimeZone m_zone{"America/New_York"};
    ScheduleStation station;
    std::shared_ptr<ScriptedComms> comms = std::make_shared<ScriptedComms>();
    // The coordinator takes raw pointers into the station, and the two wrappers below take
    // pointers into the coordinator, so this order of declaration keeps each one alive longer than
    // its users.
    Touch::ScheduleViewCoordinator coordinator{station.displayData.get(), station.lookup.get()};
    Touch::V1::QmlScheduleViewState state{coordinator.viewState().get()};
    Touch::V1::QmlScheduleViewItemData items{&coordinator.itemCache()};
    const QDate monday{2026, 3, 9};
};

TEST_F(QmlScheduleTest, TheSelectedDateIsTheUtcDate)
{
    QSignalSpy selected(&state, &Touch::V1::QmlScheduleViewState::selectedDateChanged);
    // 22:30 on 10 May at four hours behind UTC is 02:30 on 11 May in UTC, so the 11th is the date
    // kept.
    state.setProperty("selectedDate", QDateTime(QDate(2024, 5, 10), QTime(22, 30), QTimeZone(-4 * 3600)));
    EXPECT_EQ(coordinator.viewState()->selectedDate(), QDate(2024, 5, 11));
    EXPECT_EQ(state.selectedDate(), utcMidnight(QDate(2024, 5, 11)));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toDateTime(), utcMidnight(QDate(2024, 5, 11)));
}

TEST_F(QmlScheduleTest, TheRangeEndsAnnounceEachMoveOfTheRange)
{
    QSignalSpy starts(&state, &Touch::V1::QmlScheduleViewState::scheduleStartChanged);
    QSignalSpy ends(&state, &Touch::V1::QmlScheduleViewState::scheduleEndChanged);
    state.expandDateRangeForward();
    // One step forward is announced through both signals, so the start spy already holds one
    // record and the backward step adds the one read at index 1.
    ASSERT_EQ(ends.count(), 1);
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(ends.at(0).at(0).toDateTime(), state.scheduleEnd());
    EXPECT_EQ(state.scheduleEnd(), utcMidnight(coordinator.viewState()->rangeEnd()));
    state.expandDateRangeBackward();
    EXPECT_EQ(starts.count(), 2);
    EXPECT_EQ(starts.at(1).at(0).toDateTime(), utcMidnight(coordinator.viewState()->rangeStart()));
}

TEST_F(QmlScheduleTest, FiltersAndSelectionsAnnounceOnlyChanges)
{
    QSignalSpy filters(&state, &Touch::V1::QmlScheduleViewState::eventFiltersChanged);
    QSignalSpy selections(&state, &Touch::V1::QmlScheduleViewState::instanceSelectionChanged);
    const bitvector before = state.visibleSpaces().value<bitvector>();
    // Bit 3 exists only in a set of at least four bits, so the size is settled before the bit is
    // read.
    ASSERT_GT(before.size(), 3u);
    state.setEventsForSpaceVisible(3, !before.test(3));
    EXPECT_EQ(filters.count(), 1);
    state.setEventsForSpaceVisible(3, !before.test(3));
    EXPECT_EQ(filters.count(), 1);
    // The set read earlier is a copy.
    EXPECT_EQ(state.visibleSpaces().value<bitvector>().test(3), !before.test(3));
    EXPECT_EQ(before.test(3), !state.visibleSpaces().value<bitvector>().test(3));
    state.setEventsForTagSetVisible(2, !state.visibleTagSets().value<bitvector>().test(2));
    EXPECT_EQ(filters.count(), 2);

    // Event 7 is not among the fixture's instances, 4 and 6, yet it is held as the selection;
    // repeating it is silent, and clearing it is the second change.
    state.selectInstance(7, utcMidnight(monday));
    state.selectInstance(7, utcMidnight(monday));
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(coordinator.viewState()->selectedEventId(), 7);
    state.clearSelection();
    EXPECT_EQ(selections.count(), 2);
}

TEST_F(QmlScheduleTest, ItemsOfADayReachAListThatKeepsItsOwnCopies)
{
    ASSERT_EQ(items.itemCountForDate(utcMidnight(monday)), 2);
    EXPECT_EQ(items.itemCountForDate(utcMidnight(monday.addDays(-1))), 0);
    EXPECT_TRUE(items.itemsForDate(utcMidnight(monday.addDays(-1)))
                    .value<std::vector<const Touch::ScheduleViewItem*>>()
                    .empty());
    // Minute 630 is 10:30, when both events run, so the day is split in two there.
    EXPECT_EQ(items.subdivisionsAt(utcMidnight(monday), 630), 2);

    QmlScheduleItemList list;
    EXPECT_EQ(list.rowCount(), 0);
    list.setProperty("items", items.itemsForDate(utcMidnight(monday)));
    ASSERT_EQ(list.rowCount(), 2);
    const QModelIndex first = list.index(0);
    EXPECT_EQ(first.data(QmlScheduleItemList::NameRole).toString(), QStringLiteral("Warm"));
    EXPECT_EQ(first.data(QmlScheduleItemList::TimeRangeRole).toString(), QStringLiteral("9:00 - 11:00"));
    EXPECT_EQ(first.data(QmlScheduleItemList::ColourRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(first.data(QmlScheduleItemList::ShowRecurrenceRole).toBool());
    EXPECT_EQ(first.data(QmlScheduleItemList::EventIdRole).toUInt(), 4u);
    // Minutes from midnight: 9 * 60 = 540 and 11 * 60 = 660.
    EXPECT_EQ(first.data(QmlScheduleItemList::StartPointRole).toInt(), 540);
    EXPECT_EQ(first.data(QmlScheduleItemList::EndPointRole).toInt(), 660);
    EXPECT_EQ(list.index(1).data(QmlScheduleItemList::OverlapPositionRole).toInt(), 1);
    EXPECT_EQ(first.data(QmlScheduleItemList::InstanceStartDateRole).toDate(), monday);
    EXPECT_FALSE(first.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(list.roleNames().value(QmlScheduleItemList::TimeRangeRole), QByteArray("timeRange"));
    EXPECT_EQ(list.roleNames().value(QmlScheduleItemList::InstanceStartDateRole), QByteArray("instanceStartDate"));

    // The cache rebuilds its items (here for a new range); the list still reads its own.
    QSignalSpy changed(&items, &Touch::V1::QmlScheduleViewItemData::itemsChanged);
    comms->schedule->instances.clear();
    state.setSelectedDate(utcMidnight(monday.addDays(30)));
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(items.itemCountForDate(utcMidnight(monday)), 0);
    EXPECT_EQ(list.index(1).data(QmlScheduleItemList::NameRole).toString(), QStringLiteral("Summer"));
    EXPECT_EQ(list.index(1).data(QmlScheduleItemList::TimeRangeRole).toString(), QStringLiteral("10:00 - 11:00"));

    // Reading the items gives the list's copies, which it can be given back.
    list.setItems(list.items());
    // The pointers given back lead to the list's own copies, so new copies must be made before the
    // old ones are released.
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0).data(QmlScheduleItemList::NameRole).toString(), QStringLiteral("Warm"));

    QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
    // A variant holding something else empties the list through one reset, instead of leaving the
    // old rows.
    list.setItems(QVariant(QStringLiteral("not items")));
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(resets.count(), 1);
}

TEST(QmlScheduleItemList, ATimeFormatChangeAnnouncesTheTimeRangesOnce)
{
    QmlScheduleItemList empty;
    QSignalSpy emptyChanges(&empty, &QAbstractItemModel::dataChanged);
    // With no rows there is no index range to announce, so the new format is taken silently.
    empty.setTimeFormat(QStringLiteral("hh:mm"));
    EXPECT_EQ(emptyChanges.count(), 0);

    const Scheduling::Views::Item layout(0, 540, 60, Scheduling::Instance(4, QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::UTC), 3600));
    const Touch::ScheduleViewItem item(&layout, QStringLiteral("Warm"), QColor(Qt::red), false);
    QmlScheduleItemList list;
    // The same item twice makes two rows, so the announced range has to reach from row 0 to row 1.
    list.setItems(QVariant::fromValue(std::vector<const Touch::ScheduleViewItem*>{&item, &item}));
    QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
    list.setTimeFormat(QStringLiteral("hh:mm"));
    list.setTimeFormat(QStringLiteral("hh:mm"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changes.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(changes.at(0).at(2).value<QList<int>>(), QList<int>({QmlScheduleItemList::TimeRangeRole}));
    EXPECT_EQ(list.index(0).data(QmlScheduleItemList::TimeRangeRole).toString(), QStringLiteral("09:00 - 10:00"));
}

TEST(QmlScheduleWrappers, DetailsClockAndFormatsRelayTheEngine)
{
    ScheduleStation station;
    Touch::ScheduleViewCoordinator coordinator{station.displayData.get(), station.lookup.get()};
    Touch::V1::QmlEventDetailsModel details(&coordinator.detailsModel());
    const QHash<int, QByteArray> names = details.roleNames();
    EXPECT_EQ(names.value(257), QByteArray("title"));
    EXPECT_EQ(names.value(258), QByteArray("description"));
    EXPECT_FALSE(details.hasValidDetails());
    EXPECT_EQ(details.getEventName(), QString());
    EXPECT_EQ(details.rowCount(), coordinator.detailsModel().rowCount());
    QSignalSpy valid(&details, &Touch::V1::QmlEventDetailsModel::validDetailsChanged);
    // Set on the engine's model, so the signal can reach the wrapper only by being relayed.
    coordinator.detailsModel().setValid(true);
    ASSERT_EQ(valid.count(), 1);
    EXPECT_TRUE(valid.at(0).at(0).toBool());
    EXPECT_TRUE(details.property("hasValidDetails").toBool());

    Touch::DateTimeFormat format;
    Touch::V1::QmlDateTimeFormat dateTime(&format);
    QSignalSpy clock(&dateTime, &Touch::V1::QmlDateTimeFormat::systemClockVisibilityChanged);
    // Flipped, not set to a fixed value, so that it is a change whatever the clock's starting
    // state.
    format.setSystemClockVisible(!format.systemClockVisible());
    EXPECT_EQ(clock.count(), 1);
    EXPECT_EQ(dateTime.systemClockVisible(), format.systemClockVisible());
    // Compared with the engine's own answers, so the checks hold whatever formats are in force.
    EXPECT_EQ(dateTime.timeFormat(), format.timeFormat());
    EXPECT_EQ(dateTime.dateFormat(), format.dateFormat());
    EXPECT_EQ(dateTime.dateTimeFormat(), format.dateTimeFormat());
    EXPECT_EQ(dateTime.isTwelveHourClock(), format.twelveHourClock());
}

} // namespace touch_engine_test
