#pragma once

#include <memory>

#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "output/rdm_universe_key.h"

class FixtureLibrary;
class FixtureLibrarySortFilterModel;
class ProgressHandler;
class RdmDeviceDiscovery;
class RdmDeviceModel;
class RdmUniverseCommsInterface;
class UniverseAddress;
class ZelvoAppEngine;

// What the RDM discovery pages work through: the discovery on one universe and the model
// of the devices it found. A run clears the model, starts the discovery, adds every device
// reported and, when the run ends or is cancelled, drops the links whose fixture does not
// match its device. Choosing a device row restricts the fixture-type picker to types of the
// device's footprint. GUI thread only.
class RdmDiscoveryDeviceInterface : public QObject
{
    Q_OBJECT

public:
    // The universe of the output address, through the engine's controller table.
    RdmDiscoveryDeviceInterface(ZelvoAppEngine& engine, const UniverseAddress& address, QObject* parent = nullptr);
    // With a comms interface made by the caller, which the model shares.
    RdmDiscoveryDeviceInterface(FixtureLibrary* library, const Rdm::UniverseKey& universe,
                                std::shared_ptr<RdmUniverseCommsInterface> comms, QObject* parent = nullptr);
    ~RdmDiscoveryDeviceInterface() override;

    // DMX outputs and Art-Net universes by their number; other outputs have no key.
    static Rdm::UniverseKey universeKeyOf(const UniverseAddress& address);

    bool canDiscover() const;
    // One run, reported on the progress handler; returns when the discovery has finished
    // or the user cancelled it. Nothing happens when the discovery cannot start.
    void discover(ProgressHandler& progress);

    RdmDeviceModel* deviceModel() const { return m_model; }
    RdmDeviceDiscovery* discovery() const { return m_discovery; }

    // The picker whose footprint filter follows the chosen device; null for none.
    void setTypePicker(FixtureLibrarySortFilterModel* picker);
    // A device row was chosen: the picker shows the types of its footprint.
    void selectDevice(const QModelIndex& index);

signals:
    void canDiscoverChanged(bool canDiscover);

private:
    void connectDiscovery();

    RdmDeviceModel* m_model;
    RdmDeviceDiscovery* m_discovery;
    QPointer<FixtureLibrarySortFilterModel> m_picker;
};
