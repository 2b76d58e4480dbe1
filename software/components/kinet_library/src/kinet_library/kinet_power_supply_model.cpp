#include "kinet_library/kinet_power_supply_model.h"

#include "archive/change_signal.h"
#include "archive/typed_access.h"
#include "output/kinet_usage_lookup.h"
#include "output/kinet_power_supply.h"
#include "naming/object_names.h"
#include "output/universe.h"

namespace {

const NoKinetUsage& defaultKinetUsage()
{
    static const NoKinetUsage usage;
    return usage;
}

// The number under which users see a universe.
uint32_t universeNumber(const Universe& universe)
{
    return universe.displayPort();
}

QString kinetModelName(Archive::ObjectId objectId)
{
    return ObjectNames::kinetPowerSupplyName(objectId);
}

} // namespace

KinetPowerSupplyModel::KinetPowerSupplyModel(const KinetUsageLookup* usage, QObject* parent)
    : ArchiveObjectModel(parent)
    , m_usage(usage ? usage : &defaultKinetUsage())
{
    qRegisterMetaType<bitvector>("bitvector");
}

KinetPowerSupplyModel::~KinetPowerSupplyModel() = default;

int KinetPowerSupplyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

const bitvector* KinetPowerSupplyModel::universeSet(Archive::ObjectId powerSupplyId) const
{
    const auto found = m_universeSets.find(powerSupplyId);
    return found == m_universeSets.end() ? nullptr : &found->second;
}

QVariant KinetPowerSupplyModel::data(const QModelIndex& index, int role) const
{
    const ObjectEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry || index.column() >= 4)
        return {};
    if (role == ObjectIdRole)
        return QVariant::fromValue(uint(entry->id));
    if (role == UniverseSetRole) {
        if (const bitvector* set = universeSet(entry->id))
            return QVariant::fromValue(*set);
        return ArchiveObjectModel::data(index, role);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != NameOrTypeRole)
        return ArchiveObjectModel::data(index, role);
    const auto supply = Archive::ConstObjectPtr<KinetPowerSupply>::castFrom(entry->object);
    if (!supply)
        return {};
    switch (index.column()) {
    case 0:
        return uint(supply->userObjectId().number());
    case 1:
        return supply->typeName();
    case 2:
        return role == NameOrTypeRole && entry->name.isEmpty() ? supply->typeName() : entry->name;
    default:
        if (role == Qt::DisplayRole)
            return KinetPowerSupply::ipAddressText(supply->ipAddress());
        return uint(supply->ipAddress());
    }
}

bool KinetPowerSupplyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    switch (index.column()) {
    case 0:
        return setNumber(index, value.toUInt());
    case 1:
        return setType(index, value.toString());
    case 2:
        return setName(index, value.toString());
    case 3:
        return setIpAddress(index, value.toUInt());
    default:
        return false;
    }
}

QVariant KinetPowerSupplyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Number");
    case 1:
        return tr("Type");
    case 2:
        return tr("Name");
    case 3:
        return tr("IP Address");
    default:
        return {};
    }
}

Qt::ItemFlags KinetPowerSupplyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool KinetPowerSupplyModel::setIpAddress(const QModelIndex&, uint32_t)
{
    return false;
}

bool KinetPowerSupplyModel::setName(const QModelIndex&, const QString&)
{
    return false;
}

bool KinetPowerSupplyModel::setType(const QModelIndex&, const QString&)
{
    return false;
}

bool KinetPowerSupplyModel::setNumber(const QModelIndex&, uint32_t)
{
    return false;
}

QModelIndex KinetPowerSupplyModel::indexOfPowerSupply(Archive::ObjectId objectId) const
{
    const int row = rowOfObject(objectId);
    return row < 0 ? QModelIndex() : index(row, 0);
}

void KinetPowerSupplyModel::reset()
{
    beginResetModel();
    clearEntries();
    m_universeSets.clear();
    auto it = Archive::iterate<KinetPowerSupply>();
    while (it.advance()) {
        const Archive::ObjectId id = it.current().objectId();
        appendEntry({id, kinetModelName(id), it.current()});
        updateUniverseSet(id);
    }
    endResetModel();
}

void KinetPowerSupplyModel::updateUniverseSet(Archive::ObjectId powerSupplyId)
{
    m_universeSets.erase(powerSupplyId);
    const auto supply = Archive::get<KinetPowerSupply>(powerSupplyId);
    if (!supply)
        return;
    for (uint32_t port = 0; port < supply->portCount(); ++port) {
        const int32_t universeId = m_usage->universeOnKinetPort(powerSupplyId, port);
        if (universeId < 0)
            continue;
        const auto universe = Archive::get<Universe>(Archive::ObjectId(universeId));
        if (!universe)
            continue;
        const uint32_t number = universeNumber(*universe);
        bitvector& set = m_universeSets.try_emplace(powerSupplyId, 40).first->second;
        // The set grows with the number rather than being written past its end.
        if (number >= set.size())
            set.resize(size_t(number) + 1);
        set.set(number);
    }
}

void KinetPowerSupplyModel::onKinetPowerSupplyArrayChanged(const Archive::ArrayChangeSignal& change)
{
    for (const Archive::ArrayObjectChange& object : change.changeSet()) {
        if (!object.oldObject.hasObject() && object.newObject.hasObject())
            updateUniverseSet(object.objectId);
        else if (!object.newObject.hasObject())
            m_universeSets.erase(object.objectId);
    }
    applyArrayChange(change, &kinetModelName);
}

void KinetPowerSupplyModel::onUniverseArrayChanged(const Archive::ArrayChangeSignal& change)
{
    for (const Archive::ArrayObjectChange& object : change.changeSet()) {
        const auto before = Archive::ConstObjectPtr<Universe>::castFrom(object.oldObject);
        const auto after = Archive::ConstObjectPtr<Universe>::castFrom(object.newObject);
        if (!before || !after)
            continue;
        if (after->address().kind() != UniverseAddress::Kinet || universeNumber(*before) == universeNumber(*after))
            continue;
        const Archive::ObjectId newSupply = after->address().value();
        if (before->address().kind() == UniverseAddress::Kinet && before->address().value() != newSupply)
            updateUniverseSet(before->address().value());
        updateUniverseSet(newSupply);
        const int row = rowOfObject(newSupply);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1), {});
    }
}
