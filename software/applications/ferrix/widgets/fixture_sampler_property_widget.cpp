#include "widgets/fixture_sampler_property_widget.h"

#include <QtGui/QAction>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/input/delta_spin_box.h"
#include "plan_tools/fixture_sampler_property_model.h"
#include "widgets/property_page_layout.h"
#include "widgets/property_refusals.h"
#include "widgets/schedule_values/refusing_spin_box.h"

FixtureSamplerPropertyWidget::FixtureSamplerPropertyWidget(FixtureSamplerPropertyModel* model, QWidget* parent)
    : PropertiesView(parent),
      m_rowsLabel(new QLabel(this)),
      m_columnsLabel(new QLabel(this)),
      m_angleLabel(new QLabel(this)),
      m_rows(new RefusingSpinBox([this](bool refused) { refuseCount(refused, m_rows, m_rowsLabel); }, this)),
      m_columns(new RefusingSpinBox([this](bool refused) { refuseCount(refused, m_columns, m_columnsLabel); }, this)),
      m_angle(new RotationSpinBox(this)),
      m_countRefusal(new QLabel(this)),
      m_refusals(std::make_unique<PropertyRefusals>())
{
    m_rows->setObjectName(QStringLiteral("fixtureSamplerRows"));
    m_columns->setObjectName(QStringLiteral("fixtureSamplerColumns"));
    m_angle->setObjectName(QStringLiteral("fixtureSamplerAngle"));
    for (QSpinBox* count : {m_rows, m_columns})
        count->setRange(MINIMUM_COUNT, MAXIMUM_COUNT);
    // The three fields fill the form's width, so that they line up whatever their texts.
    for (QSpinBox* editor : {m_rows, m_columns, static_cast<QSpinBox*>(m_angle)})
        editor->setSizePolicy(QSizePolicy::Expanding, editor->sizePolicy().verticalPolicy());

    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(m_rowsLabel, m_rows);
    form->addRow(m_columnsLabel, m_columns);
    form->addRow(m_angleLabel, m_angle);
    m_countRefusal->setObjectName(QStringLiteral("fixtureSamplerRefusal"));
    m_countRefusal->setWordWrap(true);
    m_countRefusal->hide();
    useNegativeColour(m_countRefusal);
    form->addRow(QString(), m_countRefusal);
    for (QSpinBox* count : {m_rows, m_columns})
        m_refusals->takenBackByTyping(count, m_countRefusal);
    m_rowsLabel->setBuddy(m_rows);
    m_columnsLabel->setBuddy(m_columns);
    m_angleLabel->setBuddy(m_angle);
    setTabOrder(m_rows, m_columns);
    setTabOrder(m_columns, m_angle);
    retranslateUi();

    // A count typed goes to the grid once it is confirmed (Return, or the field left), as a
    // step of the arrows goes at once: typing 12 would otherwise lay the grid out in one row
    // first, on the plan and in what the scenes play.
    for (QSpinBox* count : {m_rows, m_columns})
        count->setKeyboardTracking(false);
    connect(m_rows, &QSpinBox::valueChanged, this,
            [this](int rows) { setValue(FixtureSamplerPropertyModel::Rows, uint(rows)); });
    connect(m_columns, &QSpinBox::valueChanged, this,
            [this](int columns) { setValue(FixtureSamplerPropertyModel::Columns, uint(columns)); });
    // Signed: the rotation editor runs from -360 to 360, and the model turns a negative
    // angle into its place in [0, 360).
    connect(m_angle, &QSpinBox::valueChanged, this,
            [this](int angle) { setValue(FixtureSamplerPropertyModel::Angle, angle); });
    connect(m_angle, &DeltaSpinBox::inputRefused, this, [this] { refuseCount(true, m_angle, m_angleLabel); });
    m_refusals->takenBackByTyping(m_angle, m_countRefusal);

    setPropertyModel(model);
    if (!model)
        return;
    if (QAction* commit = model->action(FixtureSamplerPropertyModel::CommitAction))
        addLeadingAction(commit);
    if (QAction* cancel = model->action(FixtureSamplerPropertyModel::CancelAction))
        addLeadingAction(cancel);
    addTrailingAction(model->action(FixtureSamplerPropertyModel::BestFitAction));
}

FixtureSamplerPropertyWidget::~FixtureSamplerPropertyWidget() = default;

void FixtureSamplerPropertyWidget::showEvent(QShowEvent* event)
{
    m_countRefusal->hide();
    PropertiesView::showEvent(event);
}

void FixtureSamplerPropertyWidget::refuseCount(bool refused, QSpinBox* box, const QLabel* caption)
{
    if (!refused) {
        m_countRefusal->hide();
        return;
    }
    m_refusals->refuse(m_countRefusal, PropertyPageLayout::rangeRefusal(box, caption), QVariant());
}

void FixtureSamplerPropertyWidget::updateEditor(int propertyId, const QVariant& value)
{
    QSpinBox* box = nullptr;
    switch (propertyId) {
    case FixtureSamplerPropertyModel::Rows:
        box = m_rows;
        break;
    case FixtureSamplerPropertyModel::Columns:
        box = m_columns;
        break;
    case FixtureSamplerPropertyModel::Angle:
        box = m_angle;
        break;
    default:
        return;
    }
    const QString shown = box->text();
    if (box == m_angle)
        updateIntSpinBox(m_angle, value.isValid() ? QVariant(int(value.toDouble())) : QVariant());
    else
        updateSpinBox(box, value);
    // The line says what a box stays; once the grid shows another value (an Undo, a Redo,
    // Best fit) it no longer does.
    if (box->text() != shown)
        m_countRefusal->hide();
}

void FixtureSamplerPropertyWidget::retranslateUi()
{
    m_rowsLabel->setText(tr("Rows"));
    m_columnsLabel->setText(tr("Columns"));
    m_angleLabel->setText(tr("Angle"));
}
