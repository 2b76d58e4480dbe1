#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include "stations/touch_station.h"
#include "stream/bitvector.h"

namespace Touch {

// What a touch-panel engine needs of a project to show one station: its spaces, scenes,
// groups, tag sets and schedule, the station's pages, theme and settings, and the bytes of
// its images. Built by the simulation from the open project.
// What the engine keeps per scheduled event to show it: the event's target kind (1 scene,
// 2 tag), the target's id and whether the event repeats.
struct EventDisplayEntry
{
    int32_t targetKind = 0;
    int32_t targetId = -1;
    bool showRecurrence = false;
    bool operator==(const EventDisplayEntry&) const = default;
};

struct ProjectData
{
    struct SceneEntry
    {
        int32_t userNumber = 0;
        QString displayName;
        bool operator==(const SceneEntry&) const = default;
    };

    struct SpaceEntry
    {
        int32_t userNumber = 0;
        int32_t sortOrder = 0;
        QString displayName;
        int32_t colour = 0;
        std::set<int32_t> childSpaces;
        std::set<int32_t> groups;
        std::map<int32_t, SceneEntry> scenes;
    };

    struct GroupEntry
    {
        int32_t userNumber = 0;
        QString displayName;
        int32_t colour = 0;
        bool operator==(const GroupEntry&) const = default;
    };

    struct TagEntry
    {
        int32_t objectId = -1;
        QString displayName;
        int32_t userNumber = 0;
        bool operator==(const TagEntry&) const = default;
    };

    struct TagSetEntry
    {
        int32_t objectId = -1;
        QString displayName;
        int32_t userNumber = 0;
        int32_t colour = 0;
        // Whether the station lists the tag set for the user to choose its active tag: the
        // tag set allows its active tag to be overridden by hand.
        bool listed = false;
        std::vector<TagEntry> tags;
    };

    // How a scheduled event is shown: what it targets and whether it repeats.
    struct EventEntry
    {
        static constexpr int32_t TARGET_NONE = 0;
        static constexpr int32_t TARGET_SCENE = 1;
        static constexpr int32_t TARGET_TAG = 2;

        int32_t eventId = -1;
        int32_t targetKind = TARGET_TAG;
        int32_t targetId = -1;
        // The event repeats: its schedule entries carry the recurrence mark.
        bool showRecurrence = false;
        bool operator==(const EventEntry&) const = default;

        EventDisplayEntry displayEntry() const { return {targetKind, targetId, showRecurrence}; }
    };

    struct ThemeId
    {
        QUuid uuid;
        int32_t version = 0;
    };

    std::map<int32_t, SpaceEntry> spaces;
    std::map<int32_t, GroupEntry> groups;
    std::vector<PageSet> pageSets;
    int32_t stationSpace = 0;
    std::vector<TagSetEntry> tagSets;
    ThemeId theme;
    uint8_t defaultSkin = 255;
    std::map<int32_t, uint8_t> taggedSkins;
    std::vector<EventEntry> events;
    uint8_t accessCodeRequired = 0;
    // The station's access code. It unlocks the station: hand it on, never log or show it.
    QString accessCode;
    // Project page template -> its name on this station.
    std::map<uint8_t, QString> pageTemplates;
    uint8_t twelveHourClock = 0;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QString secondaryText;
    std::map<QUuid, QByteArray> images;
    uint8_t settingsShortcutVisible = 0;
    int32_t tagSetDisplayMode = 0;
    // One bit per tag-set object id: set for a tag set the station does not show.
    bitvector hiddenTagSets;
};

} // namespace Touch
