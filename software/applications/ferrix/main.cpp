/*
 * Passes the command line to runProgram, whose result becomes the exit code.
 */
#include "app/program_entry.h"

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
