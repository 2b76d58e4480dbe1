#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QStringList>

#include "archive/array_object_change.h"
#include "interactions/interaction_property_key.h"

class InteractionBinding;
class InteractionTransformDefinition;

// The value that travels from an interaction source to its sinks: none, a switch state, a
// number, a level (0.0 to 1.0) or the object id of a scene or a tag.
struct InteractionValue
{
    enum Kind : uint8_t { None = 0, OnOff, Number, Level, ObjectId };

    static InteractionValue onOff(bool on) { return {OnOff, on, 0, 0.0, 0}; }
    static InteractionValue number(int32_t value) { return {Number, false, value, 0.0, 0}; }
    static InteractionValue level(double value) { return {Level, false, 0, value, 0}; }
    // The id that names no object is no value.
    static InteractionValue objectId(uint32_t id) { return id == 0xFFFFFFFFu ? InteractionValue() : InteractionValue{ObjectId, false, 0, 0.0, id}; }

    bool operator==(const InteractionValue&) const = default;

    Kind kind = None;
    bool on = false;
    int32_t integer = 0;
    double fraction = 0.0;
    uint32_t id = 0;
};

// The sentences that travel with a value into the log: an empty text is dropped, a full
// stop is added where missing.
void appendExplanation(QStringList& explanation, const QString& text);
// Writes the sentences as one log line (joined by blanks) and empties the list.
void flushExplanation(QStringList& explanation);

// A producer of values, registered under the key that bindings name.
class InteractionSource
{
public:
    InteractionSource() = default;
    explicit InteractionSource(const InteractionPropertyKey& key) : key(key) {}
    virtual ~InteractionSource() = default;
    InteractionSource(const InteractionSource&) = delete;
    InteractionSource& operator=(const InteractionSource&) = delete;

    virtual bool hasChanged() const { return false; }
    // Clears the change, appends the source's event sentence and gives the value.
    virtual InteractionValue takeValue(QStringList& explanation)
    {
        (void)explanation;
        return {};
    }

    InteractionPropertyKey key;
};

// A consumer of values, registered under the key that bindings name.
class InteractionSink
{
public:
    InteractionSink() = default;
    explicit InteractionSink(const InteractionPropertyKey& key) : key(key) {}
    virtual ~InteractionSink() = default;
    InteractionSink(const InteractionSink&) = delete;
    InteractionSink& operator=(const InteractionSink&) = delete;

    // What the sink shows now, with its description appended.
    virtual InteractionValue currentValue(QStringList& explanation)
    {
        (void)explanation;
        return {};
    }
    // Acts on the value and appends its sentences.
    virtual void apply(const InteractionValue& value, QStringList& explanation)
    {
        (void)value;
        (void)explanation;
    }

    InteractionPropertyKey key;
};

// A sink that transforms a value and hands the result to the sink it feeds.
class InteractionTransform : public InteractionSink
{
public:
    explicit InteractionTransform(std::shared_ptr<InteractionSink> target) : m_target(std::move(target)) {}
    const std::shared_ptr<InteractionSink>& target() const { return m_target; }

protected:
    std::shared_ptr<InteractionSink> m_target;
};

// Makes transform instances from transform definitions. The default has no makers: a
// binding with a transform then stays without a target.
class InteractionTransformFactory
{
public:
    virtual ~InteractionTransformFactory() = default;
    virtual std::shared_ptr<InteractionTransform> make(const InteractionTransformDefinition& definition,
                                                       const std::shared_ptr<InteractionSink>& sink) const
    {
        (void)definition;
        (void)sink;
        return nullptr;
    }
};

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
    std::shared_ptr<InteractionSource> findSource(const InteractionPropertyKey& key) const;
    std::shared_ptr<InteractionSink> findSink(const InteractionPropertyKey& key) const;

    void setTransformFactory(std::unique_ptr<InteractionTransformFactory> factory);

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
