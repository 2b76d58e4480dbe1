#pragma once

#include <functional>
#include <utility>

#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include "korvel_widgets/input/mixed_value_box.h"

// A spin box that tells when it puts typed text back: text that is no number in range is
// replaced by the last number when the field is left or confirmed, as a spin box does, and
// the owner is told (true), so that what was typed does not vanish unexplained; typing in the
// field again takes the refusal back (false). Cleared for objects whose values differ, it
// confirms nothing while left blank (MixedValueBox), and text there that is no number in
// range leaves it blank again, told to the owner the same way. Box is QSpinBox or
// QDoubleSpinBox.
template <class Box>
class RefusingBox : public MixedValueBox<Box>
{
public:
    RefusingBox(std::function<void(bool)> refused, QWidget* parent)
        : MixedValueBox<Box>(parent), m_refused(std::move(refused))
    {
        QObject::connect(this->lineEdit(), &QLineEdit::textEdited, this, [this] { m_refused(false); });
    }
    void fixup(QString& input) const override
    {
        if (!this->takingBackMixed())
            m_refused(true);
        Box::fixup(input);
    }

protected:
    void refused() override { m_refused(true); }

private:
    std::function<void(bool)> m_refused;
};

using RefusingSpinBox = RefusingBox<QSpinBox>;
using RefusingDoubleSpinBox = RefusingBox<QDoubleSpinBox>;
