// Feeds arbitrary bytes to the binary object stream reader. The first byte chooses
// whether the input is a whole file (header checks included) or the body behind a valid
// header; the body is read as an array file whose objects read every value kind.

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include <QtCore/QString>

#include "binary_stream_fuzz_input.h"

namespace binary_stream_fuzz {

// An in-memory file, so every input is a real path for the reader to open.
class MemoryFile
{
public:
    MemoryFile() : m_fd(memfd_create("stream_fuzz", 0)), m_path(QStringLiteral("/proc/self/fd/%1").arg(m_fd)) {}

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

} // namespace binary_stream_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (binary_stream_fuzz::registerTypes(), true);
    static binary_stream_fuzz::MemoryFile file;
    (void)registered;
    if (size == 0)
        return 0;
    binary_stream_fuzz::readArrayFile(file.write(binary_stream_fuzz::fileForInput(data, size)));
    return 0;
}
