#pragma once

#include <cstdint>

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include "appengine/services/editing_context.h"
#include "korvel_widgets/property/abstract_property_model.h"
#include "output/controller.h"

// The output driver whose settings the output page shows; the page's own choice, kept
// across projects. Each value is the UniverseAddress kind bit of its protocol.
enum class OutputDriverType : uint16_t
{
    Dmx = 1,
    ArtNet = 4,
    Kinet = 8,
    Sacn = 16,
};
Q_DECLARE_METATYPE(OutputDriverType)

// The output settings of the project's controller (array 19, object 0) and the project's
// secure sACN password (project properties), for the output page of the outputs helper.
// Each edit but the driver type is one command; the cache follows the engine's change
// fan-out. The password is flagged Secret, so the page masks it; it is handed only to
// the page and to its command, never logged, and no command title carries it. Made once
// by the engine; GUI thread only.
class ConfigureOutputsPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT

public:
    enum Property
    {
        OutputDriver = 0,
        RefreshRate = 1,
        UseAlternateIp = 2,
        AlternateIpAddress = 3,
        AlternateSubnetMask = 4,
        AlternateIpProblems = 5,
        VlanTag = 6,
        DmxMirrored = 7,
        ArtNetBroadcastDisabled = 8,
        ArtPollEnabled = 9,
        ArtSyncEnabled = 10,
        KinetSyncEnabled = 11,
        SecureSacnPassword = 12,
    };
    enum ActionId
    {
        FixAlternateIp = 0,
    };

    ConfigureOutputsPropertyModel(const EditingContext& editing, QObject* parent = nullptr);

    QVariant value(int propertyId) const override;
    bool setValue(int propertyId, const QVariant& value) override;
    Flags flags(int propertyId) const override;
    QAction* action(int actionId) const override;
    QList<int> propertyIds() const override;
    void retranslate() override;

    // From the engine.
    void onProjectActivated();
    void onControllerChanged();
    void onProjectPropertiesChanged();

private:
    struct ControllerValues
    {
        DmxRefreshRate refreshRate = DmxRefreshRate::Normal;
        bool useAlternateIp = false;
        uint32_t alternateAddress = 0;
        uint32_t alternateMask = 0;
        uint16_t vlanTag = 0;
        bool dmxMirrored = false;
        bool artNetBroadcastDisabled = false;
        bool artPollEnabled = false;
        bool artSyncEnabled = false;
        bool kinetSyncEnabled = false;
    };

    static ControllerValues readController();
    static QString readPassword();
    void checkProblems();
    void switchAlternateIpOff();

    EditingContext m_editing;
    OutputDriverType m_driverType = OutputDriverType::Dmx;
    ControllerValues m_controller;
    uint32_t m_problems = 0;
    QString m_password;
    QAction* m_fixAlternateIp = nullptr;
};
