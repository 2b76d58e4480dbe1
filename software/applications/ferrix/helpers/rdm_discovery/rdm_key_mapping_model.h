#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QtCore/QAbstractListModel>

#include "output/fixture_model_key.h"
#include "output/rdm_key.h"

class FixtureLibrary;
class RdmDeviceModel;

// The RDM identities of the discovered devices that are not yet fixtures of the project,
// one row per identity in key order, with the fixture type chosen for each: first the
// library's, then the user's. GUI thread only.
class RdmKeyMappingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int32_t NoPatchGroup = 256;
    static constexpr uint32_t UniverseChannels = 512;

    enum Role
    {
        RdmKeyRole = Qt::UserRole + 1,
        FixtureModelKeyRole,
        FootprintRole,
    };

    struct Entry
    {
        RdmKey rdmKey;
        FixtureModelKey fixtureModelKey;
        int32_t patchGroup = NoPatchGroup;
        uint32_t footprint = 0;
    };

    // One reported device as the model reads it.
    struct Reported
    {
        RdmKey rdmKey;
        bool linked = false; // already a fixture of the project
        uint32_t footprint = 0;
    };

    explicit RdmKeyMappingModel(const FixtureLibrary* library, QObject* parent = nullptr);

    void setDevices(const RdmDeviceModel& devices);
    void setDevices(const std::vector<Reported>& devices);
    // Chooses the type (a FixtureModelKey) of the entry at index; false for no entry.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool hasUnknownTypes() const;
    // The chosen type and its patch group; none and 0 when the key has no valid type.
    std::pair<FixtureModelKey, int32_t> typeForKey(const RdmKey& key) const;
    // The type's single patch group; NoPatchGroup when it has several, none, or the
    // library lacks it.
    int32_t patchGroupOf(const FixtureModelKey& key) const;
    // The channels the type's single patch group takes; 0 when it has not exactly one or the
    // library lacks it. A device is patched as a type only when its footprint is this.
    uint32_t channelsOf(const FixtureModelKey& key) const;

    const std::vector<Entry>& entries() const { return m_entries; }
    const FixtureLibrary* library() const { return m_library; }

signals:
    void unknownTypeCountChanged();

private:
    const FixtureLibrary* m_library;
    std::vector<Entry> m_entries;
};
