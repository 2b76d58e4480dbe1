#include "allocation_counter.h"

#include <cstddef>
#include <cstdlib>

#include <execinfo.h>
#include <unistd.h>

// The count comes from glibc's allocator entry points, interposed here: operator new and
// Qt's containers both end in malloc, so every heap allocation of the thread is seen. A
// sanitizer build keeps the sanitizer's own allocator, and counts nothing.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KORVEL_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVEL_BENCH_SANITIZED 1
#endif

#ifndef KORVEL_BENCH_SANITIZED
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}
#endif

namespace {

thread_local bool t_counting = false;
thread_local uint64_t t_allocations = 0;

// KORVEL_BENCH_ALLOCATION_TRACES=1 prints the call stack of every counted allocation to
// standard error, which shows where a frame allocates.
bool tracesWanted()
{
    static const bool wanted = [] {
        const bool was = t_counting;
        t_counting = false;
        const bool set = std::getenv("KORVEL_BENCH_ALLOCATION_TRACES") != nullptr;
        t_counting = was;
        return set;
    }();
    return wanted;
}

inline void counted()
{
    if (!t_counting)
        return;
    ++t_allocations;
    if (tracesWanted()) {
        t_counting = false; // backtrace() allocates on its first call
        void* frames[40];
        const int depth = backtrace(frames, 40);
        static const char separator[] = "--- allocation\n";
        (void)!write(2, separator, sizeof separator - 1);
        backtrace_symbols_fd(frames, depth, 2);
        t_counting = true;
    }
}

} // namespace

#ifndef KORVEL_BENCH_SANITIZED
extern "C" {

void* malloc(size_t size)
{
    counted();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    counted();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    counted();
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size)
{
    counted();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    counted();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    counted();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

} // extern "C"
#endif

namespace bench {

AllocationCount::AllocationCount() : m_before(t_allocations)
{
    tracesWanted();
    t_counting = true;
}

AllocationCount::~AllocationCount()
{
    t_counting = false;
}

uint64_t AllocationCount::count() const
{
    return (m_counting ? t_allocations : m_paused) - m_before;
}

void AllocationCount::pause()
{
    if (!m_counting)
        return;
    m_paused = t_allocations;
    m_counting = false;
    t_counting = false;
}

void AllocationCount::resume()
{
    if (!m_counting) {
        m_before += t_allocations - m_paused;
        m_counting = true;
        t_counting = true;
    }
}

} // namespace bench
