#pragma once

#include <QDoubleSpinBox>

// A double spin box that can drop the trailing zeros of its fraction and knows when it
// shows no value (after clear(), for a selection whose values differ). Stepping such a
// box can announce an offset instead of setting a value.
class KorvelDoubleSpinBox : public QDoubleSpinBox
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
    bool isCleared() const { return m_cleared; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QValidator::State validate(QString& text, int& pos) const override;
    // Text that is no number of the range is put back to the number held, as the box is left
    // or confirmed; inputRefused says so, so that the owner can tell why.
    void fixup(QString& input) const override;
    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

public slots:
    void clear() override;

signals:
    // The number of steps taken while cleared.
    void valueStepped(double steps);
    // Typed text was put back to the number held: it was out of range, or empty while the
    // box showed a value (left empty while it shows none, it stands for values that differ).
    void inputRefused();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    // Mutable: size hints switch trimming off while they measure.
    mutable int m_options = 0;
    mutable bool m_cleared = false;
};
