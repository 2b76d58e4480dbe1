#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

#include "models/fixture_container.h"
#include "models/remote_value.h"

namespace Touch {

// One host-controlled fraction of a group or space; a local change goes to the container.
class RemoteSingleValue : public QObject, public RemoteFixtureProperty<double>
{
    Q_OBJECT

public:
    RemoteValue<double>& remote() { return m_value; }
    const RemoteValue<double>& remote() const { return m_value; }
    double value() const { return m_value.value(); }
    void reset() override;

signals:
    void valueChanged(double value);

protected:
    RemoteSingleValue(FixtureContainer* container, double neutral);
    virtual void send(FixtureContainer& container, double value) = 0;

private:
    FixtureContainer* m_container;
    double m_neutral;
    RemoteValue<double> m_value;
};

// The intensity override of a group or space: -1 when none is in force.
class RemoteIntensityOverride : public RemoteSingleValue
{
    Q_OBJECT

public:
    static constexpr double NEUTRAL = -1.0;

    explicit RemoteIntensityOverride(FixtureContainer* container)
        : RemoteSingleValue(container, NEUTRAL)
    {
    }

protected:
    void send(FixtureContainer& container, double value) override { container.setIntensityOverride(value); }
};

// The intensity master of a space: 1.0 when the host reports none.
class RemoteIntensityMaster : public RemoteSingleValue
{
    Q_OBJECT

public:
    static constexpr double NEUTRAL = 1.0;

    explicit RemoteIntensityMaster(FixtureContainer* container)
        : RemoteSingleValue(container, NEUTRAL)
    {
    }

protected:
    void send(FixtureContainer& container, double value) override { container.setIntensityMaster(value); }
};

// A colour override: an intensity (-1 none) and a colour (invalid none), sent together.
class RemoteColourOverride : public QObject
{
    Q_OBJECT

public:
    explicit RemoteColourOverride(FixtureContainer* container);

    RemoteValue<double>& intensity() { return m_intensity; }
    RemoteValue<QColor>& colour() { return m_colour; }
    const RemoteValue<double>& intensity() const { return m_intensity; }
    const RemoteValue<QColor>& colour() const { return m_colour; }
    void reset();
    // A report of the host: the intensity, then the colour.
    void setRemoteValues(double intensity, const QColor& colour);
    // Both shown values, full intensity for none and white for no colour.
    void sendOverride();

signals:
    void intensityChanged(double value);
    void colourChanged(QColor value);

private:
    FixtureContainer* m_container;
    RemoteValue<double> m_intensity{-1.0};
    RemoteValue<QColor> m_colour{QColor()};
};

// A colour temperature override: an intensity and a colour temperature (-1 none each).
class RemoteColourTemperatureOverride : public QObject
{
    Q_OBJECT

public:
    explicit RemoteColourTemperatureOverride(FixtureContainer* container);

    RemoteValue<double>& intensity() { return m_intensity; }
    RemoteValue<double>& colourTemperature() { return m_colourTemperature; }
    const RemoteValue<double>& intensity() const { return m_intensity; }
    const RemoteValue<double>& colourTemperature() const { return m_colourTemperature; }
    void reset();
    // A report of the host: the intensity, then the colour temperature.
    void setRemoteValues(double intensity, double colourTemperature);

signals:
    void intensityChanged(double value);
    void colourTemperatureChanged(double value);

private:
    // Both shown values, full intensity and the middle temperature for none.
    void sendOverride();

    FixtureContainer* m_container;
    RemoteValue<double> m_intensity{-1.0};
    RemoteValue<double> m_colourTemperature{-1.0};
};

} // namespace Touch
