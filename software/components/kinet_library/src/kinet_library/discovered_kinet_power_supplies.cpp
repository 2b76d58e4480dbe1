/*
 * Searches network adapters for KiNET power supplies on a background thread and shows what answers
 * as a table with four fixed columns and one column per port. The thread does not touch the rows:
 * it posts events, and event() applies them on the model's own thread, so the rows need no lock.
 * Each scan has a generation number that its events carry, and events with another number are
 * dropped. startScan() ends the previous scan before it begins, while cancelScan() asks for an end
 * without waiting.
 */
#include "kinet_library/discovered_kinet_power_supplies.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

#include "kinet_library/kinet_power_supply_library.h"
#include "kinet_library/kinet_roles.h"
#include "output/kinet_usage_lookup.h"
#include "os/thread.h"

namespace {

// The number is registered once, on first use. That may happen on the scan thread, which is fine
// because initialising a local static is thread-safe.
QEvent::Type discoveryEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Must differ from discoveryEventType(), since event() chooses its static_cast by the type alone.
QEvent::Type stepCompleteEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Both events name the scan that posted them, so that a later scan drops whatever an
// ended one left in the queue.
class KinetDiscoveryEvent : public QEvent
{
public:
    KinetDiscoveryEvent(int generation, const KinetDiscoveryReply& reply)
        : QEvent(discoveryEventType()), generation(generation), reply(reply)
    {
    }
    int generation;
    // Held by value: the event is handled later and on another thread, when the reference given to
    // the callback may no longer be valid.
    KinetDiscoveryReply reply;
};

// Marks the end of one adapter's step, and is posted for adapters skipped after a cancel too.
class KinetDiscoveryStepComplete : public QEvent
{
public:
    explicit KinetDiscoveryStepComplete(int generation) : QEvent(stepCompleteEventType()), generation(generation) {}
    int generation;
};

// Stands in when no usage lookup is given. Being static, it outlives the models that point to it.
const NoKinetUsage& noUsage()
{
    static const NoKinetUsage usage;
    return usage;
}

// The top byte is printed first, so 0x01020304 starts with 1 and ends with 4.
QString ipText(uint32_t address)
{
    return QString::asprintf("%d.%d.%d.%d", int(address >> 24), int((address >> 16) & 0xFF), int((address >> 8) & 0xFF),
                             int(address & 0xFF));
}

} // namespace

// What the scan thread works from. All but the cancel flag is set before the thread starts and
// left alone while it runs. The model owns it and must keep it until the thread has been joined.
struct DiscoveredKinetPowerSupplies::ScanState
{
    DiscoveredKinetPowerSupplies* target = nullptr;
    std::vector<int> adapters;
    // Atomic because the model's thread sets it while the scan thread reads it. It is looked at
    // between adapters, not during a search.
    std::atomic<bool> cancel{false};
    int generation = 0;
};

// The library may be null, in which case supplies are listed without type data. A null usage is
// replaced here, so later calls need no check.
DiscoveredKinetPowerSupplies::DiscoveredKinetPowerSupplies(const KinetPowerSupplyLibrary* library,
                                                           const KinetUsageLookup* usage)
    : m_library(library)
    , m_usage(usage ? usage : &noUsage())
{
}

// The thread posts to this object, so it has to end before the object goes.
DiscoveredKinetPowerSupplies::~DiscoveredKinetPowerSupplies()
{
    stopScan();
}

void DiscoveredKinetPowerSupplies::scanThread(void* data)
{
    auto* state = static_cast<ScanState*>(data);
    for (int adapter : state->adapters) {
        // After a cancel the remaining adapters are skipped but still report their step, so
        // progress reaches its total: with three adapters it ends at 300 of 300.
        if (!state->cancel.load()) {
            kinetDiscover(adapter, [state](const KinetDiscoveryReply& reply) {
                // postEvent() may be called from any thread and takes ownership of the event.
                QCoreApplication::postEvent(state->target, new KinetDiscoveryEvent(state->generation, reply));
            });
        }
        QCoreApplication::postEvent(state->target, new KinetDiscoveryStepComplete(state->generation));
    }
}

// Blocks until the scan thread has ended, and does nothing when there is none.
void DiscoveredKinetPowerSupplies::stopScan()
{
    if (!m_thread)
        return;
    // Never a forced end: the search is told to stop and the thread is waited for.
    m_scan->cancel.store(true);
    // The flag takes effect only before the next adapter, so the search in progress has to be
    // aborted as well.
    abortKinetDiscovery();
    m_thread->join();
    m_thread.reset();
    // Freed after the join, because the thread reads it to its end. With m_scan null, event()
    // ignores what is still queued.
    m_scan.reset();
}

void DiscoveredKinetPowerSupplies::startScan(const std::vector<int>& adapterIds)
{
    stopScan();
    // From here on, events of the previous scan that are still in the queue no longer match.
    ++m_generation;
    m_finishedSteps = 0;
    m_scan = std::make_unique<ScanState>();
    m_scan->target = this;
    m_scan->adapters = adapterIds;
    m_scan->generation = m_generation;
    // Clears the abort that stopScan() or cancelScan() requested. It has to come after the old
    // thread is joined and before the new one starts.
    clearKinetDiscoveryAbort();

    beginResetModel();
    // Rows, address map and port columns are emptied together, because the map holds positions in
    // m_rows.
    m_rows.clear();
    m_rowByAddress.clear();
    m_portColumns = 0;
    endResetModel();
    // Each adapter counts for 100 steps of progress.
    emit progress(0, 100 * int(adapterIds.size()));

    m_thread = std::make_unique<Thread>();
    m_thread->start(&DiscoveredKinetPowerSupplies::scanThread, m_scan.get(), "Thread", 3);
}

// Returns at once. The generation stays the same, so replies already queued are still added to the
// table. A new scan waits for the old thread in stopScan().
void DiscoveredKinetPowerSupplies::cancelScan()
{
    if (m_scan)
        m_scan->cancel.store(true);
    abortKinetDiscovery();
}

// Follows the thread, not the queue: replies may still arrive after this has turned false.
bool DiscoveredKinetPowerSupplies::isScanning() const
{
    return m_thread && m_thread->isRunning();
}

// The number of finished steps is also the index of the adapter being searched: with adapters 4
// and 7 and one step done, the result is 7. It is -1 when no scan runs or all steps are done.
// m_scan exists whenever m_thread does, so it needs no check.
int DiscoveredKinetPowerSupplies::currentInterface() const
{
    if (!isScanning() || m_finishedSteps < 0 || size_t(m_finishedSteps) >= m_scan->adapters.size())
        return -1;
    return m_scan->adapters[size_t(m_finishedSteps)];
}

bool DiscoveredKinetPowerSupplies::event(QEvent* event)
{
    if (event->type() == discoveryEventType()) {
        const auto* discovery = static_cast<KinetDiscoveryEvent*>(event);
        if (discovery->generation == m_generation && m_scan) {
            const int total = 100 * int(m_scan->adapters.size());
            if (discovery->reply.kind == KinetDiscoveryReply::Progress)
                emit progress(100 * m_finishedSteps + int(discovery->reply.number), total);
            else
                applyReply(discovery->reply);
        }
        // A stale event counts as handled too, so it does not go on to the base class.
        return true;
    }
    if (event->type() == stepCompleteEventType()) {
        if (static_cast<KinetDiscoveryStepComplete*>(event)->generation == m_generation && m_scan) {
            ++m_finishedSteps;
            emit progress(100 * m_finishedSteps, 100 * int(m_scan->adapters.size()));
        }
        return true;
    }
    return QAbstractTableModel::event(event);
}

// Splits the text a supply reports about itself: "M:A D:B #:12 R:3" gives A, B, 12 and 3. The
// third part stops before " R:", and without an R: part the fourth stays empty. Text of another
// form gives four empty parts.
DiscoveredKinetPowerSupplies::DescriptionParts DiscoveredKinetPowerSupplies::parseDescription(const QString& description)
{
    static const QRegularExpression pattern(
        QStringLiteral("M:(.+)\\sD:(.+)\\s#:((?:.(?!R:))*)(?:\\sR:(.+))?"));
    const QRegularExpressionMatch match = pattern.match(description);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
}

// Returns null for an unknown address and then leaves rowNumber untouched. The pointer goes into
// m_rows, so it must not be kept across an insertion.
DiscoveredKinetPowerSupplies::Row* DiscoveredKinetPowerSupplies::rowOf(uint32_t ipAddress, int* rowNumber)
{
    const auto found = m_rowByAddress.find(ipAddress);
    if (found == m_rowByAddress.end())
        return nullptr;
    if (rowNumber)
        *rowNumber = int(found->second);
    return &m_rows[found->second];
}

// Applies one reply to the table. A supply has to be announced before its ports and devices, since
// replies for an unknown address are dropped. Each case notes the highest port it saw, and the
// columns are widened once at the end, when the row data is already in place.
void DiscoveredKinetPowerSupplies::applyReply(const KinetDiscoveryReply& reply)
{
    int highestPort = 0;
    switch (reply.kind) {
    case KinetDiscoveryReply::PowerSupply: {
        // A supply may answer more than once. The first answer makes the row, and later ones leave
        // it and its counts alone.
        if (rowOf(reply.ipAddress))
            break;
        Row row;
        row.ipAddress = reply.ipAddress;
        row.mac = reply.mac;
        row.identifier = reply.identifier;
        row.protocolVersion = uint8_t(reply.number);
        row.name = QString::fromStdString(reply.name);
        row.description = parseDescription(QString::fromStdString(reply.description));
        row.inUse = m_usage->isKinetPowerSupplyInUse(reply.ipAddress);
        // The type is looked up by the upper 16 bits of the identifier: 0x12345678 gives 0x1234.
        // Without a match the row has no ports yet, so it stays disabled until a port list or a
        // device arrives.
        const QModelIndex type =
            m_library ? m_library->findBySerialPrefix(uint16_t((reply.identifier >> 16) & 0xFFFF)) : QModelIndex();
        if (type.isValid()) {
            row.typeName = type.data(KinetRole::NameRole).toString();
            row.chromasic = type.data(KinetRole::ChromasicRole).toBool();
            const int portCount = int(type.data(KinetRole::PortCountRole).toUInt());
            // An entry in ports means that the port exists, and a count of 0 that no device has
            // been found on it.
            for (int port = 1; port <= portCount; ++port)
                row.ports[port] = 0;
            highestPort = portCount;
        }
        const int rowNumber = int(m_rows.size());
        beginInsertRows(QModelIndex(), rowNumber, rowNumber);
        m_rows.push_back(std::move(row));
        m_rowByAddress[reply.ipAddress] = size_t(rowNumber);
        endInsertRows();
        break;
    }
    case KinetDiscoveryReply::PortList: {
        int rowNumber = 0;
        Row* row = rowOf(reply.ipAddress, &rowNumber);
        if (!row)
            break;
        for (uint8_t port : reply.ports) {
            if (port == 0) // ports count from 1
                continue;
            // This sets the count back to 0, so device counts have to come after the list.
            row->ports[port] = 0;
            highestPort = std::max(highestPort, int(port));
        }
        // Port p is in column p + 3. Columns that do not exist yet are left to the insertion
        // below: with 4 port columns and ports up to 6, columns 4-7 are reported here and 8-9 are
        // inserted there.
        if (m_portColumns > 0 && highestPort > 0)
            emit dataChanged(index(rowNumber, 4), index(rowNumber, std::min(highestPort, m_portColumns) + 3), {});
        break;
    }
    case KinetDiscoveryReply::Device:
    case KinetDiscoveryReply::DeviceCount:
    case KinetDiscoveryReply::DeviceOnPort:
    case KinetDiscoveryReply::DeviceOnPort2: {
        int rowNumber = 0;
        Row* row = rowOf(reply.ipAddress, &rowNumber);
        if (!row)
            break;
        // These two kinds carry the port in the low 16 bits of the number, the others in the whole
        // number.
        const bool lowHalf = reply.kind == KinetDiscoveryReply::DeviceOnPort || reply.kind == KinetDiscoveryReply::DeviceOnPort2;
        const int port = int(lowHalf ? (reply.number & 0xFFFF) : reply.number);
        // Port numbers count from 1; the number field is outside input.
        if (port < 1 || port > 0xFFFF)
            break;
        // DeviceCount adds the number of devices it reports, the other kinds add one device each.
        // A port not listed before is created here, starting from 0.
        row->ports[port] += reply.kind == KinetDiscoveryReply::DeviceCount ? reply.count : 1;
        highestPort = port;
        if (port <= m_portColumns)
            emit dataChanged(index(rowNumber, port + 3), index(rowNumber, port + 3), {});
        break;
    }
    default:
        break;
    }
    if (highestPort > m_portColumns) {
        beginInsertColumns(QModelIndex(), m_portColumns + 4, highestPort + 3);
        // Changed between the begin and end calls, because columnCount() is computed from it.
        m_portColumns = highestPort;
        endInsertColumns();
    }
}

int DiscoveredKinetPowerSupplies::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DiscoveredKinetPowerSupplies::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4 + m_portColumns;
}

QVariant DiscoveredKinetPowerSupplies::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= columnCount())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    const int column = index.column();
    // The library's name for the type wins over the one in the supply's own description.
    const QString shownType = row.typeName.isEmpty() ? row.description.d : row.typeName;
    // For the four fixed columns this is end(), the same as for a port the supply does not have.
    const auto port = column >= 4 ? row.ports.find(column - 3) : row.ports.end();

    switch (role) {
    case Qt::ForegroundRole:
        // The same condition as in flags(), so a row that cannot be selected also looks disabled.
        return QGuiApplication::palette().color(row.inUse || row.ports.empty() ? QPalette::Disabled : QPalette::Active,
                                                QPalette::Text);
    case KinetRole::NameRole:
        return shownType;
    case KinetRole::PortCountRole:
        if (row.ports.empty())
            return 0;
        // The highest port number and not the number of entries: ports 1, 2 and 5 give 5.
        return uint(row.ports.rbegin()->first);
    case KinetRole::ProtocolVersionRole:
        return int(row.protocolVersion);
    case KinetRole::ChromasicRole:
        return row.chromasic;
    case KinetRole::IpAddressRole:
        return uint(row.ipAddress);
    case Qt::BackgroundRole:
        // Greys out ports this supply lacks, which sets them apart from ports with no devices.
        if (column >= 4 && port == row.ports.end())
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base);
        return {};
    case Qt::DisplayRole:
    case KinetRole::SortRole:
        break;
    default:
        return {};
    }

    const bool sorting = role == KinetRole::SortRole;
    switch (column) {
    case 0:
        return shownType;
    case 1:
        return row.name;
    case 2:
        // Sorted as a number, because as text a first part of 10 would come before 9.
        return sorting ? QVariant(uint(row.ipAddress)) : QVariant(ipText(row.ipAddress));
    case 3: {
        if (sorting) {
            // The six bytes are joined with the first as the highest, so the sort order agrees
            // with the text shown.
            qulonglong mac = 0;
            for (uint8_t byte : row.mac)
                mac = (mac << 8) | byte;
            return mac;
        }
        return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", row.mac[0], row.mac[1], row.mac[2], row.mac[3],
                                 row.mac[4], row.mac[5]);
    }
    default:
        return port == row.ports.end() ? QVariant() : QVariant(port->second);
    }
}

QVariant DiscoveredKinetPowerSupplies::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    switch (section) {
    case 0:
        return tr("Type");
    case 1:
        return tr("Name");
    case 2:
        return tr("IP Address");
    case 3:
        return tr("MAC Address");
    default:
        // Section 4 is port 1.
        return tr("Port %1").arg(section - 3);
    }
}

Qt::ItemFlags DiscoveredKinetPowerSupplies::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return Qt::NoItemFlags;
    const Row& row = m_rows[size_t(index.row())];
    // A supply in use, or one whose ports are unknown, can be neither selected nor enabled.
    if (row.inUse || row.ports.empty())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void DiscoveredKinetPowerSupplies::emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // The empty role list tells views that any role may have changed.
    emit dataChanged(topLeft, bottomRight, {});
}

// Sets the in-use mark of all rows and reports just those whose mark changed. The callback is a
// plain function pointer, so it cannot capture anything and gets the model as an argument.
void DiscoveredKinetPowerSupplies::setInUse(bool (*mark)(const DiscoveredKinetPowerSupplies&, const Row&))
{
    boost::dynamic_bitset<> changed(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const bool inUse = mark(*this, m_rows[i]);
        if (inUse != m_rows[i].inUse) {
            m_rows[i].inUse = inUse;
            changed.set(i);
        }
    }
    emitBatchedDataChanged(this, changed, -1, -1);
}

// Frees all rows without asking m_usage. The marks stay clear until refreshInUse() is called.
void DiscoveredKinetPowerSupplies::clearInUse()
{
    setInUse([](const DiscoveredKinetPowerSupplies&, const Row&) { return false; });
}

// Asks m_usage again for each row. Otherwise it is asked once, when the row is added, so this has
// to be called after the usage changes.
void DiscoveredKinetPowerSupplies::refreshInUse()
{
    setInUse([](const DiscoveredKinetPowerSupplies& model, const Row& row) {
        return model.m_usage->isKinetPowerSupplyInUse(row.ipAddress);
    });
}
