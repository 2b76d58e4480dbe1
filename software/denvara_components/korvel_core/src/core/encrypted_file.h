#pragma once

#include <cstdint>

#include <QtCore/QByteArray>

class QIODevice;

// Reads a device whose content is stored in the scrambled form (IO-module scripts
// delivered as ".dat" files) and scrambles data that is to be written in that form.
//
// The scrambled form is a fixed file format kept so that such files stay exchangeable;
// it only keeps text from being readable at a glance. It is no protection: the start
// value and the transform are part of the format and anyone with the program can undo
// it, so nothing confidential may rely on it.
class EncryptedFile
{
public:
    // The mode in which bytes are unscrambled; any other value passes them unchanged.
    static constexpr int SCRAMBLED = 1;

    // The device stays with its owner.
    explicit EncryptedFile(QIODevice* device);
    // Flushes and closes the device when it is open; subclasses whose flush writes
    // something call it in their own destructor, while they still exist.
    virtual ~EncryptedFile();

    EncryptedFile(const EncryptedFile&) = delete;
    EncryptedFile& operator=(const EncryptedFile&) = delete;

    virtual void reset();
    virtual void flush();
    // The output has the length of the input.
    virtual QByteArray decode(const QByteArray& bytes) = 0;
    virtual QByteArray encode(const QByteArray& bytes) = 0;

    // False, changing nothing, when the device is already open; otherwise resets and
    // opens the device for reading.
    bool openRead();
    // Up to maxSize bytes, unscrambled in the scrambled mode; empty when the device is
    // not open for reading.
    QByteArray read(qint64 maxSize);

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    QIODevice* device() const { return m_device; }

private:
    QIODevice* m_device;
    int m_mode = SCRAMBLED;
};

// The byte-wise keystream scrambler of scramble_bytes.h, with one state for the bytes
// read and one for the bytes encoded, both starting at the format's start value.
class BasicEncryptedFile : public EncryptedFile
{
public:
    // Part of the file format: changing it makes existing files unreadable. It is no
    // secret (see EncryptedFile).
    static constexpr uint32_t START_VALUE = 0x3C9A51E7u;

    explicit BasicEncryptedFile(QIODevice* device);
    ~BasicEncryptedFile() override;

    void reset() override;
    QByteArray decode(const QByteArray& bytes) override;
    QByteArray encode(const QByteArray& bytes) override;

    uint32_t readState() const { return m_readState; }
    uint32_t writeState() const { return m_writeState; }

private:
    uint32_t m_writeState = START_VALUE;
    uint32_t m_readState = START_VALUE;
};
