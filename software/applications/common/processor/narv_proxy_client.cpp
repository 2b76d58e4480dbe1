/*
 * Keeps one socket to a processor proxy, cuts the incoming byte stream into messages and turns
 * them into signals. Received bytes gather in receiveBuffer, onReadyRead takes whole lines out of
 * it, and onMessage picks the signal by message id. Outgoing requests all pass through send. A
 * non-null proxyAddress means that a connection is wanted, and this decides whether a socket that
 * becomes unconnected is reported as lost. Deliberate teardown therefore calls forget before it
 * aborts or closes the socket.
 */
#include "processor/narv_proxy_client.h"

#include <QtCore/QSettings>

#include "os/log_dispatch.h"
#include "processor/narv_proxy_message.h"
#include "processor/proxy_message_framing.h"

namespace {
const QByteArray Terminator(ProxyMessageFraming::proxyMessageTerminator,
                            qsizetype(ProxyMessageFraming::proxyMessageTerminatorLength));
}

NarvProxyClient::NarvProxyClient(QObject* parent)
    : QObject(parent)
{
    registerNarvMetaTypes();
    receiveBuffer.reserve(2048);
    connect(&socket, &QTcpSocket::connected, this, &NarvProxyClient::onConnected);
    connect(&socket, &QTcpSocket::disconnected, this, &NarvProxyClient::onDisconnected);
    connect(&socket, &QTcpSocket::stateChanged, this, &NarvProxyClient::onSocketStateChanged);
    connect(&socket, &QTcpSocket::readyRead, this, &NarvProxyClient::onReadyRead);
    connect(&socket, &QTcpSocket::errorOccurred, this, &NarvProxyClient::onErrorOccurred);
}

NarvProxyClient::~NarvProxyClient()
{
    // Aborting changes the socket state at once, so the address must already be null or
    // onSocketStateChanged would emit lostConnection from a client that is being destroyed.
    forget();
    socket.abort();
}

uint16_t NarvProxyClient::portSetting(const QSettings& settings)
{
    bool ok = false;
    const uint port = settings.value(QStringLiteral("Processor/ProxyPort")).toUInt(&ok);
    // The range is checked before the cast, because narrowing would wrap: 70000 would turn into
    // port 4464. A missing key leaves ok false and gives DEFAULT_PORT.
    return ok && port > 0 && port <= 65535 ? uint16_t(port) : DEFAULT_PORT;
}

void NarvProxyClient::forget()
{
    proxyAddress = QHostAddress();
    receiveBuffer.clear();
    skippingOverlongMessage = false;
}

void NarvProxyClient::connectToProxy(const QHostAddress& address)
{
    // The address outlives a lost connection, so a repeated call with the same one does nothing
    // until disconnectFromProxy has cleared it.
    if (address == proxyAddress)
        return;
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        forget();
        socket.abort();
    }
    proxyAddress = address;
    // A null address just ends the current connection.
    if (proxyAddress.isNull())
        return;
    logPrintf(0, "Attempting connection to Narv proxy server\n");
    socket.connectToHost(proxyAddress, proxyPort, QIODevice::ReadWrite);
}

void NarvProxyClient::disconnectFromProxy(bool abort)
{
    forget();
    // abort discards bytes still waiting to be written, while close lets them go out first.
    if (abort)
        socket.abort();
    else
        socket.close();
}

bool NarvProxyClient::send(const NarvProxyMessage& message)
{
    QByteArray bytes;
    message.serialise(bytes);
    // Only the id and the size: a pairing message carries the client's private key.
    logPrintf(0, "Sending message id %d, size %d\n", int(message.id), int(bytes.size()));
    // True means that the socket took the bytes into its write buffer, not that the proxy received
    // them.
    return socket.write(bytes) != -1;
}

bool NarvProxyClient::sendPairingInfo(const NarvPairingInfo& info)
{
    return send({NarvProxyMessage::SetPairingInfo, QVariant::fromValue(info)});
}

bool NarvProxyClient::sendPairingRequest(const QByteArray& serial, const QString& otp)
{
    return send({NarvProxyMessage::PairingRequest,
                 QVariant::fromValue(NarvProxyMessage::ProcessorPairingInfo{serial, otp})});
}

bool NarvProxyClient::sendImportRequest()
{
    return send({NarvProxyMessage::ImportRequest, QVariant()});
}

bool NarvProxyClient::sendCancelImport()
{
    return send({NarvProxyMessage::CancelImport, QVariant()});
}

void NarvProxyClient::onConnected()
{
    logPrintf(0, "Narv proxy socket connected\n");
    // connectToProxy does not call forget when the socket is already unconnected, so half a line
    // from a lost connection may still be here and would be joined to the first line of the new
    // stream.
    receiveBuffer.clear();
    skippingOverlongMessage = false;
    send({NarvProxyMessage::Enable, QVariant(true)});
    send({NarvProxyMessage::Opening1, QVariant()});
    send({NarvProxyMessage::Opening2, QVariant()});
}

void NarvProxyClient::onDisconnected()
{
    logPrintf(0, "Narv proxy socket disconnected\n");
}

void NarvProxyClient::onErrorOccurred(QAbstractSocket::SocketError error)
{
    logPrintf(0, "Got Narv proxy socket error %d\n", int(error));
}

void NarvProxyClient::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    logPrintf(0, "Narv proxy socket state changed to %d\n", int(state));
    // A connection attempt that fails also ends in this state, so it is reported in the same way
    // as an established connection that drops.
    if (state == QAbstractSocket::UnconnectedState && !proxyAddress.isNull())
        emit lostConnection(socket.errorString());
}

void NarvProxyClient::onReadyRead()
{
    receiveBuffer += socket.readAll();
    if (skippingOverlongMessage) {
        const qsizetype end = receiveBuffer.indexOf(Terminator);
        if (end < 0) {
            receiveBuffer.clear();
            return;
        }
        receiveBuffer.remove(0, end + Terminator.size());
        skippingOverlongMessage = false;
    }
    // Every whole line is taken now: a malformed one is dropped and those behind it are
    // not kept waiting for the next data to arrive.
    while (receiveBuffer.contains(Terminator)) {
        // The loop relies on parse removing the line from the buffer even when it returns None; a
        // line left in place would be found again without end.
        const NarvProxyMessage message = NarvProxyMessage::parse(receiveBuffer);
        if (message.id == NarvProxyMessage::None) {
            logPrintf(0, "Dropped a malformed Narv proxy message\n");
            continue;
        }
        onMessage(message);
        // A receiver may have disconnected the client.
        if (proxyAddress.isNull())
            return;
    }
    // Tested after the loop, so only an unfinished line counts: a tail of exactly 4194304 bytes is
    // kept, one byte more is dropped.
    if (receiveBuffer.size() > MAX_MESSAGE_BYTES) {
        logPrintf(0, "Dropped a Narv proxy message longer than %d bytes\n", int(MAX_MESSAGE_BYTES));
        receiveBuffer.clear();
        skippingOverlongMessage = true;
    }
}

void NarvProxyClient::onMessage(const NarvProxyMessage& message)
{
    logPrintf(0, "Got message id %d\n", int(message.id));
    switch (message.id) {
    case NarvProxyMessage::Processors:
        // value() gives a default-constructed object when the payload holds an unrelated type, so
        // a mismatch with parse would show up here as an empty map, not as an error.
        emit processorsChanged(message.payload.value<Narv::ProcessorMap>());
        break;
    case NarvProxyMessage::PairingResult:
        emit pairingComplete(message.payload.value<NarvPairingResult>());
        break;
    case NarvProxyMessage::NarvObjects:
        emit objectsReceived(message.payload.value<Narv::ObjectPtrVec>());
        break;
    case NarvProxyMessage::State:
        emit stateChanged(message.payload.value<Narv::State>());
        break;
    case NarvProxyMessage::PairingInfo:
        emit pairingInfoReceived(message.payload.value<NarvPairingInfo>());
        break;
    case NarvProxyMessage::ImportProgress:
        emit importProgressChanged(message.payload.value<NarvImportProgress>());
        break;
    case NarvProxyMessage::ImportResult:
        emit importComplete(message.payload.toBool());
        break;
    // Other ids, such as an ImportRequest coming back, are logged above and raise no signal.
    default:
        break;
    }
}
