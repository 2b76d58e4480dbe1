#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QString>

#include "interactions/interaction_transform_definition.h"

// The transform kinds the interaction editors offer, in a fixed order: per kind its value
// types, its translated name and description, and a maker of a new definition with the
// kind's defaults. One lives as long as the application engine; it is used on the GUI
// thread only and never changes after construction.
class InteractionTransformLibrary
{
public:
    struct Entry
    {
        class FactoryInterface
        {
        public:
            virtual ~FactoryInterface() = default;
            virtual QString name() const = 0;
            virtual QString description() const = 0;
            virtual std::unique_ptr<InteractionTransformDefinition> create() const = 0;
        };

        template <class T>
        class ConcreteFactory : public FactoryInterface
        {
        public:
            QString name() const override { return InteractionTransformKinds::of<T>().name(); }
            QString description() const override { return InteractionTransformKinds::of<T>().description(); }
            std::unique_ptr<InteractionTransformDefinition> create() const override { return std::make_unique<T>(); }
        };

        int32_t inputType = 0;
        int32_t outputType = 0;
        std::unique_ptr<FactoryInterface> factory;
    };

    // Flip, FractionPair, FractionRaiseLower, FractionThreshold, SceneAdvance,
    // SceneEquality, SceneLookup, SceneNumber, ScenePair, TagAdvance, TagEquality,
    // TagFraction, TagLookup, TagPair.
    InteractionTransformLibrary();
    InteractionTransformLibrary(const InteractionTransformLibrary&) = delete;
    InteractionTransformLibrary& operator=(const InteractionTransformLibrary&) = delete;

    // A new definition with the kind's defaults, owned by the caller; null for an index
    // beyond the entries.
    std::unique_ptr<InteractionTransformDefinition> createDefinition(size_t index) const;

    size_t count() const { return m_entries.size(); }
    // Requires index < count().
    const Entry& entry(size_t index) const { return m_entries.at(index); }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    template <class T>
    void add()
    {
        const InteractionTransformKind& kind = InteractionTransformKinds::of<T>();
        m_entries.push_back({kind.inputType, kind.outputType, std::make_unique<Entry::ConcreteFactory<T>>()});
    }

    std::vector<Entry> m_entries;
};
