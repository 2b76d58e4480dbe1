#pragma once

// What passes between the application and its crash monitor.
//
// The monitor is started as "<install folder>/orvane_monitor <pid> <service>"
// with the install folder as its working folder. It opens the application's
// shared block (shm name "/" + key, key = "SvgocsMRYql_" + pid, 436 bytes),
// opens or creates the named semaphore "/semaphore_<service>_<pid>" and posts
// it once it listens on the local stream socket crashMonitorSocketPath(), or,
// where that path does not fit a socket address, on the abstract name that
// crashMonitorAddress() makes of it; either end drops a peer of another user
// (SO_PEERCRED).
//
// Over that socket, as lines of text:
//   application -> monitor, on connecting:  "register <pid>\n"
//   application -> monitor, on a crash:     "crash <pid> <thread id> <signal> <fault address in hex>\n",
//                                           the backtrace, one frame a line, then "end\n"
//   monitor -> application, after the dump: "written\n", or "failed\n"
// Names of the shared block, semaphore and socket outlive their processes
// here: after a crash the monitor removes the block and its socket (the
// application removes the block itself when it ends normally or dumps a crash
// on its own, and the semaphore once it has waited).
//
// A crash that the monitor does not answer with "written" within
// CRASH_MONITOR_REPLY_TIMEOUT_MS is dumped by the application itself.

constexpr const char* CRASH_MONITOR_FILE_NAME = "/orvane_monitor";
constexpr const char* CRASH_SERVICE_NAME = "OrvaneZelvoCrashServices";
constexpr int CRASH_MONITOR_READY_TIMEOUT_MS = 2000;
constexpr int CRASH_MONITOR_REPLY_TIMEOUT_MS = 10000;
constexpr const char* CRASH_MONITOR_REPLY_WRITTEN = "written\n";
