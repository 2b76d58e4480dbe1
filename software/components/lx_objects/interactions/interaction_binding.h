#pragma once

#include <cstdint>
#include <memory>

#include "archive/persistent_class.h"
#include "interactions/interaction_property_key.h"
#include "interactions/interaction_transform_definition.h"

// Binds one property of an input provider to one property of an output (array 53),
// optionally through a transform. Copies share the transform definition, which is never
// changed in place.
class InteractionBinding : public Archive::PersistentClass<InteractionBinding, 522, "InteractionBinding", 53>
{
public:
    // The problems that validate reports, each with the text the interface shows.
    enum Problem : int
    {
        NoInput = 1,            // "No input."
        NoOutput = 2,           // "No output."
        MissingProperties = 4,  // "Missing properties."
        InvalidProperties = 8,  // "Invalid properties."
        SameInputAndOutput = 16, // "The input and output are the same."
        AlwaysIgnored = 32,     // "This output will always ignore this input."
    };
    // The text of one problem bit, translated in the context "Interactions"; empty for
    // another value.
    static QString problemText(int problem);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    const InteractionPropertyKey& sourceKey() const { return m_source; }
    const InteractionPropertyKey& targetKey() const { return m_target; }
    // Store the key; a key that is not valid also releases the transform.
    void setSourceKey(const InteractionPropertyKey& key);
    void setTargetKey(const InteractionPropertyKey& key);

    const std::shared_ptr<const InteractionTransformDefinition>& transform() const { return m_transform; }
    void setTransform(std::shared_ptr<const InteractionTransformDefinition> transform)
    {
        m_transform = std::move(transform);
    }

    // The problem bits of the binding; 0 when it is sound. A transform fits when the
    // source's value type matches its input type and the target's its output type, where
    // "Any" on either side matches every type; a mismatch on either end is a problem.
    int validate() const;

    bool operator==(const InteractionBinding& other) const;

private:
    InteractionPropertyKey m_source;
    InteractionPropertyKey m_target;
    std::shared_ptr<const InteractionTransformDefinition> m_transform;
};
