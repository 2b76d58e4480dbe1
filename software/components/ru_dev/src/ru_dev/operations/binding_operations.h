#pragma once

#include "archive/object_iterator.h"
#include "stream/bitvector.h"

class InteractionBinding;
class InteractionPropertyLibrary;
class InteractionTransformDefinition;

namespace PellixOperations {

// Carries the ids of deleted scenes (or tags) and the walk over the bindings, so that a
// definition that names one of them is replaced, in the binding under the walk, by a
// copy without the reference. Shared definitions are never changed in place.
struct TransformReferenceRemover
{
    // Makes the copy of the definition's own class, takes the deleted ids out and stores
    // it in the current binding; a definition that names none of them leaves the binding
    // unedited.
    template <class Definition>
    void rewrite(const Definition& definition) const;

    const bitvector& deletedIds;
    const Archive::EditObjectIterator<InteractionBinding>& binding;
};

// Dispatch on the definition's exact class: for scenes Advance, Equality, Lookup, Number
// and Pair; for tags Advance, Equality, Fraction, Lookup and Pair. Any other class, the
// other family's among them, is left alone.
void visitSceneTransform(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor);
void visitTagTransform(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor);

// Every binding (array 53) whose transform names a deleted scene (ids of array 48) or tag
// (ids of array 47) gets a rewritten transform. Inside the caller's edit context.
void removeScenesFromBindings(const bitvector& deletedScenes);
void removeTagsFromBindings(const bitvector& deletedTags);

// A binding whose source (or target) is no longer a property the library offers loses
// that end: the key becomes the null key. For every operation that takes properties out
// of the library. Inside the caller's edit context.
void resetDanglingBindingKeys(const InteractionPropertyLibrary& library);

} // namespace PellixOperations
