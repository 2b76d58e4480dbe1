#include "korvel_widgets/input/delta_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <limits>

#include "korvel_widgets/util/widget_utils.h"

namespace {

// Enters or leaves delta mode on either kind of box; `largest` is the value that the box
// clamps to its maximum while the field is empty.
template <class Box, class Value>
void switchDeltaMode(Box& box, QLineEdit* edit, int& mode, QString& savedSuffix, bool on, Value largest)
{
    if (static_cast<int>(on) == mode)
        return;
    mode = on ? 1 : 0;
    const QSignalBlocker blocker(&box);
    if (on) {
        savedSuffix = box.suffix();
        box.setSuffix(QString());
        box.setValue(largest);
        edit->clear();
    } else {
        box.setSuffix(savedSuffix);
        savedSuffix.clear();
        edit->setText(box.text());
    }
}

// Escape in a box that shows the differing values of several objects gives up what was
// typed there: the box is blank again, and leaving it changes none of them.
bool gaveUpTyping(QKeyEvent* event, QLineEdit* edit, bool deltaMode)
{
    if (event->key() != Qt::Key_Escape || !deltaMode || edit->text().isEmpty())
        return false;
    edit->clear();
    event->accept();
    return true;
}

} // namespace

DeltaSpinBox::DeltaSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
    showMixedValuesMark(lineEdit());
}

void DeltaSpinBox::setDeltaMode(bool on)
{
    switchDeltaMode(*this, lineEdit(), m_deltaMode, m_savedSuffix, on, std::numeric_limits<int>::max());
}

QSize DeltaSpinBox::sizeHint() const
{
    m_sizing = true;
    const QSize size = QSpinBox::sizeHint();
    m_sizing = false;
    return size;
}

void DeltaSpinBox::stepBy(int steps)
{
    if (m_deltaMode != 0) {
        emit valueStepped(steps);
        return;
    }
    QSpinBox::stepBy(steps);
}

void DeltaSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!gaveUpTyping(event, lineEdit(), m_deltaMode != 0))
        QSpinBox::keyPressEvent(event);
}

QValidator::State DeltaSpinBox::validate(QString& text, int& pos) const
{
    return standingNumber(*this, text, QSpinBox::validate(text, pos));
}

void DeltaSpinBox::fixup(QString& input) const
{
    // Left blank in delta mode, the box changes none of the objects, as it should.
    const bool blankDelta = m_deltaMode != 0 && cleanText().isEmpty();
    QSpinBox::fixup(input);
    if (!blankDelta)
        emit const_cast<DeltaSpinBox*>(this)->inputRefused();
}

QAbstractSpinBox::StepEnabled DeltaSpinBox::stepEnabled() const
{
    // Offsets can go either way whatever the shown value.
    return StepUpEnabled | StepDownEnabled;
}

QString DeltaSpinBox::textFromValue(int value) const
{
    if (m_deltaMode == 0)
        return QSpinBox::textFromValue(value);
    // Measured with the suffix put aside, so that the box keeps its width in delta mode.
    return m_sizing ? QSpinBox::textFromValue(value) + m_savedSuffix : QString();
}

RotationSpinBox::RotationSpinBox(QWidget* parent) : DeltaSpinBox(parent)
{
    setRange(-360, 360);
    setWrapping(true);
    setSuffix(QStringLiteral("\u00B0"));
}

int RotationSpinBox::normaliseAngle(int angle)
{
    if (angle >= -179 && angle <= 180)
        return angle;
    const int b = angle >= -179 ? angle : 181 - ((-angle - 179) % 360);
    return (b + 179) % 360 - 179;
}

int RotationSpinBox::valueFromText(const QString& text) const
{
    return normaliseAngle(QSpinBox::valueFromText(text));
}

QString RotationSpinBox::textFromValue(int value) const
{
    if (m_sizing)
        return QSpinBox::textFromValue(-360) + (m_deltaMode != 0 ? m_savedSuffix : QString());
    if (m_deltaMode != 0)
        return QString();
    return QSpinBox::textFromValue(normaliseAngle(value));
}

DeltaDoubleSpinBox::DeltaDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
    showMixedValuesMark(lineEdit());
}

void DeltaDoubleSpinBox::setDeltaMode(bool on)
{
    switchDeltaMode(*this, lineEdit(), m_deltaMode, m_savedSuffix, on, std::numeric_limits<double>::max());
}

QSize DeltaDoubleSpinBox::sizeHint() const
{
    m_sizing = true;
    const QSize size = QDoubleSpinBox::sizeHint();
    m_sizing = false;
    return size;
}

QSize DeltaDoubleSpinBox::minimumSizeHint() const
{
    m_sizing = true;
    const QSize size = QDoubleSpinBox::minimumSizeHint();
    m_sizing = false;
    return size;
}

void DeltaDoubleSpinBox::stepBy(int steps)
{
    if (m_deltaMode != 0) {
        emit valueStepped(steps);
        return;
    }
    QDoubleSpinBox::stepBy(steps);
}

void DeltaDoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (!gaveUpTyping(event, lineEdit(), m_deltaMode != 0))
        QDoubleSpinBox::keyPressEvent(event);
}

QValidator::State DeltaDoubleSpinBox::validate(QString& text, int& pos) const
{
    return standingNumber(*this, text, QDoubleSpinBox::validate(text, pos));
}

void DeltaDoubleSpinBox::fixup(QString& input) const
{
    const bool blankDelta = m_deltaMode != 0 && cleanText().isEmpty();
    QDoubleSpinBox::fixup(input);
    if (!blankDelta)
        emit const_cast<DeltaDoubleSpinBox*>(this)->inputRefused();
}

QAbstractSpinBox::StepEnabled DeltaDoubleSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

QString DeltaDoubleSpinBox::textFromValue(double value) const
{
    if (m_deltaMode == 0)
        return QDoubleSpinBox::textFromValue(value);
    return m_sizing ? QDoubleSpinBox::textFromValue(value) + m_savedSuffix : QString();
}
