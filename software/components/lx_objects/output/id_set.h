#pragma once

#include <cstdint>
#include <set>

class InStream;
class OutStream;

// A plain ordered set of 32-bit object ids as objects stream it: a set value (tag 9) of
// uint32. The reader empties the set first.
using IdSet = std::set<uint32_t>;

void readIdSet(InStream& in, IdSet& ids);
void writeIdSet(OutStream& out, const IdSet& ids);
