#include "core/scoped_connection.h"

#include <QtCore/QObject>

ScopedConnection::~ScopedConnection()
{
    disconnectHeld();
}

ScopedConnection& ScopedConnection::assign(QMetaObject::Connection connection)
{
    disconnectHeld();
    m_connection = std::move(connection);
    return *this;
}

void ScopedConnection::disconnectHeld()
{
    // A connection whose sender or receiver has gone is no longer valid; disconnecting
    // it again does nothing.
    if (m_connection)
        QObject::disconnect(m_connection);
}
