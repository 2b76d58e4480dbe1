#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "feed_device.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace net_frame_reader_benchmark {

// About 100 MB of controller traffic: frames of every size from the header alone to
// transfer frames near the stream limit, with runs of noise between some of them.
const QByteArray& mixedStream()
{
    static const QByteArray stream = [] {
        constexpr qsizetype TARGET = 100 * 1000 * 1000;
        std::mt19937 random(121);
        QByteArray bytes;
        bytes.reserve(TARGET + 10000);
        const QByteArray small[] = {NetFrame::buildHeaderOnly(NetMessage::STATUS_REQUEST), NetFrame::buildBeacon(true),
                                    NetFrame::buildConfiguration(ControllerSettings())};
        while (bytes.size() < TARGET) {
            const uint32_t pick = random() % 16;
            if (pick < 8) {
                bytes += small[pick % 3];
            } else if (pick < 15) {
                const int length = int(random() % (NetFrame::MAX_STREAM_TOTAL - 24));
                bytes += NetFrame::buildTransferData(1, uint64_t(bytes.size()), QByteArray(length, char(pick)));
            } else {
                // Noise without the first magic byte, so that no frame is lost to it.
                for (uint32_t i = random() % 64; i > 0; --i)
                    bytes += char(random() % 0x90);
            }
        }
        return bytes;
    }();
    return stream;
}

// The reader over the stream as a socket delivers it, in chunks of the benchmark's
// argument; the figure to watch is bytes per second (at least 100 MB/s).
void BM_ReadNetFrameOverMixedStream(benchmark::State& state)
{
    const QByteArray& stream = mixedStream();
    const qsizetype chunk = state.range(0);
    FeedDevice device;
    uint32_t position = 0;
    QByteArray buffer;
    uint64_t frames = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            device.feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
            while (device.bytesAvailable() > 0) {
                if (const auto frame = readNetFrame(device, position, buffer)) {
                    ++frames;
                    benchmark::DoNotOptimize(frame->data());
                }
            }
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadNetFrameOverMixedStream)->Arg(1460)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace net_frame_reader_benchmark
