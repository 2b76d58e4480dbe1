#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "appengine/flavour_definition.h"
#include "comms/node_controller.h"
#include "core/progress_handler.h"
#include "event_loop_wait.h"
#include "fake_controller.h"
#include "gui_application.h"
#include "helpers/download_project/download_project_helper.h"
#include "helpers/upload_project/upload_project_progress_page.h"
#include "io/file_archive.h"
#include "project/zelvo_project.h"
#include "loopback_comms.h"
#include "widgets/util/helper/helper_widget.h"

namespace controller_transfer_helpers_benchmark {

constexpr qint64 PROJECT_BYTES = 20 * 1000 * 1000;

QByteArray projectBytes()
{
    QByteArray bytes(PROJECT_BYTES, Qt::Uninitialized);
    for (qint64 i = 0; i < PROJECT_BYTES; ++i)
        bytes[i] = char(i * 13 % 251);
    return bytes;
}

// The stand-in controller on loop-back with a session of the table; false, with the
// benchmark skipped, when either is missing.
bool connectTo(FakeController& fake, NodeController& controller, benchmark::State& state)
{
    if (!fake.listenForSessions() || !fake.listenForDiscovery()) {
        state.SkipWithError("the stand-in controller cannot listen on loop-back");
        return false;
    }
    fake.setKeepsTransferFrames(false);
    controller.setSettings(loopback_comms::loopbackSettings(fake.discoveryPort()));
    controller.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    controller.start();
    if (!comms_test::waitFor([&] { return controller.isConnected(fake.key()); }, 5000)) {
        state.SkipWithError("no session with the stand-in controller");
        return false;
    }
    return true;
}

// A 20 MB project through the upload helper's progress page: the resource list, the
// upload file written once (the project writer's place taken by the bytes) and the
// acknowledged transfer, from the page's start to its complete(). Goal: 9 MB/s or more.
void BM_UploadProgressPage(benchmark::State& state)
{
    ensureGuiApplication();
    FakeController fake;
    NodeController controller;
    if (!connectTo(fake, controller, state))
        return;
    fake.setAckWindow(32768);
    const QByteArray bytes = projectBytes();
    const std::unique_ptr<FlavourDefinition> flavour = createFlavourDefinition(QString(), false);
    const NodeKey target = fake.key();
    for (auto _ : state) {
        HelperWidget helper;
        auto* page = new UploadProjectProgressPage(&helper, controller, nullptr, *flavour, target);
        page->setWriter([&bytes](const SaveRequest&, QIODevice& device, const ProjectFileHeader*, ProgressHandler*) {
            return device.write(bytes) == bytes.size();
        });
        helper.addPage(0, page);
        bool complete = false;
        QObject::connect(page, &UploadProjectProgressPage::complete, [&] { complete = true; });
        helper.showPage(0);
        if (!comms_test::waitFor([&] { return complete; }, 120000) || page->result() != NodeController::TransferOk
            || fake.uploadAnnouncedTotal() != uint64_t(PROJECT_BYTES)) {
            state.SkipWithError("the upload failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * PROJECT_BYTES);
    state.counters["MB/s"] = benchmark::Counter(double(PROJECT_BYTES) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    controller.stop();
}
BENCHMARK(BM_UploadProgressPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 20 MB project through the download helper's task, from the request to the saved file,
// with the progress text of every frame and the check that what came opens as a project.
// Goal: 9 MB/s or more.
void BM_DownloadProjectHelper(benchmark::State& state)
{
    ensureGuiApplication();
    FakeController fake;
    NodeController controller;
    if (!connectTo(fake, controller, state))
        return;
    // The helper saves only what opens as a project: a project's content, as the controller
    // holds it, with a database member of the payload's size that does not compress.
    QByteArray payload(PROJECT_BYTES, Qt::Uninitialized);
    uint32_t noise = 0x2545F491u;
    for (qint64 i = 0; i < PROJECT_BYTES; ++i) {
        noise = noise * 1664525u + 1013904223u;
        payload[i] = char(noise >> 24);
    }
    QByteArray bytes;
    {
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip)
            || !archive.addData(payload, QString::fromLatin1(ZelvoProject::DATABASE_FOLDER) + QStringLiteral("/0.dolk"))
            || !archive.close()) {
            state.SkipWithError("the project content could not be packed");
            return;
        }
    }
    fake.setDownloadContent(bytes);
    QTemporaryDir folder;
    const std::unique_ptr<FlavourDefinition> flavour = createFlavourDefinition(QString(), false);
    DownloadProjectHelperModel model(controller, int8_t(flavour->editionId()));
    model.setController(fake.key().identifier());
    model.setSavePath(folder.filePath(QStringLiteral("fetched.vnproj")));
    ProgressHandler handler([](uint64_t, uint64_t, void*) {}, [](const QString&, const QString&, void*) {}, nullptr);
    for (auto _ : state) {
        model.downloadProject(handler, nullptr);
        if (!model.succeeded() || QFile(model.savePath()).size() < bytes.size()) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB/s"] = benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    controller.stop();
}
BENCHMARK(BM_DownloadProjectHelper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace controller_transfer_helpers_benchmark
