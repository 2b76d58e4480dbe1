// Uploads, downloads and the resource list against the stand-in controller on loop-back.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFutureWatcher>
#include <QtCore/QProcess>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include "comms/net_frame.h"
#include "comms/net_frame_readers.h"
#include "fake_controller_frames.h"
#include "node_controller_test_support.h"
#include "output/node_key.h"
#include "widgets/upload_progress.h"

namespace {

using namespace node_test;

// Multiplying by 7 alone would repeat every 256 bytes, so i / 251 adds a slow drift that tells
// equal-sized blocks apart. Byte 0 is 0, byte 256 is 1792 + 1, which is 1 after the mask, and byte
// 1024 is 7168 + 4, which is 4. A frame that is lost, doubled or out of place therefore changes
// the comparison with the source.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// The device is opened here, before it is handed over, so a caller can pass the result straight to
// an upload. The buffer holds the content itself, so a temporary array may be given.
QSharedPointer<QIODevice> readDevice(const QByteArray& content)
{
    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->setData(content);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// Reads the big-endian number in bytes 16 to 23, the last field before the payload at byte 24. The
// frame must hold at least 24 bytes, as the length is not checked here.
uint64_t field64(const QByteArray& frame)
{
    return qFromBigEndian<uint64_t>(frame.constData() + 16);
}

// Records what the controller signals about transfers, so that a test can start one, wait for a
// list to fill and compare the whole list. Comparing the whole list also catches a result or a
// report that comes twice.
class NodeTransfers : public NodeControllerFixture
{
protected:
    void SetUp() override
    {
        NodeControllerFixture::SetUp();
        QObject::connect(&controller, &NodeController::nodeUploadResult, [this](const NodeKey& key, int result) {
            // Results also go into the common events list as text, because the separate result
            // lists cannot show whether a result came before or after another event, such as the
            // loss of a node.
            events.append(QStringLiteral("upload %1 %2").arg(key.identifier()).arg(result));
            uploadResults.append(result);
        });
        QObject::connect(&controller, &NodeController::nodeDownloadResult, [this](const NodeKey& key, int result) {
            events.append(QStringLiteral("download %1 %2").arg(key.identifier()).arg(result));
            downloadResults.append(result);
        });
        QObject::connect(&controller, &NodeController::nodeUploadProgress,
                         [this](const NodeKey&, int progress, int total) { uploadProgressSeen.append({progress, total}); });
        // Only the amount done is kept for downloads; the total is dropped, unlike for uploads.
        QObject::connect(&controller, &NodeController::nodeDownloadProgress,
                         [this](const NodeKey&, int progress, int) { downloadProgressSeen.append(progress); });
    }

    // A remote IO device (model 115) in the table, heard from loop-back, without a session.
    NodeKey addDevice(const FakeController& device, const QString& version)
    {
        // The version is replaced before the reply reaches the controller, since the frame size
        // used for the device depends on it. The reply is passed in by a direct call, so no
        // discovery traffic is needed.
        Discovery::ReplyMap pairs = device.discoveryReply();
        pairs[QStringLiteral("version")] = version;
        controller.onDiscoveryReply(pairs, QHostAddress::LocalHost, 0, LOOPBACK_INDEX);
        return device.key();
    }

    // Returns start and data frames in the order received, leaving out everything else the session
    // carries. Both kinds are needed to see a whole upload, because the start frame already holds
    // the first piece of the file. It looks at the fixture's own fake only, not at devices a test
    // creates itself.
    QList<QByteArray> transferFrames() const
    {
        QList<QByteArray> frames;
        for (const QByteArray& frame : fake.receivedFrames()) {
            if (NetFrame::isKind(frame, NetMessage::TRANSFER_START) || NetFrame::isKind(frame, NetMessage::TRANSFER_DATA))
                frames.append(frame);
        }
        return frames;
    }
    QList<int> dataSizes() const
    {
        // Takes the 24 bytes before the payload off each frame, so a frame of 1048 bytes counts as
        // 1024.
        QList<int> sizes;
        for (const QByteArray& frame : transferFrames())
            sizes.append(int(frame.size()) - 24);
        return sizes;
    }

    // A test that runs several transfers must clear the result list before each new one, because
    // it waits for the list to be no longer empty.
    QList<int> uploadResults;
    QList<int> downloadResults;
    // Each pair is the amount done and the total, both in KiB.
    QList<std::pair<int, int>> uploadProgressSeen;
    QList<int> downloadProgressSeen;
};

// Double-phase models report twice the size as their total, and once the upload is past its start
// the first phase counts as done. For 0x6E half way through 1 MiB that gives 1024 + 512 = 1536 of
// 2048. The number alone does not decide: an external device with 0x6D is counted like an ordinary
// model.
TEST(UploadProgress, KibibytesForOrdinaryAndDoublePhaseModels)
{
    const NodeKey ordinary = NodeKey::ownModel(0x10, QStringLiteral("A"));
    const NodeKey external = NodeKey::externalDevice(0x6D, QStringLiteral("B"));
    const int64_t mib = 1 << 20;
    // The atStart column is separate from sent because sent is 0 in both cases: a double-phase
    // model shows 0 at the start but 1024 when nothing has been sent later on. Sizes are cut to
    // whole KiB, so 1000 bytes give 0, and the 16 bytes of a digest do not change 2048.
    const struct
    {
        const char* what;
        NodeKey key;
        int64_t sent;
        uint64_t total;
        bool atStart;
        int64_t done;
        int64_t kibTotal;
    } rows[] = {
        {"ordinary at start", ordinary, 0, mib, true, 0, 1024},
        {"ordinary half way", ordinary, mib / 2, mib, false, 512, 1024},
        {"ordinary at end", ordinary, mib, mib, false, 1024, 1024},
        {"ordinary below a KiB", ordinary, 500, 1000, false, 0, 0},
        {"external device with a double-phase number", external, 0, mib, true, 0, 1024},
        {"0x6D at start", NodeKey::ownModel(0x6D, {}), 0, mib, true, 0, 2048},
        {"0x6E half way", NodeKey::ownModel(0x6E, {}), mib / 2, mib, false, 1536, 2048},
        {"0x72 at end", NodeKey::ownModel(0x72, {}), mib, mib, false, 2048, 2048},
        {"double phase, not at start, nothing sent", NodeKey::ownModel(0x6D, {}), 0, mib, false, 1024, 2048},
        {"double phase with a digest", NodeKey::ownModel(0x6D, {}), 0, uint64_t(mib) + 16, true, 0, 2048},
    };
    for (const auto& row : rows) {
        const auto [done, total] = uploadProgress(row.sent, row.total, row.key, row.atStart);
        EXPECT_EQ(done, row.done) << row.what;
        EXPECT_EQ(total, row.kibTotal) << row.what;
    }
}

// 70000 bytes make two full windows of 32 frames with 1024 bytes each, 32768 per window, and a
// rest of 4464 bytes.
TEST_F(NodeTransfers, ProjectGoesOutInAcknowledgedWindowsOfKilobyteFrames)
{
    startAndConnect();
    // The test sends the acknowledgements by hand, which holds the upload still between windows.
    fake.setAcknowledges(false);
    const QByteArray file = patternBytes(70000);
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(file), 1));
    // A second transfer is refused while this one runs.
    EXPECT_FALSE(controller.uploadProject(fake.key(), readDevice(file), 1));
    // The refusal does not depend on direction: a running upload blocks a download from the same
    // node too.
    EXPECT_FALSE(controller.downloadProject(fake.key(), 0xffff, QSharedPointer<QBuffer>::create()));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 32768; }));
    // The wait above ends as soon as the first window is complete. The extra time lets frames sent
    // too early arrive, so that the next check can notice them.
    spin(100);
    EXPECT_EQ(fake.uploadedData().size(), 32768) << "the second window waits for the acknowledgement";
    EXPECT_EQ(fake.uploadFrameCount(), 32);
    EXPECT_EQ(fake.uploadKind(), 2);
    EXPECT_EQ(fake.uploadAnnouncedTotal(), 70000u);
    const QList<QByteArray> frames = transferFrames();
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(NetFrame::isKind(frames[0], NetMessage::TRANSFER_START));
    EXPECT_TRUE(NetFrame::isKind(frames[1], NetMessage::TRANSFER_DATA));
    // The first data frame is at 1024, not 0, because the start frame carried the first 1024
    // bytes.
    EXPECT_EQ(field64(frames[1]), 1024u) << "a data frame carries its offset";

    // An acknowledgement names all the bytes received so far, not the size of the last window,
    // hence 32768, 65536 and finally 70000.
    fake.sendToSessions(FakeFrames::transferAck(32768));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 65536; }));
    fake.sendToSessions(FakeFrames::transferAck(65536));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 70000; }));
    fake.sendToSessions(FakeFrames::transferAck(70000));
    ASSERT_TRUE(waitFor([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{0});
    EXPECT_EQ(fake.uploadedData(), file);
    EXPECT_FALSE(controller.nodeInfo(fake.key()).hasFlag(NodeInfo::Uploading));
    // Initial report, then one per acknowledgement, in KiB.
    const QList<std::pair<int, int>> expected{{0, 68}, {32, 68}, {64, 68}, {68, 68}};
    // 70000 bytes are 68.36 KiB, cut to 68 in both the total and the last report, so the progress
    // still ends at its total.
    EXPECT_EQ(uploadProgressSeen, expected);
    EXPECT_TRUE(controller.isNodeKnown(fake.key())) << "a project upload does not reboot the node";
}

// Covers two separate refusals: a node that is not in the table yet, and one that is known but has
// no session.
TEST_F(NodeTransfers, ProjectUploadNeedsASession)
{
    EXPECT_FALSE(controller.uploadProject(fake.key(), readDevice("x"), 1)) << "unknown node";
    // Set before the start, so that the node is without a session from its first discovery.
    fake.setAnnouncesSession(false);
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isNodeKnown(fake.key()); }));
    EXPECT_FALSE(controller.uploadProject(fake.key(), readDevice("x"), 1));
    // A refused upload must not even send the initial progress report.
    EXPECT_TRUE(uploadProgressSeen.isEmpty());
}

// The window is 1024 bytes for both versions; only the frame size differs, 512 for 2.0.0 and 256
// for 0.9.0. So 3000 bytes go out as five frames of 512 and one of 440, and 1000 bytes on 0.9.0 as
// three of 256 and one of 232.
TEST_F(NodeTransfers, SmallWindowModelsTakeFramesOfTheirFirmware)
{
    const struct
    {
        const char* version;
        int size;
        QList<int> firstWindow;
        QList<int> all;
    } rows[] = {
        {"2.0.0", 1000, {512, 488}, {512, 488}},
        {"2.0.0", 3000, {512, 512}, {512, 512, 512, 512, 512, 440}},
        {"0.9.0", 1000, {256, 256, 256, 232}, {256, 256, 256, 232}},
    };
    controller.start();
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 bytes, firmware %2").arg(row.size).arg(row.version).toStdString());
        // The first and third rows both use DEV1000. This works because a reload takes the node
        // out of the table, and each row adds its device anew.
        FakeController device(QStringLiteral("KUVD4"), QStringLiteral("DEV%1").arg(row.size));
        ASSERT_TRUE(device.listenForSessions());
        // A firmware reload is accepted for a node that was added without a session, where a
        // project upload is refused.
        device.setAnnouncesSession(false);
        device.setAcknowledges(false);
        const NodeKey key = addDevice(device, QString::fromLatin1(row.version));
        ASSERT_TRUE(controller.isNodeKnown(key));
        uploadResults.clear();
        const QByteArray file = patternBytes(row.size);
        ASSERT_TRUE(controller.reloadFirmware(key, readDevice(file)));
        // Counts every frame the device received, whatever its kind, so an unexpected extra frame
        // also breaks the comparison.
        const auto sizes = [&] {
            QList<int> result;
            for (const QByteArray& frame : device.receivedFrames())
                result.append(int(frame.size()) - 24);
            return result;
        };
        ASSERT_TRUE(waitFor([&] { return sizes().size() >= row.firstWindow.size(); }));
        spin(50);
        EXPECT_EQ(sizes(), row.firstWindow);
        // The device acknowledges each window until the whole file is there.
        while (device.uploadedData().size() < row.size || uploadResults.isEmpty()) {
            // The count is taken before the acknowledgement goes out, since the wait below looks
            // for growth beyond it. With whole windows, 3000 bytes are acknowledged at 1024, 2048
            // and 3000, and the last one brings the result.
            const int held = int(device.uploadedData().size());
            device.sendToSessions(FakeFrames::transferAck(uint64_t(held)));
            // If neither data nor a result comes in time, the loop ends and the checks below fail,
            // rather than the test running forever.
            if (!waitFor([&] { return !uploadResults.isEmpty() || device.uploadedData().size() > held; }))
                break;
        }
        EXPECT_EQ(sizes(), row.all);
        EXPECT_EQ(device.uploadedData(), file) << "no digest for these models";
        EXPECT_EQ(uploadResults, QList<int>{0});
        EXPECT_FALSE(controller.isNodeKnown(key)) << "a firmware reload loses the node";
    }
}

// The digest is sent as if it were the end of the file: 1030 + 16 = 1046 bytes are announced, and
// the second frame holds 22 bytes, the last 6 of the image and the 16 of the digest.
TEST_F(NodeTransfers, FirmwareCarriesItsMd5AfterTheImage)
{
    startAndConnect();
    const QByteArray image = patternBytes(1030);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("image.bin"));
    {
        // The inner block closes the file, which writes out buffered data, before another process
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    // The expected digest comes from a separate program, so the check does not rest on the same
    // hash code as the controller. The md5sum command must be present where the test runs.
    QProcess md5sum;
    md5sum.start(QStringLiteral("md5sum"), {path});
    ASSERT_TRUE(md5sum.waitForFinished());
    // The output starts with 32 hexadecimal digits, followed by the file name; the digits become
    // 16 bytes.
    const QByteArray expectedDigest = QByteArray::fromHex(md5sum.readAllStandardOutput().left(32));
    ASSERT_EQ(expectedDigest.size(), 16);

    auto device = QSharedPointer<QFile>::create(path);
    ASSERT_TRUE(device->open(QIODevice::ReadOnly));
    const QWeakPointer<QFile> held = device;
    ASSERT_TRUE(controller.reloadFirmware(fake.key(), device));
    // From here on the test no longer keeps the device alive, so the upload has to hold its own
    // reference until the result. The weak pointer shows afterwards that this reference is gone
    // too.
    device.reset();
    ASSERT_TRUE(waitFor([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(fake.uploadAnnouncedTotal(), 1046u);
    EXPECT_EQ(dataSizes(), (QList<int>{1024, 22}));
    const QByteArray last = transferFrames().last();
    EXPECT_EQ(field64(last), 1024u);
    EXPECT_EQ(last.mid(24, 6), image.right(6));
    // The digest starts at byte 30: 24 bytes before the payload, then 6 bytes of image.
    EXPECT_EQ(last.mid(30), expectedDigest);
    EXPECT_EQ(fake.uploadKind(), 3);
    EXPECT_EQ(uploadResults, QList<int>{0});
    // The result comes first, then the node is gone until it is discovered again.
    const qsizetype resultAt = events.indexOf(QStringLiteral("upload FAKE0001 0"));
    // A missing entry gives index -1, so the check below also fails if either event never
    // happened.
    const qsizetype lostAt = events.indexOf(QStringLiteral("lost FAKE0001"));
    EXPECT_TRUE(resultAt >= 0 && lostAt > resultAt) << events.join(", ").toStdString();
    EXPECT_TRUE(held.isNull()) << "the device is released";
}

// Values at the very top of the positive signed 64-bit range are refusals, not byte counts. Three
// of them have results of their own; the other two tried here, including 0x7FFFFFFFFFFFFF9B, give
// 3. All rows use one session, so each refusal must also leave the node free for the next upload.
TEST_F(NodeTransfers, RefusalsEndTheUploadWithTheirResult)
{
    const struct
    {
        uint64_t value;
        int result;
    } rows[] = {
        {0x7FFFFFFFFFFFFFFCu, 7}, {0x7FFFFFFFFFFFFFFDu, 6}, {0x7FFFFFFFFFFFFFFEu, 4},
        {0x7FFFFFFFFFFFFF9Bu, 3}, {0x7FFFFFFFFFFFFFFFu, 3},
    };
    startAndConnect();
    fake.setAcknowledges(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        uploadResults.clear();
        ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(100)), 1));
        ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 100; }));
        fake.sendToSessions(FakeFrames::transferAck(row.value));
        ASSERT_TRUE(waitFor([&] { return !uploadResults.isEmpty(); }));
        EXPECT_EQ(uploadResults, QList<int>{row.result});
    }
}

// Zero and a value with the highest bit set mean wait. 0x7FFFFFFFFFFFFF9A is just one below a
// value that ends an upload with 3, and it counts as an ordinary number. It does not complete the
// upload either, though it is far above the 100 bytes sent; the exact count does that.
TEST_F(NodeTransfers, WaitAndBelowRefusalAcknowledgementsKeepTheUploadGoing)
{
    startAndConnect();
    fake.setAcknowledges(false);
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(100)), 1));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 100; }));
    for (const uint64_t value : {uint64_t(0), uint64_t(0x8000000000000001u), uint64_t(0x7FFFFFFFFFFFFF9Au)})
        fake.sendToSessions(FakeFrames::transferAck(value));
    spin(200);
    EXPECT_TRUE(uploadResults.isEmpty()) << "waits and the highest ordinary count are not refusals";
    EXPECT_TRUE(controller.nodeInfo(fake.key()).hasFlag(NodeInfo::Uploading));
    fake.sendToSessions(FakeFrames::transferAck(100));
    ASSERT_TRUE(waitFor([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{0});
}

TEST_F(NodeTransfers, AMissingFinalAcknowledgementEndsTheUploadByTimeOut)
{
    startAndConnect();
    fake.setAcknowledges(false);
    // The same entry is used for both uploads, which relies on a time-out leaving the node in the
    // table.
    NodeEntry* node = controller.entry(fake.key());
    // One window only: it waits for its acknowledgement like any other. The waits are
    // ended at once rather than waited out.
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(100)), 1));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 100; }));
    EXPECT_TRUE(uploadResults.isEmpty());
    // The call ends the current wait and returns its length. The result is there when it returns,
    // so the next line checks it without waiting.
    EXPECT_EQ(node->forceTransferTimeout(), 5000) << "the first window waits 5000 ms";
    EXPECT_EQ(uploadResults, QList<int>{1});

    // Several windows: the last one is acknowledged by nobody.
    uploadResults.clear();
    // 40000 bytes are one full window of 32768 and a second of 7232. Only the first is
    // acknowledged, which leaves the upload in the shorter wait of a later window.
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(40000)), 1));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 32768; }));
    fake.sendToSessions(FakeFrames::transferAck(32768));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 40000; }));
    EXPECT_TRUE(uploadResults.isEmpty());
    EXPECT_EQ(node->forceTransferTimeout(), 2500) << "a later window waits 2500 ms";
    EXPECT_EQ(uploadResults, QList<int>{1});
}

// A lost session gives result 2 and a cancel gives 5, so a caller can tell the two apart.
TEST_F(NodeTransfers, ASessionResetAndACancelEndTheUpload)
{
    startAndConnect();
    fake.setAcknowledges(false);
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(50000)), 1));
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == 32768; }));
    fake.closeSessions();
    ASSERT_TRUE(waitFor([&] { return !uploadResults.isEmpty(); }));
    EXPECT_EQ(uploadResults, QList<int>{2});

    // A project upload needs a session, so the node has to be found and connected again before the
    // second half.
    discoverAgain();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(fake.key()); }));
    uploadResults.clear();
    ASSERT_TRUE(controller.uploadProject(fake.key(), readDevice(patternBytes(50000)), 1));
    EXPECT_FALSE(controller.cancelDownload(fake.key())) << "no download runs";
    EXPECT_TRUE(controller.cancelUpload(fake.key()));
    // A cancel reports its result within the call, but the frame that tells the node travels over
    // the connection, which is why the last check has to wait.
    EXPECT_EQ(uploadResults, QList<int>{5});
    // The first cancel ended the transfer, so there is nothing left to cancel.
    EXPECT_FALSE(controller.cancelUpload(fake.key()));
    ASSERT_TRUE(waitFor([&] { return !framesOfKind(fake, NetMessage::TRANSFER_CANCEL).isEmpty(); }));
}

// 25000 bytes arrive as 9976, 9976 and 5048. The reports are running sums in bytes, not in KiB as
// for uploads, after an initial 0.
TEST_F(NodeTransfers, DownloadGathersFramesUntilTheEmptyOne)
{
    startAndConnect();
    const QByteArray content = patternBytes(25000);
    fake.setDownloadContent(content);
    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->open(QIODevice::WriteOnly);
    EXPECT_FALSE(controller.downloadProject(NodeKey::ownModel(115, QStringLiteral("X")), 0xffff, buffer));
    ASSERT_TRUE(controller.downloadProject(fake.key(), 0xffff, buffer));
    ASSERT_TRUE(waitFor([&] { return !downloadResults.isEmpty(); }));
    EXPECT_EQ(downloadResults, QList<int>{0});
    // The caller passes 0xffff but the node sees 0xff: only the low byte of the flags arrives.
    EXPECT_EQ(fake.lastDownloadFlags(), 0xff);
    EXPECT_EQ(downloadProgressSeen, (QList<int>{0, 9976, 19952, 25000}));
    const QWeakPointer<QBuffer> held = buffer;
    // The data is taken out before the test drops its reference, because the buffer is destroyed
    // with the last one.
    const QByteArray received = buffer->data();
    buffer.reset();
    EXPECT_TRUE(held.isNull()) << "the device is released";
    EXPECT_EQ(received, content);

    downloadResults.clear();
    auto database = QSharedPointer<QBuffer>::create();
    database->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller.downloadOverrideDatabase(fake.key(), database));
    ASSERT_TRUE(waitFor([&] { return !downloadResults.isEmpty(); }));
    EXPECT_EQ(downloadResults, QList<int>{0});
    EXPECT_EQ(database->data(), content);
    // The fake serves the same content for both downloads, so the kind of request is what shows
    // that the database was asked for.
    EXPECT_EQ(framesOfKind(fake, NetMessage::DOWNLOAD_OVERRIDE_DATABASE).size(), 1);
}

// Each failure says what happened: fewer or more bytes than announced, a device that
// cannot take them, or more than the caller's bound, announced or sent.
TEST_F(NodeTransfers, DownloadsThatDoNotMatchTheirTotalOrCannotBeStoredFail)
{
    startAndConnect();
    fake.setDownloadContent(patternBytes(25000));
    // An empty announced value lets the fake announce the true size, a bound of -1 means no bound,
    // and stored -1 leaves the stored size unchecked. The bound is inclusive: 25000 bytes pass at
    // 25000 and fail at 24999. The largest total would be -1 as a signed number and so slip under
    // a bound of 1000, which is why it has its own row.
    const struct
    {
        const char* what;
        std::optional<uint64_t> announced;
        bool writable;
        int64_t bound;
        bool cancels;
        int result;
        qint64 stored;
    } rows[] = {
        {"ends short of its total", 30000, true, -1, false, NodeController::TransferShorterThanAnnounced, 25000},
        {"runs past its total", 20000, true, -1, true, NodeController::TransferLongerThanAnnounced, -1},
        {"cannot be written", std::nullopt, false, -1, true, NodeController::TransferLocalError, 0},
        {"announces more than the bound", std::nullopt, true, 24999, true, NodeController::TransferTooLarge, 0},
        {"announces the largest total", 0xFFFFFFFFFFFFFFFFull, true, 1000, true,
         NodeController::TransferTooLarge, 0},
        {"exactly the bound", std::nullopt, true, 25000, false, NodeController::TransferOk, 25000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        downloadResults.clear();
        // Cancel frames from earlier rows stay in the fake's list, so only growth beyond this
        // count belongs to the current row.
        const qsizetype cancelsBefore = framesOfKind(fake, NetMessage::TRANSFER_CANCEL).size();
        fake.setDownloadAnnouncedTotal(row.announced);
        auto buffer = QSharedPointer<QBuffer>::create();
        // A buffer opened only for reading refuses the write, which stands for a local device that
        // cannot store the data.
        buffer->open(row.writable ? QIODevice::WriteOnly : QIODevice::ReadOnly);
        ASSERT_TRUE(controller.downloadProject(fake.key(), 0xffff, buffer, row.bound));
        ASSERT_TRUE(waitFor([&] { return !downloadResults.isEmpty(); }));
        EXPECT_EQ(downloadResults, QList<int>{row.result});
        // A download that ends short was finished by the node itself, so no cancel is expected. In
        // the other failures the node may still be sending and has to be told to stop.
        if (row.cancels) {
            EXPECT_TRUE(waitFor([&] { return framesOfKind(fake, NetMessage::TRANSFER_CANCEL).size() > cancelsBefore; }));
        }
        if (row.stored >= 0) {
            EXPECT_EQ(buffer->data().size(), row.stored);
        }
        spin(50);
        EXPECT_EQ(downloadResults.size(), 1) << "the frames after the failure are not a second result";
    }
}

TEST_F(NodeTransfers, CancellingADownloadTellsTheNode)
{
    startAndConnect();
    // Without an answer the download is sure to be still running when it is cancelled.
    fake.setAnswersDownloads(false);
    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller.downloadOverrideDatabase(fake.key(), buffer));
    // Cancelling the wrong direction is refused and leaves the download running, as the next line
    // shows.
    EXPECT_FALSE(controller.cancelUpload(fake.key()));
    EXPECT_TRUE(controller.cancelDownload(fake.key()));
    EXPECT_EQ(downloadResults, QList<int>{5});
    ASSERT_TRUE(waitFor([&] { return !framesOfKind(fake, NetMessage::TRANSFER_CANCEL).isEmpty(); }));
}

TEST_F(NodeTransfers, ASilentDownloadTimesOut)
{
    startAndConnect();
    fake.setAnswersDownloads(false);
    auto buffer = QSharedPointer<QBuffer>::create();
    buffer->open(QIODevice::WriteOnly);
    ASSERT_TRUE(controller.downloadProject(fake.key(), 3, buffer));
    // Waiting for the flags makes sure the request has reached the node before the time-out is
    // forced.
    ASSERT_TRUE(waitFor([&] { return fake.lastDownloadFlags() == 3; }));
    EXPECT_TRUE(downloadResults.isEmpty());
    EXPECT_EQ(controller.entry(fake.key())->forceTransferTimeout(), 5000) << "a download waits 5000 ms for data";
    EXPECT_EQ(downloadResults, QList<int>{1});
}

// 250 entries at 100 per frame need three frames, and the comparison demands that they are joined
// in their original order.
TEST_F(NodeTransfers, ResourceListArrivesInSeveralFrames)
{
    startAndConnect();
    QList<QUuid> stored;
    for (int i = 0; i < 250; ++i)
        stored.append(QUuid::createUuid());
    fake.setResources(stored, 100);
    auto output = std::make_shared<QList<QUuid>>();
    auto promise = std::make_shared<QPromise<void>>();
    ASSERT_TRUE(controller.requestResourceList(fake.key(), output, promise));
    EXPECT_FALSE(controller.requestResourceList(fake.key(), std::make_shared<QList<QUuid>>(),
                                                std::make_shared<QPromise<void>>()))
        << "one request at a time";
    // The caller learns of completion only through the promise it handed in; the list is read
    // after the future has finished.
    const QFuture<void> future = promise->future();
    ASSERT_TRUE(waitFor([&] { return future.isFinished(); }));
    EXPECT_EQ(*output, stored);
    // The refused second request must not have reached the node.
    EXPECT_EQ(framesOfKind(fake, NetMessage::RESOURCE_LIST_REQUEST).size(), 1);
}

// A request is accepted even without a session, and it finishes its promise normally when the time
// runs out. An empty list can therefore also mean that no answer came, and code waiting on the
// future is not left hanging.
TEST_F(NodeTransfers, ResourceListWithoutSessionCompletesEmptyByTimeOut)
{
    controller.start();
    const FakeController device(QStringLiteral("KUVD4"), QStringLiteral("DEV00001"));
    const NodeKey key = addDevice(device, QStringLiteral("2.0.0"));
    ASSERT_TRUE(controller.isNodeKnown(key));
    auto output = std::make_shared<QList<QUuid>>();
    auto promise = std::make_shared<QPromise<void>>();
    ASSERT_TRUE(controller.requestResourceList(key, output, promise));
    const QFuture<void> future = promise->future();
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(controller.entry(key)->forceResourceListTimeout(), 2000) << "the list waits 2000 ms";
    EXPECT_TRUE(future.isFinished());
    EXPECT_TRUE(output->isEmpty());
}

} // namespace
