#pragma once

#include <array>
#include <cstdint>

#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "playback/engine_events.h"

// The last playback state of every scene id, for the scene lists and canvas items that
// show which scenes play. One state byte per id; a scene never reported is inactive (0).
// The engine owns one and reports the states it learns. GUI thread only.
class SceneStateMonitor : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t SCENE_COUNT = 500;

    explicit SceneStateMonitor(QObject* parent = nullptr);

    // Inactive for an id outside the table.
    PlaybackAPI::SceneState sceneState(Archive::ObjectId sceneId) const;
    // Announces the scene when its state differs from the one kept; ids outside the table
    // are ignored.
    void setSceneState(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);
    // Every scene back to inactive, each one that was not announced.
    void reset();

signals:
    void sceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);

private:
    std::array<uint8_t, SCENE_COUNT> m_states{};
};
