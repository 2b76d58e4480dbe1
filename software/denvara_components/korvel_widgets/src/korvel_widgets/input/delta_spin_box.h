#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

#include "korvel_widgets/input/mixed_value_box.h"

// An integer spin box with a delta mode for a selection whose values differ: the field is
// empty and a step announces its count through valueStepped instead of setting a value,
// so that every selected object can move by the same amount. Text that reads as a number
// past the range stands as typed and is put back whole when confirmed (standingNumber), as
// is text that is no number of the range; inputRefused says so, for the page to tell why.
// The box takes its number once confirmed, so what it keeps then is the number before the
// typing (in delta mode: each object its own).
class DeltaSpinBox : public QSpinBox, public MixedValuesShown
{
    Q_OBJECT

public:
    explicit DeltaSpinBox(QWidget* parent = nullptr);

    void setDeltaMode(bool on);
    bool isDeltaMode() const { return m_deltaMode != 0; }

    bool showsMixedValues() const override { return isDeltaMode(); }
    // The suffix of the numbers, also while delta mode has put it aside.
    QString unit() const { return m_deltaMode != 0 ? m_savedSuffix : suffix(); }

    QSize sizeHint() const override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void valueStepped(int steps);
    // Typed text was put back: a number out of the range, or the box emptied while it showed
    // a number.
    void inputRefused();

protected:
    StepEnabled stepEnabled() const override;
    QString textFromValue(int value) const override;
    void keyPressEvent(QKeyEvent* event) override;

    int m_deltaMode = 0;
    QString m_savedSuffix;
    // Set while a size hint is measured, so that the empty delta text does not shrink it.
    mutable bool m_sizing = false;
};

// An angle in degrees from -360 to 360 (wrapping), shown and typed as -179 to 180.
class RotationSpinBox : public DeltaSpinBox
{
    Q_OBJECT

public:
    explicit RotationSpinBox(QWidget* parent = nullptr);

    static int normaliseAngle(int angle);

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

// The double-valued twin of DeltaSpinBox.
class DeltaDoubleSpinBox : public QDoubleSpinBox, public MixedValuesShown
{
    Q_OBJECT

public:
    explicit DeltaDoubleSpinBox(QWidget* parent = nullptr);

    void setDeltaMode(bool on);
    bool isDeltaMode() const { return m_deltaMode != 0; }

    bool showsMixedValues() const override { return isDeltaMode(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void valueStepped(double steps);
    void inputRefused();

protected:
    StepEnabled stepEnabled() const override;
    QString textFromValue(double value) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_deltaMode = 0;
    QString m_savedSuffix;
    mutable bool m_sizing = false;
};
