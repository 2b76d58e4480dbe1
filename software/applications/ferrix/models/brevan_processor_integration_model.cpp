/*
 * Shows a sorted map of processors as a table and merges in one extra row when the configured
 * serial is not in that map. Manager updates arrive in onProcessorsChanged(), which either resets
 * the model or merges row by row; pairing changes arrive in onConfigDataChanged(). m_processors,
 * m_configuredSerial and m_configuredPresent together decide the row layout, so they change inside
 * the matching begin/end calls, or in a combination that leaves the row count as it was. Row
 * arithmetic goes through rowBefore(), rowOfSerial() and serialAtRow(), which must agree on where
 * the extra row sits.
 */
#include "models/brevan_processor_integration_model.h"

#include <iterator>

#include <QtCore/QMetaEnum>

#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "core/software_version.h"
#include "integrations/brevan_config_data.h"
#include "processor/brevan_comms_manager.h"

namespace brevan_processor_integration_model_detail {

// Counts the enum's keys, so the Column values must stay contiguous from 0 without aliases. The
// five present give a last column of 4.
int columnTotal()
{
    static const int total = QMetaEnum::fromType<BrevanProcessorIntegrationModel::Column>().keyCount();
    return total;
}

// A stored serial of no characters names no processor; it is taken as none, so that a
// project without a pairing never shows an empty offline row.
QString serialText(const QByteArray& stored)
{
    // No pairing is a null string, not just an empty one: hasOfflineRow() and the other checks
    // test isNull().
    return stored.isEmpty() ? QString() : QString::fromUtf8(stored);
}

QString storedSerial()
{
    const auto config = Archive::get<BrevanConfigData>(BrevanConfigData::OBJECT_ID);
    return config ? serialText(config->pairingData) : QString();
}

QString firmwareText(const Narv::Processor& processor)
{
    const uint8_t* v = processor.firmwareVersion;
    return softwareVersionText(v[0], v[1], v[2], v[3], v[4]);
}

QString deviceTypeName(Narv::NodeDeviceType type)
{
    switch (type) {
    case Narv::KessraProcessor:
        return BrevanProcessorIntegrationModel::tr("Kessra Processor");
    case Narv::TolmHub:
        return BrevanProcessorIntegrationModel::tr("Tolm Hub");
    // Offline rows land here too, because data() passes Unknown when it has no processor.
    default:
        return BrevanProcessorIntegrationModel::tr("Unknown");
    }
}

} // namespace brevan_processor_integration_model_detail

using namespace brevan_processor_integration_model_detail;

BrevanProcessorIntegrationModel::BrevanProcessorIntegrationModel(BrevanCommsManager& manager, QObject* parent)
    : QAbstractTableModel(parent), m_manager(manager)
{
    connect(&m_manager, &BrevanCommsManager::processorsChanged, this,
            &BrevanProcessorIntegrationModel::onProcessorsChanged);
}

BrevanProcessorIntegrationModel::~BrevanProcessorIntegrationModel() = default;

bool BrevanProcessorIntegrationModel::hasOfflineRow() const
{
    return !m_configuredSerial.isNull() && !m_configuredPresent;
}

int BrevanProcessorIntegrationModel::rowBefore(const QString& serial) const
{
    // With A and C in the map and B offline, serial D gets 2 from the map plus 1 for B, so row 3.
    // For a serial already in the map this is its current row, which removeProcessor() relies on.
    int row = int(std::distance(m_processors.begin(), m_processors.lower_bound(serial)));
    if (hasOfflineRow() && m_configuredSerial < serial)
        ++row;
    return row;
}

const QString* BrevanProcessorIntegrationModel::serialAtRow(int row) const
{
    // The result points at a map key or at m_configuredSerial itself, so it is good only until
    // that entry or member changes.
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (hasOfflineRow()) {
        const int offline = int(std::distance(m_processors.begin(), m_processors.lower_bound(m_configuredSerial)));
        if (row == offline)
            return &m_configuredSerial;
        // Rows past the offline one are shifted back to map positions. With A and C in the map and
        // B offline, row 2 becomes position 1, which is C.
        if (row > offline)
            --row;
    }
    return &std::next(m_processors.begin(), row)->first;
}

int BrevanProcessorIntegrationModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    if (parent.isValid())
        return 0;
    return int(m_processors.size()) + (hasOfflineRow() ? 1 : 0);
}

int BrevanProcessorIntegrationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal();
}

QModelIndex BrevanProcessorIntegrationModel::index(int row, int column, const QModelIndex& parent) const
{
    // The bounds check guarantees that serialAtRow() finds a serial below. data() looks the serial
    // up by row and does not read the stored pointer.
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, const_cast<QString*>(serialAtRow(row)));
}

QVariant BrevanProcessorIntegrationModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Serial:
        return tr("Serial Number");
    case MacAddress:
        return tr("MAC Address");
    case IpAddress:
        return tr("IP Address");
    case FirmwareVersion:
        return tr("Firmware Version");
    case DeviceType:
        return tr("Device Type");
    default:
        return {};
    }
}

QVariant BrevanProcessorIntegrationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const QString* serial = serialAtRow(index.row());
    if (!serial)
        return {};
    const auto entry = m_processors.find(*serial);
    // A null processor marks the offline row. It still answers for its serial, its device type as
    // text and the online and configured roles; the rest comes back invalid.
    const Narv::Processor* processor = entry == m_processors.end() ? nullptr : &entry->second;
    if (role == Qt::DisplayRole) {
        if (index.column() == Serial)
            return *serial;
        if (index.column() == DeviceType)
            return deviceTypeName(processor ? processor->deviceType : Narv::Unknown);
        if (!processor)
            return {};
        switch (index.column()) {
        case MacAddress:
            return processor->macAddress;
        case IpAddress:
            return processor->ipAddress;
        case FirmwareVersion:
            return firmwareText(*processor);
        default:
            return {};
        }
    }
    switch (role) {
    case SerialRole:
        return *serial;
    case OnlineRole:
        return processor != nullptr;
    case ConfiguredRole:
        return !m_configuredSerial.isNull() && *serial == m_configuredSerial;
    default:
        break;
    }
    if (!processor)
        return {};
    switch (role) {
    case MacAddressRole:
        return processor->macAddress;
    case IpAddressRole:
        return processor->ipAddress;
    case FirmwareVersionRole:
        return firmwareText(*processor);
    case ExtraRole:
        return processor->extra;
    case DeviceTypeRole:
        return QVariant::fromValue(processor->deviceType);
    default:
        return {};
    }
}

// Everything is emptied first, so a call with false leaves a model without rows.
void BrevanProcessorIntegrationModel::rebuild(bool fromManager)
{
    beginResetModel();
    m_processors.clear();
    m_configuredSerial = QString();
    m_configuredPresent = false;
    if (fromManager) {
        for (const auto& [serial, processor] : m_manager.processors()) {
            if (!serial.isEmpty())
                m_processors.emplace(serial, processor);
        }
        m_configuredSerial = storedSerial();
        // This needs the map already filled, otherwise a reported processor would also be given an
        // offline row.
        m_configuredPresent = !m_configuredSerial.isNull() && m_processors.count(m_configuredSerial) > 0;
    }
    endResetModel();
}

// A reset happens when exactly one of the two lists is empty; two filled lists are merged, and two
// empty ones need nothing. The reset reads the manager's own list rather than the received one, so
// the manager must have updated it before signalling.
void BrevanProcessorIntegrationModel::onProcessorsChanged(const Narv::ProcessorMap& received)
{
    if (m_processors.empty() != received.empty())
        rebuild(true);
    else if (!received.empty())
        merge(received);
}

// Walks both sorted maps side by side, so each difference becomes a single row change. Holding A
// and C and receiving B and C removes A, inserts B and updates C. Inserting into a map leaves the
// held iterator valid, and removal hands back the next one.
void BrevanProcessorIntegrationModel::merge(const Narv::ProcessorMap& received)
{
    auto held = m_processors.begin();
    auto next = received.begin();
    while (held != m_processors.end() || next != received.end()) {
        if (held == m_processors.end() || (next != received.end() && next->first < held->first)) {
            insertProcessor(next->second);
            ++next;
        } else if (next == received.end() || held->first < next->first) {
            held = removeProcessor(held);
        } else {
            updateProcessor(held->first, held->second, next->second);
            ++held;
            ++next;
        }
    }
}

void BrevanProcessorIntegrationModel::insertProcessor(const Narv::Processor& processor)
{
    const QString& serial = processor.serial;
    if (serial.isNull())
        return;
    // The configured processor already has its offline row, so coming online turns that row into a
    // reported one and no row is inserted.
    if (serial == m_configuredSerial) {
        m_processors.insert_or_assign(serial, processor);
        // Set before the announcement, because rowOfSerial() would otherwise still count an
        // offline row.
        m_configuredPresent = true;
        announceRow(serial, {OnlineRole});
        return;
    }
    const int row = rowBefore(serial);
    beginInsertRows({}, row, row);
    m_processors.insert_or_assign(serial, processor);
    endInsertRows();
}

Narv::ProcessorMap::iterator BrevanProcessorIntegrationModel::removeProcessor(Narv::ProcessorMap::iterator entry)
{
    // A copy is needed, since erasing the entry destroys the key it came from.
    const QString serial = entry->first;
    if (serial == m_configuredSerial) {
        auto following = m_processors.erase(entry);
        // The row stays and becomes the offline row, so views get a data change instead of a
        // removal.
        m_configuredPresent = false;
        announceRow(serial, {OnlineRole});
        return following;
    }
    // The row has to be worked out while the entry is still in the map.
    const int row = rowBefore(serial);
    beginRemoveRows({}, row, row);
    auto following = m_processors.erase(entry);
    endRemoveRows();
    return following;
}

void BrevanProcessorIntegrationModel::updateProcessor(const QString& serial, Narv::Processor& held,
                                                      const Narv::Processor& received)
{
    // Changed roles are gathered so that the row is announced once, or not at all when nothing
    // compared here differs.
    QList<int> roles;
    if (held.macAddress != received.macAddress) {
        held.macAddress = received.macAddress;
        roles << MacAddressRole;
    }
    if (held.ipAddress != received.ipAddress) {
        held.ipAddress = received.ipAddress;
        roles << IpAddressRole;
    }
    if (!std::equal(std::begin(held.firmwareVersion), std::end(held.firmwareVersion),
                    std::begin(received.firmwareVersion))) {
        std::copy(std::begin(received.firmwareVersion), std::end(received.firmwareVersion),
                  std::begin(held.firmwareVersion));
        roles << FirmwareVersionRole;
    }
    if (held.extra != received.extra) {
        held.extra = received.extra;
        roles << ExtraRole;
    }
    if (!roles.isEmpty())
        announceRow(serial, roles);
}

void BrevanProcessorIntegrationModel::announceRow(const QString& serial, const QList<int>& roles)
{
    // A serial without a row gives -1 and is passed over silently.
    const int row = rowOfSerial(serial);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnTotal() - 1), roles);
}

void BrevanProcessorIntegrationModel::onConfigDataChanged(const Archive::ObjectChangeSignal& signal)
{
    const auto current = Archive::ConstObjectPtr<BrevanConfigData>::castFrom(signal.newObject);
    // Without a new object the pairing is gone, along with its offline row if it had one.
    if (!current) {
        clearConfiguredSerial();
        return;
    }
    const auto previous = Archive::ConstObjectPtr<BrevanConfigData>::castFrom(signal.oldObject);
    // A change that leaves the serial alone does not concern the rows.
    if (previous && serialText(previous->pairingData) == serialText(current->pairingData))
        return;
    const QString serial = serialText(current->pairingData);
    // QString's == treats null and empty as equal, so nullness is compared separately.
    if (serial == m_configuredSerial && serial.isNull() == m_configuredSerial.isNull())
        return;
    // The old pairing goes first, because rowBefore() would count its offline row. Moving from
    // offline B to D, with A and C reported, removes row 1 and then inserts row 2.
    clearConfiguredSerial();
    if (serial.isNull())
        return;
    // A reported processor already has a row, so only its configured mark changes.
    if (m_processors.count(serial) > 0) {
        m_configuredSerial = serial;
        m_configuredPresent = true;
        announceRow(serial, {ConfiguredRole});
        return;
    }
    const int row = rowBefore(serial);
    beginInsertRows({}, row, row);
    m_configuredSerial = serial;
    m_configuredPresent = false;
    endInsertRows();
}

void BrevanProcessorIntegrationModel::clearConfiguredSerial()
{
    if (m_configuredSerial.isNull())
        return;
    if (!m_configuredPresent) {
        // The row must be looked up before the serial is cleared, as the offline row exists only
        // through that member.
        const int row = rowOfSerial(m_configuredSerial);
        beginRemoveRows({}, row, row);
        m_configuredSerial = QString();
        m_configuredPresent = false;
        endRemoveRows();
        return;
    }
    // The copy survives the clearing below and still finds the row, which remains because the
    // processor is reported.
    const QString serial = m_configuredSerial;
    m_configuredSerial = QString();
    m_configuredPresent = false;
    announceRow(serial, {ConfiguredRole});
}

int BrevanProcessorIntegrationModel::rowOfSerial(const QString& serial) const
{
    const auto entry = m_processors.find(serial);
    if (entry != m_processors.end()) {
        int row = int(std::distance(m_processors.begin(), entry));
        // An offline row that sorts earlier pushes this one down by one.
        if (hasOfflineRow() && m_configuredSerial < serial)
            ++row;
        return row;
    }
    if (hasOfflineRow() && serial == m_configuredSerial)
        return int(std::distance(m_processors.begin(), m_processors.lower_bound(serial)));
    return -1;
}

QModelIndex BrevanProcessorIntegrationModel::indexOfSerial(const QString& serial, int column) const
{
    const int row = rowOfSerial(serial);
    return row < 0 ? QModelIndex() : index(row, column);
}
