#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

// An integer spin box with a delta mode for a selection whose values differ: the field is
// empty and a step announces its count through valueStepped instead of setting a value,
// so that every selected object can move by the same amount.
class DeltaSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit DeltaSpinBox(QWidget* parent = nullptr);

    void setDeltaMode(bool on);
    bool isDeltaMode() const { return m_deltaMode != 0; }

    QSize sizeHint() const override;
    void stepBy(int steps) override;

signals:
    void valueStepped(int steps);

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
class DeltaDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DeltaDoubleSpinBox(QWidget* parent = nullptr);

    void setDeltaMode(bool on);
    bool isDeltaMode() const { return m_deltaMode != 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;

signals:
    void valueStepped(double steps);

protected:
    StepEnabled stepEnabled() const override;
    QString textFromValue(double value) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_deltaMode = 0;
    QString m_savedSuffix;
    mutable bool m_sizing = false;
};
