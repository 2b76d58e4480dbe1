#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QSharedPointer>

#include "comms/node_controller.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "gui_application.h"
#include "loopback_comms.h"

namespace upload_throughput_benchmark {

// A 20 MB project upload to the stand-in controller on loop-back: 1024-byte frames in
// windows of 32 KiB, each acknowledged before the next goes out. The goal is 10 MB/s
// or more; reported beside the rate: the round trips the upload took.
void BM_UploadThroughput(benchmark::State& state)
{
    // The run's one application: the helper benchmarks beside this one need widgets.
    ensureGuiApplication();
    FakeController fake;
    if (!fake.listenForSessions() || !fake.listenForDiscovery()) {
        state.SkipWithError("the stand-in controller cannot listen on loop-back");
        return;
    }
    fake.setKeepsTransferFrames(false);
    fake.setAckWindow(32768);
    NodeController controller;
    controller.setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
    controller.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    controller.start();
    if (!comms_test::waitFor([&] { return controller.isConnected(fake.key()); }, 5000)) {
        state.SkipWithError("no session with the stand-in controller");
        return;
    }

    const qint64 size = 20 * 1000 * 1000;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 13 % 251);
    int result = -1;
    QObject::connect(&controller, &NodeController::nodeUploadResult, [&](const NodeKey&, int code) { result = code; });
    for (auto _ : state) {
        auto device = QSharedPointer<QBuffer>::create();
        device->setData(bytes);
        device->open(QIODevice::ReadOnly);
        result = -1;
        if (!controller.uploadProject(fake.key(), device, 1)) {
            state.SkipWithError("the upload did not start");
            return;
        }
        if (!comms_test::waitFor([&] { return result != -1; }, 60000) || result != NodeController::TransferOk) {
            state.SkipWithError("the upload failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["round_trips"] = double((size + 32767) / 32768);
    state.counters["MB/s"] = benchmark::Counter(double(size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    controller.stop();
}
BENCHMARK(BM_UploadThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace upload_throughput_benchmark
