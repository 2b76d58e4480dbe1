#pragma once

#include <functional>

class ZelvoApp;

// What the program's entry does around its application object: the compiled-in resources,
// the running instance's marker, the crash client, the graphics and style choices and the
// persistent types, then the application and its event loop. The event loop runs `session`
// (given) once it has started, and ends with what that answers, instead of waiting for the
// user: a benchmark's child measures the program as its users meet it so.
int runProgram(int argc, char** argv, const std::function<int(ZelvoApp&)>& session = {});
