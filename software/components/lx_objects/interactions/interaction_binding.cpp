#include "interactions/interaction_binding.h"

#include "interactions/interaction_property_registry.h"
#include "stream/stream_containers.h"

namespace interaction_binding_detail {

bool typesMatch(int a, int b)
{
    return a == b || a == InteractionValueAny || b == InteractionValueAny;
}

// Two definitions are alike when they are one, or of one kind with the same fields.
bool sameDefinition(const InteractionTransformDefinition* a, const InteractionTransformDefinition* b);

} // namespace interaction_binding_detail

QString InteractionBinding::problemText(int problem)
{
    switch (problem) {
    case NoInput:
        return interactionsTr("No input.");
    case NoOutput:
        return interactionsTr("No output.");
    case MissingProperties:
        return interactionsTr("Missing properties.");
    case InvalidProperties:
        return interactionsTr("Invalid properties.");
    case SameInputAndOutput:
        return interactionsTr("The input and output are the same.");
    case AlwaysIgnored:
        return interactionsTr("This output will always ignore this input.");
    default:
        return QString();
    }
}

void InteractionBinding::setSourceKey(const InteractionPropertyKey& key)
{
    m_source = key;
    if (!key.isValid())
        m_transform.reset();
}

void InteractionBinding::setTargetKey(const InteractionPropertyKey& key)
{
    m_target = key;
    if (!key.isValid())
        m_transform.reset();
}

int InteractionBinding::validate() const
{
    using interaction_binding_detail::typesMatch;
    int problems = 0;
    if (!m_source.isValid())
        problems |= NoInput;
    if (!m_target.isValid())
        problems |= NoOutput;
    if (m_source == m_target)
        problems |= SameInputAndOutput;
    const int sourceType = InteractionPropertyRegistry::valueType(m_source.propertyId);
    const int targetType = InteractionPropertyRegistry::valueType(m_target.propertyId);
    if (!m_transform) {
        if (sourceType != targetType)
            problems |= MissingProperties;
        const bool identified = sourceType == targetType
            && (sourceType == InteractionValueTag || sourceType == InteractionValueScene);
        if (identified && !m_source.sameProvider(m_target))
            problems |= AlwaysIgnored;
        else
            problems &= ~AlwaysIgnored;
    } else if (!typesMatch(sourceType, m_transform->inputType()) || !typesMatch(targetType, m_transform->outputType())) {
        problems |= InvalidProperties;
    }
    return problems;
}

template <class T>
bool interactionBindingSameAs(const InteractionTransformDefinition* a, const InteractionTransformDefinition* b)
{
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

bool interaction_binding_detail::sameDefinition(const InteractionTransformDefinition* a,
                                                const InteractionTransformDefinition* b)
{
    if (a == b)
        return true;
    if (!a || !b || a->typeNumber() != b->typeNumber())
        return false;
    switch (a->typeNumber()) {
    case FlipBoolTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<FlipBoolTransformDefinition>(a, b);
    case FractionPairTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<FractionPairTransformDefinition>(a, b);
    case FractionRaiseLowerTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<FractionRaiseLowerTransformDefinition>(a, b);
    case FractionThresholdTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<FractionThresholdTransformDefinition>(a, b);
    case SceneAdvanceTransformDefinition::TYPE_NUMBER:
    case TagAdvanceTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<SceneAdvanceTransformDefinition>(a, b);
    case SceneEqualityTransformDefinition::TYPE_NUMBER:
    case TagEqualityTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<SceneEqualityTransformDefinition>(a, b);
    case SceneLookupTransformDefinition::TYPE_NUMBER:
    case TagLookupTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<SceneLookupTransformDefinition>(a, b);
    case SceneNumberTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<SceneNumberTransformDefinition>(a, b);
    case ScenePairTransformDefinition::TYPE_NUMBER:
    case TagPairTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<ScenePairTransformDefinition>(a, b);
    case TagFractionTransformDefinition::TYPE_NUMBER:
        return interactionBindingSameAs<TagFractionTransformDefinition>(a, b);
    default:
        return false;
    }
}

bool InteractionBinding::operator==(const InteractionBinding& other) const
{
    return m_source == other.m_source && m_target == other.m_target
        && interaction_binding_detail::sameDefinition(m_transform.get(), other.m_transform.get());
}

void InteractionBinding::read(InStream& in)
{
    Archive::readFramed(in, m_source);
    Archive::readFramed(in, m_target);
    readStreamValue(in, m_transform);
}

void InteractionBinding::write(OutStream& out) const
{
    Archive::writeFramed(out, m_source);
    Archive::writeFramed(out, m_target);
    writeStreamValue(out, m_transform);
}
