/*
 * Adds trimmed decimals, a signal for refused input and steps out of an empty box to the double
 * spin box. stepBy picks its path by whether the box shows no value, and textFromValue shapes the
 * text that the size hints measure.
 */
#include "korvel_widgets/input/korvel_double_spin_box.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "korvel_widgets/util/widget_utils.h"

KorvelDoubleSpinBox::KorvelDoubleSpinBox(QWidget* parent) : MixedValueBox(parent)
{
    // valueChanged then waits for Enter, a step or the loss of focus instead of following each
    // key.
    setKeyboardTracking(false);
    showMixedValuesMark(lineEdit());
}

void KorvelDoubleSpinBox::setOption(int option, bool on)
{
    const int options = on ? m_options | option : m_options & ~option;
    if (options == m_options)
        return;
    m_options = options;
    updateGeometry();
    update();
}

QSize KorvelDoubleSpinBox::sizeHint() const
{
    // Measured with every decimal, so that no value makes the box too narrow.
    const int options = m_options;
    // The base class measures texts made by textFromValue, which reads m_options, so the bits must
    // be restored before returning.
    m_options &= ~TrimTrailingZeros;
    const QSize size = QDoubleSpinBox::sizeHint();
    m_options = options;
    return size;
}

QSize KorvelDoubleSpinBox::minimumSizeHint() const
{
    const int options = m_options;
    m_options &= ~TrimTrailingZeros;
    const QSize size = QDoubleSpinBox::minimumSizeHint();
    m_options = options;
    return size;
}

void KorvelDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    selectAll();
}

void KorvelDoubleSpinBox::fixup(QString& input) const
{
    // A box left blank while it stands for no value is not a refusal.
    const bool emptied = cleanText().isEmpty();
    QDoubleSpinBox::fixup(input);
    if (!(emptied && isCleared()) && !takingBackMixed())
        emit const_cast<KorvelDoubleSpinBox*>(this)->inputRefused();
}

void KorvelDoubleSpinBox::stepBy(int steps)
{
    // Typed text is stepped from as in any box.
    if (!showsMixedValues()) {
        setCleared(false);
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    if ((m_options & DeltaStepsWhenCleared) != 0) {
        emit valueStepped(steps);
        return;
    }
    // Stepping out of the empty state starts from the minimum and always announces it,
    // even when the minimum equals the value held before clearing.
    setCleared(false);
    {
        // Silences setValue, so that the two signals below go out exactly once.
        const QSignalBlocker blocker(this);
        setValue(minimum());
    }
    emit valueChanged(value());
    emit textChanged(text());
}

QString KorvelDoubleSpinBox::textFromValue(double value) const
{
    QString text = QDoubleSpinBox::textFromValue(value);
    if ((m_options & TrimTrailingZeros) == 0)
        return text;
    // The lazy middle group leaves all closing zeros to the last one. "12.500" splits into "5" and
    // "00" and is cut to "12.5"; "12.000" has an empty middle and is cut at the dot; "100" has no
    // dot and stays.
    static const QRegularExpression trailingZeros(QStringLiteral("(?<dot>\\.)(?<nonzero>\\d*?)(?<zero>0+)$"));
    const QRegularExpressionMatch match = trailingZeros.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedLength(QStringLiteral("nonzero")) == 0 ? match.capturedStart(QStringLiteral("dot"))
                                                                           : match.capturedStart(QStringLiteral("zero")));
    return text;
}
