/*
 * Holds the choices made between a search of the bus and the patch that results from it. The
 * device interface supplies the ballast model; a change in that model clears the chosen types and
 * the highlighting, so types are chosen after the bus has settled. The page selection arrives as
 * deltas in a 64-bit address set, and a type is then assigned either to that selection, through
 * the check boxes of the type tree, or to every address without a clash at once. Two proxy models
 * keep no assignments themselves: they ask the engine and repaint on its signals. commit() joins
 * the chosen types with the ballasts that are present and pushes one command that adds the
 * fixtures and removes old patch points.
 */
#include "dali_discovery_helper_engine.h"

#include <functional>

#include <QtGui/QAction>

#include "archive/typed_access.h"
#include "comms/channel_highlighter.h"
#include "commands/commit_discovered_fixtures_command.h"
#include "fixture_library/fixture_library.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/fixture_library_items.h"
#include "models/fixture_library_tree_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_cache.h"
#include "ru_dev/models/dali_ballast_model.h"
#include "appengine/style/zelvo_app_theme.h"

namespace {

constexpr int KEY_ROLE = Qt::UserRole + 2;

// Ballast types patch in group 1; a type whose only patch group is another one patches
// there, since a fixture placed in a group its type lacks would take no channels.
int32_t ballastPatchGroup(const FixtureLibrary& library, const FixtureModelKey& key)
{
    constexpr int32_t BALLAST_GROUP = 1;
    const FixtureModel* model = library.findFixtureModel(key);
    if (!model)
        return BALLAST_GROUP;
    const FixtureModel::PatchGroupTotals& totals = model->patchGroupTotals();
    // The whole list is searched before the fallback, so the order of the groups does not matter:
    // groups {3, 1} give 1, while {3} alone gives 3.
    for (const auto& [group, channels] : totals) {
        if (group == BALLAST_GROUP)
            return BALLAST_GROUP;
    }
    return totals.size() == 1 ? totals.front().first : BALLAST_GROUP;
}

// Bit n of the set stands for short address n, so 0b101 holds addresses 0 and 2. The range is
// tested first because shifting a 64-bit value by a negative count or by 64 and more is undefined.
bool hasBit(DaliAddressSet set, int address)
{
    return address >= 0 && address < 64 && (set >> address & 1u) != 0;
}

} // namespace

// --- AssignedDaliBallastTypeModel ------------------------------------------------------

AssignedDaliBallastTypeModel::AssignedDaliBallastTypeModel(DaliDiscoveryHelperEngine& engine, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_engine(engine)
{
    connect(&engine, &DaliDiscoveryHelperEngine::selectionChanged, this,
            &AssignedDaliBallastTypeModel::onSelectionChanged);
}

// A row that carries no type, such as a folder, gives an unset key, and the methods here and
// hasAvailableTypes() use that as their test for "nothing to assign".
FixtureModelKey AssignedDaliBallastTypeModel::keyOf(const QModelIndex& index)
{
    const QVariant value = index.data(KEY_ROLE);
    return value.canConvert<FixtureModelKey>() ? value.value<FixtureModelKey>() : FixtureModelKey();
}

Qt::ItemFlags AssignedDaliBallastTypeModel::flags(const QModelIndex& index) const
{
    // The flag is set or cleared here whatever the source model says, so a check box appears on
    // exactly the rows that have a key.
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (keyOf(index).isSet())
        return flags | Qt::ItemIsUserCheckable;
    return flags & ~Qt::ItemIsUserCheckable;
}

QVariant AssignedDaliBallastTypeModel::data(const QModelIndex& index, int role) const
{
    // The check state is worked out from the engine at each call and stored nowhere, so views show
    // a new state only after a dataChanged for this role.
    if (role == Qt::CheckStateRole) {
        const FixtureModelKey key = keyOf(index);
        return int(key.isSet() ? m_engine.checkStateForType(key) : Qt::Unchecked);
    }
    return QIdentityProxyModel::data(index, role);
}

bool AssignedDaliBallastTypeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const FixtureModelKey key = keyOf(index);
    if (role != Qt::CheckStateRole || !key.isSet())
        return QIdentityProxyModel::setData(index, value, role);
    // A click always assigns: unchecking a type the selection has would leave it with none.
    m_engine.assignTypeToSelection(key);
    // Assigning one type can uncheck another, so the other rows are announced too and not just the
    // clicked one. The top level is done here and the level below it by onSelectionChanged(); with
    // no rows there would be no valid index to send.
    if (rowCount() > 0)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0), {Qt::CheckStateRole});
    onSelectionChanged();
    return true;
}

// Refreshes the children of the top-level rows. dataChanged takes a range under a single parent,
// hence one signal for each parent that has children.
void AssignedDaliBallastTypeModel::onSelectionChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex parent = index(row, 0);
        const int children = rowCount(parent);
        if (children > 0)
            emit dataChanged(index(0, 0, parent), index(children - 1, 0, parent), {Qt::CheckStateRole});
    }
}

// --- DaliBallastTypeMappingModel -------------------------------------------------------

DaliBallastTypeMappingModel::DaliBallastTypeMappingModel(DaliDiscoveryHelperEngine& engine, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_engine(engine)
{
    // The signal does not say which addresses changed, so all rows are announced; the type name is
    // part of the display text.
    connect(&engine, &DaliDiscoveryHelperEngine::assignedTypesChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    reloadIcons();
}

Qt::ItemFlags DaliBallastTypeMappingModel::flags(const QModelIndex& index) const
{
    // A disabled item can be neither selected nor clicked in Qt's views, which keeps clash
    // addresses out of the selection handed to the engine.
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (index.data(DaliBallastModel::ClashRole).toBool())
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

QVariant DaliBallastTypeMappingModel::data(const QModelIndex& index, int role) const
{
    const bool clash = QIdentityProxyModel::data(index, DaliBallastModel::ClashRole).toBool();
    if (role == Qt::DisplayRole) {
        // Addresses count from 0 inside and from 1 on screen: address 4 without a type reads "5:
        // Unassigned". The name is filled in last, so a percent sign in it is not taken for a
        // placeholder.
        const int address = QIdentityProxyModel::data(index, DaliBallastModel::AddressRole).toInt();
        return QStringLiteral("%1: %2")
            .arg(address + 1)
            .arg(clash ? tr("Clash") : m_engine.assignedTypeName(address));
    }
    if (role == Qt::DecorationRole)
        return clash ? m_clash : m_fixtures;
    return QIdentityProxyModel::data(index, role);
}

void DaliBallastTypeMappingModel::reloadIcons()
{
    m_fixtures = ZelvoAppTheme::icon(QStringLiteral("fixtures"));
    m_clash = ZelvoAppTheme::icon(QStringLiteral("fixture_clash"));
}

// --- DaliDiscoveryHelperEngine ---------------------------------------------------------

DaliDiscoveryHelperEngine::DaliDiscoveryHelperEngine(const EditingContext& editing, FixtureLibrary* fixtureLibrary,
                                                     Archive::ObjectId universeId,
                                                     AbstractDaliDiscoveryDeviceInterface* deviceInterface,
                                                     QObject* parent)
    : QObject(parent)
    , m_editing(editing)
    , m_fixtureLibrary(fixtureLibrary)
    , m_universe(universeId)
    , m_device(deviceInterface)
    , m_discover(new QAction(this))
    , m_address(new QAction(this))
    , m_readdressAll(new QAction(this))
    , m_highlightAll(new QAction(this))
{
    // From here on the engine owns the device interface, which QObject deletes with its other
    // children after the engine's destructor body has run.
    m_device->setParent(this);
    // Stays hidden until onBallastsChanged() finds a free address.
    m_address->setVisible(false);
    m_highlightAll->setCheckable(true);
    retranslate();

    auto* tree = dynamic_cast<FixtureLibraryTreeModel*>(fixtureLibrary->libraryModel());
    // The models are stacked: library tree, then the DALI types, then the check states on top. The
    // engine is the parent of each proxy.
    m_library = new ZelvoFixtureLibraryProxyModel(tree, {DALI_MODEL_CLASS}, this);
    m_assignedTypes = new AssignedDaliBallastTypeModel(*this, this);
    m_assignedTypes->setSourceModel(m_library);
    m_typeMapping = new DaliBallastTypeMappingModel(*this, this);
    m_typeMapping->setSourceModel(ballasts());
    findSingleAvailableType();

    connect(m_device, &AbstractDaliDiscoveryDeviceInterface::deviceReadyChanged, this,
            &DaliDiscoveryHelperEngine::onDeviceReadyChanged);
    if (ballasts())
        connect(ballasts(), &DaliBallastModel::ballastsChanged, this, &DaliDiscoveryHelperEngine::onBallastsChanged);
    connect(m_device->highlightBuffer(), &ChannelHighlightBuffer::bufferChanged, this,
            &DaliDiscoveryHelperEngine::onHighlightChanged);
    connect(m_device->highlightBuffer(), &ChannelHighlightBuffer::bufferCleared, this,
            &DaliDiscoveryHelperEngine::onHighlightChanged);
    connect(m_highlightAll, &QAction::toggled, this, &DaliDiscoveryHelperEngine::onHighlightAllToggled);

    // The signals connected above report later changes only, so the state that holds now is
    // applied once by hand.
    onDeviceReadyChanged(m_device->isDeviceReady());
    m_highlightAll->setEnabled(ballasts() && ballasts()->presentSet() != 0);
    reloadIcons();
}

DaliDiscoveryHelperEngine::~DaliDiscoveryHelperEngine()
{
    // Ends highlighting when the helper goes away. The device interface is still alive at this
    // point, as children are deleted later, in the QObject destructor.
    m_device->highlighter()->setActive(false);
}

// Finds the type that can be offered for all ballasts in one step: a DALI type with a channel
// count of 1, provided exactly one exists. With none, or with two or more, m_singleType stays
// unset and hasSingleAvailableType() is false. It runs once, from the constructor.
void DaliDiscoveryHelperEngine::findSingleAvailableType()
{
    m_singleType = FixtureModelKey();
    int found = 0;
    FixtureModelKey candidate;
    for (const FixtureLibraryEntry* entry : m_fixtureLibrary->entries()) {
        const FixtureModel& model = entry->current().model;
        if (model.spec.modelClass != DALI_MODEL_CLASS || model.channelCount(-1, true) != 1)
            continue;
        candidate = model.spec.key;
        ++found;
    }
    if (found == 1)
        m_singleType = candidate;
}

void DaliDiscoveryHelperEngine::onDeviceReadyChanged(bool ready)
{
    m_discover->setEnabled(ready);
    m_address->setEnabled(ready);
    m_readdressAll->setEnabled(ready);
}

// Types are stored by short address, and after a search or an address change the same address may
// belong to another ballast. Old assignments and highlighting are therefore dropped rather than
// carried over. Addressing is offered only while at least one slot is empty.
void DaliDiscoveryHelperEngine::onBallastsChanged()
{
    DaliBallastModel* model = ballasts();
    bool anyFree = false;
    bool anyPresent = false;
    for (int address = 0; address < DaliBallastModel::SLOT_COUNT; ++address) {
        anyFree = anyFree || model->ballastState(address) == DaliBallastModel::Empty;
        anyPresent = anyPresent || model->ballastState(address) == DaliBallastModel::Present;
    }
    m_address->setVisible(anyFree);
    m_highlightAll->setEnabled(anyPresent);
    m_highlightAll->setChecked(false);
    m_device->highlightBuffer()->clear();
    m_types.fill(FixtureModelKey());
    emit assignedTypesChanged();
}

void DaliDiscoveryHelperEngine::onHighlightChanged()
{
    // Without the blocker, setChecked() would emit toggled and run onHighlightAllToggled():
    // lighting ballast 3 alone would then light all the others as well.
    const QSignalBlocker blocker(m_highlightAll);
    m_highlightAll->setChecked(!m_device->highlightBuffer()->isEmpty());
}

void DaliDiscoveryHelperEngine::onHighlightAllToggled(bool on)
{
    ChannelHighlightBuffer* buffer = m_device->highlightBuffer();
    if (!on) {
        buffer->clear();
        return;
    }
    // Clash and empty addresses are passed over; just the slots in the Present state are lit.
    for (int address = 0; address < DaliBallastModel::SLOT_COUNT; ++address) {
        if (ballasts()->ballastState(address) == DaliBallastModel::Present)
            buffer->setChannel(uint(address), true);
    }
}

void DaliDiscoveryHelperEngine::updateSelection(DaliAddressSet selected, DaliAddressSet deselected)
{
    // Deselected bits go first, so an address in both sets ends up selected: {1, 2} with selected
    // {3} and deselected {1, 3} becomes {2, 3}.
    m_selection = (m_selection & ~deselected) | selected;
    emit selectionChanged();
}

void DaliDiscoveryHelperEngine::assignTypeToSelection(const FixtureModelKey& key)
{
    // The selection is not reset when the ballasts change, so it may name addresses that are no
    // longer present. With selection {2, 5} and present {2}, just slot 2 is written.
    const DaliAddressSet present = ballasts() ? ballasts()->presentSet() : 0;
    for (int address = 0; address < 64; ++address) {
        if (hasBit(m_selection, address) && hasBit(present, address))
            m_types[size_t(address)] = key;
    }
    emit assignedTypesChanged();
}

// Compares the selected addresses with one type: if 2 and 5 have it and 7 does not, the result is
// partially checked. An empty selection gives unchecked.
Qt::CheckState DaliDiscoveryHelperEngine::checkStateForType(const FixtureModelKey& key) const
{
    int with = 0;
    int without = 0;
    for (int address = 0; address < 64; ++address) {
        if (!hasBit(m_selection, address))
            continue;
        (m_types[size_t(address)] == key ? with : without)++;
    }
    if (with > 0 && without > 0)
        return Qt::PartiallyChecked;
    return with > 0 ? Qt::Checked : Qt::Unchecked;
}

FixtureModelKey DaliDiscoveryHelperEngine::assignedType(int address) const
{
    return address >= 0 && address < 64 ? m_types[size_t(address)] : FixtureModelKey();
}

QString DaliDiscoveryHelperEngine::assignedTypeName(int address) const
{
    const FixtureModelKey key = assignedType(address);
    if (!key.isSet())
        return tr("Unassigned");
    return displayName(m_fixtureLibrary->fixtureModelInfo(key), true);
}

bool DaliDiscoveryHelperEngine::hasAvailableTypes() const
{
    // Walks the filtered tree to any depth and stops at the first type, so folders that hold no
    // type do not count. It is a std::function because a lambda cannot otherwise name itself to
    // recurse.
    const std::function<bool(const QModelIndex&)> holdsType = [this, &holdsType](const QModelIndex& parent) {
        for (int row = 0; row < m_assignedTypes->rowCount(parent); ++row) {
            const QModelIndex index = m_assignedTypes->index(row, 0, parent);
            if (AssignedDaliBallastTypeModel::keyOf(index).isSet() || holdsType(index))
                return true;
        }
        return false;
    };
    return holdsType(QModelIndex());
}

QString DaliDiscoveryHelperEngine::userFixturesFolder() const
{
    return m_fixtureLibrary->userFixturesFolder();
}

QString DaliDiscoveryHelperEngine::singleAvailableTypeName() const
{
    // The type was found when the engine was built and may have left the library since, so it is
    // looked up again before its name is asked for.
    if (!m_singleType.isSet() || !m_fixtureLibrary->contains(m_singleType))
        return QString();
    return displayName(m_fixtureLibrary->fixtureModelInfo(m_singleType), true);
}

void DaliDiscoveryHelperEngine::assignSingleTypeToAll()
{
    // Clearing first leaves the clash addresses without a type. Empty addresses do receive one,
    // which does no harm because commit() takes only those that are present.
    m_types.fill(FixtureModelKey());
    const DaliAddressSet clash = ballasts() ? ballasts()->clashSet() : 0;
    for (int address = 0; address < 64; ++address) {
        if (!hasBit(clash, address))
            m_types[size_t(address)] = m_singleType;
    }
    emit assignedTypesChanged();
}

bool DaliDiscoveryHelperEngine::hasAssignedTypes() const
{
    return std::any_of(m_types.begin(), m_types.end(), [](const FixtureModelKey& key) { return key.isSet(); });
}

bool DaliDiscoveryHelperEngine::universeHasPatch() const
{
    return PatchCache::instance()->index().hasUniverse(int32_t(m_universe));
}

bool DaliDiscoveryHelperEngine::commit()
{
    // The universe may have been deleted while the helper was open; the commit then fails before
    // anything is collected.
    const auto universe = Archive::get<Universe>(m_universe);
    if (!universe)
        return false;
    const DaliAddressSet present = ballasts() ? ballasts()->presentSet() : 0;
    const DaliAddressSet clash = ballasts() ? ballasts()->clashSet() : 0;

    DiscoveredFixtureSet discovered;
    for (int address = 0; address < 64; ++address) {
        const FixtureModelKey key = m_types[size_t(address)];
        // A type on an address without a ballast is ignored here, and a ballast without a type
        // adds no fixture.
        if (hasBit(present, address) && key.isSet())
            discovered.addDevice(address, 1, ballastPatchGroup(*m_fixtureLibrary, key), key.value(), std::nullopt,
                                DiscoveredValue());
    }

    PatchIndex removed;
    const auto range = PatchCache::instance()->index().patchPointsOf(int32_t(m_universe));
    for (auto it = range.first; it != range.second; ++it) {
        const int channel = it->firstChannel;
        // A ballast's short address is compared directly with the first channel, both counted from
        // 0. When the existing patch is kept, with present {0, 3} and clash {7}, a point starting
        // at channel 3 is removed while those at 7 and 100 stay. When it is discarded, every point
        // of the universe goes.
        const bool replaced = channel < 64 && hasBit(present, channel) && !hasBit(clash, channel);
        if (m_discardExistingPatch || replaced)
            removed.insert(*it);
    }

    // Up to here points were merely copied into removed and the patch cache was only read, so a
    // refused push leaves the project as it was.
    auto* command = new CommitDiscoveredFixturesCommand(m_editing, m_fixtureLibrary,
                                                        universe->address(), discovered, removed);
    return m_editing.undoManager()->push(command);
}

void DaliDiscoveryHelperEngine::retranslate()
{
    m_discover->setText(tr("Discover"));
    m_address->setText(tr("Address ballasts"));
    m_readdressAll->setText(tr("Readdress all ballasts"));
    m_highlightAll->setText(tr("Highlight all ballasts"));
}

void DaliDiscoveryHelperEngine::reloadIcons()
{
    m_highlightAll->setIcon(
        ZelvoAppTheme::icon(QStringLiteral("beacon"), {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}}));
    // The mapping model must exist by now, which is why the constructor calls this method last.
    m_typeMapping->reloadIcons();
}
