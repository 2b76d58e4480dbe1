/*
 * Runs the cloud upload manager against a faked remote-site service and object store, and checks
 * the traffic it causes. An upload asks the service for a target, has the store requests signed
 * there, sends the bytes to the store, and then asks for a transfer to the device unless it is
 * upload-only. The fixture's request handlers and the manager's result signals append to one
 * shared log, so a test compares a whole run, order included, with a list of lines. Progress
 * reports are kept apart from that log. The tests cover large, small and empty files, queueing,
 * failures, permissions, which targets are accepted, and which secrets must stay out of the
 * program's log.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include "cloud/cloud_upload_manager.h"
#include "cloud_test_support.h"
#include "comms/login_digest.h"
#include "comms/node_controller.h"
#include "comms/remote_site_node_record.h"
#include "net/s3_request_executor.h"
#include "net/s3_transfer_executor.h"
#include "project/build_info.h"
#include "fake_controller_frames.h"
#include "node_controller_test_support.h"
#include "s3_test_support.h"

namespace cloud_upload_manager_test {

using namespace cloud_test;

// Both keys share model number 7, so only the serial number tells the two controllers apart. The
// log lines for results print that serial number through identifier().
const NodeKey controllerKey = NodeKey::ownModel(7, QStringLiteral("SER1"));
const NodeKey secondKey = NodeKey::ownModel(7, QStringLiteral("SER2"));

// The content depends only on the position, so a test can call this again with the same size
// instead of keeping the bytes. Byte 0 is 7, byte 1 is 38 and byte 8 is 255 % 251 = 4. The pattern
// repeats after 251 bytes, which is no power of two, so parts swapped or shifted at a round block
// size do not look alike.
QByteArray fileBytes(qint64 size)
{
    // The loop below writes every byte before anything reads the array; size 0 gives an empty
    // array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

QSharedPointer<QIODevice> openBuffer(const QByteArray& bytes)
{
    auto buffer = QSharedPointer<QBuffer>::create();
    // QBuffer ignores setData while it is open, so the data has to go in first. The buffer holds
    // its own QByteArray, so callers may pass a temporary.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The remote-site service and its object store, faked over TLS on loopback. The service
// signs with the test key; the store checks every request's signature against the ones the
// service gave and assembles what it is sent. Every request of both lands in one log.
class CloudUploadManagerTest : public CloudClientTest
{
protected:
    // Signs in, selects site s1 and registers two nodes of that site before a test can start an
    // upload. The handlers registered here read the fixture's members at the time of each request,
    // so a test changes the answers by assigning members, without registering anything again.
    void SetUp() override
    {
        CloudClientTest::SetUp();
        signIn();
        connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
        // The record's site id matches the site selected above, and its device id is what appears
        // in the request paths: an upload to SER1 goes to /logical_devices/dev-1, one to SER2 to
        // dev-2.
        nodes.onRemoteSiteNodeAdded(controllerKey, 0, BuildInfo::softwareVersion(), 512,
                                    RemoteSiteNodeRecord{"s1", "dev-1", "Entrance", 1, 0});
        nodes.onRemoteSiteNodeAdded(secondKey, 0, BuildInfo::softwareVersion(), 512,
                                    RemoteSiteNodeRecord{"s1", "dev-2", "Roof", 1, 0});
        for (const char* device : {"dev-1", "dev-2"}) {
            const QByteArray base = QByteArray("/logical_devices/") + device;
            // The pointer captured by value refers to a string literal, so it stays valid after
            // the loop has ended. The line is logged before the answer is given, so a refused
            // request shows up as well.
            env.service.on("POST", base + "/file_uploads", [this, device](const net_test::ReceivedRequest&) {
                log.push_back(QStringLiteral("targets ") + QLatin1String(device));
                return targets;
            });
            env.service.on("POST", base + "/file_uploads/transfer", [this, device](const net_test::ReceivedRequest&) {
                log.push_back(QStringLiteral("transfer ") + QLatin1String(device));
                return transfer;
            });
        }
        // Signs whatever string the client sends in to_sign, as the real service would, without
        // looking at the request it belongs to. With failSigning set it answers 500 and records no
        // signature.
        env.service.on("GET", "/file_uploads/sign", [this](const net_test::ReceivedRequest& request) {
            if (failSigning)
                return Answer{500, {}};
            QByteArray toSign;
            for (const auto& [key, value] : FakeHttpsServer::queryOf(request)) {
                if (key == QLatin1String("to_sign"))
                    toSign = value.toUtf8();
            }
            // The third line of an AWS Signature Version 4 string to sign is the credential scope,
            // which starts with the date as eight digits. The signing key is derived from that
            // date, so it must come from the client's string and not from the clock here. With
            // fewer than three lines, value(2) is empty and so is the stamp.
            const QByteArray dateStamp = toSign.split('\n').value(2).left(8);
            const QByteArray signature = korvel::test::testSignature(dateStamp, "eu-west-2", "s3", toSign);
            // storeAnswer accepts only signatures from this list, so it has to be recorded before
            // the reply goes out.
            issued.push_back(signature);
            return json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"signature", QString::fromLatin1(signature)},
                                                                             {"accessKeyId", korvel::test::testAccessKeyId}}}}}});
        });
        // Single puts, part puts, initiate and complete all use this one path. storeAnswer tells
        // them apart by method and query.
        env.store.on("PUT", "/site/show.vnproj", [this](const net_test::ReceivedRequest& r) { return storeAnswer(r); });
        env.store.on("POST", "/site/show.vnproj", [this](const net_test::ReceivedRequest& r) { return storeAnswer(r); });

        // Progress goes into its own list because the number of reports depends on how the data is
        // sent; in the log it would upset the exact comparisons.
        QObject::connect(&manager, &CloudUploadManager::nodeUploadProgress,
                         [this](NodeKey key, qlonglong sent, qlonglong total) {
                             progress.push_back({key, sent, total});
                         });
        QObject::connect(&manager, &CloudUploadManager::nodeUploadSucceeded, [this](NodeKey key) {
            log.push_back(QStringLiteral("succeeded ") + key.identifier());
        });
        // The result is logged as its integer value, which gives lines such as "failed SER1 3".
        QObject::connect(&manager, &CloudUploadManager::nodeUploadFailed, [this](NodeKey key, UploadResult result) {
            log.push_back(QStringLiteral("failed ") + key.identifier() + QLatin1Char(' ')
                          + QString::number(int(result)));
        });
    }

    static Answer targetsOf(const QJsonArray& files)
    {
        return json(200, {{"data", QJsonObject{{"attributes", QJsonObject{{"files", files}}}}}});
    }

    // Plays the store for both ways of uploading. A PUT without a query stores the whole body at
    // once; a multipart upload runs through initiate, numbered parts and complete. The signature
    // is checked first, so a refused request never changes parts or stored.
    Answer storeAnswer(const net_test::ReceivedRequest& request)
    {
        const QByteArray authorization = request.headers.value("authorization");
        // The request must name the test access key and end in a signature that the service has
        // issued. The signature is looked up, not recomputed from the request.
        const bool signedByService =
            authorization.contains(QByteArray("Credential=") + korvel::test::testAccessKeyId + "/")
            && std::any_of(issued.begin(), issued.end(), [&](const QByteArray& signature) {
                   return authorization.endsWith("Signature=" + signature);
               });
        // The host is checked too. A refusal leaves its own log line, so a test that compares the
        // whole log fails even if the client tries again with success.
        if (!signedByService || request.headers.value("host") != objectStoreHost) {
            log.push_back(QStringLiteral("store refused"));
            return Answer{403, "<Error><Code>SignatureDoesNotMatch</Code></Error>"};
        }
        // Without a question mark indexOf gives -1, and mid(0) then yields the whole target
        // instead of an empty query. That is why the single put below tests for the question mark
        // itself.
        const QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
        if (request.method == "PUT" && !request.target.contains('?')) {
            stored = request.body;
            log.push_back(QStringLiteral("store put"));
            return Answer{200, {}, {{"ETag", "\"single\""}}};
        }
        if (request.method == "POST" && query == "uploads") {
            log.push_back(QStringLiteral("store initiate"));
            return Answer{200, "<InitiateMultipartUploadResult><UploadId>U1</UploadId></InitiateMultipartUploadResult>"};
        }
        // The pattern is anchored at both ends and fixes the order of the two parameters as well
        // as the upload id U1 handed out by the initiate answer. Anything else falls through to
        // the 400 at the end.
        const QRegularExpressionMatch part =
            QRegularExpression(QStringLiteral("^partNumber=(\\d+)&uploadId=U1$")).match(QString::fromLatin1(query));
        if (request.method == "PUT" && part.hasMatch()) {
            const int number = part.captured(1).toInt();
            // Parts are kept by number, so they may arrive in any order and a part sent again
            // replaces the earlier one. They write no log line; only their count shows, in the
            // line for the completion.
            parts[number] = request.body;
            return Answer{200, {}, {{"ETag", "\"part" + QByteArray::number(number) + "\""}}};
        }
        if (request.method == "POST" && query == "uploadId=U1") {
            // The map iterates in ascending part number, which puts the file together in the right
            // order whatever the order of arrival.
            stored.clear();
            for (const auto& [number, bytes] : parts)
                stored += bytes;
            log.push_back(QStringLiteral("store complete ") + QString::number(parts.size()));
            return Answer{200, "<CompleteMultipartUploadResult><ETag>x</ETag></CompleteMultipartUploadResult>"};
        }
        return Answer{400, "<Error><Code>InvalidRequest</Code></Error>"};
    }

    // Waits until at least count uploads have succeeded or failed since the log was last cleared.
    // A test that runs several rounds must therefore clear the log before each one, or the result
    // of the previous round ends the wait at once.
    bool ended(int count)
    {
        return waitFor([&] {
            return std::count_if(log.begin(), log.end(), [](const QString& line) {
                       return line.startsWith(QLatin1String("succeeded")) || line.startsWith(QLatin1String("failed"));
                   })
                   >= count;
        });
    }

    struct Progress
    {
        NodeKey key;
        qlonglong sent;
        qlonglong total;
    };

    // The manager is given the address of nodes, so nodes is declared first: it is built before
    // the manager and destroyed after it.
    NodeController nodes;
    CloudUploadManager manager{&connection, &nodes};
    // The defaults describe a service that accepts everything: one target at the path the store
    // serves, and 204 for the transfer.
    Answer targets = targetsOf({QJsonObject{{"bucket", objectStoreBucket}, {"path", "site/show.vnproj"}}});
    Answer transfer{204, {}};
    bool failSigning = false;
    std::vector<QByteArray> issued;
    std::map<int, QByteArray> parts;
    QByteArray stored;
    QStringList log;
    std::vector<Progress> progress;
};

// One full part plus 123456 bytes needs exactly two parts, which the line "store complete 2"
// confirms. The transfer may be asked for only after the store has completed the object.
TEST_F(CloudUploadManagerTest, AProjectLargerThanOnePartIsStoredThenTransferred)
{
    const QByteArray bytes = fileBytes(KorvelS3::partSize + 123456);
    QString error;
    ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(bytes), false, &error));
    ASSERT_TRUE(ended(1)) << log.join(", ").toStdString();
    EXPECT_EQ(log, (QStringList{"targets dev-1", "store initiate", "store complete 2", "transfer dev-1",
                                "succeeded SER1"}));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both multi-megabyte arrays.
    EXPECT_TRUE(stored == bytes);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().sent, bytes.size());
    for (const Progress& step : progress) {
        EXPECT_EQ(step.key, controllerKey);
        EXPECT_EQ(step.total, bytes.size());
    }
    // What the service was asked to transfer is the file it was told of.
    const auto transfers = env.service.requestsTo("/logical_devices/dev-1/file_uploads/transfer");
    ASSERT_EQ(transfers.size(), 1u);
    // The body is compared as text. This works because QJsonObject writes its keys in sorted
    // order, so the same content gives the same bytes each time.
    EXPECT_EQ(transfers[0]->body,
              R"({"data":[{"attributes":{"fileName":"show.vnproj","fileTypeId":"proj"},"type":"fileUploads"}]})");
}

// The second upload is accepted while the first is still under way, yet its target is requested
// only after the first has succeeded. The fourth argument is true for SER1, and its run therefore
// lacks a transfer line. Both files fit in one part and arrive with a single put.
TEST_F(CloudUploadManagerTest, UploadsRunOneAfterAnotherAndUploadOnlyAsksForNoTransfer)
{
    ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(fileBytes(1000)), true,
                                      nullptr));
    ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), secondKey, openBuffer(fileBytes(2000)), false,
                                      nullptr));
    ASSERT_TRUE(ended(2)) << log.join(", ").toStdString();
    EXPECT_EQ(log, (QStringList{"targets dev-1", "store put", "succeeded SER1", "targets dev-2", "store put",
                                "transfer dev-2", "succeeded SER2"}));
    // Both uploads write the same object, so what remains is the second file.
    EXPECT_TRUE(stored == fileBytes(2000));
}

// With a size of zero there is no fraction to report, so no progress signal is expected, while the
// upload itself still succeeds.
TEST_F(CloudUploadManagerTest, AnEmptyFileReportsNoProgress)
{
    ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer({}), true, nullptr));
    ASSERT_TRUE(ended(1));
    EXPECT_EQ(log.back(), QStringLiteral("succeeded SER1"));
    EXPECT_TRUE(progress.empty());
}

TEST_F(CloudUploadManagerTest, EveryFailureEndsInARemoteErrorAndTheQueueGoesOn)
{
    const Answer good = targets;
    // The expected list is the complete log of the failed round. A row without a "store" line thus
    // also shows that no request got as far as the store, because a refused one would be logged
    // too.
    struct Row
    {
        const char* what;
        Answer targets;
        Answer transfer;
        bool failSigning;
        QStringList expected;
    } rows[] = {
        {"error reply for the target", json(500, {}), transfer, false, {"targets dev-1", "failed SER1 3"}},
        {"no target", targetsOf({}), transfer, false, {"targets dev-1", "failed SER1 3"}},
        {"two targets",
         targetsOf({QJsonObject{{"bucket", "files"}, {"path", "a"}}, QJsonObject{{"bucket", "files"}, {"path", "b"}}}),
         transfer, false, {"targets dev-1", "failed SER1 3"}},
        {"signing refused", good, transfer, true, {"targets dev-1", "failed SER1 3"}},
        {"transfer refused", good, json(403, {}), false, {"targets dev-1", "store put", "transfer dev-1", "failed SER1 3"}},
        // Targets outside the object store: nothing of the project is sent.
        {"bucket that names another host", targetsOf({QJsonObject{{"bucket", "evil.test/x?"}, {"path", "p"}}}), transfer,
         false, {"targets dev-1", "failed SER1 3"}},
        {"bucket with a user part", targetsOf({QJsonObject{{"bucket", "a@stranger.test#"}, {"path", "p"}}}), transfer,
         false, {"targets dev-1", "failed SER1 3"}},
        {"empty path", targetsOf({QJsonObject{{"bucket", "files"}, {"path", ""}}}), transfer, false,
         {"targets dev-1", "failed SER1 3"}},
    };
    // Each row runs two uploads on the same manager: one that fails in the row's way, then one
    // with good answers. The second shows that a failure does not leave the queue stuck.
    for (const Row& row : rows) {
        log.clear();
        stored.clear();
        targets = row.targets;
        transfer = row.transfer;
        failSigning = row.failSigning;
        const int strangerRequests = env.stranger.count();
        ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(fileBytes(100)),
                                          false, nullptr));
        ASSERT_TRUE(ended(1)) << row.what;
        EXPECT_EQ(log, row.expected) << row.what << ": " << log.join(", ").toStdString();
        EXPECT_EQ(env.stranger.count(), strangerRequests) << row.what;
        // The next upload still runs.
        targets = good;
        transfer = Answer{204, {}};
        failSigning = false;
        log.clear();
        ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(fileBytes(10)),
                                          true, nullptr));
        ASSERT_TRUE(ended(1)) << row.what;
        EXPECT_EQ(log.back(), QStringLiteral("succeeded SER1")) << row.what;
    }
}

// Both refusals come back from uploadProject itself as false with an error text, without a signal
// and without a request. The first key was never added to nodes.
TEST_F(CloudUploadManagerTest, ControllersOffTheSiteOrWithoutTheRightAreRefusedAtOnce)
{
    QString error;
    EXPECT_FALSE(manager.uploadProject(QStringLiteral("show.vnproj"), NodeKey::ownModel(7, QStringLiteral("LAN")),
                                       openBuffer(fileBytes(10)), false, &error));
    EXPECT_EQ(error, QStringLiteral("Controller is not present on Remote Site"));

    // Until the service reports permissions every bit is set.
    EXPECT_EQ(nodes.nodeInfo(controllerKey).remoteSitePermissions,
              Cloud::DevicePermissions::fromInt(~0u));
    // From here on only the file transfer right is set, and that alone does not suffice to upload
    // a project.
    nodes.setRemoteSitePermissions(controllerKey, Cloud::DevicePermission::FileTransfer);
    EXPECT_FALSE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(fileBytes(10)), false,
                                       &error));
    EXPECT_EQ(error, QStringLiteral("Insufficient permissions to upload project"));
    // Lets the event loop run for a moment, so that a request sent by mistake would have time to
    // reach the log before it is checked.
    spin(50);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(env.service.requestsTo("/logical_devices/dev-1/file_uploads").size(), 0u);
}

// Calls the static check directly, so it needs no servers. "fi" is one letter short of the three
// S3 asks of a bucket name, and capitals and double dots are not allowed either. The suffix must
// begin with a dot: "files" and "objects.test" would otherwise join into filesobjects.test, a
// different domain.
TEST(CloudUploadTarget, OnlyBucketsOfTheObjectStoreOverHttpsAreTargets)
{
    const QString suffix = QStringLiteral(".objects.test");
    struct Row
    {
        const char* bucket;
        const char* key;
        QString suffix;
        bool accepted;
    } rows[] = {
        {"files", "site/show.vnproj", suffix, true},
        {"my.files-2", "a b/c", suffix, true},
        {"files", "", suffix, false},
        {"Files", "k", suffix, false},
        {"fi", "k", suffix, false},
        {"a..b", "k", suffix, false},
        {"evil.test/x", "k", suffix, false},
        {"x@evil.test", "k", suffix, false},
        {"files:8080", "k", suffix, false},
        {"files", "k", QString(), false},
        {"files", "k", QStringLiteral("objects.test"), false},
    };
    for (const Row& row : rows) {
        const KorvelS3::ObjectLocation location{QStringLiteral("eu-west-2"), QLatin1String(row.bucket),
                                                QLatin1String(row.key)};
        EXPECT_EQ(CloudUploadManager::isObjectStoreTarget(location, row.suffix), row.accepted)
            << row.bucket << " " << row.key << " " << row.suffix.toStdString();
    }
}

// Every line the program logs, through its own log and through Qt's, while it lives.
class EveryLogLine
{
public:
    EveryLogLine()
    {
        // Set before the handler is installed, so that a message arriving right away finds its
        // capture. There is one slot for the whole program, so only one capture may live at a
        // time.
        current() = this;
        m_previous = qInstallMessageHandler(&EveryLogLine::onQtMessage);
    }
    ~EveryLogLine()
    {
        // The reverse of the constructor: the old handler is back in place before the slot is
        // emptied.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    // The program's own lines come first and Qt's after them, so the list is not in order of time.
    QStringList lines() const { return m_own.lines() + m_qt; }

private:
    // Qt takes a plain function as message handler, which cannot carry an object, so the handler
    // finds its capture through this static slot.
    static EveryLogLine*& current()
    {
        static EveryLogLine* capture = nullptr;
        return capture;
    }
    // Messages are kept and not passed on to the previous handler, so Qt's output is silent during
    // the capture.
    static void onQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (current())
            current()->m_qt.append(text);
    }
    node_test::LogCapture m_own;
    QStringList m_qt;
    QtMessageHandler m_previous = nullptr;
};

// The roads that handle secrets, one after another with the log captured: a controller
// login and a project transfer on its session, a remote-site sign-in with a second factor,
// and a signed upload to the object store. None of the secrets they used may be logged.
TEST_F(CloudUploadManagerTest, NoSecretOfTheLoginTransferCloudAndStoreRoadsIsLogged)
{
    // This local hides the fixture's log within the test. The handlers and ended() still use the
    // fixture's member, so the wait further down works on the request log, not on this one.
    EveryLogLine log;
    QStringList secrets;

    FakeController fake;
    ASSERT_TRUE(fake.listenForSessions());
    ASSERT_TRUE(fake.listenForDatagrams());
    ASSERT_TRUE(fake.listenForDiscovery());
    fake.addUser(QStringLiteral("alice"), QStringLiteral("s3cret-pass"));
    fake.setMulticastKey(0x5eed1234);
    NodeController controller;
    controller.setSettings(node_test::loopbackSettings(fake.discoveryPort()));
    controller.interfaceMonitor().setInterfaceSource(&node_test::loopbackInterfaces);
    controller.start();
    ASSERT_TRUE(waitFor([&] { return controller.isConnected(fake.key()); }));
    ASSERT_EQ(controller.login(fake.key(), "alice", "s3cret-pass"), NodeController::LoginOk);
    const QByteArray project = fileBytes(5000);
    ASSERT_TRUE(controller.uploadProject(fake.key(), openBuffer(project), 1));
    // The acknowledgement names the full size, so it is sent only once all 5000 bytes have
    // arrived.
    ASSERT_TRUE(waitFor([&] { return fake.uploadedData().size() == project.size(); }));
    fake.sendToSessions(FakeFrames::transferAck(uint64_t(project.size())));
    // Digests and keys are searched for in the form a log line would show them, as hexadecimal
    // text. Each added string must be non-empty, since every line contains the empty string.
    secrets << "s3cret-pass" << QString::fromLatin1(passwordDigest("s3cret-pass").toHex())
            << QString::fromLatin1(sessionDigest("s3cret-pass", fake.sessionKeyValue()).toHex())
            << QString::number(fake.sessionKeyValue(), 16) << QStringLiteral("5eed1234");
    controller.stop();

    env.service.on("POST", "/authenticate",
                   json(200, {{"meta", QJsonObject{{"token", "tok-first-A1"}, {"two_factor_status", "active"}}}}));
    env.service.on("POST", "/two_factor_authenticate", json(200, {{"meta", QJsonObject{{"token", "tok-second-B2"}}}}));
    env.service.on("GET", "/users/current", json(200, {{"data", QJsonObject{{"id", "u1"}}}}));
    Outcome<Cloud::LoginState> login;
    connection.login(QStringLiteral("ann@example.com"), QStringLiteral("cloud-pass-C3"))->then(&connection, login.callback());
    ASSERT_TRUE(waitFor([&] { return login.calls == 1; }));
    // The status "active" in the first reply makes the login stop here and wait for the code. The
    // second reply brings another token, and both tokens count as secrets.
    ASSERT_EQ(login.value, Cloud::LoginState::TwoFactorRequired);
    Outcome<bool> second;
    connection.twoFactorAuth(QStringLiteral("482913"))->then(&connection, second.callback());
    ASSERT_TRUE(waitFor([&] { return second.calls == 1; }));
    ASSERT_TRUE(second.value) << second.error.toStdString();
    secrets << "cloud-pass-C3" << "tok-first-A1" << "tok-second-B2" << "482913";

    connection.setSite(QStringLiteral("s1"), QStringLiteral("Lobby"));
    QString error;
    ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.vnproj"), controllerKey, openBuffer(fileBytes(4096)), false, &error));
    ASSERT_TRUE(ended(1)) << log.lines().join(", ").toStdString();
    // Without a signature the loop below would add nothing, and the test would pass without having
    // checked the signed road.
    ASSERT_FALSE(issued.empty());
    for (const QByteArray& signature : issued)
        secrets << QString::fromLatin1(signature);
    secrets << QString::fromLatin1(korvel::test::testSecretKey);

    const QStringList lines = log.lines();
    // An empty capture would let the search below succeed trivially.
    ASSERT_FALSE(lines.isEmpty()) << "the roads log what they do";
    for (const QString& line : lines) {
        // Case is ignored because hexadecimal digits may be logged in capitals.
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret, Qt::CaseInsensitive)) << secret.toStdString() << " in: " << line.toStdString();
    }
}

} // namespace cloud_upload_manager_test
