#pragma once

#include <QDoubleSpinBox>

#include "korvel_widgets/input/mixed_value_box.h"

// A double spin box that can drop the trailing zeros of its fraction and knows when it
// shows no value (after clear(), for a selection whose values differ): left blank then it
// confirms nothing (MixedValueBox). Stepping such a box can announce an offset instead of
// setting a value.
class KorvelDoubleSpinBox : public MixedValueBox<QDoubleSpinBox>
{
    Q_OBJECT

public:
    enum Option
    {
        // 12.500 reads 12.5 and 12.000 reads 12.
        TrimTrailingZeros = 1,
        // A step while cleared emits valueStepped and leaves the box empty.
        DeltaStepsWhenCleared = 2,
    };

    explicit KorvelDoubleSpinBox(QWidget* parent = nullptr);

    void setOption(int option, bool on);
    int options() const { return m_options; }
    using MixedValueBox::isCleared;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Text that is no number of the range is put back to the number held, as the box is left
    // or confirmed; inputRefused says so, so that the owner can tell why.
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

signals:
    // The number of steps taken while cleared.
    void valueStepped(double steps);
    // Typed text was put back to the number held: it was out of range, or empty while the
    // box showed a value; or, while it showed none, typed text was no number of the range
    // and the box went blank again (left blank, it stands for values that differ).
    void inputRefused();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void refused() override { emit inputRefused(); }

private:
    // Mutable: size hints switch trimming off while they measure.
    mutable int m_options = 0;
};
