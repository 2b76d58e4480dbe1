#pragma once

#include <cstdint>

#include "archive/persistent_class.h"
#include "stream/bitvector.h"

class InStream;
class OutStream;

// True when bit `index` is set; false for an index at or beyond the end of the bits.
inline bool safeBitTest(const bitvector& bits, uint64_t index)
{
    return index < bits.size() && bits.test(size_t(index));
}

// A pool of the user numbers 0 to capacity - 1, handing out the free ones round-robin
// after the last one handed out. Number 0 is never handed out: it stands for no number.
// A set bit of freeBits() is a free number (test it with safeBitTest).
class FreeUserNumbers : public Archive::PersistentValue<254, "FreeUserNumbers">
{
public:
    static constexpr uint32_t DEFAULT_CAPACITY = 100000;

    // Every number but 0 free; capacity is at least 1.
    explicit FreeUserNumbers(uint32_t capacity);
    FreeUserNumbers() : FreeUserNumbers(DEFAULT_CAPACITY) {}

    const bitvector& freeBits() const { return m_freeBits; }
    uint32_t searchHint() const { return m_searchHint; }
    // Numbers taken, 0 included.
    uint32_t usedCount() const { return m_usedCount; }
    uint32_t capacity() const { return m_capacity; }

    // Takes the next free number above the search hint, wrapping round; 0 when none is
    // left.
    uint32_t allocate();
    // What allocate() would take now, without taking it.
    uint32_t peekNext() const;
    // The nearest free number above start (forward) or below it, wrapping round; never
    // start itself; 0 when none.
    uint32_t findFree(uint32_t start, bool forward) const;
    // Takes a free number; with moveHint the next search starts above it. A number taken
    // already (0 included) or beyond the pool changes nothing, the hint included.
    void reserve(uint32_t number, bool moveHint);
    // Gives a taken number back; the hint stays. Giving back 0, a free number or one
    // beyond the pool changes nothing.
    void release(uint32_t number);
    // Every number free again but 0; hint and capacity stay.
    void reset();

    // freeBits, searchHint, usedCount, capacity; both directions share one body.
    void stream(InStream& in);
    void stream(OutStream& out) const;
    void read(InStream& in) { stream(in); }
    void write(OutStream& out) const { stream(out); }

    bool operator==(const FreeUserNumbers&) const = default;

private:
    template <typename Stream, typename Self>
    static void streamFields(Stream& stream, Self& self);

    // The lowest free number above x; 0 when there is none.
    uint32_t firstFreeAbove(uint32_t x) const;
    uint32_t firstFree() const;
    // Steps 1 to 3 of taking a number: the candidate, or 0.
    uint32_t candidate() const;
    void moveHintTo(uint32_t number);

    bitvector m_freeBits;
    uint32_t m_searchHint = 0;
    uint32_t m_usedCount = 1;
    uint32_t m_capacity = 0;
};
