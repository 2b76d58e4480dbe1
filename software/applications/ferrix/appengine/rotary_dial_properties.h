#pragma once

#include <QtCore/QString>

// The labels printed at the positions of a controller's rotary dial, which differ by
// edition. Not translated: they name what is printed on the hardware.
class RotaryDialProperties
{
public:
    virtual ~RotaryDialProperties() = default;
    // The label of the run position.
    virtual QString runLabel() const = 0;
    // The number of program positions.
    virtual int programCount() const = 0;
    // The label of program position index, counted from 0 (shown counted from 1).
    virtual QString programLabel(int index) const = 0;
};

// The labels of a controller's general-purpose inputs and outputs, indices from 0 (shown
// from 1). Not translated, as above.
class GpioProperties
{
public:
    virtual ~GpioProperties() = default;
    virtual QString inputLabel(int index) const = 0;
    virtual QString outputLabel(int index) const = 0;
};
