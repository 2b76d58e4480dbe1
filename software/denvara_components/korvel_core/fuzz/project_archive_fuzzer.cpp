// Packs a database folder built from arbitrary bytes into a project file's archive, opens
// it as a project is opened (unpacked, then its database loaded), and counts as a finding
// any error the load lets escape other than the database's own, and anything a refused
// open leaves behind. Its seeds are the database folder fuzzer's: the inputs are laid out
// alike.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "project_archive_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/project_archive_fuzz-XXXXXX"));
    const std::string fault = project_archive_fuzz::checkInput(scratch.path(), data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "project archive fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
