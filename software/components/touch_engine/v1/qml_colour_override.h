#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

namespace Touch {
class RemoteColourOverride;
class RemoteColourTemperatureOverride;
}

namespace Touch::V1 {

// A group's or space's colour override as a theme edits it. Holds the override without
// owning it; the override outlives the wrapper. Without one it reads "no override" and
// ignores writes.
class QmlColourOverride : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY intensityChanged)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)

public:
    QmlColourOverride(RemoteColourOverride* override, QObject* parent);

    double intensity() const;
    void setIntensity(double value);
    QColor colour() const;
    void setColour(const QColor& value);

signals:
    void intensityChanged(double value);
    void colourChanged(QColor value);

private:
    RemoteColourOverride* m_override;
};

// The same for a colour temperature override.
class QmlColourTemperatureOverride : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY intensityChanged)
    Q_PROPERTY(double colourTemperature READ colourTemperature WRITE setColourTemperature NOTIFY
                   colourTemperatureChanged)

public:
    QmlColourTemperatureOverride(RemoteColourTemperatureOverride* override, QObject* parent);

    double intensity() const;
    void setIntensity(double value);
    double colourTemperature() const;
    void setColourTemperature(double value);

signals:
    void intensityChanged(double value);
    void colourTemperatureChanged(double value);

private:
    RemoteColourTemperatureOverride* m_override;
};

} // namespace Touch::V1
