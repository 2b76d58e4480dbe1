/*
 * Keeps scenes in a vector by row, with a map from id to row for lookups. Both grow together in
 * append() and are emptied together, and no single row is removed, so stored row numbers stay
 * correct; code that removes or reorders rows must rebuild the map. Activation of a scene is
 * forwarded with its id, and host states go straight to the Scene objects.
 */
#include "models/scene_object_model.h"

namespace Touch {

SceneObjectModel::SceneObjectModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SceneObjectModel::~SceneObjectModel() = default;

void SceneObjectModel::append(SceneId id, const UserObjectId& numberAndName, int spaceId)
{
    // Gives no model notification itself, so callers must already have opened a row insertion or a
    // reset.
    auto scene = std::make_shared<Scene>(id, numberAndName, spaceId);
    connect(scene.get(), &Scene::activated, this, [this, id] { emit sceneActivated(id); });
    // The size before the push is the new row: the third scene gets row 2. emplace() leaves an
    // existing id alone, which keeps the first row of a duplicate.
    m_rows.emplace(id, int(m_scenes.size()));
    m_scenes.push_back(std::move(scene));
}

void SceneObjectModel::addScene(SceneId id, const UserObjectId& numberAndName, int spaceId)
{
    const int row = int(m_scenes.size());
    beginInsertRows(QModelIndex(), row, row);
    append(id, numberAndName, spaceId);
    endInsertRows();
}

void SceneObjectModel::setScenes(const std::vector<SceneEntry>& scenes)
{
    beginResetModel();
    m_scenes.clear();
    m_rows.clear();
    for (const SceneEntry& entry : scenes)
        append(entry.id, entry.numberAndName, entry.spaceId);
    endResetModel();
}

void SceneObjectModel::clear()
{
    beginResetModel();
    m_scenes.clear();
    m_rows.clear();
    endResetModel();
}

void SceneObjectModel::resetSceneStates()
{
    // Walks the rows, not the id map, so duplicates are reset too.
    for (const auto& scene : m_scenes)
        scene->setState(Inactive);
}

void SceneObjectModel::onSceneStateChanged(SceneId id, SceneState state)
{
    const auto found = m_rows.find(id);
    // No dataChanged is emitted, since the pointer under SceneRole stays the same and no other
    // role carries the state.
    if (found != m_rows.end())
        m_scenes[std::size_t(found->second)]->setState(state);
}

int SceneObjectModel::rowCount(const QModelIndex&) const
{
    return int(m_scenes.size());
}

QVariant SceneObjectModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    Scene* scene = m_scenes[std::size_t(index.row())].get();
    switch (role) {
    case SceneRole:
        // A plain pointer that does not keep the scene alive, unlike the one from sceneAt().
        return QVariant::fromValue(scene);
    case NameRole:
        return scene->name();
    case NumberRole:
        return scene->number();
    case SpaceIdRole:
        return scene->spaceId();
    default:
        return {};
    }
}

const Scene* SceneObjectModel::findScene(SceneId id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : m_scenes[std::size_t(found->second)].get();
}

int SceneObjectModel::sceneSpaceId(SceneId sceneId) const
{
    const Scene* scene = findScene(sceneId);
    // An unknown id gives -1, which is also the default space of a SceneEntry, so the two cases
    // look alike.
    return scene ? scene->spaceId() : -1;
}

QString SceneObjectModel::sceneName(SceneId sceneId) const
{
    const Scene* scene = findScene(sceneId);
    return scene ? scene->name() : QString();
}

} // namespace Touch
