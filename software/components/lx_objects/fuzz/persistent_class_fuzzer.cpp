// Feeds arbitrary bytes to the readers of every registered persistent class and value
// type, and checks that what they accept writes and reads back unchanged. With
// KORVEL_FUZZ_WRITE_SEEDS set to a folder, it first writes one seed per type there: the
// writing of a new object of the type.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "persistent_class_fuzz_input.h"

namespace persistent_class_fuzz {

void writeSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const auto& types = creatableTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i].typeNumber > 0xFFFF)
            continue;
        std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(types[i].typeNumber));
        QFile seed(QDir(folder).filePath(QStringLiteral("new_%1").arg(types[i].typeNumber)));
        seed.open(QIODevice::WriteOnly | QIODevice::Truncate);
        seed.write(inputFor(types[i].typeNumber, currentStreamVersion, written(*object)));
    }
}

} // namespace persistent_class_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    persistent_class_fuzz::creatableTypes();
    if (const char* folder = std::getenv("KORVEL_FUZZ_WRITE_SEEDS"))
        persistent_class_fuzz::writeSeeds(QString::fromLocal8Bit(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = persistent_class_fuzz::checkInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "persistent class fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
