#pragma once

// Developer output: printf-formatted into a 512-byte buffer (cut to 511
// characters), written unchanged to the debugger output (standard error here).
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
