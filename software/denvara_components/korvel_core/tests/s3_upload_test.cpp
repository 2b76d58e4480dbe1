#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtTest/QTest>

#include "loopback_http_server.h"
#include "net/backoff_strategy.h"
#include "net/s3_transfer_executor.h"
#include "s3_test_support.h"
#include "source_paths.h"

namespace s3_upload_test {

using namespace KorvelS3;
using korvel::test::FakeS3Server;
using korvel::test::LoopbackNetworkAccessManager;
using korvel::test::TestSigV4SignerFactory;

const ObjectLocation location{QStringLiteral("eu-west-2"), QStringLiteral("files"),
                              QString::fromUtf8("site 1/caf\xc3\xa9 project.vnproj")};

QByteArray fileBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

// The ETag the store gives the object: the MD5 of a single PUT, or of the parts' MD5s with
// the part count.
QString expectedETag(const QByteArray& bytes, bool multipart)
{
    if (!multipart)
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    QByteArray digests;
    qint64 count = 0;
    for (qint64 offset = 0; offset < bytes.size(); offset += partSize, ++count)
        digests += QCryptographicHash::hash(bytes.mid(offset, partSize), QCryptographicHash::Md5);
    return QString::fromLatin1(QCryptographicHash::hash(digests, QCryptographicHash::Md5).toHex()) + QLatin1Char('-')
        + QString::number(count);
}

// A device that announces more bytes than it can give.
class ShortDevice : public QBuffer
{
public:
    ShortDevice(const QByteArray& bytes, qint64 announced) : m_announced(announced)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_announced; }

private:
    qint64 m_announced;
};

struct Result
{
    bool ended = false;
    bool finished = false;
    std::vector<std::pair<qlonglong, qlonglong>> progress;
};

class S3Upload : public ::testing::Test
{
protected:
    // Starts the fake store; the test fails with the reason when it cannot.
    bool startStore(const QStringList& arguments = {})
    {
        store = std::make_unique<FakeS3Server>(korvel::test::sourceFolder(__FILE__) + QStringLiteral("/data/fake_s3_server.py"),
                                               arguments);
        if (!store->isRunning()) {
            ADD_FAILURE() << store->problem().toStdString();
            return false;
        }
        useServerAt(store->port());
        return true;
    }

    void useServerAt(quint16 port)
    {
        executor.reset();
        manager = std::make_unique<LoopbackNetworkAccessManager>(port);
        executor = std::make_unique<TransferExecutor>(std::make_unique<TestSigV4SignerFactory>(), manager.get());
        executor->requestExecutor()->setHostSuffix(QString::fromLatin1(korvel::test::testHostSuffix));
        // The retries the store asks for are the same in number, each after a millisecond or
        // so rather than the store's fifty and more: the waits themselves are the back-off's
        // own tests' business.
        executor->requestExecutor()->setBackoffStrategy(std::make_unique<ExponentialBackoffWithHalfJitter>(1, 10));
    }

    std::shared_ptr<Result> follow(UploadHandle* handle)
    {
        auto result = std::make_shared<Result>();
        QObject::connect(handle, &UploadHandle::progress, handle,
                         [result](qlonglong sent, qlonglong total) { result->progress.emplace_back(sent, total); });
        QObject::connect(handle, &UploadHandle::finished, handle, [result, handle] {
            EXPECT_FALSE(result->ended) << "a second end";
            result->ended = result->finished = true;
            handle->deleteLater();
        });
        QObject::connect(handle, &UploadHandle::failed, handle, [result, handle] {
            EXPECT_FALSE(result->ended) << "a second end";
            result->ended = true;
            handle->deleteLater();
        });
        return result;
    }

    Result run(QIODevice* device, const std::function<void(UploadHandle*)>& afterStart = {})
    {
        UploadHandle* handle = executor->upload(location, device);
        auto result = follow(handle);
        if (afterStart)
            afterStart(handle);
        EXPECT_TRUE(korvel::test::runEventsUntil([&] { return result->ended; }, 120000));
        // The abort of a failed upload is answered before the failure is told; what the store
        // reported of it is read now.
        EXPECT_TRUE(store->readEverythingAnswered());
        return *result;
    }

    int countRequests(const QString& operation)
    {
        int count = 0;
        for (const QJsonObject& event : store->eventsNamed(QStringLiteral("request"))) {
            if (event.value(QStringLiteral("operation")).toString() == operation)
                ++count;
        }
        return count;
    }

    void expectSignaturesGood()
    {
        for (const QJsonObject& event : store->eventsNamed(QStringLiteral("request"))) {
            if (event.contains(QStringLiteral("signature"))) {
                EXPECT_EQ(event.value(QStringLiteral("signature")).toString(), QStringLiteral("ok"))
                    << QJsonDocument(event).toJson().toStdString();
            }
        }
    }

    std::unique_ptr<FakeS3Server> store;
    std::unique_ptr<LoopbackNetworkAccessManager> manager;
    std::unique_ptr<TransferExecutor> executor;
};

TEST_F(S3Upload, TheSizeChoosesOnePutOrFiveMebibyteParts)
{
    struct Row
    {
        qint64 size;
        bool multipart;
        std::vector<int> parts;
    };
    const Row rows[] = {
        {0, false, {}},
        {5242880, false, {}},
        {5242881, true, {5242880, 1}},
        {31457281, true, {5242880, 5242880, 5242880, 5242880, 5242880, 5242880, 1}},
    };
    ASSERT_TRUE(startStore());
    for (const Row& row : rows) {
        const QByteArray bytes = fileBytes(row.size);
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        const int before = int(store->eventsNamed(QStringLiteral("object")).size());
        const Result result = run(&device);
        EXPECT_TRUE(result.finished) << row.size << store->errorOutput().toStdString();
        const QList<QJsonObject> objects = store->eventsNamed(QStringLiteral("object"));
        ASSERT_EQ(objects.size(), before + 1) << row.size;
        const QJsonObject& object = objects.last();
        EXPECT_EQ(object.value(QStringLiteral("kind")).toString(),
                  row.multipart ? QStringLiteral("multipart") : QStringLiteral("single"))
            << row.size;
        EXPECT_EQ(object.value(QStringLiteral("path")).toString(),
                  QStringLiteral("/site%201/caf%C3%A9%20project.vnproj"));
        EXPECT_EQ(qint64(object.value(QStringLiteral("size")).toDouble()), row.size);
        EXPECT_EQ(object.value(QStringLiteral("etag")).toString(), expectedETag(bytes, row.multipart)) << row.size;
        std::vector<int> parts;
        for (const QJsonValue& part : object.value(QStringLiteral("parts")).toArray())
            parts.push_back(part.toInt());
        EXPECT_EQ(parts, row.parts) << row.size;
        if (row.multipart) {
            ASSERT_FALSE(result.progress.empty());
            EXPECT_EQ(result.progress.back(), std::make_pair(qlonglong(row.size), qlonglong(row.size)));
            for (const auto& [sent, total] : result.progress) {
                EXPECT_EQ(total, row.size);
                EXPECT_LE(sent, row.size);
            }
        }
    }
    expectSignaturesGood();
}

TEST_F(S3Upload, WhatTheStoreAsksToRetryIsRetriedAndASkewedClockCorrected)
{
    ASSERT_TRUE(startStore({QStringLiteral("--skew"), QStringLiteral("3600"), QStringLiteral("--fault"),
                            QStringLiteral("initiate:SlowDown"), QStringLiteral("--fault"), QStringLiteral("part2:503:2"),
                            QStringLiteral("--fault"), QStringLiteral("complete:503")}));
    const QByteArray bytes = fileBytes(3 * partSize - 5);
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    const Result result = run(&device);
    EXPECT_TRUE(result.finished);
    int skewed = 0;
    for (const QJsonObject& event : store->eventsNamed(QStringLiteral("request")))
        skewed += event.value(QStringLiteral("answer")).toString() == QLatin1String("RequestTimeTooSkewed");
    EXPECT_EQ(skewed, 1) << "the corrected clock serves every later request";
    EXPECT_EQ(countRequests(QStringLiteral("part")), 3 + 2);
    EXPECT_EQ(countRequests(QStringLiteral("complete")), 2);
    const QList<QJsonObject> objects = store->eventsNamed(QStringLiteral("object"));
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].value(QStringLiteral("etag")).toString(), expectedETag(bytes, true));
    expectSignaturesGood();
}

TEST_F(S3Upload, AFailureAfterInitiationAbortsTheUpload)
{
    struct Row
    {
        const char* fault;
        bool aborted;
    };
    const Row rows[] = {
        {"part2:InternalError", true},
        {"part1:NoETag", true},
        {"initiate:NoUploadId", false},
        {"initiate:AccessDenied", false},
        // A failed completion leaves the parts; it is not followed by an abort.
        {"complete:ErrorBody", false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(startStore({QStringLiteral("--fault"), QString::fromLatin1(row.fault)}));
        QBuffer device;
        device.setData(fileBytes(2 * partSize + 3));
        device.open(QIODevice::ReadOnly);
        const Result result = run(&device);
        EXPECT_FALSE(result.finished) << row.fault;
        EXPECT_EQ(store->eventsNamed(QStringLiteral("aborted")).size(), row.aborted ? 1 : 0) << row.fault;
        EXPECT_TRUE(store->eventsNamed(QStringLiteral("object")).isEmpty()) << row.fault;
        expectSignaturesGood();
    }
}

TEST_F(S3Upload, ACancelBeforeTheInitiationEndedAbortsTheReturnedUpload)
{
    ASSERT_TRUE(startStore());
    QBuffer device;
    device.setData(fileBytes(partSize + 1));
    device.open(QIODevice::ReadOnly);
    const Result result = run(&device, [](UploadHandle* handle) { handle->cancel(); });
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(countRequests(QStringLiteral("part")), 0);
    EXPECT_EQ(store->eventsNamed(QStringLiteral("aborted")).size(), 1);
}

TEST_F(S3Upload, ACancelledSinglePutStillFinishesWhenItSucceeds)
{
    ASSERT_TRUE(startStore());
    QBuffer device;
    device.setData(fileBytes(1000));
    device.open(QIODevice::ReadOnly);
    const Result result = run(&device, [](UploadHandle* handle) { handle->cancel(); });
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(store->eventsNamed(QStringLiteral("object")).size(), 1);
}

TEST_F(S3Upload, AShortReadFailsTheUpload)
{
    ASSERT_TRUE(startStore());
    ShortDevice single(fileBytes(1000), 1100);
    EXPECT_FALSE(run(&single).finished);
    EXPECT_EQ(countRequests(QStringLiteral("put")), 0);

    ShortDevice multipart(fileBytes(2 * partSize + 10), 3 * partSize);
    EXPECT_FALSE(run(&multipart).finished);
    EXPECT_EQ(store->eventsNamed(QStringLiteral("aborted")).size(), 1);
    EXPECT_TRUE(store->eventsNamed(QStringLiteral("object")).isEmpty());
}

// Held answers show the parts in flight: six at once, the seventh when one has ended; a part
// that fails lets the others run to their ends, then the abort goes out.
TEST_F(S3Upload, SixPartsAreInFlightAndAFailedPartWaitsForTheOthers)
{
    using net_test::ReceivedRequest;
    net_test::LoopbackHttpServer server([](ReceivedRequest& r) {
        if (r.target.endsWith("?uploads"))
            r.respond(200, "<InitiateMultipartUploadResult><UploadId>U</UploadId></InitiateMultipartUploadResult>");
        else if (r.method != "PUT")
            r.respond(r.method == "DELETE" ? 204 : 200);
    });
    useServerAt(server.port());
    const auto partRequests = [&server] {
        std::vector<ReceivedRequest*> parts;
        for (ReceivedRequest* r : server.pending()) {
            if (r->method == "PUT")
                parts.push_back(r);
        }
        return parts;
    };
    QBuffer device;
    device.setData(fileBytes(6 * partSize + 1));
    device.open(QIODevice::ReadOnly);
    UploadHandle* handle = executor->upload(location, &device);
    auto result = follow(handle);
    auto* multipart = static_cast<MultipartUploadHandle*>(handle);
    ASSERT_TRUE(korvel::test::runEventsUntil([&] { return partRequests().size() == 6; }, 60000));
    // A part is read into memory before its request goes out: the seventh is not read.
    EXPECT_EQ(multipart->heldBytes(), 6 * partSize) << "no seventh part before one has ended";
    EXPECT_LE(multipart->mostHeldBytes(), 6 * partSize);

    partRequests()[0]->respond(200, {}, {{"ETag", "\"e\""}});
    ASSERT_TRUE(korvel::test::runEventsUntil([&] { return partRequests().size() == 6; }, 60000));
    EXPECT_TRUE(partRequests().back()->target.startsWith("/site%201/caf%C3%A9%20project.vnproj?partNumber=7&"));

    // One part fails; the other five run to their ends before the abort.
    partRequests()[0]->respond(403, "<Error><Code>AccessDenied</Code></Error>");
    // The client has let go of the failed part (four whole parts and the last byte remain).
    ASSERT_TRUE(korvel::test::runEventsUntil([&] { return multipart->heldBytes() == 4 * partSize + 1; }, 60000));
    EXPECT_FALSE(multipart->isAborting()) << "the abort waits for the parts in flight";
    EXPECT_FALSE(result->ended);
    for (ReceivedRequest* r : partRequests())
        EXPECT_EQ(r->method, "PUT");
    const int beforeAbort = server.count();
    for (ReceivedRequest* r : partRequests())
        r->respond(200, {}, {{"ETag", "\"e\""}});
    ASSERT_TRUE(korvel::test::runEventsUntil([&] { return result->ended; }, 60000));
    EXPECT_FALSE(result->finished);
    ASSERT_EQ(server.count(), beforeAbort + 1);
    EXPECT_EQ(server.at(beforeAbort).method, "DELETE");
}

} // namespace s3_upload_test
