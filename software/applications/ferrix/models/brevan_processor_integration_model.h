#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QString>

#include "processor/narv_objects.h"

class BrevanCommsManager;

namespace Archive {
class ObjectChangeSignal;
}

// The Brevan processors that the controller's processor proxy reports, one row each, in
// serial order, following the comms manager's list row by row. The processor whose
// pairing the project stores always keeps its row, shown offline while the proxy does not
// report it, so the user sees what the project is paired with. The engine owns one for the
// whole application and refills it when a project is opened or closed; the processor
// selection page lists it through BrevanProcessorIntegrationProxyModel. GUI thread only.
class BrevanProcessorIntegrationModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        Serial = 0,
        MacAddress = 1,
        IpAddress = 2,
        FirmwareVersion = 3,
        DeviceType = 4,
    };
    Q_ENUM(Column)

    enum Role
    {
        SerialRole = Qt::UserRole + 1,
        MacAddressRole,
        IpAddressRole,
        FirmwareVersionRole,
        ExtraRole,
        OnlineRole,
        ConfiguredRole,
        DeviceTypeRole,
    };

    explicit BrevanProcessorIntegrationModel(BrevanCommsManager& manager, QObject* parent = nullptr);
    ~BrevanProcessorIntegrationModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // From the manager's list and the project's pairing (true), or emptied (false).
    void rebuild(bool fromManager);
    // The engine's change handler of the project's BrevanConfigData.
    void onConfigDataChanged(const Archive::ObjectChangeSignal& signal);
    int rowOfSerial(const QString& serial) const;
    QModelIndex indexOfSerial(const QString& serial, int column = 0) const;

    const QString& configuredSerial() const { return m_configuredSerial; }
    const Narv::ProcessorMap& processors() const { return m_processors; }

private:
    void onProcessorsChanged(const Narv::ProcessorMap& received);
    void merge(const Narv::ProcessorMap& received);
    void insertProcessor(const Narv::Processor& processor);
    Narv::ProcessorMap::iterator removeProcessor(Narv::ProcessorMap::iterator entry);
    void updateProcessor(const QString& serial, Narv::Processor& held, const Narv::Processor& received);
    void clearConfiguredSerial();
    void announceRow(const QString& serial, const QList<int>& roles);
    // The configured serial has a row of its own (it is not reported).
    bool hasOfflineRow() const;
    // Where a serial not in the map would go, counting the offline row before it.
    int rowBefore(const QString& serial) const;
    const QString* serialAtRow(int row) const;

    QString m_configuredSerial;
    bool m_configuredPresent = false;
    Narv::ProcessorMap m_processors;
    BrevanCommsManager& m_manager;
};
