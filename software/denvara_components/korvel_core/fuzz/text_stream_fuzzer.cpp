// Feeds arbitrary bytes to the text object stream reader, as the binary target does to
// the binary one. With KORVEL_FUZZ_WRITE_SEEDS set to a folder, it first writes seed
// inputs there: array files of objects that hold every value kind.

#include <cstdint>
#include <cstdlib>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fuzz_memory_file.h"
#include "stream/text_out_stream.h"
#include "text_stream_fuzz_input.h"

namespace text_stream_fuzz {

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    QTemporaryDir scratch;
    binary_stream_fuzz::EveryKindObject everyKind;
    binary_stream_fuzz::NamedByteObject named;
    named.name = QStringLiteral("Red");
    named.value = 3;
    const std::pair<const char*, std::vector<const Archive::ObjectBase*>> seeds[] = {
        {"every_kind_file", {&everyKind}},
        {"function_array_file", {&named, &named}},
    };
    for (const auto& [name, objects] : seeds) {
        const QString path = scratch.filePath(QString::fromLatin1(name));
        {
            TextOutStream out(currentStreamVersion);
            out.open(path);
            binary_stream_fuzz::writeArrayElement(out, objects);
            out.close();
        }
        QFile written(path);
        written.open(QIODevice::ReadOnly);
        QFile seed(QDir(folder).filePath(QString::fromLatin1(name)));
        seed.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // An even first byte: the rest is the whole file.
        seed.write(QByteArray(1, '\0') + written.readAll());
    }
}

} // namespace text_stream_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    binary_stream_fuzz::registerTypes();
    if (const char* folder = std::getenv("KORVEL_FUZZ_WRITE_SEEDS"))
        text_stream_fuzz::writeSeeds(QString::fromLocal8Bit(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static korvel_fuzz::MemoryFile file;
    if (size == 0)
        return 0;
    text_stream_fuzz::readArrayFile(file.write(text_stream_fuzz::fileForInput(data, size)));
    return 0;
}
