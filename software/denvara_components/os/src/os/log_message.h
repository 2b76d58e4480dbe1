#pragma once

// The entry point of the runtime's log lines. Categories in use: 0 controller
// communications and auto-addressing, 4 playback, 5 trigger actions, 6 scripts,
// IO modules and integrations, 7 the application's own course (start-up);
// severities 0-5. The entry goes to the log
// dispatch at level category * 8 + severity + 130 and ends with a line feed.
// Returns -1 when formatting failed, otherwise 0.
int logMessage(unsigned category, int severity, const char* format, ...) __attribute__((format(printf, 3, 4)));
