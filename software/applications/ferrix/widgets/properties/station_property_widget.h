#pragma once

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"

class LengthSpinBox;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class WorkspaceServices;
class ZelvoProgressiveDisclosureButton;

// The station part of the device page: where the selected stations are (space, X, Y),
// whether a touch panel lets mobile stations pair with it, and how the simulation window
// turns its preview. Bound to the engine's station property model, which makes each
// accepted edit one undo command; the pairing and simulation groups are shown only while
// every selected station is a touch panel.
class StationPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit StationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    ZelvoProgressiveDisclosureButton* disclosure() const { return m_disclosure; }
    QWidget* placementGroup() const { return m_placement; }
    QWidget* pairingGroup() const { return m_pairing; }
    QWidget* simulationGroup() const { return m_simulation; }
    QComboBox* spaceBox() const { return m_space; }
    LengthSpinBox* xBox() const { return m_x; }
    LengthSpinBox* yBox() const { return m_y; }
    QCheckBox* mobilePairingBox() const { return m_mobilePairing; }
    QCheckBox* physicalOrientationBox() const { return m_physicalOrientation; }
    QComboBox* orientationBox() const { return m_orientation; }

private:
    void alignCaptions();

    QGridLayout* m_grids[3] = {};
    ZelvoProgressiveDisclosureButton* m_disclosure;
    QWidget* m_placement;
    QWidget* m_pairing;
    QWidget* m_simulation;
    QLabel* m_placementTitle;
    QLabel* m_pairingTitle;
    QLabel* m_simulationTitle;
    QLabel* m_spaceLabel;
    QLabel* m_xLabel;
    QLabel* m_yLabel;
    QLabel* m_mobilePairingLabel;
    QLabel* m_physicalOrientationLabel;
    QLabel* m_orientationLabel;
    QComboBox* m_space;
    LengthSpinBox* m_x;
    LengthSpinBox* m_y;
    QCheckBox* m_mobilePairing;
    QCheckBox* m_physicalOrientation;
    QComboBox* m_orientation;
};
