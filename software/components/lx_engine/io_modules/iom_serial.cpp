#include "io_modules/iom_serial.h"

#include <cstring>

#include "os/log_message.h"

// --- Manager -----------------------------------------------------------------------------

bool IoMSerialManager::open(const SerialResource& resource)
{
    if (isOpen(resource))
        return false;
    m_readBuffers[resource] = QByteArray();
    m_writeBuffers[resource] = QByteArray();
    return true;
}

void IoMSerialManager::close(const SerialResource& resource)
{
    emit aboutToClose(resource);
    m_readBuffers.erase(resource);
    m_writeBuffers.erase(resource);
}

bool IoMSerialManager::isOpen(const SerialResource& resource) const
{
    return m_readBuffers.count(resource) || m_writeBuffers.count(resource);
}

qint64 IoMSerialManager::bytesAvailable(const SerialResource& resource) const
{
    const auto found = m_readBuffers.find(resource);
    return found == m_readBuffers.end() ? 0 : found->second.size();
}

qint64 IoMSerialManager::bytesToWrite(const SerialResource& resource) const
{
    const auto found = m_writeBuffers.find(resource);
    return found == m_writeBuffers.end() ? 0 : found->second.size();
}

bool IoMSerialManager::canReadLine(const SerialResource& resource) const
{
    const auto found = m_readBuffers.find(resource);
    return found != m_readBuffers.end() && found->second.contains('\n');
}

QByteArray IoMSerialManager::read(const SerialResource& resource, qint64 maxSize)
{
    const auto found = m_readBuffers.find(resource);
    if (found == m_readBuffers.end() || maxSize <= 0)
        return {};
    const QByteArray taken = found->second.left(maxSize);
    found->second.remove(0, taken.size());
    return taken;
}

QByteArray IoMSerialManager::readLine(const SerialResource& resource, qint64 maxSize)
{
    const auto found = m_readBuffers.find(resource);
    if (found == m_readBuffers.end() || maxSize < 2)
        return {};
    const QByteArray& buffer = found->second;
    qint64 length = qMin<qint64>(buffer.size(), maxSize - 1);
    const qsizetype newline = buffer.indexOf('\n');
    if (newline >= 0 && newline < length)
        length = newline + 1;
    return read(resource, length);
}

qint64 IoMSerialManager::write(const SerialResource& resource, const QByteArray& bytes)
{
    const auto found = m_writeBuffers.find(resource);
    if (found == m_writeBuffers.end())
        return -1;
    found->second.append(bytes);
    return bytes.size();
}

void IoMSerialManager::discardWrites()
{
    for (auto& [resource, buffer] : m_writeBuffers)
        buffer.clear();
}

// --- Device ------------------------------------------------------------------------------

IoMSerialIODevice::IoMSerialIODevice(IoMSerialManager& manager) : m_manager(manager)
{
    connect(&manager, &IoMSerialManager::readyRead, this, [this](const SerialResource& resource) {
        if (m_bound && resource == m_resource)
            emit readyRead();
    });
    connect(&manager, &IoMSerialManager::bytesWritten, this, [this](qlonglong bytes, const SerialResource& resource) {
        if (m_bound && resource == m_resource)
            emit bytesWritten(bytes);
    });
    connect(&manager, &IoMSerialManager::aboutToClose, this, [this](const SerialResource& resource) {
        if (m_bound && resource == m_resource)
            emit aboutToClose();
    });
}

IoMSerialIODevice::~IoMSerialIODevice()
{
    disconnect(&m_manager, nullptr, this, nullptr);
    if (m_bound)
        m_manager.close(m_resource);
}

bool IoMSerialIODevice::bind(const SerialResource& resource)
{
    if (!m_manager.open(resource))
        return false;
    if (m_bound)
        m_manager.close(m_resource);
    m_resource = resource;
    m_bound = true;
    return true;
}

bool IoMSerialIODevice::open(OpenMode mode)
{
    const OpenMode access = mode & ReadWrite;
    const OpenMode refused = Append | Truncate | Text | Unbuffered;
    if (!access || (mode & refused) || (mode & ~(ReadWrite | refused))) {
        logMessage(5, 2, "Serial: Unsupported open mode");
        return false;
    }
    return QIODevice::open(mode);
}

void IoMSerialIODevice::close()
{
    release();
}

void IoMSerialIODevice::release()
{
    if (!m_bound)
        return;
    // Still bound while the manager announces the close, so the device passes it on.
    m_manager.close(m_resource);
    m_bound = false;
    m_resource = SerialResource();
}

bool IoMSerialIODevice::atEnd() const
{
    return !m_bound || m_manager.bytesAvailable(m_resource) == 0;
}

qint64 IoMSerialIODevice::bytesAvailable() const
{
    return (m_bound ? m_manager.bytesAvailable(m_resource) : 0) + QIODevice::bytesAvailable();
}

qint64 IoMSerialIODevice::bytesToWrite() const
{
    return (m_bound ? m_manager.bytesToWrite(m_resource) : 0) + QIODevice::bytesToWrite();
}

bool IoMSerialIODevice::canReadLine() const
{
    return m_bound && m_manager.canReadLine(m_resource);
}

qint64 IoMSerialIODevice::readData(char* data, qint64 maxSize)
{
    if (!m_bound)
        return 0;
    const QByteArray bytes = m_manager.read(m_resource, maxSize);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::readLineData(char* data, qint64 maxSize)
{
    if (!m_bound)
        return 0;
    const QByteArray bytes = m_manager.readLine(m_resource, maxSize + 1);
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return bytes.size();
}

qint64 IoMSerialIODevice::writeData(const char* data, qint64 maxSize)
{
    if (!m_bound)
        return -1;
    return m_manager.write(m_resource, QByteArray(data, qsizetype(maxSize)));
}
