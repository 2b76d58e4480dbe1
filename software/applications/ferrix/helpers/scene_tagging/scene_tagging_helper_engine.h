#pragma once

#include <memory>

#include <QtCore/QModelIndex>
#include <QtCore/QObject>

#include "archive/archive_ids.h"

class SceneTaggingModel;
class SelectionManager;
class ZelvoApplicationModels;

namespace Tagging {
class DisplayDataCache;
class TagSetModel;
} // namespace Tagging

// The models of one scene tagging run: the cache of scene tags, selection and hover, the
// scene side and the tag side. Chooses the space shown first from the application's
// selection and the context the helper was opened from (scenes 48, spaces 45 or none -1).
// The models and the selection outlive the run.
class SceneTaggingHelperEngine : public QObject
{
    Q_OBJECT

public:
    SceneTaggingHelperEngine(Archive::ArrayId context, ZelvoApplicationModels& models, SelectionManager* selection);
    ~SceneTaggingHelperEngine() override;

    // There is a scene to tag (other than the "Off" scene, in any space) and an enabled
    // tag set to tag it with.
    bool isTaggingAvailable() const;
    bool hasScenesToTag() const;
    bool hasTags() const;

    SelectionManager* selectionManager() const { return m_selection; }
    Tagging::DisplayDataCache* displayDataCache() const { return m_displayDataCache.get(); }
    SceneTaggingModel* sceneTaggingModel() const { return m_sceneTaggingModel.get(); }
    Tagging::TagSetModel* tagSetModel() const { return m_tagSetModel.get(); }

    // The scene model's rows changed: their scenes' tags are read again.
    void onSceneDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

private:
    Archive::ObjectId firstSpace(Archive::ArrayId context) const;

    std::unique_ptr<Tagging::DisplayDataCache> m_displayDataCache;
    std::unique_ptr<SceneTaggingModel> m_sceneTaggingModel;
    std::unique_ptr<Tagging::TagSetModel> m_tagSetModel;
    ZelvoApplicationModels& m_models;
    SelectionManager* m_selection;
};
