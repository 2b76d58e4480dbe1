/*
 * Relays the properties of two QML wrappers to the remote override each one points to. Neither
 * class keeps a copy of a value: a getter asks the override, a setter writes to it and emits
 * nothing, and the change signals are those of the override, joined up in the constructors.
 */
#include "v1/qml_colour_override.h"

#include "models/remote_overrides.h"

namespace Touch::V1 {

QmlColourOverride::QmlColourOverride(RemoteColourOverride* override, QObject* parent)
    : QObject(parent)
    , m_override(override)
{
    // With no override there is no sender to connect; the accessors check the pointer again for
    // themselves.
    if (!m_override)
        return;
    connect(m_override, &RemoteColourOverride::intensityChanged, this, &QmlColourOverride::intensityChanged);
    connect(m_override, &RemoteColourOverride::colourChanged, this, &QmlColourOverride::colourChanged);
}

double QmlColourOverride::intensity() const
{
    // -1.0 stands for "no override".
    return m_override ? m_override->intensity().value() : -1.0;
}

void QmlColourOverride::setIntensity(double value)
{
    if (m_override)
        m_override->intensity().setValue(value);
}

QColor QmlColourOverride::colour() const
{
    // The default QColor is invalid, so isValid() tells this case from black.
    return m_override ? m_override->colour().value() : QColor();
}

void QmlColourOverride::setColour(const QColor& value)
{
    if (m_override)
        m_override->colour().setValue(value);
}

QmlColourTemperatureOverride::QmlColourTemperatureOverride(RemoteColourTemperatureOverride* override, QObject* parent)
    : QObject(parent)
    , m_override(override)
{
    if (!m_override)
        return;
    // Both signals carry a double on either side, so they are joined without a conversion.
    connect(m_override, &RemoteColourTemperatureOverride::intensityChanged, this,
            &QmlColourTemperatureOverride::intensityChanged);
    connect(m_override, &RemoteColourTemperatureOverride::colourTemperatureChanged, this,
            &QmlColourTemperatureOverride::colourTemperatureChanged);
}

double QmlColourTemperatureOverride::intensity() const
{
    return m_override ? m_override->intensity().value() : -1.0;
}

void QmlColourTemperatureOverride::setIntensity(double value)
{
    if (m_override)
        m_override->intensity().setValue(value);
}

double QmlColourTemperatureOverride::colourTemperature() const
{
    // Uses the same -1.0 marker as intensity().
    return m_override ? m_override->colourTemperature().value() : -1.0;
}

void QmlColourTemperatureOverride::setColourTemperature(double value)
{
    if (m_override)
        m_override->colourTemperature().setValue(value);
}

} // namespace Touch::V1
