#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QtCore/QAbstractTableModel>
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "comms/rdm_types.h"
#include "discovery/discovered_fixture_set.h"
#include "output/fixture_model_key.h"
#include "output/rdm_device_id.h"
#include "output/rdm_key.h"
#include "output/rdm_universe_key.h"

class FixtureLibrary;
class NodeController;
class RdmUniverseCommsInterface;
class NodeKey;

// The DMX personality of a device with the descriptions of its personalities 1 to count,
// as the personality editor takes it.
struct RdmPersonality
{
    uint8_t current = 0;
    uint8_t count = 0;
    QStringList descriptions;

    bool operator==(const RdmPersonality&) const = default;
};

Q_DECLARE_METATYPE(RdmPersonality)
Q_DECLARE_METATYPE(RdmKey)

// The RDM devices one discovery run found on one universe: identity, the project fixture
// already linked to the UID, manufacturer, model, personality, fixture type, footprint,
// start address and flags. Rows are checked against the fixture types and against each
// other's DMX ranges. One device at a time may identify itself; personality and start
// address edits go to the device, type choices are remembered for the program's run.
// GUI thread only.
class RdmDeviceModel : public QAbstractTableModel
{
    // The texts belong to this model, though it has no meta-object of its own.
    Q_DECLARE_TR_FUNCTIONS(RdmDeviceModel)

public:
    enum Column
    {
        IdentifyColumn = 0,
        DeviceColumn,
        FixtureColumn,
        ManufacturerColumn,
        ModelColumn,
        PersonalityColumn,
        TypeColumn,
        FootprintColumn,
        StartAddressColumn,
        FlagsColumn,
        COLUMN_COUNT
    };
    enum Role
    {
        DeviceIdRole = Qt::UserRole + 1,
        LinkedFixtureRole,
        SortRole,
        RdmKeyRole,
        FixtureModelKeyRole,
    };
    enum ValidationFlag : uint32_t
    {
        UnknownType = 1,
        TypeMismatch = 2,
        FootprintMismatch = 4,
    };
    using TypeChoices = std::map<RdmKey, FixtureModelKey>;

    RdmDeviceModel(const Rdm::UniverseKey& universe, FixtureLibrary* library, NodeController* nodeController,
                   QObject* parent = nullptr);
    // With a comms interface made by the caller (which the model shares).
    RdmDeviceModel(const Rdm::UniverseKey& universe, FixtureLibrary* library,
                   std::shared_ptr<RdmUniverseCommsInterface> comms, QObject* parent = nullptr);
    ~RdmDeviceModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void addDevice(const Rdm::DeviceInfo& device);
    void clear();
    // At the end of a run: links whose fixture does not match the device are dropped, with
    // the change announced so that views show the rows unlinked.
    void dropMismatchedLinks();
    void setNode(const NodeKey& key);
    QModelIndex indexOfDevice(const Rdm::DeviceId& id, int column = 0) const;

    const std::vector<Rdm::DeviceInfo>& devices() const { return m_devices; }
    const std::shared_ptr<RdmUniverseCommsInterface>& commsInterface() const { return m_comms; }

    // The fixture types the user chose per RDM identity, shared by every model for the
    // program's run.
    static TypeChoices& typeChoices();
    static void registerMetaTypes();

private:
    struct RowLink
    {
        QString manufacturerText;
        QString modelIdText;
        QString flagsText;
        int32_t fixtureId = -1;
        FixtureModelKey linkedKey;
        QString linkedTypeName;
        QString fixtureName;
        uint32_t linkedFootprint = 0;
        uint32_t validation = 0;
    };
    struct ChosenType
    {
        FixtureModelKey key;
        bool recognised = false;
        QString name;
        int32_t patchGroup = 256;
        uint32_t footprint = 0;
    };

    void connectComms();
    void setLinkedFixture(size_t row, int32_t fixtureId);
    void resolveType(ChosenType& type) const;
    void validate(size_t row);
    void markRange(size_t row);
    void rebuildMasks();
    bool clashes(size_t row) const;
    QString validationText(size_t row) const;
    RdmKey rdmKeyOf(size_t row) const;
    int rowOf(const Rdm::DeviceId& id) const;
    void stopIdentifying();
    void announceColumn(int column, const QList<int>& roles = {});
    QVariant displayData(size_t row, int column) const;
    QVariant editData(size_t row, int column) const;
    bool isEditable(size_t row, int column) const;

    FixtureLibrary* m_library;
    std::shared_ptr<RdmUniverseCommsInterface> m_comms;
    std::vector<Rdm::DeviceInfo> m_devices;
    std::vector<RowLink> m_links;
    std::vector<ChosenType> m_types;
    UniverseChannelMasks m_masks;
    bool m_identifying = false;
    Rdm::DeviceId m_identifyingDevice;
};
