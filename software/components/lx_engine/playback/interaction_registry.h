#pragma once

// The engine's live interaction sources and sinks and the bindings resolved to them.
// The engine core pushes changed sources once per frame and registers the project's
// bindings; until the registry holds endpoints both do nothing.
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
    virtual void clear() {}
};
