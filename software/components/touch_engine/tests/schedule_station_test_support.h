/*
 * Provides a small fixed station for the schedule tests. FakeObjects answers the four lookup
 * interfaces from maps, ScheduleStation fills those maps and builds the property lookup and the
 * event display cache on them, and secondsAt() gives start times in the unit that instances use.
 */
#pragma once

#include <map>
#include <memory>

#include <QtCore/QDateTime>

#include "models/event_display_data_cache.h"
#include "models/object_property_lookup.h"

namespace touch_engine_test {

// The four object lookups from plain maps, as a loaded station would answer them.
struct FakeObjects : Touch::ScenePropertyLookup,
                     Touch::SpacePropertyLookup,
                     Touch::TagPropertyLookup,
                     Touch::TagSetPropertyLookup
{
    // The default of -1 is also what sceneSpaceId() answers for an unknown scene.
    struct Scene
    {
        QString name;
        int space = -1;
    };
    struct Named
    {
        QString name;
        QColor colour;
    };
    struct Tag
    {
        QString name;
        int tagSet = -1;
    };
    std::map<Touch::SceneId, Scene> scenes;
    std::map<Touch::SpaceId, Named> spaces;
    std::map<Touch::TagId, Tag> tags;
    std::map<Touch::TagSetId, Named> tagSets;

    // The count() test comes first because at() throws for a missing key. An unknown id must give
    // the neutral answer instead: -1, an empty name or an invalid colour.
    int sceneSpaceId(Touch::SceneId id) const override { return scenes.count(id) ? scenes.at(id).space : -1; }
    QString sceneName(Touch::SceneId id) const override { return scenes.count(id) ? scenes.at(id).name : QString(); }
    QString spaceName(Touch::SpaceId id) const override { return spaces.count(id) ? spaces.at(id).name : QString(); }
    QColor spaceColour(Touch::SpaceId id) const override { return spaces.count(id) ? spaces.at(id).colour : QColor(); }
    // A std::map is sorted by key, so its last entry has the largest id: 3 for the station below.
    // An empty map has no last entry and gives -1.
    int largestSpaceId() const override { return spaces.empty() ? -1 : int(spaces.rbegin()->first); }
    int tagSetIdOfTag(Touch::TagId id) const override { return tags.count(id) ? tags.at(id).tagSet : -1; }
    QString tagName(Touch::TagId id) const override { return tags.count(id) ? tags.at(id).name : QString(); }
    QString tagSetName(Touch::TagSetId id) const override { return tagSets.count(id) ? tagSets.at(id).name : QString(); }
    QColor tagSetColour(Touch::TagSetId id) const override
    {
        return tagSets.count(id) ? tagSets.at(id).colour : QColor();
    }
    int largestTagSetId() const override { return tagSets.empty() ? -1 : tagSets.rbegin()->first; }
};

// A station with two spaces (1 Lobby, 3 Hall) holding scenes 10 "Warm" and 30 "Show",
// tag set 2 "Season" with tag 20 "Summer", and the events 4 (scene 10), 5 (scene 30),
// 6 (tag 20, repeating).
struct ScheduleStation
{
    ScheduleStation()
    {
        objects->scenes = {{10, {"Warm", 1}}, {30, {"Show", 3}}};
        objects->spaces = {{1, {"Lobby", QColor(Qt::red)}}, {3, {"Hall", QColor(Qt::blue)}}};
        objects->tags = {{20, {"Summer", 2}}};
        objects->tagSets = {{2, {"Season", QColor(Qt::green)}}};
        // One object implements all four interfaces, so it is passed once for each.
        lookup = std::make_shared<Touch::ObjectPropertyLookup>(objects, objects, objects, objects);
        displayData = std::make_unique<Touch::EventDisplayDataCache>(lookup);
        // The second argument tells what the third refers to: 1 for a scene id, 2 for a tag id.
        // The last one marks a repeating event.
        displayData->add(4, 1, 10, false);
        displayData->add(5, 1, 30, false);
        displayData->add(6, 2, 20, true);
    }

    // Created by its initialiser, so the constructor body can fill the maps before the lookup and
    // the cache are built on them.
    std::shared_ptr<FakeObjects> objects = std::make_shared<FakeObjects>();
    std::shared_ptr<Touch::ObjectPropertyLookup> lookup;
    std::unique_ptr<Touch::EventDisplayDataCache> displayData;
};

// Seconds since the epoch of a wall-clock time, which the schedule keeps in UTC.
inline Touch::TimeSinceEpoch secondsAt(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

} // namespace touch_engine_test
