#include <benchmark/benchmark.h>

#include <cstdint>

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "bench_project.h"
#include "frame_array_parameters.h"
#include "framebuilding/escape_velocity_preset.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/gradient_mesh_preset.h"
#include "framebuilding/gradient_noise_preset.h"
#include "framebuilding/particle_system_renderer.h"
#include "framebuilding/ripple_preset.h"
#include "framebuilding/timeline_builder.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/frame_array.h"
#include "output/pixel_matrix.h"
#include "presets/structured_parameter_records.h"
#include "programming/timeline.h"

// Pixels per second per core of each pre-rendered effect as the timeline builder renders
// it: the rebuild resolves the element, lays the writer out, renders every frame of the
// cycle through the frame writer into the mapped file and gives the file its name. The
// matrix is 44 x 44 CMY fixtures (1,936 pixels; a project holds 2,000 fixtures); the parameters are those of the renderers' own
// benchmark.
namespace frame_array_rebuild_benchmark {

constexpr int SIDE = 44;
constexpr Archive::ObjectId TYPE_ID = 1;
constexpr Archive::ObjectId MATRIX_ID = 2;
constexpr Archive::ObjectId FRAME_ARRAY_ID = 3;
constexpr Archive::ObjectId TIMELINE_ID = 4;

template <class T>
void addObject(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}

// A side x side matrix of one-element CMY fixtures, a frame array and a timeline whose one
// element of the value's kind renders into it.
class MatrixProject
{
public:
    explicit MatrixProject(const ParameterValue& value)
    {
        bench::registerProjectTypes();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_database);
        FrameArrayFiles::closeAll();
        TimelineBuilder::initialise(m_dir.path());
        m_folder = TimelineBuilder::folder();

        Archive::EditContext context;
        FixtureModelElement cmy;
        cmy.flags = FixtureModelElement::CmyMixing;
        for (uint32_t function : {FixtureModelElement::Cyan, FixtureModelElement::Magenta, FixtureModelElement::Yellow}) {
            Parameter p;
            p.ranges.push_back(ParamRange(0, 255, QString(), 0));
            cmy.parameters[function] = p;
        }
        auto* model = new FixtureModel();
        model->elements.push_back(cmy);
        addObject(TYPE_ID, model);
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(SIDE, SIDE));
        int n = 0;
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x, ++n) {
                const auto fixtureId = Archive::ObjectId(10 + n);
                const auto elementId = Archive::ObjectId(10 + n);
                auto* fixture = new Fixture();
                fixture->fixtureType = TYPE_ID;
                fixture->elementIds = {elementId};
                addObject(fixtureId, fixture);
                auto* element = new FixtureElement();
                element->set(fixtureId, 0);
                addObject(elementId, element);
                matrix->addFixture(PixmatFixtureInfo(uint32_t(fixtureId), uint32_t(elementId), QPoint(x, y)));
            }
        addObject(MATRIX_ID, matrix);
        addObject(FRAME_ARRAY_ID, new FrameArray(FrameArray::PIXEL_MATRIX_ARRAY, MATRIX_ID));
        auto* timeline = new Timeline();
        timeline->setLength(100000);
        TimelineEl el;
        el.value = value;
        el.linkedRows.insert(FixOrGroupKey::make(FixOrGroupKey::Kind::PixelMatrix, uint16_t(MATRIX_ID)));
        TimelineChangeKeys keys;
        timeline->addElement(el, 0, 10000, 0, 0, 0, int32_t(FRAME_ARRAY_ID), keys);
        addObject(TIMELINE_ID, timeline);
        context.commit();
    }
    ~MatrixProject()
    {
        TimelineBuilder::shutdown();
        FrameArrayFiles::closeAll();
        Archive::setCurrentDatabase(Archive::NO_DATABASE);
        Archive::destroyDatabase(m_database);
    }

    // Rebuilds the element's file from nothing; its size in bytes, or 0 when nothing was
    // written.
    using Rebuild = int (*)(const Timeline&, uint32_t, const std::atomic<bool>*);
    qint64 rebuild(Rebuild function, QByteArray* md5 = nullptr)
    {
        const auto timeline = Archive::get<Timeline>(TIMELINE_ID);
        if (function(*timeline, 0, nullptr) != 1)
            return 0;
        FrameArrayFiles::closeAll();
        const QString file =
            FrameArrayFiles::fileName(m_folder, Archive::get<FrameArray>(FRAME_ARRAY_ID)->fileUuid(-1), false);
        QFile written(file);
        const qint64 size = written.size();
        if (md5 && written.open(QIODevice::ReadOnly))
            *md5 = QCryptographicHash::hash(written.readAll(), QCryptographicHash::Md5).toHex();
        written.close();
        QFile::remove(file);
        return size;
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
};

void rebuildFrames(benchmark::State& state, const ParameterValue& value, MatrixProject::Rebuild function)
{
    MatrixProject project(value);
    int64_t pixels = 0;
    // The label names the file's MD5 (of a rebuild before the timed ones), so that a
    // change of the renderers can be checked to leave every byte as it was.
    QByteArray md5;
    project.rebuild(function, &md5);
    for (auto _ : state) {
        const qint64 bytes = project.rebuild(function);
        if (bytes <= 12) {
            state.SkipWithError("nothing was rendered");
            break;
        }
        pixels += (bytes - 12) / 3;
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel(md5.toStdString());
}

void BM_RebuildGradientMesh(benchmark::State& state)
{
    ParameterValue value;
    value.setKind(219);
    frame_array_parameters::setMesh(*value.record<ColourListWaveParameters>());
    rebuildFrames(state, value, &GradientMeshPreset::rebuildFrameArray);
}
BENCHMARK(BM_RebuildGradientMesh)->Unit(benchmark::kMillisecond);

void BM_RebuildGradientNoise(benchmark::State& state)
{
    ParameterValue value;
    value.setKind(207);
    frame_array_parameters::setNoise(*value.record<NoiseParameters>(), uint8_t(state.range(0)));
    rebuildFrames(state, value, &GradientNoisePreset::rebuildFrameArray);
}
// 0 improved Perlin noise, 1 simplex noise.
BENCHMARK(BM_RebuildGradientNoise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RebuildRipple(benchmark::State& state)
{
    ParameterValue value;
    value.setKind(217);
    frame_array_parameters::setDrops(*value.record<DropsParameters>(), SIDE, uint16_t(state.range(0)));
    rebuildFrames(state, value, &RipplePreset::rebuildFrameArray);
}
// Antialiasing off or on.
BENCHMARK(BM_RebuildRipple)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RebuildParticles(benchmark::State& state)
{
    ParameterValue value;
    value.setKind(211);
    frame_array_parameters::setOutbreak(*value.record<OutbreakParameters>());
    rebuildFrames(state, value, &OutbreakPreset::rebuildFrameArray);
}
BENCHMARK(BM_RebuildParticles)->Unit(benchmark::kMillisecond);

void BM_RebuildStarField(benchmark::State& state)
{
    ParameterValue value;
    value.setKind(203);
    frame_array_parameters::setStars(*value.record<EscapeParameters>());
    rebuildFrames(state, value, &EscapeVelocityPreset::rebuildFrameArray);
}
BENCHMARK(BM_RebuildStarField)->Unit(benchmark::kMillisecond);

} // namespace frame_array_rebuild_benchmark
