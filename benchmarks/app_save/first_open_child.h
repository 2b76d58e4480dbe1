#pragma once

#include <functional>

// What a child run of the benchmark executable does, as its command line asks (make the
// headline project's file, or measure the first open of a fresh process), with the
// application it makes for that; empty for the ordinary benchmark run.
std::function<int()> firstOpenChildRun(int argc, char** argv);
