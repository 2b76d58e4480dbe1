#include "view_states/onboarding_state.h"

#include <algorithm>

#include "stream/stream_containers.h"

namespace onboarding_state_detail {

void setMember(std::vector<QUuid>& list, const QUuid& uuid, bool on)
{
    const auto found = std::find(list.begin(), list.end(), uuid);
    if (on && found == list.end())
        list.push_back(uuid);
    else if (!on && found != list.end())
        list.erase(found);
}

bool holds(const std::vector<QUuid>& list, const QUuid& uuid)
{
    return std::find(list.begin(), list.end(), uuid) != list.end();
}

} // namespace onboarding_state_detail

void OnboardingState::read(InStream& in)
{
    in >> ignoredSuggestions >> doneSuggestions;
}

void OnboardingState::write(OutStream& out) const
{
    out << ignoredSuggestions << doneSuggestions;
}

bool OnboardingState::isSuggestionIgnored(const QUuid& uuid) const
{
    return onboarding_state_detail::holds(ignoredSuggestions, uuid);
}

bool OnboardingState::isSuggestionDone(const QUuid& uuid) const
{
    return onboarding_state_detail::holds(doneSuggestions, uuid);
}

void OnboardingState::setSuggestionIgnored(const QUuid& uuid, bool on)
{
    onboarding_state_detail::setMember(ignoredSuggestions, uuid, on);
}

void OnboardingState::setSuggestionDone(const QUuid& uuid, bool on)
{
    onboarding_state_detail::setMember(doneSuggestions, uuid, on);
}
