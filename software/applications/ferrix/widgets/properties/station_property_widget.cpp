/*
 * Builds the placement, pairing and simulation editors for the selected stations and keeps them in
 * step with one property model. An edit leaves an editor's signal as a setValue or
 * adjustModelValue call; values and flags come back by property id through updateEditor and
 * updateEditorState, which touch only the widgets of that property. Texts are set apart from
 * construction, in retranslateUi. Changed texts and a changed station class both alter how wide
 * the captions are, so both paths end in alignCaptions.
 */
#include "widgets/properties/station_property_widget.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_length_strategy.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "models/space_filter_models.h"
#include "property_models/engine_property_models.h"
#include "property_models/station_property_model.h"
#include "stations/touch_types.h"
#include "widgets/property_page_layout.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace station_property_widget_detail {

using Model = StationPropertyModel;

// The space id of a row of the space list.
constexpr int SPACE_ID_ROLE = Qt::UserRole + 1;

// A group after the first starts with a little room above its title.
QGridLayout* spacedGroup(QWidget* group, QLabel* title)
{
    QGridLayout* grid = PropertyPageLayout::grid(group);
    // The spacer fills row 0 and the title spans both columns of row 1, so the editors of such a
    // group start at row 2. Another row added above them would shift the row numbers passed to
    // addRow in the constructor.
    grid->addItem(new QSpacerItem(0, int(Korvel::dpiScaled(10)), QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    grid->addWidget(title, 1, 0, 1, 2);
    return grid;
}

} // namespace station_property_widget_detail

// The order of the steps matters: widgets first, then connections, then the model. Binding the
// model and the calls to updateEditor at the end write straight into the editors, so every member
// they use must exist by then.
StationPropertyWidget::StationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent)
    : TranslatableWidget(parent)
{
    using namespace station_property_widget_detail;
    using namespace PropertyPageLayout;
    const std::shared_ptr<ZelvoLengthStrategy>& lengths = workspace.lengthStrategy();

    // One container holds all three groups, so that the single disclosure button folds and unfolds
    // them together.
    auto* container = new QWidget(this);
    m_placement = new QWidget(container);
    m_placementTitle = heading(m_placement);
    m_spaceLabel = caption(m_placement);
    m_space = new QComboBox(m_placement);
    m_space->setObjectName(QStringLiteral("stationSpace"));
    m_space->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_xLabel = caption(m_placement);
    m_x = new LengthSpinBox(lengths, m_placement);
    m_x->setObjectName(QStringLiteral("stationX"));
    m_yLabel = caption(m_placement);
    m_y = new LengthSpinBox(lengths, m_placement);
    m_y->setObjectName(QStringLiteral("stationY"));
    // With several stations at different places the arrows move them all by a step.
    for (LengthSpinBox* position : {m_x, m_y})
        position->spinBox()->setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    m_grids[0] = grid(m_placement);
    addRows(m_grids[0], m_placementTitle, {{m_spaceLabel, m_space}, {m_xLabel, m_x}, {m_yLabel, m_y}});

    m_pairing = new QWidget(container);
    m_pairingTitle = heading(m_pairing);
    m_mobilePairingLabel = caption(m_pairing);
    m_mobilePairing = new QCheckBox(m_pairing);
    m_mobilePairing->setObjectName(QStringLiteral("stationMobilePairing"));
    m_grids[1] = spacedGroup(m_pairing, m_pairingTitle);
    addRow(m_grids[1], 2, m_mobilePairingLabel, m_mobilePairing);

    m_simulation = new QWidget(container);
    m_simulationTitle = heading(m_simulation);
    m_physicalOrientationLabel = caption(m_simulation);
    m_physicalOrientation = new QCheckBox(m_simulation);
    m_physicalOrientation->setObjectName(QStringLiteral("stationPhysicalOrientation"));
    m_orientationLabel = caption(m_simulation);
    m_orientation = new QComboBox(m_simulation);
    m_orientation->setObjectName(QStringLiteral("stationOrientation"));
    // The items start without text and are told apart by their data, which addItem stores under
    // Qt::UserRole. The lookups in updateEditor, in retranslateUi and in the activated handler
    // rely on that role and on the Touch value held there, not on the row.
    m_orientation->addItem(QString(), QVariant::fromValue(Touch::Landscape));
    m_orientation->addItem(QString(), QVariant::fromValue(Touch::Portrait));
    m_grids[2] = spacedGroup(m_simulation, m_simulationTitle);
    addRow(m_grids[2], 2, m_physicalOrientationLabel, m_physicalOrientation);
    addRow(m_grids[2], 3, m_orientationLabel, m_orientation);

    auto* groups = new QVBoxLayout(container);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(m_placement);
    groups->addWidget(m_pairing);
    groups->addWidget(m_simulation);

    m_disclosure = new ZelvoProgressiveDisclosureButton(this);
    m_disclosure->setObjectName(QStringLiteral("stationProperties"));
    m_disclosure->addDisclosedWidget(container);
    auto* page = new QVBoxLayout(this);
    page->addWidget(m_disclosure);
    page->addWidget(container);
    // The stretch takes the spare height, so the button stays at the top when the container is
    // folded away.
    page->addStretch();
    // Focus follows creation order by default, which would put the button after the fields, as it
    // is made last. Each call places its second widget right after its first, so the chain has to
    // run from top to bottom; a new editor needs its link here.
    setTabOrder(m_disclosure, m_space);
    setTabOrder(m_space, m_x);
    setTabOrder(m_x, m_y);
    setTabOrder(m_y, m_mobilePairing);
    setTabOrder(m_mobilePairing, m_physicalOrientation);
    setTabOrder(m_physicalOrientation, m_orientation);

    // activated is emitted only when the user picks an item, so a space selected by updateEditor
    // is not written back to the model.
    connect(m_space, &QComboBox::activated, this,
            [this](int index) { setValue(Model::Space, m_space->itemData(index, SPACE_ID_ROLE)); });
    for (auto [editor, id] : {std::pair{m_x, int(Model::X)}, std::pair{m_y, int(Model::Y)}}) {
        // The value is raised to zero before it is rounded and cast, because a negative number
        // cast to uint would wrap to a huge one: -20.0 becomes 0 and 1499.6 becomes 1500. When
        // setValue returns false, refreshProperty shows the model's value again in place of the
        // refused one.
        connect(editor, &LengthSpinBox::valueChanged, this, [this, id = id](double value) {
            if (!setValue(id, uint(std::lround(std::max(value, 0.0)))))
                refreshProperty(id);
        });
        // A step is passed on as an offset rather than a position, because stations at different
        // places have no common value to add it to.
        connect(editor, &LengthSpinBox::valueStepped, this,
                [this, id = id](double offset) { adjustModelValue(id, offset); });
    }
    // Unlike activated, stateChanged also fires when code changes the box, so a plain setChecked
    // on it elsewhere in this class would reach the model as an edit.
    connect(m_mobilePairing, &QCheckBox::stateChanged, this,
            [this](int state) { setValue(Model::AllowsMobilePairing, state == Qt::Checked); });
    connect(m_physicalOrientation, &QCheckBox::stateChanged, this,
            [this](int state) { setValue(Model::UsesDeviceOrientation, state == Qt::Checked); });
    connect(m_orientation, &QComboBox::activated, this, [this](int index) {
        setValue(Model::SimulationOrientation, m_orientation->itemData(index, Qt::UserRole));
    });

    StationPropertyModel* model = workspace.propertyModels()->stationPropertyModel();
    // The space list gets its rows before the property model is bound, since a space is shown by
    // finding its id among those rows.
    m_space->setModel(model->spaceModel());
    setPropertyModel(model);
    // The class and the canvas size are told only as they change.
    for (int id : {int(Model::ModelClass), int(Model::CanvasSize)})
        updateEditor(id, model->value(id));
    // The page opens with its properties shown.
    m_disclosure->click();
}

void StationPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    using namespace station_property_widget_detail;
    switch (propertyId) {
    case Model::ModelClass: {
        // An invalid QVariant also converts to 0, so without the isValid test a missing class
        // would show both groups.
        const bool touchPanels = value.isValid() && value.toUInt() == 0;
        m_pairing->setVisible(touchPanels);
        m_simulation->setVisible(touchPanels);
        // This runs after both setVisible calls because alignCaptions reads which groups are
        // hidden.
        alignCaptions();
        break;
    }
    case Model::Space:
        updateComboBox(m_space, value, SPACE_ID_ROLE);
        m_space->update();
        break;
    case Model::X:
        updateLengthSpinBox(m_x, value);
        break;
    case Model::Y:
        updateLengthSpinBox(m_y, value);
        break;
    case Model::CanvasSize:
        PropertyPageLayout::setCanvasRanges(m_x, m_y, value);
        break;
    case Model::AllowsMobilePairing:
        updateCheckBox(m_mobilePairing, value);
        break;
    case Model::SimulationOrientation:
        updateComboBox(m_orientation, value, Qt::UserRole);
        break;
    case Model::UsesDeviceOrientation:
        updateCheckBox(m_physicalOrientation, value);
        break;
    default:
        break;
    }
}

void StationPropertyWidget::updateEditorState(int propertyId, AbstractPropertyModel::Flags flags)
{
    using namespace station_property_widget_detail;
    // Cases differ in the flags they use: the space row follows both, X, Y and the orientation
    // only Enabled, mobile pairing only Visible. Other ids are ignored.
    const bool enabled = flags.testFlag(AbstractPropertyModel::Enabled);
    const bool visible = flags.testFlag(AbstractPropertyModel::Visible);
    switch (propertyId) {
    case Model::Space:
        m_spaceLabel->setVisible(visible);
        m_space->setVisible(visible);
        m_space->setEnabled(enabled);
        break;
    case Model::X:
    case Model::Y: {
        LengthSpinBox* position = propertyId == Model::X ? m_x : m_y;
        position->setEnabled(enabled);
        // Off only while the selected stations lie in different spaces.
        position->setToolTip(enabled ? QString()
                                     : tr("The selected stations are in different spaces: a position is "
                                          "given within one space."));
        break;
    }
    case Model::AllowsMobilePairing:
        m_mobilePairing->setVisible(visible);
        break;
    case Model::SimulationOrientation:
        m_orientation->setEnabled(enabled);
        // Off only while a selected panel's device is online and reports its own.
        m_orientation->setToolTip(enabled ? QString()
                                          : tr("The panel's device is online and reports its orientation: turn "
                                               "off \"Use physical orientation\" to choose one here."));
        break;
    default:
        break;
    }
}

void StationPropertyWidget::retranslateUi()
{
    m_mobilePairingLabel->setText(tr("Allow mobile pairing"));
    m_orientationLabel->setText(tr("Orientation"));
    m_physicalOrientationLabel->setText(tr("Use physical orientation"));
    m_spaceLabel->setText(tr("Space"));
    m_xLabel->setText(tr("X"));
    m_yLabel->setText(tr("Y"));
    // The item is found by its orientation value, so the texts stay right if the items are added
    // in another order.
    m_orientation->setItemText(m_orientation->findData(QVariant::fromValue(Touch::Landscape)), tr("Landscape"));
    m_orientation->setItemText(m_orientation->findData(QVariant::fromValue(Touch::Portrait)), tr("Portrait"));
    m_placementTitle->setText(tr("Placement"));
    m_pairingTitle->setText(tr("Pairing"));
    m_simulationTitle->setText(tr("Simulation"));
    m_disclosure->setText(tr("Properties"));
    // Comes last, since the size hints it measures depend on the texts just set.
    alignCaptions();
}

void StationPropertyWidget::alignCaptions()
{
    // The pairing and simulation groups are grids of their own; one caption column down
    // both keeps their editors in line. The placement group keeps a column of its own:
    // under the simulation's long caption the pane, of a fixed width, would leave the space
    // list too narrow to name "Project Space" whole. Captions of a hidden group take no room.
    int width = 0;
    const std::pair<QWidget*, QLabel*> captions[] = {{m_pairing, m_mobilePairingLabel},
                                                     {m_simulation, m_physicalOrientationLabel},
                                                     {m_simulation, m_orientationLabel}};
    // isHidden reads the group's own state, so the measuring also works while the page is not on
    // screen or is folded; isVisible would then be false for both groups and the width would stay
    // 0.
    for (const auto& [group, caption] : captions) {
        if (!group->isHidden())
            width = std::max(width, caption->sizeHint().width());
    }
    // Both grids get the widest caption found: with hints of 110, 140 and 70 pixels, each column
    // is at least 140 wide. The width is worked out afresh on each call, so it can shrink again
    // after shorter texts.
    m_grids[1]->setColumnMinimumWidth(0, width);
    m_grids[2]->setColumnMinimumWidth(0, width);
}
