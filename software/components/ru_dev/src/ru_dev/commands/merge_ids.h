#pragma once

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

} // namespace CommandIds
