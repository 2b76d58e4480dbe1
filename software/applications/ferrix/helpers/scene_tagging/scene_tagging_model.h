#pragma once

#include <memory>

#include <QtCore/QModelIndex>
#include <QtCore/QObject>

#include "archive/archive_ids.h"
#include "core/append_proxy_model.h"
#include "stream/bitvector.h"

class SceneFilterModel;
class SceneModel;
class SpaceChildSortModel;
class SpaceModel;
class TaggingProxyModel;

namespace Tagging {
class DisplayDataCache;
}

// The scene side of the scene tagging page: the scenes of one space (or of all), without
// the "Off" scene, ordered by the depth of their space, then by number, as tagging rows.
// Keeps the listed scene cards current as the hovered tag and the selection change.
class SceneTaggingModel : public QObject
{
    Q_OBJECT

public:
    // The cache and the scene model outlive this model.
    SceneTaggingModel(Tagging::DisplayDataCache* cache, SceneModel* sceneModel, QObject* parent = nullptr);
    ~SceneTaggingModel() override;

    // INVALID_OBJECT (-1) lists the scenes of every space.
    void setSpace(Archive::ObjectId spaceId);
    Archive::ObjectId space() const { return m_space; }

    TaggingProxyModel* model() const { return m_taggingModel.get(); }
    bool isEmpty() const;
    // Invalid for a scene that is not listed.
    QModelIndex indexForScene(Archive::ObjectId sceneId) const;

signals:
    void spaceChanged(Archive::ObjectId spaceId);

private:
    void onHoveredTagChanged();
    void onObjectSelectionChanged(Archive::ObjectId sceneId);

    Archive::ObjectId m_space = Archive::INVALID_OBJECT;
    std::unique_ptr<SceneFilterModel> m_filterModel;
    std::unique_ptr<SpaceChildSortModel> m_sortModel;
    std::unique_ptr<TaggingProxyModel> m_taggingModel;
    Tagging::DisplayDataCache* m_cache;
};

// The space chooser of the scene tagging page: every space, then "All" (value -1).
// The text is translated in the context of QAbstractProxyModel, whose tr it inherits.
class SceneTaggingSpaceModel : public AppendProxyModel<unsigned int>
{
public:
    static constexpr unsigned int ALL_SPACES = 0xFFFFFFFFu;

    explicit SceneTaggingSpaceModel(SpaceModel* spaceModel, QObject* parent = nullptr);

protected:
    // The "All" row: its text, and -1 as its space id.
    QVariant appendedData(const unsigned int& entry, int role) const override;
};
