#pragma once

// An in-memory file for the fuzz targets, so that every input is a real path for the
// readers to open without touching the disk.

#include <sys/mman.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace korvel_fuzz {

class MemoryFile
{
public:
    MemoryFile() : m_fd(memfd_create("korvel_fuzz", 0)), m_path(QStringLiteral("/proc/self/fd/%1").arg(m_fd)) {}
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const QString& write(const QByteArray& bytes)
    {
        if (ftruncate(m_fd, 0) != 0)
            return m_path;
        if (!bytes.isEmpty() && pwrite(m_fd, bytes.constData(), size_t(bytes.size()), 0) < 0)
            return m_path;
        return m_path;
    }

private:
    int m_fd;
    QString m_path;
};

} // namespace korvel_fuzz
