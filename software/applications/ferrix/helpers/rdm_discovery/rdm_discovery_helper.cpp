/*
 * Leads the user from discovering the RDM devices of one universe to patching them as fixtures.
 * The model holds the working state and carries out the steps: take the reported devices, assign
 * types, apply the existing patch, pick and send new addresses, check the capacity, commit. The
 * widget owns the model and the pages and decides which step follows. The steps share one device
 * list, and each builds on what the earlier ones wrote into it, so their order matters. Devices
 * that have to move are patched only after they have reported their new addresses themselves.
 */
#include "helpers/rdm_discovery/rdm_discovery_helper.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <map>
#include <set>

#include <QtGui/QAction>

#include "appengine/patch_usage.h"
#include "appengine/services/device_services.h"
#include "appengine/usage_tracker.h"
#include "archive/typed_access.h"
#include "commands/commit_discovered_fixtures_command.h"
#include "commands/operations/fixture_patch_operations.h"
#include "comms/node_controller.h"
#include "comms/node_watcher.h"
#include "core/event_wait.h"
#include "core/progress_handler.h"
#include "discovery/discovered_fixture_set.h"
#include "fixture_library/fixture_library.h"
#include "helpers/commissioning/node_login_page.h"
#include "helpers/rdm_discovery/rdm_discovery_model.h"
#include "helpers/rdm_discovery/rdm_discovery_pages.h"
#include "helpers/rdm_discovery/rdm_fixture_type_pages.h"
#include "helpers/rdm_discovery/rdm_key_mapping_model.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "models/fixture_library_tree_model.h"
#include "models/rdm_device_model.h"
#include "models/zelvo_fixture_library_proxy_model.h"
#include "output/controller.h"
#include "output/fixture.h"
#include "output/fixture_model.h"
#include "output/universe.h"
#include "patch/patch_usage_calculator.h"
#include "project/gui_features.h"
#include "widgets/rdm_discovery_device_interface.h"
#include "widgets/util/helper/helper_pages.h"

namespace rdm_discovery_helper_detail {

// The project's controller, which owns the universes of its outputs.
constexpr int32_t PROJECT_CONTROLLER = 0;

// The project fixture's type; null when the fixture or its type is gone.
Archive::ConstObjectPtr<FixtureModel> projectTypeOf(uint32_t fixtureId)
{
    const auto fixture = Archive::get<Fixture>(Archive::ObjectId(fixtureId));
    if (!fixture)
        return {};
    return Archive::get<FixtureModel>(fixture->fixtureType);
}

// The number of the type's only patch group. A type with no group or with several gives
// NoPatchGroup, since no single group can then stand for the device.
int32_t singlePatchGroupOf(const FixtureModel& type)
{
    const FixtureModel::PatchGroupTotals& groups = type.patchGroupTotals();
    return groups.size() == 1 ? groups.front().first : RdmKeyMappingModel::NoPatchGroup;
}

} // namespace rdm_discovery_helper_detail

// --- RdmDiscoveryHelperModel -----------------------------------------------------------------

RdmDiscoveryHelperModel::RdmDiscoveryHelperModel(const EditingContext& editing, FixtureLibrary* fixtureLibrary,
                                                 const UniverseAddress& address,
                                                 AbstractRdmDiscoveryHelperInterface& interface, QObject* parent)
    : QObject(parent)
    , m_editing(editing)
    , m_fixtureLibrary(fixtureLibrary)
    , m_address(address)
    , m_interface(interface)
    , m_devices(new RdmDiscoveryDeviceModel(this))
    , m_keys(new RdmKeyMappingModel(fixtureLibrary, this))
    , m_discover(new QAction(this))
{
    AbstractRdmDiscoveryDeviceInterface& devices = m_interface.deviceInterface();
    m_discover->setObjectName(QStringLiteral("rdmDiscoverAction"));
    // The present state is read once, because the signal connected below tells of later changes
    // only.
    m_discover->setEnabled(devices.canDiscover());
    connect(&devices, &AbstractRdmDiscoveryDeviceInterface::canDiscoverChanged, m_discover, &QAction::setEnabled);
    retranslate();

    QString identifier;
    // Without a controller object the identifier stays empty and is still passed on.
    if (const auto controller = Archive::get<Controller>(Archive::ObjectId(rdm_discovery_helper_detail::PROJECT_CONTROLLER)))
        identifier = controller->indexedName(0);
    if (devices.setController(identifier))
        emit controllerChanged();
    // The controller's name in the texts is known once it is found.
    if (NodeWatcher* watcher = devices.nodeWatcher())
        connect(watcher, &NodeWatcher::nodeChanged, this, &RdmDiscoveryHelperModel::controllerChanged);
}

RdmDiscoveryHelperModel::~RdmDiscoveryHelperModel() = default;

void RdmDiscoveryHelperModel::retranslate()
{
    m_discover->setText(tr("Discover"));
}

int64_t RdmDiscoveryHelperModel::now() const
{
    // A given clock takes the place of the steady one. The steady clock is not moved by changes of
    // the system time, so the wait in readdress is neither cut short nor drawn out by them.
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RdmDiscoveryHelperModel::discover(ProgressHandler& progress)
{
    m_interface.deviceInterface().discover(progress);
}

// Starts a fresh pass from the reported list. What an earlier pass left behind is cleared as well,
// so that an old confirmation or failure does not count for the new devices. While there is no
// device model, the previous state is left alone.
void RdmDiscoveryHelperModel::setDevices()
{
    const RdmDeviceModel* reported = m_interface.deviceInterface().deviceModel();
    if (!reported)
        return;
    m_keys->setDevices(*reported);
    m_devices->setDevices(*reported);
    m_patchToRemove = PatchIndex();
    m_readdressConfirmed = false;
    m_readdressFailures.clear();
    m_addressesSent = false;
}

// Once addresses have gone out, the reported list and the working list may differ. This loads the
// working list again when the user comes back to choose anew; it does nothing if no address has
// been sent since the last load.
void RdmDiscoveryHelperModel::takeNewAddresses()
{
    const RdmDeviceModel* reported = m_interface.deviceInterface().deviceModel();
    if (!m_addressesSent || !reported)
        return;
    m_addressesSent = false;
    m_devices->setDevices(*reported);
    m_readdressConfirmed = false;
    m_readdressFailures.clear();
    // The reloaded devices need their types and patch flags worked out again. The key mapping is
    // not loaded anew, so the types the user chose still hold.
    assignTypes();
    applyExistingPatch();
}

bool RdmDiscoveryHelperModel::hasUnknownTypes() const
{
    return m_keys->hasUnknownTypes();
}

void RdmDiscoveryHelperModel::assignTypes()
{
    for (const auto& device : m_devices->devices()) {
        // A device without a fixture gets its type from the mapping of its RDM key. One that
        // belongs to a fixture takes the type from the project below, so a choice made for the key
        // does not override it.
        if (device->fixtureId == Rdm::DiscoveryModel::NoFixture) {
            const auto [type, group] = m_keys->typeForKey(device->rdmKey);
            // Devices of one key may report different footprints: only those whose footprint
            // the type takes are patched as it.
            const bool fits = type.isValid()
                              && (group == RdmKeyMappingModel::NoPatchGroup || m_keys->channelsOf(type) == device->footprint);
            // Where the key maps to a patch group, a type with 12 channels does not fit a device
            // reporting 16: the device gets an empty type key and NoPatchGroup. Where the key has
            // no patch group, the footprint is not compared.
            device->fixtureModelKey = fits ? type : FixtureModelKey();
            device->patchGroup = fits ? uint32_t(group) : uint32_t(RdmKeyMappingModel::NoPatchGroup);
            continue;
        }
        const auto type = rdm_discovery_helper_detail::projectTypeOf(device->fixtureId);
        device->fixtureModelKey = type ? type->spec.key : FixtureModelKey();
        device->patchGroup = type ? uint32_t(rdm_discovery_helper_detail::singlePatchGroupOf(*type))
                                  : uint32_t(RdmKeyMappingModel::NoPatchGroup);
    }
    // The fields above are written directly into the devices, so the views are told once, after
    // the last one.
    m_devices->announceDeviceChanges();
}

bool RdmDiscoveryHelperModel::hasExistingPatch() const
{
    return m_interface.patchInterface().hasExistingPatch();
}

bool RdmDiscoveryHelperModel::isAuthenticated() const
{
    return m_interface.deviceInterface().isAuthenticated();
}

// Marks each device by how it stands to the universe's present patch and works out which patch
// points the commit has to remove. When the patch is kept, a second pass may follow without the
// points of fixtures whose devices were found elsewhere.
void RdmDiscoveryHelperModel::applyExistingPatch()
{
    const auto channelsOf = [](int32_t fixtureId, int32_t patchGroup) {
        const auto type = rdm_discovery_helper_detail::projectTypeOf(uint32_t(fixtureId));
        // A missing type gives -1, which keeps it apart from a type that has 0 channels.
        return type ? type->channelCount(patchGroup, false) : -1;
    };
    // Run once or twice below. It returns the patch points to be removed for the points passed in,
    // under the current keepExisting.
    const auto apply = [&](const std::vector<PatchPoint>& points) {
        // A second pass (the user went back and chose again) starts from the devices' own bits.
        for (const auto& device : m_devices->devices())
            device->flags &= uint8_t(~(Rdm::DiscoveryModel::MatchesPatch | Rdm::DiscoveryModel::Kept));
        return m_devices->applyExistingPatch(points, keepExisting, channelsOf);
    };
    std::vector<PatchPoint> points = m_interface.patchInterface().patchPoints();
    m_patchToRemove = apply(points);
    if (keepExisting) {
        // The patch kept is that of the fixtures not found again. A fixture whose device
        // was found elsewhere on the universe is patched where its device is: its old patch
        // here goes, else the device would clash with its own former channels (and be sent
        // a new address for nothing) and the fixture would end up patched twice.
        std::set<uint32_t> kept;
        // Fixtures with a patchable device that was not matched to the patch being kept.
        std::set<uint32_t> moved;
        for (const auto& device : m_devices->devices()) {
            if (device->fixtureId == Rdm::DiscoveryModel::NoFixture)
                continue;
            if (device->has(Rdm::DiscoveryModel::Kept))
                kept.insert(device->fixtureId);
            else if (device->isPatchable())
                moved.insert(device->fixtureId);
        }
        // A fixture may have more than one device. If one of them is kept, the fixture's patch
        // stays, even when another of its devices was found elsewhere.
        for (const uint32_t fixture : kept)
            moved.erase(fixture);
        const auto movesWithItsDevice = [&moved](const PatchPoint& point) {
            // The sign of sourceId is tested before the cast, as a negative number would turn into
            // a large fixture id.
            return point.linkValue == -1 && point.sourceId >= 0 && moved.count(uint32_t(point.sourceId)) != 0;
        };
        // Say fixture 7 is patched at 0 and its device was found at 100. Its point at 0 is
        // collected in removed and taken out of points, and the second pass then judges the
        // devices against the remaining points alone.
        if (!moved.empty() && std::any_of(points.begin(), points.end(), movesWithItsDevice)) {
            PatchIndex removed;
            for (const PatchPoint& point : points)
                if (movesWithItsDevice(point))
                    removed.insert(point);
            std::erase_if(points, movesWithItsDevice);
            // Run for the flags it sets on the devices. Its return value is not used: the points
            // that have to go are those collected above, which are no longer among the points
            // passed in.
            apply(points);
            m_patchToRemove = std::move(removed);
        }
    }
    m_devices->announceDeviceChanges();
}

bool RdmDiscoveryHelperModel::hasConflicts() const
{
    return m_devices->hasConflicts();
}

bool RdmDiscoveryHelperModel::hasPerfectClashes() const
{
    return m_devices->hasPerfectClashes();
}

void RdmDiscoveryHelperModel::resetAddresses()
{
    m_devices->resetAddresses();
    // A confirmation speaks for the addresses that were sent and means nothing once they have been
    // reset.
    m_readdressConfirmed = false;
    m_devices->announceDeviceChanges();
}

bool RdmDiscoveryHelperModel::needsReaddressing() const
{
    return m_devices->needsReaddressing(keepPerfectClashes);
}

// Picks addresses in the device list only; nothing goes out to a device before readdress.
bool RdmDiscoveryHelperModel::autoAddress()
{
    m_readdressConfirmed = false;
    const bool placed = m_devices->autoAddress(keepPerfectClashes) == Rdm::DiscoveryModel::AutoAddressResult::Placed;
    // A partial placement is no placement: the helper stops there, and no device is left
    // with an address picked for a layout that cannot be finished.
    if (!placed)
        m_devices->resetAddresses();
    m_devices->announceDeviceChanges();
    return placed;
}

// Sends every moved device its new address and then waits for the device to report it. A device
// whose request is refused, that reports another address or that stays silent is entered in
// m_readdressFailures, and the result is true only if that list ends up empty.
bool RdmDiscoveryHelperModel::readdress(ProgressHandler& progress)
{
    m_readdressFailures.clear();
    m_readdressConfirmed = false;
    const std::vector<Rdm::DiscoveryModel::DiscoveredDevice*> moved = m_devices->readdressedDevices();
    // With nothing to move there is nothing to wait for, and this counts as confirmed.
    if (moved.empty()) {
        m_readdressConfirmed = true;
        return true;
    }
    AbstractRdmDiscoveryDeviceInterface& devices = m_interface.deviceInterface();
    // The devices whose request went out and whose answer is still awaited, by numeric UID.
    std::map<uint64_t, const Rdm::DiscoveryModel::DiscoveredDevice*> pending;
    // Listening before the first request, so that no answer is missed.
    const QMetaObject::Connection reports = connect(
        &devices, &AbstractRdmDiscoveryDeviceInterface::deviceReported, this, [&](const Rdm::DeviceInfo& info) {
            const auto waiting = pending.find(info.id.toUint64());
            // Reports of devices that were not asked, and further reports of one already settled,
            // are passed over.
            if (waiting == pending.end())
                return;
            const uint32_t requested = waiting->second->newAddress;
            // newAddress counts from 0 and the reported start address from 1: a device sent to 20
            // has to report 21. A wrong answer is an answer too, so the device is no longer waited
            // for.
            if (info.dmxStartAddress != requested + 1)
                m_readdressFailures.push_back({info.id, requested, info.dmxStartAddress});
            pending.erase(waiting);
            progress.advance(1);
        });

    progress.setText(tr("Readdressing devices"));
    // Two steps for each device, one for the request and one for the answer, so 5 devices make 10.
    // A device that is refused or silent does not make its second step; endStage closes the stage
    // regardless.
    progress.beginStage(uint64_t(moved.size()) * 2, 0);
    for (const Rdm::DiscoveryModel::DiscoveredDevice* device : moved) {
        if (devices.setDeviceStartAddress(device->uid, device->newAddress)) {
            pending[device->uid.toUint64()] = device;
            // One request that went out is enough to make takeNewAddresses load the list again.
            m_addressesSent = true;
        } else {
            // A reported address of 0 means that the device gave none, as start addresses count
            // from 1. restoreUnconfirmedAddresses relies on this.
            m_readdressFailures.push_back({device->uid, device->newAddress, 0});
        }
        progress.advance(1);
    }
    // Sent is not done: only the device's own report of its new address says it took it.
    progress.setDetailText(tr("Waiting for the devices to confirm their new addresses."));
    const int64_t start = now();
    // Events are processed during the wait, so that reports and a cancel can get through. It ends
    // when all have answered, on a cancel, or when READDRESS_CONFIRM_MS has passed.
    processEventsUntil(
        [&] { return pending.empty() || progress.isCancelled() || now() - start >= READDRESS_CONFIRM_MS; }, 20);
    // The handler refers to local variables and erases from pending, so it has to be cut off
    // before the loop below walks over the map and before this function returns.
    disconnect(reports);
    for (const auto& [uid, device] : pending)
        m_readdressFailures.push_back({device->uid, device->newAddress, 0});
    restoreUnconfirmedAddresses();
    progress.endStage();
    // Stays false after a cancel with answers outstanding, because those devices were just entered
    // as failures.
    m_readdressConfirmed = m_readdressFailures.empty();
    return m_readdressConfirmed;
}

void RdmDiscoveryHelperModel::restoreUnconfirmedAddresses()
{
    // The controller's list takes each address as it goes out. A device that did not take
    // it is where it said it is, or, when it said nothing, where discovery found it: else a
    // later pass would patch it where it is not.
    RdmDeviceModel* reported = m_interface.deviceInterface().deviceModel();
    if (!reported)
        return;
    for (const ReaddressFailure& failure : m_readdressFailures) {
        const QModelIndex row = reported->indexOfDevice(failure.uid);
        // A device that is no longer listed has no entry to put right.
        if (!row.isValid())
            continue;
        Rdm::DeviceInfo info = reported->devices()[size_t(row.row())];
        uint32_t address = failure.reported;
        // The device said nothing, so the address found by discovery is used. It counts from 0 in
        // the working list and is raised by one: 41 there becomes 42 here. NoAddress is written as
        // 0xFFFF, so it does not look like the 0 that stands for no answer.
        if (address == 0) {
            for (const auto& device : m_devices->devices()) {
                if (device->uid == failure.uid)
                    address = device->address == Rdm::DiscoveryModel::NoAddress ? 0xFFFF : device->address + 1;
            }
        }
        // Still 0 means that the working list does not know the UID either; there is then nothing
        // to restore. An entry that already has the right address is left alone.
        if (address == 0 || info.dmxStartAddress == address)
            continue;
        info.dmxStartAddress = uint16_t(address);
        reported->addDevice(info);
    }
    // Listed again, a device finds its fixture by its UID again, as a discovery does.
    reported->dropMismatchedLinks();
}

bool RdmDiscoveryHelperModel::addressesConfirmed() const
{
    // With no device to move no confirmation is needed, which lets a patch without conflicts be
    // committed although readdress never ran.
    return m_readdressConfirmed || m_devices->readdressedDevices().empty();
}

uint32_t RdmDiscoveryHelperModel::patchCapacity() const
{
    return projectPatchCapacity();
}

// Reckons the channel usage the project would have after the commit: the points to be removed are
// taken into account and the patchable devices are added as records. A total equal to the capacity
// still fits.
bool RdmDiscoveryHelperModel::hasCapacityForPatch() const
{
    const std::vector<Rdm::DiscoveryModel::DiscoveredDevice*> patchable = m_devices->patchableDevices();
    const uint32_t capacity = patchCapacity();
    // A capacity of 0 has no limit.
    if (patchable.empty() || capacity == 0)
        return true;
    const int32_t universeId = UsageTracker::findUniverse(rdm_discovery_helper_detail::PROJECT_CONTROLLER, m_address);
    const int64_t total = patchUsageTotal(m_patchToRemove, [&](PatchUsageCalculator& calculator) {
        std::bitset<Rdm::DiscoveryModel::UniverseChannels> marked;
        std::vector<PatchUsageRecord> records;
        for (const Rdm::DiscoveryModel::DiscoveredDevice* device : patchable) {
            PatchUsageRecord record;
            record.universeId = universeId;
            // A device of an existing fixture is counted with the channels of its project type and
            // not with the footprint it reports, and it takes no part in the marking below. If the
            // type is gone, it counts as 0 channels.
            if (device->fixtureId != Rdm::DiscoveryModel::NoFixture) {
                const auto type = rdm_discovery_helper_detail::projectTypeOf(device->fixtureId);
                record.fixture = int32_t(device->fixtureId);
                record.channelCountWithoutVirtual = int16_t(type ? type->channelCount(int32_t(device->patchGroup), false) : 0);
                records.push_back(record);
                continue;
            }
            // Cut off at the end of the universe, which keeps the bit positions in range: with 512
            // channels, a footprint of 20 at 500 ends at 512 and not at 520.
            const uint32_t end = std::min(device->newAddress + device->footprint, Rdm::DiscoveryModel::UniverseChannels);
            bool taken = false;
            for (uint32_t channel = device->newAddress; channel < end && !taken; ++channel)
                taken = marked.test(channel);
            // Channels shared by new devices are counted once: of two devices with 10 channels
            // each, both at 0, only the first gets a record.
            if (taken)
                continue;
            for (uint32_t channel = device->newAddress; channel < end; ++channel)
                marked.set(channel);
            record.channelCountWithoutVirtual = int16_t(device->footprint);
            records.push_back(record);
        }
        calculator.addPatchRecords(records);
    });
    return total <= int64_t(capacity);
}

// Patches all patchable devices through a single command on the undo manager, so that one undo
// takes the whole step back. Nothing to patch is a success; false means that no patch was made.
bool RdmDiscoveryHelperModel::commit()
{
    const std::vector<Rdm::DiscoveryModel::DiscoveredDevice*> patchable = m_devices->patchableDevices();
    if (patchable.empty())
        return true;
    // Devices that were to move but did not say they did would be patched where they are not.
    if (!addressesConfirmed())
        return false;
    DiscoveredFixtureSet discovered;
    for (const Rdm::DiscoveryModel::DiscoveredDevice* device : patchable) {
        // A device without a fixture is passed on with the type and footprint for a new one; a
        // linked device only names its fixture, its new address and its UID.
        if (device->fixtureId == Rdm::DiscoveryModel::NoFixture) {
            discovered.addDevice(int32_t(device->newAddress), int32_t(device->footprint), int32_t(device->patchGroup),
                                 device->fixtureModelKey.value(), device->uid.toUint64(), DiscoveredValue());
        } else if (!discovered.addFixtureDevice(Archive::ObjectId(device->fixtureId), int32_t(device->newAddress),
                                                device->uid.toUint64())) {
            // One refused device ends the commit before the command exists, so no part of the
            // patch is made.
            return false;
        }
    }
    auto* command = new CommitDiscoveredFixturesCommand(m_editing, m_fixtureLibrary, m_address,
                                                        discovered, m_patchToRemove);
    if (!m_editing.undoManager()->push(command))
        return false;
    // Remembered only after the push succeeded, so an abandoned or failed patch leaves no trace.
    // typeChoices is shared by all RdmDeviceModel objects. Keys without a valid type are skipped
    // and keep the choice remembered earlier, if there is one.
    for (const RdmKeyMappingModel::Entry& entry : m_keys->entries()) {
        if (entry.fixtureModelKey.isValid())
            RdmDeviceModel::typeChoices()[entry.rdmKey] = entry.fixtureModelKey;
    }
    return true;
}

// --- RdmDiscoveryHelper ----------------------------------------------------------------------

RdmDiscoveryHelper::RdmDiscoveryHelper(const HelperContext<DeviceServices>& context, FixtureLibrary* fixtureLibrary,
                                       const UniverseAddress& address, QWidget* parent)
    : RdmDiscoveryHelper(context, fixtureLibrary, address,
                         std::make_unique<RdmDiscoveryHelperInterface>(fixtureLibrary,
                                                                       context.services().nodeController(), address),
                         parent)
{
}

RdmDiscoveryHelper::RdmDiscoveryHelper(const HelperContext<DeviceServices>& context, FixtureLibrary* fixtureLibrary,
                                       const UniverseAddress& address,
                                       std::unique_ptr<AbstractRdmDiscoveryHelperInterface> interface, QWidget* parent)
    : HelperWidget(parent), m_nodes(context.services().nodeController()), m_interface(std::move(interface))
{
    setObjectName(QStringLiteral("rdmDiscoveryHelper"));
    // The order matters from here on: the model is given a reference to the interface, the pages
    // are built on the model, and retranslateUi writes into the pages.
    m_model = std::make_unique<RdmDiscoveryHelperModel>(context.editing(), fixtureLibrary, address, *m_interface);
    buildPages();
    // The action only shows the progress page; the discovery itself runs as that page's task.
    connect(m_model->discoverAction(), &QAction::triggered, this, [this] { showPage(DiscoveringPage); });
    retranslateUi();
}

RdmDiscoveryHelper::~RdmDiscoveryHelper()
{
    // The pages hold the model's models; they go with the helper's widgets, the model
    // before the interface it reads.
    const auto pages = findChildren<HelperPage*>();
    // Left to the QWidget destructor, the pages would go only after this class's members, and so
    // after the model they refer to.
    qDeleteAll(pages);
    m_model.reset();
    m_interface.reset();
}

// A negative id and a universe that is not in the archive both give a default address, so the
// caller has to reckon with one.
UniverseAddress RdmDiscoveryHelper::addressOfUniverse(int32_t universeId)
{
    if (universeId < 0)
        return {};
    const auto universe = Archive::get<Universe>(Archive::ObjectId(universeId));
    return universe ? universe->address() : UniverseAddress();
}

// Creates the pages and connects what leads onward from them. Next arrives in nextPage, while the
// menu pages have no Next button and move on when an option is picked.
void RdmDiscoveryHelper::buildPages()
{
    using Nav = HelperNavigation;
    FixtureLibrary* fixtureLibrary = m_model->fixtureLibrary();
    AbstractRdmDiscoveryDeviceInterface& devices = m_interface->deviceInterface();

    m_start = new RdmDiscoveryStartPage(this, devices.nodeWatcher());
    m_start->setButtonMask(Nav::Next | Nav::Cancel);
    addPage(StartPage, m_start);

    m_login = new NodeLoginPage(this, m_nodes);
    if (NodeWatcher* watcher = devices.nodeWatcher())
        m_login->watcher()->setNodeKey(watcher->nodeKey());
    m_login->setButtonMask(Nav::Back | Nav::Next | Nav::Cancel);
    addPage(LoginPage, m_login);
    // nextPage has no case for the login page; only a successful login leads on from it.
    connect(m_login, &NodeLoginPage::authenticated, this, &RdmDiscoveryHelper::startDiscovery);

    m_discovering = new HelperProgressPage(this);
    m_discovering->setObjectName(QStringLiteral("rdmDiscoveringPage"));
    m_discovering->setButtonMask(Nav::Back | Nav::Cancel);
    m_discovering->task = [this](ProgressHandler& progress) { m_model->discover(progress); };
    addPage(DiscoveringPage, m_discovering);
    // Goes back and not forward, because the devices page was shown before this one. That way a
    // repeated discovery does not pile up further pages.
    connect(m_discovering, &AbstractHelperProgressPage::complete, this, [this] { backToPage(DiscoveredDevicesPage); });

    m_discovered = new RdmDiscoveredDevicesPage(this, *m_model);
    m_discovered->setButtonMask(Nav::Next | Nav::Cancel);
    addPage(DiscoveredDevicesPage, m_discovered);

    // Both type pages share this one index, so what one of them sets the other sees. As a
    // persistent index it follows its row when the model changes.
    const auto entry = std::make_shared<QPersistentModelIndex>();
    const auto features = Archive::get<GuiFeatures>(GuiFeatures::OBJECT_ID);
    // Also shared by both pages. It has no source model when there is no fixture library or when
    // the library's model is of another class.
    auto* library = new ZelvoFixtureLibraryProxyModel(
        fixtureLibrary ? dynamic_cast<FixtureLibraryTreeModel*>(fixtureLibrary->libraryModel()) : nullptr,
        ZelvoFixtureLibraryProxyModel::defaultClasses(features ? *features : GuiFeatures()), this);
    m_types = new RdmFixtureTypesPage(this, *m_model, entry, library);
    m_types->setButtonMask(Nav::Back | Nav::Next | Nav::Cancel);
    addPage(FixtureTypesPage, m_types);
    connect(m_types, &RdmFixtureTypesPage::typeRequested, this, [this] { showPage(SelectFixtureTypePage); });

    m_select = new RdmSelectFixtureTypePage(this, *m_model, entry, library);
    m_select->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(SelectFixtureTypePage, m_select);
    connect(m_select, &RdmSelectFixtureTypePage::typeChosen, this, [this] { backToPage(FixtureTypesPage); });

    m_existing = new ExistingPatchPage(this, *m_model);
    m_existing->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(ExistingPatchChoicePage, m_existing);
    connect(m_existing, &HelperMenuPage::activated, this, [this](const QVariant& option) {
        // Stored before checkConflicts, which applies the existing patch according to it.
        m_model->keepExisting = option.value<ExistingPatchPage::Option>() == ExistingPatchPage::Keep;
        checkConflicts();
    });

    m_clashes = new KeepPerfectClashesPage(this);
    m_clashes->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(KeepPerfectClashesChoicePage, m_clashes);
    connect(m_clashes, &HelperMenuPage::activated, this, [this](const QVariant& keep) {
        // Stored before addressDevices, where both the test for moves and the choice of addresses
        // read it.
        m_model->keepPerfectClashes = keep.toBool();
        addressDevices();
    });

    m_bestFit = new BestFitFailedPage(this);
    m_bestFit->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(BestFitFailedInfoPage, m_bestFit);

    m_confirmReaddress = new ConfirmReaddressPage(this, *m_model);
    m_confirmReaddress->setButtonMask(Nav::Back | Nav::Next | Nav::Cancel);
    // Back passes over this page and the progress page after it, so that returning from a later
    // page does not land on a step that sends addresses.
    m_confirmReaddress->flags |= HelperPage::SkipOnBack;
    addPage(ConfirmReaddressDevicesPage, m_confirmReaddress);

    m_readdressing = new HelperProgressPage(this);
    m_readdressing->setObjectName(QStringLiteral("rdmReaddressingPage"));
    m_readdressing->setButtonMask(Nav::Back | Nav::Cancel);
    m_readdressing->flags |= HelperPage::SkipOnBack;
    // The result is not needed here, as afterReaddress asks the model whether the addresses are
    // confirmed.
    m_readdressing->task = [this](ProgressHandler& progress) { m_model->readdress(progress); };
    addPage(ReaddressingPage, m_readdressing);
    connect(m_readdressing, &AbstractHelperProgressPage::complete, this, &RdmDiscoveryHelper::afterReaddress);

    m_confirmPatch = new ConfirmPatchPage(this, *m_model);
    m_confirmPatch->setButtonMask(Nav::Back | Nav::Finish | Nav::Cancel);
    // The page gets the commit's result, so it learns when nothing could be patched.
    m_confirmPatch->setAcceptAction([this] { return m_model->commit(); });
    addPage(ConfirmPatchFixturesPage, m_confirmPatch);

    m_capacity = new HelperInfoPage(this);
    m_capacity->setObjectName(QStringLiteral("insufficientCapacityPage"));
    m_capacity->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(InsufficientCapacityPage, m_capacity);

    m_readdressFailed = new HelperInfoPage(this);
    m_readdressFailed->setObjectName(QStringLiteral("readdressFailedPage"));
    m_readdressFailed->setButtonMask(Nav::Back | Nav::Cancel);
    addPage(ReaddressFailedPage, m_readdressFailed);
}

void RdmDiscoveryHelper::retranslateUi()
{
    HelperWidget::retranslateUi();
    setTitle(tr("Discover Fixtures"));
    m_model->retranslate();
    m_login->setMessage(tr("You must log in to perform discovery."));
    m_capacity->setTitle(tr("There is insufficient capacity to add this patch."));
    m_capacity->setSubtitle(
        tr("Adding this patch will exceed the maximum of %1 patched channels.").arg(m_model->patchCapacity()));
    m_readdressFailed->setTitle(tr("Some devices did not take their new address."));
    // The number is that of the last readdressing, which is why afterReaddress calls this function
    // before it shows the failure page.
    const int failed = int(m_model->readdressFailures().size());
    m_readdressFailed->setSubtitle(
        tr("%n device(s) did not confirm the new start address. Nothing has been patched.", "", failed));
    for (HelperPage* page : findChildren<HelperPage*>())
        page->retranslateUi();
}

void RdmDiscoveryHelper::startDiscovery()
{
    // The devices page is put in ahead of the progress page, so that it is there to return to when
    // the discovery completes.
    showPageSequence({DiscoveredDevicesPage, DiscoveringPage});
}

void RdmDiscoveryHelper::nextPage(HelperPageId id)
{
    switch (id) {
    case StartPage:
        if (m_model->isAuthenticated())
            startDiscovery();
        else
            showPage(LoginPage);
        break;
    case DiscoveredDevicesPage:
        // The list is taken over only on leaving the page, so after repeated discoveries the last
        // one counts.
        m_model->setDevices();
        if (m_model->hasUnknownTypes())
            showPage(FixtureTypesPage);
        else
            continueWithKnownTypes();
        break;
    case FixtureTypesPage:
        if (m_model->hasUnknownTypes()) {
            const QVariant answer = execDialog(this, tr("Some of the discovered devices have an unknown type."),
                                               tr("If you continue, those devices might be readdressed but they "
                                                  "will not be patched."),
                                               {{tr("Cancel"), 3, QVariant(false)}, {tr("Continue"), 2, QVariant(true)}});
            // An invalid answer is treated like Cancel: the user stays on the page and can still
            // choose types.
            if (!(answer.isValid() && answer.toBool()))
                break;
        }
        continueWithKnownTypes();
        break;
    case ConfirmReaddressDevicesPage:
        showPage(ReaddressingPage);
        break;
    // The other pages go on through their own signals or have no next step.
    default:
        break;
    }
}

void RdmDiscoveryHelper::continueWithKnownTypes()
{
    // Has to come first: the steps after it judge the devices by the types set here.
    m_model->assignTypes();
    if (m_model->hasExistingPatch())
        showPage(ExistingPatchChoicePage);
    else
        checkConflicts();
}

// Reached again whenever the user goes back and chooses anew, so it rebuilds the state from the
// devices. Without conflicts only the capacity is left to check; perfect clashes are put to the
// user first; other conflicts lead straight to new addresses.
void RdmDiscoveryHelper::checkConflicts()
{
    // If addresses went out in an earlier pass, the list has to show where the devices are now
    // before the patch is laid over it.
    m_model->takeNewAddresses();
    m_model->applyExistingPatch();
    if (!m_model->hasConflicts()) {
        // Drops addresses picked in an earlier pass, for which a device would still count as one
        // that has to move and has not confirmed.
        m_model->resetAddresses();
        continueWithCapacity();
    } else if (m_model->hasPerfectClashes()) {
        showPage(KeepPerfectClashesChoicePage);
    } else {
        addressDevices();
    }
}

void RdmDiscoveryHelper::addressDevices()
{
    m_model->takeNewAddresses();
    // Each pass starts without the addresses picked under an earlier answer about the clashes.
    m_model->resetAddresses();
    // If the clashes that are to be kept were the only conflicts, nothing has to move. Otherwise
    // autoAddress both tests whether a layout exists and picks the addresses that the confirmation
    // page is about.
    if (!m_model->needsReaddressing())
        continueWithCapacity();
    else if (m_model->autoAddress())
        showPage(ConfirmReaddressDevicesPage);
    else
        showPage(BestFitFailedInfoPage);
}

void RdmDiscoveryHelper::afterReaddress()
{
    // A single device without confirmation stops the way to the patch; commit makes the same test
    // again.
    if (!m_model->addressesConfirmed()) {
        retranslateUi();
        showPage(ReaddressFailedPage);
        return;
    }
    continueWithCapacity();
}

void RdmDiscoveryHelper::continueWithCapacity()
{
    if (m_model->hasCapacityForPatch()) {
        showPage(ConfirmPatchFixturesPage);
    } else {
        // Written again here, as the capacity may have changed since the texts were last set.
        m_capacity->setSubtitle(
            tr("Adding this patch will exceed the maximum of %1 patched channels.").arg(m_model->patchCapacity()));
        showPage(InsufficientCapacityPage);
    }
}
