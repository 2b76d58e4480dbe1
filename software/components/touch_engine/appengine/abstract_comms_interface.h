#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

#include "stations/touch_types.h"

namespace Touch {

// What the touch engine asks of the lighting system, and what it hears back. The host
// implements it (the simulated station in the design application); the engine never
// talks to a controller itself. Everything runs on the GUI thread: a host that gathers
// state elsewhere emits through queued connections.
//
// Intensities and masters are fractions 0.0-1.0; an override of -1 means none in force.
// The engine shows a local change at once and holds it against reports for a while, so a
// host may answer late or confirm through the signals only.
class AbstractCommsInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Report, through the signals, every active tag, the state of each space's scenes,
    // the intensity masters and overrides, and the schedule suppression.
    virtual void requestState() = 0;
    virtual void activateScene(SceneId sceneId) = 0;
    virtual bool showIntensitySlider() = 0;
    virtual bool setGroupIntensityOverride(GroupId groupId, double intensity) = 0;
    virtual bool setGroupColourOverride(GroupId groupId, double intensity, QColor colour) = 0;
    virtual bool setGroupColourTemperatureOverride(GroupId groupId, double intensity, double colourTemperature) = 0;
    virtual void setSpaceIntensityMaster(SpaceId spaceId, double value) = 0;
    virtual bool setSpaceIntensityOverride(SpaceId spaceId, double intensity) = 0;
    virtual bool setSpaceColourOverride(SpaceId spaceId, double intensity, QColor colour) = 0;
    virtual bool setSpaceColourTemperatureOverride(SpaceId spaceId, double intensity, double colourTemperature) = 0;
    virtual void activateTag(TagId tagId) = 0;
    virtual void setScheduleSuppressed(bool suppressed) = 0;

signals:
    void groupIntensityOverrideChanged(Touch::GroupId groupId, double value);
    void groupColourOverrideChanged(Touch::GroupId groupId, double intensity, QColor colour);
    void groupColourTemperatureOverrideChanged(Touch::GroupId groupId, double intensity, double colourTemperature);
    void sceneStateChanged(Touch::SceneId sceneId, Touch::SceneState state);
    void spaceIntensityMasterChanged(Touch::SpaceId spaceId, double value);
    void spaceIntensityOverrideChanged(Touch::SpaceId spaceId, double value);
    void spaceColourOverrideChanged(Touch::SpaceId spaceId, double intensity, QColor colour);
    void spaceColourTemperatureOverrideChanged(Touch::SpaceId spaceId, double intensity, double colourTemperature);
    void spaceOverridesInvalidated(Touch::SpaceId spaceId);
    void tagActivated(Touch::TagId tagId);
    void scheduleSuppressedChanged(bool suppressed);
};

} // namespace Touch
