// Reads a project file's gzip members, edited as the input says, on four threads and on
// one; any difference between the two readings stops the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gzip_members_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string fault = gzip_members_fuzz::checkInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "gzip members fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
