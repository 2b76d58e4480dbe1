#pragma once

// Limits for a death test's child that runs work on outside input: past them the child
// fails instead of taking the machine's memory or running on. The address space may grow
// by a fixed number of bytes beyond what the child already maps (a sanitizer's reserved
// shadow is in that already), so a request for gigabytes fails in the child. Processor
// time, not the wall clock, ends a child that would loop for ever.

#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bounded_child {

// The bytes the process maps now (VmSize of /proc/self/status); 0 when unknown.
inline std::size_t mappedBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    std::size_t kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmSize:", 7) == 0) {
            kib = std::strtoull(line + 7, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kib * 1024;
}

// Allows the child `extraBytes` more address space and `cpuSeconds` more processor time.
inline bool limit(std::size_t extraBytes, rlim_t cpuSeconds)
{
    const std::size_t mapped = mappedBytes();
    if (mapped == 0)
        return false;
    rlimit memory;
    memory.rlim_cur = memory.rlim_max = rlim_t(mapped + extraBytes);
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    rlimit cpu;
    cpu.rlim_cur = cpu.rlim_max = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) + cpuSeconds;
    return setrlimit(RLIMIT_AS, &memory) == 0 && setrlimit(RLIMIT_CPU, &cpu) == 0;
}

// Room for the work of a preview or a rebuild of a few pixels and its tables.
constexpr std::size_t WORK_BYTES = std::size_t(768) << 20;
// Far above what the work takes in any build.
constexpr rlim_t WORK_SECONDS = 120;

} // namespace bounded_child
