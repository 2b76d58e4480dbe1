// Speed of Save and Open as the user meets them in the main window: the application's own save, with
// its pre-save edits (provenance, file name, swatches, resources), the database's files,
// the backup beside the project file, the header and the packing, on the application
// object made as its tests make it (offscreen, off every network).
//
// The project: the new-project defaults, then 2,000 fixtures of one model, 500 static
// scenes of 6,000 levels each and 20 timelines of 20 elements each (the cues of their
// playback), about 80 MB of database folder.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QMessageBox>

#include "app/zelvo_app.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "first_open_child.h"
#include "io/file_archive.h"
#include "large_programming.h"
#include "project/project_file_header.h"
#include "appengine/flavour_definition.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "scenes/scene.h"
#include "scenes/static_scene.h"
#include "tests/test_application.h"

namespace app_save_benchmark {

constexpr int kFixtures = 2000;
using large_programming::countOf;
using large_programming::kScenes;

ZelvoApp& app()
{
    return *ZelvoApp::applicationInstance;
}

// Adds the large content of the header comment to the open project's database.
void fillLargeProject()
{
    const Archive::DatabaseId database = Archive::currentDatabase();
    std::vector<Archive::ObjectId> fixtures;
    {
        Archive::EditContext context(database);
        auto type = Archive::create<FixtureModel>(database);
        type->elements = {bench::fourSixteenBitParameters()};
        const size_t existing = countOf(Fixture::ARRAY_ID);
        for (size_t i = existing; i < size_t(kFixtures); ++i) {
            auto fixture = Archive::create<Fixture>(database);
            fixture->initFromFixtureType(type->objectId(), database);
            fixture->userId.setNumber(int(i) + 1);
            fixtures.push_back(fixture->objectId());
        }
        context.commit();
    }

    large_programming::addTo(fixtures, database);
}

// The largest project a project file holds: the large project and as many scenes as the
// program allows (500), each showing one of the static scenes.
void addScenes()
{
    const Archive::DatabaseId database = Archive::currentDatabase();
    Archive::EditContext context(database);
    for (size_t s = countOf(Scene::ARRAY_ID); s < size_t(kScenes); ++s) {
        auto scene = Archive::create<Scene>(database);
        scene->userId.setNumber(int(s) + 1);
        scene->type = Scene::Static;
        scene->contentId = int32_t(s);
    }
    context.commit();
}

// The processor time of the whole process (every thread) so far.
double processCpuMs()
{
    struct timespec used {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// One edit of the open project: a level of the static scene in the middle.
void changeOneLevel(uint16_t level)
{
    const Archive::DatabaseId database = Archive::currentDatabase();
    Archive::EditContext context(database);
    auto scene = Archive::edit<StaticScene>(Archive::ObjectId(kScenes / 2), database);
    scene->look.elements[1000].setValueOrId(level);
    context.commit();
}

// A folder for the project files of one benchmark, and the file dialog and message boxes
// of the application answered without a window: Save is given the next file name.
class ScriptedSave
{
public:
    ScriptedSave()
    {
        Korvel::setFileDialogRunner([this](const Korvel::FileDialogRequest&) {
            return QStringList{m_dir.filePath(QStringLiteral("Large%1.vnproj").arg(++m_files))};
        });
        Korvel::setMessageBoxRunner([this](QMessageBox& box) { m_messages.append(box.text()); });
    }
    ~ScriptedSave()
    {
        closeProject();
        Korvel::setFileDialogRunner({});
        Korvel::setMessageBoxRunner({});
    }

    bool newLargeProject()
    {
        if (!app().onNewProject())
            return false;
        fillLargeProject();
        return true;
    }
    void closeProject()
    {
        if (app().project()) {
            app().setProjectModified(false);
            app().canCloseProject();
        }
    }
    // The application's Save; false with the reason in the benchmark's error when it failed.
    bool save(benchmark::State& state)
    {
        if (app().saveProject() && m_messages.isEmpty())
            return true;
        state.SkipWithError(m_messages.isEmpty() ? "save failed" : qPrintable(m_messages.join(QLatin1Char('\n'))));
        return false;
    }
    qint64 fileBytes() const { return QFileInfo(app().projectFilePath()).size(); }
    // A copy of the saved file in the temporary folder, named by the pattern with the process
    // id, which outlives the folder the save wrote to; empty with the reason in the
    // benchmark's error when it could not be made.
    static QString keepSavedFile(benchmark::State& state, const QString& pattern)
    {
        const QString kept = QDir::tempPath() + QLatin1Char('/') + pattern.arg(QCoreApplication::applicationPid());
        QFile::remove(kept);
        if (QFile::copy(app().projectFilePath(), kept))
            return kept;
        state.SkipWithError("the saved file could not be kept");
        return QString();
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    QStringList m_messages;
};

// The first save of the large project: every array is written, compressed and packed.
void BM_AppFirstSaveLargeProject(benchmark::State& state)
{
    ScriptedSave saves;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        saves.closeProject();
        if (!saves.newLargeProject()) {
            state.SkipWithError("no new project");
            break;
        }
        state.ResumeTiming();
        if (!saves.save(state))
            break;
        state.PauseTiming();
        bytes = saves.fileBytes();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_AppFirstSaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

// A save after one edit of the saved large project: argument 0 renames a fixture (a small
// array changes), 1 changes one level of one static scene (the largest array changes).
// Each save also keeps the file it replaces as a backup.
void BM_AppSaveAfterOneEdit(benchmark::State& state)
{
    ScriptedSave saves;
    if (!saves.newLargeProject() || !saves.save(state))
        return;
    const Archive::DatabaseId database = Archive::currentDatabase();
    uint16_t level = 1;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Archive::EditContext context(database);
            if (state.range(0) == 0) {
                Archive::edit<Fixture>(Archive::ObjectId(0), database)->userId.setNumber(10000 + level);
            } else {
                auto scene = Archive::edit<StaticScene>(Archive::ObjectId(kScenes / 2), database);
                scene->look.elements[1000].setValueOrId(level);
            }
            context.commit();
        }
        ++level;
        state.ResumeTiming();
        if (!saves.save(state))
            break;
    }
    state.counters["file_MB"] = double(saves.fileBytes()) / 1e6;
}
BENCHMARK(BM_AppSaveAfterOneEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// File > Open of the saved large project, the way the user opens it: the application's
// Open (the file dialog answered with the file), which unpacks the project file into a
// working folder, loads the database and activates the project. Each run starts with no
// project open, so that no working folder of an earlier open is reused.
void BM_AppOpenLargeProject(benchmark::State& state)
{
    QString path;
    {
        ScriptedSave saves;
        if (!saves.newLargeProject() || !saves.save(state))
            return;
        path = ScriptedSave::keepSavedFile(state, QStringLiteral("app_open_benchmark_%1.vnproj"));
        if (path.isEmpty())
            return;
    }
    QStringList messages;
    Korvel::setFileDialogRunner([&path](const Korvel::FileDialogRequest&) { return QStringList{path}; });
    Korvel::setMessageBoxRunner([&messages](QMessageBox& box) { messages.append(box.text()); });
    for (auto _ : state) {
        if (!app().onOpenProject() || !messages.isEmpty()) {
            state.SkipWithError(messages.isEmpty() ? "open failed" : qPrintable(messages.join(QLatin1Char('\n'))));
            break;
        }
        state.PauseTiming();
        if (countOf(StaticScene::ARRAY_ID) != size_t(kScenes))
            state.SkipWithError("the opened project lacks scenes");
        app().setProjectModified(false);
        app().canCloseProject();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    Korvel::setFileDialogRunner({});
    Korvel::setMessageBoxRunner({});
    QFile::remove(path);
}
BENCHMARK(BM_AppOpenLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// The first Save after File > Open of a file this build saved, with one level changed: the
// time measured. The first argument is the project: 0 the large project, 1 the largest a
// file holds (the large project with 500 scenes). The project is saved once by a session
// of its own and closed; each run then opens the file through the application's Open (the
// file dialog answered with it), changes one level and saves. The saves that follow in the
// same session, each after one more change, are counted apart in later_save_ms, as the
// user meets them. The second argument is when the user saves: 0 at once, while the disk
// is still taking the unpacked project in (the sync of the saved file waits for it: the
// file system writes the data of earlier files before the records of a later one); 1 once
// it has, as it has by the time a user has looked at the project and made a change (the run
// waits for the working folder's file system to be written, untimed); 2 half a second after
// the open, with nothing forced, as a quick user saves (the wait is untimed).
void BM_AppFirstSaveAfterOpen(benchmark::State& state)
{
    constexpr int kLaterSaves = 4;
    QString path;
    {
        ScriptedSave saves;
        if (!saves.newLargeProject())
            return;
        if (state.range(0) == 1)
            addScenes();
        if (!saves.save(state))
            return;
        path = ScriptedSave::keepSavedFile(state, QStringLiteral("app_first_save_benchmark_%1.vnproj"));
        if (path.isEmpty())
            return;
    }
    QStringList messages;
    Korvel::setFileDialogRunner([&path](const Korvel::FileDialogRequest&) { return QStringList{path}; });
    Korvel::setMessageBoxRunner([&messages](QMessageBox& box) { messages.append(box.text()); });
    const auto failed = [&](const char* what) {
        state.SkipWithError(messages.isEmpty() ? what : qPrintable(messages.join(QLatin1Char('\n'))));
    };
    uint16_t level = 1;
    double laterMs = 0;
    double laterCpuMs = 0;
    int laterCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!app().onOpenProject() || !messages.isEmpty()) {
            failed("open failed");
            break;
        }
        if (countOf(StaticScene::ARRAY_ID) != size_t(kScenes)
            || (state.range(0) == 1 && countOf(Scene::ARRAY_ID) != size_t(kScenes))) {
            failed("the opened project lacks scenes");
            break;
        }
        changeOneLevel(++level);
        if (state.range(1) == 1) {
            const int folder = ::open(QFile::encodeName(app().workingFolderPath()).constData(), O_RDONLY | O_DIRECTORY);
            if (folder >= 0) {
                ::syncfs(folder);
                ::close(folder);
            }
        } else if (state.range(1) == 2) {
            QThread::msleep(500);
        }
        state.ResumeTiming();
        if (!app().saveProject() || !messages.isEmpty()) {
            failed("save failed");
            break;
        }
        state.PauseTiming();
        for (int i = 0; i < kLaterSaves; ++i) {
            changeOneLevel(++level);
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = processCpuMs();
            if (!app().saveProject() || !messages.isEmpty()) {
                failed("a later save failed");
                break;
            }
            laterMs += double(timer.nsecsElapsed()) / 1e6;
            laterCpuMs += processCpuMs() - cpuBefore;
            ++laterCount;
        }
        app().setProjectModified(false);
        app().canCloseProject();
        state.ResumeTiming();
    }
    state.counters["later_save_ms"] = laterCount > 0 ? laterMs / laterCount : 0.0;
    state.counters["later_save_cpu_ms"] = laterCount > 0 ? laterCpuMs / laterCount : 0.0;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    if (app().project()) {
        app().setProjectModified(false);
        app().canCloseProject();
    }
    Korvel::setFileDialogRunner({});
    Korvel::setMessageBoxRunner({});
    QFile::remove(path);
}
BENCHMARK(BM_AppFirstSaveAfterOpen)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Args({0, 2})->Args({1, 2})->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// File > Open of a project file whose archive holds one entry more than the open takes
// (1,000,001, each a file in a folder of its own): the checking pass reads every entry
// before anything is written, so the refusal costs one read of the archive and makes no
// file or folder in the working folder; unpacking as it read made a million folders
// first (12.5-13.6 s). The goal is at most 3 s.
void BM_AppRefuseAFileOfTooManyEntries(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Many.vnproj"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the file could not be made");
            return;
        }
        ProjectFileHeader header;
        header.projectUuid = QUuid::createUuid();
        header.projectType = ProjectFileHeader::PELLIX_PROJECT_TYPE;
        header.editionId = int8_t(app().flavour().editionId());
        header.write(file);
        FileArchive archive;
        archive.open(FileArchive::Write, &file, FileArchive::TarGzip);
        for (int64_t i = 0; i <= FileArchive::DEFAULT_MAX_ENTRIES; ++i)
            archive.addEmptyFile(QStringLiteral("archive.dolk/%1/e").arg(i));
        if (!archive.close()) {
            state.SkipWithError("the archive could not be made");
            return;
        }
    }
    QStringList messages;
    Korvel::setFileDialogRunner([&path](const Korvel::FileDialogRequest&) { return QStringList{path}; });
    Korvel::setMessageBoxRunner([&messages](QMessageBox& box) { messages.append(box.informativeText()); });
    for (auto _ : state) {
        messages.clear();
        if (app().onOpenProject() || messages.size() != 1 || !messages.first().contains(QStringLiteral(" entries"))) {
            state.SkipWithError(qPrintable(QStringLiteral("not refused for its entries: ") + messages.join(QLatin1Char('\n'))));
            break;
        }
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    Korvel::setFileDialogRunner({});
    Korvel::setMessageBoxRunner({});
}
BENCHMARK(BM_AppRefuseAFileOfTooManyEntries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

} // namespace app_save_benchmark

// The application object is a QApplication of its own, launched as the program launches
// it, with the same registrations as its tests. Started again by the first-open benchmark
// as a child of its own, it does the child's one task instead of the benchmarks, with the
// application that task makes.
int main(int argc, char** argv)
{
    if (const std::function<int()> child = firstOpenChildRun(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return child();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runOnTestApplication(argv, [] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
