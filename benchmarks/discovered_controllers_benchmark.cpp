// One discovery sweep of 500 stand-in controllers on loop-back, as the controller list of
// the commissioning helpers follows it: every controller answers once and the page's
// list, titles and check marks take the answers in. The goal is under 30 ms a sweep.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include "app/zelvo_app_engine.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/services/device_services.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "comms/node_controller.h"
#include "fake_controller.h"
#include "gui_application.h"
#include "helpers/commissioning/discovered_device_pages.h"
#include "loopback_comms.h"
#include "widgets/util/helper/helper_widget.h"

namespace discovered_controllers_benchmark {

constexpr int CONTROLLER_COUNT = 500;

void useScratchSettings()
{
    static QTemporaryDir folder;
    qputenv("HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")).toUtf8());
    // The engine's table sends nothing off loop-back.
    QSettings settings;
    settings.beginGroup(ZelvoAppEngine::controllerCommsSettingsGroup());
    settings.setValue(QStringLiteral("destination"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("port"), 9);
    settings.setValue(QStringLiteral("interfaces"), QStringList{QStringLiteral("none")});
    settings.setValue(QStringLiteral("sessionGroup"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("deviceBroadcast"), QStringLiteral("127.0.0.1"));
}

void BM_DiscoveredControllerPageSweep(benchmark::State& state)
{
    ensureGuiApplication();
    bench::registerProjectTypes();
    useScratchSettings();
    static const OrvaneFlavourDefinition flavour;
    bench::BenchProject project;
    ZelvoAppEngine engine(nullptr, flavour);
    NodeController& nodes = *engine.deviceServices().nodeController();
    nodes.stop();
    nodes.setSettings(loopback_comms::loopbackSettings(9));
    nodes.interfaceMonitor().setInterfaceSource(&loopback_comms::loopbackInterfaces);
    nodes.start();

    // The stand-ins answer from addresses of their own on loop-back.
    std::vector<std::unique_ptr<FakeController>> fakes;
    std::vector<std::pair<Discovery::ReplyMap, QHostAddress>> replies;
    for (int i = 0; i < CONTROLLER_COUNT; ++i) {
        auto fake = std::make_unique<FakeController>(QStringLiteral("VGK"), QStringLiteral("BENCH%1").arg(i, 4, 10, QLatin1Char('0')));
        const QHostAddress address(quint32(0x7F000000u + 0x10000u + quint32(i) + 1));
        fake->moveTo(address, 8);
        replies.emplace_back(fake->discoveryReply(), address);
        fakes.push_back(std::move(fake));
    }
    const auto sweep = [&] {
        for (const auto& [reply, address] : replies)
            nodes.onDiscoveryReply(reply, address, 38007, loopback_comms::LOOPBACK_INDEX);
        QCoreApplication::processEvents();
    };

    HelperWidget helper;
    auto* page = new DiscoveredControllerHelperPage(&helper, engine.deviceServices());
    page->addFindDeviceButton();
    helper.addPage(0, page);
    helper.resize(700, 600);
    helper.showPage(0);
    sweep();
    if (page->deviceCount() != CONTROLLER_COUNT) {
        state.SkipWithError("the page does not list every stand-in");
        return;
    }
    page->selectDevice(NodeKey::ownModel(7, QStringLiteral("BENCH0250")));
    QCoreApplication::processEvents();

    for (auto _ : state)
        sweep();
    state.counters["controllers"] = CONTROLLER_COUNT;
    state.counters["goal_ms"] = 30;
    nodes.stop();
}
BENCHMARK(BM_DiscoveredControllerPageSweep)->Unit(benchmark::kMillisecond);

} // namespace discovered_controllers_benchmark
