/*
 * Keeps the fields of the open scene in step with the scene property model, and the preset page in
 * step with the timeline element selection. Model signals arrive in showValue() and applyFlags(),
 * while finished edits of name and length go back through setValue(). The fade row is a widget of
 * its own with its own model, so it takes no part in showValue(). Scene changes and entry into the
 * edit state run updateForScene(), which decides what is visible and passes on to
 * updatePresetPage() for scenes that can have elements selected.
 */
#include "widgets/scene/scene_editor_properties_widget.h"

#include <chrono>
#include <variant>

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "appengine/plan/space_meta_data.h"
#include "appengine/scene_editor.h"
#include "appengine/scene_transition_property_model.h"
#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "appengine/zelvo_timeline_el_editor.h"
#include "korvel_widgets/input/korvel_tool_button.h"
#include "korvel_widgets/input/natural_time_edit_widget.h"
#include "korvel_widgets/layout/grid_label_alignment.h"
#include "models/zelvo_preset_library_models.h"
#include "property_models/engine_property_models.h"
#include "property_models/scene_property_model.h"
#include "scenes/scene.h"
#include "widgets/property_page_layout.h"
#include "widgets/rebuild_progress_action.h"
#include "widgets/scene/presets/preset_template_editor_widget.h"
#include "widgets/scene/scene_properties_widget.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/util/page_scrolling.h"

namespace scene_editor_properties_widget_detail {

using Model = ScenePropertyModel;

// The presets the element editor allows on its selection, as the preset picker filters.
PresetSpaceRestriction pickerRestriction(const SpaceRestriction& restriction)
{
    // The restriction is a variant: scene presets excluded, or one space given by its id. Any
    // other alternative puts no limit on the picker.
    if (std::holds_alternative<ExcludeScenePresets>(restriction))
        return PresetSpaceRestriction::excludeScenes();
    if (const auto* within = std::get_if<WithinSpace>(&restriction))
        return PresetSpaceRestriction::within(within->spaceId);
    return PresetSpaceRestriction::none();
}

// The length as the model gives it; a value of another type goes through the registered
// conversions, and one without any shows no time.
std::chrono::milliseconds lengthOf(const QVariant& value)
{
    return value.value<std::chrono::milliseconds>();
}

} // namespace scene_editor_properties_widget_detail

using namespace scene_editor_properties_widget_detail;

SceneEditorPropertiesWidget::SceneEditorPropertiesWidget(const EditingContext& editing,
                                                         const WorkspaceServices& workspace,
                                                         ZelvoPresetLibrary& presets, QWidget* parent)
    : TranslatableWidget<PropertiesView<QWidget>>(parent)
    , m_editing(editing)
    , m_model(workspace.propertyModels()->scenePropertyModel())
{
    setObjectName(QStringLiteral("sceneEditorPropertiesWidget"));
    SceneEditor* scenes = editing.sceneEditor();
    ZelvoTimelineElEditor* elements = scenes->elementEditor();

    using namespace PropertyPageLayout;
    m_nameCaption = caption(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("sceneEditorName"));
    m_nameCaption->setBuddy(m_name);
    // Bound to the scene editor's transition model, not to m_model, so a fade edit never passes
    // through this class.
    m_transition = new SceneTransitionPropertyWidget(scenes->transitionModel(), this);
    m_lengthCaption = caption(this);
    m_length = new NaturalTimeEditWidget(0, 1, this);
    m_length->setObjectName(QStringLiteral("sceneEditorLength"));
    m_lengthCaption->setBuddy(m_length);
    m_crop = new KorvelToolButton(this);
    m_pages = new QStackedWidget(this);
    // The blank page must go in first: enum Page counts on index 0 for it and index 1 for the
    // preset editor.
    m_pages->addWidget(new QWidget(m_pages));
    m_presets = new PresetTemplateEditorWidget(presets, *workspace.spaceMetaData(), scenes->palette(),
                                               elements->presetEditor(), m_pages);
    m_pages->addWidget(m_presets);
    // The preset editor keeps the last template it showed while it hides: a static scene,
    // which shows none, must not need the room of a preset with many parameters.
    PageScrolling::followCurrentPage(m_pages);

    // Three columns: the name field spans the last two, and length and crop button share them. The
    // transition widget spans all three and has a grid inside it, so its caption column does not
    // line up by itself; retranslateUi() sees to that.
    m_grid = PropertyPageLayout::grid();
    m_grid->addWidget(m_nameCaption, 0, 0);
    m_grid->addWidget(m_name, 0, 1, 1, 2);
    m_grid->addWidget(m_transition, 1, 0, 1, 3);
    m_grid->addWidget(m_lengthCaption, 2, 0);
    m_grid->addWidget(m_length, 2, 1);
    m_grid->addWidget(m_crop, 2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addWidget(m_pages, 1);

    SceneEditorState* editorState = editing.stateMachine()->sceneEditor();
    addLeadingAction(editorState->commitAction());
    addLeadingAction(editorState->cancelAction());
    addTrailingAction(elements->presetEditor()->resetAction());
    addTrailingAction(elements->presetEditor()->randomiseAction());
    addTrailingAction(scenes->rebuildProgressAction());

    // The local name hides the constructor's parameter, which is why the state is fetched through
    // m_editing. Entering the state reads the scene anew, and leaving it blanks the preset page
    // whatever is still selected.
    if (KorvelState* editing = m_editing.stateMachine()->editScene()) {
        connect(editing, &QState::entered, this, &SceneEditorPropertiesWidget::updateForScene);
        connect(editing, &QState::exited, this, [this] { m_pages->setCurrentIndex(EmptyPage); });
    }
    connect(scenes, &SceneEditor::currentSceneChanged, this, &SceneEditorPropertiesWidget::updateForScene);
    connect(elements, &TimelineElEditor::selectionChanged, this, &SceneEditorPropertiesWidget::updatePresetPage);
    connect(m_model, &AbstractPropertyModel::valueChanged, this, &SceneEditorPropertiesWidget::showValue);
    connect(m_model, &AbstractPropertyModel::flagsChanged, this, &SceneEditorPropertiesWidget::applyFlags);
    // Sends what the field holds when editing ends, an empty text included.
    connect(m_name, &QLineEdit::editingFinished, this, [this] { m_model->setValue(Model::Name, m_name->text()); });
    connect(m_length, &QLineEdit::editingFinished, this, &SceneEditorPropertiesWidget::submitLength);
    m_crop->setDefaultAction(m_model->action(Model::CropToContent));
    // Flag changes come by signal, so the length row takes its first state here.
    applyFlags(Model::Length, m_model->flags(Model::Length));
    // Comes last because it writes to the captions and measures both grids, which must exist by
    // then.
    retranslateUi();
}

void SceneEditorPropertiesWidget::retranslateUi()
{
    m_nameCaption->setText(tr("Name"));
    m_lengthCaption->setText(tr("Length"));
    // The fade row's caption lines up with the captions of this page. The widths come
    // from the texts, so they are measured again whenever the texts change.
    m_transition->retranslateUi();
    // The cast relies on SceneTransitionPropertyWidget laying itself out in a QGridLayout; with
    // another layout a null would go into the list.
    alignGridLabelColumns({m_grid, qobject_cast<QGridLayout*>(m_transition->layout())});
}

void SceneEditorPropertiesWidget::updateForScene()
{
    const auto& current = m_editing.sceneEditor()->currentScene();
    // Without a scene the type matches none of the kinds below: the fade row hides, scene presets
    // are switched off and the space becomes -1.
    const uint8_t type = current ? current->type : SceneEditor::NO_SCENE_TYPE;
    m_transition->setVisible(type == Scene::Static || type == Scene::Dynamic);
    m_presets->setScenePresetsEnabled(type == Scene::Timeline);
    m_presets->setSpace(current ? current->spaceId : -1);
    // A static scene gets the blank page even if elements are still selected. For dynamic scenes
    // and timelines the selection decides. With another type, or no scene, the page stays as it
    // was.
    if (type == Scene::Static)
        m_pages->setCurrentIndex(EmptyPage);
    else if (type == Scene::Dynamic || type == Scene::Timeline)
        updatePresetPage();
}

void SceneEditorPropertiesWidget::updatePresetPage()
{
    ZelvoTimelineElEditor* elements = m_editing.sceneEditor()->elementEditor();
    m_pages->setCurrentIndex(elements->hasSelection() ? PresetPage : EmptyPage);
    // Set on each selection change, also when nothing is selected, so the picker never keeps the
    // limit of an earlier selection.
    m_presets->setSpaceRestriction(pickerRestriction(elements->selectionSpace()));
}

void SceneEditorPropertiesWidget::showValue(int propertyId, const QVariant& value)
{
    switch (propertyId) {
    case Model::Name: {
        // Keeps the field's own signals quiet while the model's value is written into it, so that
        // showing a value is not taken for an edit.
        const QSignalBlocker blocker(m_name);
        // A placeholder value is shown as a hint in an empty field, so it does not pass for typed
        // text. The other branch clears the hint, or an old one would show through once the name
        // is emptied.
        if (m_model->flags(Model::Name).testFlag(AbstractPropertyModel::Placeholder)) {
            m_name->clear();
            m_name->setPlaceholderText(value.toString());
        } else {
            m_name->setText(value.toString());
            m_name->setPlaceholderText(QString());
        }
        break;
    }
    case Model::Length: {
        const QSignalBlocker blocker(m_length);
        // The field counts in milliseconds: a length of 90 s arrives as 90000. A value that cannot
        // be converted comes out as 0.
        m_length->setTime(lengthOf(value).count());
        break;
    }
    default:
        break;
    }
}

void SceneEditorPropertiesWidget::applyFlags(int propertyId, AbstractPropertyModel::Flags flags)
{
    // Name and crop button take no flags here. For the length, Enabled touches the field alone,
    // while Visible takes the caption along, so that no caption stands without its field.
    if (propertyId != Model::Length)
        return;
    m_length->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    m_lengthCaption->setVisible(visible);
    m_length->setVisible(visible);
}

void SceneEditorPropertiesWidget::submitLength()
{
    // An emptied field or text that is no time is no length: sending it would stretch the
    // timeline to the longest time the field stands for "none" with.
    const millisecs typed = m_length->time();
    if (typed != NaturalTimeEditWidget::NoTime)
        m_model->setValue(Model::Length, QVariant::fromValue(std::chrono::milliseconds(typed)));
    // Read back after the submission, since the model may keep something other than what was
    // typed, and also when nothing was sent, so that unusable text gives way to the real length.
    // Typed 30000 with 60000 kept: the field shows 60000 and the note appears. Typed 90000 with
    // 90000 kept: no note.
    const QVariant kept = m_model->value(Model::Length);
    // Must come before the note below, which quotes the field's text and compares against it later
    // to tell whether that length is still shown.
    showValue(Model::Length, kept);
    // The timeline keeps a length no shorter than its presets: a shorter one typed leaves
    // it longer (unchanged, when it ends with them already), and the field says so, while it
    // shows that length.
    if (typed != NaturalTimeEditWidget::NoTime && lengthOf(kept).count() > typed)
        sayUnderField(m_length, lengthKeptText(m_length->text()),
                      [field = m_length, shown = m_length->text()] { return field->text() == shown; });
}

QString SceneEditorPropertiesWidget::lengthKeptText(const QString& kept)
{
    // The caller passes the field's own text for %1, so the note and the field write the length
    // the same way.
    return tr("The presets on the timeline run until %1: the timeline is no shorter.").arg(kept);
}
