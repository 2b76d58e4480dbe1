/*
 * Builds the properties page around one preset template editor, which works on the painter's
 * parameters object and the scene editor's palette. After construction the scene editor drives it:
 * a change of current scene passes that scene's space to the editor, and a timeline scene also has
 * the controller's template selected.
 */
#include "widgets/scene/timeline/timeline_element_painter_widget.h"

#include <QtWidgets/QVBoxLayout>

#include "appengine/scene_editor.h"
#include "appengine/timeline_element_painter.h"
#include "appengine/services/editing_context.h"
#include "scenes/scene.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"

TimelineElementPainterWidget::TimelineElementPainterWidget(const EditingContext& editing,
                                                           TimelineElementPainter& painter,
                                                           ZelvoPresetLibrary& presets,
                                                           const SpaceMetaDataSource& spaces, QWidget* parent)
    : TranslatableWidget<PropertiesView<QWidget>>(parent)
{
    setObjectName(QStringLiteral("timelineElementPainterWidget"));
    PresetTemplates::AbstractEditor* controller = painter.parameters();
    SceneEditor* scenes = editing.sceneEditor();
    m_editor = new PresetTemplateEditorWidget(presets, spaces, scenes->palette(), controller, this);
    m_editor->setScenePresetsEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    // The pane shows them; adding them also puts them on the page for their shortcuts.
    addLeadingAction(controller->resetAction());
    addLeadingAction(controller->randomiseAction());
    // With this as context the connection ends with the page; scenes and controller are bare
    // pointers that must still exist when the signal fires.
    connect(scenes, &SceneEditor::currentSceneChanged, this, [this, scenes, controller] {
        const auto& current = scenes->currentScene();
        // -1 stands for no space. For other scene types the selected template is left as it was.
        m_editor->setSpace(current ? current->spaceId : -1);
        if (current && current->type == Scene::Timeline)
            m_editor->selectPresetTemplate(controller->presetTemplateId());
    });
}
