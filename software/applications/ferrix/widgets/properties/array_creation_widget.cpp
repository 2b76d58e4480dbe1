#include "widgets/properties/array_creation_widget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include "appengine/services/workspace_services.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "korvel_widgets/state/korvel_state.h"
#include "plan_tools/array_creation_tool_property_model.h"
#include "plan_tools/fixture_array.h"
#include "widgets/properties/array_creation_property_widget.h"
#include "widgets/zelvo_segmented_control.h"

ArrayCreationWidget::ArrayCreationWidget(const EditingContext& editing, const WorkspaceServices& workspace,
                                         QWidget* parent)
    : PropertiesView(parent)
    , m_editing(editing)
    , m_workspace(&workspace)
    , m_shapeSwitch(new ZelvoSegmentedControl())
    , m_switchAction(new QWidgetAction(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("arrayCreationWidget"));
    m_shapeSwitch->setObjectName(QStringLiteral("arrayShapeSwitch"));
    for (const int shape : {int(FixtureArray::Rectangle), int(FixtureArray::Circle)})
        m_shapeSwitch->addIconSegment(QIcon(), shape);
    // The action owns the switch; the tool bar shows it.
    m_switchAction->setDefaultWidget(m_shapeSwitch);

    m_gridPage = new RectangularArrayCreationPropertyWidget(workspace);
    m_circlePage = new CircularArrayCreationPropertyWidget(workspace);
    m_pages->insertWidget(GRID_PAGE, m_gridPage);
    m_pages->insertWidget(CIRCLE_PAGE, m_circlePage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    if (FixtureArrayPainterState* painter = editing.stateMachine()->fixtureArrayPainter()) {
        addLeadingAction(painter->commitAction());
        addLeadingAction(painter->cancelAction());
    }
    addLeadingAction(m_switchAction);

    connectModel();
    updateIcons();
    setCurrentShape(workspace.arrayCreationToolPropertyModel()->value(FixtureArray::ShapeProperty).toInt());
}

ArrayCreationWidget::~ArrayCreationWidget() = default;

QList<QWidget*> ArrayCreationWidget::paintingSettings() const
{
    if (m_pages->currentWidget() == m_gridPage)
        return QList<QWidget*>{m_gridPage->columnsEditor(), m_gridPage->rowsEditor(), m_gridPage->angleEditor(),
                               m_gridPage->xSpacingEditor(), m_gridPage->ySpacingEditor()};
    return QList<QWidget*>{m_circlePage->radiusEditor(), m_circlePage->countEditor(), m_circlePage->angleEditor()};
}

void ArrayCreationWidget::connectModel()
{
    ArrayCreationToolPropertyModel* model = m_workspace->arrayCreationToolPropertyModel();
    connect(model, &AbstractPropertyModel::valueChanged, this, [this](int propertyId, const QVariant& value) {
        if (propertyId == FixtureArray::ShapeProperty && value != m_shapeSwitch->currentData())
            setCurrentShape(value.toInt());
    });
    connect(model, &AbstractPropertyModel::flagsChanged, this,
            [this](int propertyId, AbstractPropertyModel::Flags flags) {
                if (propertyId == FixtureArray::ShapeProperty)
                    m_shapeSwitch->setEnabled(flags.testFlag(AbstractPropertyModel::Enabled));
            });
    m_shapeSwitch->setEnabled(model->flags(FixtureArray::ShapeProperty).testFlag(AbstractPropertyModel::Enabled));
    // The model enters the painting state of the shape, which brings the page.
    connect(m_shapeSwitch, &SegmentedControl::currentIndexChanged, this, [this, model](int index) {
        model->setValue(FixtureArray::ShapeProperty, m_shapeSwitch->segmentData(index));
    });

    ZelvoStateMachine* machine = m_editing.stateMachine();
    if (KorvelState* rectangle = machine->rectangularFixtureArrayPainter())
        connect(rectangle, &QState::entered, this, [this] { setCurrentShape(FixtureArray::Rectangle); });
    if (KorvelState* circle = machine->circularFixtureArrayPainter())
        connect(circle, &QState::entered, this, [this] { setCurrentShape(FixtureArray::Circle); });
}

void ArrayCreationWidget::setCurrentShape(int shape)
{
    {
        const QSignalBlocker blocker(m_shapeSwitch);
        m_shapeSwitch->setCurrentIndex(m_shapeSwitch->findData(shape));
    }
    if (shape == GRID_PAGE || shape == CIRCLE_PAGE)
        m_pages->setCurrentIndex(shape);
}

void ArrayCreationWidget::updateIcons()
{
    for (int i = 0; i < m_shapeSwitch->count(); ++i)
        m_shapeSwitch->setSegmentIcon(i, FixtureArray::shapeIcon(this, m_shapeSwitch->segmentData(i).toInt()));
    m_gridPage->updateIcons();
    m_circlePage->updateIcons();
}

void ArrayCreationWidget::retranslateUi()
{
    for (int i = 0; i < m_shapeSwitch->count(); ++i)
        m_shapeSwitch->setSegmentToolTip(i, FixtureArray::shapeText(m_shapeSwitch->segmentData(i).toInt()));
}

bool ArrayCreationWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        // The icons are drawn in the palette of the new style.
        updateIcons();
        return true;
    }
    return PropertiesView::event(event);
}
