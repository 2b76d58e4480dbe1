/*
 * Streams the map as one value and derives the next number from its largest value, so gaps below
 * that are not filled.
 */
#include "project/preset_template_state.h"

#include <algorithm>
#include <limits>

#include "stream/stream_containers.h"

void PresetTemplateState::read(InStream& in)
{
    in >> templateNumbers;
}

void PresetTemplateState::write(OutStream& out) const
{
    out << templateNumbers;
}

std::optional<uint16_t> PresetTemplateState::nextTemplateNumber() const
{
    if (templateNumbers.empty())
        return uint16_t(0);
    // The map is ordered by uuid, not by number, so the values themselves are compared; stored 4,
    // 9 and 2 give 10.
    const auto largest = std::max_element(templateNumbers.begin(), templateNumbers.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    if (largest->second == std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    return uint16_t(largest->second + 1);
}
