#include "script/script_api/script_libraries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <lua.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>

#include "os/log_message.h"
#include "script/binding/lua_binding.h"
#include "script/script_sandbox.h"

namespace ScriptApi {

namespace script_libraries_detail {

constexpr unsigned scriptLogCategory = 6;
constexpr int severityNormal = 2;
constexpr int severityDebug = 5;

// The methods the hash functions accept: the seven the API names (MD4 to SHA-512) and
// the SHA-3 family that the same facility offers.
constexpr lua_Integer lastHashMethod = QCryptographicHash::RealSha3_512;

int errorTriple(lua_State* L, int error)
{
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

int nameOfNoFile(lua_State* L)
{
    // No file object can exist in a script state, so nothing is a file.
    lua_pushnil(L);
    return 1;
}

// Checks the method argument at index and answers the digest length, raising
// "Invalid hash method" for a method the hash facility does not know.
int checkHashMethod(lua_State* L, int index, QCryptographicHash::Algorithm& algorithm)
{
    const lua_Integer method = luaL_checkinteger(L, index);
    if (method < 0 || method > lastHashMethod)
        return luaL_error(L, "Invalid hash method");
    algorithm = static_cast<QCryptographicHash::Algorithm>(method);
    const int length = QCryptographicHash::hashLength(algorithm);
    if (length <= 0)
        return luaL_error(L, "Invalid hash method");
    return length;
}

// Hashes size bytes into digest (room for 64) and answers the digest's length. Qt's
// objects are gone before Lua can raise an error in the caller.
size_t digestOf(const char* bytes, size_t size, QCryptographicHash::Algorithm algorithm, char* digest)
{
    const QByteArray result =
        QCryptographicHash::hash(QByteArrayView(bytes, static_cast<qsizetype>(size)), algorithm);
    const size_t length = std::min<size_t>(static_cast<size_t>(result.size()), 64);
    std::memcpy(digest, result.constData(), length);
    return length;
}

// setmetatable without finalizers: the collector runs __gc with hooks off (after a run's
// deadline is cleared, and when the state closes), so a script's finalizer would run
// unbounded on the thread that collects. Upvalue 1 is the base library's setmetatable.
int setMetatableWithoutFinalizer(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finalizer)
            return luaL_error(L, "finalizers (__gc) are not available to scripts");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// The message handler that xpcall hands to Lua in place of the script's (upvalue 1). Lua
// calls a handler where the error was raised; for the deadline's error that is inside the
// hook, with hooks off, where nothing would stop the script's handler. Once the time is up
// the error therefore goes through unchanged.
int messageHandlerWithinDeadline(lua_State* L)
{
    if (runDeadlinePassed(L))
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// xpcall(f, msgh, ...) whose message handler runs only within the run's deadline.
// Upvalue 1 is the base library's xpcall.
int xpcallWithinDeadline(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &messageHandlerWithinDeadline, 1);
    lua_replace(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces the global function name by wrapper, a closure over it. Opened again into the
// same state (a new project in the same runner), a function is wrapped once only.
void wrapGlobalFunction(lua_State* L, const char* name, lua_CFunction wrapper)
{
    lua_getglobal(L, name);
    if (lua_tocfunction(L, -1) == wrapper) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, wrapper, 1);
    lua_setglobal(L, name);
}

// Lua's pattern functions backtrack inside C, where the run deadline's hook never fires:
// k quantified items over n bytes can take about C(n+k, k) steps for one start position,
// and one step can itself scan the subject (%b, a back reference) or a long set, so a
// short pattern on a short text can hold the thread for minutes. Before a pattern runs,
// its worst case is estimated from the pattern and the subject and a pattern over
// patternStepLimit is refused. The limit keeps the worst case near one second on an
// ordinary machine while `^(.-)=(.*)$` still passes on a line of 10 KB.
constexpr double patternStepLimit = 6e7;
// Bytes of subject scanned while refining an estimate; past it the pattern is refused.
constexpr double patternScanLimit = 2e8;
// Single-byte tests (of a byte against a class, or of one member of a set) that make one
// step of the estimate: what one path of a short pattern costs.
constexpr double patternTestsPerStep = 4;
// Bytes a plain search compares in one step (it compares with memcmp).
constexpr double plainBytesPerStep = 16;

// True when c is in the class %letter (Lua's classes, C locale); other letters stand for
// themselves.
bool inPatternClass(unsigned char c, char letter)
{
    bool in = false;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'a': in = std::isalpha(c); break;
    case 'c': in = std::iscntrl(c); break;
    case 'd': in = std::isdigit(c); break;
    case 'g': in = std::isgraph(c); break;
    case 'l': in = std::islower(c); break;
    case 'p': in = std::ispunct(c); break;
    case 's': in = std::isspace(c); break;
    case 'u': in = std::isupper(c); break;
    case 'w': in = std::isalnum(c); break;
    case 'x': in = std::isxdigit(c); break;
    default: return static_cast<unsigned char>(letter) == c;
    }
    return std::isupper(static_cast<unsigned char>(letter)) ? !in : in;
}

// The end of the single-character class starting at pattern[at] ('.', "%x", "[set]" or a
// byte), or npos when it is malformed (Lua reports that itself).
size_t patternClassEnd(std::string_view pattern, size_t at)
{
    if (pattern[at] == '%')
        return at + 1 < pattern.size() ? at + 2 : std::string_view::npos;
    if (pattern[at] != '[')
        return at + 1;
    size_t i = at + 1;
    if (i < pattern.size() && pattern[i] == '^')
        ++i;
    // A ']' right after the opening is a member, not the end.
    bool first = true;
    while (i < pattern.size()) {
        if (pattern[i] == ']' && !first)
            return i + 1;
        i += pattern[i] == '%' ? 2 : 1;
        first = false;
    }
    return std::string_view::npos;
}

// Byte tests of one match of the class pattern[begin, end): a set is tried member by
// member.
double classTestCost(std::string_view pattern, size_t begin, size_t end)
{
    return pattern[begin] == '[' ? static_cast<double>(end - begin) : 1.0;
}

// True when c matches the class pattern[begin, end) found by patternClassEnd.
bool matchesPatternClass(unsigned char c, std::string_view pattern, size_t begin, size_t end)
{
    if (pattern[begin] == '.')
        return true;
    if (pattern[begin] == '%')
        return inPatternClass(c, pattern[begin + 1]);
    if (pattern[begin] != '[')
        return static_cast<unsigned char>(pattern[begin]) == c;
    size_t i = begin + 1;
    const bool negated = pattern[i] == '^';
    if (negated)
        ++i;
    const size_t close = end - 1;
    bool member = false;
    while (i < close) {
        if (pattern[i] == '%' && i + 1 < close) {
            member = member || inPatternClass(c, pattern[i + 1]);
            i += 2;
        } else if (i + 2 < close && pattern[i + 1] == '-') {
            member = member || (static_cast<unsigned char>(pattern[i]) <= c && c <= static_cast<unsigned char>(pattern[i + 2]));
            i += 3;
        } else {
            member = member || static_cast<unsigned char>(pattern[i]) == c;
            ++i;
        }
    }
    return member != negated;
}

// The longest run of subject bytes that the class pattern[begin, end) matches.
size_t longestClassRun(std::string_view subject, std::string_view pattern, size_t begin, size_t end)
{
    size_t longest = 0;
    size_t run = 0;
    for (const char c : subject) {
        run = matchesPatternClass(static_cast<unsigned char>(c), pattern, begin, end) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A quantified single-character item of a pattern: its class's bounds in the pattern.
struct QuantifiedItem
{
    size_t begin;
    size_t end;
};

// The estimated worst-case number of steps of matching pattern against subject, at one
// start position (anchored) or at every one.
//
// Each path of the backtracking search picks a length for every quantified item; the
// paths are at most C(n+k, k) for k items over n bytes (summed over start positions,
// C(n+k+1, k+1)), and at most the product of (longest run of bytes the item's class
// matches + 1), times n+1 starts when unanchored. '?' picks one of two lengths and counts
// as an item. A quantified item with nothing but captures after it ends the search at
// its first try, so it adds no branching, only its one scan.
//
// Along one path every item is tried at most once: a class costs a byte test, a set one
// test per byte of it, %f its set, and %b and a back reference may compare the rest of
// the subject. A path costs the sum of its items in steps of patternTestsPerStep tests.
double patternCostEstimate(std::string_view subject, std::string_view pattern, bool anchorAllowed)
{
    const double n = static_cast<double>(subject.size());
    size_t at = 0;
    bool anchored = false;
    if (anchorAllowed && !pattern.empty() && pattern[0] == '^') {
        anchored = true;
        at = 1;
    }
    QuantifiedItem items[64];
    size_t count = 0;
    size_t quantified = 0;
    double tests = 0;  // byte tests along one path
    double lastItemScan = 0;
    bool lastItemEnds = false;  // the last item is quantified and only captures follow
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '(' || c == ')') {
            ++at;
            continue;
        }
        lastItemEnds = false;
        if (c == '$' && at + 1 == pattern.size())
            break;
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] == 'b') {
            // Scans on from an opening byte until the bytes balance.
            const bool opens = at + 2 < pattern.size() && subject.find(pattern[at + 2]) != std::string_view::npos;
            tests += opens ? n + 1 : 1;
            at += 4;
            continue;
        }
        if (c == '%' && at + 1 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[at + 1]))) {
            tests += n + 1;  // compares with a capture of up to the whole subject
            at += 2;
            continue;
        }
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] == 'f') {
            at += 2;
            if (at >= pattern.size())
                break;
            const size_t end = patternClassEnd(pattern, at);
            if (end == std::string_view::npos)
                break;
            tests += 2 * classTestCost(pattern, at, end);
            at = end;
            continue;
        }
        const size_t end = patternClassEnd(pattern, at);
        if (end == std::string_view::npos)
            break;
        const double cost = classTestCost(pattern, at, end);
        tests += cost;
        if (end < pattern.size() && std::string_view("*+-?").find(pattern[end]) != std::string_view::npos) {
            if (count < std::size(items))
                items[count++] = {at, end};
            ++quantified;
            lastItemEnds = true;
            lastItemScan = (n + 1) * cost / patternTestsPerStep;
            at = end + 1;
        } else {
            at = end;
        }
    }
    const double perPath = std::max(1.0, tests / patternTestsPerStep);
    const double pathLimit = patternStepLimit / perPath;
    const double starts = anchored ? 1 : n + 1;
    if (lastItemEnds) {
        --quantified;
        if (count > quantified)
            count = quantified;
    }
    const double extra = lastItemEnds ? lastItemScan : 0;
    if (quantified == 0)
        return starts * perPath + extra;

    const double k = static_cast<double>(quantified);
    // C(n+k, k) anchored; C(n+k+1, k+1) over every start.
    double paths = 1;
    const double top = anchored ? n + k : n + k + 1;
    const double below = anchored ? k : k + 1;
    for (double i = 1; i <= below && paths <= pathLimit; ++i)
        paths = paths * (top - below + i) / i;
    if (paths <= pathLimit)
        return paths * perPath + extra;
    // The run bound needs a scan of the subject per distinct class; a pattern whose items
    // do not all fit the table, or whose scans would cost too much, stays refused.
    double scanned = 0;
    for (size_t i = 0; i < count; ++i)
        scanned += n * classTestCost(pattern, items[i].begin, items[i].end);
    if (count < quantified || scanned > patternScanLimit)
        return paths * perPath;
    double product = starts;
    size_t runs[std::size(items)];
    for (size_t i = 0; i < count && product <= pathLimit; ++i) {
        const std::string_view cls = pattern.substr(items[i].begin, items[i].end - items[i].begin);
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) {
            // An item of the same class as an earlier one: no need to scan again.
            if (pattern.substr(items[j].begin, items[j].end - items[j].begin) == cls) {
                runs[i] = runs[j];
                seen = true;
            }
        }
        if (!seen)
            runs[i] = longestClassRun(subject, pattern, items[i].begin, items[i].end);
        const size_t run = runs[i];
        product *= static_cast<double>(pattern[items[i].end] == '?' ? std::min<size_t>(run, 1) : run) + 1;
    }
    return std::min(paths, product) * perPath + extra;
}

// The steps of a search for the plain text of pattern: at every start whose first byte
// matches, a comparison of up to the whole pattern.
double plainSearchCost(size_t subjectSize, size_t patternSize)
{
    if (patternSize == 0 || patternSize > subjectSize)
        return 0;
    const double starts = static_cast<double>(subjectSize - patternSize + 1);
    return starts * static_cast<double>(patternSize) / plainBytesPerStep;
}

// Raises "pattern too complex for a subject of N bytes" when the pattern at index 2 of
// the call is estimated to run too long on the subject at index 1. find searches for the
// plain text when its fourth argument asks for it or the pattern has no special character.
void checkPatternCost(lua_State* L, bool anchorAllowed, int initIndex, bool isFind = false)
{
    // Numbers are read as their text, as the string library itself does.
    if (!lua_isstring(L, 1) || !lua_isstring(L, 2))
        return;
    size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    size_t patternSize = 0;
    const char* patternText = lua_tolstring(L, 2, &patternSize);
    const std::string_view pattern(patternText, patternSize);
    const bool plain = isFind && (lua_toboolean(L, 4) || pattern.find_first_of("^$*+?.([%-") == std::string_view::npos);
    std::string_view subject(text, size);
    // A start position narrows the subject to what the search can reach.
    if (initIndex > 0 && lua_type(L, initIndex) == LUA_TNUMBER && lua_isinteger(L, initIndex)) {
        lua_Integer init = lua_tointeger(L, initIndex);
        if (init < 0)
            init = std::max<lua_Integer>(static_cast<lua_Integer>(size) + init + 1, 1);
        if (init > 1)
            subject.remove_prefix(std::min(size, static_cast<size_t>(init - 1)));
    }
    const double cost = plain ? plainSearchCost(subject.size(), pattern.size())
                              : patternCostEstimate(subject, pattern, anchorAllowed);
    if (cost > patternStepLimit)
        luaL_error(L, "pattern too complex for a subject of %I bytes", static_cast<lua_Integer>(subject.size()));
}

// The guarded pattern functions call the string library's own function (upvalue 1)
// directly, in their own frame: Lua's argument errors keep naming the function as the
// script called it.
int guardedFind(lua_State* L)
{
    checkPatternCost(L, true, 3, true);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

int guardedMatch(lua_State* L)
{
    checkPatternCost(L, true, 3);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// gmatch takes '^' as a plain byte and tries every start position over its whole loop.
int guardedGmatch(lua_State* L)
{
    checkPatternCost(L, false, 0);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

int guardedGsub(lua_State* L)
{
    checkPatternCost(L, true, 0);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Replaces string[name] (the table strings reach as methods too) by guard over it, once.
void guardStringFunction(lua_State* L, int stringTable, const char* name, lua_CFunction guard)
{
    lua_getfield(L, stringTable, name);
    if (lua_tocfunction(L, -1) == guard || lua_tocfunction(L, -1) == nullptr) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, guard, 1);
    lua_setfield(L, stringTable, name);
}

} // namespace script_libraries_detail

using namespace script_libraries_detail;

int refusedIoFunction(lua_State* L)
{
    return errorTriple(L, EPERM);
}

int sudoExecute(lua_State* L)
{
    return errorTriple(L, EINVAL);
}

int openRestrictedIoLibrary(lua_State* L)
{
    // The standard library is not opened at all: "lines", "input" and "output" open files
    // by name and "read" would block the engine on the process's standard input, so every
    // entry that reaches a file or a stream is refused like "open".
    static const char* const refused[] = {"close", "flush", "open", "lines", "input", "output", "read", "write", "tmpfile"};
    lua_createtable(L, 0, 10);
    for (const char* name : refused) {
        lua_pushcfunction(L, &refusedIoFunction);
        lua_setfield(L, -2, name);
    }
    lua_pushcfunction(L, &nameOfNoFile);
    lua_setfield(L, -2, "type");
    return 1;
}

int openSudoLibrary(lua_State* L)
{
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &sudoExecute);
    lua_setfield(L, -2, "execute");
    return 1;
}

void openLibraries(lua_State* L)
{
    Binding::installPanicHandler(L);
    luaL_requiref(L, "", &luaopen_base, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, &luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_IOLIBNAME, &openRestrictedIoLibrary, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_STRLIBNAME, &luaopen_string, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, &luaopen_math, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, &luaopen_utf8, 1);
    lua_pop(L, 1);
    luaL_requiref(L, "sudo", &openSudoLibrary, 1);
    lua_pop(L, 1);

    // What would let a script reach files or run bytecode.
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    // Without an environment of its own to load into (see safeLoad).
    lua_pushnil(L);
    lua_pushcclosure(L, &safeLoad, 1);
    lua_setglobal(L, "load");
    wrapGlobalFunction(L, "setmetatable", &setMetatableWithoutFinalizer);
    wrapGlobalFunction(L, "xpcall", &xpcallWithinDeadline);
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    const int stringTable = lua_gettop(L);
    guardStringFunction(L, stringTable, "find", &guardedFind);
    guardStringFunction(L, stringTable, "match", &guardedMatch);
    guardStringFunction(L, stringTable, "gmatch", &guardedGmatch);
    guardStringFunction(L, stringTable, "gsub", &guardedGsub);
    lua_pop(L, 1);
    // Strings share one metatable whose __index is the real string table; hide it.
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        lua_pushliteral(L, "string");
        lua_setfield(L, -2, "__metatable");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_pushcfunction(L, &print);
    lua_setglobal(L, "print");
}

int print(lua_State* L)
{
    const int count = lua_gettop(L);
    if (count == 0)
        return 0;
    luaL_Buffer line;
    luaL_buffinit(L, &line);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&line);
    }
    luaL_pushresult(&line);
    logMessage(scriptLogCategory, severityDebug, "%s", lua_tostring(L, -1));
    lua_settop(L, count);
    return 0;
}

int log(lua_State* L)
{
    int count = lua_gettop(L);
    int severity = severityNormal;
    int message = 1;
    if (count == 2) {
        if (!lua_isnumber(L, 1)) {
            const char* shown = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : luaL_typename(L, 1);
            logMessage(scriptLogCategory, severityNormal, "%sInvalid log level [%s].", scriptLogPrefix, shown);
            return 0;
        }
        // A float without an exact integer value reads as 0.
        severity = Binding::narrowInteger(lua_tointeger(L, 1));
        message = 2;
    } else if (count == 0) {
        lua_settop(L, 1);
        count = 1;
    }
    size_t size = 0;
    const char* text = luaL_tolstring(L, message, &size);
    logMessage(scriptLogCategory, severity, "%s", size == 0 ? "\n" : text);
    lua_settop(L, count);
    return 0;
}

int getLogLevel(lua_State* L)
{
    lua_pushinteger(L, severityDebug);
    return 1;
}

int setLogLevel(lua_State* L)
{
    luaL_checkinteger(L, 1);
    return 0;
}

int formatRawData(lua_State* L)
{
    size_t size = 0;
    const char* bytes = luaL_checklstring(L, 1, &size);
    size_t separatorSize = 0;
    const char* separator = lua_gettop(L) >= 2 ? luaL_checklstring(L, 2, &separatorSize) : "";
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < size; ++i) {
        if (i > 0)
            luaL_addlstring(&text, separator, separatorSize);
        const auto byte = static_cast<unsigned char>(bytes[i]);
        luaL_addchar(&text, digits[byte >> 4]);
        luaL_addchar(&text, digits[byte & 0x0f]);
    }
    luaL_pushresult(&text);
    return 1;
}

int hashString(lua_State* L)
{
    QCryptographicHash::Algorithm algorithm{};
    checkHashMethod(L, 2, algorithm);
    size_t size = 0;
    const char* bytes = lua_isstring(L, 1) ? lua_tolstring(L, 1, &size) : "";
    char digest[64];
    const size_t length = digestOf(bytes, size, algorithm, digest);
    lua_pushlstring(L, digest, length);
    return 1;
}

int hashTable(lua_State* L)
{
    QCryptographicHash::Algorithm algorithm{};
    checkHashMethod(L, 2, algorithm);
    if (!lua_istable(L, 1))
        return luaL_error(L, "Argument #1 not a table");

    lua_Integer count = 0;
    while (lua_rawgeti(L, 1, count + 1) == LUA_TNUMBER) {
        lua_pop(L, 1);
        ++count;
    }
    lua_pop(L, 1);

    // The message lives in a userdata, so an error on the way leaks nothing.
    auto* message = static_cast<char*>(lua_newuserdata(L, static_cast<size_t>(count)));
    for (lua_Integer i = 0; i < count; ++i) {
        lua_rawgeti(L, 1, i + 1);
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(L, -1, &isInteger);
        if (!isInteger)
            return luaL_error(L, "number has no integer representation");
        message[i] = static_cast<char>(value & 0xff);
        lua_pop(L, 1);
    }
    char digest[64];
    const size_t length = digestOf(message, static_cast<size_t>(count), algorithm, digest);
    lua_createtable(L, static_cast<int>(length), 0);
    for (size_t i = 0; i < length; ++i) {
        lua_pushinteger(L, static_cast<unsigned char>(digest[i]));
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

} // namespace ScriptApi
