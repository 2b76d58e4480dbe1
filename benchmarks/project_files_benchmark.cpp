// Speed of the files of a large project as a user meets it: opening the project file
// (unpacking it and loading the database), the first save, a save after one edit and a
// save with nothing changed. The project: 2,000 fixtures on 32 universes, 500 static
// scenes of 6,000 elements each and 20 timelines, about 80 MB of database folder.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include "archive/archive_access.h"
#include "archive/database_files.h"
#include "archive/edit_context.h"
#include "archive/load_parameters.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "io/archive_project.h"
#include "io/file_archive.h"
#include "io/gzip_members.h"
#include "bench_project.h"
#include "lx_objects_registration.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/parameter.h"
#include "output/universe.h"
#include "presets/structured_parameter_records.h"
#include "core/image.h"
#include "programming/lkel.h"
#include "programming/look.h"
#include "programming/timeline.h"
#include "scenes/static_scene.h"
#include "stream/korvel_core_types.h"
#include "stream/version_exception.h"
#include "view_states/plan_item_mask_state.h"

namespace project_files_benchmark {

constexpr int kFixtures = 2000;
constexpr int kUniverses = 32;
constexpr int kScenes = 500;
constexpr int kParametersPerScene = 3; // 2,000 fixtures x 3 = 6,000 elements a scene
constexpr int kTimelines = 20;
constexpr const char* kDatabaseFolder = "archive.dolk";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU seconds of the whole process (every thread), which a busy machine inflates far less
// than the time on the clock.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A project as the application keeps it: a working folder under a root of its own, the
// database folder inside it, packed into the project file on save.
class BenchProject : public ArchiveProject
{
public:
    explicit BenchProject(const QString& root) : ArchiveProject(false, 5), m_root(root) {}
    QString workingFolderRoot() const override { return m_root; }
    bool saveToDevice(QIODevice& device, int64_t& size, ProgressHandler*) override
    {
        FileArchive archive;
        archive.setMemberPacking(&packedMembers());
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGzip))
            return false;
        if (!archive.addPath(databaseFolder(), QLatin1String(kDatabaseFolder)))
            return false;
        const bool closed = archive.close();
        size = archive.blockTotal();
        compressedMembers = archive.compressedMembers();
        skippedMembers = archive.skippedMembers();
        return closed;
    }
    QString databaseFolder() const { return folderPath() + QLatin1Char('/') + QLatin1String(kDatabaseFolder); }

    // Of the last packing: the members compressed, and those taken without reading their bytes.
    int compressedMembers = 0;
    int skippedMembers = 0;

private:
    QString m_root;
};

// Creates a project database and loads it from (or prepares it at) the folder.
Archive::DatabaseId loadProjectDatabase(const QString& folder, bool existing)
{
    const Archive::DatabaseId database =
        Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
    Archive::LoadParameters parameters;
    parameters.path = folder;
    parameters.highestStreamVersion = currentStreamVersion;
    parameters.loadExisting = existing;
    Archive::loadDatabase(parameters, database);
    return database;
}

void destroyProjectDatabase(Archive::DatabaseId database)
{
    Archive::clearDatabase(database);
    Archive::destroyDatabase(database);
}

// Fills a new database with the project of the header comment.
void fillProject(Archive::DatabaseId database)
{
    Archive::EditContext context(database);
    auto type = Archive::create<FixtureModel>(database);
    type->elements = {bench::fourSixteenBitParameters()};
    const std::vector<Archive::ObjectId> fixtures = bench::createNumberedFixtures(type->objectId(), kFixtures, database);
    context.commit();

    std::vector<Archive::ObjectId> elements;
    for (Archive::ObjectId fixture : fixtures)
        elements.push_back(Archive::get<Fixture>(fixture, database)->elementIds.at(0));

    Archive::EditContext content(database);
    const int perUniverse = (kFixtures + kUniverses - 1) / kUniverses;
    for (int u = 0; u < kUniverses; ++u) {
        auto* universe = new Universe(static_cast<uint32_t>(u / 8), UniverseAddress(UniverseAddress::ArtNet, uint32_t(u)));
        for (int k = 0; k < perUniverse && u * perUniverse + k < kFixtures; ++k)
            universe->insertPatchRecord(PatchRecord(elements[size_t(u * perUniverse + k)], 0, uint16_t(k * 8), 8));
        Archive::ObjectPtr<Universe> handle = Archive::ObjectPtr<Universe>::fromNewObject(universe);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(Universe::ARRAY_ID, id, handle, database);
    }
    // Levels that differ from scene to scene and element to element, as programmed
    // scenes do, so that the packed file is not unrealistically small.
    uint32_t noise = 0x12345678;
    for (int s = 0; s < kScenes; ++s) {
        auto scene = Archive::create<StaticScene>(database);
        scene->userId.setNumber(s + 1);
        scene->look.elements.reserve(elements.size() * kParametersPerScene);
        for (Archive::ObjectId e : elements) {
            for (uint8_t p = 0; p < kParametersPerScene; ++p) {
                noise = noise * 1664525u + 1013904223u;
                scene->look.elements.push_back(bench::level(e, p, uint16_t((noise >> 16) & 0xFF00)));
            }
        }
    }
    for (int t = 0; t < kTimelines; ++t)
        Archive::create<Timeline>(database)->id.setNumber(t + 1);
    content.commit();
}

// A project built, saved once into its project file and closed again: what a user opens.
struct SavedProject
{
    SavedProject()
    {
        bench::registerProjectTypes();
        root = dir.path() + QStringLiteral("/working");
        file = dir.path() + QStringLiteral("/Large.vtx");
        BenchProject project(root);
        project.create(QUuid::createUuid(), QString(), nullptr);
        const Archive::DatabaseId database = loadProjectDatabase(project.databaseFolder(), false);
        fillProject(database);
        Archive::saveDatabase(database, 0);
        project.save(file, nullptr);
        destroyProjectDatabase(database);
    }

    QTemporaryDir dir;
    QString root;
    QString file;
};

qint64 folderBytes(const QString& path)
{
    qint64 total = 0;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        total += entry.isDir() ? folderBytes(entry.filePath()) : entry.size();
    }
    return total;
}

// Opening the project file: unpacking it into a working folder and loading the database.
// first_unpack_s is the unpacking of the first open in the process, as a session meets it
// (what the unpacking keeps for the next is not there yet).
void BM_OpenLargeProject(benchmark::State& state)
{
    SavedProject saved;
    double firstUnpackSeconds = -1;
    double unpackSeconds = 0;
    double loadSeconds = 0;
    double unpackCpu = 0;
    double loadCpu = 0;
    qint64 databaseBytes = 0;
    for (auto _ : state) {
        BenchProject project(saved.root);
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processCpuSeconds();
        if (project.extract(saved.file, nullptr) != 0) {
            state.SkipWithError("unpacking failed");
            break;
        }
        const double unpacked = secondsSince(start);
        if (firstUnpackSeconds < 0)
            firstUnpackSeconds = unpacked;
        unpackSeconds += unpacked;
        unpackCpu += processCpuSeconds() - startCpu;
        const auto loadStart = std::chrono::steady_clock::now();
        const double loadStartCpu = processCpuSeconds();
        const Archive::DatabaseId database = loadProjectDatabase(project.databaseFolder(), true);
        loadSeconds += secondsSince(loadStart);
        loadCpu += processCpuSeconds() - loadStartCpu;
        state.PauseTiming();
        databaseBytes = folderBytes(project.databaseFolder());
        destroyProjectDatabase(database);
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["unpack_s"] = unpackSeconds / runs;
    state.counters["first_unpack_s"] = firstUnpackSeconds;
    state.counters["load_s"] = loadSeconds / runs;
    state.counters["unpack_cpu_s"] = unpackCpu / runs;
    state.counters["load_cpu_s"] = loadCpu / runs;
    state.counters["load_MB_per_s"] = double(databaseBytes) / 1e6 / (loadSeconds / runs);
    state.counters["load_MB_per_cpu_s"] = double(databaseBytes) / 1e6 / (loadCpu / runs);
    state.counters["database_MB"] = double(databaseBytes) / 1e6;
    state.counters["file_MB"] = double(QFileInfo(saved.file).size()) / 1e6;
}
BENCHMARK(BM_OpenLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

// An open project as the saves below see it: built in memory, with a working folder.
struct OpenProject
{
    OpenProject()
    {
        bench::registerProjectTypes();
        project = std::make_unique<BenchProject>(dir.path() + QStringLiteral("/working"));
        project->create(QUuid::createUuid(), QString(), nullptr);
        database = loadProjectDatabase(project->databaseFolder(), false);
        fillProject(database);
        file = dir.path() + QStringLiteral("/Large.vtx");
    }
    ~OpenProject()
    {
        destroyProjectDatabase(database);
        project.reset();
    }

    // What Save does: the database's changed files, then the project file. Adds the
    // time of each step on the clock and in CPU to the totals.
    bool save()
    {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = processCpuSeconds();
        Archive::saveDatabase(database, 0);
        databaseSeconds += secondsSince(start);
        databaseCpu += processCpuSeconds() - startCpu;
        const auto packStart = std::chrono::steady_clock::now();
        const double packStartCpu = processCpuSeconds();
        const bool saved = project->save(file, nullptr);
        packSeconds += secondsSince(packStart);
        packCpu += processCpuSeconds() - packStartCpu;
        return saved;
    }

    void resetTimes() { databaseSeconds = databaseCpu = packSeconds = packCpu = 0; }
    void reportTimes(benchmark::State& state) const
    {
        const double runs = double(state.iterations());
        state.counters["db_save_s"] = databaseSeconds / runs;
        state.counters["db_save_cpu_s"] = databaseCpu / runs;
        state.counters["pack_s"] = packSeconds / runs;
        state.counters["pack_cpu_s"] = packCpu / runs;
        state.counters["compressed_members"] = project->compressedMembers;
        state.counters["skipped_members"] = project->skippedMembers;
    }

    double databaseSeconds = 0;
    double databaseCpu = 0;
    double packSeconds = 0;
    double packCpu = 0;

    QTemporaryDir dir;
    std::unique_ptr<BenchProject> project;
    Archive::DatabaseId database = Archive::NO_DATABASE;
    QString file;
};

// The first save of a project: every array is written and packed.
void BM_FirstSaveLargeProject(benchmark::State& state)
{
    double databaseSeconds = 0;
    double databaseCpu = 0;
    double packSeconds = 0;
    double packCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto open = std::make_unique<OpenProject>();
        state.ResumeTiming();
        if (!open->save())
            state.SkipWithError("save failed");
        state.PauseTiming();
        databaseSeconds += open->databaseSeconds;
        databaseCpu += open->databaseCpu;
        packSeconds += open->packSeconds;
        packCpu += open->packCpu;
        open.reset();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["db_save_s"] = databaseSeconds / runs;
    state.counters["db_save_cpu_s"] = databaseCpu / runs;
    state.counters["pack_s"] = packSeconds / runs;
    state.counters["pack_cpu_s"] = packCpu / runs;
}
BENCHMARK(BM_FirstSaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

// A save after one edit: argument 0 renames a fixture (a small array changes), 1 changes
// one level of one static scene (the largest array changes).
void BM_SaveAfterOneEdit(benchmark::State& state)
{
    OpenProject open;
    open.save();
    open.resetTimes();
    uint16_t level = 1;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Archive::EditContext context(open.database);
            if (state.range(0) == 0) {
                Archive::edit<Fixture>(Archive::ObjectId(0), open.database)->userId.setNumber(10000 + level);
            } else {
                auto scene = Archive::edit<StaticScene>(Archive::ObjectId(kScenes / 2), open.database);
                scene->look.elements[1000].setValueOrId(level);
            }
            context.commit();
        }
        ++level;
        state.ResumeTiming();
        if (!open.save())
            state.SkipWithError("save failed");
    }
    open.reportTimes(state);
}
BENCHMARK(BM_SaveAfterOneEdit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// Save right after opening the project file, with nothing changed by the user. Opening
// commits objects of its own (the application's set-up edits objects it finds as they
// are), which left the database marked modified: argument 0 keeps that mark, as opening
// did before, argument 1 defers those changes, as opening does now. The save follows
// Save's rule: nothing is written while the database holds no unsaved change and the
// file exists.
void BM_SaveUnchangedOpenedProject(benchmark::State& state)
{
    SavedProject saved;
    BenchProject project(saved.root);
    if (project.extract(saved.file, nullptr) != 0) {
        state.SkipWithError("unpacking failed");
        return;
    }
    const Archive::DatabaseId database = loadProjectDatabase(project.databaseFolder(), true);
    int rewrites = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Archive::EditContext context(database);
            auto fixture = Archive::edit<Fixture>(Archive::ObjectId(0), database);
            fixture->userId.setNumber(fixture->userId.number());
            Archive::edit<Timeline>(Archive::ObjectId(0), database);
            context.commit();
        }
        if (state.range(0) == 1)
            Archive::deferUnsavedChanges(database);
        const QDateTime stamp = QFileInfo(saved.file).lastModified();
        state.ResumeTiming();
        if (Archive::hasUnsavedChanges(database) || !QFileInfo(saved.file).isFile()) {
            Archive::saveDatabase(database, 0);
            if (!project.save(saved.file, nullptr))
                state.SkipWithError("save failed");
        }
        state.PauseTiming();
        if (QFileInfo(saved.file).lastModified() != stamp)
            ++rewrites;
        state.ResumeTiming();
    }
    state.counters["file_rewritten"] = double(rewrites) / double(state.iterations());
    destroyProjectDatabase(database);
}
BENCHMARK(BM_SaveUnchangedOpenedProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// Packing the project file again when nothing changed (Save As New and Archive do; Save
// itself writes nothing then).
void BM_RepackUnchangedProject(benchmark::State& state)
{
    OpenProject open;
    open.save();
    open.resetTimes();
    for (auto _ : state) {
        if (!open.save())
            state.SkipWithError("save failed");
    }
    open.reportTimes(state);
}
BENCHMARK(BM_RepackUnchangedProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime()->MeasureProcessCPUTime();

// A small project of a universe, a static scene and the plan item masks' set (under a
// kilobyte of project file), saved with the database file of that name changed by damage (false when
// what it damages is not there), then opened until the load refuses it, each iteration
// once. refuse_s is the time of one open.
void refuseADamagedSmallProject(benchmark::State& state, const std::function<void(StaticScene&)>& fillScene,
                                const QString& damagedFile, const std::function<bool(QByteArray&)>& damage)
{
    bench::registerProjectTypes();
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/working");
    const QString file = dir.path() + QStringLiteral("/Small.vtx");
    {
        BenchProject project(root);
        project.create(QUuid::createUuid(), QString(), nullptr);
        const Archive::DatabaseId database = loadProjectDatabase(project.databaseFolder(), false);
        {
            Archive::EditContext context(database);
            Archive::create<Universe>(database);
            fillScene(*Archive::create<StaticScene>(database));
            auto masks = Archive::ObjectPtr<PlanItemMaskState>::fromNewObject(new PlanItemMaskState());
            masks->maskedItems = {5, 6, 30};
            Archive::ObjectId id = PlanItemMaskState::OBJECT_ID;
            Archive::add(PlanItemMaskState::ARRAY_ID, id, masks, database);
            context.commit();
        }
        Archive::saveDatabase(database, 0);
        destroyProjectDatabase(database);
        QFile damaged(project.databaseFolder() + QLatin1Char('/') + damagedFile);
        QByteArray bytes = damaged.open(QIODevice::ReadOnly) ? damaged.readAll() : QByteArray();
        damaged.close();
        if (!damage(bytes)) {
            state.SkipWithError("what is damaged is not in its file");
            return;
        }
        if (!damaged.open(QIODevice::WriteOnly | QIODevice::Truncate) || damaged.write(bytes) != bytes.size()) {
            state.SkipWithError("the damaged file could not be written");
            return;
        }
        damaged.close();
        project.save(file, nullptr);
    }
    double refuseSeconds = 0;
    for (auto _ : state) {
        BenchProject project(root);
        const auto start = std::chrono::steady_clock::now();
        if (project.extract(file, nullptr) != 0) {
            state.SkipWithError("unpacking failed");
            break;
        }
        const Archive::DatabaseId database =
            Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::LoadParameters parameters;
        parameters.path = project.databaseFolder();
        parameters.highestStreamVersion = currentStreamVersion;
        bool refused = false;
        try {
            Archive::loadDatabase(parameters, database);
        } catch (const Archive::archive_exception&) {
            refused = true;
        }
        refuseSeconds += secondsSince(start);
        destroyProjectDatabase(database);
        if (!refused) {
            state.SkipWithError("the damaged project was not refused");
            break;
        }
        state.PauseTiming();
        project.discardFolder();
        state.ResumeTiming();
    }
    state.counters["refuse_s"] = refuseSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["file_KB"] = double(QFileInfo(file).size()) / 1e3;
}

// The plan item masks' set giving the count 0xFFFFFFF0 for its three items. Its reader once
// took the count as it stood and read on past the end of its stream until the count was
// done, 26 s (104 s in the ASan build) for this file; every count is now checked against
// the bytes that follow, and the refusal must come well within a second.
void BM_RefuseAHugeCountInASmallProject(benchmark::State& state)
{
    refuseADamagedSmallProject(state, [](StaticScene&) {}, QStringLiteral("user_interface_state.dolk"),
                               [](QByteArray& bytes) {
                                   // The object's tag, the set's tag and its count of three.
                                   const qsizetype at = bytes.indexOf(QByteArray::fromHex("0208" "0009" "00000003"));
                                   if (at < 0)
                                       return false;
                                   qToBigEndian<quint32>(0xFFFFFFF0u, bytes.data() + at + 4);
                                   return true;
                               });
}
BENCHMARK(BM_RefuseAHugeCountInASmallProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The static scene's particle system with its picture of 3 x 2 ARGB pixels made 23,040 x
// 23,040 (2 GiB), its 24 bytes kept. Its reader once made the whole picture, zero-filled,
// before it compared its size with the bytes that follow: 2 GiB more memory for each such
// record, and a file can hold many. The size is now checked against the bytes that follow
// before any pixel is made, so the refusal costs no more than that of a count.
void BM_RefuseAHugeParticlePictureInASmallProject(benchmark::State& state)
{
    refuseADamagedSmallProject(
        state,
        [](StaticScene& scene) {
            LookFragment particles;
            particles.element.value.setKind(ParticleSystem::KIND);
            Image& picture = particles.element.value.record<ParticleSystem>()->image;
            picture = Image(3, 2, Image::FormatArgb32);
            std::fill_n(picture.planeData(0), picture.planeSize(0), uint8_t(0x5A));
            scene.look.appendFragment(particles);
        },
        QStringLiteral("static_scene.dolk"),
        [](QByteArray& bytes) {
            // Width, height, format 5 and the count of the pixels' bytes.
            const qsizetype at = bytes.indexOf(QByteArray::fromHex("00000003" "00000002" "00000005" "00000018"));
            if (at < 0)
                return false;
            qToBigEndian<quint32>(23040, bytes.data() + at);
            qToBigEndian<quint32>(23040, bytes.data() + at + 4);
            return true;
        });
}
BENCHMARK(BM_RefuseAHugeParticlePictureInASmallProject)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Refusing a file whose archive holds one entry more than the unpack limit allows: every
// entry is checked before anything is written, so the refusal costs one read of the
// archive (2.7 s in the Release build on a busy machine) and creates no file, where
// unpacking while checking created and removed a million first. An ordinary open reads
// its archive once too: what the checking pass read is held in memory until it is
// written (BM_OpenLargeProject's unpack_s 0.22 s before, 0.26-0.37 s with it on the same
// busy machine; unpacked straight into that memory, made ready ahead and kept for the
// next open, 0.19-0.22 s, first_unpack_s 0.20-0.27 s against 0.19-0.34 s before).
void BM_RefuseAnArchivePastTheEntryLimit(benchmark::State& state)
{
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    {
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &packed, FileArchive::TarGzip)) {
            state.SkipWithError("the archive could not be made");
            return;
        }
        for (int64_t i = 0; i <= FileArchive::DEFAULT_MAX_ENTRIES; ++i)
            archive.addEmptyFile(QStringLiteral("e/%1").arg(i));
        archive.close();
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        packed.seek(0);
        FileArchive archive;
        archive.open(FileArchive::Read, &packed, FileArchive::TarGzip);
        const bool unpacked = archive.extractAll(dir.path());
        if (unpacked || FileArchive::lastError() != FileArchive::TooManyEntries)
            state.SkipWithError("the archive was not refused for its entries");
        state.PauseTiming();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefuseAnArchivePastTheEntryLimit)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Unpacking 64 MiB of content, held in memory between its check and its writing, with the
// memory of the last unpacking kept for this one (Arg 1, as a session opens project after
// project) or mapped afresh each time (Arg 0).
void BM_UnpackWithHeldMemoryKept(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    QTemporaryDir source;
    uint32_t noise = 0x9e3779b9;
    for (int f = 0; f < 64; ++f) {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        // Bytes that compress about as far as a project's database does.
        for (qsizetype b = 0; b < bytes.size(); ++b) {
            noise = noise * 1664525u + 1013904223u;
            bytes[b] = char('a' + (noise >> 28));
        }
        QFile file(source.filePath(QStringLiteral("f%1.dolk").arg(f)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("the content could not be written");
            return;
        }
    }
    QBuffer packed;
    packed.open(QIODevice::ReadWrite);
    {
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &packed, FileArchive::TarGzip)
            || !archive.addPath(source.path(), QLatin1String(kDatabaseFolder)) || !archive.close()) {
            state.SkipWithError("the archive could not be made");
            return;
        }
    }
    QTemporaryDir target;
    const auto unpack = [&] {
        packed.seek(0);
        FileArchive archive;
        archive.setHeldMemoryKept(kept);
        archive.open(FileArchive::Read, &packed, FileArchive::TarGzip);
        const bool unpacked = archive.extractAll(target.path());
        archive.close();
        return unpacked;
    };
    const auto emptyTarget = [&] {
        QDir(target.path()).removeRecursively();
        QDir().mkpath(target.path());
    };
    // The first unpacking leaves the memory that the ones measured find kept.
    const bool first = unpack();
    emptyTarget();
    if (!first) {
        state.SkipWithError("unpacking failed");
        return;
    }
    for (auto _ : state) {
        if (!unpack())
            state.SkipWithError("unpacking failed");
        state.PauseTiming();
        emptyTarget();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnpackWithHeldMemoryKept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime()->MeasureProcessCPUTime();

} // namespace project_files_benchmark
