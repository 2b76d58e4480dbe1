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
class RemoteIntensityMaster;

// A space as the project data carries it: its properties, child spaces, groups and scenes.
using SpaceEntry = ProjectData::SpaceEntry;

// What the QML layer, the filters and the schedule views read of a space.
class SpacePropertiesInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual SpaceId id() const = 0;
    virtual uint32_t userNumber() const = 0;
    // The key by which space lists order spaces.
    virtual uint32_t sortNumber() const = 0;
    virtual const QString& name() const = 0;
    virtual const QColor& colour() const = 0;
    virtual bool sceneRecallAvailable() const = 0;
    virtual uint32_t sceneRecallOptions() const = 0;
    virtual bool intensityMasterAvailable() const = 0;
    virtual uint32_t intensityMasterOptions() const = 0;
    virtual bool intensityOverrideAvailable() const = 0;
    virtual uint32_t intensityOverrideOptions() const = 0;
    virtual bool colourTemperatureOverrideAvailable() const = 0;
    virtual uint32_t colourTemperatureOverrideOptions() const = 0;
    virtual bool colourOverrideAvailable() const = 0;
    virtual uint32_t colourOverrideOptions() const = 0;
    virtual bool hasAnyPageTemplate() const = 0;
    // Whether the parent space still exists.
    virtual bool hasParent() const = 0;
    // NO_ID without a parent.
    virtual SpaceId parentSpace() const = 0;
    virtual const std::vector<uint32_t>& childSpaces() const = 0;
    // The parent's children, this space among them; only this space without a parent.
    virtual std::vector<uint32_t> siblingSpaces() const = 0;
    virtual const std::vector<uint32_t>& sceneIds() const = 0;
};

// An area of the building, with the master and overrides the station sets on it. Shared
// like a group; the parent is held weakly, so a space never keeps its parent alive.
class Space : public SpacePropertiesInterface, public FixtureContainer
{
    Q_OBJECT

public:
    Space(SpaceId id, const SpaceEntry& entry, std::vector<PageEntry> options, const std::shared_ptr<Space>& parentSpace,
          QObject* parent = nullptr);
    ~Space() override;

    SpaceId id() const override { return m_id; }
    uint32_t userNumber() const override { return m_userNumber; }
    uint32_t sortNumber() const override { return m_sortNumber; }
    const QString& name() const override { return m_name; }
    const QColor& colour() const override { return m_colour; }
    bool sceneRecallAvailable() const override;
    uint32_t sceneRecallOptions() const override;
    bool intensityMasterAvailable() const override;
    uint32_t intensityMasterOptions() const override;
    bool intensityOverrideAvailable() const override;
    uint32_t intensityOverrideOptions() const override;
    bool colourTemperatureOverrideAvailable() const override;
    uint32_t colourTemperatureOverrideOptions() const override;
    bool colourOverrideAvailable() const override;
    uint32_t colourOverrideOptions() const override;
    bool hasAnyPageTemplate() const override;
    bool hasParent() const override;
    SpaceId parentSpace() const override;
    const std::vector<uint32_t>& childSpaces() const override { return m_childSpaces; }
    std::vector<uint32_t> siblingSpaces() const override;
    const std::vector<uint32_t>& sceneIds() const override { return m_sceneIds; }

    RemoteIntensityMaster* remoteIntensityMaster() const { return m_intensityMaster.get(); }
    RemoteIntensityOverride* remoteIntensityOverride() const { return m_overrides.intensity(); }
    RemoteColourOverride* remoteColourOverride() const { return m_overrides.colour(); }
    RemoteColourTemperatureOverride* remoteColourTemperatureOverride() const
    {
        return m_overrides.colourTemperature();
    }
    // The three overrides back to their neutral values, unless a local change is held;
    // the master too when asked.
    void resetOverrides(bool includeMaster);

    void setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms) { m_commsInterface = std::move(comms); }

    // Local changes, sent with the space's id.
    void setIntensityMaster(double value) override;
    void setIntensityOverride(double value) override;
    void setColourOverride(double intensity, QColor colour) override;
    void setColourTemperatureOverride(double intensity, double colourTemperature) override;

private:
    SpaceId m_id;
    uint32_t m_userNumber;
    uint32_t m_sortNumber;
    QString m_name;
    QColor m_colour;
    PageOptions m_options;
    std::weak_ptr<Space> m_parent;
    std::vector<uint32_t> m_sceneIds;
    std::vector<uint32_t> m_childSpaces;
    std::unique_ptr<RemoteIntensityMaster> m_intensityMaster;
    FixtureOverrides m_overrides;
    std::shared_ptr<AbstractCommsInterface> m_commsInterface;
};

} // namespace Touch
