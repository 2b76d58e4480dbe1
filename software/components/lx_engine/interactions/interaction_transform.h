#pragma once

#include <memory>

#include "interactions/interaction_value.h"

// A sink that converts a value and hands the result to the sink it wraps. It stands in a
// route where its sink would stand; its key is null, since transforms are never
// registered. It keeps copies of its definition's parameters, so an edited definition
// reaches the engine only when its binding is routed again.
class InteractionTransform : public InteractionSink, public std::enable_shared_from_this<InteractionTransform>
{
public:
    explicit InteractionTransform(std::shared_ptr<InteractionSink> sink) : m_sink(std::move(sink)) {}
    ~InteractionTransform() override = default;

    // The transform as a route target, sharing its own ownership.
    std::shared_ptr<InteractionSink> asSink() { return shared_from_this(); }

    // A transform cannot report a current value.
    InteractionValue currentValue(QStringList& explanation) override
    {
        (void)explanation;
        return {};
    }
    // Transforms the value and passes the result to the wrapped sink, also when it is
    // none (the sink ignores none; the runtime still writes the explanation).
    void apply(const InteractionValue& value, QStringList& explanation) override
    {
        if (!m_sink)
            return;
        const InteractionValue result = transform(value, explanation);
        m_sink->apply(result, explanation);
    }
    virtual InteractionValue transform(const InteractionValue& input, QStringList& explanation) = 0;

    // The wrapped sink's current value, with its description sentence; none without a sink.
    InteractionValue sinkCurrentValue(QStringList& explanation) const
    {
        return m_sink ? m_sink->currentValue(explanation) : InteractionValue();
    }
    bool targetsSink(const std::shared_ptr<InteractionSink>& sink) const { return m_sink == sink; }
    const std::shared_ptr<InteractionSink>& sink() const { return m_sink; }

private:
    std::shared_ptr<InteractionSink> m_sink;
};
