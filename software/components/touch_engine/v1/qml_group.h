#pragma once

#include <memory>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "v1/qml_colour_override.h"

namespace Touch {
class Group;
class RemoteIntensityOverride;
}

namespace Touch::V1 {

// A group as a theme sees it (QML type "Group"). Keeps its group alive, so it reads the
// last values even after the group model let the group go. One made from QML has no
// group: it reads the defaults and ignores writes.
class QmlGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint groupId READ groupId CONSTANT)
    Q_PROPERTY(uint userNumber READ userNumber CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(uint parentSpace READ parentSpace CONSTANT)
    Q_PROPERTY(bool intensityOverrideAvailable READ intensityOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourTemperatureOverrideAvailable READ colourTemperatureOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourOverrideAvailable READ colourOverrideAvailable CONSTANT)
    Q_PROPERTY(bool hasAnyPageTemplate READ hasAnyPageTemplate CONSTANT)
    Q_PROPERTY(double intensityOverride READ intensityOverride WRITE setIntensityOverride NOTIFY intensityOverrideChanged)
    Q_PROPERTY(Touch::V1::QmlColourOverride* colourOverride READ colourOverride CONSTANT)
    Q_PROPERTY(Touch::V1::QmlColourTemperatureOverride* colourTemperatureOverride READ colourTemperatureOverride CONSTANT)

public:
    explicit QmlGroup(QObject* parent = nullptr);
    QmlGroup(std::shared_ptr<Group> group, RemoteIntensityOverride* intensityOverride,
             RemoteColourOverride* colourOverride, RemoteColourTemperatureOverride* colourTemperatureOverride,
             QObject* parent);
    ~QmlGroup() override;

    uint groupId() const;
    uint userNumber() const;
    QString name() const;
    uint parentSpace() const;
    bool intensityOverrideAvailable() const;
    bool colourTemperatureOverrideAvailable() const;
    bool colourOverrideAvailable() const;
    bool hasAnyPageTemplate() const;
    double intensityOverride() const;
    void setIntensityOverride(double value);
    QmlColourOverride* colourOverride() { return &m_colourOverride; }
    QmlColourTemperatureOverride* colourTemperatureOverride() { return &m_colourTemperatureOverride; }

signals:
    void intensityOverrideChanged(double value);
    // Part of the QML interface; colour changes are announced by the embedded wrappers.
    void colourOverrideChanged(QColor colour);
    void colourTemperatureOverrideChanged(double value);

private:
    std::shared_ptr<Group> m_group;
    RemoteIntensityOverride* m_intensityOverride = nullptr;
    QmlColourOverride m_colourOverride;
    QmlColourTemperatureOverride m_colourTemperatureOverride;
};

} // namespace Touch::V1
