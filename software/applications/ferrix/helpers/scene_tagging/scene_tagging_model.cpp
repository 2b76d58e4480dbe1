/*
 * Chains three proxies over the scene model: a filter by space, a three-key sort and a tagging
 * proxy that a view can show. Choosing a space changes the filter alone, and the later proxies
 * follow. Changes in the cache do not pass through that chain, so they are turned into dataChanged
 * signals on the last proxy. The space chooser's model is separate and adds one entry for all
 * spaces.
 */
#include "helpers/scene_tagging/scene_tagging_model.h"

#include <QtCore/QCoreApplication>

#include "models/scene_models.h"
#include "models/space_filter_models.h"
#include "models/space_model.h"
#include "tagging/display_data_cache.h"
#include "tagging/tagging_proxy_model.h"

namespace scene_tagging_model_detail {

constexpr int OBJECT_ID_ROLE = Qt::UserRole + 1;

} // namespace scene_tagging_model_detail

SceneTaggingModel::SceneTaggingModel(Tagging::DisplayDataCache* cache, SceneModel* sceneModel, QObject* parent)
    : QObject(parent), m_filterModel(std::make_unique<SceneFilterModel>()),
      m_sortModel(std::make_unique<SpaceChildSortModel>()), m_cache(cache)
{
    m_filterModel->setShowOnlyActive(false);
    m_filterModel->setSourceModel(sceneModel);
    // Role 261: the place of the scene's space in the tree of spaces, so scenes come
    // grouped by space, outer spaces first.
    m_sortModel->setFirstRole(ZelvoObjectListModel::SpaceOrderRole);
    m_sortModel->setSecondRole(SceneModel::OffSceneRole);
    m_sortModel->setThirdRole(SceneModel::NumberRole);
    // Keeps the order right when a scene's number or space changes later, without another call to
    // sort.
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setSourceModel(m_filterModel.get());
    m_sortModel->sort(0, Qt::AscendingOrder);
    m_taggingModel = std::make_unique<TaggingProxyModel>(cache, SceneModel::ArrayRole,
                                                                  scene_tagging_model_detail::OBJECT_ID_ROLE);
    m_taggingModel->setSourceModel(m_sortModel.get());

    connect(cache, &Tagging::DisplayDataCache::hoveredTagChanged, this, &SceneTaggingModel::onHoveredTagChanged);
    connect(cache, &Tagging::DisplayDataCache::objectSelectionChanged, this,
            [this](Archive::ObjectId sceneId, const bitvector&) { onObjectSelectionChanged(sceneId); });
}

SceneTaggingModel::~SceneTaggingModel()
{
    // Each proxy goes before its source.
    m_taggingModel.reset();
    // The filter, the source of this proxy, is left to member destruction, which runs after this
    // body.
    m_sortModel.reset();
}

void SceneTaggingModel::setSpace(Archive::ObjectId spaceId)
{
    // An unchanged space stops here, so a combo box that answers spaceChanged cannot start a loop.
    if (spaceId == m_space)
        return;
    m_space = spaceId;
    m_filterModel->setSceneFilter(spaceId == Archive::INVALID_OBJECT ? -1 : int32_t(spaceId));
    emit spaceChanged(spaceId);
}

bool SceneTaggingModel::isEmpty() const
{
    return m_taggingModel->rowCount() == 0;
}

QModelIndex SceneTaggingModel::indexForScene(Archive::ObjectId sceneId) const
{
    return SceneModel::indexForScene(m_taggingModel.get(), sceneId);
}

// A hovered tag can affect the look of each listed scene, so the whole range is announced. With no
// rows the last index is asked for row -1 and is invalid, and nothing is emitted.
void SceneTaggingModel::onHoveredTagChanged()
{
    const QModelIndex first = m_taggingModel->index(0, 0);
    const QModelIndex last = m_taggingModel->index(m_taggingModel->rowCount() - 1, 0);
    if (first.isValid() && last.isValid())
        emit m_taggingModel->dataChanged(first, last);
}

void SceneTaggingModel::onObjectSelectionChanged(Archive::ObjectId sceneId)
{
    // A scene filtered out by the current space has no row here, so its selection change needs no
    // repaint.
    const QModelIndex index = indexForScene(sceneId);
    if (index.isValid())
        emit m_taggingModel->dataChanged(index, index);
}

// --- SceneTaggingSpaceModel ------------------------------------------------------------------

SceneTaggingSpaceModel::SceneTaggingSpaceModel(SpaceModel* spaceModel, QObject* parent)
    : AppendProxyModel<unsigned int>(parent)
{
    setSourceModel(spaceModel);
    appendEntry(ALL_SPACES);
}

QVariant SceneTaggingSpaceModel::appendedData(const unsigned int& entry, int role) const
{
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("QAbstractProxyModel", "All");
    // The entry 0xFFFFFFFF is returned unsigned; the widget's cast to ObjectId turns it into the
    // -1 that setSpace takes as no filter.
    if (role == scene_tagging_model_detail::OBJECT_ID_ROLE)
        return entry;
    return {};
}
