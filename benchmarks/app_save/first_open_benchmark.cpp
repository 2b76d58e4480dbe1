// The user's first File > Open of a session: the program started as its entry starts it
// (its controller comms on, pointed at loop-back by its settings), its landing page shown and
// nothing opened or made before, File > Open of the saved headline project until the
// project page has painted. A process that has opened, made or saved a project before has
// its caches, pools and pages warm, so each first open here runs in a fresh process: the
// benchmark starts this executable again as a child (`--first-open=FILE`), which runs the
// program's own entry, shows the window on its landing page, opens the file through the
// window's own action (the file dialog answered as the tests answer it), writes what it
// measured on standard output and ends as Exit ends the program; the child first opens the
// same file again from the landing page a few times, the later opens reported apart. The
// file itself is made once by yet another child (`--make-headline-project=FILE`), so that no
// child that measures has made anything.
//
// Arguments: 0 the fixtures and their patch alone, 1 with the large project's programming
// as well (13.6 MB of file, 84 MB unpacked: the headline project); then the window's scale
// (QT_SCALE_FACTOR of the child); then the session:
// - 0, the user's first open of the day: a home that served sessions before (a child that
//   opened the file and ended as Exit does, before the first counted one), so the file's
//   working folder from the session before is still there, in the display this process was
//   given;
// - 1, a fresh home for every child, and a fresh display where the children run on an X
//   server (a new Xvfb for each child, of the window's size at its scale, when
//   QT_QPA_PLATFORM is xcb and Xvfb is found; KORVEL_FIRST_OPEN_XVFB names it otherwise).
// The child runs on the platform this process was given (offscreen unless QT_QPA_PLATFORM
// says otherwise, e.g. xcb under Xvfb), its window at 1600 x 1000. KORVEL_FIRST_OPEN_OTHER
// names another build's executable of this benchmark: each round then starts both, in
// turns, each in a home of its own, and the counters of the other come with the prefix
// "other_", so that two builds are compared in one run on the same machine load.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "app/program_entry.h"
#include "app/zelvo_app.h"
#include "app/zelvo_gui.h"
#include "controller_comms_test_settings.h"
#include "first_open_child.h"
#include "headline_project_file.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "test_application.h"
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
        // The last open stays until Exit ends the program, as a user's session ends.
        if (open < laterOpens)
            app().canCloseProject();
        settle();
    }
    // Ends as Exit ends the program: the project closed, its working folder left in the data
    // folder for the next session.
    KorvelApp::exitAction->trigger();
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

// Where a child runs: the home folder (every standard folder and the settings lie in it)
// and the X display, when it has one of its own.
struct Place
{
    QString home;
    QString display;
};

// Runs this executable (or `executable`) with `arguments`, in `place` when it names a home;
// its standard output, or nothing when it failed (its standard error then goes to ours).
std::optional<QByteArray> runChild(const QString& executable, const QStringList& arguments, double scale,
                                   const Place& place = {})
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    if (!place.home.isEmpty()) {
        const QString home = place.home + QStringLiteral("/home");
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), place.home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("TMPDIR"), place.home + QStringLiteral("/tmp"));
    }
    if (!place.display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), place.display);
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

// A home of its own for the children that run in it, removed with everything in it when it
// goes; empty when it could not be made.
class Home
{
public:
    Home() : m_folder(QDir(QDir::tempPath()).filePath(QStringLiteral("first-open-home-XXXXXX")))
    {
        if (!m_folder.isValid())
            return;
        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        if (!QDir().mkpath(m_folder.filePath(QStringLiteral("home/.config"))) || !QDir().mkpath(runtime)
            || !QDir().mkpath(m_folder.filePath(QStringLiteral("tmp")))
            || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
        // The program's settings there: its controller comms on, and reaching loop-back alone.
        QSettings comms(m_folder.filePath(QStringLiteral("home/.config/%1/%2.conf"))
                            .arg(QString::fromLatin1(ZelvoApp::ORGANISATION_NAME),
                                 QString::fromLatin1(ZelvoApp::APPLICATION_NAME)),
                        QSettings::IniFormat);
        controller_comms_test::pointAtLoopback(comms, kDiscoveryPort);
        comms.sync();
        m_valid = comms.status() == QSettings::NoError;
    }
    QString path() const { return m_valid ? m_folder.path() : QString(); }

private:
    // Nothing answers there: the table sends its discovery to loop-back and hears nobody.
    static constexpr uint16_t kDiscoveryPort = 9;
    QTemporaryDir m_folder;
    bool m_valid = false;
};

// An X server of its own for one child (Xvfb, its screen of the given size), ended when it
// goes; no display when none was to be had.
class FreshDisplay
{
public:
    FreshDisplay(const QString& server, int width, int height)
    {
        if (server.isEmpty())
            return;
        for (int number = 90; number < 190; ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_server.start(server, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                                    QStringLiteral("tcp")});
            if (!m_server.waitForStarted(10000))
                return;
            // The server is ready once its socket is there (waited for on the wall clock,
            // which a benchmark may).
            const QDeadlineTimer deadline(10000);
            while (!QFileInfo::exists(socket) && m_server.state() == QProcess::Running && !deadline.hasExpired())
                QThread::msleep(5);
            if (QFileInfo::exists(socket) && m_server.state() == QProcess::Running)
                m_display = QStringLiteral(":%1").arg(number);
            return;
        }
    }
    ~FreshDisplay()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    const QString& display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

// Whether a session in the home left a project's working folder in its data folder.
bool holdsAWorkingFolder(const QString& home)
{
    QDirIterator folders(home + QStringLiteral("/home/.local/share"), {QStringLiteral("projects")}, QDir::Dirs,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        if (!QDir(folders.next()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            return true;
    }
    return false;
}

// The X server a fresh display is made with; empty when the children run on no X server.
QString xServerForFreshDisplays()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
        return QString();
    const QString chosen = qEnvironmentVariable("KORVEL_FIRST_OPEN_XVFB");
    return chosen.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("Xvfb")) : chosen;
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
        if (!firstCpu.empty()) {
            state.counters[prefix + "first_open_cpu_median_ms"] = medianOf(firstCpu);
            state.counters[prefix + "first_open_cpu_worst_ms"] = *std::max_element(firstCpu.begin(), firstCpu.end());
        }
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
    const bool freshSessions = state.range(2) == 1;
    const QString& file = headlineFile(withProgramming);
    if (file.isEmpty()) {
        state.SkipWithError("the headline project's file was not made");
        return;
    }
    const QStringList arguments{QString::fromLatin1(kOpenFlag) + file};
    const QString own = QCoreApplication::applicationFilePath();
    const QString other = qEnvironmentVariable("KORVEL_FIRST_OPEN_OTHER");
    const QString server = freshSessions ? xServerForFreshDisplays() : QString();
    if (freshSessions && qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb") && server.isEmpty()) {
        state.SkipWithError("no Xvfb for the fresh displays (KORVEL_FIRST_OPEN_XVFB names one)");
        return;
    }

    // The home of each build for the days that follow one another: the warm-up child's
    // session leaves the file's working folder there, as every session after it does.
    Home ownDays;
    Home otherDays;
    // One child in its place: the home of the days, or a fresh home and display.
    const auto runIn = [&](const QString& executable, const Home& days) -> std::optional<QByteArray> {
        if (!freshSessions)
            return runChild(executable, arguments, scale, {days.path(), QString()});
        Home fresh;
        const FreshDisplay display(server, int(1600 * scale), int(1000 * scale));
        if (fresh.path().isEmpty() || (!server.isEmpty() && display.display().isEmpty()))
            return std::nullopt;
        return runChild(executable, arguments, scale, {fresh.path(), display.display()});
    };
    // A warm-up child of each build first, not counted: the first start after a build pages
    // the new executable in from the disk, which no user's start after the first does.
    if (ownDays.path().isEmpty() || otherDays.path().isEmpty() || !runIn(own, ownDays)
        || (!other.isEmpty() && !runIn(other, otherDays))) {
        state.SkipWithError("a child's open failed");
        return;
    }
    // The day's case holds only with the file's working folder of the session before.
    if (!freshSessions && !holdsAWorkingFolder(ownDays.path())) {
        state.SkipWithError("the session before left no working folder");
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
            others = runIn(other, otherDays);
        mine = runIn(own, ownDays);
        if (!other.isEmpty() && !otherFirst)
            others = runIn(other, otherDays);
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
    state.counters["fresh_sessions"] = freshSessions ? 1 : 0;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_WindowFirstOpenOfTheProcess)
    ->ArgNames({"programming", "scale", "fresh"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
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
    // The file is made on the application as the tests make it, in a scratch home; it is
    // opened by the program as its entry makes it, in the home the child was given.
    if (!makePath.isEmpty())
        return [argv, makePath, withProgramming] {
            return runOnTestApplication(argv, [&] { return makeChild(makePath, withProgramming); });
        };
    if (!openPath.isEmpty())
        return [argv, openPath, laterOpens] {
            // Only the program's name reaches the program's command line.
            return runProgram(1, argv, [&](ZelvoApp&) { return openChild(openPath, laterOpens); });
        };
    return {};
}
