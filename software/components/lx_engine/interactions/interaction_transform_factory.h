#pragma once

#include <functional>
#include <map>
#include <memory>

#include "interactions/interaction_transform_definition.h"

class InteractionSink;
class InteractionTransform;

// Makes the run-time transform of a binding from its transform definition: a map from the
// address of a definition class's type descriptor to the function that creates that
// class's transform. Filled once, on the thread that builds the playback engine, and only
// read afterwards (on the engine thread, or while routes are built before it starts).
class InteractionTransformFactory
{
public:
    using CreateFunction = std::function<std::shared_ptr<InteractionTransform>(
        const std::shared_ptr<const InteractionTransformDefinition>&, const std::shared_ptr<InteractionSink>&)>;

    struct Empty
    {
    };

    // Registers the fourteen run-time transforms, one per definition class.
    InteractionTransformFactory();
    // A factory that makes nothing: every binding with a transform stays without a target.
    explicit InteractionTransformFactory(Empty) {}

    // Registers T under the descriptor of T::Definition; a kind registered already stays.
    template <class T>
    void addTransform()
    {
        m_creators.try_emplace(&InteractionTransformKinds::of<typename T::Definition>(),
                               [](const std::shared_ptr<const InteractionTransformDefinition>& definition,
                                  const std::shared_ptr<InteractionSink>& sink) -> std::shared_ptr<InteractionTransform> {
                                   // The map key guarantees the definition's class.
                                   return std::make_shared<T>(static_cast<const typename T::Definition&>(*definition), sink);
                               });
    }

    // A new transform wrapping the sink; null for a null definition or an unregistered kind.
    std::shared_ptr<InteractionTransform> create(const std::shared_ptr<const InteractionTransformDefinition>& definition,
                                                 const std::shared_ptr<InteractionSink>& sink) const;
    size_t size() const { return m_creators.size(); }

private:
    std::map<const InteractionTransformKind*, CreateFunction> m_creators;
};
