/*
 * Fills the list of transform kinds once and makes default definitions from it by position.
 */
#include "interactions/interaction_transform_library.h"

InteractionTransformLibrary::InteractionTransformLibrary()
{
    // The order of these lines is the numbering that createDefinition() uses: index 0 makes a
    // flip, 13 a tag pair and 14 gives null. A line put in between shifts the ones behind it.
    add<FlipBoolTransformDefinition>();
    add<FractionPairTransformDefinition>();
    add<FractionRaiseLowerTransformDefinition>();
    add<FractionThresholdTransformDefinition>();
    add<SceneAdvanceTransformDefinition>();
    add<SceneEqualityTransformDefinition>();
    add<SceneLookupTransformDefinition>();
    add<SceneNumberTransformDefinition>();
    add<ScenePairTransformDefinition>();
    add<TagAdvanceTransformDefinition>();
    add<TagEqualityTransformDefinition>();
    add<TagFractionTransformDefinition>();
    add<TagLookupTransformDefinition>();
    add<TagPairTransformDefinition>();
}

std::unique_ptr<InteractionTransformDefinition> InteractionTransformLibrary::createDefinition(size_t index) const
{
    if (index >= m_entries.size())
        return nullptr;
    return m_entries[index].factory->create();
}
