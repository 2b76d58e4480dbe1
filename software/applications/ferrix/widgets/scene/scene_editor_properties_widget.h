#pragma once

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class KorvelToolButton;
class NaturalTimeEditWidget;
class PresetTemplateEditorWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SceneTransitionPropertyWidget;
class WorkspaceServices;
class ZelvoPresetLibrary;

// The properties pane while a scene is open in the scene editor: the scene's name, its fade
// (static and dynamic scenes), the timeline length with the crop button (timelines), and
// below them the preset editor of the selected timeline elements. It holds no scene data:
// values come from the scene property model, and every edit goes back to it.
class SceneEditorPropertiesWidget : public TranslatableWidget<PropertiesView<QWidget>>
{
    Q_OBJECT

public:
    enum Page
    {
        EmptyPage = 0,
        PresetPage = 1,
    };

    // The workspace gives the scene property model and the spaces; none is owned.
    SceneEditorPropertiesWidget(const EditingContext& editing, const WorkspaceServices& workspace,
                                ZelvoPresetLibrary& presets, QWidget* parent = nullptr);

    void retranslateUi() override;
    // What the length field says when the timeline kept a longer length than typed: the
    // kept one, as the field shows it.
    static QString lengthKeptText(const QString& kept);

    QLineEdit* nameEdit() const { return m_name; }
    SceneTransitionPropertyWidget* transitionWidget() const { return m_transition; }
    QLabel* lengthCaption() const { return m_lengthCaption; }
    NaturalTimeEditWidget* lengthEdit() const { return m_length; }
    KorvelToolButton* cropButton() const { return m_crop; }
    QStackedWidget* pages() const { return m_pages; }
    PresetTemplateEditorWidget* presetEditor() const { return m_presets; }
    QGridLayout* grid() const { return m_grid; }

private:
    void updateForScene();
    void updatePresetPage();
    void showValue(int propertyId, const QVariant& value);
    void applyFlags(int propertyId, AbstractPropertyModel::Flags flags);
    void submitLength();

    EditingContext m_editing;
    AbstractPropertyModel* m_model;
    QGridLayout* m_grid = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_name = nullptr;
    SceneTransitionPropertyWidget* m_transition = nullptr;
    QLabel* m_lengthCaption = nullptr;
    NaturalTimeEditWidget* m_length = nullptr;
    KorvelToolButton* m_crop = nullptr;
    QStackedWidget* m_pages = nullptr;
    PresetTemplateEditorWidget* m_presets = nullptr;
};
