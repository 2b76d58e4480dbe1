// Linked into every test executable, whatever its main: the sanitizer runtimes look these up
// at start.
// A sanitizer build's tests stop at the first finding, with its stack, count leaks, and read
// the committed suppressions (cmake/sanitizers); the variables (ASAN_OPTIONS and the like)
// still override these for a run by hand.
#if defined(__SANITIZE_THREAD__)
// Tests start helper processes (QProcess forks, then execs) while their threads run; the
// child only execs, so the thread sanitizer need not stop it.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=" KORVEL_SANITIZER_SUPPRESSIONS
           "/tsan.supp";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "suppressions=" KORVEL_SANITIZER_SUPPRESSIONS "/lsan.supp:print_suppressions=0";
}
#endif

#if defined(KORVEL_SANITIZER_BUILD)
// Read only where the undefined-behaviour sanitizer is built in.
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#endif
