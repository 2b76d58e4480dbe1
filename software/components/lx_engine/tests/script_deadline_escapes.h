#pragma once

// Scripts that try to run on past their run deadline through a message handler: Lua runs
// the handler of an error raised in the deadline's hook with hooks off. Every place that
// runs scripts must stop each of them with its "running longer than" error.
namespace script_test {

struct DeadlineEscape
{
    const char* name;
    const char* code;
};

inline constexpr DeadlineEscape kDeadlineEscapes[] = {
    {"xpcall whose handler never returns",
     "xpcall(function() while true do end end, function() while true do end end)"},
    {"xpcall in an endless loop",
     "while true do xpcall(function() while true do end end, function() while true do end end) end"},
    {"handler of an ordinary error that never returns", "xpcall(error, function() while true do end end)"},
    {"handler that catches again in its own handler",
     "local function h() while true do xpcall(function() while true do end end, h) end end "
     "xpcall(function() while true do end end, h)"},
};

} // namespace script_test
