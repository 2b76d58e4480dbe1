/*
 * Times a completely filled PixtureContainer being saved and loaded in binary form, passed through
 * a text file and back, and walked by its used indexes. The benchmarks start from the same
 * generated content, built before timing begins. The binary ones work in memory through QBuffer,
 * so no disk access enters their figures, while the text one includes writing and reading a real
 * file.
 */
#include "output/pixture_container.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>

#include "lx_objects_registration.h"
#include "output/fixture_model.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/text_in_stream.h"
#include "stream/text_out_stream.h"
#include "stream/version_exception.h"

namespace pixel_container_benchmark {

// Every one of the 512000 slots in use, each pixture with its own number and values.
PixtureContainer fullContainer()
{
    FixtureModel type;
    type.elements.resize(3);
    PixtureContainer container;
    container.setCapacity(uint32_t(PixtureContainer::INDEX_LIMIT));
    for (int32_t i = 0; i < PixtureContainer::INDEX_LIMIT; ++i) {
        Pixture pixture;
        // User numbers start at 1, one above the loop index. The other values are derived from the
        // index too, so neighbouring slots differ; the quarters in valueC, such as 7 / 4 = 1.75,
        // are exact in a float at this size.
        pixture.userNumber = uint32_t(i + 1);
        pixture.valueA = i;
        pixture.valueB = -i;
        pixture.valueC = float(i) / 4.0f;
        pixture.fixtureModelId = uint16_t(i % 64);
        container.allocate(-1, pixture, &type);
    }
    return container;
}

QByteArray binaryForm(const PixtureContainer& container)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(currentStreamVersion);
    out.setDevice(&buffer);
    container.write(out);
    return buffer.data();
}

void BM_PixtureContainerSaveFullBinary(benchmark::State& state)
{
    const PixtureContainer container = fullContainer();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = binaryForm(container);
        benchmark::DoNotOptimize(bytes.constData());
        // Kept from the last pass for the byte rate; the container is constant, so one pass stands
        // for the others.
        size = bytes.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.SetItemsProcessed(int64_t(state.iterations()) * PixtureContainer::INDEX_LIMIT);
}
BENCHMARK(BM_PixtureContainerSaveFullBinary)->Unit(benchmark::kMillisecond);

void BM_PixtureContainerLoadFullBinary(benchmark::State& state)
{
    // Serialised once, outside the timing. It is not const because QBuffer takes a pointer to a
    // modifiable array, but the buffer is opened read-only, so the bytes serve again in the next
    // iteration.
    QByteArray bytes = binaryForm(fullContainer());
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        // The reader is given the version the bytes were written with before it reads anything.
        in.setVersion(currentStreamVersion);
        // A new container per iteration means that loading starts from an empty one; building and
        // destroying it counts towards the time.
        PixtureContainer container;
        container.read(in);
        benchmark::DoNotOptimize(container.elementTotal());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * PixtureContainer::INDEX_LIMIT);
}
BENCHMARK(BM_PixtureContainerLoadFullBinary)->Unit(benchmark::kMillisecond);

// The text form of the same container, through a file as the text array files use it.
void BM_PixtureContainerSaveAndLoadFullText(benchmark::State& state)
{
    // The text form names its tags through the type registry.
    registerLxObjectsTypes();
    const PixtureContainer container = fullContainer();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pixture_container.dolkt"));
    for (auto _ : state) {
        {
            // The inner scope ends the writer before the reader opens the same path, so the file
            // is closed and complete by then.
            TextOutStream out(currentStreamVersion);
            out.open(path);
            container.write(out);
            out.close();
        }
        TextInStream in;
        in.open(path, currentStreamVersion);
        PixtureContainer copy;
        copy.read(in);
        benchmark::DoNotOptimize(copy.elementTotal());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PixtureContainer::INDEX_LIMIT);
}
BENCHMARK(BM_PixtureContainerSaveAndLoadFullText)->Unit(benchmark::kMillisecond);

// The used-index walk that counts a controller's load over a full container.
void BM_PixtureContainerWalkFull(benchmark::State& state)
{
    const PixtureContainer container = fullContainer();
    for (auto _ : state) {
        int64_t count = 0;
        // The walk ends at NO_INDEX, which nextUsedIndex returns after the last used slot. Handing
        // the count to DoNotOptimize keeps the compiler from dropping the loop.
        for (int32_t i = container.firstUsedIndex(); i != PixtureContainer::NO_INDEX; i = container.nextUsedIndex(i))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PixtureContainer::INDEX_LIMIT);
}
BENCHMARK(BM_PixtureContainerWalkFull)->Unit(benchmark::kMillisecond);

} // namespace pixel_container_benchmark
