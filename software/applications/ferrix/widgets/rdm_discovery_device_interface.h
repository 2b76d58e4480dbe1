#pragma once

#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "output/rdm_device_id.h"
#include "comms/rdm_types.h"
#include "output/rdm_universe_key.h"
#include "output/universe_address.h"

class FixtureLibrary;
class NodeController;
class NodeWatcher;
class PatchCache;
struct PatchPoint;
class ProgressHandler;
class RdmDeviceDiscovery;
class RdmDeviceModel;
class RdmUniverseCommsInterface;

// What the RDM discovery helper asks of the controller: discovery on its universe, the
// devices found, and readdressing a device.
class AbstractRdmDiscoveryDeviceInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The controller of the given identifier; true when it differs from the one before.
    virtual bool setController(const QString& identifier) = 0;
    virtual NodeWatcher* nodeWatcher() const = 0;
    virtual bool isAuthenticated() const = 0;
    virtual bool canDiscover() const = 0;
    virtual void discover(ProgressHandler& progress) = 0;
    virtual std::vector<Rdm::DeviceInfo> devices() const = 0;
    // The 0-based start address; true once the request is handed to the controller.
    virtual bool setDeviceStartAddress(const Rdm::DeviceId& uid, unsigned address) = 0;
    virtual RdmDeviceModel* deviceModel() const = 0;
    // The last run ended because the controller stopped answering before it had searched
    // every UID: the devices listed may not be all there are.
    virtual bool lastRunFellSilent() const { return false; }

signals:
    void canDiscoverChanged(bool canDiscover);
    // The controller reported a device on the universe, also outside a discovery run (as
    // it does after the device took a new start address).
    void deviceReported(const Rdm::DeviceInfo& info);
};

// What the RDM discovery helper asks of the project's patch of its universe.
class AbstractRdmDiscoveryPatchInterface
{
public:
    virtual ~AbstractRdmDiscoveryPatchInterface() = default;
    virtual bool hasExistingPatch() const = 0;
    // In channel order.
    virtual std::vector<PatchPoint> patchPoints() const = 0;
};

// The discovery on one universe and the model of the devices it found. A run clears the
// model, starts the discovery, adds every device reported and, when the run ends or is
// cancelled, drops the links whose fixture does not match its device. Choosing a device
// row restricts the fixture-type picker to types of the device's footprint. GUI thread
// only.
class RdmDiscoveryDeviceInterface : public AbstractRdmDiscoveryDeviceInterface
{
    Q_OBJECT

public:
    // The universe of the output address, through the controller table.
    RdmDiscoveryDeviceInterface(FixtureLibrary* library, NodeController* nodes, const UniverseAddress& address,
                                QObject* parent = nullptr);
    // With a comms interface made by the caller, which the model shares.
    RdmDiscoveryDeviceInterface(FixtureLibrary* library, const UniverseAddress& address,
                                std::shared_ptr<RdmUniverseCommsInterface> comms, QObject* parent = nullptr);
    ~RdmDiscoveryDeviceInterface() override;

    // DMX outputs and Art-Net universes by their number, a port of a remote device by the
    // project's device; none for other outputs and for a device the project no longer has.
    static Rdm::UniverseKey universeKeyOf(const UniverseAddress& address);

    bool setController(const QString& identifier) override;
    NodeWatcher* nodeWatcher() const override;
    bool isAuthenticated() const override;
    bool canDiscover() const override;
    // One run, reported on the progress handler; returns when the discovery has finished
    // or the user cancelled it. Nothing happens when the discovery cannot start.
    void discover(ProgressHandler& progress) override;
    std::vector<Rdm::DeviceInfo> devices() const override;
    bool setDeviceStartAddress(const Rdm::DeviceId& uid, unsigned address) override;
    RdmDeviceModel* deviceModel() const override { return m_model; }
    bool lastRunFellSilent() const override { return m_fellSilent; }

    RdmDeviceDiscovery* discovery() const { return m_discovery; }
    const UniverseAddress& universeAddress() const { return m_address; }

private:
    void connectDiscovery();

    FixtureLibrary* m_library;
    RdmDeviceDiscovery* m_discovery;
    UniverseAddress m_address;
    RdmDeviceModel* m_model;
    bool m_fellSilent = false;
};

// The patch the project already has on the helper's universe, from the process-wide
// patch cache.
class RdmDiscoveryPatchInterface : public AbstractRdmDiscoveryPatchInterface
{
public:
    // The project universe of the address on the project's controller; -1 for none.
    explicit RdmDiscoveryPatchInterface(const UniverseAddress& address);

    bool hasExistingPatch() const override;
    std::vector<PatchPoint> patchPoints() const override;

    int32_t universeId() const { return m_universeId; }

private:
    PatchCache* m_patchCache;
    int32_t m_universeId;
};

// The two interfaces of one RDM discovery helper.
class AbstractRdmDiscoveryHelperInterface
{
public:
    virtual ~AbstractRdmDiscoveryHelperInterface() = default;
    virtual AbstractRdmDiscoveryDeviceInterface& deviceInterface() = 0;
    virtual AbstractRdmDiscoveryPatchInterface& patchInterface() = 0;
};

class RdmDiscoveryHelperInterface : public AbstractRdmDiscoveryHelperInterface
{
public:
    RdmDiscoveryHelperInterface(FixtureLibrary* library, NodeController* nodes, const UniverseAddress& address);
    ~RdmDiscoveryHelperInterface() override;

    AbstractRdmDiscoveryDeviceInterface& deviceInterface() override { return *m_devices; }
    AbstractRdmDiscoveryPatchInterface& patchInterface() override { return *m_patch; }

private:
    std::unique_ptr<RdmDiscoveryDeviceInterface> m_devices;
    std::unique_ptr<RdmDiscoveryPatchInterface> m_patch;
};
