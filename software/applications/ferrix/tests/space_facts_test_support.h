/*
 * Answers questions about spaces from a public map that the test fills by hand, so no project,
 * archive or rebuild is involved. Changing the map announces nothing: a test that wants listeners
 * to refresh emits coloursChanged or orderChanged itself.
 */
#pragma once

#include <map>
#include <vector>

#include <QtGui/QColor>

#include "appengine/plan/space_meta_data_source.h"

namespace space_facts_test {

// Space facts from a table; spaces not in it are unknown.
class TableSpaceMetaData : public SpaceMetaDataSource
{
public:
    struct Facts
    {
        QColor colour;
        uint32_t depth = 0;
        uint32_t order = 0;
        std::vector<QColor> outline;
    };

    QColor colour(Archive::ObjectId spaceId) const override
    {
        const auto found = facts.find(spaceId);
        return found == facts.end() ? QColor() : found->second.colour;
    }
    int depth(Archive::ObjectId spaceId) const override
    {
        const auto found = facts.find(spaceId);
        return found == facts.end() ? 0 : int(found->second.depth);
    }
    int order(Archive::ObjectId spaceId) const override
    {
        const auto found = facts.find(spaceId);
        return found == facts.end() ? UNKNOWN_ORDER : int(found->second.order);
    }
    const std::vector<QColor>& parentColours(Archive::ObjectId spaceId) const override
    {
        // The getter returns a reference, so an unknown space needs an empty vector that outlives
        // the call. For a known space the reference points into the map and ends with its entry.
        static const std::vector<QColor> none;
        const auto found = facts.find(spaceId);
        return found == facts.end() ? none : found->second.outline;
    }
    QColor defaultColour() const override { return QColor(0x12, 0x34, 0x56); }

    using SpaceMetaDataSource::coloursChanged;
    using SpaceMetaDataSource::orderChanged;

    std::map<Archive::ObjectId, Facts> facts;
};

} // namespace space_facts_test
