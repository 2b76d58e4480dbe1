#pragma once

#include <QtGui/QColor>

namespace Touch {

// A group or space as its remote overrides see it: where a locally changed value goes.
// The group or space forwards each call, with its own id, to the comms interface.
class FixtureContainer
{
public:
    virtual ~FixtureContainer();
    // A group has no master: it ignores this.
    virtual void setIntensityMaster(double value) = 0;
    virtual void setIntensityOverride(double value) = 0;
    virtual void setColourOverride(double intensity, QColor colour) = 0;
    virtual void setColourTemperatureOverride(double intensity, double colourTemperature) = 0;
};

// An override value that the host can withdraw.
template <class T>
class RemoteFixtureProperty
{
public:
    virtual ~RemoteFixtureProperty() = default;
    // The host's value becomes the neutral one; it shows unless a local change is held.
    virtual void reset() = 0;
};

} // namespace Touch
