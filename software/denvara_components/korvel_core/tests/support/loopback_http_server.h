#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace net_test {

// One request as it arrived, with a way to answer it now or later.
struct ReceivedRequest
{
    QByteArray method;
    QByteArray target; // raw path and query
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QPointer<QTcpSocket> socket;
    bool answered = false;

    void respond(int status, const QByteArray& body = {}, const QList<std::pair<QByteArray, QByteArray>>& headers = {})
    {
        if (answered || !socket)
            return;
        answered = true;
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n";
        for (const auto& [name, value] : headers)
            text += name + ": " + value + "\r\n";
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(text);
    }
};

// A small HTTP/1.1 server on 127.0.0.1 for the tests of the request layers: it keeps every
// request, and the handler answers it at once or leaves it for the test to answer. Given a
// TLS configuration (certificate and key), it speaks https.
class LoopbackHttpServer : public QObject
{
public:
    using Handler = std::function<void(ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler = {}) : LoopbackHttpServer(std::make_unique<QTcpServer>(), std::move(handler)) {}

    LoopbackHttpServer(const QSslConfiguration& tls, Handler handler = {})
        : LoopbackHttpServer(sslServer(tls), std::move(handler))
    {
    }

    quint16 port() const { return m_server->serverPort(); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    std::vector<std::unique_ptr<ReceivedRequest>>& requests() { return m_requests; }
    int count() const { return int(m_requests.size()); }
    ReceivedRequest& at(int index) { return *m_requests[size_t(index)]; }
    // Requests not answered yet.
    std::vector<ReceivedRequest*> pending()
    {
        std::vector<ReceivedRequest*> found;
        for (auto& request : m_requests) {
            if (!request->answered)
                found.push_back(request.get());
        }
        return found;
    }

private:
    LoopbackHttpServer(std::unique_ptr<QTcpServer> server, Handler handler)
        : m_server(std::move(server)), m_handler(std::move(handler))
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        // A TLS server offers a connection once its handshake is done.
        connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                if (socket->bytesAvailable() > 0)
                    read(socket);
            }
        });
    }

    static std::unique_ptr<QTcpServer> sslServer(const QSslConfiguration& tls)
    {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        return server;
    }

    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A large body comes in many pieces: wait for all of it before looking again.
        if (buffer.size() < m_needed.value(socket, 0))
            return;
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            auto request = std::make_unique<ReceivedRequest>();
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request->method = requestLine.value(0);
            request->target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request->headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request->headers.value("content-length", "0").toLongLong();
            if (buffer.size() < headerEnd + 4 + length) {
                m_needed[socket] = headerEnd + 4 + length;
                return;
            }
            m_needed.remove(socket);
            request->body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            request->socket = socket;
            m_requests.push_back(std::move(request));
            if (m_handler)
                m_handler(*m_requests.back());
        }
    }

    std::unique_ptr<QTcpServer> m_server;
    Handler m_handler;
    std::vector<std::unique_ptr<ReceivedRequest>> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QMap<QTcpSocket*, qsizetype> m_needed;
};

} // namespace net_test
