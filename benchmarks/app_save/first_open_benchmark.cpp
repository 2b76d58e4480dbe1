// The user's first File > Open of a session: the program started, its landing page shown
// and nothing opened or made before, File > Open of the saved headline project until the
// project page has painted. A process that has opened, made or saved a project before has
// its caches, pools and pages warm, so each first open here runs in a fresh process: the
// benchmark starts this executable again as a child (`--first-open=FILE`), which shows the
// window on its landing page, opens the file through the window's own action (the file
// dialog answered as the tests answer it) and writes what it measured on standard output;
// the child then opens the same file again from the landing page a few times, the later
// opens reported apart. The file itself is made once by yet another child
// (`--make-headline-project=FILE`), so that no child that measures has made anything.
//
// Arguments: 0 the fixtures and their patch alone, 1 with the large project's programming
// as well (13.6 MB of file, 84 MB unpacked: the headline project); then the window's scale
// (QT_SCALE_FACTOR of the child).
// The child runs on the platform this process was given (offscreen unless QT_QPA_PLATFORM
// says otherwise, e.g. xcb under Xvfb), its window at 1600 x 1000. KORVEL_FIRST_OPEN_OTHER
// names another build's executable of this benchmark: each round then starts both, in
// turns, and the counters of the other come with the prefix "other_", so that two builds are
// compared in one run on the same machine load.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/zelvo_app.h"
#include "app/zelvo_gui.h"
#include "first_open_child.h"
#include "headline_project_file.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "window_timing.h"

namespace first_open_benchmark {

constexpr const char* kMakeFlag = "--make-headline-project=";
constexpr const char* kOpenFlag = "--first-open=";
constexpr const char* kWithProgrammingFlag = "--with-programming";
constexpr const char* kLaterOpensFlag = "--later-opens=";
// Unless the command line gives another count (0 to profile the first open alone).
constexpr int kLaterOpens = 3;
constexpr int kChildTimeoutMs = 120000;

using namespace window_timing;

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

// One open of `path` from the landing page, through File > Open: the milliseconds until the
// project page and its plan have painted (the end of the round of events that painted them),
// and until the action returned; nothing when the open failed or nothing painted.
struct OpenTimes
{
    double untilPainted = 0;
    double untilReturned = 0;
    // The window thread's processor time until painted: beside the wall clock, it tells an
    // open that worked longer from one that waited for a busy machine or the disk.
    double threadCpu = 0;
};

std::optional<OpenTimes> openOnce(ZelvoGui& window, const QStringList& messages)
{
    // The page paints as its widgets do (the page itself has nothing of its own to paint).
    FirstPaint page([&window](const QObject* watched) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || window.isLandingPageShown())
            return false;
        const QWidget* projectPage = window.projectPage();
        return widget == projectPage || projectPage->isAncestorOf(widget);
    });
    FirstPaint plan([&window](const QObject* watched) {
        if (window.isLandingPageShown())
            return false;
        auto* view = qobject_cast<QAbstractScrollArea*>(window.planView());
        return watched == (view ? view->viewport() : window.planView());
    });
    const double cpuStart = threadCpuMs();
    const auto start = Clock::now();
    KorvelApp::openAction->trigger();
    const auto returned = Clock::now();
    if (!app().project() || !messages.isEmpty())
        return std::nullopt;
    // The open may have painted both before it returned.
    page.note(returned);
    plan.note(returned);
    if (!processUntilPainted({&page, &plan})) {
        std::fprintf(stderr, "painted: page %d, plan %d\n", int(page.painted()), int(plan.painted()));
        return std::nullopt;
    }
    return OpenTimes{msBetween(start, Clock::now()), msBetween(start, returned), threadCpuMs() - cpuStart};
}

// The child that opens: writes "first_open_ms N", "first_open_returned_ms N" and one
// "later_open_ms N" a later open on standard output; 0 when all went well.
int openChild(const QString& path, int laterOpens)
{
    QStringList messages;
    Korvel::setFileDialogRunner([&path](const Korvel::FileDialogRequest&) { return QStringList{path}; });
    Korvel::setMessageBoxRunner([&messages](QMessageBox& box) { messages.append(box.text()); });
    app().setQuitOnLastWindowClosed(false);
    ZelvoGui& window = *app().mainWindow();
    window.resize(1600, 1000);
    window.show();
    window.activateWindow();
    // On a real X server the window's showing is an answer that takes a moment to come back
    // (waited for on the wall clock, which a benchmark may).
    (void)QTest::qWaitForWindowExposed(&window);
    // The landing page paints, and the window makes its project page once it has, as it
    // does when the program starts.
    FirstPaint landing([&window](const QObject* watched) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        return widget && (widget == window.landingPage() || window.landingPage()->isAncestorOf(widget));
    });
    (void)processUntilPainted({&landing});
    settle();
    if (!window.isLandingPageShown()) {
        std::fprintf(stderr, "the window did not start on its landing page\n");
        return 3;
    }

    int failed = 0;
    for (int open = 0; open <= laterOpens && !failed; ++open) {
        const std::optional<OpenTimes> times = openOnce(window, messages);
        if (!times) {
            std::fprintf(stderr, "the open failed or did not paint: %s\n", qPrintable(messages.join(QLatin1Char('\n'))));
            failed = 4;
            break;
        }
        if (open == 0) {
            std::printf("first_open_ms %.3f\nfirst_open_returned_ms %.3f\nfirst_open_cpu_ms %.3f\n", times->untilPainted,
                        times->untilReturned, times->threadCpu);
        } else {
            std::printf("later_open_ms %.3f\n", times->untilPainted);
        }
        std::fflush(stdout);
        app().setProjectModified(false);
        app().canCloseProject();
        settle();
    }
    Korvel::setFileDialogRunner({});
    Korvel::setMessageBoxRunner({});
    return failed;
}

int makeChild(const QString& path, bool withProgramming)
{
    const QString failure = app_window_benchmark::saveHeadlineProjectAs(path, withProgramming);
    if (!failure.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    return failure.isEmpty() && QFileInfo(path).isFile() ? 0 : 5;
}

// Runs this executable (or `executable`) with `arguments`; its standard output, or nothing
// when it failed (its standard error then goes to ours).
std::optional<QByteArray> runChild(const QString& executable, const QStringList& arguments, double scale)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(environment);
    child.start(executable, arguments);
    if (!child.waitForFinished(kChildTimeoutMs)) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s: %s\n%s\n", qPrintable(executable), qPrintable(arguments.join(QLatin1Char(' '))),
                     qPrintable(child.errorString()), child.readAllStandardError().constData());
        return std::nullopt;
    }
    return child.readAllStandardOutput();
}

// The made file of each variant, kept for the whole run: made once, opened by every child.
const QString& headlineFile(bool withProgramming)
{
    static QTemporaryDir folder;
    static QString files[2];
    QString& file = files[withProgramming ? 1 : 0];
    if (file.isEmpty() && folder.isValid()) {
        const QString path = folder.filePath(withProgramming ? QStringLiteral("HeadlineProgrammed.vnproj")
                                                             : QStringLiteral("Headline.vnproj"));
        QStringList arguments{QString::fromLatin1(kMakeFlag) + path};
        if (withProgramming)
            arguments << QString::fromLatin1(kWithProgrammingFlag);
        if (runChild(QCoreApplication::applicationFilePath(), arguments, 1.0))
            file = path;
    }
    return file;
}

struct Figures
{
    std::vector<double> first;
    std::vector<double> firstReturned;
    std::vector<double> firstCpu;
    std::vector<double> later;

    bool add(const QByteArray& output)
    {
        const size_t before = first.size();
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 2)
                continue;
            const double value = words[1].toDouble();
            if (words[0] == "first_open_ms")
                first.push_back(value);
            else if (words[0] == "first_open_returned_ms")
                firstReturned.push_back(value);
            else if (words[0] == "first_open_cpu_ms")
                firstCpu.push_back(value);
            else if (words[0] == "later_open_ms")
                later.push_back(value);
        }
        return first.size() == before + 1;
    }
    void report(benchmark::State& state, const std::string& prefix) const
    {
        if (first.empty())
            return;
        state.counters[prefix + "first_open_median_ms"] = medianOf(first);
        state.counters[prefix + "first_open_worst_ms"] = *std::max_element(first.begin(), first.end());
        state.counters[prefix + "first_open_best_ms"] = *std::min_element(first.begin(), first.end());
        if (!firstReturned.empty())
            state.counters[prefix + "first_open_returned_median_ms"] = medianOf(firstReturned);
        if (!firstCpu.empty())
            state.counters[prefix + "first_open_cpu_median_ms"] = medianOf(firstCpu);
        if (!later.empty()) {
            state.counters[prefix + "later_open_median_ms"] = medianOf(later);
            state.counters[prefix + "later_open_worst_ms"] = *std::max_element(later.begin(), later.end());
        }
    }
};

void BM_WindowFirstOpenOfTheProcess(benchmark::State& state)
{
    const bool withProgramming = state.range(0) == 1;
    const double scale = double(state.range(1));
    const QString& file = headlineFile(withProgramming);
    if (file.isEmpty()) {
        state.SkipWithError("the headline project's file was not made");
        return;
    }
    const QStringList arguments{QString::fromLatin1(kOpenFlag) + file};
    const QString own = QCoreApplication::applicationFilePath();
    const QString other = qEnvironmentVariable("KORVEL_FIRST_OPEN_OTHER");

    // A warm-up child of each build first, not counted: the first start after a build pages
    // the new executable in from the disk, which no user's start after the first does.
    if (!runChild(own, arguments, scale) || (!other.isEmpty() && !runChild(other, arguments, scale))) {
        state.SkipWithError("a child's open failed");
        return;
    }
    Figures ours;
    Figures theirs;
    bool otherFirst = false;
    for (auto _ : state) {
        std::optional<QByteArray> mine;
        std::optional<QByteArray> others;
        // In turns, so that neither build always meets the machine as the other left it.
        if (!other.isEmpty() && otherFirst)
            others = runChild(other, arguments, scale);
        mine = runChild(own, arguments, scale);
        if (!other.isEmpty() && !otherFirst)
            others = runChild(other, arguments, scale);
        otherFirst = !otherFirst;
        if (!mine || !ours.add(*mine) || (!other.isEmpty() && (!others || !theirs.add(*others)))) {
            state.SkipWithError("a child's open failed");
            break;
        }
        state.SetIterationTime(ours.first.back() / 1000.0);
    }
    ours.report(state, std::string());
    theirs.report(state, "other_");
    state.counters["scale"] = scale;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_WindowFirstOpenOfTheProcess)
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace first_open_benchmark

std::function<int()> firstOpenChildRun(int argc, char** argv)
{
    using namespace first_open_benchmark;
    QString makePath;
    QString openPath;
    bool withProgramming = false;
    int laterOpens = kLaterOpens;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String(kMakeFlag)))
            makePath = argument.mid(int(qstrlen(kMakeFlag)));
        else if (argument.startsWith(QLatin1String(kOpenFlag)))
            openPath = argument.mid(int(qstrlen(kOpenFlag)));
        else if (argument.startsWith(QLatin1String(kLaterOpensFlag)))
            laterOpens = argument.mid(int(qstrlen(kLaterOpensFlag))).toInt();
        else if (argument == QLatin1String(kWithProgrammingFlag))
            withProgramming = true;
    }
    if (!makePath.isEmpty())
        return [makePath, withProgramming] { return makeChild(makePath, withProgramming); };
    if (!openPath.isEmpty())
        return [openPath, laterOpens] { return openChild(openPath, laterOpens); };
    return {};
}
