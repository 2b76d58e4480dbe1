#pragma once

// Where the script API's messages go in the program's log: the category of script
// messages, at the severity of problems a script's author should see.
namespace ScriptApi {

inline constexpr unsigned scriptApiLogCategory = 6;
inline constexpr int scriptApiProblemSeverity = 2;

} // namespace ScriptApi
