#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "models/fixture_container.h"
#include "models/page_options.h"
#include "models/touch_fixture_overrides.h"
#include "simulation/touch_project_data.h"
#include "stations/touch_types.h"

namespace Touch {

class AbstractCommsInterface;

// The number, name and colour the project data carries for a group.
using GroupProperties = ProjectData::GroupEntry;

// What the QML layer and the filters read of a group.
class GroupPropertiesInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual GroupId id() const = 0;
    virtual const QString& name() const = 0;
    virtual const QColor& colour() const = 0;
    virtual uint32_t userNumber() const = 0;
    virtual bool intensityOverrideAvailable() const = 0;
    virtual uint32_t intensityOverrideOptions() const = 0;
    virtual bool colourTemperatureOverrideAvailable() const = 0;
    virtual uint32_t colourTemperatureOverrideOptions() const = 0;
    virtual bool colourOverrideAvailable() const = 0;
    virtual uint32_t colourOverrideOptions() const = 0;
    virtual bool hasAnyPageTemplate() const = 0;
    virtual SpaceId parentSpace() const = 0;
};

// A group of fixtures under one space, with the overrides the station sets on it. Shared
// by its model and its QML wrapper; a wrapper keeps it alive after the model dropped it.
class Group : public GroupPropertiesInterface, public FixtureContainer
{
    Q_OBJECT

public:
    Group(GroupId id, const GroupProperties& properties, std::vector<PageEntry> options, SpaceId parentSpace,
          QObject* parent = nullptr);
    ~Group() override;

    GroupId id() const override { return m_id; }
    const QString& name() const override { return m_name; }
    const QColor& colour() const override { return m_colour; }
    uint32_t userNumber() const override { return m_userNumber; }
    bool intensityOverrideAvailable() const override;
    uint32_t intensityOverrideOptions() const override;
    bool colourTemperatureOverrideAvailable() const override;
    uint32_t colourTemperatureOverrideOptions() const override;
    bool colourOverrideAvailable() const override;
    uint32_t colourOverrideOptions() const override;
    bool hasAnyPageTemplate() const override;
    SpaceId parentSpace() const override { return m_parentSpace; }

    RemoteIntensityOverride* remoteIntensityOverride() const { return m_overrides.intensity(); }
    RemoteColourOverride* remoteColourOverride() const { return m_overrides.colour(); }
    RemoteColourTemperatureOverride* remoteColourTemperatureOverride() const
    {
        return m_overrides.colourTemperature();
    }
    // Back to the neutral values, unless a local change is held.
    void resetOverrides() { m_overrides.reset(); }

    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms) { m_commsInterface = std::move(comms); }

    // Local changes of the overrides, sent with the group's id.
    void setIntensityMaster(double value) override;
    void setIntensityOverride(double value) override;
    void setColourOverride(double intensity, QColor colour) override;
    void setColourTemperatureOverride(double intensity, double colourTemperature) override;

private:
    GroupId m_id;
    QString m_name;
    QColor m_colour;
    uint32_t m_userNumber;
    PageOptions m_options;
    SpaceId m_parentSpace;
    FixtureOverrides m_overrides;
    std::shared_ptr<AbstractCommsInterface> m_commsInterface;
};

} // namespace Touch
