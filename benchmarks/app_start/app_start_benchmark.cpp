// Start of the program as the user meets it: from starting the real `ferrix` executable of
// this build until its landing page has painted, over several starts, with the median and
// the worst start. The program runs offscreen, in a scratch home (every standard folder and
// its settings lie there, never in the user's), with its controller table kept off every
// network as the application tests keep it.
//
// The program tells that the landing page painted by the debug-level log line it writes on
// standard error once the first paint of the landing page is over ("Landing page painted").
// The first start of a run is a warm-up (it migrates the settings and fills the disk cache)
// and is not counted. FERRIX_EXECUTABLE in the environment names another executable to
// start instead, so that two builds can be measured alternately in one session.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>

#include "app/zelvo_app.h"
#include "controller_comms_test_settings.h"
#include "scratch_user_settings.h"

namespace app_start_benchmark {

constexpr const char* kPaintedLine = "Landing page painted";
constexpr int kTimeoutMs = 30000;

QString executable()
{
    const QString chosen = qEnvironmentVariable("FERRIX_EXECUTABLE");
    return chosen.isEmpty() ? QStringLiteral(FERRIX_EXECUTABLE) : chosen;
}

// Starts the program and waits for its line; the seconds from the start, or a negative
// number when it never came.
double startToLandingPainted()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setStandardOutputFile(QProcess::nullDevice());
    // The line comes on standard error; waitForReadyRead waits on the read channel.
    program.setReadChannel(QProcess::StandardError);

    const auto start = std::chrono::steady_clock::now();
    program.start(executable(), QStringList());
    double seconds = -1;
    QByteArray seen;
    if (program.waitForStarted(kTimeoutMs)) {
        while (program.state() == QProcess::Running) {
            if (!program.waitForReadyRead(kTimeoutMs))
                break;
            seen += program.readAllStandardError();
            if (seen.contains(kPaintedLine)) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
            // Only the unfinished last line is needed to find the marker.
            const qsizetype lineEnd = seen.lastIndexOf('\n');
            if (lineEnd >= 0)
                seen.remove(0, lineEnd + 1);
        }
    }
    if (seconds < 0)
        std::fprintf(stderr, "%s\n%s\n", program.errorString().toLocal8Bit().constData(), seen.constData());
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return seconds;
}

void BM_StartToLandingPainted(benchmark::State& state)
{
    if (startToLandingPainted() < 0) {
        state.SkipWithError("the program did not paint its landing page");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state) {
        const double seconds = startToLandingPainted();
        if (seconds < 0) {
            state.SkipWithError("the program did not paint its landing page");
            break;
        }
        state.SetIterationTime(seconds);
        runs.push_back(seconds);
    }
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end());
    state.counters["median_ms"] = runs[runs.size() / 2] * 1e3;
    state.counters["worst_ms"] = runs.back() * 1e3;
    state.counters["best_ms"] = runs.front() * 1e3;
}
BENCHMARK(BM_StartToLandingPainted)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace app_start_benchmark

int main(int argc, char** argv)
{
    const ScratchUserSettings scratch;
    if (!scratch.isValid())
        return 2;
    QCoreApplication application(argc, argv);
    {
        // The settings the program reads, in the scratch configuration folder.
        QSettings comms(QString::fromLatin1(ZelvoApp::ORGANISATION_NAME), QString::fromLatin1(ZelvoApp::APPLICATION_NAME));
        controller_comms_test::keepOffNetwork(comms);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
