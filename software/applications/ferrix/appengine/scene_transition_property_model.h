#pragma once

#include <chrono>
#include <cstdint>

#include "archive/archive_ids.h"
#include "korvel_widgets/property/abstract_property_model.h"

class SceneEditor;

// The fade time of the scene open in the scene editor, for the editor's context page. The
// scene editor owns it and tells it which scene is open. It holds no commands: an edit goes to
// the look editor (and, for a dynamic scene, to the selected timeline elements, in the same
// undoable step), and the scene editor records and commits it with the rest of the scene.
class SceneTransitionPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    static constexpr int FadeTime = 0;
    static constexpr uint8_t NO_TYPE = 0xFF;

    explicit SceneTransitionPropertyModel(SceneEditor* sceneEditor);
    ~SceneTransitionPropertyModel() override;

    QVariant value(int propertyId) const override;
    // False for other ids and when nothing changed (no static or dynamic scene is open, or
    // the value matches the shown fade in the look editor's 10 ms steps).
    bool setValue(int propertyId, const QVariant& value) override;
    QList<int> propertyIds() const override;

    // INVALID_OBJECT when the scene editor closes its scene.
    void setScene(Archive::ObjectId sceneId);
    Archive::ObjectId sceneId() const { return m_sceneId; }
    uint8_t sceneType() const { return m_sceneType; }

public slots:
    // Follows the look editor's fade time (in 10 ms steps).
    void updateFadeTime();

private:
    bool hasFadeScene() const;

    SceneEditor* m_sceneEditor;
    Archive::ObjectId m_sceneId = Archive::INVALID_OBJECT;
    uint8_t m_sceneType = NO_TYPE;
    std::chrono::milliseconds m_fadeTime{0};
};
