#include "os/log_message.h"

#include <cstdarg>

#include "os/log_dispatch.h"

int logMessage(unsigned category, int severity, const char* format, ...)
{
    const int32_t level = static_cast<int32_t>(category * 8 + severity + 130);
    va_list args;
    va_start(args, format);
    const int32_t result = logLineV(level, format, args);
    va_end(args);
    return result;
}
