/*
 * Takes references to deleted scenes and tags out of the transforms of interaction bindings, and
 * clears binding keys that the library no longer offers. A removal walks the bindings with an edit
 * iterator and hands each transform to a visit function, which picks the definition's exact class
 * and calls the remover's rewrite. The remover shares that iterator, so it edits the binding the
 * walk stands on. Bindings with nothing to change are passed over without being opened for edit.
 */
#include "ru_dev/operations/binding_operations.h"

#include <memory>
#include <typeinfo>

#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_library.h"
#include "interactions/interaction_transform_definition.h"

namespace PellixOperations {
namespace binding_operations_detail {

using TransformVisit = void (*)(const InteractionTransformDefinition&, const TransformReferenceRemover&);

// The visit of one class when the definition is exactly of that class.
template <class Definition>
bool visitIfExactly(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor)
{
    // A class derived from Definition is refused too: rewrite copies as Definition, which would
    // slice off the derived part.
    if (typeid(definition) != typeid(Definition))
        return false;
    visitor.rewrite(static_cast<const Definition&>(definition));
    return true;
}

// The visit of the first of the classes that the definition is exactly of.
template <class... Definitions>
void visitExactClass(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor)
{
    (visitIfExactly<Definitions>(definition, visitor) || ...);
}

void rewriteBindings(const bitvector& deletedIds, TransformVisit visit)
{
    if (deletedIds.none())
        return;
    auto it = Archive::iterateForEdit<InteractionBinding>();
    // Holds references to the set and the iterator, so this one visitor follows each advance; both
    // must outlive it.
    const TransformReferenceRemover visitor{deletedIds, it};
    while (it.advance()) {
        if (const auto& transform = it->transform())
            visit(*transform, visitor);
    }
}

} // namespace binding_operations_detail

template <class Definition>
void TransformReferenceRemover::rewrite(const Definition& definition) const
{
    if (!definition.referencesAny(deletedIds))
        return;
    // The copy is finished before the binding is edited, and the old definition is not read again
    // once setTransform has replaced it.
    auto copy = std::make_shared<Definition>(definition);
    copy->removeIds(deletedIds);
    // When edit yields nothing, the copy is dropped and the binding keeps its transform.
    if (auto edited = binding.edit())
        edited->setTransform(std::move(copy));
}

void visitSceneTransform(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor)
{
    binding_operations_detail::visitExactClass<SceneAdvanceTransformDefinition, SceneEqualityTransformDefinition,
                                               SceneLookupTransformDefinition, SceneNumberTransformDefinition,
                                               ScenePairTransformDefinition>(definition, visitor);
}

void visitTagTransform(const InteractionTransformDefinition& definition, const TransformReferenceRemover& visitor)
{
    binding_operations_detail::visitExactClass<TagAdvanceTransformDefinition, TagEqualityTransformDefinition,
                                               TagFractionTransformDefinition, TagLookupTransformDefinition,
                                               TagPairTransformDefinition>(definition, visitor);
}

void removeScenesFromBindings(const bitvector& deletedScenes)
{
    binding_operations_detail::rewriteBindings(deletedScenes, &visitSceneTransform);
}

void removeTagsFromBindings(const bitvector& deletedTags)
{
    binding_operations_detail::rewriteBindings(deletedTags, &visitTagTransform);
}

void resetDanglingBindingKeys(const InteractionPropertyLibrary& library)
{
    const InteractionPropertyKey none;
    auto it = Archive::iterateForEdit<InteractionBinding>();
    while (it.advance()) {
        // A key that is null already has nothing to lose; the binding stays unedited.
        const bool sourceGone = !it->sourceKey().isNull()
            && !library.contains(InteractionPropertyLibrary::Sources, it->sourceKey());
        const bool targetGone = !it->targetKey().isNull()
            && !library.contains(InteractionPropertyLibrary::Targets, it->targetKey());
        if (!sourceGone && !targetGone)
            continue;
        auto binding = it.edit();
        // Each end is cleared on its own: with the source gone and the target still offered, only
        // the source key becomes null.
        if (sourceGone)
            binding->setSourceKey(none);
        if (targetGone)
            binding->setTargetKey(none);
    }
}

} // namespace PellixOperations
