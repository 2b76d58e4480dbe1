#pragma once

#include <cstdint>
#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QSslConfiguration>

#include "io_modules/iom_stream.h"
#include "script/binding/lua_binding.h"

struct lua_State;

// The socket and server objects of the IO-module API. In this application none of them
// opens an operating-system socket: binds, listens and connects fail or do nothing, every
// query answers as for a socket that never connected, and the handlers are kept but never
// called. Scripts hold the objects through shared handles.

// What TCP and UDP sockets share: the error and state-changed handlers and the last
// error and state, in a companion object made and deleted with its socket.
template <class Socket>
class IoMNetSocketBase : public QObject
{
public:
    IoMNetSocketBase() : QObject(nullptr) {}

    ScriptApi::Binding::LuaRef errorHandler;
    ScriptApi::Binding::LuaRef stateChangedHandler;
    // QAbstractSocket's UnknownSocketError and UnconnectedState.
    int32_t lastError = -1;
    int32_t lastState = 0;
};

class IoMNetTcpSocket : public IoMStream
{
public:
    explicit IoMNetTcpSocket(lua_State* L);
    ~IoMNetTcpSocket() override;

    void connectToHost(const QString&, uint16_t, int32_t) {}
    void disconnectFromHost() {}
    void abort() {}
    bool bind(uint16_t) { return false; }

    int32_t error() const { return m_base->lastError; }
    int32_t state() const { return m_base->lastState; }
    bool isValid() const { return false; }
    QString localAddress() const { return {}; }
    uint16_t localPort() const { return 0; }
    QString remoteAddress() const { return {}; }
    uint16_t remotePort() const { return 0; }

    IoMNetSocketBase<IoMNetTcpSocket>& base() { return *m_base; }

    ScriptApi::Binding::LuaRef connectedHandler;
    ScriptApi::Binding::LuaRef disconnectedHandler;
    ScriptApi::Binding::LuaRef hostFoundHandler;

private:
    std::unique_ptr<IoMNetSocketBase<IoMNetTcpSocket>> m_base;
};

class IoMNetSslSocket : public IoMNetTcpSocket
{
public:
    explicit IoMNetSslSocket(lua_State* L);
    ~IoMNetSslSocket() override;

    void connectToHostEncrypted(const QString&, uint16_t, int32_t) {}
    void startClientEncryption() {}

    const QSslConfiguration& configuration() const { return m_configuration; }
    void setConfiguration(const QSslConfiguration& configuration) { m_configuration = configuration; }
    bool isEncrypted() const { return m_encrypted; }
    int32_t mode() const { return m_mode; }
    // Without a connection there is no peer to verify: reads VerifyNone whatever is set.
    int32_t peerVerifyMode() const { return 0; }

    ScriptApi::Binding::LuaRef encryptedHandler;
    ScriptApi::Binding::LuaRef modeChangedHandler;

private:
    QSslConfiguration m_configuration;
    bool m_encrypted = false;
    int32_t m_mode = 0;
};

class IoMNetUdpSocket : public QObject
{
public:
    explicit IoMNetUdpSocket(lua_State* L);
    ~IoMNetUdpSocket() override;

    lua_State* luaState() const { return m_state; }
    bool bind(uint16_t) { return false; }
    void close() {}
    bool joinMulticastGroup(const QString&) { return false; }
    bool leaveMulticastGroup(const QString&) { return false; }
    qint64 writeDatagram(const QByteArray&, const QString&, uint16_t) { return -1; }

    int32_t error() const { return m_base->lastError; }
    int32_t state() const { return m_base->lastState; }
    QString errorString() const { return {}; }
    QString localAddress() const { return {}; }
    uint16_t localPort() const { return 0; }

    IoMNetSocketBase<IoMNetUdpSocket>& base() { return *m_base; }

    ScriptApi::Binding::LuaRef readyReadHandler;
    ScriptApi::Binding::LuaRef bytesWrittenHandler;

private:
    lua_State* m_state;
    std::unique_ptr<IoMNetSocketBase<IoMNetUdpSocket>> m_base;
};

class IoMNetServer : public QObject
{
public:
    IoMNetServer() : QObject(nullptr) {}
    ~IoMNetServer() override;

    bool listen(uint16_t) { return false; }
    void pauseAccepting() {}
    void resumeAccepting() {}
    void close() {}
    bool isListening() const { return false; }
    uint16_t port() const { return 0; }
    int32_t maxPendingConnections() const { return 0; }
    bool hasPendingConnections() const { return false; }
    const QString& errorString() const { return m_errorString; }

    ScriptApi::Binding::LuaRef acceptErrorHandler;
    ScriptApi::Binding::LuaRef newConnectionHandler;

private:
    QString m_errorString;
};

// Holds no certificate or key: it never listens, so none is applied.
class IoMNetSslServer : public IoMNetServer
{
};
