#pragma once

#include <string>

// Handlers of failed checks. Messages name the failed condition, e.g.
// "Assert: 'isStopped()' is FALSE", and are written as
// "Error <message> at line <line> in file <path>\n" to the debugger output.

// Writes the report and ends the process at once (no unwinding).
[[noreturn]] void fatalError(const std::string& message, unsigned line, const char* sourcePath);

// Writes the same report and returns; for checks the program survives.
void reportError(const std::string& message, unsigned line, const char* sourcePath);

// Check macros that build the standard message texts from the condition's source text.
#define KORVEL_ASSERT(cond) \
    do { if (!(cond)) ::fatalError("Assert: '" #cond "' is FALSE", __LINE__, __FILE__); } while (0)
#define KORVEL_TRAP(cond) \
    do { if (cond) ::fatalError("Trap: '" #cond "' is TRUE", __LINE__, __FILE__); } while (0)
#define KORVEL_LOGIC_ERROR(cond) \
    do { if (cond) ::fatalError("Logic error: '" #cond "' is TRUE", __LINE__, __FILE__); } while (0)
#define KORVEL_REPORT_ASSERT(cond) \
    do { if (!(cond)) ::reportError("Assert: '" #cond "' is FALSE", __LINE__, __FILE__); } while (0)
