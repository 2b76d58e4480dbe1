#include <benchmark/benchmark.h>

#include <QtCore/QObject>

#include "appengine/usage_tracker.h"
#include "archive/array_change.h"
#include "archive/array_transponder.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "gui_application.h"
#include "ru_dev/models/tag_model.h"
#include "tags/tag.h"
#include "tags/tag_set_kinds.h"

// The tag tree over 800 tags in 40 tag sets (both arrays full). Goals: the tree is
// filled in under 10 ms, and a commit that renames one tag reaches it as one changed row,
// without a reset.
namespace tag_model_benchmark {

// The tag-set array holds 40 at most.
constexpr int tagSetCount = 40;
constexpr int tagCount = 800;

void addTags()
{
    Archive::EditContext context;
    UsageTracker::getOrCreateAll();
    std::vector<Archive::ObjectPtr<CustomTagSet>> sets;
    for (int i = 0; i < tagSetCount; ++i) {
        auto set = Archive::create<CustomTagSet>();
        set->userObjectId = UserObjectId(i + 1, QStringLiteral("Set %1").arg(i + 1));
        UsageTracker::addTagSet(*set);
        sets.push_back(set);
    }
    for (int i = 0; i < tagCount; ++i) {
        auto tag = Archive::create<Tag>();
        tag->userObjectId = UserObjectId(i + 1, QStringLiteral("Tag %1").arg(i + 1));
        auto& set = sets[size_t(i % tagSetCount)];
        set->tags.push_back(tag->objectId());
        UsageTracker::setTagValue(*tag, int32_t(set->objectId()));
    }
    context.commit();
}

void BM_TagModelReload(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    addTags();
    TagModel model;
    for (auto _ : state) {
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
    int tags = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        tags += model.rowCount(model.index(row, 0));
    if (model.rowCount() != tagSetCount || tags != tagCount)
        state.SkipWithError("not every tag set and tag was listed");
    state.counters["tags"] = double(tags);
}
BENCHMARK(BM_TagModelReload)->Unit(benchmark::kMillisecond);

// The whole commit: the edit, its change signal, the typed change and the tree's update.
void BM_TagModelRenameCommit(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    bench::BenchProject project;
    addTags();
    TagModel model;
    model.reload();
    Archive::ArrayTransponder transponder(Tag::ARRAY_ID, [&model](const Archive::ArrayChangeSignal& signal) {
        model.onTagArrayChanged(Archive::ArrayChange<Tag>(signal));
    });
    int changedRows = 0;
    int resets = 0;
    const auto count = [&](const QModelIndex& top, const QModelIndex& bottom) {
        changedRows += bottom.row() - top.row() + 1;
    };
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, count);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
    int64_t round = 0;
    for (auto _ : state) {
        Archive::EditContext context;
        Archive::edit<Tag>(400)->userObjectId.setName(QStringLiteral("Renamed %1").arg(++round));
        context.commit();
    }
    if (resets != 0 || changedRows != int(round))
        state.SkipWithError("a rename did not change exactly one row");
    state.counters["rows_changed_per_commit"] = round ? double(changedRows) / double(round) : 0.0;
}
BENCHMARK(BM_TagModelRenameCommit)->Unit(benchmark::kMicrosecond);

} // namespace tag_model_benchmark
