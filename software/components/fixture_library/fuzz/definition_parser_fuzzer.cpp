// Feeds arbitrary text to the fixture definition parser, the reader of definitions that
// come from the online library and from users' own files.

#include <cstdint>
#include <cstdlib>

#include "definition_parser_fuzz_input.h"

namespace {

const definition_parser_fuzz::FunctionList& functions()
{
    static const definition_parser_fuzz::FunctionList list =
        definition_parser_fuzz::readFunctions(QStringLiteral(KORVEL_FUZZ_FUNCTIONS_FILE));
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    functions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!definition_parser_fuzz::checkInput(data, size, functions()).empty())
        std::abort();
    return 0;
}
