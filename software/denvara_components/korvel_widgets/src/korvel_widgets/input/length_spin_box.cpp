/*
 * Couples a box that shows lengths in the user's unit to m_value, which holds whole millimetres. A
 * change in the inner box passes through onInnerValueChanged into m_value and leaves as
 * valueChanged. setRange and setValueSilently take millimetres and go the same way with this
 * widget's own signals blocked: that mutes the announcement, while the slot still runs and keeps
 * m_value in step.
 */
#include "korvel_widgets/input/length_spin_box.h"

#include <QSignalBlocker>

#include <cmath>

namespace {

// What one step of an empty box moves every selected length by: a round amount in the
// unit, where one step of the last shown digit would be too small to see.
double lengthStepOffset(Korvel::LengthUnit unit)
{
    switch (unit) {
    case Korvel::LengthUnit::Meters:
        return 100;
    case Korvel::LengthUnit::Feet:
    case Korvel::LengthUnit::Inches:
        return 25.4;
    default:
        return 10;
    }
}

} // namespace

// The strategy must not be null: it is read here and again at every conversion.
LengthSpinBox::LengthSpinBox(std::shared_ptr<Korvel::LengthStrategy> strategy, QWidget* parent)
    : ProxyWidget<KorvelDoubleSpinBox>(parent), m_strategy(std::move(strategy))
{
    KorvelDoubleSpinBox* box = spinBox();
    box->setOption(KorvelDoubleSpinBox::TrimTrailingZeros, true);
    setFocusProxy(box);
    {
        const QSignalBlocker blocker(box);
        applyUnitDisplay();
    }
    connect(m_strategy.get(), &Korvel::LengthStrategy::unitChanged, this, &LengthSpinBox::onUnitChanged);
    connect(box, &QDoubleSpinBox::valueChanged, this, &LengthSpinBox::onInnerValueChanged);
    connect(box, &KorvelDoubleSpinBox::valueStepped, this, &LengthSpinBox::onInnerValueStepped);
}

void LengthSpinBox::applyUnitDisplay()
{
    KorvelDoubleSpinBox* box = spinBox();
    const Korvel::LengthUnit unit = m_strategy->unit();
    const int decimals = m_strategy->decimals();
    box->setRange(Korvel::fromMillimetres(m_minimum, unit), Korvel::fromMillimetres(m_maximum, unit));
    box->setSuffix(m_strategy->unitSuffix());
    box->setDecimals(decimals);
    // One step moves the last shown digit: with 2 decimals it is 0.01.
    box->setSingleStep(std::pow(10.0, -decimals));
}

void LengthSpinBox::onUnitChanged()
{
    const QSignalBlocker selfBlocker(this);
    KorvelDoubleSpinBox* box = spinBox();
    const bool wasCleared = box->isCleared();
    {
        // The converted range can clamp the box's old number, such as 500 (mm) against a new
        // maximum of 1 (m). Unblocked, that would overwrite m_value, from which the new number is
        // computed below.
        const QSignalBlocker blocker(box);
        applyUnitDisplay();
    }
    if (wasCleared)
        box->clear();
    else
        box->setValue(Korvel::fromMillimetres(m_value, m_strategy->unit()));
    updateGeometry();
}

void LengthSpinBox::onInnerValueChanged(double shown)
{
    // Whole millimetres, rounded half away from zero.
    m_value = std::round(Korvel::toMillimetres(shown, m_strategy->unit()));
    // Sent whenever the shown number changes, even if the rounded length does not: 1.50 and 1.51
    // inches both give 38 mm.
    emit valueChanged(m_value);
}

void LengthSpinBox::onInnerValueStepped(double steps)
{
    emit valueStepped(steps * lengthStepOffset(m_strategy->unit()));
}

void LengthSpinBox::setRange(double minimum, double maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    const QSignalBlocker blocker(this);
    const Korvel::LengthUnit unit = m_strategy->unit();
    // A value outside the new range is clamped by the box, and m_value follows silently.
    spinBox()->setRange(Korvel::fromMillimetres(minimum, unit), Korvel::fromMillimetres(maximum, unit));
}

void LengthSpinBox::setValueSilently(double millimetres)
{
    const QSignalBlocker blocker(this);
    spinBox()->setValue(Korvel::fromMillimetres(millimetres, m_strategy->unit()));
}
