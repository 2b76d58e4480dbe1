// Feeds arbitrary bytes to the binary object stream reader. The first byte chooses
// whether the input is a whole file (header checks included) or the body behind a valid
// header; the body is read as an array file whose objects read every value kind.

#include <cstdint>

#include "binary_stream_fuzz_input.h"
#include "fuzz_memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = (binary_stream_fuzz::registerTypes(), true);
    static korvel_fuzz::MemoryFile file;
    (void)registered;
    if (size == 0)
        return 0;
    binary_stream_fuzz::readArrayFile(file.write(binary_stream_fuzz::fileForInput(data, size)));
    return 0;
}
