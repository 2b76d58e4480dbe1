#pragma once

#include <memory>

namespace Touch {

class FixtureContainer;
class RemoteColourOverride;
class RemoteColourTemperatureOverride;
class RemoteIntensityOverride;

// The three overrides a group and a space both carry, made in this order with the
// container they send to, and destroyed in the reverse order.
class FixtureOverrides
{
public:
    explicit FixtureOverrides(FixtureContainer* container);
    ~FixtureOverrides();

    RemoteIntensityOverride* intensity() const { return m_intensity.get(); }
    RemoteColourOverride* colour() const { return m_colour.get(); }
    RemoteColourTemperatureOverride* colourTemperature() const { return m_colourTemperature.get(); }
    // Back to the neutral values, unless a local change is held.
    void reset();

private:
    std::unique_ptr<RemoteIntensityOverride> m_intensity;
    std::unique_ptr<RemoteColourOverride> m_colour;
    std::unique_ptr<RemoteColourTemperatureOverride> m_colourTemperature;
};

} // namespace Touch
