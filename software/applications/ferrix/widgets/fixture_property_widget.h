#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/properties_view.h"

class GroupMembershipItemDelegate;
class LengthSpinBox;
class PropertyRefusals;
class QAbstractSpinBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QSpinBox;
class QToolButton;
class RotationSpinBox;
class ShrinkWrappedListView;
class UserNumberSpinBox;
class WorkspaceServices;
class ZelvoProgressiveDisclosureButton;

// The properties page of the selected fixtures: type, name, number and effect order, and
// below the "Properties" disclosure their RDM devices, groups, place on the canvas, look,
// dimming and DALI colour-temperature limits. Bound to the engine's FixturePropertyModel;
// every edit goes to the model, which makes it an undo command.
class FixturePropertyWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    static constexpr int MINIMUM_EFFECT_ORDER = 1;
    static constexpr int MAXIMUM_EFFECT_ORDER = 2000;
    // Of an element's drawn size, in millimetres.
    static constexpr double MINIMUM_ELEMENT_SIZE = 40;
    static constexpr double MAXIMUM_ELEMENT_SIZE = 10240;
    static constexpr int MINIMUM_COLOUR_TEMPERATURE = 15;
    static constexpr int MAXIMUM_COLOUR_TEMPERATURE = 1000000;
    // What the colour-temperature editors hold behind a blank text.
    static constexpr int DEFAULT_MINIMUM_COLOUR_TEMPERATURE = 2500;
    static constexpr int DEFAULT_MAXIMUM_COLOUR_TEMPERATURE = 7000;

    explicit FixturePropertyWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);
    ~FixturePropertyWidget() override;

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void retranslateUi() override;

    // For tests and the review picture.
    QLabel* typeLabel() const { return m_type; }
    QLineEdit* nameEditor() const { return m_name; }
    UserNumberSpinBox* numberEditor() const { return m_number; }
    QSpinBox* effectOrderEditor() const { return m_effectOrder; }
    ZelvoProgressiveDisclosureButton* disclosureButton() const { return m_disclosure; }
    QWidget* rdmSection() const { return m_rdmSection; }
    QLabel* rdmUidLabel() const { return m_rdmUids; }
    QWidget* groupingSection() const { return m_groupingSection; }
    ShrinkWrappedListView* groupList() const { return m_groupList; }
    QLabel* noGroupsLabel() const { return m_noGroups; }
    QWidget* placementSection() const { return m_placementSection; }
    QComboBox* spaceEditor() const { return m_space; }
    LengthSpinBox* xEditor() const { return m_x; }
    LengthSpinBox* yEditor() const { return m_y; }
    QWidget* appearanceSection() const { return m_appearanceSection; }
    QComboBox* shapeEditor() const { return m_shape; }
    LengthSpinBox* widthEditor() const { return m_width; }
    LengthSpinBox* heightEditor() const { return m_height; }
    RotationSpinBox* angleEditor() const { return m_angle; }
    QSpinBox* maximumIntensityEditor() const { return m_maximumIntensity; }
    // Why a box of the section shows other than what was typed; hidden while nothing is.
    QLabel* topRefusal() const { return m_topRefusal; }
    QLabel* placementRefusal() const { return m_placementRefusal; }
    QLabel* appearanceRefusal() const { return m_appearanceRefusal; }
    QLabel* dimmingRefusal() const { return m_dimmingRefusal; }
    QLabel* daliRefusal() const { return m_daliRefusal; }
    QComboBox* dimmerCurveEditor() const { return m_dimmerCurve; }
    QWidget* daliSection() const { return m_daliSection; }
    QSpinBox* minimumColourTemperatureEditor() const { return m_minimumCt; }
    QSpinBox* maximumColourTemperatureEditor() const { return m_maximumCt; }

protected:
    bool event(QEvent* event) override;

private:
    void buildPage();
    void connectEditors();
    void showRdmUids(const QVariant& value);
    void onGroupsReset();
    void alignCaptions();
    // Says under the section (the label) why a box shows other than what was typed.
    void refuse(QLabel* label, const QString& text);
    // Refused: says under the section that what was typed into the box is out of its range
    // (or emptied), and the number it keeps. Not refused: takes that back.
    void refuseRange(bool refused, QAbstractSpinBox* box, const QLabel* caption, QLabel* label);
    // The position typed into X (0) or Y (1), once the page shows what the fixtures hold: a
    // move past the space's outline stops on it, which is said at the box.
    void judgeTypedCoordinate(int axis, const QVariant& shown);

    const WorkspaceServices* m_workspace;
    // What the page says of values it cannot keep, and of which fixtures.
    std::unique_ptr<PropertyRefusals> m_refusals;
    // Under the sections whose boxes refuse what they cannot keep.
    QLabel* m_topRefusal = nullptr;
    QLabel* m_placementRefusal = nullptr;
    QLabel* m_appearanceRefusal = nullptr;
    QLabel* m_dimmingRefusal = nullptr;
    QLabel* m_daliRefusal = nullptr;
    // Every grid of the page, whose caption columns line up.
    std::vector<QGridLayout*> m_grids;
    // Top grid.
    QLabel* m_fixtureHeading;
    QLabel* m_typeCaption;
    QLabel* m_type;
    QLabel* m_nameCaption;
    QLineEdit* m_name;
    QLabel* m_numberCaption;
    UserNumberSpinBox* m_number;
    QLabel* m_effectOrderCaption;
    QSpinBox* m_effectOrder;
    ZelvoProgressiveDisclosureButton* m_disclosure;
    QWidget* m_disclosed;
    // RDM.
    QWidget* m_rdmSection;
    QLabel* m_rdmHeading;
    QLabel* m_rdmCaption;
    QLabel* m_rdmUids;
    QToolButton* m_rdmEdit;
    // Grouping.
    QWidget* m_groupingSection;
    QLabel* m_groupingHeading;
    QToolButton* m_createGroup;
    ShrinkWrappedListView* m_groupList;
    QSortFilterProxyModel* m_groupProxy;
    GroupMembershipItemDelegate* m_groupDelegate;
    QLabel* m_noGroups;
    // Placement.
    QWidget* m_placementSection;
    QLabel* m_placementHeading;
    QLabel* m_spaceCaption;
    QComboBox* m_space;
    QLabel* m_xCaption;
    LengthSpinBox* m_x;
    QLabel* m_yCaption;
    LengthSpinBox* m_y;
    // Appearance.
    QWidget* m_appearanceSection;
    QLabel* m_appearanceHeading;
    QLabel* m_shapeCaption;
    QComboBox* m_shape;
    QLabel* m_widthCaption;
    LengthSpinBox* m_width;
    QLabel* m_heightCaption;
    LengthSpinBox* m_height;
    QLabel* m_angleCaption;
    RotationSpinBox* m_angle;
    // Dimming.
    QLabel* m_dimmingHeading;
    QLabel* m_maximumIntensityCaption;
    QSpinBox* m_maximumIntensity;
    QLabel* m_dimmerCurveCaption;
    QComboBox* m_dimmerCurve;
    // DALI.
    QWidget* m_daliSection;
    QLabel* m_daliHeading;
    QLabel* m_minimumCtCaption;
    QSpinBox* m_minimumCt;
    QLabel* m_maximumCtCaption;
    QSpinBox* m_maximumCt;
};
