/*
 * Turns the reported devices into a sorted list with one entry per RDM key and gives each entry a
 * fixture type. setDevices rebuilds the list and takes the library's type where its channels agree
 * with the reported footprint; setData later replaces the type of one entry. typeForKey hands out
 * the result by binary search, so the entries must stay sorted by key and free of duplicates. A
 * change in what is unknown is announced by unknownTypeCountChanged.
 */
#include "helpers/rdm_discovery/rdm_key_mapping_model.h"

#include <algorithm>

#include "fixture_library/fixture_library.h"
#include "models/rdm_device_model.h"
#include "output/fixture_model.h"

RdmKeyMappingModel::RdmKeyMappingModel(const FixtureLibrary* library, QObject* parent)
    : QAbstractListModel(parent), m_library(library)
{
}

// Reads everything from the footprint column, whose roles also give the key and the linked
// fixture; a linked fixture of -1 means the device has none.
void RdmKeyMappingModel::setDevices(const RdmDeviceModel& devices)
{
    std::vector<Reported> reported;
    for (int row = 0; row < devices.rowCount(); ++row) {
        const QModelIndex footprint = devices.index(row, RdmDeviceModel::FootprintColumn);
        reported.push_back({footprint.data(RdmDeviceModel::RdmKeyRole).value<RdmKey>(),
                            footprint.data(RdmDeviceModel::LinkedFixtureRole).toInt() != -1,
                            footprint.data(Qt::EditRole).toUInt()});
    }
    setDevices(reported);
}

void RdmKeyMappingModel::setDevices(const std::vector<Reported>& devices)
{
    // Taken before the entries are cleared, to compare with the state after the rebuild.
    const bool unknownBefore = hasUnknownTypes();
    beginResetModel();
    m_entries.clear();
    for (const Reported& device : devices)
        // A device of more channels than a universe has is left out of the helper: there is
        // no type to find for it.
        if (!device.linked && device.footprint <= UniverseChannels)
            m_entries.push_back({device.rdmKey, FixtureModelKey(), NoPatchGroup, device.footprint});
    // The stable sort keeps devices of equal key in reported order, so the erase below leaves the
    // first one: footprints 16 and then 24 under one key end as a single row of 16.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.rdmKey < b.rdmKey; });
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Entry& a, const Entry& b) { return a.rdmKey == b.rdmKey; }),
                    m_entries.end());
    for (Entry& entry : m_entries) {
        // A device that reports another footprint than the library's type of its key
        // patches would be patched over channels it does not take, or short of those it
        // does: the user identifies it among the types of its footprint instead. (A type
        // without a single patch group is never patched and stays as the library has it.)
        const FixtureModelKey type = m_library ? m_library->modelInfoForRdmKey(entry.rdmKey).key : FixtureModelKey();
        const uint32_t channels = channelsOf(type);
        // Zero channels means the type has no single patch group to compare. Otherwise the numbers
        // must agree: a type of 16 channels is kept for a footprint of 16 and becomes unknown for
        // 24.
        entry.fixtureModelKey = type.isValid() && (channels == 0 || channels == entry.footprint) ? type : FixtureModelKey();
        entry.patchGroup = patchGroupOf(entry.fixtureModelKey);
    }
    endResetModel();
    // Emitted after the reset has ended, so that receivers read the finished list.
    if (hasUnknownTypes() != unknownBefore)
        emit unknownTypeCountChanged();
}

bool RdmKeyMappingModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const RdmKey key = index.data(RdmKeyRole).value<RdmKey>();
    if (!index.isValid())
        return false;
    // The entry is looked up by its key, not by the row number.
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry& e) { return e.rdmKey == key; });
    if (entry == m_entries.end())
        return false;
    // A value that is no FixtureModelKey sets the entry back to unknown. The type is taken as
    // given, without the footprint comparison of setDevices.
    const FixtureModelKey type = value.canConvert<FixtureModelKey>() ? value.value<FixtureModelKey>() : FixtureModelKey();
    const bool wasValid = entry->fixtureModelKey.isValid();
    entry->fixtureModelKey = type;
    entry->patchGroup = patchGroupOf(type);
    // Fires whenever this entry turns known or unknown, even if hasUnknownTypes keeps its answer,
    // as when three unknown entries become two.
    if (wasValid != type.isValid())
        emit unknownTypeCountChanged();
    emit dataChanged(index, index);
    return true;
}

int RdmKeyMappingModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RdmKeyMappingModel::data(const QModelIndex& index, int role) const
{
    // Refuses indexes of other models, such as a proxy's, whose rows need not match the entries.
    if (!index.isValid() || index.model() != this || size_t(index.row()) >= m_entries.size())
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    switch (role) {
    case RdmKeyRole:
        return QVariant::fromValue(entry.rdmKey);
    case FixtureModelKeyRole:
        return QVariant::fromValue(entry.fixtureModelKey);
    case FootprintRole:
        return uint(entry.footprint);
    default:
        return {};
    }
}

bool RdmKeyMappingModel::hasUnknownTypes() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.fixtureModelKey.isValid(); });
}

std::pair<FixtureModelKey, int32_t> RdmKeyMappingModel::typeForKey(const RdmKey& key) const
{
    auto entry = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                  [](const Entry& e, const RdmKey& k) { return e.rdmKey < k; });
    if (entry != m_entries.end() && entry->rdmKey == key && entry->fixtureModelKey.isValid())
        return {entry->fixtureModelKey, entry->patchGroup};
    // The group here is 0, not NoPatchGroup, so callers must test the key before they use the
    // group.
    return {FixtureModelKey(), 0};
}

int32_t RdmKeyMappingModel::patchGroupOf(const FixtureModelKey& key) const
{
    if (!m_library || !key.isValid())
        return NoPatchGroup;
    const FixtureModel* type = m_library->findFixtureModel(key);
    if (!type)
        return NoPatchGroup;
    const FixtureModel::PatchGroupTotals& totals = type->patchGroupTotals();
    // Each total pairs a patch group with its channels: a single pair (3, 16) gives group 3 here
    // and 16 in channelsOf, while two pairs give NoPatchGroup here and 0 there.
    return totals.size() == 1 ? totals.front().first : NoPatchGroup;
}

uint32_t RdmKeyMappingModel::channelsOf(const FixtureModelKey& key) const
{
    if (!m_library || !key.isValid())
        return 0;
    const FixtureModel* type = m_library->findFixtureModel(key);
    if (!type)
        return 0;
    const FixtureModel::PatchGroupTotals& totals = type->patchGroupTotals();
    return totals.size() == 1 ? uint32_t(totals.front().second) : 0;
}
