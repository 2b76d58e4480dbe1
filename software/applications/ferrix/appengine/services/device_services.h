#pragma once

class DaliController;
class DirectConnectAddressesModel;
class DiscoveredDevicesModel;
class DiscoveredKinetPowerSupplies;
class KinetDiscoverySearcher;
class LiveOutputManager;
class NetworkModel;
class NodeBeacon;
class NodeController;
class PatchModel;
class PatchUsage;
class SelectedNodeBeacon;
class UniverseModel;
class UniverseNameCache;
class ZelvoCloudFacade;
class ZelvoUniverseProxyModel;

// The controllers and everything on the way to them: the controller table and the DALI
// controller, the beacons, live output, the remote site, the network list, the universes
// and the patch, what discovery found and the KiNET supplies.
//
// A view the application engine fills in once every member is built: it owns none of them
// and lives as long as the engine. Tests fill in only what the code under test reads.
class DeviceServices
{
public:
    struct Members
    {
        NodeController* nodeController = nullptr;
        DaliController* daliController = nullptr;
        NodeBeacon* nodeBeacon = nullptr;
        SelectedNodeBeacon* selectedNodeBeacon = nullptr;
        LiveOutputManager* liveOutputManager = nullptr;
        ZelvoCloudFacade* cloudFacade = nullptr;
        NetworkModel* networkModel = nullptr;
        UniverseModel* universeModel = nullptr;
        ZelvoUniverseProxyModel* universeProxyModel = nullptr;
        UniverseNameCache* universeNameCache = nullptr;
        PatchModel* patchModel = nullptr;
        PatchUsage* patchUsage = nullptr;
        DiscoveredDevicesModel* discoveredDevicesModel = nullptr;
        DirectConnectAddressesModel* directConnectAddressesModel = nullptr;
        DiscoveredKinetPowerSupplies* discoveredKinetPowerSupplies = nullptr;
        KinetDiscoverySearcher* kinetDiscoverySearcher = nullptr;
    };

    explicit DeviceServices(const Members& members) : m(members) {}

    NodeController* nodeController() const { return m.nodeController; }
    DaliController* daliController() const { return m.daliController; }
    NodeBeacon* nodeBeacon() const { return m.nodeBeacon; }
    SelectedNodeBeacon* selectedNodeBeacon() const { return m.selectedNodeBeacon; }
    LiveOutputManager* liveOutputManager() const { return m.liveOutputManager; }
    ZelvoCloudFacade* cloudFacade() const { return m.cloudFacade; }
    NetworkModel* networkModel() const { return m.networkModel; }
    UniverseModel* universeModel() const { return m.universeModel; }
    ZelvoUniverseProxyModel* universeProxyModel() const { return m.universeProxyModel; }
    UniverseNameCache* universeNameCache() const { return m.universeNameCache; }
    PatchModel* patchModel() const { return m.patchModel; }
    PatchUsage* patchUsage() const { return m.patchUsage; }
    DiscoveredDevicesModel* discoveredDevicesModel() const { return m.discoveredDevicesModel; }
    DirectConnectAddressesModel* directConnectAddressesModel() const { return m.directConnectAddressesModel; }
    DiscoveredKinetPowerSupplies* discoveredKinetPowerSupplies() const { return m.discoveredKinetPowerSupplies; }
    KinetDiscoverySearcher* kinetDiscoverySearcher() const { return m.kinetDiscoverySearcher; }

private:
    Members m;
};
