#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QTest>

#include "net/s3_request_executor.h"
#include "net/sigv4_signer.h"
#include "s3_test_support.h"
#include "source_paths.h"

namespace sigv4_signer_test {

using korvel::test::TestSigV4Signer;
using KorvelAws::uriEncode;

const QDateTime fixedTime(QDate(2013, 5, 24), QTime(0, 0, 0), Qt::UTC);

// Signs the request with the test key at the given UTC time, reached through the clock offset
// of the constructor; signs again when the clock ticked between offset and signing.
std::unique_ptr<TestSigV4Signer> signAt(HttpMethod method, QNetworkRequest& request, const QDateTime& at)
{
    const QByteArray wanted = at.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    for (int tries = 0; tries < 5; ++tries) {
        // From the whole second, so that the signer's clock lands on it and not on the one before.
        QDateTime now = QDateTime::currentDateTimeUtc();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        const qint64 offset = now.secsTo(at);
        QNetworkRequest attempt = request;
        auto signer = std::make_unique<TestSigV4Signer>(method, &attempt, "eu-west-2", "s3", offset);
        bool complete = false;
        QObject::connect(signer.get(), &KorvelAws::SigV4Signer::signingComplete, [&complete] { complete = true; });
        signer->sign();
        if (signer->amzDate() != wanted)
            continue;
        EXPECT_TRUE(QTest::qWaitFor([&] { return complete; }, 30000));
        request = attempt;
        return std::make_unique<TestSigV4Signer>(method, &request, "eu-west-2", "s3", offset);
    }
    ADD_FAILURE() << "could not sign at " << wanted.constData();
    return nullptr;
}

TEST(SigV4UriEncode, KeepsUnreservedBytesAndEncodesEveryOtherByte)
{
    struct Row
    {
        const char* text;
        bool encodeSlash;
        const char* encoded;
    };
    const Row rows[] = {
        {"AZaz09-._~", false, "AZaz09-._~"},
        {"reports/a b.zip", false, "reports/a%20b.zip"},
        {"reports/a b.zip", true, "reports%2Fa%20b.zip"},
        {"a+b=c&d", true, "a%2Bb%3Dc%26d"},
        {"caf\xc3\xa9 \xe2\x82\xac", true, "caf%C3%A9%20%E2%82%AC"},
        {"!*'()", false, "%21%2A%27%28%29"},
        {"", true, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(uriEncode(QString::fromUtf8(row.text), row.encodeSlash), row.encoded) << row.text;
}

TEST(SigV4Timestamps, AreZeroPaddedAndShareOneInstant)
{
    struct Row
    {
        QDateTime utc;
        const char* dateStamp;
        const char* amzDate;
    };
    const Row rows[] = {
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC), "20240102", "20240102T030405Z"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC), "20231231", "20231231T235959Z"},
        {QDateTime(QDate(987, 6, 7), QTime(8, 9, 0), Qt::UTC), "09870607", "09870607T080900Z"},
    };
    QNetworkRequest request(QUrl(QStringLiteral("https://h/")));
    TestSigV4Signer signer(HttpMethod::Get, &request, "eu-west-2", "s3", 0);
    for (const Row& row : rows) {
        signer.updateTimestamps(row.utc);
        EXPECT_EQ(signer.dateStamp(), row.dateStamp);
        EXPECT_EQ(signer.amzDate(), row.amzDate);
    }
}

TEST(SigV4Timestamps, TheOffsetMovesTheClockAcrossMidnight)
{
    // Reach 23:57:30 of today through one offset, then 300 s more: tomorrow, 00:02:30.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime beforeMidnight(now.date(), QTime(23, 57, 30), Qt::UTC);
    QNetworkRequest request(QUrl(QStringLiteral("https://files.s3-eu-west-2.example.test/a")));
    auto signer = signAt(HttpMethod::Put, request, beforeMidnight.addSecs(300));
    ASSERT_TRUE(signer);
    const QByteArray tomorrow = now.date().addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    EXPECT_EQ(request.rawHeader("x-amz-date"), tomorrow + "T000230Z");
    // The offset itself is what was asked: about five minutes more than the first.
    EXPECT_NEAR(double(signer->timeOffset() - now.secsTo(beforeMidnight)), 300.0, 2.0);
}

TEST(SigV4CanonicalRequest, MatchesTheHandWrittenTextOfASinglePut)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://files.s3-eu-west-2.example.test/reports/a%20b.zip")));
    auto signer = signAt(HttpMethod::Put, request, fixedTime);
    ASSERT_TRUE(signer);
    signer->updateTimestamps(fixedTime);
    EXPECT_EQ(signer->canonicalRequest(), "PUT\n"
                                          "/reports/a%20b.zip\n"
                                          "\n"
                                          "host:files.s3-eu-west-2.example.test\n"
                                          "x-amz-content-sha256:UNSIGNED-PAYLOAD\n"
                                          "x-amz-date:20130524T000000Z\n"
                                          "\n"
                                          "host;x-amz-content-sha256;x-amz-date\n"
                                          "UNSIGNED-PAYLOAD");
    EXPECT_EQ(signer->credentialScope(), "20130524/eu-west-2/s3/aws4_request");
    const QByteArray authorization = request.rawHeader("Authorization");
    EXPECT_TRUE(authorization.startsWith("AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/eu-west-2/s3/"
                                         "aws4_request,SignedHeaders=host;x-amz-content-sha256;x-amz-date,Signature="))
        << authorization.constData();
}

TEST(SigV4CanonicalRequest, SignsContentTypeHostAndAmzHeadersSortedByLowerCaseName)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://b.s3-eu-west-2.example.test/k?uploadId=U&partNumber=7")));
    request.setRawHeader("X-Amz-Meta-Note", "n");
    request.setRawHeader("User-Agent", "not signed");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    TestSigV4Signer signer(HttpMethod::Post, &request, "eu-west-2", "s3", 0);
    signer.sign();
    EXPECT_EQ(signer.signedHeaders(), "content-type;host;x-amz-content-sha256;x-amz-date;x-amz-meta-note");
    EXPECT_EQ(signer.canonicalQueryString(), "partNumber=7&uploadId=U");

    QNetworkRequest plain(QUrl(QStringLiteral("https://b.s3-eu-west-2.example.test/k?uploads")));
    TestSigV4Signer plainSigner(HttpMethod::Post, &plain, "eu-west-2", "s3", 0);
    plainSigner.sign();
    EXPECT_EQ(plainSigner.signedHeaderNames().size(), 3);
    EXPECT_EQ(plainSigner.canonicalQueryString(), "uploads=");
}

// Every request form the uploads send, signed at a fixed time, against botocore's SigV4.
TEST(SigV4Reference, EveryUploadRequestFormMatchesBotocore)
{
    QString problem;
    const std::optional<QString> python = korvel::test::pythonWithBotocore(&problem);
    ASSERT_TRUE(python) << problem.toStdString();

    struct Form
    {
        const char* what;
        HttpMethod method;
        const char* key;
        KorvelS3::RequestExecutor::QueryItems query;
        bool contentType;
    };
    const QString uploadId = QStringLiteral("up+1/x=y~");
    const std::vector<Form> forms = {
        {"single put", HttpMethod::Put, "project.vnproj", {}, false},
        {"initiate", HttpMethod::Post, "project.vnproj", {{QStringLiteral("uploads"), std::nullopt}}, false},
        {"part", HttpMethod::Put, "project.vnproj",
         {{QStringLiteral("partNumber"), QStringLiteral("7")}, {QStringLiteral("uploadId"), uploadId}}, false},
        {"completion", HttpMethod::Post, "project.vnproj", {{QStringLiteral("uploadId"), uploadId}}, true},
        {"abort", HttpMethod::Delete, "project.vnproj", {{QStringLiteral("uploadId"), uploadId}}, false},
        {"blanks and slashes", HttpMethod::Put, "site 1/reports/a b.zip", {}, false},
        {"non-ASCII", HttpMethod::Put, "caf\xc3\xa9/\xe2\x82\xac \xe6\x97\xa5.vnproj",
         {{QStringLiteral("partNumber"), QStringLiteral("1")}, {QStringLiteral("uploadId"), uploadId}}, false},
    };

    KorvelS3::RequestExecutor urls(std::make_unique<korvel::test::TestSigV4SignerFactory>(), nullptr);
    urls.setHostSuffix(QString::fromLatin1(korvel::test::testHostSuffix));
    QByteArray input;
    std::vector<QNetworkRequest> signedRequests;
    std::vector<std::pair<QByteArray, QByteArray>> ours; // canonical request, string to sign
    for (const Form& form : forms) {
        const KorvelS3::ObjectLocation location{QStringLiteral("eu-west-2"), QStringLiteral("files"),
                                                QString::fromUtf8(form.key)};
        QNetworkRequest request(urls.url(location, form.query));
        if (form.contentType)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
        auto signer = signAt(form.method, request, fixedTime);
        ASSERT_TRUE(signer) << form.what;
        signer->updateTimestamps(fixedTime);
        ours.emplace_back(signer->canonicalRequest(), signer->stringToSign());
        QJsonObject headers;
        QJsonArray names;
        for (const QByteArray& name : signer->signedHeaderNames()) {
            headers.insert(QString::fromLatin1(name), QString::fromUtf8(request.rawHeader(name)));
            names.append(QString::fromLatin1(name));
        }
        const QJsonObject line{
            {QStringLiteral("method"), QString::fromLatin1(httpMethodVerb(form.method))},
            {QStringLiteral("path"),
             QString::fromLatin1(request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority))},
            {QStringLiteral("headers"), headers},
            {QStringLiteral("signedHeaders"), names},
        };
        input += QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        signedRequests.push_back(request);
    }

    QProcess reference;
    reference.start(*python, {korvel::test::sourceFolder(__FILE__) + QStringLiteral("/data/fake_s3_server.py"),
                              QStringLiteral("--reference"), QStringLiteral("--access-key"),
                              QString::fromLatin1(korvel::test::testAccessKeyId), QStringLiteral("--secret-key"),
                              QString::fromLatin1(korvel::test::testSecretKey), QStringLiteral("--host-suffix"),
                              QString::fromLatin1(korvel::test::testHostSuffix)});
    reference.write(input);
    reference.closeWriteChannel();
    ASSERT_TRUE(reference.waitForFinished(60000));
    ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
    const QList<QByteArray> lines = reference.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(forms.size()));
    for (size_t i = 0; i < forms.size(); ++i) {
        const QJsonObject expected = QJsonDocument::fromJson(lines[qsizetype(i)]).object();
        EXPECT_EQ(ours[i].first, expected.value(QStringLiteral("canonicalRequest")).toString().toUtf8()) << forms[i].what;
        EXPECT_EQ(ours[i].second, expected.value(QStringLiteral("stringToSign")).toString().toUtf8()) << forms[i].what;
        EXPECT_EQ(signedRequests[i].rawHeader("Authorization"),
                  expected.value(QStringLiteral("authorization")).toString().toUtf8())
            << forms[i].what;
    }
}

} // namespace sigv4_signer_test
