#pragma once

#include <algorithm>

// Merge ids of undo commands. QUndoStack offers a new command to the top command's
// mergeWith only when both ids are equal, so each command class that merges draws one id,
// on its first use, from one process-wide counter and keeps it for the life of the
// process: two classes never share an id, and the id of a class never changes.
namespace CommandIds {

// The next number of the counter, which starts at 0.
int drawMergeId();

// The id of command class C (each template instantiation is a class of its own).
template <class C>
int mergeIdOf()
{
    static const int id = drawMergeId();
    return id;
}

// Whether two maps hold the same keys in the same order, whatever their values: the test
// of the commands that merge while they change the same objects.
template <class A, class B>
bool sameKeys(const A& a, const B& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.first == y.first; });
}

} // namespace CommandIds
