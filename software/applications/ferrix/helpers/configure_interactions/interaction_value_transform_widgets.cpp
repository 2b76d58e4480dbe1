// The base of the transform widgets and the four that edit plain values.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>

#include "helpers/configure_interactions/interaction_binding_editor.h"
#include "helpers/configure_interactions/interaction_transform_widgets.h"
#include "widgets/card_styled_widget.h"
#include "widgets/spin_box_refusal.h"
#include "widgets/zelvo_segmented_control.h"

namespace interaction_value_transform_widgets_detail {

// The notes under the percent boxes are words of the widgets' common base.
constexpr const char* TEXT_CONTEXT = "InteractionTransformPropertiesWidget";

// The box works in percent while the definitions hold fractions, so the widgets multiply by 100 to
// show a value and divide by 100 to store it. The minimum is 0 for levels and thresholds and -100
// for the raise/lower step; the maximum is 100 for both.
QDoubleSpinBox* percentSpinBox(double minimum, QWidget* parent)
{
    auto* spinBox = new QDoubleSpinBox(parent);
    spinBox->setRange(minimum, 100);
    spinBox->setSingleStep(1);
    spinBox->setDecimals(2);
    spinBox->setSuffix(QStringLiteral("%"));
    // As wide with its unit as without it, when a row shows no level.
    spinBox->setMinimumWidth(spinBox->sizeHint().width());
    return spinBox;
}

// Emptied, a percent box would put the level before it back as Finish is clicked, and the
// transform would keep that one unexplained: a note under the box says which levels there
// are while it shows none, and the widget waits. A box switched off ("No change") shows no
// level and is never refused.
SpinBoxRefusal* refuseOutOfRange(QDoubleSpinBox* box, QLabel* label, const char* text,
                                 InteractionTransformPropertiesWidget* widget)
{
    // The label text is built in a callback, so it follows the language in use and the box's range
    // at that moment. The text passed in is a source string: callers must mark it with
    // QT_TRANSLATE_NOOP under the same context as TEXT_CONTEXT, or the lookup finds no translation
    // and shows the source text.
    return new SpinBoxRefusal(
        box, label,
        [box, text] {
            // %1 is the box's minimum and %2 its maximum, so the step box reads "A step is a
            // number from -100 to 100 percent."
            return QCoreApplication::translate(TEXT_CONTEXT, text).arg(box->minimum()).arg(box->maximum());
        },
        [box, label, widget] {
            if (!box->isEnabled())
                label->hide();
            // isValid() of the widget depends on this check, so listeners have to ask again after
            // it changes.
            emit widget->validityChanged();
        });
}

// The first of the boxes that is on and shows no number of its range; empty for none.
QString firstRefusal(std::initializer_list<std::pair<const QDoubleSpinBox*, const SpinBoxRefusal*>> boxes)
{
    // List order decides which reason wins: with both levels of a pair refused, the text of the
    // off level is returned. A disabled box is skipped even if its check still holds a reason.
    for (const auto& [box, check] : boxes)
        if (box->isEnabled())
            if (QString why = check->reason(); !why.isEmpty())
                return why;
    return QString();
}

// A control on a row of its own, at the row's left.
void addLeft(QBoxLayout* layout, QWidget* widget)
{
    layout->addWidget(widget, 0, Qt::AlignLeft);
}

// Shows a stored value without reporting it as an edit. The widgets set m_definition before
// calling this, so an unblocked valueChanged would write the rounded display value back: a stored
// 0.33333 shows as 33.33 and would become 0.3333 just by being loaded.
void showValue(QDoubleSpinBox* spinBox, double value)
{
    const QSignalBlocker blocker(spinBox);
    spinBox->setValue(value);
}

// Selects by the data attached to a segment, not by its position. Signals are blocked so that
// loading does not run the handlers that write into the definition. Callers pass an invalid
// QVariant when they have no definition, which is data that no segment carries.
void selectData(SegmentedControl* control, const QVariant& data)
{
    const QSignalBlocker blocker(control);
    control->setCurrentIndex(control->findData(data));
}

} // namespace interaction_value_transform_widgets_detail

using namespace interaction_value_transform_widgets_detail;

// --- Flip ----------------------------------------------------------------------------------------

FlipBoolTransformWidget::FlipBoolTransformWidget(QWidget* parent)
    : InteractionTransformPropertiesWidget(parent), m_label(new QLabel(this)), m_trigger(new ZelvoSegmentedControl(this))
{
    setObjectName(QStringLiteral("flipBoolTransformWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    addLeft(layout, m_trigger);
    layout->addStretch();
    // The segment data is the triggerValue itself, 0 to 2. The texts stay blank here and are
    // filled in by retranslateUi().
    for (int trigger = 0; trigger < 3; ++trigger)
        m_trigger->addSegment(QString(), trigger);
    setFocusProxy(m_trigger);
    // m_definition is null until a transform of this kind is loaded, and index is negative when no
    // segment is selected; neither case has anything to store.
    connect(m_trigger, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->triggerValue = uint8_t(m_trigger->segmentData(index).toInt());
    });
}

void FlipBoolTransformWidget::retranslateUi()
{
    m_label->setText(tr("Which input value triggers the output to flip?"));
    // Labels are attached by stored value: 0 is On, 1 is Off and 2 is Any. Changing this mapping
    // would change what existing transforms appear to say.
    m_trigger->setSegmentText(m_trigger->findData(0), tr("On"));
    m_trigger->setSegmentText(m_trigger->findData(1), tr("Off"));
    m_trigger->setSegmentText(m_trigger->findData(2), tr("Any"));
}

void FlipBoolTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    // The cast shares ownership of the pending definition, so the handlers edit that object
    // directly. It gives null when the pending transform is of another kind, and the handlers then
    // ignore input.
    m_definition = std::dynamic_pointer_cast<FlipBoolTransformDefinition>(editor.pendingTransform());
    selectData(m_trigger, m_definition ? QVariant(int(m_definition->triggerValue)) : QVariant());
}

// --- Level toggle --------------------------------------------------------------------------------

FractionPairTransformWidget::FractionPairTransformWidget(QWidget* parent) : InteractionTransformPropertiesWidget(parent)
{
    setObjectName(QStringLiteral("fractionPairTransformWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int row = 0; row < 2; ++row) {
        Row& controls = m_rows[row];
        controls.label = new QLabel(this);
        controls.mode = new ZelvoSegmentedControl(this);
        // For this control the segment index carries the meaning: 0 is "No change", 1 is "Set
        // level". showRow(), onModeChosen() and retranslateUi() rely on that order.
        controls.mode->addSegment(QString(), 0);
        controls.mode->addSegment(QString(), 1);
        controls.level = percentSpinBox(0, this);
        controls.level->setObjectName(row == 0 ? QStringLiteral("offLevel") : QStringLiteral("onLevel"));
        controls.refusal = new QLabel(this);
        controls.refusal->setObjectName(controls.level->objectName() + QStringLiteral("Refusal"));
        controls.check =
            refuseOutOfRange(controls.level, controls.refusal,
                             QT_TRANSLATE_NOOP("InteractionTransformPropertiesWidget",
                                               "A level is a number from %1 to %2 percent."),
                             this);
        if (row == 1)
            layout->addItem(createVerticalSpacer());
        layout->addWidget(controls.label);
        auto* line = new QHBoxLayout;
        line->addWidget(controls.mode);
        line->addWidget(controls.level);
        line->addStretch();
        layout->addLayout(line);
        layout->addWidget(controls.refusal);
        connect(controls.mode, &SegmentedControl::currentIndexChanged, this,
                [this, row](int segment) { onModeChosen(row, segment); });
        // level(row) dereferences m_definition, so the null check must come first. An entry of
        // 75.5 is stored as 0.755.
        connect(controls.level, &QDoubleSpinBox::valueChanged, this, [this, row](double value) {
            if (m_definition)
                level(row) = value / 100.0;
        });
    }
    layout->addStretch();
    setFocusProxy(m_rows[0].mode);
}

void FractionPairTransformWidget::retranslateUi()
{
    m_rows[0].label->setText(tr("When the input is off, what level should be set?"));
    m_rows[1].label->setText(tr("When the input is on, what level should be set?"));
    // The refusal text is translated when it is built, so each check is updated along with the
    // segment texts.
    for (const Row& row : m_rows) {
        row.mode->setSegmentText(0, tr("No change"));
        row.mode->setSegmentText(1, tr("Set level"));
        row.check->update();
    }
}

bool FractionPairTransformWidget::isValid() const
{
    // Validity is derived from the reason, so a refused widget always has a text to explain it.
    return invalidReason().isEmpty();
}

QString FractionPairTransformWidget::invalidReason() const
{
    return firstRefusal({{m_rows[0].level, m_rows[0].check}, {m_rows[1].level, m_rows[1].check}});
}

// Returns a reference into the pending definition, so assigning to it edits the transform.
// m_definition must not be null; callers check this first.
double& FractionPairTransformWidget::level(int row)
{
    return row == 0 ? m_definition->offLevel : m_definition->onLevel;
}

void FractionPairTransformWidget::showRow(int row)
{
    const Row& controls = m_rows[row];
    // Without this blocker, setCurrentIndex() could run onModeChosen(), which would replace the
    // stored level with its default of 0 or 1.
    const QSignalBlocker modeBlocker(controls.mode);
    const QSignalBlocker levelBlocker(controls.level);
    if (!m_definition) {
        controls.mode->setCurrentIndex(-1);
        return;
    }
    const double value = level(row);
    // The comparison is exact, which works because onModeChosen() stores the constant itself
    // rather than a computed value.
    const bool set = value != FractionPairTransformDefinition::NO_CHANGE;
    controls.mode->setCurrentIndex(set ? 1 : 0);
    // Disabling the box also exempts it from the range check, so a "No change" row does not make
    // the widget invalid.
    controls.level->setEnabled(set);
    // "No change" shows an empty field, without even its unit.
    controls.level->setSuffix(set ? QStringLiteral("%") : QString());
    // clear() removes the text but keeps a suffix, so the suffix has to be emptied before this
    // point. With signals blocked, neither branch writes to the definition.
    if (set)
        controls.level->setValue(value * 100.0);
    else
        controls.level->clear();
}

void FractionPairTransformWidget::onModeChosen(int row, int segment)
{
    if (!m_definition || segment < 0)
        return;
    // "Set level" starts from 0% for the off row and 100% for the on row. The earlier level is not
    // remembered: an on level of 0.4 switched to "No change" and back becomes 1.0.
    level(row) = segment == 1 ? (row == 0 ? 0.0 : 1.0) : FractionPairTransformDefinition::NO_CHANGE;
    showRow(row);
    // showRow() has to run first, because it enables the box and a disabled widget cannot take the
    // focus.
    if (segment == 1)
        m_rows[row].level->setFocus(Qt::OtherFocusReason);
}

void FractionPairTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<FractionPairTransformDefinition>(editor.pendingTransform());
    showRow(0);
    showRow(1);
}

// --- Raise/lower ---------------------------------------------------------------------------------

FractionRaiseLowerTransformWidget::FractionRaiseLowerTransformWidget(QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_label(new QLabel(this))
    , m_step(percentSpinBox(-100, this))
    , m_stepRefusal(new QLabel(this))
    , m_stepCheck(refuseOutOfRange(m_step, m_stepRefusal,
                                   QT_TRANSLATE_NOOP("InteractionTransformPropertiesWidget",
                                                     "A step is a number from %1 to %2 percent."),
                                   this))
{
    // The check in the initializer list is built from m_step and m_stepRefusal. Members are
    // initialized in declaration order, so the header must declare those two before m_stepCheck.
    setObjectName(QStringLiteral("fractionRaiseLowerTransformWidget"));
    m_step->setObjectName(QStringLiteral("step"));
    m_stepRefusal->setObjectName(QStringLiteral("stepRefusal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    addLeft(layout, m_step);
    layout->addWidget(m_stepRefusal);
    layout->addStretch();
    setFocusProxy(m_step);
    // The sign is kept: an entry of -5 is stored as -0.05 and lowers the level.
    connect(m_step, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_definition)
            m_definition->step = value / 100.0;
    });
}

void FractionRaiseLowerTransformWidget::retranslateUi()
{
    m_label->setText(tr("What is the step size? A negative step will decrease the value."));
    m_stepCheck->update();
}

bool FractionRaiseLowerTransformWidget::isValid() const
{
    return invalidReason().isEmpty();
}

QString FractionRaiseLowerTransformWidget::invalidReason() const
{
    return firstRefusal({{m_step, m_stepCheck}});
}

void FractionRaiseLowerTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<FractionRaiseLowerTransformDefinition>(editor.pendingTransform());
    // Without a definition the box shows 0, which is display only.
    showValue(m_step, m_definition ? m_definition->step * 100.0 : 0.0);
}

// --- Threshold -----------------------------------------------------------------------------------

FractionThresholdTransformWidget::FractionThresholdTransformWidget(QWidget* parent)
    : InteractionTransformPropertiesWidget(parent)
    , m_thresholdLabel(new QLabel(this))
    , m_threshold(percentSpinBox(0, this))
    , m_thresholdRefusal(new QLabel(this))
    , m_thresholdCheck(refuseOutOfRange(m_threshold, m_thresholdRefusal,
                                        QT_TRANSLATE_NOOP("InteractionTransformPropertiesWidget",
                                                          "A threshold is a number from %1 to %2 percent."),
                                        this))
    , m_sideLabel(new QLabel(this))
    , m_side(new ZelvoSegmentedControl(this))
{
    setObjectName(QStringLiteral("fractionThresholdTransformWidget"));
    m_threshold->setObjectName(QStringLiteral("threshold"));
    m_thresholdRefusal->setObjectName(QStringLiteral("thresholdRefusal"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_thresholdLabel);
    addLeft(layout, m_threshold);
    layout->addWidget(m_thresholdRefusal);
    layout->addItem(createVerticalSpacer());
    layout->addWidget(m_sideLabel);
    addLeft(layout, m_side);
    layout->addStretch();
    // The data is the onAbove value, so the handler below can store it without knowing the segment
    // order.
    m_side->addSegment(QString(), false);
    m_side->addSegment(QString(), true);
    setFocusProxy(m_threshold);
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_definition)
            m_definition->threshold = value / 100.0;
    });
    connect(m_side, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        if (m_definition && index >= 0)
            m_definition->onAbove = m_side->segmentData(index).toBool();
    });
}

void FractionThresholdTransformWidget::retranslateUi()
{
    m_thresholdLabel->setText(tr("At what level would you like the threshold?"));
    m_sideLabel->setText(tr("On which side of the threshold will the output turn on?"));
    m_side->setSegmentText(m_side->findData(false), InteractionTransformTexts::thresholdSide(false));
    m_side->setSegmentText(m_side->findData(true), InteractionTransformTexts::thresholdSide(true));
    // Rebuilds the note under the box in the new language; setting the label texts does not touch
    // it.
    m_thresholdCheck->update();
}

bool FractionThresholdTransformWidget::isValid() const
{
    return invalidReason().isEmpty();
}

QString FractionThresholdTransformWidget::invalidReason() const
{
    return firstRefusal({{m_threshold, m_thresholdCheck}});
}

void FractionThresholdTransformWidget::loadTransform(InteractionBindingEditor& editor)
{
    m_definition = std::dynamic_pointer_cast<FractionThresholdTransformDefinition>(editor.pendingTransform());
    // The 50% shown without a definition is only a neutral display value and is not stored
    // anywhere.
    showValue(m_threshold, m_definition ? m_definition->threshold * 100.0 : 50.0);
    selectData(m_side, m_definition ? QVariant(m_definition->onAbove) : QVariant());
}
