#include "test_main.h"

#include <QtCore/QCoreApplication>

namespace korvel::test {

int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations)
{
    return runTestsIn<QCoreApplication>(argc, argv, registrations);
}

} // namespace korvel::test

#if defined(__SANITIZE_THREAD__)
// Tests start helper processes (QProcess forks, then execs) while their threads run; the
// child only execs, so the thread sanitizer need not stop it.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options()
{
    return "die_after_fork=0";
}
#endif
