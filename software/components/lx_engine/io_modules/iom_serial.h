#pragma once

#include <map>

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QObject>

#include "io_modules/iom_resource_keys.h"

// The serial ports of IO-module scripts. No operating-system port is opened: a port is a
// read buffer and a write buffer kept here while one device has it open. Nothing fills
// the read buffers, so reads give no data, and the runtime discards written bytes at every
// refresh.
class IoMSerialManager : public QObject
{
    Q_OBJECT

public:
    IoMSerialManager() = default;

    // False when the port is open already.
    bool open(const SerialResource& resource);
    // Announces aboutToClose, then drops both buffers.
    void close(const SerialResource& resource);
    bool isOpen(const SerialResource& resource) const;
    qint64 bytesAvailable(const SerialResource& resource) const;
    qint64 bytesToWrite(const SerialResource& resource) const;
    bool canReadLine(const SerialResource& resource) const;
    QByteArray read(const SerialResource& resource, qint64 maxSize);
    // One line as QIODevice reads it: at most maxSize - 1 bytes, up to and with a newline.
    QByteArray readLine(const SerialResource& resource, qint64 maxSize);
    // The count appended; -1 when the port is not open.
    qint64 write(const SerialResource& resource, const QByteArray& bytes);
    void discardWrites();

signals:
    void readyRead(const SerialResource& resource);
    void bytesWritten(qlonglong bytes, const SerialResource& resource);
    void aboutToClose(const SerialResource& resource);

private:
    std::map<SerialResource, QByteArray> m_readBuffers;
    std::map<SerialResource, QByteArray> m_writeBuffers;
};

// The device of a serial stream: the manager's buffers of the port it is bound to.
class IoMSerialIODevice : public QIODevice
{
    Q_OBJECT

public:
    explicit IoMSerialIODevice(IoMSerialManager& manager);
    ~IoMSerialIODevice() override;

    // Takes the port when the manager has it free. A device that holds a port already
    // gives it back first, so a port is never left open without its device.
    bool bind(const SerialResource& resource);
    const SerialResource& resource() const { return m_resource; }
    bool isBound() const { return m_bound; }

    bool isSequential() const override { return true; }
    bool open(OpenMode mode) override;
    void close() override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool canReadLine() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 readLineData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void release();

    IoMSerialManager& m_manager;
    SerialResource m_resource;
    bool m_bound = false;
};
