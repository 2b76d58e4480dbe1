/*
 * Builds a display cache shared by a scene model and a tag model, then keeps that cache current
 * when the application's scene model changes. Construction runs from the cache to the two models
 * and then to the first space, which is derived from the selection before a view is attached.
 * Whether tagging is possible is worked out afresh on each request, from a temporary scene filter
 * and the tag set model.
 */
#include "helpers/scene_tagging/scene_tagging_helper_engine.h"

#include "korvel_widgets/selection/selection_manager.h"
#include "editor/selection_sets.h"
#include "helpers/scene_tagging/scene_tagging_model.h"
#include "models/scene_models.h"
#include "models/zelvo_application_models.h"
#include "ru_dev/models/tag_model.h"
#include "tagging/display_data_cache.h"
#include "tagging/tag_set_model.h"
#include "tagging/tagging_proxy_model.h"

namespace scene_tagging_helper_engine_detail {

constexpr Archive::ArrayId SPACE_ARRAY = 45;
constexpr Archive::ArrayId SCENE_ARRAY = 48;
constexpr Archive::ArrayId NO_CONTEXT = -1;
constexpr int OBJECT_ID_ROLE = Qt::UserRole + 1;
// The scene array's capacity: every scene id fits.
constexpr size_t SCENE_CAPACITY = 500;

} // namespace scene_tagging_helper_engine_detail

SceneTaggingHelperEngine::SceneTaggingHelperEngine(Archive::ArrayId context, ZelvoApplicationModels& models,
                                                   SelectionManager* selection)
    : m_models(models), m_selection(selection)
{
    // The cache comes first because both models below are handed its raw pointer.
    m_displayDataCache = std::make_unique<Tagging::DisplayDataCache>(scene_tagging_helper_engine_detail::SCENE_ARRAY);
    m_sceneTaggingModel = std::make_unique<SceneTaggingModel>(m_displayDataCache.get(), models.scenes());
    m_tagSetModel = std::make_unique<Tagging::TagSetModel>(m_displayDataCache.get(), models.tags());
    m_sceneTaggingModel->setSpace(firstSpace(context));
    connect(models.scenes(), &QAbstractItemModel::dataChanged, this, &SceneTaggingHelperEngine::onSceneDataChanged);
}

SceneTaggingHelperEngine::~SceneTaggingHelperEngine()
{
    // The models hold the raw cache pointer, so the cache is released last.
    m_tagSetModel.reset();
    m_sceneTaggingModel.reset();
    m_displayDataCache.reset();
}

// INVALID_OBJECT stands for the scenes of every space. Example: scenes 3 and 7, both in space 12,
// give 12; if 7 lies in space 13, the result is INVALID_OBJECT.
Archive::ObjectId SceneTaggingHelperEngine::firstSpace(Archive::ArrayId context) const
{
    const SelectionManager* selection = selectionManager();
    if (!selection)
        return Archive::INVALID_OBJECT;
    // Without a context, scenes are tried before spaces. Once this branch is entered it returns
    // either way, so scenes from several spaces do not fall through to a selected space.
    if ((context == scene_tagging_helper_engine_detail::SCENE_ARRAY || context == scene_tagging_helper_engine_detail::NO_CONTEXT) && selection->isSelected(scene_tagging_helper_engine_detail::SCENE_ARRAY, Archive::INVALID_OBJECT)) {
        const SelectionSets::CommonValue common = SelectionSets::commonSpaceOfScenes(selection->selection(scene_tagging_helper_engine_detail::SCENE_ARRAY));
        return common.state == SelectionSets::CommonValue::Uniform ? Archive::ObjectId(common.value)
                                                                    : Archive::INVALID_OBJECT;
    }
    if ((context == scene_tagging_helper_engine_detail::SPACE_ARRAY || context == scene_tagging_helper_engine_detail::NO_CONTEXT) && selection->isSelected(scene_tagging_helper_engine_detail::SPACE_ARRAY, Archive::INVALID_OBJECT)) {
        const auto& spaces = selection->selection(scene_tagging_helper_engine_detail::SPACE_ARRAY);
        // One selected space is shown directly; several cannot be expressed as one filter value,
        // so they lead to the unfiltered list.
        return spaces.count() == 1 ? Archive::ObjectId(spaces.find_first()) : Archive::INVALID_OBJECT;
    }
    return Archive::INVALID_OBJECT;
}

bool SceneTaggingHelperEngine::hasScenesToTag() const
{
    // Whatever space the run starts in, the scenes of every space count.
    SceneFilterModel scenes;
    scenes.setShowOnlyActive(false);
    scenes.setSourceModel(m_models.scenes());
    return scenes.rowCount() > 0;
}

bool SceneTaggingHelperEngine::hasTags() const
{
    return !m_tagSetModel->isEmpty();
}

bool SceneTaggingHelperEngine::isTaggingAvailable() const
{
    return hasScenesToTag() && hasTags();
}

// Turns the changed rows into a set of scene ids, because the cache is keyed by object and not by
// row. Rows 4 to 6 holding ids 10, 11 and 30 become the bits 10, 11 and 30.
void SceneTaggingHelperEngine::onSceneDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    bitvector scenes(scene_tagging_helper_engine_detail::SCENE_CAPACITY);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        bool ok = false;
        const uint id = topLeft.sibling(row, topLeft.column()).data(scene_tagging_helper_engine_detail::OBJECT_ID_ROLE).toUInt(&ok);
        // A row without a numeric id is skipped, and so is an id beyond the set: 499 still fits,
        // 500 does not.
        if (ok && id < scenes.size())
            scenes.set(id);
    }
    m_displayDataCache->updateObjects(scenes);
}
