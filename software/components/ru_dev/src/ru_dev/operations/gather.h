#pragma once

#include <algorithm>
#include <utility>

namespace PellixOperations {

// Moves the elements of [first, last) for which the predicate holds together next to
// position: those before it to just in front of it, those from it on to just behind it,
// every element keeping its order among its kind. Answers the range the moved elements
// then take. The partitions use a temporary buffer when one can be had and rotations
// otherwise, as std::stable_partition does.
template <class Iterator, class Predicate>
std::pair<Iterator, Iterator> gather(Iterator first, Iterator last, Iterator position, Predicate predicate)
{
    const Iterator end = std::stable_partition(position, last, predicate);
    const Iterator start =
        std::stable_partition(first, position, [&](const auto& element) { return !predicate(element); });
    return {start, end};
}

} // namespace PellixOperations
