/*
 * Connects the override values of a group or space to its FixtureContainer. Each RemoteValue
 * signals a change of its shown value; the handlers here pass it to the container if it differs
 * from the host's last report, then emit the public signal. Colour and colour temperature
 * overrides pair two values that are held separately but sent together. Resets take the same path
 * as host reports.
 */
#include "models/remote_overrides.h"

#include "models/touch_fixture_overrides.h"

namespace Touch {

FixtureContainer::~FixtureContainer() = default;

namespace {

// A reset is the host reporting the neutral value: it shows unless a local change is held.
constexpr double NO_OVERRIDE = -1.0;

} // namespace

RemoteSingleValue::RemoteSingleValue(FixtureContainer* container, double neutral)
    : m_container(container)
    , m_neutral(neutral)
    , m_value(neutral)
{
    // send() is pure virtual in this class, yet connecting here works because nothing changes
    // m_value until the derived object is complete.
    connect(&m_value, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_value.isLocalChange() && m_container)
            send(*m_container, m_value.value());
        emit valueChanged(m_value.value());
    });
}

void RemoteSingleValue::reset()
{
    // During a hold the neutral value is only stored, and shows when the hold ends.
    m_value.setRemoteValue(m_neutral);
}

RemoteColourOverride::RemoteColourOverride(FixtureContainer* container)
    : m_container(container)
{
    connect(&m_intensity, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_intensity.isLocalChange())
            sendOverride();
        emit intensityChanged(m_intensity.value());
    });
    connect(&m_colour, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_colour.isLocalChange())
            sendOverride();
        emit colourChanged(m_colour.value());
    });
}

void RemoteColourOverride::reset()
{
    m_intensity.setRemoteValue(NO_OVERRIDE);
    m_colour.setRemoteValue(QColor());
}

void RemoteColourOverride::setRemoteValues(double intensity, const QColor& colour)
{
    // Each value has its own hold: after a local colour change the reported intensity can show at
    // once while the reported colour waits. Listeners to the intensity change still read the
    // previous colour.
    m_intensity.setRemoteValue(intensity);
    m_colour.setRemoteValue(colour);
}

void RemoteColourOverride::sendOverride()
{
    if (!m_container)
        return;
    // The container takes both values at once, so an absent one needs a substitute: choosing red
    // with no intensity sends 1.0 and red, and choosing 0.4 with no colour sends 0.4 and white.
    // The substitutes are not written back, so the shown value stays at none.
    const double intensity = m_intensity.value() == NO_OVERRIDE ? 1.0 : m_intensity.value();
    const QColor colour = m_colour.value() == QColor() ? QColor(Qt::white) : m_colour.value();
    m_container->setColourOverride(intensity, colour);
}

RemoteColourTemperatureOverride::RemoteColourTemperatureOverride(FixtureContainer* container)
    : m_container(container)
{
    connect(&m_intensity, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_intensity.isLocalChange())
            sendOverride();
        emit intensityChanged(m_intensity.value());
    });
    connect(&m_colourTemperature, &ValueChangeEmitter::valueChanged, this, [this] {
        if (m_colourTemperature.isLocalChange())
            sendOverride();
        emit colourTemperatureChanged(m_colourTemperature.value());
    });
}

void RemoteColourTemperatureOverride::reset()
{
    m_intensity.setRemoteValue(NO_OVERRIDE);
    m_colourTemperature.setRemoteValue(NO_OVERRIDE);
}

void RemoteColourTemperatureOverride::setRemoteValues(double intensity, double colourTemperature)
{
    m_intensity.setRemoteValue(intensity);
    m_colourTemperature.setRemoteValue(colourTemperature);
}

void RemoteColourTemperatureOverride::sendOverride()
{
    if (!m_container)
        return;
    // Same substitution as for colour: a temperature of 0.3 with no intensity goes out as 1.0 and
    // 0.3, and an intensity of 0.4 alone as 0.4 and 0.5.
    const double intensity = m_intensity.value() == NO_OVERRIDE ? 1.0 : m_intensity.value();
    const double temperature = m_colourTemperature.value() == NO_OVERRIDE ? 0.5 : m_colourTemperature.value();
    m_container->setColourTemperatureOverride(intensity, temperature);
}

FixtureOverrides::FixtureOverrides(FixtureContainer* container)
    : m_intensity(std::make_unique<RemoteIntensityOverride>(container))
    , m_colour(std::make_unique<RemoteColourOverride>(container))
    , m_colourTemperature(std::make_unique<RemoteColourTemperatureOverride>(container))
{
}

FixtureOverrides::~FixtureOverrides()
{
    // The dot calls destroy the owned overrides, in the reverse of the order in which the
    // constructor made them. The arrow calls in reset() below keep the objects and only return
    // their values to neutral.
    m_colourTemperature.reset();
    m_colour.reset();
    m_intensity.reset();
}

void FixtureOverrides::reset()
{
    m_intensity->reset();
    m_colour->reset();
    m_colourTemperature->reset();
}

} // namespace Touch
