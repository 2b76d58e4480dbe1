#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>

// A sequential device whose bytes arrive when the test feeds them, the way a socket's
// do: reads take only what has arrived so far.
class FeedDevice : public QIODevice
{
public:
    // Unbuffered by default so that every read reaches the fed bytes at once.
    explicit FeedDevice(OpenMode mode = ReadOnly | Unbuffered);

    void feed(QByteArrayView bytes);
    // Drops what was fed and read, keeping the allocation.
    void discardAll();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return pending() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 pending() const { return m_bytes.size() - m_offset; }

    QByteArray m_bytes;
    qsizetype m_offset = 0;
};
