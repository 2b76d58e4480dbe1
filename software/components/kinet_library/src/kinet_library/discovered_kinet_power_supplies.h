#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "kinet_library/kinet_discovery.h"
#include "korvel_widgets/models/model_rows.h"

class KinetPowerSupplyLibrary;
class KinetUsageLookup;
class Thread;

// The KiNET power supplies found on the local networks. A scan runs on a thread of its
// own that searches one adapter after the other and only posts events to this model;
// rows, columns and counters change on the GUI thread alone.
class DiscoveredKinetPowerSupplies : public QAbstractTableModel, public ModelHelper
{
    Q_OBJECT

public:
    struct DescriptionParts
    {
        QString m, d, number, r;
    };

    // The usage lookup answers from the project's usage index; without one nothing is in
    // use. The lookup outlives the model.
    explicit DiscoveredKinetPowerSupplies(const KinetPowerSupplyLibrary* library,
                                          const KinetUsageLookup* usage = nullptr);
    ~DiscoveredKinetPowerSupplies() override;

    bool event(QEvent* event) override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;

    // Ends a scan still running (cooperatively: it is told to stop and waited for), then
    // clears the rows and scans the adapters in order.
    void startScan(const std::vector<int>& adapterIds);
    void cancelScan();
    bool isScanning() const;
    int currentInterface() const;
    void clearInUse();
    void refreshInUse();

    static DescriptionParts parseDescription(const QString& description);

signals:
    void progress(int current, int total);

private:
    struct Row
    {
        uint32_t ipAddress = 0;
        std::array<uint8_t, 6> mac{};
        uint64_t identifier = 0;
        DescriptionParts description;
        QString name;
        QString typeName;
        uint8_t protocolVersion = 0;
        bool chromasic = false;
        std::map<int, int> ports;
        bool inUse = false;
    };
    struct ScanState;

    static void scanThread(void* state);
    void applyReply(const KinetDiscoveryReply& reply);
    void stopScan();
    Row* rowOf(uint32_t ipAddress, int* rowNumber = nullptr);
    void setInUse(bool (*mark)(const DiscoveredKinetPowerSupplies&, const Row&));

    const KinetPowerSupplyLibrary* m_library;
    const KinetUsageLookup* m_usage;
    std::vector<Row> m_rows;
    std::map<uint32_t, size_t> m_rowByAddress;
    int m_finishedSteps = 0;
    int m_portColumns = 0;
    int m_generation = 0;
    std::unique_ptr<ScanState> m_scan;
    std::unique_ptr<Thread> m_thread;
};
