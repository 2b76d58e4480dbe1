#pragma once

#include <functional>
#include <initializer_list>

namespace korvel::test {

// Runs every test of the executable after calling the given start-up
// registrations once, as the application does before it reads any stream.
int runTests(int argc, char** argv, std::initializer_list<std::function<void()>> registrations = {});

} // namespace korvel::test
