#pragma once

#include <chrono>
#include <functional>

#include <QtCore/QSize>
#include <QtCore/QString>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/property/common_value.h"
#include "models/gui_features_manager.h"
#include "scenes/scene.h"
#include "stream/bitvector.h"

class IdChangeSet;
class GuiFeaturesManager;
class HelperActions;
class SceneEditingHooks;

// The scenes the user works on: the scene open in the scene editor, or else the scenes
// selected on the plan or in the browsers. Their type, name, number, place, fade time,
// timeline length and flags, with the actions Delete, Edit... and Crop to content. Every
// edit goes to the scenes the page shows and is one undo command. Made once by the engine
// and kept for every project. GUI thread only.
class ScenePropertyModel : public AbstractPropertyModel, public GuiFeatureListener
{
    Q_OBJECT

public:
    enum Property
    {
        Type = 0,
        Name = 1,
        Number = 2,
        SpaceId = 3,
        X = 4,
        Y = 5,
        FadeTime = 6,
        Length = 7,
        VisibleFlag = 8,
        Recordable = 9,
        CanvasSize = 10,
    };
    enum ActionId
    {
        Delete = 0,
        Edit = 1,
        TagScenes = 2,
        CropToContent = 3,
    };

    // The launch actions (may be null) hold the tagging helper's action. The scene-editing
    // hooks are handed to the scene deletion command; the model reads nothing of them.
    ScenePropertyModel(const EditingContext& editing, GuiFeaturesManager* features, HelperActions* launchActions,
                       std::function<SceneEditingHooks*()> sceneEditingHooks);

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    bool offsetValue(int propertyId, const QVariant& offset) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;
    void updateIcons();
    void featuresChanged(const GuiFeaturesManager::FeatureBits& changed) override;

    // From the engine's fan-out.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    void onScenesChanged();
    void updateCanvasSize();
    void refresh();

    // The scenes the page shows (a bit set over the Scene array).
    const bitvector& shownScenes() const { return m_shown; }

private:
    bitvector gatherShownScenes() const;
    bool onlyTimelineScenes() const;
    void updateActions();
    void deleteShown();
    void editShown();
    void cropToContent();

    EditingContext m_editing;
    HelperActions* m_launchActions;
    std::function<SceneEditingHooks*()> m_sceneEditingHooks;
    bitvector m_shown;
    bitvector m_staticScenes;
    bitvector m_dynamicTimelines;
    bitvector m_timelines;
    CommonValue<Scene::Type> m_type;
    CommonValue<QString> m_name;
    CommonValue<bool> m_defaultName;
    CommonValue<uint> m_number;
    CommonValue<uint> m_space;
    CommonValue<double> m_x;
    CommonValue<double> m_y;
    CommonValue<std::chrono::milliseconds> m_fadeTime;
    CommonValue<std::chrono::milliseconds> m_length;
    CommonValue<bool> m_visible;
    CommonValue<bool> m_recordable;
    bool m_containsOff = false;
    bool m_cropAvailable = false;
    QSize m_canvasSize;
    QAction* m_delete = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_crop = nullptr;
};
