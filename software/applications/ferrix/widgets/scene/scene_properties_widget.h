#pragma once

#include <memory>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class LengthSpinBox;
class NaturalTimeEditWidget;
class PropertyRefusals;
class UserNumberSpinBox;
class WorkspaceServices;
class ZelvoProgressiveDisclosureButton;

// The properties page of the scenes selected on the canvas: name and number, then behind a
// disclosure button their space and position and, for scenes that are not timelines,
// their fade and flags. Every edit goes to the engine's scene property model.
class ScenePropertiesWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget>>
{
    Q_OBJECT

public:
    // The workspace's scene property model and lengths.
    explicit ScenePropertiesWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);
    // A page bound to the given model, its lengths measured by the given strategy.
    ScenePropertiesWidget(AbstractPropertyModel* model, const std::shared_ptr<class ZelvoLengthStrategy>& lengths,
                          QWidget* parent = nullptr);
    ~ScenePropertiesWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    QLineEdit* nameEdit() const { return m_name; }
    UserNumberSpinBox* numberBox() const { return m_number; }
    QLineEdit* spaceEdit() const { return m_space; }
    LengthSpinBox* xBox() const { return m_x; }
    LengthSpinBox* yBox() const { return m_y; }
    NaturalTimeEditWidget* fadeEdit() const { return m_fade; }
    QCheckBox* visibleBox() const { return m_visible; }
    QCheckBox* recordableBox() const { return m_recordable; }
    QWidget* timingGroup() const { return m_timing; }
    QLabel* sceneRefusal() const { return m_sceneRefusal; }
    QLabel* placementRefusal() const { return m_placementRefusal; }
    QLabel* timingRefusal() const { return m_timingRefusal; }
    ZelvoProgressiveDisclosureButton* disclosureButton() const { return m_disclosure; }

private:
    void buildPage(const std::shared_ptr<ZelvoLengthStrategy>& lengths);
    void connectEditors();
    // Says under the section (the label) why an editor shows other than what was typed.
    void refuse(QLabel* label, const QString& text);

    QLabel* m_sceneHeading = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_numberCaption = nullptr;
    UserNumberSpinBox* m_number = nullptr;
    ZelvoProgressiveDisclosureButton* m_disclosure = nullptr;
    QWidget* m_disclosed = nullptr;
    QLabel* m_placementHeading = nullptr;
    QLabel* m_spaceCaption = nullptr;
    QLineEdit* m_space = nullptr;
    QLabel* m_xCaption = nullptr;
    LengthSpinBox* m_x = nullptr;
    QLabel* m_yCaption = nullptr;
    LengthSpinBox* m_y = nullptr;
    QWidget* m_timing = nullptr;
    QLabel* m_timingHeading = nullptr;
    QLabel* m_fadeCaption = nullptr;
    NaturalTimeEditWidget* m_fade = nullptr;
    QLabel* m_visibleCaption = nullptr;
    QCheckBox* m_visible = nullptr;
    QLabel* m_recordableCaption = nullptr;
    QCheckBox* m_recordable = nullptr;
    // Why the number, X or Y, or the fade shows other than what was typed; hidden while
    // nothing is.
    QLabel* m_sceneRefusal = nullptr;
    QLabel* m_placementRefusal = nullptr;
    QLabel* m_timingRefusal = nullptr;
    std::unique_ptr<PropertyRefusals> m_refusals;
};

// The one-row fade editor of the scene open in the scene editor.
class SceneTransitionPropertyWidget : public TranslatableWidget<AbstractPropertyWidget>
{
    Q_OBJECT

public:
    // The model (the scene editor's transition model) is not owned.
    explicit SceneTransitionPropertyWidget(AbstractPropertyModel* model, QWidget* parent = nullptr);
    ~SceneTransitionPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    NaturalTimeEditWidget* fadeEdit() const { return m_fade; }
    // Why the fade shows other than what was typed; hidden while nothing is.
    QLabel* refusal() const { return m_refusal; }

private:
    QLabel* m_caption = nullptr;
    NaturalTimeEditWidget* m_fade = nullptr;
    QLabel* m_refusal = nullptr;
    std::unique_ptr<PropertyRefusals> m_refusals;
};
