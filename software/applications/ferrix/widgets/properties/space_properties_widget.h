#pragma once

#include <memory>

#include <QtCore/QVariant>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class LengthSpinBox;
class PropertyRefusals;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class UserNumberSpinBox;
class WorkspaceServices;
class ZelvoProgressiveDisclosureButton;

// The properties page of the selected spaces: their name, number and colour, their
// position on the canvas and the dependency type that relates their scenes to those of the
// spaces round them. Bound to the engine's space property model; every edit goes through
// it. The position boxes are bounded by the canvas.
class SpacePropertiesWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    explicit SpacePropertiesWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);
    ~SpacePropertiesWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    QLineEdit* nameEditor() const { return m_name; }
    UserNumberSpinBox* numberEditor() const { return m_number; }
    QComboBox* colourEditor() const { return m_colour; }
    QComboBox* typeEditor() const { return m_type; }
    LengthSpinBox* xEditor() const { return m_x; }
    LengthSpinBox* yEditor() const { return m_y; }
    QWidget* dependencyGroup() const { return m_dependency; }
    ZelvoProgressiveDisclosureButton* disclosureButton() const { return m_disclosure; }
    // Why the number, or X or Y, shows other than what was typed; hidden while nothing is.
    QLabel* spaceRefusal() const { return m_spaceRefusal; }
    QLabel* placementRefusal() const { return m_placementRefusal; }

private:
    void buildPage();
    void connectEditors();
    // The canvas model's announcements: its size bounds the position boxes.
    void onCanvasValueChanged(int propertyId, const QVariant& value);
    void alignCaptions();
    // Says under the section (the label) why a box shows other than what was typed.
    void refuse(QLabel* label, const QString& text);
    // The position typed into X (0) or Y (1), once the page shows where the spaces went: a
    // move past the outline of the space around them stops on it, which is said.
    void judgeTypedCoordinate(int axis, const QVariant& shown);

    const WorkspaceServices* m_workspace;
    QGridLayout* m_spaceGrid;
    QGridLayout* m_placementGrid;
    QGridLayout* m_dependencyGrid;
    QLabel* m_spaceHeading;
    QLabel* m_nameCaption;
    QLineEdit* m_name;
    QLabel* m_numberCaption;
    UserNumberSpinBox* m_number;
    QLabel* m_colourCaption;
    QComboBox* m_colour;
    ZelvoProgressiveDisclosureButton* m_disclosure;
    QWidget* m_disclosed;
    QLabel* m_placementHeading;
    QLabel* m_xCaption;
    LengthSpinBox* m_x;
    QLabel* m_yCaption;
    LengthSpinBox* m_y;
    QWidget* m_dependency;
    QLabel* m_dependencyHeading;
    QLabel* m_typeCaption;
    QComboBox* m_type;
    QLabel* m_spaceRefusal = nullptr;
    QLabel* m_placementRefusal = nullptr;
    // What the page says of values it cannot keep, and of which spaces.
    std::unique_ptr<PropertyRefusals> m_refusals;
};
