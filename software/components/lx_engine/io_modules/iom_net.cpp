/*
 * Builds and tears down the socket objects; the TCP and UDP sockets each own a companion that
 * holds their error and state handlers, and their destructors delete it before dropping the
 * socket's own Lua references.
 */
#include "io_modules/iom_net.h"

IoMNetTcpSocket::IoMNetTcpSocket(lua_State* L)
    : IoMStream(L), m_base(std::make_unique<IoMNetSocketBase<IoMNetTcpSocket>>())
{
}

IoMNetTcpSocket::~IoMNetTcpSocket()
{
    m_base.reset();
    hostFoundHandler = {};
    disconnectedHandler = {};
    connectedHandler = {};
}

IoMNetSslSocket::IoMNetSslSocket(lua_State* L)
    : IoMNetTcpSocket(L), m_configuration(QSslConfiguration::defaultConfiguration())
{
}

IoMNetSslSocket::~IoMNetSslSocket()
{
    // Runs before the TCP destructor.
    modeChangedHandler = {};
    encryptedHandler = {};
}

IoMNetUdpSocket::IoMNetUdpSocket(lua_State* L)
    : QObject(nullptr), m_state(L), m_base(std::make_unique<IoMNetSocketBase<IoMNetUdpSocket>>())
{
}

IoMNetUdpSocket::~IoMNetUdpSocket()
{
    m_base.reset();
    bytesWrittenHandler = {};
    readyReadHandler = {};
}

IoMNetServer::~IoMNetServer() = default;
