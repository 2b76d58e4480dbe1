#include "output/free_user_numbers.h"

#include <algorithm>

#include "stream/in_stream.h"
#include "stream/out_stream.h"

FreeUserNumbers::FreeUserNumbers(uint32_t capacity) : m_freeBits(capacity), m_capacity(capacity)
{
    reset();
}

void FreeUserNumbers::reset()
{
    // set() keeps the bits above the length in the last block clear.
    m_freeBits.set();
    if (!m_freeBits.empty())
        m_freeBits.reset(0);
    m_usedCount = 1;
}

uint32_t FreeUserNumbers::firstFreeAbove(uint32_t x) const
{
    if (uint64_t(x) + 1 >= m_freeBits.size())
        return 0;
    const size_t found = m_freeBits.find_next(x);
    return found == bitvector::npos ? 0 : uint32_t(found);
}

uint32_t FreeUserNumbers::firstFree() const
{
    const size_t found = m_freeBits.find_first();
    return found == bitvector::npos ? 0 : uint32_t(found);
}

uint32_t FreeUserNumbers::candidate() const
{
    uint32_t number = 0;
    if (m_usedCount != m_capacity) {
        number = firstFreeAbove(m_searchHint);
        if (number == 0)
            number = firstFreeAbove(0);
    }
    // A full count only says where to look; the bits say what is free. A 0 found here
    // means no number is left (bit 0 is only ever set by a damaged stream).
    if (number == 0)
        number = firstFree();
    return number;
}

void FreeUserNumbers::moveHintTo(uint32_t number)
{
    // From the top of the range the next search begins at 1 again.
    m_searchHint = uint64_t(number) + 1 == m_freeBits.size() ? 0 : number;
}

uint32_t FreeUserNumbers::allocate()
{
    const uint32_t number = candidate();
    if (number == 0)
        return 0;
    m_freeBits.reset(number);
    ++m_usedCount;
    moveHintTo(number);
    return number;
}

uint32_t FreeUserNumbers::peekNext() const
{
    return candidate();
}

uint32_t FreeUserNumbers::findFree(uint32_t start, bool forward) const
{
    if (m_usedCount == m_capacity)
        return 0;
    if (forward) {
        const uint32_t number = firstFreeAbove(start);
        return number != 0 ? number : firstFreeAbove(0);
    }
    // Downwards from start - 1 to 1 (0 is never free), then from the top down to just
    // above start.
    const uint64_t size = m_freeBits.size();
    for (uint64_t number = std::min<uint64_t>(start, size); number-- > 1;)
        if (m_freeBits.test(size_t(number)))
            return uint32_t(number);
    for (uint64_t number = size; number-- > uint64_t(start) + 1;)
        if (m_freeBits.test(size_t(number)))
            return uint32_t(number);
    return 0;
}

void FreeUserNumbers::reserve(uint32_t number, bool moveHint)
{
    // A number outside the bits is not the pool's: nothing to take.
    // A number taken already is not taken twice: counting it again would make the
    // pool look full while numbers are still free.
    if (number >= m_freeBits.size() || !m_freeBits.test(number))
        return;
    m_freeBits.reset(number);
    ++m_usedCount;
    if (moveHint)
        moveHintTo(number);
}

void FreeUserNumbers::release(uint32_t number)
{
    // 0 stands for no number: giving it back must not make it free. Numbers beyond the
    // bits were never the pool's.
    if (number != 0 && number < m_freeBits.size() && !m_freeBits.test(number)) {
        m_freeBits.set(number);
        --m_usedCount;
    }
}

namespace free_user_numbers_detail {

// The counters stream as uint32 values.
static_assert(std::is_same_v<uint32_t, quint32>);

template <typename T>
void transfer(InStream& in, T& value)
{
    in >> value;
}

template <typename T>
void transfer(OutStream& out, const T& value)
{
    out << value;
}

} // namespace free_user_numbers_detail

template <typename Stream, typename Self>
void FreeUserNumbers::streamFields(Stream& stream, Self& self)
{
    using free_user_numbers_detail::transfer;
    // The counters are taken as stored, without recounting the bits.
    transfer(stream, self.m_freeBits);
    transfer(stream, self.m_searchHint);
    transfer(stream, self.m_usedCount);
    transfer(stream, self.m_capacity);
}

void FreeUserNumbers::stream(InStream& in)
{
    streamFields(in, *this);
}

void FreeUserNumbers::stream(OutStream& out) const
{
    streamFields(out, *this);
}
