#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include "loopback_http_server.h"
#include "net/backoff_strategy.h"
#include "net/http_reply.h"
#include "net/http_request_executor.h"
#include "net/http_request_signer.h"
#include "net/http_retry_strategy.h"

namespace http_request_layer_test {

using net_test::LoopbackHttpServer;
using net_test::ReceivedRequest;

// Appends "1" to the header x-sign: an attempt that kept an earlier signing's headers would
// send "11".
class AppendingSigner : public HttpRequestSigner
{
public:
    AppendingSigner(QNetworkRequest* request, bool fail, bool failAtOnce)
        : m_request(request), m_fail(fail), m_failAtOnce(failAtOnce)
    {
    }
    // Covers both moments a signing can end: inside this call, before anybody downstream may be
    // listening, or later from the event loop. A late failure has already written its header; an
    // immediate one has not.
    void sign() override
    {
        if (m_fail && m_failAtOnce) {
            emit signingFailed();
            return;
        }
        m_request->setRawHeader("x-sign", m_request->rawHeader("x-sign") + "1");
        // With this as the context object, the timer emits nothing if the signer is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            if (m_fail)
                emit signingFailed();
            else
                emit signingComplete();
        });
    }

private:
    QNetworkRequest* m_request;
    bool m_fail;
    bool m_failAtOnce;
};

struct AppendingSignerFactory : HttpRequestSignerFactory
{
    std::unique_ptr<HttpRequestSigner> create(HttpMethod method, QNetworkRequest* request) override
    {
        // One entry is added per signer created, so the length of the list tells how many signings
        // were started.
        methods.push_back(method);
        return std::make_unique<AppendingSigner>(request, fail, failAtOnce);
    }
    std::vector<HttpMethod> methods;
    bool fail = false;
    bool failAtOnce = false;
};

struct RetryServerErrors : HttpRetryStrategy
{
    bool shouldRetry(QNetworkReply* reply) override
    {
        ++asked;
        // A reply without an HTTP status yields 0 here, so a pure connection error is not retried.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 500;
    }
    int asked = 0;
};

struct FixedBackoff : BackoffStrategy
{
    // The limit counts retries after the first sending: 3 allows four requests in all.
    FixedBackoff(int maxAttempts, int milliseconds) : BackoffStrategy(maxAttempts), wait(milliseconds) {}
    std::chrono::milliseconds delay(int) override { return std::chrono::milliseconds(wait); }
    int wait;
};

// The outcome of one HttpReply, taken inside its finished slot.
struct Outcome
{
    bool finished = false;
    // Set when the request ended without a network reply. The error and status then keep their
    // defaults, NoError and 0, so a test has to look at this flag to tell that end from a success.
    bool nullReply = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    std::vector<std::pair<qlonglong, qlonglong>> uploads;
};

class HttpRequestLayer : public ::testing::Test
{
protected:
    // Keeps a proxy configured on the machine from getting between the manager and the loopback
    // server.
    void SetUp() override { manager.setProxy(QNetworkProxy::NoProxy); }

    // Each call replaces the previous executor together with its signer factory. Flags set through
    // signers therefore have to be set after this call and before the request starts, because
    // create() copies them into the signer.
    HttpRequestExecutor& executor(int maxAttempts, int delayMilliseconds = 0)
    {
        auto factory = std::make_unique<AppendingSignerFactory>();
        // The raw pointer is taken before the move; the executor owns the factory from then on,
        // and the pointer is good only as long as that executor lives.
        signers = factory.get();
        made = std::make_unique<HttpRequestExecutor>(&manager, std::move(factory), &retry,
                                                     std::make_unique<FixedBackoff>(maxAttempts, delayMilliseconds));
        return *made;
    }

    QNetworkRequest request(const char* path = "/thing") const
    {
        return QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path))));
    }

    // Must be called before the event loop gets a chance to finish the reply, since a finished
    // signal sent earlier would be missed. The reply schedules its own deletion, so callers must
    // not use it afterwards.
    Outcome follow(HttpReply* reply)
    {
        // Shared with the slots, so a reply that finishes after the wait has timed out still
        // writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        QObject::connect(reply, &HttpReply::uploadProgress, reply,
                         [outcome](qlonglong sent, qlonglong total) { outcome->uploads.emplace_back(sent, total); });
        QObject::connect(reply, &HttpReply::finished, reply, [outcome, reply](QNetworkReply* network) {
            outcome->finished = true;
            outcome->nullReply = network == nullptr;
            if (network) {
                outcome->error = network->error();
                outcome->status = network->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                outcome->body = network->readAll();
            }
            reply->deleteLater();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->finished; }, 30000));
        return *outcome;
    }

    LoopbackHttpServer server;
    QNetworkAccessManager manager;
    RetryServerErrors retry;
    AppendingSignerFactory* signers = nullptr;
    std::unique_ptr<HttpRequestExecutor> made;
};

TEST(ExponentialBackoff, DelaysLieBetweenHalfAndAllOfTheExponential)
{
    struct Row
    {
        int attempt;
        qint64 least;
        qint64 most;
    };
    // Base 50 ms, as the S3 requests use it.
    const Row rows[] = {{0, 25, 49}, {1, 50, 99}, {2, 100, 199}, {3, 200, 399}, {9, 12800, 25599}};
    ExponentialBackoffWithHalfJitter backoff(50, 10);
    EXPECT_EQ(backoff.maxAttempts(), 10);
    for (const Row& row : rows) {
        // The last argument is the random draw, from 0 up to but not including 1. For attempt 3
        // the exponential is 50 * 8 = 400: half of it is fixed, and the draw adds up to another
        // 200, giving 200 to 399.
        EXPECT_EQ(ExponentialBackoffWithHalfJitter::delayFor(50, row.attempt, 0.0), row.least) << row.attempt;
        EXPECT_EQ(ExponentialBackoffWithHalfJitter::delayFor(50, row.attempt, 0.9999999999), row.most) << row.attempt;
        for (int draw = 0; draw < 200; ++draw) {
            const qint64 delay = backoff.delay(row.attempt).count();
            ASSERT_GE(delay, row.least) << row.attempt;
            ASSERT_LE(delay, row.most) << row.attempt;
        }
    }
    // Eleven sendings of a request that keeps failing wait at least this long in all.
    qint64 least = 0;
    for (int attempt = 0; attempt < 10; ++attempt)
        least += ExponentialBackoffWithHalfJitter::delayFor(50, attempt, 0.0);
    // The lower bounds double from 25 to 12800, and their sum is 25 * 1023 = 25575 ms.
    EXPECT_EQ(least, 25575);
}

TEST(ExponentialBackoff, ExecutorWithoutStrategyWaitsFiftyToNinetyNineMillisecondsAndRetriesTenTimes)
{
    QNetworkAccessManager manager;
    RetryServerErrors retry;
    // A null strategy makes the executor supply its own. Its first delay is 50 to 99 ms, which is
    // the range of an exponential starting at 100, twice the base used in the table above.
    HttpRequestExecutor executor(&manager, std::make_unique<AppendingSignerFactory>(), &retry, nullptr);
    ASSERT_TRUE(executor.backoffStrategy());
    EXPECT_EQ(executor.backoffStrategy()->maxAttempts(), 10);
    for (int draw = 0; draw < 100; ++draw) {
        const qint64 delay = executor.backoffStrategy()->delay(0).count();
        ASSERT_GE(delay, 50);
        ASSERT_LE(delay, 99);
    }
}

TEST_F(HttpRequestLayer, RetriesEachAttemptSignedAfreshUntilTheLimit)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(503, "busy"); });
    const Outcome outcome = follow(executor(3).deleteResource(request()));
    ASSERT_EQ(server.count(), 4);
    for (int i = 0; i < server.count(); ++i) {
        EXPECT_EQ(server.at(i).method, "DELETE");
        EXPECT_EQ(server.at(i).headers.value("x-sign"), "1") << "attempt " << i << " kept an earlier signing";
    }
    // Four answers but three questions: once the limit is used up, the last failure is passed on
    // without asking the strategy.
    EXPECT_EQ(retry.asked, 3);
    EXPECT_EQ(outcome.error, QNetworkReply::ServiceUnavailableError);
    EXPECT_EQ(outcome.status, 503);
    EXPECT_EQ(signers->methods, std::vector<HttpMethod>(4, HttpMethod::Delete));
}

TEST_F(HttpRequestLayer, WithoutRetriesAllowedAFailureEndsAtOnce)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(503); });
    const Outcome outcome = follow(executor(0).post(request(), nullptr));
    EXPECT_EQ(server.count(), 1);
    EXPECT_EQ(retry.asked, 0);
    EXPECT_EQ(outcome.status, 503);
}

TEST_F(HttpRequestLayer, ARefusedRetryAndASuccessAfterRetriesEndTheRequest)
{
    // 404 is not retried by the strategy.
    server.setHandler([](ReceivedRequest& r) { r.respond(404); });
    Outcome outcome = follow(executor(5).deleteResource(request()));
    EXPECT_EQ(server.count(), 1);
    EXPECT_EQ(outcome.error, QNetworkReply::ContentNotFoundError);

    int seen = 0;
    // Answers 500, 500, 200, so the third sending succeeds with the limit of 5 not yet reached.
    // The executor from the first half is used again, which shows that one request's end leaves it
    // ready for another.
    server.setHandler([&seen](ReceivedRequest& r) { r.respond(++seen < 3 ? 500 : 200, "done"); });
    outcome = follow(made->deleteResource(request()));
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    EXPECT_EQ(outcome.body, "done");
}

TEST_F(HttpRequestLayer, APostWithoutBodySendsAnEmptyBody)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(200); });
    const Outcome outcome = follow(executor(0).post(request("/init?uploads"), nullptr));
    ASSERT_EQ(server.count(), 1);
    EXPECT_EQ(server.at(0).method, "POST");
    EXPECT_EQ(server.at(0).target, "/init?uploads");
    EXPECT_EQ(server.at(0).headers.value("content-length"), "0");
    EXPECT_TRUE(server.at(0).body.isEmpty());
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
}

TEST_F(HttpRequestLayer, ARetriedUploadSendsTheSameBytesAndCountsFromZeroAgain)
{
    QByteArray bytes(3 * 1024 * 1024, 'x');
    // The pattern repeats every 251 bytes, which divides no power of two, so a block lost, doubled
    // or shifted by a usual buffer size changes the comparison.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    QBuffer body(&bytes);
    body.open(QIODevice::ReadOnly);
    int seen = 0;
    server.setHandler([&seen](ReceivedRequest& r) { r.respond(++seen == 1 ? 500 : 200); });
    const Outcome outcome = follow(executor(2).put(request(), &body));
    ASSERT_EQ(server.count(), 2);
    EXPECT_EQ(server.at(0).body, bytes);
    EXPECT_EQ(server.at(1).body, bytes);
    EXPECT_EQ(outcome.error, QNetworkReply::NoError);
    // The progress reached the whole body, then started again below it.
    bool restarted = false;
    qlonglong highest = 0;
    for (const auto& [sent, total] : outcome.uploads) {
        if (highest == bytes.size() && sent < highest)
            restarted = true;
        highest = std::max(highest, sent);
    }
    EXPECT_TRUE(restarted);
    // The network layer closes an upload with a report of (0, 0); the one before is complete.
    ASSERT_GE(outcome.uploads.size(), 2u);
    EXPECT_EQ(outcome.uploads.back(), std::make_pair(0LL, 0LL));
    EXPECT_EQ(outcome.uploads[outcome.uploads.size() - 2], std::make_pair(qlonglong(bytes.size()), qlonglong(bytes.size())));
}

TEST_F(HttpRequestLayer, ACancelDuringTheBackOffStillSendsThatAttemptButRetriesNoMore)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(503); });
    // The 200 ms wait leaves room to cancel before the second sending. Without the cancel,
    // constant 503 answers would lead to six requests.
    HttpReply* reply = executor(5, 200).deleteResource(request());
    // The first answer is in and the back-off before the second attempt has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->attempt() >= 1; }, 30000));
    reply->cancel();
    const Outcome outcome = follow(reply);
    EXPECT_EQ(server.count(), 2);
    EXPECT_EQ(outcome.status, 503);
}

TEST_F(HttpRequestLayer, AFailedSigningEndsWithoutAReplyAndIsNotRetried)
{
    server.setHandler([](ReceivedRequest& r) { r.respond(200); });
    for (const bool atOnce : {false, true}) {
        // A fresh executor each round also means an empty methods list, so the count of one below
        // holds for both rounds.
        HttpRequestExecutor& made = executor(5);
        signers->fail = true;
        signers->failAtOnce = atOnce;
        // A signer that fails inside sign() is still heard by a receiver connected afterwards.
        const Outcome outcome = follow(made.put(request(), nullptr));
        EXPECT_TRUE(outcome.nullReply) << atOnce;
        EXPECT_EQ(signers->methods.size(), 1u) << atOnce;
    }
    EXPECT_EQ(server.count(), 0);
}

TEST(HttpMethodVerbs, EachMethodHasItsVerb)
{
    // The numbers fix the enumerator values as well as the verbs; values outside the known range,
    // on either side, give UNHANDLED.
    const std::pair<int, const char*> rows[] = {{0, "OPTIONS"}, {1, "GET"},  {2, "HEAD"},    {3, "POST"},
                                                {4, "PUT"},     {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"},
                                                {8, "UNHANDLED"}, {-1, "UNHANDLED"}};
    for (const auto& [value, verb] : rows)
        EXPECT_EQ(httpMethodVerb(HttpMethod(value)), verb) << value;
}

} // namespace http_request_layer_test
