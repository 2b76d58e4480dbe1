#pragma once

#include <cstdint>
#include <vector>

#include "stations/touch_station.h"

namespace Touch {

// The page templates a station offers for one group or space, as (template, option flags)
// pairs. A template that is listed is offered; when it is listed twice the first pair
// counts.
class PageOptions
{
public:
    PageOptions() = default;
    explicit PageOptions(std::vector<PageEntry> entries)
        : m_entries(std::move(entries))
    {
    }

    bool isAvailable(uint8_t pageTemplate) const { return find(pageTemplate) != nullptr; }
    // 0 when the template is not offered.
    uint32_t flags(uint8_t pageTemplate) const
    {
        const PageEntry* entry = find(pageTemplate);
        return entry ? entry->options : 0;
    }

private:
    const PageEntry* find(uint8_t pageTemplate) const
    {
        for (const PageEntry& entry : m_entries) {
            if (entry.pageTemplate == pageTemplate)
                return &entry;
        }
        return nullptr;
    }

    std::vector<PageEntry> m_entries;
};

} // namespace Touch
