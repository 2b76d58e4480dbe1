/*
 * Passes script calls on to a QIODevice and the device's signals on to Lua handlers. setDevice
 * attaches one device at a time and connects its signals; a signal then ends in callStreamHandler,
 * which pushes the stream and any integers for the handler. The device sits in a QPointer, so one
 * deleted elsewhere counts as no device in the null tests here. IoMSerial owns its device and
 * stays attached to it until its destructor.
 */
#include "io_modules/iom_stream.h"

#include <QtCore/QIODevice>

#include "io_modules/iom_lua_objects.h"
#include "io_modules/iom_lua_utils.h"

IoMStream::IoMStream(lua_State* L) : QObject(nullptr), m_state(L)
{
}

IoMStream::~IoMStream() = default;

// The old device is released in full before the new one is attached, so two devices are not
// connected at once. Null only detaches. connectDevice runs before m_device is set, so an override
// must use its argument and not device().
void IoMStream::setDevice(QIODevice* device)
{
    if (m_device) {
        disconnectDevice(m_device);
        disconnect(m_device, nullptr, this, nullptr);
        m_device = nullptr;
    }
    if (!device)
        return;
    connectDevice(device);
    connect(device, &QIODevice::readyRead, this, &IoMStream::onReadyRead);
    connect(device, &QIODevice::bytesWritten, this, &IoMStream::onBytesWritten);
    connect(device, &QIODevice::aboutToClose, this, &IoMStream::onAboutToClose);
    m_device = device;
}

QByteArray IoMStream::read(qint64 maxSize)
{
    return m_device && maxSize > 0 ? m_device->read(maxSize) : QByteArray();
}

QByteArray IoMStream::readLine(qint64 maxSize)
{
    // A negative size is raised to 0, so -5 reads a line without a limit, whereas read and peek
    // return nothing for it.
    return m_device ? m_device->readLine(qMax<qint64>(maxSize, 0)) : QByteArray();
}

QByteArray IoMStream::readAll()
{
    return m_device ? m_device->readAll() : QByteArray();
}

QByteArray IoMStream::peek(qint64 maxSize)
{
    return m_device && maxSize > 0 ? m_device->peek(maxSize) : QByteArray();
}

qint64 IoMStream::write(const QByteArray& bytes)
{
    return m_device ? m_device->write(bytes) : 0;
}

bool IoMStream::seek(qint64 position)
{
    return m_device && m_device->seek(position);
}

bool IoMStream::reset()
{
    return m_device && m_device->reset();
}

bool IoMStream::open(int mode)
{
    return m_device && m_device->open(QIODevice::OpenMode(mode));
}

void IoMStream::close()
{
    if (m_device)
        m_device->close();
}

int IoMStream::openMode() const
{
    return m_device ? int(m_device->openMode()) : 0;
}

qint64 IoMStream::bytesAvailable() const
{
    return m_device ? m_device->bytesAvailable() : 0;
}

qint64 IoMStream::bytesToWrite() const
{
    return m_device ? m_device->bytesToWrite() : 0;
}

bool IoMStream::atEnd() const
{
    return !m_device || m_device->atEnd();
}

qint64 IoMStream::pos() const
{
    return m_device ? m_device->pos() : 0;
}

bool IoMStream::isReadable() const
{
    return m_device && m_device->isReadable();
}

bool IoMStream::isWriteable() const
{
    // ReadWrite contains the WriteOnly bit, so a device opened for both counts as writeable.
    return m_device && (m_device->openMode() & QIODevice::WriteOnly);
}

bool IoMStream::isSequential() const
{
    return m_device && m_device->isSequential();
}

bool IoMStream::canReadLine() const
{
    return m_device && m_device->canReadLine();
}

QString IoMStream::errorString() const
{
    return m_device ? m_device->errorString() : QString();
}

bool IoMStream::isOpen() const
{
    return m_device && m_device->isOpen();
}

namespace iom_stream_detail {

// Calls a handler with the stream (and more arguments), the stream kept alive throughout.
template <class... Extra>
void callStreamHandler(IoMStream& stream, const ScriptApi::Binding::LuaRef& handler, const char* name, Extra... extra)
{
    // The lock fails when no shared reference owns the stream, as during its constructor and
    // destructor; a signal arriving then is dropped.
    const std::shared_ptr<IoMStream> held = stream.weak_from_this().lock();
    if (!held)
        return;
    IoMLuaUtils::callHandlerWithArguments(held->luaState(), handler, QString::fromLatin1(name), [&](lua_State* L) {
        ScriptApi::Binding::pushObject(L, IoMShared<IoMStream>{held});
        (ScriptApi::Binding::pushInteger(L, extra), ...);
        // The number of values pushed: 2 for bytes written, 1 for the other two handlers.
        return 1 + int(sizeof...(Extra));
    });
}

} // namespace iom_stream_detail

void IoMStream::onReadyRead()
{
    iom_stream_detail::callStreamHandler(*this, readyReadHandler, "Stream ready read handler");
}

void IoMStream::onBytesWritten(qint64 bytes)
{
    iom_stream_detail::callStreamHandler(*this, bytesWrittenHandler, "Stream bytes written handler", int64_t(bytes));
}

void IoMStream::onAboutToClose()
{
    iom_stream_detail::callStreamHandler(*this, aboutToCloseHandler, "Stream about to close handler");
}

IoMSerial::IoMSerial(lua_State* L, IoMSerialManager& manager)
    : IoMStream(L), m_serialDevice(std::make_unique<IoMSerialIODevice>(manager))
{
    setDevice(m_serialDevice.get());
}

IoMSerial::~IoMSerial()
{
    // m_serialDevice is destroyed before the IoMStream base, so the stream lets go while the
    // device still exists.
    setDevice(nullptr);
}
