#include "core/encrypted_file.h"

#include <QtCore/QIODevice>

#include "core/scramble_bytes.h"

EncryptedFile::EncryptedFile(QIODevice* device) : m_device(device) {}

EncryptedFile::~EncryptedFile()
{
    // A subclass's own flush has already run in its destructor; this one is the empty
    // default and only the close is left.
    if (m_device && m_device->isOpen())
        m_device->close();
}

void EncryptedFile::reset() {}

void EncryptedFile::flush() {}

bool EncryptedFile::openRead()
{
    if (!m_device || m_device->isOpen())
        return false;
    reset();
    return m_device->open(QIODevice::ReadOnly);
}

QByteArray EncryptedFile::read(qint64 maxSize)
{
    if (!m_device || !m_device->isReadable() || maxSize <= 0)
        return QByteArray();
    const QByteArray bytes = m_device->read(maxSize);
    return m_mode == SCRAMBLED ? decode(bytes) : bytes;
}

BasicEncryptedFile::BasicEncryptedFile(QIODevice* device) : EncryptedFile(device) {}

BasicEncryptedFile::~BasicEncryptedFile()
{
    if (device() && device()->isOpen())
        flush();
}

void BasicEncryptedFile::reset()
{
    m_writeState = START_VALUE;
    m_readState = START_VALUE;
}

QByteArray BasicEncryptedFile::decode(const QByteArray& bytes)
{
    QByteArray output(bytes.size(), Qt::Uninitialized);
    unscrambleBytes(bytes.size(), bytes.constData(), output.data(), &m_readState);
    return output;
}

QByteArray BasicEncryptedFile::encode(const QByteArray& bytes)
{
    QByteArray output(bytes.size(), Qt::Uninitialized);
    scrambleBytes(bytes.size(), bytes.constData(), output.data(), &m_writeState);
    return output;
}
