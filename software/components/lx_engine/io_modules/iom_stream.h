#pragma once

#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "io_modules/iom_serial.h"
#include "script/binding/lua_binding.h"

class QIODevice;
struct lua_State;

// The byte stream of the IO-module API: one QIODevice (not owned) with the reads, writes
// and queries scripts call, and the handlers the device's signals call. Without a device
// every operation gives its "nothing" result. Scripts hold it through shared references.
class IoMStream : public QObject, public std::enable_shared_from_this<IoMStream>
{
public:
    explicit IoMStream(lua_State* L);
    ~IoMStream() override;

    lua_State* luaState() const { return m_state; }
    QIODevice* device() const { return m_device; }
    void setDevice(QIODevice* device);

    QByteArray read(qint64 maxSize);
    // maxSize 0: no limit.
    QByteArray readLine(qint64 maxSize);
    QByteArray readAll();
    QByteArray peek(qint64 maxSize);
    // 0 without a device; else the device's count or -1.
    qint64 write(const QByteArray& bytes);
    bool seek(qint64 position);
    bool reset();
    bool open(int mode);
    void close();

    int openMode() const;
    qint64 bytesAvailable() const;
    qint64 bytesToWrite() const;
    bool atEnd() const;
    qint64 pos() const;
    bool isReadable() const;
    bool isWriteable() const;
    bool isSequential() const;
    bool canReadLine() const;
    QString errorString() const;
    bool isOpen() const;

    ScriptApi::Binding::LuaRef readyReadHandler;
    ScriptApi::Binding::LuaRef bytesWrittenHandler;
    ScriptApi::Binding::LuaRef aboutToCloseHandler;

protected:
    virtual void connectDevice(QObject*) {}
    virtual void disconnectDevice(QObject*) {}

private:
    void onReadyRead();
    void onBytesWritten(qint64 bytes);
    void onAboutToClose();

    QPointer<QIODevice> m_device;
    lua_State* m_state;
};

// The serial stream: a stream over its own serial device.
class IoMSerial : public IoMStream
{
public:
    IoMSerial(lua_State* L, IoMSerialManager& manager);
    ~IoMSerial() override;
    bool bind(const SerialResource& resource) { return m_serialDevice->bind(resource); }
    IoMSerialIODevice& serialDevice() const { return *m_serialDevice; }

private:
    std::unique_ptr<IoMSerialIODevice> m_serialDevice;
};
