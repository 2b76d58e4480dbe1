#include <gtest/gtest.h>

#include "event/abstract_model.h"
#include "event/instance.h"

namespace instance_set_test {

using Scheduling::Instance;

class RecordingModel : public Scheduling::AbstractModel
{
public:
    void loadInstances(const QDate& from, const QDate& to) override { loads.emplace_back(from, to); }
    std::vector<std::pair<QDate, QDate>> loads;
};

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 6, day), QTime(hour, minute), Qt::UTC);
}

TEST(InstanceSet, OrdersByTimeAndKeepsOneOfEachKey)
{
    RecordingModel model;
    EXPECT_TRUE(model.insertInstance(Instance(7, at(1, 8), 3600)));
    EXPECT_TRUE(model.insertInstance(Instance(3, at(1, 8), 3600)));
    EXPECT_FALSE(model.insertInstance(Instance(3, at(1, 8), 3600))) << "same start, duration and event";
    EXPECT_TRUE(model.insertInstance(Instance(3, at(1, 7), 7200)));
    const std::vector<Instance> byTime = model.instancesByTime();
    ASSERT_EQ(byTime.size(), 3u);
    EXPECT_EQ(byTime[0].start, at(1, 7));
    EXPECT_EQ(byTime[1].eventId, 3);
    EXPECT_EQ(byTime[2].eventId, 7);
    EXPECT_EQ(model.instancesOf(3).size(), 2u);
    EXPECT_EQ(model.instancesOf(3)[0].get().start, at(1, 8)) << "insertion order within an event";
}

TEST(InstanceSet, DurationChangesReorderAndDropOnCollision)
{
    RecordingModel model;
    model.insertInstance(Instance(1, at(1, 8), 60));
    model.insertInstance(Instance(1, at(1, 8), 120));
    EXPECT_TRUE(model.setInstanceDuration(Instance(1, at(1, 8), 120), 30));
    EXPECT_EQ(model.instancesByTime().front().duration, 30);
    EXPECT_FALSE(model.setInstanceDuration(Instance(1, at(1, 8), 30), 60));
    EXPECT_EQ(model.instanceCount(), 1u);
}

TEST(InstanceSet, RemovalByEventAndStart)
{
    RecordingModel model;
    model.insertInstance(Instance(1, at(1, 8), 60));
    model.insertInstance(Instance(1, at(2, 8), 60));
    model.insertInstance(Instance(2, at(1, 8), 60));
    EXPECT_TRUE(model.removeInstance(1, at(2, 8)));
    EXPECT_FALSE(model.removeInstance(1, at(3, 8)));
    EXPECT_EQ(model.removeInstancesOf(1), 1u);
    EXPECT_FALSE(model.hasInstancesOf(1));
    EXPECT_TRUE(model.hasInstancesOf(2));
}

TEST(InstanceSet, DateRangeCallsTheLoaderWithTheDayAfter)
{
    RecordingModel model;
    model.setDateRange(QDate(2024, 6, 1), QDate(2024, 6, 1));
    ASSERT_EQ(model.loads.size(), 1u);
    EXPECT_EQ(model.loads[0], std::make_pair(QDate(2024, 6, 1), QDate(2024, 6, 2)));
    model.insertInstance(Instance(4, at(2, 9), 60));
    EXPECT_TRUE(model.findInstance(4, QDate(2024, 6, 2)).has_value());
    EXPECT_FALSE(model.findInstance(4, QDate(2024, 6, 3)).has_value());

    model.setTimeRange(at(5, 10), at(5, 9));
    EXPECT_EQ(model.instanceCount(), 0u);
    EXPECT_EQ(model.loads.size(), 1u) << "an end before the start loads nothing";
    model.clear();
    model.reload();
    EXPECT_EQ(model.loads.size(), 1u);
}

TEST(InstanceSet, ExtraDaysOfAnInstance)
{
    EXPECT_EQ(Instance(1, at(1, 22), 2 * 3600).extraDays(), 0);
    EXPECT_EQ(Instance(1, at(1, 22), 2 * 3600 + 60).extraDays(), 1);
    const Instance local(1, QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::LocalTime), 60);
    EXPECT_EQ(local.start.timeSpec(), Qt::UTC);
    EXPECT_EQ(local.start.time(), QTime(8, 0)) << "the clock reading is kept";
    EXPECT_EQ(local.seriesDate, QDate(2024, 6, 1));
}

} // namespace instance_set_test
