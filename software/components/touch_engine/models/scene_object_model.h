#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "models/object_property_lookup.h"
#include "models/touch_scene.h"

namespace Touch {

// The scenes of the loaded station in the order they were added, with the scene
// lookups. An id added twice gets a second row, but only its first row is found by id.
class SceneObjectModel : public QAbstractListModel, public ScenePropertyLookup
{
    Q_OBJECT

public:
    enum Role
    {
        SceneRole = 257,
        NameRole,
        NumberRole,
        SpaceIdRole,
    };

    struct SceneEntry
    {
        SceneId id = NO_ID;
        UserObjectId numberAndName;
        int spaceId = -1;
    };

    explicit SceneObjectModel(QObject* parent = nullptr);
    ~SceneObjectModel() override;

    void addScene(SceneId id, const UserObjectId& numberAndName, int spaceId);
    // Replaces every scene in one reset.
    void setScenes(const std::vector<SceneEntry>& scenes);
    void clear();
    // Every scene Inactive, in row order.
    void resetSceneStates();
    // A state the host reports; unknown ids are ignored.
    void onSceneStateChanged(Touch::SceneId id, Touch::SceneState state);

    // The scene of a row, for the QML layer; row must be valid.
    std::shared_ptr<Scene> sceneAt(int row) const { return m_scenes[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int sceneSpaceId(SceneId sceneId) const override;
    QString sceneName(SceneId sceneId) const override;

signals:
    void sceneActivated(Touch::SceneId sceneId);

private:
    void append(SceneId id, const UserObjectId& numberAndName, int spaceId);
    const Scene* findScene(SceneId id) const;

    std::vector<std::shared_ptr<Scene>> m_scenes;
    std::map<SceneId, int> m_rows;
};

} // namespace Touch
