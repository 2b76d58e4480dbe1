/*
 * Drives the S3 request executor against a loopback HTTP server and checks both what arrives there
 * and which signal ends each reply. A test installs a handler, starts an operation, waits in
 * outcome() while the event loop runs, then inspects the requests the server recorded. Free
 * functions for URLs, completion bodies, dates and error documents are tested directly, without a
 * server. The executor and its signer factory share a clock offset that is learned from a reply
 * and used when later requests are signed.
 */
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtTest/QTest>

#include "loopback_http_server.h"
#include "net/s3_replies.h"
#include "net/s3_request_executor.h"
#include "s3_test_support.h"

namespace s3_requests_test {

using namespace KorvelS3;
using korvel::test::LoopbackNetworkAccessManager;
using korvel::test::TestSigV4SignerFactory;
using net_test::LoopbackHttpServer;
using net_test::ReceivedRequest;

// The plus, slash and equals sign are there to show query encoding: the id must travel as
// U%2B1%2Fx%3Dy but come back from the parsed reply unchanged.
const QString uploadId = QStringLiteral("U+1/x=y");
const ObjectLocation location{QStringLiteral("eu-west-2"), QStringLiteral("files"), QStringLiteral("a/b c.txt")};

const QByteArray initiated = "<InitiateMultipartUploadResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                             "<Bucket>files</Bucket><Key>a/b c.txt</Key><UploadId>U+1/x=y</UploadId>"
                             "</InitiateMultipartUploadResult>";

QByteArray errorBody(const char* code)
{
    return QByteArray("<Error><Code>") + code + "</Code><Message>m</Message></Error>";
}

// Member order matters: the manager is built from server.port(), so the server must be declared
// first. The executor is declared last and is therefore destroyed before the manager it points to.
class S3Requests : public ::testing::Test
{
protected:
    S3Requests() : manager(server.port())
    {
        auto factory = std::make_unique<TestSigV4SignerFactory>();
        // The raw pointer is taken before the factory is moved into the executor, which then owns
        // it. Tests use it to set failures and read counters, and it is valid only while the
        // executor lives.
        signers = factory.get();
        executor = std::make_unique<RequestExecutor>(std::move(factory), &manager);
        executor->setHostSuffix(QString::fromLatin1(korvel::test::testHostSuffix));
    }

    // Waits for the reply's end: true for finished(), false for error().
    template <class Reply>
    bool outcome(Reply* reply)
    {
        // -1 means that neither signal has come yet. The connections are made after the operation
        // has returned, so a reply must signal later from the event loop; an immediate emission
        // would be missed and end in the timeout. A timeout records a failure and also returns
        // false.
        int result = -1;
        QObject::connect(reply, &Reply::finished, [&result] { result = 1; });
        QObject::connect(reply, &Reply::error, [&result] { result = 0; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 60000));
        return result == 1;
    }

    LoopbackHttpServer server;
    LoopbackNetworkAccessManager manager;
    TestSigV4SignerFactory* signers = nullptr;
    std::unique_ptr<RequestExecutor> executor;
};

TEST(S3ObjectUrl, NamesTheBucketRegionAndPercentEncodedKey)
{
    const QUrl url = objectUrl(location, QStringLiteral(".objects.example.test"));
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("files.s3-eu-west-2.objects.example.test"));
    EXPECT_EQ(url.port(), -1);
    EXPECT_EQ(url.toEncoded(), "https://files.s3-eu-west-2.objects.example.test/a/b%20c.txt");
    // The name is given as UTF-8 bytes, so é becomes %C3%A9. The plus must become %2B, because a
    // bare plus can be read as a space, while the slash in the first URL stays a path separator.
    const QUrl other = objectUrl({QStringLiteral("eu-west-2"), QStringLiteral("b"), QString::fromUtf8("caf\xc3\xa9+1.zip")},
                                 QStringLiteral(".s"));
    EXPECT_EQ(other.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), "/caf%C3%A9%2B1.zip");
}

TEST(S3CompletionBody, ListsThePartsInAscendingOrderAsCompactXml)
{
    // The parts are inserted as 3, 1, 2, and the map's key order yields 1, 2, 3. In the ETag text
    // &, < and > are escaped, but the quotes that belong to the ETag stay as they are.
    std::map<qint64, QString> parts;
    parts[3] = QStringLiteral("\"c\"");
    parts[1] = QStringLiteral("\"a&<b>\"");
    parts[2] = QStringLiteral("\"b\"");
    EXPECT_EQ(completeMultipartUploadBody(parts),
              "<CompleteMultipartUpload>"
              "<Part><PartNumber>1</PartNumber><ETag>\"a&amp;&lt;b&gt;\"</ETag></Part>"
              "<Part><PartNumber>2</PartNumber><ETag>\"b\"</ETag></Part>"
              "<Part><PartNumber>3</PartNumber><ETag>\"c\"</ETag></Part>"
              "</CompleteMultipartUpload>");
}

TEST(S3HttpDate, ReadsTheFormsOfTheDateHeader)
{
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);
    // An offset is subtracted to reach UTC: 09:49:37 at +0100 is 08:49:37.
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 09:49:37 +0100"), expected);
    EXPECT_FALSE(parseHttpDate("yesterday").isValid());
    EXPECT_FALSE(parseHttpDate("").isValid());
}

TEST(S3ErrorDocument, ReadsTheFourFieldsUntilAnotherChild)
{
    struct Row
    {
        const char* what;
        QByteArray body;
        const char* code;
        const char* message;
        const char* resource;
        const char* requestId;
    };
    // Reading ends at the first child that is not one of the four fields: after HostId the Message
    // is ignored, but the Code already read is kept. A root other than Error, or text that is not
    // XML, leaves all four fields empty.
    const Row rows[] = {
        {"all four", "<Error><Code>SlowDown</Code><Message>Please</Message><Resource>/k</Resource>"
                     "<RequestId>R1</RequestId></Error>", "SlowDown", "Please", "/k", "R1"},
        {"with declaration", "<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code></Error>", "AccessDenied", "", "",
         ""},
        {"stops at another child", "<Error><Code>C</Code><HostId>h</HostId><Message>M</Message></Error>", "C", "", "", ""},
        {"another root", "<Result><Code>C</Code></Result>", "", "", "", ""},
        {"no XML", "busy", "", "", "", ""},
        {"empty", "", "", "", "", ""},
    };
    for (const Row& row : rows) {
        const S3Error error = parseError(row.body);
        EXPECT_EQ(error.code, row.code) << row.what;
        EXPECT_EQ(error.message, row.message) << row.what;
        EXPECT_EQ(error.resource, row.resource) << row.what;
        EXPECT_EQ(error.requestId, row.requestId) << row.what;
    }
}

TEST_F(S3Requests, EachOperationSendsItsMethodQueryAndBody)
{
    server.setHandler([](ReceivedRequest& r) {
        // The test is for the end of the target, since the complete and abort requests carry
        // "?uploadId=" and must fall through to the plain 200.
        if (r.target.endsWith("?uploads"))
            r.respond(200, initiated);
        else if (r.target.contains("partNumber"))
            r.respond(200, {}, {{"ETag", "\"e7\""}});
        else
            r.respond(200);
    });
    QBuffer body;
    body.setData("abc");
    body.open(QIODevice::ReadOnly);
    EXPECT_TRUE(outcome(executor->putObject(location, &body)));
    auto* initiate = executor->initiateMultipartUpload(location);
    EXPECT_TRUE(outcome(initiate));
    EXPECT_EQ(initiate->uploadId(), uploadId);
    // The same buffer was already sent by putObject, yet the third row expects "abc" again, so an
    // upload must not depend on the device still being unread.
    auto* part = executor->uploadPart(location, uploadId, 7, &body);
    EXPECT_TRUE(outcome(part));
    EXPECT_EQ(part->eTag(), QStringLiteral("\"e7\""));
    EXPECT_EQ(part->partNumber(), 7);
    EXPECT_TRUE(outcome(executor->completeMultipartUpload(location, uploadId, {{1, QStringLiteral("\"e1\"")}})));
    EXPECT_TRUE(outcome(executor->abortMultipartUpload(location, uploadId)));

    struct Row
    {
        const char* method;
        const char* target;
        QByteArray body;
        QByteArray contentType;
    };
    const Row rows[] = {
        {"PUT", "/a/b%20c.txt", "abc", ""},
        {"POST", "/a/b%20c.txt?uploads", "", ""},
        {"PUT", "/a/b%20c.txt?partNumber=7&uploadId=U%2B1%2Fx%3Dy", "abc", ""},
        {"POST", "/a/b%20c.txt?uploadId=U%2B1%2Fx%3Dy",
         "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>\"e1\"</ETag></Part></CompleteMultipartUpload>",
         "text/xml"},
        {"DELETE", "/a/b%20c.txt?uploadId=U%2B1%2Fx%3Dy", "", ""},
    };
    // A fatal check, because the loop indexes the recorded requests and must not run past them.
    ASSERT_EQ(server.count(), 5);
    for (int i = 0; i < 5; ++i) {
        const ReceivedRequest& got = server.at(i);
        EXPECT_EQ(got.method, rows[i].method) << i;
        EXPECT_EQ(got.target, rows[i].target) << i;
        EXPECT_EQ(got.body, rows[i].body) << i;
        if (!rows[i].contentType.isEmpty()) {
            EXPECT_EQ(got.headers.value("content-type"), rows[i].contentType) << i;
        }
        // The Host header keeps the bucket's virtual host name although the connection goes to the
        // loopback server. UNSIGNED-PAYLOAD means that the signature does not cover a hash of the
        // body.
        EXPECT_EQ(got.headers.value("host"), "files.s3-eu-west-2.objects.example.test") << i;
        EXPECT_EQ(got.headers.value("x-amz-content-sha256"), "UNSIGNED-PAYLOAD") << i;
        EXPECT_TRUE(got.headers.value("authorization").startsWith("AWS4-HMAC-SHA256 Credential=")) << i;
    }
}

TEST_F(S3Requests, TheRetryRuleSendsAgainOnlyWhatTheStoreAsksFor)
{
    struct Row
    {
        const char* what;
        int status;
        QByteArray body;
        int sendings;
        bool succeeds;
    };
    // The decision rests on the exact error code and not on the status: three rows answer 503
    // without being "SlowDown" in that spelling, and only the one with a code the rule knows,
    // ServiceUnavailable, is sent again.
    const Row rows[] = {
        {"SlowDown", 503, errorBody("SlowDown"), 2, true},
        {"ServiceUnavailable", 503, errorBody("ServiceUnavailable"), 2, true},
        {"a code the rule does not name", 403, errorBody("AccessDenied"), 1, false},
        {"codes compare with their case", 503, errorBody("slowdown"), 1, false},
        {"no XML body", 503, "busy", 1, false},
    };
    for (const Row& row : rows) {
        const int before = server.count();
        server.setHandler([&row, before, this](ReceivedRequest& r) {
            // The count already includes the request being handled, so a difference of 1 marks the
            // first sending of this row. Only that one gets the error, and a second sending
            // succeeds.
            if (server.count() - before == 1)
                r.respond(row.status, row.body);
            else
                r.respond(200);
        });
        EXPECT_EQ(outcome(executor->abortMultipartUpload(location, uploadId)), row.succeeds) << row.what;
        EXPECT_EQ(server.count() - before, row.sendings) << row.what;
    }
}

TEST_F(S3Requests, ASkewedClockIsCorrectedFromTheServerDateForEveryLaterRequest)
{
    // The C locale keeps day and month names English whatever the machine's settings, and the
    // conversion to UTC makes the literal GMT true.
    const auto httpDate = [](const QDateTime& t) {
        return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
    };
    server.setHandler([&](ReceivedRequest& r) {
        if (server.count() == 1)
            r.respond(403, errorBody("RequestTimeTooSkewed"),
                      {{"Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(600))}});
        else
            r.respond(200);
    });
    EXPECT_TRUE(outcome(executor->abortMultipartUpload(location, uploadId)));
    // The Date header has whole seconds and time passes in transit, hence the tolerance of two
    // seconds.
    EXPECT_NEAR(double(executor->timeOffset()), 600.0, 2.0);
    EXPECT_EQ(signers->timeOffset(), executor->timeOffset());
    EXPECT_TRUE(outcome(executor->abortMultipartUpload(location, uploadId)));
    // The first abort is sent twice, once refused and once corrected. The second abort needs one
    // sending because the offset is kept, which makes three.
    ASSERT_EQ(server.count(), 3);
    // Request 0 was signed before the offset was known, so the check starts with the resent one.
    for (int i = 1; i < 3; ++i) {
        const QDateTime signedAt = QDateTime::fromString(QString::fromLatin1(server.at(i).headers.value("x-amz-date")),
                                                         QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // The quoted Z in the format is plain text to the parser, so the parsed value counts as
        // local time. Rebuilding it from its date and time as UTC keeps the digits and gives them
        // their real meaning.
        const QDateTime asUtc(signedAt.date(), signedAt.time(), Qt::UTC);
        EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(asUtc)), 600.0, 5.0) << i;
    }

    // A server that claims days of difference is not believed.
    const qint64 kept = executor->timeOffset();
    const int before = server.count();
    server.setHandler([&](ReceivedRequest& r) {
        r.respond(403, errorBody("RequestTimeTooSkewed"), {{"Date", httpDate(QDateTime::currentDateTimeUtc().addDays(3))}});
    });
    EXPECT_FALSE(outcome(executor->abortMultipartUpload(location, uploadId)));
    // Three days is 259200 seconds. Such a reply causes neither a resend nor a change of the
    // offset learned before.
    EXPECT_EQ(server.count() - before, 1);
    EXPECT_EQ(executor->timeOffset(), kept);
}

TEST_F(S3Requests, AnswersWithoutWhatTheUploadNeedsAreErrors)
{
    QBuffer body;
    body.setData("abc");
    body.open(QIODevice::ReadOnly);
    // All three replies have status 200, so success must also depend on the content: an upload id,
    // an ETag header, and a completion body that is not an error document.
    server.setHandler([](ReceivedRequest& r) {
        if (r.target.endsWith("?uploads"))
            r.respond(200, "<InitiateMultipartUploadResult><Bucket>b</Bucket></InitiateMultipartUploadResult>");
        else if (r.method == "POST")
            r.respond(200, errorBody("InternalError"));
        else
            r.respond(200);
    });
    EXPECT_FALSE(outcome(executor->initiateMultipartUpload(location))) << "no upload id";
    EXPECT_FALSE(outcome(executor->uploadPart(location, uploadId, 1, &body))) << "no ETag";
    EXPECT_FALSE(outcome(executor->completeMultipartUpload(location, uploadId, {{1, QStringLiteral("\"e\"")}})))
        << "200 with an error document";
    // One request per operation: InternalError inside a 200 reply is reported and not sent again.
    EXPECT_EQ(server.count(), 3);
}

TEST_F(S3Requests, ASigningFailureEndsInErrorWithoutSending)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(200); });
    signers->failSigning = true;
    EXPECT_FALSE(outcome(executor->abortMultipartUpload(location, uploadId)));
    // Reset so that the second abort fails through makeNone alone. Both attempts reach the
    // factory, as the created count of 2 shows, but neither reaches the server.
    signers->failSigning = false;
    signers->makeNone = true;
    EXPECT_FALSE(outcome(executor->abortMultipartUpload(location, uploadId)));
    EXPECT_EQ(server.count(), 0);
    EXPECT_EQ(signers->created, 2);
}

} // namespace s3_requests_test
