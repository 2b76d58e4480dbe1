#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtGui/QTextDocument>

#include "comms/node_controller.h"
#include "gui_application.h"
#include "helpers/controller_log/controller_log_viewer_helper.h"

namespace controller_log_render_benchmark {

// About 80 bytes an entry: header and a line of text.
QByteArray entryBytes(int index)
{
    QByteArray entry("\x07" "ab5A0");
    entry += QByteArray::number(qint64(1700000000) + index, 16).rightJustified(9, '0');
    entry += "Scene " + QByteArray::number(index % 512) + " recalled by panel 3 on the lobby wall station\n";
    return entry;
}

// Rebuilding the view from 50,000 held entries (about 4 MB); the goal is under 0.5 s.
void BM_ControllerLogRebuildFromHeldEntries(benchmark::State& state)
{
    ensureGuiApplication();
    NodeController nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("BENCH001"));
    ControllerLogViewerHelperModel model(nodes, key);
    int64_t now = 0;
    model.setClock([&] { return now; });
    model.setStreaming(true);
    for (int i = 0; i < 50000; ++i)
        model.receive(key, entryBytes(i));
    for (auto _ : state) {
        model.render();
        benchmark::DoNotOptimize(model.document()->characterCount());
    }
    state.counters["bytes"] = double(model.text().bytes().size());
}
BENCHMARK(BM_ControllerLogRebuildFromHeldEntries)->Unit(benchmark::kMillisecond);

// A burst of 1,000 chunks within the render delay costs one rebuild.
void BM_ControllerLogBurstOfChunks(benchmark::State& state)
{
    ensureGuiApplication();
    NodeController nodes;
    const NodeKey key = NodeKey::ownModel(7, QStringLiteral("BENCH001"));
    for (auto _ : state) {
        ControllerLogViewerHelperModel model(nodes, key);
        int64_t now = 0;
        model.setClock([&] { return now; });
        model.setStreaming(true);
        const int before = model.renderCount();
        for (int i = 0; i < 1000; ++i)
            model.receive(key, entryBytes(i));
        now += ControllerLogViewerHelperModel::RENDER_DELAY_MS;
        model.advance();
        if (model.renderCount() - before != 1)
            state.SkipWithError("a burst cost more than one rebuild");
    }
}
BENCHMARK(BM_ControllerLogBurstOfChunks)->Unit(benchmark::kMillisecond);

} // namespace controller_log_render_benchmark
