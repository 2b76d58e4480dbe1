/*
 * Runs the benchmarks chosen on the command line, then destroys the shared application if one was
 * made.
 */
#include <benchmark/benchmark.h>

#include "gui_application.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    guiApplication().reset();
    return 0;
}
