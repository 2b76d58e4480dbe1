/*
 * Holds the rows of an RDM device table and passes the user's edits on to the devices. Device
 * data, link data and the chosen type sit in three vectors that share a row index, so they must
 * grow, shrink and clear together. Adding a device fills its row, checks its type and footprint
 * and marks its DMX channels in masks shared by the rows, from which address clashes are read.
 * Personality and start address edits only send a request; the row changes when the comms
 * interface signals the new value. A type choice is stored at once, locally and in a map shared
 * between models.
 */
#include "models/rdm_device_model.h"

#include <mutex>

#include <QtGui/QColor>
#include <QtGui/QTextDocument>

#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "comms/node_watcher.h"
#include "comms/rdm_universe_comms_interface.h"
#include "fixture_library/fixture_library.h"
#include "models/fixture_library_items.h"
#include "naming/object_names.h"
#include "output/fixture.h"
#include "output/fixture_model.h"

namespace rdm_device_model_detail {

constexpr uint16_t LAST_CHANNEL = 512;
constexpr uint LAST_CHANNEL_ADDRESS = 512;

// Tool tips are shown as rich text when they look like it; names from the project or the
// devices must then still read as they stand.
QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace rdm_device_model_detail

RdmDeviceModel::RdmDeviceModel(const Rdm::UniverseKey& universe, FixtureLibrary* library,
                               NodeController* nodeController, QObject* parent)
    : RdmDeviceModel(universe, library, std::make_shared<RdmUniverseCommsInterface>(nodeController), parent)
{
}

RdmDeviceModel::RdmDeviceModel(const Rdm::UniverseKey& universe, FixtureLibrary* library,
                               std::shared_ptr<RdmUniverseCommsInterface> comms, QObject* parent)
    : QAbstractTableModel(parent), m_library(library), m_comms(std::move(comms))
{
    registerMetaTypes();
    m_comms->setUniverseKey(universe);
    connectComms();
}

// The comms interface is shared and may outlive the model, so a device still identifying has to be
// switched off here; after this nothing would remember which one it was.
RdmDeviceModel::~RdmDeviceModel()
{
    stopIdentifying();
}

// Returns a modifiable reference to one map that lives until the program ends, which is how a
// choice made in one model reaches devices added to another.
RdmDeviceModel::TypeChoices& RdmDeviceModel::typeChoices()
{
    static TypeChoices choices;
    return choices;
}

void RdmDeviceModel::registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Rdm::DeviceId>("Rdm::DeviceId");
        qRegisterMetaType<RdmKey>("RdmKey");
        qRegisterMetaType<RdmPersonality>("RdmPersonality");
    });
    registerFixtureLibraryMetaTypes();
}

// Turns the interface's signals into row updates. Each connection has this model as its context
// object, so Qt cuts it when the model is destroyed, even if the interface lives on.
void RdmDeviceModel::connectComms()
{
    RdmUniverseCommsInterface* comms = m_comms.get();
    QObject::connect(comms, &RdmUniverseCommsInterface::deviceStartAddressChanged, this,
                     [this](Rdm::DeviceId uid, uint address) {
                         const int row = rowOf(uid);
                         // The signal may concern a device that has no row here, for instance
                         // after clear(), so an unknown UID is ignored.
                         if (row < 0)
                             return;
                         m_devices[size_t(row)].dmxStartAddress = uint16_t(address);
                         rebuildMasks();
                         // Moving one device can create or end a clash on other rows, so the
                         // colour of the whole column is announced, and only after the masks are
                         // rebuilt, because views may read the new colours at once. The device's
                         // own cell then follows with no role list, which covers its text as well.
                         announceColumn(StartAddressColumn, {Qt::ForegroundRole});
                         const QModelIndex cell = index(row, StartAddressColumn);
                         emit dataChanged(cell, cell);
                     });
    QObject::connect(comms, &RdmUniverseCommsInterface::devicePersonalityChanged, this,
                     [this](Rdm::DeviceId uid, uint personality) {
                         const int row = rowOf(uid);
                         if (row < 0)
                             return;
                         m_devices[size_t(row)].currentPersonality = uint8_t(personality);
                         const QModelIndex cell = index(row, PersonalityColumn);
                         emit dataChanged(cell, cell);
                     });
    // Descriptions are looked up by device variant and not stored in the rows, so several rows may
    // show the same one. The whole column is therefore announced instead of a single cell.
    QObject::connect(comms, &RdmUniverseCommsInterface::devicePersonalityDescriptionChanged, this,
                     [this] { announceColumn(PersonalityColumn, {Qt::DisplayRole}); });
    QObject::connect(comms, &RdmUniverseCommsInterface::deviceModelDescriptionChanged, this,
                     [this] { announceColumn(ModelColumn, {Qt::DisplayRole}); });
}

int RdmDeviceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_devices.size());
}

int RdmDeviceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant RdmDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The texts stand in the order of the Column enum; a new column needs its title at the same
    // position. QT_TR_NOOP only marks them for translation, and tr() translates them on each
    // request.
    static const char* const HEADERS[COLUMN_COUNT] = {
        QT_TR_NOOP("Identify"), QT_TR_NOOP("Device"),        QT_TR_NOOP("Fixture"),   QT_TR_NOOP("Manufacturer"),
        QT_TR_NOOP("Model"),    QT_TR_NOOP("Personality"),   QT_TR_NOOP("Type"),      QT_TR_NOOP("Footprint"),
        QT_TR_NOOP("Start Address"), QT_TR_NOOP("Flags")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
        return {};
    return tr(HEADERS[section]);
}

Qt::ItemFlags RdmDeviceModel::flags(const QModelIndex& index) const
{
    // Item views and the model checks expect no flags for the invalid index.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    if (index.column() == IdentifyColumn)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isEditable(size_t(index.row()), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Decides which cells open an editor. A personality needs at least two to choose from. A type can
// be chosen only while the row has no linked fixture and the library did not recognise the device.
// The row must be valid, as it is used unchecked.
bool RdmDeviceModel::isEditable(size_t row, int column) const
{
    switch (column) {
    case PersonalityColumn:
        return m_devices[row].personalityCount >= 2;
    case TypeColumn:
        return m_links[row].fixtureId == -1 && !m_types[row].recognised;
    case StartAddressColumn:
        return true;
    default:
        return false;
    }
}

QVariant RdmDeviceModel::data(const QModelIndex& index, int role) const
{
    using namespace rdm_device_model_detail;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto row = size_t(index.row());
    const int column = index.column();
    const Rdm::DeviceInfo& device = m_devices[row];
    switch (role) {
    case Qt::DisplayRole:
        return displayData(row, column);
    case Qt::EditRole:
        return editData(row, column);
    case Qt::ToolTipRole:
        if (column == TypeColumn && m_links[row].validation != 0)
            return plainToolTip(validationText(row));
        if (column == StartAddressColumn && clashes(row))
            return tr("The device's address clashes with another discovered device.");
        return {};
    case Qt::ForegroundRole:
        // Uses the same conditions as the tool tips above, so a red cell has a text that explains
        // it. Keep the two in step.
        if ((column == TypeColumn && m_links[row].validation != 0) || (column == StartAddressColumn && clashes(row)))
            return QColor(Qt::red);
        return {};
    case DeviceIdRole:
        return QVariant::fromValue(device.id);
    case LinkedFixtureRole:
        return int(m_links[row].fixtureId);
    case SortRole:
        switch (column) {
        case DeviceColumn:
            // Packs the device id above the sub-device number, so sub-devices sort directly after
            // their root device: device 1 with sub-device 2 gives 65536 + 2 = 65538. The
            // manufacturer takes no part in this order.
            return qulonglong(uint64_t(device.id.deviceId) << 16 | device.id.subDevice);
        case PersonalityColumn:
            return uint(device.currentPersonality);
        case FootprintColumn:
            return uint(device.dmxFootprint);
        case StartAddressColumn:
            return uint(device.dmxStartAddress);
        case FlagsColumn:
            return uint(device.deviceFlags);
        default:
            return displayData(row, column);
        }
    case RdmKeyRole:
        return QVariant::fromValue(rdmKeyOf(row));
    case FixtureModelKeyRole:
        return QVariant::fromValue(m_types[row].key);
    default:
        return {};
    }
}

// Builds the visible text. Descriptions come from the comms interface at each call and can appear
// later, while the link texts were prepared when the row was added. The model column shows the
// hexadecimal model id until a description is there.
QVariant RdmDeviceModel::displayData(size_t row, int column) const
{
    using namespace rdm_device_model_detail;
    const Rdm::DeviceInfo& device = m_devices[row];
    const RowLink& link = m_links[row];
    switch (column) {
    case IdentifyColumn:
        return m_identifying && m_identifyingDevice == device.id ? tr("Yes") : QString();
    case DeviceColumn: {
        QString text = QString::asprintf("%08x", unsigned(device.id.deviceId));
        if (device.id.subDevice != 0)
            text += QLatin1Char(':') + QString::number(device.id.subDevice);
        return text;
    }
    case FixtureColumn:
        return link.fixtureName;
    case ManufacturerColumn:
        return link.manufacturerText;
    case ModelColumn: {
        const QString description = m_comms->modelDescription(Rdm::DeviceVariant(device));
        return description.isEmpty() ? link.modelIdText : description;
    }
    case PersonalityColumn:
        return m_comms->personalityDescription(Rdm::DeviceVariant(device), device.currentPersonality);
    case TypeColumn:
        if (link.fixtureId != -1)
            return link.linkedTypeName;
        return m_types[row].name.isEmpty() ? tr("Unknown") : m_types[row].name;
    case FootprintColumn:
        return device.dmxFootprint <= LAST_CHANNEL ? QVariant(uint(device.dmxFootprint)) : QVariant();
    case StartAddressColumn:
        // A start address above 512 is no DMX address and appears as a dash, while EditRole and
        // SortRole still give the raw number.
        return device.dmxStartAddress <= LAST_CHANNEL ? QVariant(uint(device.dmxStartAddress))
                                                      : QVariant(QStringLiteral("-"));
    case FlagsColumn:
        return link.flagsText;
    default:
        return {};
    }
}

QVariant RdmDeviceModel::editData(size_t row, int column) const
{
    const Rdm::DeviceInfo& device = m_devices[row];
    switch (column) {
    case IdentifyColumn:
        return m_identifying && m_identifyingDevice == device.id;
    case PersonalityColumn: {
        RdmPersonality personality;
        personality.current = device.currentPersonality;
        personality.count = device.personalityCount;
        // Personalities count from 1 but the list from 0, so personality 3 has its description at
        // index 2. The counter is wider than the 8-bit count; with the same width, a count of 255
        // would never end the loop.
        for (uint i = 1; i <= device.personalityCount; ++i)
            personality.descriptions.append(m_comms->personalityDescription(Rdm::DeviceVariant(device), i));
        return QVariant::fromValue(personality);
    }
    case TypeColumn:
        return QVariant::fromValue(m_types[row].key);
    case FootprintColumn:
        return uint(device.dmxFootprint);
    case StartAddressColumn:
        return uint(device.dmxStartAddress);
    default:
        return {};
    }
}

// Applies an edit and returns false when the value has the wrong type, is out of range or changes
// nothing. For personality and start address the result is what the comms interface returns, and
// the row keeps its old value until the matching change signal arrives.
bool RdmDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    using namespace rdm_device_model_detail;
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const auto row = size_t(index.row());
    Rdm::DeviceInfo& device = m_devices[row];
    switch (index.column()) {
    case IdentifyColumn: {
        if (!value.canConvert<bool>())
            return false;
        if (value.toBool()) {
            if (m_identifying && m_identifyingDevice == device.id)
                return false;
            // Only one device may identify at a time, so the previous one is switched off before
            // the new one is remembered; its id would be lost otherwise.
            if (m_identifying)
                m_comms->identify(m_identifyingDevice, false);
            m_identifying = true;
            m_identifyingDevice = device.id;
            m_comms->identify(device.id, true);
        } else {
            if (!m_identifying)
                return false;
            // Switching off goes to the remembered device, whichever row the index names.
            m_comms->identify(m_identifyingDevice, false);
            m_identifying = false;
        }
        announceColumn(IdentifyColumn);
        return true;
    }
    case PersonalityColumn: {
        if (!value.canConvert<RdmPersonality>())
            return false;
        const RdmPersonality personality = value.value<RdmPersonality>();
        if (personality.current == device.currentPersonality)
            return false;
        return m_comms->setPersonality(device.id, personality.current);
    }
    case TypeColumn: {
        if (!value.canConvert<FixtureModelKey>())
            return false;
        const auto key = value.value<FixtureModelKey>();
        if (key == m_types[row].key)
            return false;
        m_types[row].key = key;
        resolveType(m_types[row]);
        validate(row);
        // Remembered under manufacturer, model and current personality, so addDevice gives the
        // same type to a matching device it adds later. The same model in another personality has
        // its own entry.
        typeChoices()[rdmKeyOf(row)] = key;
        emit dataChanged(index, index);
        return true;
    }
    case StartAddressColumn: {
        bool ok = false;
        const uint address = value.toUInt(&ok);
        // DMX start addresses run from 1 to 512; anything else would wrap on the wire.
        if (!ok || address < 1 || address > LAST_CHANNEL_ADDRESS || address == device.dmxStartAddress)
            return false;
        // The user's address counts from 1, the call takes it counted from 0: address 1 is passed
        // as 0 and 512 as 511.
        return m_comms->setDeviceStartAddress(device.id, address - 1);
    }
    default:
        return false;
    }
}

// Appends a row for the device and fills it completely between beginInsertRows and endInsertRows,
// so views don't read a half-built row. The link and the type must both be set before validate
// compares them.
void RdmDeviceModel::addDevice(const Rdm::DeviceInfo& device)
{
    // A device the controller reports again (a repeated answer in one run) keeps one row,
    // with what it said last.
    if (const int previous = rowOf(device.id); previous >= 0) {
        beginRemoveRows({}, previous, previous);
        m_devices.erase(m_devices.begin() + previous);
        m_links.erase(m_links.begin() + previous);
        m_types.erase(m_types.begin() + previous);
        endRemoveRows();
        // The removed row's channels are still marked, so the masks are built anew from the
        // remaining rows. Otherwise the device's old range would count against its new one.
        rebuildMasks();
    }
    const int newRow = rowCount();
    beginInsertRows({}, newRow, newRow);
    m_devices.push_back(device);
    m_links.emplace_back();
    m_types.emplace_back();
    const auto row = size_t(newRow);
    RowLink& link = m_links[row];

    const int32_t fixtureId = UsageTracker::fixtureOfRdmUid(device.id.toUint64());
    QStringList flags;
    if (device.deviceFlags & Rdm::DeviceInfo::FLAG_PROXY)
        flags.append(tr("Proxy"));
    if (device.deviceFlags & Rdm::DeviceInfo::FLAG_HAS_SUB_DEVICES)
        flags.append(tr("Sub devices"));
    if (device.deviceFlags & Rdm::DeviceInfo::FLAG_PROXIED)
        flags.append(tr("Proxied"));
    link.flagsText = flags.join(QStringLiteral(", "));
    link.modelIdText = QString::asprintf("0x%04x", unsigned(device.deviceModelId));
    const RdmKey rdmKey = rdmKeyOf(row);
    link.manufacturerText = m_library->manufacturerNameForRdmKey(rdmKey);
    if (link.manufacturerText.isEmpty())
        link.manufacturerText = tr("Unknown (id: 0x%1)").arg(QString::asprintf("%04x", unsigned(device.id.manufacturer)));
    // Any negative answer becomes -1, because other methods compare the fixture id with exactly -1
    // to see whether a row is linked.
    setLinkedFixture(row, fixtureId < 0 ? -1 : fixtureId);

    ChosenType& type = m_types[row];
    const auto chosen = typeChoices().find(rdmKey);
    if (chosen != typeChoices().end()) {
        type.key = chosen->second;
        // A remembered choice takes precedence over the library and counts as not recognised,
        // which keeps the type cell of an unlinked row editable so that the user can choose again.
        type.recognised = false;
    } else {
        type.key = m_library->modelInfoForRdmKey(rdmKey).key;
        type.recognised = type.key.isValid();
    }
    resolveType(type);
    validate(row);
    markRange(row);
    endInsertRows();
}

void RdmDeviceModel::clear()
{
    // Done before the reset starts, while the rows still exist, because it emits dataChanged for
    // the identify column.
    stopIdentifying();
    beginResetModel();
    m_devices.clear();
    m_links.clear();
    m_types.clear();
    m_masks.clear();
    endResetModel();
}

void RdmDeviceModel::dropMismatchedLinks()
{
    for (size_t row = 0; row < m_devices.size(); ++row) {
        if (m_links[row].fixtureId == -1 || (m_links[row].validation & (TypeMismatch | FootprintMismatch)) == 0)
            continue;
        // Without the link, validate compares the device with its chosen type instead, so the
        // flags may change from a type mismatch to an unknown type. Name, type, colour and
        // editability can all differ afterwards, hence the signal for the entire row.
        setLinkedFixture(row, -1);
        validate(row);
        emit dataChanged(index(int(row), 0), index(int(row), COLUMN_COUNT - 1));
    }
}

void RdmDeviceModel::setNode(const NodeKey& key)
{
    m_comms->setNodeKey(key);
}

QModelIndex RdmDeviceModel::indexOfDevice(const Rdm::DeviceId& id, int column) const
{
    const int row = rowOf(id);
    return row < 0 ? QModelIndex() : index(row, column);
}

int RdmDeviceModel::rowOf(const Rdm::DeviceId& id) const
{
    for (size_t row = 0; row < m_devices.size(); ++row) {
        if (m_devices[row].id == id)
            return int(row);
    }
    return -1;
}

RdmKey RdmDeviceModel::rdmKeyOf(size_t row) const
{
    const Rdm::DeviceInfo& device = m_devices[row];
    return RdmKey(device.id.manufacturer, device.deviceModelId, device.currentPersonality);
}

// Clears the old link data first, so a fixture or type that can't be found leaves an invalid key
// and footprint 0 instead of values from the previous link. A negative id just unlinks. Callers
// must run validate afterwards, since the flags are not updated here.
void RdmDeviceModel::setLinkedFixture(size_t row, int32_t fixtureId)
{
    RowLink& link = m_links[row];
    link.fixtureId = fixtureId;
    link.linkedKey = FixtureModelKey();
    link.linkedTypeName.clear();
    link.linkedFootprint = 0;
    link.fixtureName.clear();
    if (fixtureId < 0)
        return;
    if (const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId))) {
        if (const auto type = Archive::get<FixtureModel>(fixture->fixtureType)) {
            link.linkedKey = type->spec.key;
            link.linkedTypeName = type->spec.name;
            // A negative count is raised to 0 before the cast; -1 would otherwise become
            // 4294967295 channels.
            link.linkedFootprint = uint32_t(std::max(0, type->channelCount(-1, true)));
        }
    }
    link.fixtureName = ObjectNames::fixtureName(Archive::ObjectId(fixtureId), true);
}

// Derives name, patch group and footprint from the key alone. A key the library doesn't know
// leaves an empty name, shown as "Unknown", and footprint 0. The patch group is taken from the
// model only when it has exactly one; otherwise the preset 256 is passed on to channelCount.
void RdmDeviceModel::resolveType(ChosenType& type) const
{
    type.name.clear();
    type.patchGroup = 256;
    type.footprint = 0;
    const FixtureModel* model = m_library->findFixtureModel(type.key);
    if (!model)
        return;
    type.name = model->spec.name;
    const auto& groups = model->patchGroupTotals();
    if (groups.size() == 1)
        type.patchGroup = groups.front().first;
    type.footprint = uint32_t(std::max(0, model->channelCount(type.patchGroup, true)));
}

// Compares the device with its linked fixture's type if that was found, otherwise with the chosen
// type. A device of 14 channels linked to a 16-channel fixture of the same type gets
// FootprintMismatch, 4. An unlinked one of unknown type gets 1 + 4 = 5, or just 1 if its own
// footprint is 0.
void RdmDeviceModel::validate(size_t row)
{
    RowLink& link = m_links[row];
    const ChosenType& type = m_types[row];
    const uint32_t footprint = m_devices[row].dmxFootprint;
    link.validation = 0;
    bool footprintMatches = false;
    if (link.fixtureId != -1 && link.linkedKey.isValid()) {
        if (type.key.isValid() && type.key != link.linkedKey)
            link.validation |= TypeMismatch;
        footprintMatches = link.linkedFootprint == footprint;
    } else {
        if (!type.key.isValid())
            link.validation |= UnknownType;
        footprintMatches = type.footprint == footprint;
    }
    if (!footprintMatches)
        link.validation |= FootprintMismatch;
}

// Several flags can be set, but one text is shown, the most basic problem first: flags 5 report
// the unknown type and not the footprint.
QString RdmDeviceModel::validationText(size_t row) const
{
    const RowLink& link = m_links[row];
    if (link.validation & UnknownType)
        return tr("The device's type is unknown.");
    if (link.validation & TypeMismatch)
        return tr("The device's type doesn't match %1.").arg(link.fixtureName);
    if (link.validation & FootprintMismatch)
        return tr("The device's footprint doesn't match the footprint of %1.")
            .arg(link.fixtureId != -1 ? link.fixtureName : m_types[row].name);
    return {};
}

void RdmDeviceModel::markRange(size_t row)
{
    const Rdm::DeviceInfo& device = m_devices[row];
    // Address 0 has no channel, and subtracting 1 from it would wrap to a huge unsigned number.
    // Address 10 with footprint 4 marks channels 9 to 12, counted from 0.
    if (device.dmxStartAddress == 0)
        return;
    m_masks.markRange(device.dmxStartAddress - 1u, device.dmxFootprint);
}

void RdmDeviceModel::rebuildMasks()
{
    m_masks.clear();
    for (size_t row = 0; row < m_devices.size(); ++row)
        markRange(row);
}

bool RdmDeviceModel::clashes(size_t row) const
{
    const Rdm::DeviceInfo& device = m_devices[row];
    if (device.dmxStartAddress == 0)
        return false;
    const uint64_t first = device.dmxStartAddress - 1u;
    // Stops at the end of the universe even when the device's range runs past it, because the
    // masks hold no channels beyond that.
    for (uint64_t channel = first; channel < first + device.dmxFootprint && channel < UniverseChannelMasks::CHANNELS;
         ++channel) {
        if (m_masks.isOverlapping(channel))
            return true;
    }
    return false;
}

void RdmDeviceModel::stopIdentifying()
{
    if (!m_identifying)
        return;
    m_comms->identify(m_identifyingDevice, false);
    // Cleared before the announcement, since views that read the cell in response take their text
    // from this flag.
    m_identifying = false;
    announceColumn(IdentifyColumn);
}

void RdmDeviceModel::announceColumn(int column, const QList<int>& roles)
{
    // With no rows, the last row would be -1 and the signal would carry invalid indexes.
    if (m_devices.empty())
        return;
    emit dataChanged(index(0, column), index(rowCount() - 1, column), roles);
}
