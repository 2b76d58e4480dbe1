#include "os/failed_check.h"

#include <cstdlib>

#include "os/debug_print.h"

void fatalError(const std::string& message, unsigned line, const char* sourcePath)
{
    debugPrint("Error %s at line %d in file %s\n", message.c_str(), static_cast<int>(line), sourcePath);
    std::abort();
}

void reportError(const std::string& message, unsigned line, const char* sourcePath)
{
    debugPrint("Error %s at line %d in file %s\n", message.c_str(), static_cast<int>(line), sourcePath);
}
