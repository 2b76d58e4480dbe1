#pragma once

// What the thread sanitizer's own stack of our functions holds on the calling thread. It
// prints that stack only in a report (__sanitizer_print_stack_trace() walks the thread's
// real frames instead), so a death test races on purpose and matches the report's stack.
#if defined(__SANITIZE_THREAD__)
#include <thread>

namespace korvel::test {

// Written on the calling thread and on another one, with nothing between.
inline int unorderedOnPurpose = 0;

// Races on purpose; the sanitizer stops the program at its report with exit code 66. The
// value is read back and becomes the caller's exit code: a variable written but never read
// is dropped by the optimiser, writes and all, and there would be no race left to see.
__attribute__((noinline)) inline int raceOnPurpose()
{
    std::thread other([] { unorderedOnPurpose = 1; });
    unorderedOnPurpose = 2;
    other.join();
    return unorderedOnPurpose;
}

// The report's stack of a test's thread that called raceOnPurpose() from its body with
// nothing else left of ours on the sanitizer's stack: the body, then GoogleTest's caller.
inline constexpr const char* RACE_CALLED_FROM_THE_TEST_BODY_ALONE =
    "raceOnPurpose\\(\\)[^\n]*\n +#1 [^\n]*TestBody\\(\\)[^\n]*\n +#2 [^\n]*testing::";

} // namespace korvel::test
#endif
