#pragma once

#include <cstdint>
#include <optional>

#include <QStringList>

#include "interactions/interaction_property_key.h"

// The value that travels from an interaction source to its sinks: none, a switch state, a
// number, a level (0.0 to 1.0) or the object id of a scene or a tag. The property's value
// type tells a scene id from a tag id; the id 0xFFFFFFFF names no object.
struct InteractionValue
{
    enum Kind : uint8_t { None = 0, OnOff, Number, Level, ObjectId };

    static constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

    static InteractionValue onOff(bool on) { return {OnOff, on, 0, 0.0, 0}; }
    static InteractionValue number(int32_t value) { return {Number, false, value, 0.0, 0}; }
    static InteractionValue level(double value) { return {Level, false, 0, value, 0}; }
    static InteractionValue objectId(uint32_t id) { return {ObjectId, false, 0, 0.0, id}; }

    bool isNone() const { return kind == None; }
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
// Appends every sentence of another list (a source's sentence copied into each target's).
void appendExplanations(QStringList& explanation, const QStringList& other);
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

    // What the sink shows now, with its description appended; none (and no sentence) for a
    // sink that cannot tell.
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

// A source that reports a value pushed to it: a new value marks it changed unless it
// equals the one cached. Until a value is pushed the cache is empty and nothing changed.
template <class T>
class CachedValueInteractionSource : public InteractionSource
{
public:
    using InteractionSource::InteractionSource;

    void setValue(T value)
    {
        if (m_value && *m_value == value)
            return;
        m_value = value;
        m_changed = true;
    }
    bool hasChanged() const override { return m_changed; }
    InteractionValue takeValue(QStringList& explanation) override
    {
        m_changed = false;
        const T value = m_value.value_or(T());
        eventText(value, explanation);
        return makeValue(value);
    }
    const std::optional<T>& cachedValue() const { return m_value; }

protected:
    virtual void eventText(T value, QStringList& explanation) const = 0;
    virtual InteractionValue makeValue(T value) const = 0;

private:
    std::optional<T> m_value;
    bool m_changed = false;
};
