#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "archive/array_object_change.h"
#include "interactions/interaction_property_key.h"
#include "interactions/interaction_transform.h"
#include "interactions/interaction_value.h"

class InteractionBinding;
class InteractionTransformFactory;

// The engine's live interaction sources and sinks, and the project's bindings resolved to
// them. The space, tag and schedule engines register their endpoints while a project is
// loaded; once per frame every changed source pushes its value through its bindings.
// Everything runs on the playback thread, except loadBindings and clear, which run while
// the thread is stopped; there is no lock.
class InteractionRegistry
{
public:
    // One resolved binding of a source: the binding's id and the sink (or the transform
    // feeding it) that receives the value.
    struct Target
    {
        uint32_t bindingId = 0;
        std::shared_ptr<InteractionSink> receiver;
    };
    struct SourceBindings
    {
        std::shared_ptr<InteractionSource> source;
        std::vector<Target> targets;
    };

    InteractionRegistry();
    virtual ~InteractionRegistry();
    InteractionRegistry(const InteractionRegistry&) = delete;
    InteractionRegistry& operator=(const InteractionRegistry&) = delete;

    // Each changed source gives its value once to every target, in binding order; each
    // target's sentences become one log line.
    void propagate();
    // Resolves every stored binding (array 53), ascending by id.
    void loadBindings();
    // Resolves one binding; an invalid one, or one whose endpoints are not registered,
    // stays inert.
    void addBinding(const InteractionBinding& binding, uint32_t bindingId);
    // The change step: removed and changed bindings leave, new versions are resolved; when
    // a withdrawn endpoint took a binding away, everything is resolved again instead.
    void processBindingChanges(const Archive::ArrayChangeSet& changes);
    // Drops every endpoint and binding (project unload).
    void clear();

    // Register and withdraw endpoints. A null pointer is ignored, and so is an endpoint
    // whose key is registered already (the first one stays).
    void addSource(const std::shared_ptr<InteractionSource>& source);
    void removeSource(const std::shared_ptr<InteractionSource>& source);
    void addSink(const std::shared_ptr<InteractionSink>& sink);
    void removeSink(const std::shared_ptr<InteractionSink>& sink);
    // The endpoint registered under exactly that key, or null.
    std::shared_ptr<InteractionSource> findSource(const InteractionPropertyKey& key) const;
    std::shared_ptr<InteractionSink> findSink(const InteractionPropertyKey& key) const;
    // The endpoint a binding's key reaches: the one with that key; for the controller's
    // Emergency key, which bindings made before every emergency tag set had its own key
    // still name, the Emergency endpoint of the lowest tag-set id.
    std::shared_ptr<InteractionSource> resolveSource(const InteractionPropertyKey& key) const;
    std::shared_ptr<InteractionSink> resolveSink(const InteractionPropertyKey& key) const;

    // A null factory installs one that makes nothing.
    void setTransformFactory(std::unique_ptr<InteractionTransformFactory> factory);
    const InteractionTransformFactory& transformFactory() const { return *m_transformFactory; }

    const std::map<InteractionPropertyKey, std::shared_ptr<InteractionSource>>& sources() const { return m_sources; }
    const std::map<InteractionPropertyKey, std::shared_ptr<InteractionSink>>& sinks() const { return m_sinks; }
    const std::vector<SourceBindings>& bindings() const { return m_bindings; }
    bool rebuildNeeded() const { return m_rebuildNeeded; }

private:
    std::map<InteractionPropertyKey, std::shared_ptr<InteractionSource>> m_sources;
    std::map<InteractionPropertyKey, std::shared_ptr<InteractionSink>> m_sinks;
    std::unique_ptr<InteractionTransformFactory> m_transformFactory;
    std::vector<SourceBindings> m_bindings;
    bool m_rebuildNeeded = false;
};
