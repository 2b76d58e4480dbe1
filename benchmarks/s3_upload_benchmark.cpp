#include <benchmark/benchmark.h>

#include <memory>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>

#include "net/s3_transfer_executor.h"
#include "s3_test_support.h"

namespace s3_upload_benchmark {

// A 200 MiB multipart upload to the loopback fake store, which checks every signature; the
// goal is 100 MB/s or more. Reported beside the rate: the most part bytes held at once, in
// parts (the six parts in flight bound it).
void BM_MultipartUploadToLoopbackStore(benchmark::State& state)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "korvel_benchmarks";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
    korvel::test::FakeS3Server store(QStringLiteral(KORVEL_FAKE_S3_SERVER), {});
    if (!store.isRunning()) {
        state.SkipWithError(store.problem().toUtf8().constData());
        return;
    }
    korvel::test::LoopbackNetworkAccessManager manager(store.port());
    KorvelS3::TransferExecutor executor(std::make_unique<korvel::test::TestSigV4SignerFactory>(), &manager);
    executor.requestExecutor()->setHostSuffix(QString::fromLatin1(korvel::test::testHostSuffix));

    const qint64 size = 200 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 13 % 251);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const KorvelS3::ObjectLocation location{QStringLiteral("eu-west-2"), QStringLiteral("files"),
                                            QStringLiteral("bench/project.vnproj")};
    qint64 mostHeld = 0;
    for (auto _ : state) {
        auto* handle = static_cast<KorvelS3::MultipartUploadHandle*>(executor.upload(location, &device));
        bool succeeded = false;
        QEventLoop loop;
        QObject::connect(handle, &KorvelS3::UploadHandle::finished, &loop, [&] {
            succeeded = true;
            loop.quit();
        });
        QObject::connect(handle, &KorvelS3::UploadHandle::failed, &loop, &QEventLoop::quit);
        loop.exec();
        mostHeld = std::max(mostHeld, handle->mostHeldBytes());
        handle->deleteLater();
        if (!succeeded) {
            state.SkipWithError("the upload failed");
            return;
        }
    }
    for (const QJsonObject& event : store.eventsNamed(QStringLiteral("request"))) {
        if (event.value(QStringLiteral("signature")).toString() != QLatin1String("ok")) {
            state.SkipWithError("the store refused a signature");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["mostHeldParts"] = double(mostHeld) / double(KorvelS3::partSize);
}
BENCHMARK(BM_MultipartUploadToLoopbackStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace s3_upload_benchmark
