#pragma once

// Prefetches that the optimiser keeps. GCC takes a function whose only effects are
// prefetches for a function without effects (const), and drops every call to it whose
// result is unused, which is every call: a helper that asks for a player's parameters or
// a parameter's top elements compiled to nothing wherever it was not inlined first, and
// a split-off part of one (the rest of a function after an early test) always was. The
// empty volatile statement is an effect the compiler must keep, and costs no instruction.
[[gnu::always_inline]] inline void prefetchLine(const void* address)
{
    __builtin_prefetch(address);
    asm volatile("");
}

// The same for a line about to be written. On the baseline x86-64 target the compiler
// has no write prefetch (it needs PRFCHW) and emits the read one: the line still comes
// ahead, only not yet owned. Emitting the write form by hand measured no faster.
[[gnu::always_inline]] inline void prefetchLineForWrite(const void* address)
{
    __builtin_prefetch(address, 1);
    asm volatile("");
}
