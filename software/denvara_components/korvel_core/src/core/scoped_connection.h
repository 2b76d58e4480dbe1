#pragma once

#include <utility>

#include <QtCore/QMetaObject>

// Holds one Qt connection and ends it when another takes its place or the holder goes.
class ScopedConnection
{
public:
    ScopedConnection() = default;
    explicit ScopedConnection(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection();

    // Disconnects the held connection when it is still connected, then holds the new one.
    ScopedConnection& assign(QMetaObject::Connection connection);

    const QMetaObject::Connection& connection() const { return m_connection; }

private:
    void disconnectHeld();

    QMetaObject::Connection m_connection;
};
