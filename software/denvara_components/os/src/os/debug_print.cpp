#include "os/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

void debugPrint(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return;
    // One write call, so lines from several threads do not interleave mid-line.
    const size_t length = std::strlen(buffer);
    ssize_t ignored = ::write(STDERR_FILENO, buffer, length);
    (void)ignored;
}
