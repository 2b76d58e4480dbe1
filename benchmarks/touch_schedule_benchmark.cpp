#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QRandomGenerator>

#include "appengine/schedule_comms_interface.h"
#include "gui_application.h"
#include "models/event_display_data_cache.h"
#include "models/event_instance_data_cache.h"
#include "models/event_instance_model.h"
#include "models/object_property_lookup.h"
#include "models/schedule_view_coordinator.h"
#include "models/schedule_view_item_cache.h"
#include "models/schedule_view_state.h"
#include "views/item_cache.h"

// Goal: a 30-day range with 5,000 instances cached, laid out and its items built in
// under 200 ms.
namespace touch_schedule_benchmark {

constexpr int instanceCount = 5000;
constexpr int eventCount = 50;

// Every event activates scene `event` in space 1 or tag `event` in tag set 1.
struct Objects : Touch::ScenePropertyLookup,
                 Touch::SpacePropertyLookup,
                 Touch::TagPropertyLookup,
                 Touch::TagSetPropertyLookup
{
    int sceneSpaceId(Touch::SceneId) const override { return 1; }
    QString sceneName(Touch::SceneId id) const override { return QStringLiteral("Scene %1").arg(id); }
    QString spaceName(Touch::SpaceId) const override { return QStringLiteral("Hall"); }
    QColor spaceColour(Touch::SpaceId) const override { return Qt::red; }
    int largestSpaceId() const override { return 1; }
    int tagSetIdOfTag(Touch::TagId) const override { return 1; }
    QString tagName(Touch::TagId id) const override { return QStringLiteral("Tag %1").arg(id); }
    QString tagSetName(Touch::TagSetId) const override { return QStringLiteral("Season"); }
    QColor tagSetColour(Touch::TagSetId) const override { return Qt::green; }
    int largestTagSetId() const override { return 1; }
};

// A host that answers every range at once with the held instances that overlap it, as
// the station simulation does.
class Host : public Touch::ScheduleCommsInterface
{
public:
    Touch::EventInstanceDataContainer instances;

    bool requestEventInstances(const Touch::TimeSinceEpoch& start, const Touch::TimeSinceEpoch& end) override
    {
        Touch::EventInstanceDataContainer overlapping;
        for (const auto& instance : instances)
            if (instance.start < end && instance.start + instance.duration > start)
                overlapping.push_back(instance);
        emit scheduleSignals.eventInstanceDataReceived(overlapping);
        emit scheduleSignals.finishedReceivingEventData();
        return true;
    }
    bool requestEventSeriesDetails(Touch::EventId, QDate) override { return false; }
    bool requestEventInstanceDetails(Touch::EventId, QDate) override { return false; }
    bool addEvent(Touch::NewEventRequest) override { return false; }
    bool deleteSeries(Touch::EventId) override { return false; }
    bool deleteInstance(Touch::EventId, const QDate&) override { return false; }
    bool editSeries(Touch::EventSeriesEditRequest) override { return false; }
    bool editInstance(Touch::EventInstanceEditRequest) override { return false; }
};

struct Station
{
    Station()
    {
        auto objects = std::make_shared<Objects>();
        displayData = std::make_unique<Touch::EventDisplayDataCache>(
            std::make_shared<Touch::ObjectPropertyLookup>(objects, objects, objects, objects));
        for (int event = 0; event < eventCount; ++event)
            displayData->add(event, 1 + event % 2, event, event % 3 == 0);
        coordinator = std::make_unique<Touch::ScheduleViewCoordinator>(displayData.get(), nullptr);
        coordinator->setScheduleComms(host);
        auto& state = *coordinator->viewState();
        state.resizeSpaceFilter(1);
        state.showAllSpaces();
        state.resizeTagSetFilter(1);
        state.showAllTagSets();
        state.setSelectedDate(start);
        for (int i = 0; i < 4; ++i)
            state.expandDateRange(0);
        // The instances spread over the 30 days shown; one in fifty runs over into the
        // next days.
        QRandomGenerator random(128);
        const QDateTime first(state.rangeStart(), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < instanceCount; ++i) {
            const int64_t offset = int64_t(random.bounded(30 * 1440)) * 60;
            const int64_t length = i % 50 == 0 ? 3600 * (24 + random.bounded(48)) : 60 * (15 + random.bounded(180));
            host->instances.push_back({first.toSecsSinceEpoch() + offset, length, i % eventCount});
        }
        coordinator->instanceModel().reload();
    }

    const QDate start{2026, 3, 1};
    std::unique_ptr<Touch::EventDisplayDataCache> displayData;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::unique_ptr<Touch::ScheduleViewCoordinator> coordinator;
};

// The whole road of a range change: the host's reply into the cache, the model filled
// from it, the layout and the view items of 30 days.
void BM_TouchScheduleRange(benchmark::State& state)
{
    ensureGuiApplication();
    Station station;
    auto& view = *station.coordinator->viewState();
    for (auto _ : state) {
        station.coordinator->instanceModel().setDateRange(view.rangeStart(), view.rangeEnd());
        benchmark::DoNotOptimize(station.coordinator->itemCache().dayCount());
    }
    state.counters["instances"] = double(station.coordinator->instanceModel().instanceCount());
    state.counters["items"] = double(station.coordinator->itemsLayout()->items().size());
}
BENCHMARK(BM_TouchScheduleRange)->Unit(benchmark::kMillisecond);

// Only the layout and the items, from the instances the model holds.
void BM_TouchScheduleItems(benchmark::State& state)
{
    ensureGuiApplication();
    Station station;
    for (auto _ : state) {
        station.coordinator->rebuildItems();
        benchmark::DoNotOptimize(station.coordinator->itemCache().dayCount());
    }
}
BENCHMARK(BM_TouchScheduleItems)->Unit(benchmark::kMillisecond);

} // namespace touch_schedule_benchmark
