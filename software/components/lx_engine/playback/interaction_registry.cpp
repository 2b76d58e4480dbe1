#include "playback/interaction_registry.h"

#include <algorithm>

namespace interaction_registry_detail {

template <class Endpoint>
void addEndpoint(std::vector<std::shared_ptr<Endpoint>>& endpoints, const std::shared_ptr<Endpoint>& endpoint)
{
    if (endpoint && std::find(endpoints.begin(), endpoints.end(), endpoint) == endpoints.end())
        endpoints.push_back(endpoint);
}

template <class Endpoint>
void removeEndpoint(std::vector<std::shared_ptr<Endpoint>>& endpoints, const std::shared_ptr<Endpoint>& endpoint)
{
    if (endpoint)
        endpoints.erase(std::remove(endpoints.begin(), endpoints.end(), endpoint), endpoints.end());
}

} // namespace interaction_registry_detail

void InteractionRegistry::clear()
{
    m_sources.clear();
    m_sinks.clear();
}

void InteractionRegistry::addSource(const std::shared_ptr<InteractionSource>& source)
{
    interaction_registry_detail::addEndpoint(m_sources, source);
}

void InteractionRegistry::removeSource(const std::shared_ptr<InteractionSource>& source)
{
    interaction_registry_detail::removeEndpoint(m_sources, source);
}

void InteractionRegistry::addSink(const std::shared_ptr<InteractionSink>& sink)
{
    interaction_registry_detail::addEndpoint(m_sinks, sink);
}

void InteractionRegistry::removeSink(const std::shared_ptr<InteractionSink>& sink)
{
    interaction_registry_detail::removeEndpoint(m_sinks, sink);
}
