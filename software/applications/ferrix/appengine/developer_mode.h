#pragma once

// The process-wide developer mode: switched on at start-up when the command line carries
// the developer option ("d" or "developer") and never switched off. Read by the parts
// that offer developer-only choices (edition override, theme override, developer actions).
extern bool developerMode;
