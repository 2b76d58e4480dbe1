#pragma once

#include <cstdint>

#include <boost/dynamic_bitset.hpp>

// The system's dynamic bit set: bit i lives in 32-bit block i/32 at position i%32, and the
// bits above the length in the last block are zero.
using bitvector = boost::dynamic_bitset<uint32_t>;
