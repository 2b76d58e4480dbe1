#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "korvel_widgets/property/abstract_property_widget.h"
#include "korvel_widgets/widgets/translatable_widget.h"
#include "plan_tools/fixture_array.h"
#include "widgets/properties_view.h"

class ArrayCreationToolPropertyModel;
class LengthSpinBox;
class PropertyRefusals;
class QAbstractSpinBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class RotationSpinBox;
class WorkspaceServices;
class ZelvoSegmentedControl;

// What the circle and grid pages of the array tool share: both are views of the engine's
// array tool property model, with a space list, a fixture shape list and the fixture's
// size and angle. The model turns every edit into a change of the tool (an undo step of
// the tool once the array exists). A count or length the boxes cannot take (emptied, or
// out of range) is put back and said under the page, until it is typed in again. Escape in
// a field holding typed text gives up the typing, as on the other pages; only an Escape
// with nothing typed goes on to the window, which discards the array.
class ArrayCreationPropertyWidget : public PropertiesView<TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>>
{
    Q_OBJECT

public:
    // The fixture angle snaps to quarter turns.
    static constexpr int FIXTURE_ANGLE_STEP = 90;

    void propertyModelChanged(AbstractPropertyModel*, AbstractPropertyModel*) override {}

    // Binds the page: its space list, every value and flag of the model, and the model's
    // announcements of several values at once.
    virtual void setModel(AbstractPropertyModel* model);
    virtual void attachSpaceModel(AbstractPropertyModel* model);
    // Shows every value, in ascending id order.
    virtual void applyValues(const PropertyChangeMap& values);
    virtual void updateIcons() = 0;
    // How an edited fixture width or height reaches the model.
    virtual void submitLength(int propertyId, double millimetres) = 0;

    // An angle of the rotation boxes (-360 to 360) in 0 to 359.
    static int normaliseAngle(int angle);
    // The nearest quarter turn of a normalised angle, halves away from zero: 44 gives 0,
    // 45 gives 90, 359 gives 360.
    static int snapFixtureAngle(int angle);

    QComboBox* spaceEditor() const { return m_space; }
    QComboBox* shapeEditor() const { return m_shape; }
    LengthSpinBox* widthEditor() const { return m_width; }
    LengthSpinBox* heightEditor() const { return m_height; }
    RotationSpinBox* angleEditor() const { return m_angle; }
    RotationSpinBox* fixtureAngleEditor() const { return m_fixtureAngle; }
    ZelvoSegmentedControl* directionEditor() const { return m_direction; }
    // Why a box of the array's section (position, counts, radius) or of the fixture's
    // section shows other than what was typed there; hidden until then.
    QLabel* arrayRefusal() const { return m_arrayRefusal; }
    QLabel* fixtureRefusal() const { return m_fixtureRefusal; }

protected:
    ArrayCreationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent);
    ~ArrayCreationPropertyWidget() override;

    // An array begun anew shows nothing said of the last one.
    void showEvent(QShowEvent* event) override;
    // A box of fixture counts named `name` (a literal), whose refusals the page says under
    // the array's section, by `caption`.
    QSpinBox* countBox(const char* name, const QLabel* caption);
    // A refusal line of the page at `row`, under a section: typed text the section's length
    // boxes put back is said there, and that of the count boxes too when `counts`.
    QLabel* addRefusalLine(QGridLayout* layout, int row,
                           std::initializer_list<std::pair<LengthSpinBox*, const QLabel*>> lengths, bool counts);
    void refuseRange(bool refused, QLabel* label, QAbstractSpinBox* box, const QLabel* caption);

    // The editors both pages have, made without a layout; the page places them.
    void makeCommonEditors();
    void connectCommonEditors();
    // The shared rows of the value and flag handlers; false for ids a page handles itself.
    bool showCommonValue(int propertyId, const QVariant& value);
    void showFlags(std::initializer_list<QWidget*> widgets, AbstractPropertyModel::Flags flags);
    void selectShape(const QVariant& value);
    void retranslateCommon();
    void setDirectionIcons();
    // The page's one grid, without margins.
    QGridLayout* makeGrid();

    const WorkspaceServices* m_workspace;
    QGridLayout* m_grid = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_spaceCaption = nullptr;
    QComboBox* m_space = nullptr;
    QLabel* m_angleCaption = nullptr;
    RotationSpinBox* m_angle = nullptr;
    QLabel* m_fixtureHeading = nullptr;
    QLabel* m_shapeCaption = nullptr;
    QComboBox* m_shape = nullptr;
    QLabel* m_widthCaption = nullptr;
    LengthSpinBox* m_width = nullptr;
    QLabel* m_heightCaption = nullptr;
    LengthSpinBox* m_height = nullptr;
    QLabel* m_fixtureAngleCaption = nullptr;
    RotationSpinBox* m_fixtureAngle = nullptr;
    QLabel* m_topologyHeading = nullptr;
    QLabel* m_directionCaption = nullptr;
    ZelvoSegmentedControl* m_direction = nullptr;
    QLabel* m_arrayRefusal = nullptr;
    QLabel* m_fixtureRefusal = nullptr;
    std::unique_ptr<PropertyRefusals> m_refusals;
};

// The "Circle" page: a ring of fixtures round a centre.
class CircularArrayCreationPropertyWidget : public ArrayCreationPropertyWidget
{
    Q_OBJECT

public:
    explicit CircularArrayCreationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);

    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void updateIcons() override;
    // Whole millimetres, cut.
    void submitLength(int propertyId, double millimetres) override;
    void retranslateUi() override;

    LengthSpinBox* xEditor() const { return m_x; }
    LengthSpinBox* yEditor() const { return m_y; }
    QSpinBox* countEditor() const { return m_count; }
    LengthSpinBox* radiusEditor() const { return m_radius; }

private:
    void buildPage();
    void connectEditors();
    // The radius box from the smallest ring the unit shows to the largest the canvas holds.
    void boundRadius();

    QLabel* m_xCaption;
    LengthSpinBox* m_x;
    QLabel* m_yCaption;
    LengthSpinBox* m_y;
    QLabel* m_countCaption;
    QSpinBox* m_count;
    QLabel* m_radiusCaption;
    LengthSpinBox* m_radius;
    // In millimetres; until the canvas is known, the box's own.
    double m_radiusMaximum = 1000;
};

// The "Grid" page: columns and rows of fixtures. Its X and Y are those of the grid's
// corner, while the model keeps the point the grid's half extent is measured from; the
// page converts between the two, so resizing the grid keeps the corner where it is.
class RectangularArrayCreationPropertyWidget : public ArrayCreationPropertyWidget
{
    Q_OBJECT

public:
    explicit RectangularArrayCreationPropertyWidget(const WorkspaceServices& workspace, QWidget* parent = nullptr);

    void setModel(AbstractPropertyModel* model) override;
    void updateEditor(int propertyId, const QVariant& value) override;
    void updateEditorState(int propertyId, AbstractPropertyModel::Flags flags) override;
    void updateIcons() override;
    // Part of a change batch, like the grid size and spacing.
    void submitLength(int propertyId, double millimetres) override;
    void retranslateUi() override;

    // Stages the value and the stored position that keeps the shown corner, as one change;
    // nothing while unbound.
    void submitBatch(int propertyId, const QVariant& value);

    LengthSpinBox* xEditor() const { return m_x; }
    LengthSpinBox* yEditor() const { return m_y; }
    QSpinBox* columnsEditor() const { return m_columns; }
    QSpinBox* rowsEditor() const { return m_rows; }
    LengthSpinBox* xSpacingEditor() const { return m_xSpacing; }
    LengthSpinBox* ySpacingEditor() const { return m_ySpacing; }
    ZelvoSegmentedControl* startCornerEditor() const { return m_startCorner; }

private:
    void buildPage();
    void connectEditors();
    // X and Y from the model's stored position.
    void refreshPosition();
    void showCorner(const QPointF& position);

    ArrayCreationToolPropertyModel* m_model = nullptr;
    QLabel* m_xCaption;
    LengthSpinBox* m_x;
    QLabel* m_yCaption;
    LengthSpinBox* m_y;
    QLabel* m_columnsCaption;
    QSpinBox* m_columns;
    QLabel* m_rowsCaption;
    QSpinBox* m_rows;
    QLabel* m_xSpacingCaption;
    LengthSpinBox* m_xSpacing;
    QLabel* m_ySpacingCaption;
    LengthSpinBox* m_ySpacing;
    QLabel* m_startCornerCaption;
    ZelvoSegmentedControl* m_startCorner;
};
