#include "playback/interaction_registry.h"

#include <algorithm>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "interactions/interaction_binding.h"
#include "interactions/interaction_property_registry.h"
#include "interactions/interaction_transform_factory.h"
#include "os/log_message.h"

namespace interaction_registry_detail {

constexpr uint32_t kControllerArray = 19;
constexpr uint32_t kTagSetsArray = 46;

// What bindings name as the controller's Emergency.
bool isControllerEmergency(const InteractionPropertyKey& key)
{
    return key == InteractionPropertyKey(LombaIntegration::emergencyPropertyId, kControllerArray, 0, 0);
}

// The first endpoint of the Emergency property, in key order: that of the lowest tag-set id.
template <class Map>
typename Map::mapped_type firstEmergency(const Map& endpoints)
{
    for (auto it = endpoints.lower_bound(InteractionPropertyKey(LombaIntegration::emergencyPropertyId, 0, 0, 0));
         it != endpoints.end() && it->first.propertyId == LombaIntegration::emergencyPropertyId; ++it) {
        if (it->first.providerArrayId == kTagSetsArray)
            return it->second;
    }
    return nullptr;
}

} // namespace interaction_registry_detail

InteractionRegistry::InteractionRegistry()
    : m_transformFactory(std::make_unique<InteractionTransformFactory>(InteractionTransformFactory::Empty()))
{
}

InteractionRegistry::~InteractionRegistry() = default;

void InteractionRegistry::setTransformFactory(std::unique_ptr<InteractionTransformFactory> factory)
{
    m_transformFactory = factory ? std::move(factory)
                                 : std::make_unique<InteractionTransformFactory>(InteractionTransformFactory::Empty());
}

void InteractionRegistry::addSource(const std::shared_ptr<InteractionSource>& source)
{
    if (source)
        m_sources.try_emplace(source->key, source);
}

void InteractionRegistry::addSink(const std::shared_ptr<InteractionSink>& sink)
{
    if (sink)
        m_sinks.try_emplace(sink->key, sink);
}

void InteractionRegistry::removeSource(const std::shared_ptr<InteractionSource>& source)
{
    if (!source)
        return;
    m_sources.erase(source->key);
    auto entry = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&source](const SourceBindings& bindings) { return bindings.source == source; });
    if (entry != m_bindings.end()) {
        m_bindings.erase(entry);
        m_rebuildNeeded = true;
    }
}

void InteractionRegistry::removeSink(const std::shared_ptr<InteractionSink>& sink)
{
    if (!sink)
        return;
    m_sinks.erase(sink->key);
    const auto feeds = [&sink](const Target& target) {
        if (target.receiver == sink)
            return true;
        const auto* transform = dynamic_cast<const InteractionTransform*>(target.receiver.get());
        return transform && transform->targetsSink(sink);
    };
    for (auto entry = m_bindings.begin(); entry != m_bindings.end();) {
        const size_t before = entry->targets.size();
        entry->targets.erase(std::remove_if(entry->targets.begin(), entry->targets.end(), feeds), entry->targets.end());
        if (entry->targets.size() != before)
            m_rebuildNeeded = true;
        if (entry->targets.empty())
            entry = m_bindings.erase(entry);
        else
            ++entry;
    }
}

std::shared_ptr<InteractionSource> InteractionRegistry::findSource(const InteractionPropertyKey& key) const
{
    auto it = m_sources.find(key);
    return it != m_sources.end() && it->first == key ? it->second : nullptr;
}

std::shared_ptr<InteractionSink> InteractionRegistry::findSink(const InteractionPropertyKey& key) const
{
    auto it = m_sinks.find(key);
    return it != m_sinks.end() && it->first == key ? it->second : nullptr;
}

std::shared_ptr<InteractionSource> InteractionRegistry::resolveSource(const InteractionPropertyKey& key) const
{
    if (std::shared_ptr<InteractionSource> source = findSource(key))
        return source;
    return interaction_registry_detail::isControllerEmergency(key) ? interaction_registry_detail::firstEmergency(m_sources) : nullptr;
}

std::shared_ptr<InteractionSink> InteractionRegistry::resolveSink(const InteractionPropertyKey& key) const
{
    if (std::shared_ptr<InteractionSink> sink = findSink(key))
        return sink;
    return interaction_registry_detail::isControllerEmergency(key) ? interaction_registry_detail::firstEmergency(m_sinks) : nullptr;
}

void InteractionRegistry::addBinding(const InteractionBinding& binding, uint32_t bindingId)
{
    if (binding.validate() != 0)
        return;
    const std::shared_ptr<InteractionSource> source = resolveSource(binding.sourceKey());
    const std::shared_ptr<InteractionSink> sink = resolveSink(binding.targetKey());
    if (!source || !sink)
        return;
    auto entry = std::find_if(m_bindings.begin(), m_bindings.end(),
                              [&source](const SourceBindings& bindings) { return bindings.source == source; });
    if (entry == m_bindings.end()) {
        m_bindings.push_back({source, {}});
        entry = m_bindings.end() - 1;
    }
    if (const auto& definition = binding.transform()) {
        if (std::shared_ptr<InteractionTransform> transform = m_transformFactory->create(definition, sink))
            entry->targets.push_back({bindingId, transform->asSink()});
    } else {
        entry->targets.push_back({bindingId, sink});
    }
}

void InteractionRegistry::loadBindings()
{
    if (!Archive::findArray(InteractionBinding::ARRAY_ID))
        return;
    auto it = Archive::iterate<InteractionBinding>();
    while (it.advance())
        addBinding(*it, it.current().objectId());
}

void InteractionRegistry::processBindingChanges(const Archive::ArrayChangeSet& changes)
{
    const bool rebuild = m_rebuildNeeded;
    m_rebuildNeeded = false;
    if (rebuild) {
        m_bindings.clear();
        loadBindings();
        return;
    }
    for (const Archive::ArrayObjectChange& change : changes) {
        if (change.oldObject) {
            bool removed = false;
            for (auto entry = m_bindings.begin(); entry != m_bindings.end() && !removed; ++entry) {
                auto target = std::find_if(entry->targets.begin(), entry->targets.end(),
                                           [&change](const Target& t) { return t.bindingId == change.objectId; });
                if (target == entry->targets.end())
                    continue;
                entry->targets.erase(target);
                if (entry->targets.empty())
                    m_bindings.erase(entry);
                removed = true;
            }
        }
        if (const auto* binding = dynamic_cast<const InteractionBinding*>(change.newObject.get()))
            addBinding(*binding, change.objectId);
    }
}

void InteractionRegistry::propagate()
{
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const SourceBindings& entry = m_bindings[i];
        if (!entry.source->hasChanged())
            continue;
        QStringList explanation;
        const InteractionValue value = entry.source->takeValue(explanation);
        // A target may withdraw endpoints; the list is walked over a copy of its receivers.
        const std::vector<Target> targets = entry.targets;
        for (const Target& target : targets) {
            QStringList copy;
            appendExplanations(copy, explanation);
            target.receiver->apply(value, copy);
            flushExplanation(copy);
        }
    }
}

void InteractionRegistry::clear()
{
    m_bindings.clear();
    m_sources.clear();
    m_sinks.clear();
    m_rebuildNeeded = false;
}
