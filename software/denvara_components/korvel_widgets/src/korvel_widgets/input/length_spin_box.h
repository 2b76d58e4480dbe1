#pragma once

#include <memory>

#include "core/length_units.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/widgets/proxy_widget.h"

// A length held in whole millimetres and shown in the unit of a length strategy shared by
// every length field, so that all of them follow a change of the user's unit at once.
class LengthSpinBox : public ProxyWidget<KorvelDoubleSpinBox>
{
    Q_OBJECT

public:
    explicit LengthSpinBox(std::shared_ptr<Korvel::LengthStrategy> strategy, QWidget* parent = nullptr);

    // In millimetres.
    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    // Shows a length without announcing it.
    void setValueSilently(double millimetres);

    KorvelDoubleSpinBox* spinBox() const { return widget(); }

signals:
    void valueChanged(double millimetres);
    // A step taken while the box shows no value, in millimetres.
    void valueStepped(double offset);

private:
    void applyUnitDisplay();
    void onUnitChanged();
    void onInnerValueChanged(double shown);
    void onInnerValueStepped(double steps);

    std::shared_ptr<Korvel::LengthStrategy> m_strategy;
    double m_minimum = 0;
    double m_maximum = 1000;
    double m_value = 0;
};
