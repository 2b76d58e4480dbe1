/*
 * Matches Lua patterns against subject strings by recursive backtracking and provides find, match,
 * gmatch and gsub on top of it. Each entry point fills a MatchState with prepare, calls restart
 * before every start position, and runs match, which alternates with matchBody and the expand and
 * capture helpers. The matcher raises nothing itself: it records the first failure in the state
 * and unwinds with null, so raiseFailure must run before a null result is taken as "no match".
 * Steps are counted across all start positions of a call, which keeps the run deadline effective
 * for many short attempts as well as one long one.
 */
#include "script/script_api/script_patterns.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include <lua.hpp>

#include "script/script_sandbox.h"

namespace ScriptApi {

namespace script_patterns_detail {

// Lua's own limits, so that scripts meet the same errors: captures per pattern and the
// depth of the matcher's recursion ("pattern too complex").
constexpr int maxCaptures = 32;
// Bounds the C++ stack, since each nested match costs one level; plain characters are consumed in
// matchBody's loop and cost none.
constexpr int maxMatchDepth = 200;
// Steps of the matcher between two looks at the clock.
constexpr unsigned clockCheckInterval = 4096;

// Both markers are negative, so a length of zero or more means a closed capture with text.
constexpr ptrdiff_t captureUnfinished = -1;
constexpr ptrdiff_t capturePosition = -2;

// Why a match stopped early: a malformed pattern (raised as Lua's error with the
// argument) or the run deadline.
enum class Failure
{
    None,
    Deadline,
    EndsWithEscape,
    MissingBracket,
    MissingFrontierSet,
    MissingBalanceArguments,
    TooManyCaptures,
    InvalidPatternCapture,
    InvalidCaptureIndex,
    TooComplex,
};

// One capture: where it starts in the subject, and either its byte length or one of the two
// negative markers.
struct Capture
{
    const char* init;
    ptrdiff_t length;
};

// Everything of one match attempt. Trivially destructible on purpose: Lua raises its
// errors with longjmp, which may pass over it.
struct MatchState
{
    // The pointers borrow from Lua strings, which must stay on the stack or in an upvalue for as
    // long as the state is used.
    const char* subjectBegin;
    const char* subjectEnd;
    const char* patternEnd;
    lua_State* L;
    // Levels of recursion still allowed, counted down from maxMatchDepth to 0.
    int depth;
    // Number of captures opened so far; entries of captures at or above it are uninitialised or
    // stale and must not be read.
    int level;
    unsigned long long steps;
    // The value of steps at which the clock is next read; steps may jump past it when a long
    // comparison is charged in bulk.
    unsigned long long nextClockCheck;
    Failure failure;
    // The capture number shown by InvalidCaptureIndex; the other failures ignore it.
    int failureArgument;
    Capture captures[maxCaptures];
};

// Keeps only the first failure, so errors met while unwinding don't hide the cause. The constant
// false lets step return it directly.
bool fail(MatchState& ms, Failure failure, int argument = 0)
{
    if (ms.failure == Failure::None) {
        ms.failure = failure;
        ms.failureArgument = argument;
    }
    return false;
}

// Counts one step; every clockCheckInterval steps the deadline is looked at.
bool step(MatchState& ms)
{
    // A stopped match stays stopped: every later step refuses too, so the backtracking above it
    // can't start new work.
    if (ms.failure != Failure::None)
        return false;
    if (++ms.steps < ms.nextClockCheck)
        return true;
    ms.nextClockCheck = ms.steps + clockCheckInterval;
    return !runDeadlinePassed(ms.L) || fail(ms, Failure::Deadline);
}

// Takes c as an unsigned byte value (0 to 255), as the ctype functions require; their answers
// follow the process's C locale.
bool matchesClass(int c, int letter)
{
    bool result = false;
    switch (std::tolower(letter)) {
    case 'a': result = std::isalpha(c); break;
    case 'c': result = std::iscntrl(c); break;
    case 'd': result = std::isdigit(c); break;
    case 'g': result = std::isgraph(c); break;
    case 'l': result = std::islower(c); break;
    case 'p': result = std::ispunct(c); break;
    case 's': result = std::isspace(c); break;
    case 'u': result = std::isupper(c); break;
    case 'w': result = std::isalnum(c); break;
    case 'x': result = std::isxdigit(c); break;
    case 'z': result = c == 0; break;  // kept by 5.3 for old scripts
    // Not a class letter, so the escape stands for the character itself: "%." matches only a dot.
    // This returns before the upper-case negation below.
    default: return letter == c;
    }
    // An upper-case letter is the complement: "%D" looks up 'd' and inverts the answer, so it
    // accepts 'x' and refuses '7'.
    return std::isupper(letter) ? !result : result;
}

// The end of the single-character class at p ('x', '.', "%x" or "[set]"); null on a
// malformed pattern.
const char* classEnd(MatchState& ms, const char* p)
{
    // Reads one byte unchecked, so p must be before patternEnd; matchBody tests for the end of the
    // pattern first.
    const char c = *p++;
    if (c == '%') {
        if (p >= ms.patternEnd) {
            fail(ms, Failure::EndsWithEscape);
            return nullptr;
        }
        return p + 1;
    }
    if (c == '[') {
        if (p < ms.patternEnd && *p == '^')
            ++p;
        // The first byte of a set is a member even when it is ']'.
        do {
            if (p >= ms.patternEnd) {
                fail(ms, Failure::MissingBracket);
                return nullptr;
            }
            const char member = *p++;
            // An escaped byte is skipped with its '%', so the ']' in "[%]]" doesn't close the set.
            // Running off the end is reported by the check at the top of the loop, which the loop
            // condition leads back to.
            if (member == '%' && p < ms.patternEnd)
                ++p;
        } while (p >= ms.patternEnd || *p != ']');
        return p + 1;
    }
    return p;
}

// Whether c is in the set from '[' at p to its ']' at last.
bool matchesSet(int c, const char* p, const char* last)
{
    // The answer for a byte found in the set; '^' flips it, and falling out of the loop returns
    // the opposite.
    bool member = true;
    if (p[1] == '^') {
        member = false;
        ++p;
    }
    while (++p < last) {
        if (*p == '%') {
            ++p;
            if (matchesClass(c, static_cast<unsigned char>(*p)))
                return member;
        } else if (p[1] == '-' && p + 2 < last) {
            // A range needs a byte after the '-' and before the closing ']'. In "[a-c]" p moves on
            // to 'c' and p[-2] is 'a'; in "[a-]" the test above fails, so 'a' and '-' are both
            // plain members.
            p += 2;
            if (static_cast<unsigned char>(p[-2]) <= c && c <= static_cast<unsigned char>(*p))
                return member;
        } else if (static_cast<unsigned char>(*p) == c) {
            return member;
        }
    }
    return !member;
}

// Tests one subject byte against the class from p to ep, which must come from classEnd. The end of
// the subject matches nothing, not even '.', and this is what stops the expand loops.
bool matchesSingle(const MatchState& ms, const char* s, const char* p, const char* ep)
{
    if (s >= ms.subjectEnd)
        return false;
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
    case '.': return true;
    case '%': return matchesClass(c, static_cast<unsigned char>(p[1]));
    case '[': return matchesSet(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(MatchState& ms, const char* s, const char* p);

// Here p points at the two delimiters after "%b". Returns the position after the balancing close:
// for "(a(b)c)" with "%b()" the depth goes 1, 2, 1, 0 and the whole text is taken.
const char* matchBalance(MatchState& ms, const char* s, const char* p)
{
    if (p + 1 >= ms.patternEnd) {
        fail(ms, Failure::MissingBalanceArguments);
        return nullptr;
    }
    if (s >= ms.subjectEnd || *s != *p)
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < ms.subjectEnd) {
        if (!step(ms))
            return nullptr;
        // The closing test comes first, so with equal delimiters, as in "%b||", the next one
        // closes instead of nesting.
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// Serves '*' and '+'; ep is at the quantifier, so the rest of the pattern starts at ep + 1. For
// '+' the caller has already consumed the one required byte, which is why a count of 0 is
// acceptable here.
const char* maxExpand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t count = 0;
    while (matchesSingle(ms, s + count, p, ep)) {
        if (!step(ms))
            return nullptr;
        ++count;
    }
    // Longest first, then one shorter at a time.
    while (count >= 0) {
        if (const char* end = match(ms, s + count, ep + 1))
            return end;
        // A null from match is either a mismatch, which is worth a shorter try, or a stopped
        // match, which must unwind at once.
        if (ms.failure != Failure::None)
            return nullptr;
        --count;
    }
    return nullptr;
}

// Serves '-': tries the rest of the pattern first and takes one more byte only when that fails. It
// needs no step of its own because each match call counts at least one, unless the depth limit
// stops it.
const char* minExpand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        if (const char* end = match(ms, s, ep + 1))
            return end;
        if (ms.failure != Failure::None || !matchesSingle(ms, s, p, ep))
            return nullptr;
        ++s;
    }
}

// Opens a capture and matches the rest of the pattern inside this call, so a failure can take the
// capture back before the caller tries another way. The marker in what is either unfinished or
// position.
const char* startCapture(MatchState& ms, const char* s, const char* p, ptrdiff_t what)
{
    if (ms.level >= maxCaptures) {
        fail(ms, Failure::TooManyCaptures);
        return nullptr;
    }
    ms.captures[ms.level].init = s;
    ms.captures[ms.level].length = what;
    ++ms.level;
    const char* end = match(ms, s, p);
    if (!end)
        --ms.level;
    return end;
}

const char* endCapture(MatchState& ms, const char* s, const char* p)
{
    // The innermost open capture is the last one still unfinished. In "((a)b)" the first ')'
    // closes index 1; the second finds that closed and goes on to index 0.
    int open = ms.level - 1;
    while (open >= 0 && ms.captures[open].length != captureUnfinished)
        --open;
    if (open < 0) {
        fail(ms, Failure::InvalidPatternCapture);
        return nullptr;
    }
    ms.captures[open].length = s - ms.captures[open].init;
    const char* end = match(ms, s, p);
    // Reopens the capture, so that another path through the pattern can reach this ')' again and
    // close it elsewhere.
    if (!end)
        ms.captures[open].length = captureUnfinished;
    return end;
}

const char* matchCapture(MatchState& ms, const char* s, int letter)
{
    // "%1" is index 0, and "%0" gives -1 and is refused. A capture that is still open is refused
    // too, because its length isn't known yet.
    const int index = letter - '1';
    if (index < 0 || index >= ms.level || ms.captures[index].length == captureUnfinished) {
        fail(ms, Failure::InvalidCaptureIndex, index + 1);
        return nullptr;
    }
    const ptrdiff_t length = ms.captures[index].length;
    // A position capture has no text, so nothing repeats it.
    if (length < 0 || ms.subjectEnd - s < length)
        return nullptr;
    // Charges the comparison by its size, so 1600 bytes count as 100 steps and long back
    // references still bring the clock check nearer.
    ms.steps += static_cast<unsigned long long>(length / 16);
    if (std::memcmp(ms.captures[index].init, s, static_cast<size_t>(length)) != 0)
        return nullptr;
    return s + length;
}

// The end of the match of the pattern from p against the subject from s; null when it
// does not match or the match stopped (ms.failure says why).
const char* matchBody(MatchState& ms, const char* s, const char* p)
{
    for (;;) {
        if (!step(ms))
            return nullptr;
        if (p == ms.patternEnd)
            return s;
        switch (*p) {
        case '(':
            if (p + 1 < ms.patternEnd && p[1] == ')')
                return startCapture(ms, s, p + 2, capturePosition);
            // A group returns from here rather than looping, because startCapture matches the
            // whole remaining pattern itself.
            return startCapture(ms, s, p + 1, captureUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case '$':
            // '$' is an anchor only as the last byte of the pattern; anywhere else it falls
            // through to the single-character case and matches itself.
            if (p + 1 == ms.patternEnd)
                return s == ms.subjectEnd ? s : nullptr;
            break;
        case '%':
            if (p + 1 < ms.patternEnd) {
                const char letter = p[1];
                if (letter == 'b') {
                    s = matchBalance(ms, s, p + 2);
                    if (!s)
                        return nullptr;
                    // Skips '%', 'b' and the two delimiters, whose presence matchBalance has
                    // checked.
                    p += 4;
                    continue;
                }
                if (letter == 'f') {
                    p += 2;
                    if (p >= ms.patternEnd || *p != '[') {
                        fail(ms, Failure::MissingFrontierSet);
                        return nullptr;
                    }
                    const char* ep = classEnd(ms, p);
                    if (!ep)
                        return nullptr;
                    // Both ends of the subject count as a zero byte, so "%f[%w]" matches before
                    // the 'a' of "a b" and again before the 'b'. The previous byte is read from
                    // the whole subject, even when the search began later through init.
                    const int previous = s == ms.subjectBegin ? 0 : static_cast<unsigned char>(s[-1]);
                    const int current = s < ms.subjectEnd ? static_cast<unsigned char>(*s) : 0;
                    // A frontier consumes no subject byte: only p moves on, and s stays where it
                    // is.
                    if (matchesSet(previous, p, ep - 1) || !matchesSet(current, p, ep - 1))
                        return nullptr;
                    p = ep;
                    continue;
                }
                if (std::isdigit(static_cast<unsigned char>(letter))) {
                    s = matchCapture(ms, s, static_cast<unsigned char>(letter));
                    if (!s)
                        return nullptr;
                    p += 2;
                    continue;
                }
            }
            // Other escapes are single-character classes. A lone '%' at the end also gets here,
            // and classEnd reports it.
            break;
        default:
            break;
        }
        // A single-character class, maybe quantified.
        const char* ep = classEnd(ms, p);
        if (!ep)
            return nullptr;
        const char quantifier = ep < ms.patternEnd ? *ep : '\0';
        if (!matchesSingle(ms, s, p, ep)) {
            // These three quantifiers accept zero occurrences, so the pattern goes on with s
            // unchanged; '+' or no quantifier makes it a mismatch.
            if (quantifier == '*' || quantifier == '?' || quantifier == '-') {
                p = ep + 1;
                continue;
            }
            return nullptr;
        }
        switch (quantifier) {
        case '?':
            // Taking the byte is tried by recursion so it can be undone; skipping it is the last
            // alternative and simply continues the loop.
            if (const char* end = match(ms, s + 1, ep + 1))
                return end;
            if (ms.failure != Failure::None)
                return nullptr;
            p = ep + 1;
            continue;
        case '+': return maxExpand(ms, s + 1, p, ep);
        case '*': return maxExpand(ms, s, p, ep);
        case '-': return minExpand(ms, s, p, ep);
        default:
            ++s;
            p = ep;
            continue;
        }
    }
}

// Each entry uses one level and gives it back on both paths, so depth is balanced after any
// return.
const char* match(MatchState& ms, const char* s, const char* p)
{
    if (ms.depth-- == 0) {
        ++ms.depth;
        fail(ms, Failure::TooComplex);
        return nullptr;
    }
    const char* end = matchBody(ms, s, p);
    ++ms.depth;
    return end;
}

// Leaves the captures array unset, which holds because level is 0 and entries are written before
// level grows. The pattern passed in must already be without its anchor, if the caller honours
// one.
void prepare(MatchState& ms, lua_State* L, const char* subject, size_t subjectSize, const char* pattern,
             size_t patternSize)
{
    ms.L = L;
    ms.subjectBegin = subject;
    ms.subjectEnd = subject + subjectSize;
    ms.patternEnd = pattern + patternSize;
    ms.depth = maxMatchDepth;
    ms.level = 0;
    ms.steps = 0;
    ms.nextClockCheck = clockCheckInterval;
    ms.failure = Failure::None;
    ms.failureArgument = 0;
}

// Before each new start position: no captures, full depth (the step count goes on, so
// the clock is still looked at).
void restart(MatchState& ms)
{
    ms.level = 0;
    ms.depth = maxMatchDepth;
}

// Raises the Lua error of a stopped match; returns when there is none.
void raiseFailure(const MatchState& ms)
{
    // These calls leave by longjmp, so callers must hold no object with a destructor when they
    // come here.
    lua_State* L = ms.L;
    switch (ms.failure) {
    case Failure::None: return;
    case Failure::Deadline: raiseRunDeadlineError(L); return;
    case Failure::EndsWithEscape: luaL_error(L, "malformed pattern (ends with '%%')"); return;
    case Failure::MissingBracket: luaL_error(L, "malformed pattern (missing ']')"); return;
    case Failure::MissingFrontierSet: luaL_error(L, "missing '[' after '%%f' in pattern"); return;
    case Failure::MissingBalanceArguments: luaL_error(L, "malformed pattern (missing arguments to '%%b')"); return;
    case Failure::TooManyCaptures: luaL_error(L, "too many captures"); return;
    case Failure::InvalidPatternCapture: luaL_error(L, "invalid pattern capture"); return;
    case Failure::InvalidCaptureIndex: luaL_error(L, "invalid capture index %%%d", ms.failureArgument); return;
    case Failure::TooComplex: luaL_error(L, "pattern too complex"); return;
    }
}

// Pushes capture i of the match [s, e) (the whole match for capture 0 of a pattern
// without captures).
void pushCapture(const MatchState& ms, int i, const char* s, const char* e)
{
    lua_State* L = ms.L;
    // Without any captures, index 0 stands for the whole match, which makes "%1" in a replacement
    // equal to "%0"; a higher index is an error.
    if (i >= ms.level) {
        if (i != 0)
            luaL_error(L, "invalid capture index %%%d", i + 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
        return;
    }
    const ptrdiff_t length = ms.captures[i].length;
    // A pattern such as "(a" can match to its end with the group still open; that shows up only
    // here, when the capture is asked for.
    if (length == captureUnfinished)
        luaL_error(L, "unfinished capture");
    if (length == capturePosition)
        lua_pushinteger(L, static_cast<lua_Integer>(ms.captures[i].init - ms.subjectBegin) + 1);
    else
        lua_pushlstring(L, ms.captures[i].init, static_cast<size_t>(length));
}

// Pushes the captures of a match (the whole match when there are none and s is given);
// answers how many.
int pushCaptures(const MatchState& ms, const char* s, const char* e)
{
    // find passes null for s because it has pushed the bounds itself and wants explicit captures
    // only, possibly none.
    const int count = (ms.level == 0 && s) ? 1 : ms.level;
    luaL_checkstack(ms.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        pushCapture(ms, i, s, e);
    return count;
}

// Lua 5.3's reading of a relative start position.
size_t relativePosition(lua_Integer position, size_t length)
{
    if (position >= 0)
        return static_cast<size_t>(position);
    // Negating in unsigned arithmetic is defined even for the smallest integer. With length 5, -1
    // gives 5 - 1 + 1 = 5, and -7 reaches before the start and gives 0, which findOrMatch raises
    // to 1.
    if (static_cast<size_t>(0u - static_cast<lua_Unsigned>(position)) > length)
        return 0;
    return length - static_cast<size_t>(0u - static_cast<lua_Unsigned>(position)) + 1;
}

bool hasSpecials(const char* pattern, size_t size)
{
    // strchr also finds its own terminator, so the second test keeps a zero byte in the pattern
    // from counting as special.
    for (size_t i = 0; i < size; ++i)
        if (std::strchr("^$*+?.([%-", pattern[i]) && pattern[i] != '\0')
            return true;
    return false;
}

// A plain search that looks at the clock as it goes: a long needle that almost matches
// at every start compares for as long as a hostile pattern would backtrack.
const char* plainSearch(MatchState& ms, const char* s, size_t size, const char* needle, size_t needleSize)
{
    if (needleSize == 0)
        return s;
    if (needleSize > size)
        return nullptr;
    const char* last = s + (size - needleSize);
    while (s <= last) {
        const void* first = std::memchr(s, needle[0], static_cast<size_t>(last - s) + 1);
        if (!first)
            return nullptr;
        s = static_cast<const char*>(first);
        // Charges the comparison ahead of time: a needle of 6400 bytes adds 100 steps per
        // candidate, plus the one from step, so the clock is read after about 41 candidates.
        ms.steps += needleSize / 64;
        if (!step(ms))
            return nullptr;
        if (std::memcmp(s + 1, needle + 1, needleSize - 1) == 0)
            return s;
        ++s;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find)
{
    size_t size = 0;
    size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &size);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    size_t init = relativePosition(luaL_optinteger(L, 3, 1), size);
    if (init < 1)
        init = 1;
    // A start of size + 1 is allowed, since an empty match can succeed there; anything beyond
    // yields nil.
    if (init > size + 1) {
        lua_pushnil(L);
        return 1;
    }
    MatchState ms;
    prepare(ms, L, subject, size, pattern, patternSize);
    if (find && (lua_toboolean(L, 4) || !hasSpecials(pattern, patternSize))) {
        const char* found = plainSearch(ms, subject + init - 1, size - init + 1, pattern, patternSize);
        raiseFailure(ms);
        if (found) {
            lua_pushinteger(L, static_cast<lua_Integer>(found - subject) + 1);
            // Bounds are one-based and inclusive: finding "ll" in "hello" gives 2 + 1 = 3 and 2 +
            // 2 = 4.
            lua_pushinteger(L, static_cast<lua_Integer>(found - subject + patternSize));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    const bool anchored = patternSize > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternSize;
    }
    const char* s = subject + init - 1;
    // The end of the subject is tried as a start too, so patterns that match nothing succeed
    // there, also in an empty subject. An anchored pattern gets one attempt only.
    do {
        restart(ms);
        const char* end = match(ms, s, pattern);
        raiseFailure(ms);
        if (end) {
            if (find) {
                lua_pushinteger(L, static_cast<lua_Integer>(s - subject) + 1);
                lua_pushinteger(L, static_cast<lua_Integer>(end - subject));
                return pushCaptures(ms, nullptr, nullptr) + 2;
            }
            return pushCaptures(ms, s, end);
        }
    } while (s++ < ms.subjectEnd && !anchored);
    lua_pushnil(L);
    return 1;
}

// The state of a gmatch loop, kept in a userdata beside the subject and the pattern.
struct GmatchState
{
    size_t position;  // where the next search starts
    ptrdiff_t lastMatch;  // end of the last match, -1 before the first
};

// One round of the iterator; upvalues 1 to 3 are the subject, the pattern and the GmatchState. '^'
// isn't stripped here, so at the front of a pattern it matches a literal '^'.
int gmatchStep(lua_State* L)
{
    size_t size = 0;
    size_t patternSize = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &size);
    const char* pattern = lua_tolstring(L, lua_upvalueindex(2), &patternSize);
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    MatchState ms;
    prepare(ms, L, subject, size, pattern, patternSize);
    for (const char* s = subject + state->position; s <= ms.subjectEnd; ++s) {
        restart(ms);
        const char* end = match(ms, s, pattern);
        raiseFailure(ms);
        // An empty match right where the last one ended would repeat forever.
        if (end && end - subject != state->lastMatch) {
            // The next search starts where this match ended. "%a*" on "abc" first ends at 3; the
            // empty match found there ends at 3 again, is skipped, and the loop finishes.
            state->position = static_cast<size_t>(end - subject);
            state->lastMatch = end - subject;
            return pushCaptures(ms, s, end);
        }
    }
    // One past the last valid start, so further calls skip the loop and go on returning nothing.
    state->position = size + 1;
    return 0;
}

// Appends the replacement text with "%0" to "%9" expanded. Index 3 also holds for a number, which
// lua_tolstring turns into a string in place.
void addReplacementString(const MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = ms.L;
    size_t size = 0;
    const char* replacement = lua_tolstring(L, 3, &size);
    for (size_t i = 0; i < size; ++i) {
        if (replacement[i] != '%') {
            luaL_addchar(&buffer, replacement[i]);
            continue;
        }
        ++i;
        // A '%' at the very end reads as a zero byte and so ends in the error below.
        const char escaped = i < size ? replacement[i] : '\0';
        if (!std::isdigit(static_cast<unsigned char>(escaped))) {
            if (escaped != '%')
                luaL_error(L, "invalid use of '%c' in replacement string", '%');
            luaL_addchar(&buffer, escaped);
        } else if (escaped == '0') {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        } else {
            pushCapture(ms, escaped - '1', s, e);
            // A position capture is an integer, so it is turned into text; removing the original
            // leaves exactly one value for the buffer to take.
            luaL_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(&buffer);
        }
    }
}

void addReplacement(const MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e, int replacementType)
{
    lua_State* L = ms.L;
    switch (replacementType) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = pushCaptures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        // The key is the first capture, or the whole match when the pattern has none. lua_gettable
        // honours an __index metamethod, so script code may run here.
        pushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        addReplacementString(ms, buffer, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        // false or nil keeps the original text.
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    // Takes the single value left on top by either branch; numbers are accepted, as lua_isstring
    // counts them as strings.
    luaL_addvalue(&buffer);
}

} // namespace script_patterns_detail

using namespace script_patterns_detail;

int patternFind(lua_State* L)
{
    return findOrMatch(L, true);
}

int patternMatch(lua_State* L)
{
    return findOrMatch(L, false);
}

int patternGmatch(lua_State* L)
{
    // The checks turn numbers into strings in place, and settop drops extra arguments, so the
    // closure gets exactly subject, pattern and state in that order.
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    auto* state = static_cast<GmatchState*>(lua_newuserdata(L, sizeof(GmatchState)));
    state->position = 0;
    state->lastMatch = -1;
    lua_pushcclosure(L, &gmatchStep, 3);
    return 1;
}

int patternGsub(lua_State* L)
{
    size_t size = 0;
    size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &size);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    const int replacementType = lua_type(L, 3);
    // The default can't cut a result short: the ends of counted matches strictly increase from 0
    // to size at most, so there are never more than size + 1.
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(size) + 1);
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING
                      || replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = patternSize > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternSize;
    }
    luaL_Buffer buffer;
    // From here on the buffer may keep its storage on the stack, so the helpers must leave the
    // stack balanced and reach the replacement by its absolute index 3.
    luaL_buffinit(L, &buffer);
    MatchState ms;
    prepare(ms, L, subject, size, pattern, patternSize);
    const char* s = subject;
    const char* lastMatch = nullptr;
    lua_Integer replaced = 0;
    while (replaced < maxReplacements) {
        restart(ms);
        const char* end = match(ms, s, pattern);
        raiseFailure(ms);
        // A match ending where the last one did is an empty one right behind it and is ignored;
        // one byte is copied instead, so the loop advances. An empty pattern on "ab" with "-"
        // gives "-a-b-" and 3.
        if (end && end != lastMatch) {
            ++replaced;
            addReplacement(ms, buffer, s, end, replacementType);
            s = lastMatch = end;
        } else if (s < ms.subjectEnd) {
            luaL_addchar(&buffer, *s++);
        } else {
            break;
        }
        if (anchored)
            break;
    }
    // Copies what is left after the replacement limit, an anchored attempt or the last match; at
    // the end of the subject this adds nothing.
    luaL_addlstring(&buffer, s, static_cast<size_t>(ms.subjectEnd - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, replaced);
    return 2;
}

void installPatternFunctions(lua_State* L, int stringTableIndex)
{
    // The index must be absolute, since each pushed function would shift a relative one such as
    // -1. Existing entries of the same names are overwritten.
    stringTableIndex = lua_absindex(L, stringTableIndex);
    const luaL_Reg functions[] = {
        {"find", &patternFind}, {"match", &patternMatch}, {"gmatch", &patternGmatch}, {"gsub", &patternGsub}};
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, stringTableIndex, function.name);
    }
}

} // namespace ScriptApi
