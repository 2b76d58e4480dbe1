#pragma once

#include <memory>
#include <vector>

// The interaction runtime's endpoints: a source produces values, a sink consumes them.
// The engine parts (spaces, tags, the schedule) create their endpoints and register them
// in the engine's registry while a project is loaded.
class InteractionSource
{
public:
    virtual ~InteractionSource() = default;
};

class InteractionSink
{
public:
    virtual ~InteractionSink() = default;
};

// The engine's live interaction sources and sinks and the bindings resolved to them.
// The engine core pushes changed sources once per frame and registers the project's
// bindings; until bindings are resolved here, pushing and loading do nothing, and the
// registry only keeps the endpoints the engine parts register.
class InteractionRegistry
{
public:
    InteractionRegistry() = default;
    virtual ~InteractionRegistry() = default;
    InteractionRegistry(const InteractionRegistry&) = delete;
    InteractionRegistry& operator=(const InteractionRegistry&) = delete;

    // Every source that reports a change pushes its value through its sinks.
    virtual void pushChanges() {}
    // Registers every interaction binding of the project.
    virtual void loadBindings() {}
    // Drops every endpoint and binding (project unload).
    virtual void clear();

    // Register and withdraw endpoints; a null pointer, and an endpoint already present,
    // are ignored.
    virtual void addSource(const std::shared_ptr<InteractionSource>& source);
    virtual void removeSource(const std::shared_ptr<InteractionSource>& source);
    virtual void addSink(const std::shared_ptr<InteractionSink>& sink);
    virtual void removeSink(const std::shared_ptr<InteractionSink>& sink);

    const std::vector<std::shared_ptr<InteractionSource>>& sources() const { return m_sources; }
    const std::vector<std::shared_ptr<InteractionSink>>& sinks() const { return m_sinks; }

private:
    std::vector<std::shared_ptr<InteractionSource>> m_sources;
    std::vector<std::shared_ptr<InteractionSink>> m_sinks;
};
