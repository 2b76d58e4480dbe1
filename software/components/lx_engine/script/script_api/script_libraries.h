#pragma once

#include "io_modules/script_api_constants.h"

struct lua_State;

// The standard libraries a controller script sees, and the API functions that live with
// them: print and log into the program's log (category 6), the log level, and three small
// data functions.
namespace ScriptApi {

// The prefix of every message that the script API logs or raises.
inline constexpr const char* scriptLogPrefix = scriptActionLogPrefix;

// Opens, as globals and in the module cache: the base library (also under the empty
// name), "table", "io" (restricted), "string", "math", "utf8" and "sudo"; then sets
// "print". Scripts are untrusted, so nothing that reaches files, processes or native code
// is left: no "package" library (no require of native code, no loadlib), no "dofile",
// "loadfile" or "string.dump", "load" takes text chunks only, the string metatable
// cannot be reached from a script, "setmetatable" refuses a metatable with a "__gc"
// finalizer (the collector runs it with the run deadline off), "xpcall" runs its message
// handler only while the run deadline holds (Lua runs the handler of the deadline's own
// error with hooks off), and "find", "match", "gmatch" and "gsub" of "string" (methods
// of strings too) are our own matcher's (script_patterns.h), which stops at the run
// deadline where Lua's would backtrack on inside one C call.
void openLibraries(lua_State* L);

// The "io" table: every function that would reach a file or a process stream answers
// refusedIoFunction's triple; "popen" is absent.
int openRestrictedIoLibrary(lua_State* L);
// nil, the text of EPERM and 1, whatever the arguments.
int refusedIoFunction(lua_State* L);
// A table holding one function, "execute" (sudoExecute).
int openSudoLibrary(lua_State* L);
// nil, the text of EINVAL and 22, whatever the arguments.
int sudoExecute(lua_State* L);

// print(...): the arguments' texts joined by TABs, logged at severity 5.
int print(lua_State* L);
// log(text) at severity 2, or log(level, text).
int log(lua_State* L);
// get_log_level(): always 5.
int getLogLevel(lua_State* L);
// set_log_level(level): checks its integer argument and changes nothing.
int setLogLevel(lua_State* L);
// format_raw_data(bytes [, separator]): two lowercase hexadecimal digits a byte.
int formatRawData(lua_State* L);
// hash_string(text, method): the digest as a string of raw bytes.
int hashString(lua_State* L);
// hash_table(table, method): the digest of the table's leading byte values, as a table.
int hashTable(lua_State* L);

} // namespace ScriptApi
