/*
 * Plays a controller for the network tests on loop-back: it answers discovery requests, TCP
 * sessions and single datagrams from state that the tests script. Session bytes go through
 * readSession, which handles uploads, downloads, resource lists and formatting itself and passes
 * other frames to answer. readDatagrams uses the same answer function, with a flag that tells the
 * two roads apart, because logins and addressing differ between them. Setters change the state
 * that later answers are built from, so a test can alter the behaviour between two frames.
 * listenForSessions has to succeed before listenForDatagrams, which uses the same port number.
 */
#include "fake_controller.h"

#include <algorithm>

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include "comms/net_frame.h"
#include "comms/net_frame_builders.h"
#include "fake_controller_frames.h"
#include "io/fixed_text.h"
#include "device_types/device_model.h"
#include "os/clock.h"
#include "os/net/multicast_join.h"
#include "project/build_info.h"

// One accepted connection. The position and buffer carry a partly received frame from one read to
// the next. The socket belongs to the TCP server, not to the session, and is released in
// closeSession.
struct FakeController::Session
{
    QTcpSocket* socket = nullptr;
    uint32_t position = 0;
    QByteArray buffer;
    int64_t lastHeard = 0;
};

FakeController::FakeController(const QString& typeText, const QString& serial, QObject* parent)
    : QObject(parent), m_typeText(typeText), m_serial(serial)
{
}

// Worked out at each call, so it follows rekey.
NodeKey FakeController::key() const
{
    return NodeKey::ownModel(deviceTypeFromCode(m_typeText), m_serial);
}

// Open sessions stay open; the next discovery reply and the next check of an addressed datagram
// use the new type and serial.
void FakeController::rekey(const QString& typeText, const QString& serial)
{
    m_typeText = typeText;
    m_serial = serial;
}

FakeController::~FakeController()
{
    // The sockets are destroyed later, as children of the server. Their disconnected signal would
    // then reach closeSession when m_sessions is already gone.
    for (auto& session : m_sessions)
        session->socket->disconnect(this);
}

bool FakeController::listenForDiscovery(const QHostAddress& address, uint16_t port)
{
    if (!address.isLoopback())
        return false; // the stand-in never leaves loopback
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(address, port)) {
        delete socket;
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readDiscovery(socket); });
    m_discoverySockets.append(socket);
    return true;
}

bool FakeController::listenForDiscoveryGroup(const QHostAddress& group, uint16_t port, const QNetworkInterface& interface)
{
    // Both flags are needed: loop-back keeps the traffic on this machine, and without multicast
    // the group cannot work.
    if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
        !interface.flags().testFlag(QNetworkInterface::CanMulticast))
        return false;
    auto* socket = new QUdpSocket(this);
    // Bound to any address because group datagrams are addressed to the group, not to 127.0.0.1.
    // Sharing lets other sockets on this machine use the same port.
    if (!socket->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint) ||
        !joinMulticastGroupOnInterface(*socket, group, interface)) {
        delete socket;
        return false;
    }
    socket->setMulticastInterface(interface);
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readDiscovery(socket); });
    m_discoverySockets.append(socket);
    return true;
}

// With several discovery sockets this is the port of the first one opened; 0 means that none is
// open.
uint16_t FakeController::discoveryPort() const
{
    return m_discoverySockets.isEmpty() ? 0 : m_discoverySockets.first()->localPort();
}

// Built afresh for each request in three layers: the standard pairs, then the extra pairs, which
// may replace them, then the removals, which win over both.
Discovery::ReplyMap FakeController::discoveryReply() const
{
    Discovery::ReplyMap pairs;
    pairs[QStringLiteral("type")] = m_typeText;
    pairs[QStringLiteral("serial")] = m_serial;
    pairs[QStringLiteral("port")] = QString::number(sessionPort());
    pairs[QStringLiteral("version")] = BuildInfo::softwareVersion().toString();
    pairs[QStringLiteral("subnet")] = QString::number(m_subnetPrefixLength);
    pairs[QStringLiteral("ipv4")] = m_ipv4.toString();
    for (const auto& [key, value] : m_extraPairs)
        pairs[key] = value;
    for (const QString& key : m_removedPairs)
        pairs.erase(key);
    return pairs;
}

// Erasing the extra pair alone would not do: the standard pairs are written again for each reply,
// so the key also goes on the removed list.
void FakeController::removeReplyPair(const QString& key)
{
    m_extraPairs.erase(key);
    m_removedPairs.push_back(key);
}

// Changes only what the fake says about itself. Its sockets stay bound where they were, so a test
// can still reach it after the move.
void FakeController::moveTo(const QHostAddress& ipv4, int subnetPrefixLength)
{
    m_ipv4 = ipv4;
    m_subnetPrefixLength = subnetPrefixLength;
}

void FakeController::readDiscovery(QUdpSocket* socket)
{
    // Reads until nothing is left, since one readyRead may stand for several datagrams.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram request = socket->receiveDatagram();
        if (!Discovery::isRequest(request.data()))
            continue;
        // Counted before the drop check, so a test can tell a request that was left unanswered
        // from one that never arrived.
        ++m_requestsSeen;
        emit discoveryRequestReceived();
        const QHostAddress sender = request.senderAddress();
        if (m_dropReplies || !sender.isLoopback())
            continue;
        QByteArray reply = Discovery::buildReply(Discovery::replyText(discoveryReply()));
        // One more than the right checksum makes the sum 1 instead of 0.
        if (m_badChecksum)
            reply.back() = char(reply.back() + 1);
        socket->writeDatagram(reply, sender, request.senderPort());
    }
}

bool FakeController::listenForSessions(uint16_t port, const QHostAddress& address)
{
    if (!address.isLoopback())
        return false;
    // Created and connected once; a second connection would run acceptSessions twice for each
    // signal.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &FakeController::acceptSessions);
    }
    // Kept so that listenForDatagrams knows whether the port may be changed: 0 means that the
    // system chose it.
    m_requestedSessionPort = port;
    return m_server->listen(address, port);
}

uint16_t FakeController::sessionPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void FakeController::acceptSessions()
{
    // One newConnection signal can cover several waiting clients.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto session = std::make_unique<Session>();
        session->socket = socket;
        session->lastHeard = now();
        // The session lives on the heap, so this pointer stays valid when m_sessions grows and
        // moves its elements.
        Session* raw = session.get();
        m_sessions.push_back(std::move(session));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readSession(*raw); });
        // Passes the socket and not the session, because closeSession may already have destroyed
        // the session and must be able to find nothing.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closeSession(socket); });
        emit sessionOpened();
        if (m_announcesSession)
            reply(socket, FakeFrames::authSession(m_sessionGroups, m_sessionKey), m_announceDelayMs);
    }
}

// Cuts the incoming bytes into frames and acts on each. A single read may hold several frames, or
// just part of one.
void FakeController::readSession(Session& session)
{
    session.lastHeard = now();
    while (session.socket->bytesAvailable() > 0) {
        const auto frame = readNetFrame(*session.socket, session.position, session.buffer);
        // No whole frame yet; the loop ends once the socket has no more bytes, and the next
        // readyRead carries on.
        if (!frame)
            continue;
        // The copy is independent of the session's buffer, so it can be stored and passed to
        // listeners.
        const QByteArray copy = frame->toByteArray();
        const NetMessage kind = NetMessage(NetFrame::kindWord(copy));
        // Upload frames are kept only on request and raise no frameReceived signal;
        // takeUploadFrame does the counting and collecting.
        if (kind == NetMessage::TRANSFER_START || kind == NetMessage::TRANSFER_DATA) {
            if (m_keepsTransferFrames)
                m_receivedFrames.append(copy);
            if (const auto ack = takeUploadFrame(copy))
                session.socket->write(*ack);
            continue;
        }
        m_receivedFrames.append(copy);
        emit frameReceived(copy);
        if (kind == NetMessage::DOWNLOAD_PROJECT || kind == NetMessage::DOWNLOAD_OVERRIDE_DATABASE) {
            // Only a project download of more than 12 bytes carries flags. Any other download
            // request leaves the last value as it was.
            m_lastDownloadFlags = kind == NetMessage::DOWNLOAD_PROJECT && copy.size() > 12 ? uint8_t(copy[12]) : m_lastDownloadFlags;
            if (m_answersDownloads)
                sendDownload(session.socket);
            continue;
        }
        if (kind == NetMessage::RESOURCE_LIST_REQUEST) {
            if (m_answersResources)
                sendResources(session.socket);
            continue;
        }
        if (kind == NetMessage::FORMAT_STORAGE) {
            formatStorage();
            continue;
        }
        if (const auto answered = answer(copy, false)) {
            // Only command results are held back by the scripted delay; status, identity and other
            // answers go out at once.
            const bool isResult = NetFrame::isKind(*answered, NetMessage::COMMAND_RESULT);
            reply(session.socket, *answered, isResult ? m_resultDelayMs : 0);
            // An accepted change is followed by a status frame that already shows the new values.
            if (takeSettings(copy))
                reply(session.socket, FakeFrames::status(m_status), m_resultDelayMs);
        }
    }
}

// Applies a clock or configuration frame to the status that the fake reports, and returns whether
// it did so.
bool FakeController::takeSettings(const QByteArray& frame)
{
    // Settings take effect only when the scripted result is a plain success. Otherwise the fake
    // would report values that it has just refused or left unanswered.
    if (!m_appliesSettings || !m_answersRequests || m_resultCode != 0 || m_resultKind)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    // Seconds, minutes and hours are at 12 to 14, then day, month and year at 16 to 18, with day
    // and month counted from 0 and the year from 2000. Minutes 30, hours 14, day 4, month 2 and
    // year 24 mean 5 March 2024, 14:30.
    if (NetFrame::isKind(frame, NetMessage::SET_CLOCK) && frame.size() == 19) {
        // The controller's wall-clock time; its clock counts UTC.
        const QDateTime local(QDate(2000 + bytes[18], bytes[17] + 1, bytes[16] + 1),
                              QTime(bytes[14], bytes[13], bytes[12]), Qt::UTC);
        // The offset is in minutes. With an offset of 60, 14:30 local time is stored as 13:30 UTC.
        m_status.clock = uint64_t(local.toSecsSinceEpoch() - int64_t(m_status.timeZoneOffset) * 60);
        return true;
    }
    // The last word read below starts at 53 and ends at 56, so the exact length of 57 also keeps
    // the reads inside the frame.
    if (!NetFrame::isKind(frame, NetMessage::CONFIGURATION) || frame.size() != 57)
        return false;
    const auto u32 = [bytes](int offset) {
        return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
               bytes[offset + 3];
    };
    constexpr uint32_t edited = ControllerSettings::FLAG_DHCP | ControllerSettings::FLAG_WATCHDOG |
                                ControllerSettings::FLAG_SNTP;
    // Takes the three editable flags from the frame and keeps the other bits. If the editable bits
    // were 0111, a held 1001 and a received 1110 would give 1000 | 0110 = 1110.
    m_status.configuration = (m_status.configuration & ~edited) | (u32(12) & edited);
    m_status.gateway = u32(24);
    // The frame's order is not the order in the status: the word at 36 goes to index 4, those at
    // 49 and 53 to 2 and 3.
    m_status.values[0] = u32(28);
    m_status.values[1] = u32(32);
    m_status.values[4] = u32(36);
    m_status.byte3 = bytes[48];
    m_status.values[2] = u32(49);
    m_status.values[3] = u32(53);
    return true;
}

// Only byte1 of the status is reset; the clock and the configuration keep their values.
void FakeController::formatStorage()
{
    ++m_formatsSeen;
    m_status.byte1 = 0;
    // Not from inside the session's own read: closing it destroys the session being read.
    if (m_rebootsOnFormat)
        QTimer::singleShot(0, this, &FakeController::closeSessions);
}

void FakeController::closeSession(QTcpSocket* socket)
{
    const auto found = std::find_if(m_sessions.begin(), m_sessions.end(),
                                    [socket](const auto& session) { return session->socket == socket; });
    // Not an error: the disconnected signal and an explicit close can both ask for the same
    // socket.
    if (found == m_sessions.end())
        return;
    // This destroys the Session, so nothing may use it afterwards. It comes before the close, and
    // the signals are cut as well, so closing cannot lead back in here.
    m_sessions.erase(found);
    socket->disconnect(this);
    socket->close();
    // Deleted later because this may run inside one of the socket's own signals.
    socket->deleteLater();
}

// Writes the bytes unchecked and without delay, so a test can also send damaged or partial frames.
void FakeController::sendToSessions(const QByteArray& bytes)
{
    for (auto& session : m_sessions)
        session->socket->write(bytes);
}

void FakeController::expireIdleSessions()
{
    const int64_t time = now();
    // Collected first, because closeSession erases from m_sessions and would upset a loop over it.
    std::vector<QTcpSocket*> idle;
    for (const auto& session : m_sessions) {
        if (time - session->lastHeard > m_sessionIdleTimeout)
            idle.push_back(session->socket);
    }
    for (QTcpSocket* socket : idle)
        closeSession(socket);
}

// Tests can put in their own clock and so make idle time pass without waiting.
int64_t FakeController::now() const
{
    return m_tickSource ? m_tickSource() : int64_t(tickCount());
}

void FakeController::reply(QTcpSocket* socket, const QByteArray& bytes, int delayMs)
{
    if (delayMs <= 0) {
        socket->write(bytes);
        return;
    }
    // The session may close before the timer fires. The guard is then null or no longer connected,
    // and the late answer is dropped.
    const QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(delayMs, this, [guard, bytes] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            guard->write(bytes);
    });
}

void FakeController::closeSessions()
{
    std::vector<QTcpSocket*> open;
    for (const auto& session : m_sessions)
        open.push_back(session->socket);
    for (QTcpSocket* socket : open) {
        // For a connected socket, abort emits disconnected, which already runs closeSession; the
        // call below then finds nothing. It is still needed for a socket that was no longer
        // connected and emits no signal. The pointer stays valid because deletion is deferred.
        socket->abort();
        closeSession(socket);
    }
}

void FakeController::setAnnouncesSession(bool announces, int delayMs)
{
    m_announcesSession = announces;
    m_announceDelayMs = delayMs;
}

// Only the digest of the password is kept, as logins are checked against values derived from it.
// Adding a name again replaces the account.
void FakeController::addUser(const QString& name, const QString& password, uint32_t groups)
{
    m_users[name] = User{passwordDigest(password), groups};
}

// The key is held in two places that must agree: the member used to check digests and the pair
// announced in discovery replies.
void FakeController::setMulticastKey(uint32_t key)
{
    m_multicastKey = key;
    setReplyPair(QStringLiteral("multicastKey"), QString::number(key));
}

void FakeController::setSecurity(bool enabled)
{
    // Any key but 0 says that logins are asked for; this one is as good as another.
    constexpr uint32_t SECURED_KEY = 0x5EC0A11Eu;
    setMulticastKey(enabled ? SECURED_KEY : 0);
    // These groups are sent when a session is accepted, so sessions already open are not told of
    // the change.
    m_sessionGroups = enabled ? 0 : NetFrame::AUTH_GROUP_AUTHENTICATED;
}

// Without an answer kind, each result names the kind of its request. With answers off, requests
// that would get a command result get silence.
void FakeController::setCommandResult(uint32_t code, int delayMs, std::optional<uint32_t> answerKind, bool answers)
{
    m_resultCode = code;
    m_resultDelayMs = delayMs;
    m_resultKind = answerKind;
    m_answersRequests = answers;
}

NetFrame::IdentityInfo FakeController::identity() const
{
    // A scripted identity replaces the whole answer; it is not merged with the current type and
    // serial.
    if (m_identity)
        return *m_identity;
    NetFrame::IdentityInfo info;
    info.modelByte = deviceTypeFromCode(m_typeText);
    info.identifier = m_serial;
    info.version = BuildInfo::softwareVersion();
    info.subnetPrefixLength = uint16_t(m_subnetPrefixLength);
    info.httpPort = 80;
    info.httpsPort = 443;
    return info;
}

bool FakeController::listenForDatagrams()
{
    // Needs a listening session server, and refuses a second call while the datagram socket
    // exists.
    if (m_datagramSocket || sessionPort() == 0)
        return false;
    m_datagramSocket = new QUdpSocket(this);
    // Datagrams use the session port's number. When the system chose that port for the
    // sessions, the same number may already be taken for datagrams by another program (tests
    // running side by side): the sessions then move to another free port until both are had.
    constexpr int ATTEMPTS = 50;
    // Binds at most 50 times, with up to 49 changes of port in between. Since the session port can
    // change here, clients should read sessionPort only after this call.
    for (int attempt = 1; !m_datagramSocket->bind(m_server->serverAddress(), sessionPort()); ++attempt) {
        bool moved = false;
        // A port that the caller asked for by number is never changed; the call fails instead.
        if (m_requestedSessionPort == 0 && attempt < ATTEMPTS) {
            const QHostAddress address = m_server->serverAddress();
            m_server->close();
            moved = m_server->listen(address, 0);
        }
        if (!moved) {
            // Cleared again, so that a later call can try afresh.
            delete m_datagramSocket;
            m_datagramSocket = nullptr;
            return false;
        }
    }
    connect(m_datagramSocket, &QUdpSocket::readyRead, this, &FakeController::readDatagrams);
    return true;
}

void FakeController::readDatagrams()
{
    while (m_datagramSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_datagramSocket->receiveDatagram();
        if (!datagram.senderAddress().isLoopback() || !NetFrame::isDatagramFrame(datagram.data()))
            continue;
        // Only the latest sender is remembered; sendToDatagramPeer writes to that one.
        m_datagramPeer = datagram.senderAddress();
        m_datagramPeerPort = uint16_t(datagram.senderPort());
        m_receivedDatagrams.append(datagram.data());
        emit datagramReceived(datagram.data());
        const auto answered = answer(datagram.data(), true);
        if (!answered)
            continue;
        const int delay = NetFrame::isKind(*answered, NetMessage::COMMAND_RESULT) ? m_resultDelayMs : 0;
        // Copied for the timer, because another datagram may replace the stored peer before the
        // answer goes out.
        const QHostAddress peer = m_datagramPeer;
        const uint16_t port = m_datagramPeerPort;
        // Even a delay of 0 goes through the timer, so the answer leaves after the datagrams
        // already waiting have been read.
        QTimer::singleShot(delay, this, [this, peer, port, bytes = *answered] {
            m_datagramSocket->writeDatagram(bytes, peer, port);
        });
    }
}

void FakeController::sendToDatagramPeer(const QByteArray& bytes)
{
    // The port is 0 until a first valid datagram has come in; until then the call does nothing.
    if (m_datagramSocket && m_datagramPeerPort != 0)
        m_datagramSocket->writeDatagram(bytes, m_datagramPeer, m_datagramPeerPort);
}

// Compares a two-byte model, high byte first, and the identifier behind it with the fake's own.
// The bytes 00 0A give model 10. A frame too short to hold both fields is refused before anything
// is read.
bool FakeController::namesThisController(QByteArrayView frame, int offset) const
{
    if (frame.size() < offset + 2 + NetFrame::IDENTIFIER_WIDTH)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
    const uint16_t model = uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
    return model == deviceTypeFromCode(m_typeText) &&
           readFixedText(bytes + offset + 2, NetFrame::IDENTIFIER_WIDTH) == m_serial;
}

// Without a user name, a match with any one account is enough. The expected digest depends on the
// key, so a digest made for another key does not match.
bool FakeController::digestMatches(const std::optional<QString>& user, QByteArrayView digest, uint32_t key) const
{
    for (const auto& [name, account] : m_users) {
        if (user && *user != name)
            continue;
        if (sessionDigestFromPasswordDigest(account.passwordDigest, key) == digest)
            return true;
    }
    return false;
}

std::optional<QByteArray> FakeController::commandResultFor(uint32_t kind)
{
    if (!m_answersRequests)
        return std::nullopt;
    return FakeFrames::commandResult(m_resultKind.value_or(kind), m_resultCode);
}

// The digest takes 32 bytes. A session login is 45 bytes (13 + 32), or 73 with a 28-byte user name
// before the digest. The datagram forms add 18 bytes that name the controller, which gives 63 and
// 91.
std::optional<QByteArray> FakeController::answerLogin(const QByteArray& frame, bool fromDatagram)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    const int total = int(frame.size());
    std::optional<QString> user;
    int digestOffset = 13;
    // The four forms, told apart by their length.
    if (total == 73 || total == 91) {
        user = readFixedText(bytes + 13, NetFrame::USER_NAME_WIDTH);
        digestOffset = 41;
    } else if (total != 45 && total != 63) {
        return std::nullopt;
    }
    // A session form that arrives as a datagram, or the other way round, is left unanswered.
    if (fromDatagram != (total == 91 || total == 63))
        return std::nullopt;
    // The controller's name follows the digest directly: 41 + 32 = 73, or 13 + 32 = 45.
    if (fromDatagram && !namesThisController(frame, total == 91 ? 73 : 45))
        return std::nullopt;
    // Counted before the test for silence, so that logins left unanswered can still be seen.
    ++m_loginsSeen;
    if (!m_answersLogins)
        return std::nullopt;
    // Sessions and datagrams use different keys, so a digest made for one does not fit the other
    // unless both keys are equal.
    const uint32_t key = fromDatagram ? m_multicastKey : m_sessionKey;
    uint32_t groups = 0;
    if (m_loginAnswer) {
        groups = *m_loginAnswer;
    } else if (digestMatches(user, frame.mid(digestOffset, NetFrame::DIGEST_WIDTH), key)) {
        // The lookup cannot fail, because digestMatches has just found this very name. A failed
        // login leaves the groups at 0.
        groups = user ? m_users.at(*user).groups : 4;
    }
    return FakeFrames::authLoginResult(groups);
}

// Picks the answer by the kind of the frame; an empty result means that the fake stays silent.
std::optional<QByteArray> FakeController::answer(const QByteArray& frame, bool fromDatagram)
{
    const auto kind = NetMessage(NetFrame::kindWord(frame));
    switch (kind) {
    case NetMessage::STATUS_REQUEST:
        return FakeFrames::status(m_status);
    case NetMessage::IDENTITY_REQUEST:
        return FakeFrames::identity(identity());
    case NetMessage::AUTHENTICATION: {
        // A frame too short to hold the sub-kind gets 0xFF, so that byte 12 is not read past the
        // end.
        const uint8_t subKind = frame.size() > 12 ? uint8_t(frame[12]) : 0xFF;
        if (subKind == uint8_t(AuthSubKind::AUTH_LOGIN))
            return answerLogin(frame, fromDatagram);
        if (subKind == uint8_t(AuthSubKind::AUTH_INITIALISE) && frame.size() == 91 && namesThisController(frame, 73)) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
            const QString name = readFixedText(bytes + 13, NetFrame::USER_NAME_WIDTH);
            // An empty name creates no account, but the request still gets its result. A name
            // already present has its digest and groups replaced.
            if (!name.isEmpty())
                m_users[name] = User{frame.mid(41, NetFrame::DIGEST_WIDTH), 4};
            return commandResultFor(uint32_t(NetMessage::AUTHENTICATION));
        }
        return std::nullopt;
    }
    case NetMessage::CONFIGURE_BY_SERIAL: {
        if (!fromDatagram || !namesThisController(frame, 12))
            return std::nullopt;
        // With a key set, the sender has to prove an account: the digest at 46 to 77 is followed
        // by the user name at 78 to 105, hence 106 bytes.
        if (m_multicastKey != 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
            const bool proven = frame.size() == 106 &&
                                digestMatches(readFixedText(bytes + 78, NetFrame::USER_NAME_WIDTH),
                                              frame.mid(46, NetFrame::DIGEST_WIDTH), m_multicastKey);
            // This refusal ignores the scripted result code, but scripted silence still applies.
            if (!proven)
                return m_answersRequests ? std::optional(FakeFrames::commandResult(34, 5)) : std::nullopt;
        }
        // The result names CONFIGURATION, not the kind of the request itself.
        return commandResultFor(uint32_t(NetMessage::CONFIGURATION));
    }
    case NetMessage::DALI_COMMAND: {
        // Record kind 5 at 14: the frame word (big-endian) at 15.
        if (frame.size() < 21 || uint8_t(frame[14]) != 5)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
        // The bytes 00 00 FF 90 give the word 0x0000FF90.
        const uint32_t word = uint32_t(bytes[15]) << 24 | uint32_t(bytes[16]) << 16 | uint32_t(bytes[17]) << 8 | bytes[18];
        const std::optional<NetFrame::DaliReply> reply = m_daliBus.reply(word);
        return reply ? std::optional(FakeFrames::daliReply(*reply)) : std::nullopt;
    }
    case NetMessage::REMOTE_DEVICE_CONFIG_REQUEST:
        return FakeFrames::remoteDeviceConfig(deviceTypeFromCode(m_typeText), m_displaySettings);
    // These kinds are only acknowledged here. The status changes in takeSettings, which
    // readSession calls, so a datagram of these kinds leaves it as it was.
    case NetMessage::CONFIGURATION:
    case NetMessage::SET_CLOCK:
    case NetMessage::USER_ACCOUNT:
    case NetMessage::CLOUD_DEVICE_KEY:
    case NetMessage::REMOTE_DEVICE_CONFIG:
        return commandResultFor(uint32_t(kind));
    default:
        return std::nullopt;
    }
}

// Collects uploaded data in the order of arrival and returns an acknowledgement when one is due.
// The first 24 bytes of a frame are its header.
std::optional<QByteArray> FakeController::takeUploadFrame(const QByteArray& frame)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    if (frame.size() < 24)
        return std::nullopt;
    uint64_t value = 0;
    // Bytes 16 to 23, high byte first. In a start frame this is the total size of the upload; for
    // data frames the value is not used.
    for (int i = 16; i < 24; ++i)
        value = value << 8 | bytes[i];
    if (NetFrame::isKind(frame, NetMessage::TRANSFER_START)) {
        m_uploaded.clear();
        m_uploadTotal = value;
        m_uploadFrames = 0;
        m_uploadKind = bytes[12];
    }
    ++m_uploadFrames;
    const int64_t before = m_uploaded.size();
    m_uploaded.append(frame.constData() + 24, frame.size() - 24);
    const int64_t held = m_uploaded.size();
    if (!m_acknowledges)
        return std::nullopt;
    // Due when the held size enters a new window. With a window of 1000, going from 900 to 1100
    // moves the quotient from 0 to 1. A frame that crosses two limits still gets one
    // acknowledgement.
    const bool windowDone = m_ackWindow > 0 && held / m_ackWindow != before / m_ackWindow;
    // Reaching the announced total is acknowledged even in the middle of a window, so that the
    // sender learns of the end.
    if (!windowDone && uint64_t(held) != m_uploadTotal)
        return std::nullopt;
    return FakeFrames::transferAck(m_ackValue.value_or(uint64_t(held)));
}

void FakeController::setDownloadContent(const QByteArray& content, int frameData)
{
    m_downloadContent = content;
    // At least 1, or sendDownload would never advance; at most what fits beside the 24-byte
    // header.
    m_downloadFrameData = std::clamp(frameData, 1, NetFrame::MAX_STREAM_TOTAL - 24);
}

void FakeController::sendDownload(QTcpSocket* socket)
{
    // A scripted total may differ from the real size, which lets a test announce more or less than
    // is sent.
    const uint64_t total = m_downloadAnnounced.value_or(uint64_t(m_downloadContent.size()));
    qsizetype offset = 0;
    // Runs at least once, so empty content still sends its start frame. 2500 bytes at 1000 per
    // frame go out as a start frame and data frames at offsets 1000 and 2000, the last with 500
    // bytes.
    do {
        const QByteArrayView chunk =
            QByteArrayView(m_downloadContent).sliced(offset, std::min<qsizetype>(m_downloadFrameData, m_downloadContent.size() - offset));
        socket->write(offset == 0 ? NetFrame::buildTransferStart(1, total, chunk)
                                  : NetFrame::buildTransferData(1, uint64_t(offset), chunk));
        offset += chunk.size();
    } while (offset < m_downloadContent.size());
    // The end is marked by a data frame without data, whose offset equals the size of the content.
    if (m_downloadEnds)
        socket->write(NetFrame::buildTransferData(1, uint64_t(offset), QByteArrayView()));
}

void FakeController::setResources(const QList<QUuid>& resources, int perFrame, bool answers)
{
    m_resources = resources;
    // At least one per frame, or the loop in sendResources would not end.
    m_resourcesPerFrame = std::clamp(perFrame, 1, 255);
    m_answersResources = answers;
}

void FakeController::sendResources(QTcpSocket* socket)
{
    qsizetype first = 0;
    do {
        const QList<QUuid> part = m_resources.mid(first, m_resourcesPerFrame);
        first += part.size();
        // The flag says whether more frames follow. Five resources at two per frame give 2, 2 and
        // 1, with the flag false only on the last; an empty list gives one empty frame.
        socket->write(FakeFrames::resourceList(part, first < m_resources.size()));
    } while (first < m_resources.size());
}
