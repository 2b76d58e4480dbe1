#pragma once

// What the tests and the benchmark of the S3 uploads share: a signer that signs with a fixed
// test key (the code under test never holds a secret), a network access manager that sends
// every request to a loopback port, the fake object store that checks each signature with
// an independent SigV4 implementation, and a wait on the event loop that lets uploads run at
// full speed.

#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>

#include "event_wait.h"
#include "net/sigv4_signer.h"

namespace korvel::test {

// The example credentials of the SigV4 documentation: a test key, never a real one.
inline constexpr char testAccessKeyId[] = "AKIAIOSFODNN7EXAMPLE";
inline constexpr char testSecretKey[] = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
inline constexpr char testHostSuffix[] = ".objects.example.test";

// The SigV4 signature of a string to sign with the test key.
inline QByteArray testSignature(const QByteArray& dateStamp, const QByteArray& region, const QByteArray& service,
                                const QByteArray& stringToSign)
{
    const auto hmac = [](const QByteArray& key, const QByteArray& text) {
        return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256);
    };
    QByteArray key = hmac(QByteArray("AWS4") + testSecretKey, dateStamp);
    key = hmac(key, region);
    key = hmac(key, service);
    key = hmac(key, "aws4_request");
    return hmac(key, stringToSign).toHex();
}

// Signs with the test key, answering from the event loop as a remote signer would.
class TestSigV4Signer : public KorvelAws::SigV4Signer
{
public:
    TestSigV4Signer(HttpMethod method, QNetworkRequest* request, const QByteArray& region, const QByteArray& service,
                    qint64 timeOffset, bool fail = false)
        : SigV4Signer(method, request, QString::fromUtf8(region), QString::fromUtf8(service), timeOffset),
          m_region(region),
          m_service(service),
          m_fail(fail)
    {
    }

protected:
    void obtainSignature(const QByteArray&, const QByteArray& stringToSign) override
    {
        const QByteArray signature = testSignature(dateStamp(), m_region, m_service, stringToSign);
        QTimer::singleShot(0, this, [this, signature] {
            if (m_fail)
                emit signingFailed();
            else
                finishSigning(testAccessKeyId, signature);
        });
    }

private:
    QByteArray m_region;
    QByteArray m_service;
    bool m_fail;
};

class TestSigV4SignerFactory : public KorvelAws::SigV4SignerFactory
{
public:
    std::unique_ptr<KorvelAws::SigV4Signer> create(HttpMethod method, QNetworkRequest* request,
                                                   const QByteArray& region, const QByteArray& service) override
    {
        ++created;
        if (makeNone)
            return nullptr;
        return std::make_unique<TestSigV4Signer>(method, request, region, service, timeOffset(), failSigning);
    }

    int created = 0;
    bool failSigning = false;
    bool makeNone = false;
};

// Sends every request over plain HTTP to 127.0.0.1:port, keeping the signed Host header, so
// that the object store's real host names reach a loopback fake.
class LoopbackNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit LoopbackNetworkAccessManager(quint16 port) : m_port(port) { setProxy(QNetworkProxy::NoProxy); }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override
    {
        QNetworkRequest redirected(request);
        QUrl url = request.url();
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        redirected.setUrl(url);
        return QNetworkAccessManager::createRequest(op, redirected, outgoingData);
    }

private:
    quint16 m_port;
};

// Debian's interpreter with its botocore, or an explanation of what is missing.
inline std::optional<QString> pythonWithBotocore(QString* problem)
{
    for (const QString& interpreter : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(interpreter, {QStringLiteral("-c"), QStringLiteral("import botocore")});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return interpreter;
    }
    *problem = QStringLiteral("python3 with botocore was not found: install the Debian package python3-botocore "
                              "(scripts/install_deps.sh)");
    return std::nullopt;
}

// The fake object store (fake_s3_server.py) on a loopback port of its own choosing. Every
// request's signature is checked with botocore; faults are asked for on the command line.
// Each request and each stored object is reported as one JSON line.
class FakeS3Server
{
public:
    FakeS3Server(const QString& script, const QStringList& arguments)
    {
        const std::optional<QString> python = pythonWithBotocore(&m_problem);
        if (!python)
            return;
        QStringList all = {script, QStringLiteral("--access-key"), QString::fromLatin1(testAccessKeyId),
                           QStringLiteral("--secret-key"), QString::fromLatin1(testSecretKey),
                           QStringLiteral("--host-suffix"), QString::fromLatin1(testHostSuffix)};
        all += arguments;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(*python, all);
        QElapsedTimer timer;
        timer.start();
        while (m_port == 0 && timer.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            readLines();
        }
        if (m_port == 0)
            m_problem = QStringLiteral("the fake S3 server did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
    }

    ~FakeS3Server()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    bool isRunning() const { return m_port != 0; }
    const QString& problem() const { return m_problem; }
    quint16 port() const { return m_port; }

    // Every line reported so far (read from the process without waiting).
    const QList<QJsonObject>& events()
    {
        readLines();
        return m_events;
    }
    QList<QJsonObject> eventsNamed(const QString& name)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& event : events()) {
            if (event.value(QStringLiteral("event")).toString() == name)
                found.append(event);
        }
        return found;
    }
    QString errorOutput() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // Reads every event of the requests answered so far: the store reports a request's
    // events before it answers, so they come before the marker asked for after them.
    bool readEverythingAnswered(int timeoutMs = 60000)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), m_port);
        if (!socket.waitForConnected(timeoutMs))
            return false;
        const qsizetype markers = eventsNamed(QStringLiteral("marker")).size();
        socket.write("GET /.marker HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
        if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
            return false;
        QElapsedTimer timer;
        timer.start();
        while (eventsNamed(QStringLiteral("marker")).size() == markers && timer.elapsed() < timeoutMs
               && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        return eventsNamed(QStringLiteral("marker")).size() > markers;
    }

private:
    void readLines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value(QStringLiteral("event")).toString() == QLatin1String("listening"))
                m_port = quint16(event.value(QStringLiteral("port")).toInt());
            else
                m_events.append(event);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
    quint16 m_port = 0;
    QString m_problem;
};

} // namespace korvel::test
