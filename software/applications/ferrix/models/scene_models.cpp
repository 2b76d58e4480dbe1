/*
 * Lists the project's scenes for views and filters that list by space and by scene type. The list
 * model relies on its base class for the entries and supplies the scene-specific parts: display
 * text, role values, stored name and rename command. Playback states are not kept here but read
 * from the monitor on request, and its signal only tells views to ask again. The filter works on
 * the source rows' object ids and on a set of scene ids gathered when a space is chosen.
 */
#include "models/scene_models.h"

#include "appengine/plan/item_under_mouse.h"
#include "appengine/scene_state_monitor.h"
#include "appengine/usage_tracker.h"
#include "naming/object_names.h"
#include "ru_dev/commands/set_property_command.h"
#include "scenes/scene.h"

namespace scene_models_detail {

constexpr Archive::ArrayId SCENE_ARRAY = 48;
// The scene that switches a space off: listed as "Off", never renamed by the lists.
constexpr uint8_t OFF_SCENE_TYPE = 3;

using SceneNameCommand = SetPropertyCommand<Scene, QString, const QString&>;

// Tests a range, so the space roles must stay contiguous in the enum, with SpaceDepthRole first
// and SpaceOrderRole last.
bool isSceneSpaceRole(int role)
{
    return role >= ZelvoObjectListModel::SpaceDepthRole && role <= ZelvoObjectListModel::SpaceOrderRole;
}

} // namespace scene_models_detail

SceneModel::SceneModel(const ObjectListServices& services, SceneStateMonitor* monitor)
    : ZelvoObjectListModel(scene_models_detail::SCENE_ARRAY, services)
    , m_monitor(monitor)
{
    connectRefreshes();
    // The monitor is optional; without one, StateRole reports Inactive for every scene.
    if (m_monitor)
        connect(m_monitor, &SceneStateMonitor::sceneStateChanged, this, &SceneModel::onSceneStateChanged);
}

QString SceneModel::displayText(Archive::ObjectId sceneId)
{
    return ObjectNames::sceneName(sceneId, false);
}

QModelIndex SceneModel::indexForScene(const QAbstractItemModel* model, Archive::ObjectId sceneId)
{
    return ArchiveObjectModel::indexForObject(model, sceneId);
}

void SceneModel::populate()
{
    // Uses the same text function as onSceneArrayChanged, so a scene reads the same whether it
    // came with the first fill or a later change.
    populateObjects<Scene>(&SceneModel::displayText);
}

void SceneModel::onSceneArrayChanged(const Archive::ArrayChange<Scene>& change)
{
    applyTypedChange(change, &SceneModel::displayText);
}

void SceneModel::onSceneStateChanged(Archive::ObjectId sceneId, PlaybackAPI::SceneState)
{
    const int row = rowOfObject(sceneId);
    if (row < 0)
        return;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {StateRole});
}

QVariant SceneModel::objectData(const ObjectEntry& entry, int role) const
{
    const auto scene = Archive::ConstObjectPtr<Scene>::castFrom(entry.object);
    if (!scene)
        return {};
    // Editing starts from the stored name alone, while the display text is composed by
    // ObjectNames.
    if (role == Qt::EditRole)
        return scene->userId.name();
    if (scene_models_detail::isSceneSpaceRole(role))
        return spaceData(int32_t(scene->location.spaceId), role);
    switch (role) {
    case OffSceneRole:
        return scene->type == scene_models_detail::OFF_SCENE_TYPE ? 1 : 0;
    case NumberRole:
        return uint(scene->userId.number());
    case StateRole:
        return QVariant::fromValue(m_monitor ? m_monitor->sceneState(entry.id) : PlaybackAPI::Inactive);
    case HoveredRole:
        return services().itemUnderMouse && services().itemUnderMouse->hoveredScene() == entry.id;
    case ArrayRole:
        return uint(scene_models_detail::SCENE_ARRAY);
    default:
        return {};
    }
}

QString SceneModel::storedName(const ObjectEntry& entry) const
{
    const auto scene = Archive::ConstObjectPtr<Scene>::castFrom(entry.object);
    return scene ? scene->userId.name() : QString();
}

// Creates the command without running it. The two small functions read and write the name on
// whatever scene they are handed and capture nothing, so the command doesn't depend on this
// model's lifetime.
StackableCommand* SceneModel::renameCommand(Archive::ObjectId objectId, const QString& name) const
{
    return new scene_models_detail::SceneNameCommand(
        objectId, name, [](const Scene* scene) { return scene->userId.name(); },
        [](Scene* scene, const QString& text) { scene->userId.setName(text); }, tr("Set Scene Name"),
        [](const Scene*) { return unsigned(scene_models_detail::SCENE_ARRAY); }, false, -1);
}

// --- Filter -------------------------------------------------------------------------------

SceneFilterModel::SceneFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

// Passing -1 lifts the restriction. Any other id outside the valid range, such as -2, leaves the
// set empty and so hides all scenes. The set is a snapshot; calling again with the same space
// gathers it afresh.
void SceneFilterModel::setSceneFilter(int32_t spaceId)
{
    if (spaceId == -1) {
        if (!m_restricted)
            return;
        m_restricted = false;
        m_scenes.reset();
        invalidateFilter();
        return;
    }
    m_restricted = true;
    m_scenes.reset();
    if (spaceId >= 0 && size_t(spaceId) < SPACE_COUNT) {
        const bitvector scenes = UsageTracker::scenesInSpace(spaceId);
        for (size_t id = scenes.find_first(); id != bitvector::npos && id < SCENE_COUNT; id = scenes.find_next(id))
            m_scenes.set(id);
    }
    invalidateFilter();
}

// True lets the scenes that switch a space off through, false hides them; playback state plays no
// part.
void SceneFilterModel::setShowOnlyActive(bool showOffScene)
{
    if (showOffScene == m_showOffScene)
        return;
    m_showOffScene = showOffScene;
    invalidateFilter();
}

bool SceneFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    const uint sceneId = source.data(ObjectIdRole).toUInt();
    // The size check must come first, so that an id beyond the set is rejected without being
    // looked up in it.
    if (m_restricted && (sceneId >= m_scenes.size() || !m_scenes.test(sceneId)))
        return false;
    if (m_showOffScene)
        return true;
    const auto scene = Archive::get<Scene>(Archive::ObjectId(sceneId));
    return scene && scene->type != scene_models_detail::OFF_SCENE_TYPE;
}
