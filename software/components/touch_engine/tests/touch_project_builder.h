#pragma once

#include <memory>
#include <vector>

#include "simulation/touch_project_data.h"
#include "stations/touch_station.h"
#include "stations/touch_types.h"

namespace touch_engine_test {

// Project data for a station, written as a list of spaces, groups, scenes and tags. Every
// space and group offers the pages it is given (by default one page of its kind) in the
// first page set.
class TouchProjectBuilder
{
public:
    using Pages = std::vector<PageEntry>;

    static Pages spacePages() { return {PageEntry{Touch::SceneRecall, 0}}; }
    static Pages groupPages() { return {PageEntry{Touch::IntensityOverride, 0}}; }

    TouchProjectBuilder()
        : m_data(std::make_unique<Touch::ProjectData>())
    {
        m_data->pageSets.emplace_back();
        m_data->pageSets.front().fixturePages.clear();
    }

    TouchProjectBuilder& root(int32_t spaceId)
    {
        m_data->stationSpace = spaceId;
        return *this;
    }

    // A parent of -1 makes a top-level space; the sort number defaults to the user number.
    TouchProjectBuilder& space(int32_t id, int32_t parent, int32_t userNumber, const QString& name,
                               Pages pages = spacePages(), int32_t sortNumber = -1)
    {
        Touch::ProjectData::SpaceEntry& entry = m_data->spaces[id];
        entry.userNumber = userNumber;
        entry.sortOrder = sortNumber < 0 ? userNumber : sortNumber;
        entry.displayName = name;
        entry.colour = static_cast<int32_t>(0xff204060u + uint32_t(id));
        if (parent >= 0)
            m_data->spaces[parent].childSpaces.insert(id);
        setPages(0, id, std::move(pages));
        return *this;
    }

    TouchProjectBuilder& group(int32_t id, int32_t space, int32_t userNumber, const QString& name,
                               Pages pages = groupPages())
    {
        m_data->groups[id] = {userNumber, name, static_cast<int32_t>(0xff800000u + uint32_t(id))};
        m_data->spaces[space].groups.insert(id);
        setPages(1, id, std::move(pages));
        return *this;
    }

    TouchProjectBuilder& scene(int32_t id, int32_t space, int32_t userNumber, const QString& name)
    {
        m_data->spaces[space].scenes[id] = {userNumber, name};
        return *this;
    }

    TouchProjectBuilder& tagSet(int32_t id, const QString& name, int32_t order, bool listed,
                                std::vector<Touch::ProjectData::TagEntry> tags)
    {
        Touch::ProjectData::TagSetEntry entry;
        entry.objectId = id;
        entry.displayName = name;
        entry.userNumber = order;
        entry.colour = static_cast<int32_t>(0xff00a0c0u);
        entry.listed = listed;
        entry.tags = std::move(tags);
        m_data->tagSets.push_back(std::move(entry));
        return *this;
    }

    Touch::ProjectData& data() { return *m_data; }
    std::unique_ptr<Touch::ProjectData> build() { return std::move(m_data); }

private:
    void setPages(uint8_t kind, int32_t id, Pages pages)
    {
        auto& fixturePages = m_data->pageSets.front().fixturePages;
        const Touch::FixturePageKey key{kind, uint32_t(id)};
        if (pages.empty())
            fixturePages.erase(key);
        else
            fixturePages[key] = std::move(pages);
    }

    std::unique_ptr<Touch::ProjectData> m_data;
};

} // namespace touch_engine_test

#include <ostream>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QStringList>

// Texts in failure messages as text rather than as the bytes of their characters.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace touch_engine_test {

// Each row of a model as the values of the given roles, joined by spaces.
inline QStringList rowTexts(const QAbstractItemModel& model, std::initializer_list<int> roles)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (const int role : roles)
            values << model.index(row, 0).data(role).toString();
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

} // namespace touch_engine_test
