/*
 * Connects the class of a transform definition with the run-time transform that carries it out:
 * the constructor fills the table and create() looks a definition up in it.
 */
#include "interactions/interaction_transform_factory.h"

#include "interactions/interaction_transforms.h"

InteractionTransformFactory::InteractionTransformFactory()
{
    addTransform<FlipBoolTransform>();
    addTransform<FractionPairTransform>();
    addTransform<FractionRaiseLowerTransform>();
    addTransform<FractionThresholdTransform>();
    addTransform<SceneAdvanceTransform>();
    addTransform<SceneEqualityTransform>();
    addTransform<SceneLookupTransform>();
    addTransform<SceneNumberTransform>();
    addTransform<ScenePairTransform>();
    addTransform<TagAdvanceTransform>();
    addTransform<TagEqualityTransform>();
    addTransform<TagFractionTransform>();
    addTransform<TagLookupTransform>();
    addTransform<TagPairTransform>();
}

std::shared_ptr<InteractionTransform> InteractionTransformFactory::create(
    const std::shared_ptr<const InteractionTransformDefinition>& definition, const std::shared_ptr<InteractionSink>& sink) const
{
    if (!definition)
        return nullptr;
    // The search compares descriptor addresses, so it finds only the very descriptor a kind was
    // registered with, not an equal copy. The sink is passed on as it is, null included.
    const auto found = m_creators.find(&definition->kind());
    return found == m_creators.end() ? nullptr : found->second(definition, sink);
}
