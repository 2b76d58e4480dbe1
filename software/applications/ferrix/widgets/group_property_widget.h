#pragma once

#include <memory>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class KorvelToolButton;
class QComboBox;
class QGridLayout;
class QLabel;
class PropertyRefusals;
class QLineEdit;
class ReadOnlyComboBox;
class UserNumberSpinBox;
class WorkspaceServices;
class ZelvoProgressiveDisclosureButton;

// The properties page of the selected groups of fixtures: their name, number and colour,
// the space they belong to, a sentence on what they hold and buttons that select their
// fixtures. Bound to the engine's group properties model; every edit goes through it.
class GroupPropertyWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    explicit GroupPropertyWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);
    ~GroupPropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    QLineEdit* nameEditor() const { return m_name; }
    UserNumberSpinBox* numberEditor() const { return m_number; }
    QComboBox* colourEditor() const { return m_colour; }
    QLabel* spaceCaption() const { return m_spaceCaption; }
    ReadOnlyComboBox* spaceView() const { return m_space; }
    QLabel* summaryLabel() const { return m_summary; }
    KorvelToolButton* selectFixturesButton() const { return m_selectFixtures; }
    KorvelToolButton* selectSharedFixturesButton() const { return m_selectShared; }
    ZelvoProgressiveDisclosureButton* disclosureButton() const { return m_disclosure; }
    // Why the number shows other than what was typed; hidden while nothing is.
    QLabel* numberRefusal() const { return m_numberRefusal; }

private:
    void buildPage();
    void connectEditors();
    void updateSummary();
    void alignCaptions();

    const WorkspaceServices* m_workspace;
    QGridLayout* m_topGrid;
    QLabel* m_numberRefusal = nullptr;
    // What the page says of a number it cannot keep, and of which group.
    std::unique_ptr<PropertyRefusals> m_refusals;
    QGridLayout* m_contentsGrid;
    QLabel* m_groupHeading;
    QLabel* m_nameCaption;
    QLineEdit* m_name;
    QLabel* m_numberCaption;
    UserNumberSpinBox* m_number;
    QLabel* m_colourCaption;
    QComboBox* m_colour;
    ZelvoProgressiveDisclosureButton* m_disclosure;
    QWidget* m_disclosed;
    QLabel* m_contentsHeading;
    QLabel* m_spaceCaption;
    ReadOnlyComboBox* m_space;
    QLabel* m_summary;
    KorvelToolButton* m_selectFixtures;
    KorvelToolButton* m_selectShared;
};
