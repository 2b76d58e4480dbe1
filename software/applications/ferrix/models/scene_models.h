#pragma once

#include <boost/dynamic_bitset.hpp>

#include <QtCore/QSortFilterProxyModel>

#include "models/zelvo_object_list_model.h"
#include "playback/engine_events.h"

class Scene;
class SceneStateMonitor;

// The project's scenes (array 48) as an object list: the name ("Off" for the off scene,
// else the stored name or the type name and number), the facts of the scene's space, the
// scene's playback state and whether the pointer is over it. The engine makes one, fills
// it on activation, empties it on deactivation and hands it every commit's scene changes.
class SceneModel : public ZelvoObjectListModel
{
    Q_OBJECT

public:
    enum Role
    {
        OffSceneRole = Qt::UserRole + 6,
        NumberRole = Qt::UserRole + 7,
        StateRole = Qt::UserRole + 8,
        HoveredRole = Qt::UserRole + 9,
        ArrayRole = Qt::UserRole + 10,
    };

    // The monitor may be absent; every scene then reads inactive.
    SceneModel(const ObjectListServices& services, SceneStateMonitor* monitor);

    void populate();
    void onSceneArrayChanged(const Archive::ArrayChange<Scene>& change);
    // Announces the state role of the scene's row alone; nothing for a scene not listed.
    void onSceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState state);

    static QString displayText(Archive::ObjectId sceneId);
    // The scene's index in the model or in any proxy chain that ends in a scene list.
    static QModelIndex indexForScene(const QAbstractItemModel* model, Archive::ObjectId sceneId);

protected:
    QVariant objectData(const ObjectEntry& entry, int role) const override;
    QString storedName(const ObjectEntry& entry) const override;
    StackableCommand* renameCommand(Archive::ObjectId objectId, const QString& name) const override;
    int hoverRole() const override { return HoveredRole; }

private:
    SceneStateMonitor* m_monitor = nullptr;
};

// The scenes a picker offers: those of one space or all, with or without the off scene.
// It does not sort.
class SceneFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr size_t SCENE_COUNT = 500;
    static constexpr size_t SPACE_COUNT = 30;

    explicit SceneFilterModel(QObject* parent = nullptr);

    // The scenes of one space; -1 lists the scenes of every space. A space without scenes
    // lists none: a picker limited to it must not offer the scenes of other spaces.
    void setSceneFilter(int32_t spaceId);
    // True lists the off scene, false leaves it out.
    void setShowOnlyActive(bool showOffScene);
    bool showsOffScene() const { return m_showOffScene; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    boost::dynamic_bitset<> m_scenes = boost::dynamic_bitset<>(SCENE_COUNT);
    // Limited to one space; m_scenes then holds exactly the scenes that pass.
    bool m_restricted = false;
    bool m_showOffScene = true;
};
