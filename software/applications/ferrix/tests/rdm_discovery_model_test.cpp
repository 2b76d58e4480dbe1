/*
 * Feeds made-up reports to the discovery model and checks what it concludes about addresses,
 * clashes, the existing patch and new addresses. `fill` turns Reported rows into DeviceInfo
 * records and rebuilds the device list, `applyExistingPatch` then adds the patch flags and works
 * out the free ranges, and `resetAddresses` followed by `autoAddress` chooses new addresses.
 * Reports count channels from 1 while the model and the patch points count from 0, so a device
 * reported at 5 is expected at 4. The table-driven tests build a fresh model for each row, so no
 * state carries over between rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QtTest/QAbstractItemModelTester>

#include "helpers/rdm_discovery/rdm_discovery_model.h"

namespace rdm_discovery_model_test {

using Model = Rdm::DiscoveryModel;
using Device = Model::DiscoveredDevice;
constexpr uint16_t Maker = 0x4f52;
// Devices that perfectly clash with a twin and also overlap a different device carry both flags,
// so neither flag excludes the other.
constexpr uint8_t CP = Model::Clash | Model::PerfectClash;

// One reported device; start is the 1-based address as RDM reports it.
struct Reported
{
    uint32_t id;
    uint16_t start;
    uint16_t footprint;
    uint16_t model = 0x0100;
    uint32_t fixture = Model::NoFixture;
    uint8_t personality = 1;
};

// The manufacturer and sub-device are the same for each report, so within these tests r.id alone
// tells devices apart.
Rdm::DeviceInfo infoOf(const Reported& r)
{
    Rdm::DeviceInfo info;
    info.id = Rdm::DeviceId{Maker, 0, r.id};
    info.deviceModelId = r.model;
    info.currentPersonality = r.personality;
    info.personalityCount = 1;
    info.dmxFootprint = r.footprint;
    info.dmxStartAddress = r.start;
    return info;
}

// Rebuilds the model's devices from the rows. Ids must differ within one list, because the fixture
// links are kept in a map by id and a repeated id would overwrite the earlier link.
void fill(Model& model, const std::vector<Reported>& reported)
{
    std::vector<Rdm::DeviceInfo> infos;
    std::map<uint32_t, uint32_t> fixtures;
    for (const Reported& r : reported) {
        infos.push_back(infoOf(r));
        fixtures[r.id] = r.fixture;
    }
    // The lambda holds its own copy of the map, so it does not depend on this function's locals.
    // `at` throws if the model asks about a device that was not reported.
    model.rebuildDevices(infos, [fixtures](const Rdm::DeviceId& uid) { return fixtures.at(uid.deviceId); });
}

// Throws instead of returning null, so a device the model left out fails the test with an
// exception rather than a bad dereference. The reference points into the model's own list and must
// not be used after a rebuild.
const Device& deviceOf(const Model& model, uint32_t id)
{
    for (const auto& d : model.devices())
        if (d->uid.deviceId == id)
            return *d;
    throw std::out_of_range("no such device");
}

// Builds a patch entry on universe 1; `first` is 0-based, unlike Reported::start. An element of -1
// makes a secondary entry, which gets a link value of 5 where ordinary entries have -1.
PatchPoint point(int32_t fixture, int32_t group, uint16_t first, uint16_t count, int32_t element = 1)
{
    PatchPoint p;
    p.sourceId = fixture;
    p.elementId = element;
    p.linkValue = element == -1 ? 5 : -1;
    p.universeId = 1;
    p.patchPoint = group;
    p.firstChannel = first;
    p.channelCount = count;
    return p;
}

// Every fixture of these tests has a type whose patch group 0 has `channels` channels.
Model::PatchGroupChannels typesWith(std::map<int32_t, int> channels)
{
    // Answers -1 for an unlisted fixture or for any group other than 0. With {{7, 10}}, fixture 7
    // group 0 gives 10, while fixture 7 group 1 and fixture 8 group 0 both give -1.
    return [channels](int32_t fixture, int32_t group) {
        auto found = channels.find(fixture);
        return group == 0 && found != channels.end() ? found->second : -1;
    };
}

struct ClashCase
{
    std::string name;
    std::vector<Reported> devices;
    // Compared for equality, so an unexpected extra flag fails the case as much as a missing one.
    std::map<uint32_t, uint8_t> flags;  // by device id
    // Left empty where the order is not checked.
    std::vector<uint32_t> order;        // device ids after sorting
};

TEST(RdmDiscoveryModelTest, ClashesAndPerfectClashesFollowTheChannelRanges)
{
    // Ranges are half-open after conversion: starts 1 and 5 with 10 channels cover 0..9 and 4..13
    // and clash, while starts 1 and 11 cover 0..9 and 10..19 and do not. A perfect clash needs the
    // same address, type, personality and fixture link. The wide device covers 0..99 and must be
    // compared with both narrow ones, not just its neighbour in the sorted list. Devices without
    // an address sort last.
    const std::vector<ClashCase> cases = {
        {"identical devices at one address", {{1, 1, 10}, {2, 1, 10}}, {{1, Model::PerfectClash}, {2, Model::PerfectClash}}, {}},
        {"different types overlapping", {{1, 1, 10}, {2, 5, 10, 0x0200}}, {{1, Model::Clash}, {2, Model::Clash}}, {}},
        {"same type, other address", {{1, 1, 10}, {2, 5, 10}}, {{1, Model::Clash}, {2, Model::Clash}}, {}},
        {"same type, other personality", {{1, 1, 10}, {2, 1, 10, 0x0100, Model::NoFixture, 2}},
         {{1, Model::Clash}, {2, Model::Clash}}, {}},
        {"identical but linked to other fixtures", {{1, 1, 10, 0x0100, 7}, {2, 1, 10, 0x0100, 8}},
         {{1, Model::Clash}, {2, Model::Clash}}, {}},
        {"adjacent ranges", {{1, 1, 10}, {2, 11, 10}}, {{1, 0}, {2, 0}}, {}},
        {"one wide device over two narrow ones", {{1, 1, 100, 0x0100}, {2, 11, 10, 0x0200}, {3, 51, 10, 0x0300}},
         {{1, Model::Clash}, {2, Model::Clash}, {3, Model::Clash}}, {1, 2, 3}},
        {"the narrow ones alone", {{2, 11, 10, 0x0200}, {3, 51, 10, 0x0300}}, {{2, 0}, {3, 0}}, {}},
        {"a wide one clashes and an identical pair inside it", {{1, 1, 100, 0x0100}, {2, 11, 10, 0x0200}, {3, 11, 10, 0x0200}},
         {{1, Model::Clash}, {2, CP}, {3, CP}}, {}},
        {"devices without an address clash with each other only",
         {{1, 0xFFFF, 4}, {2, 0xFFFF, 4}, {3, 0xFFFF, 4, 0x0200}, {4, 1, 4}},
         {{1, CP}, {2, CP}, {3, Model::Clash}, {4, 0}}, {4, 1, 2, 3}},
        {"sorted by address, then type", {{1, 100, 4, 0x0300}, {2, 1, 4, 0x0200}, {3, 100, 4, 0x0100}},
         {{1, Model::Clash}, {2, 0}, {3, Model::Clash}}, {2, 3, 1}},
    };
    for (const ClashCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        fill(model, c.devices);
        for (const auto& [id, flags] : c.flags)
            EXPECT_EQ(deviceOf(model, id).flags, flags) << "device " << id;
        if (!c.order.empty()) {
            std::vector<uint32_t> order;
            for (const auto& d : model.devices())
                order.push_back(d->uid.deviceId);
            EXPECT_EQ(order, c.order);
        }
    }
}

TEST(RdmDiscoveryModelTest, ReportsBecomeDevicesWithZeroBasedAddresses)
{
    Model model;
    // Devices 3 (footprint 0) and 5 (513 channels) are dropped, leaving 1, 2, 4 and 6. Device 6
    // stays although 512 channels from address 30 run past the universe: the filter looks at the
    // width, not at where the range ends.
    fill(model, {{1, 1, 10, 0x0100, 42}, {2, 0xFFFF, 3}, {3, 20, 0}, {4, 0, 6}, {5, 1, 513}, {6, 30, 512}});
    ASSERT_EQ(model.devices().size(), 4u) << "a device of footprint 0, or wider than a universe, is left out";
    EXPECT_EQ(deviceOf(model, 6).footprint, 512u) << "a whole universe is still a footprint";
    const Device& first = deviceOf(model, 1);
    EXPECT_EQ(first.address, 0u);
    EXPECT_EQ(first.newAddress, 0u);
    EXPECT_EQ(first.fixtureId, 42u);
    // The key joins the manufacturer, the model id and the current personality, here the default
    // 1.
    EXPECT_EQ(first.rdmKey, RdmKey(Maker, 0x0100, 1));
    // A rebuild leaves the patch group and the fixture type unset, so later tests fill them in by
    // hand before asking about the patch.
    EXPECT_EQ(first.patchGroup, Model::NoPatchGroup);
    EXPECT_FALSE(first.fixtureModelKey.isValid());
    EXPECT_EQ(deviceOf(model, 2).address, Model::NoAddress);
    EXPECT_EQ(deviceOf(model, 4).address, Model::NoAddress) << "a reported 0 is no address, not a wrapped one";
}

struct PatchCase
{
    std::string name;
    std::vector<Reported> devices;
    std::vector<PatchPoint> points;
    // Passed to applyExistingPatch: true leaves the patch in place, false discards it and frees
    // its channels.
    bool keep;
    std::map<uint32_t, uint8_t> flags;
    // First channel and channel count come first in each entry; the third value equals the first
    // channel in all these cases.
    std::vector<Model::FreeRange> ranges;
    // How many patch entries the call hands back as removed; 0 whenever the patch is kept.
    size_t removed;
};

TEST(RdmDiscoveryModelTest, TheExistingPatchGivesConflictsMatchesAndFreeRanges)
{
    const PatchPoint fixture7 = point(7, 0, 0, 10);
    // Element -1 makes this a secondary entry on channels 200..211. It takes up channels, yet a
    // device with the same fixture, address and channel count still gets a conflict instead of a
    // match.
    const PatchPoint secondary = point(9, 0, 200, 12, -1);
    // A match needs the fixture, the address and the channel count to agree; if one differs,
    // overlapping the patch is a conflict. With entries on 0..9 and 200..211, the gaps are 10..199
    // (190 channels) and 212..511 (300 channels). Devices do not shrink the free ranges. A start
    // of 505 with 10 channels reaches channel 513, beyond the last channel 511, while 503 ends
    // exactly on it.
    const std::vector<PatchCase> cases = {
        {"kept patch holds the device's fixture at its address", {{1, 1, 10, 0x0100, 7}}, {fixture7}, true,
         {{1, Model::MatchesPatch | Model::Kept}}, {{10, 502, 10}}, 0},
        {"another device on the patched channels", {{1, 5, 10}}, {fixture7}, true, {{1, Model::PatchConflict}},
         {{10, 502, 10}}, 0},
        {"its fixture, but a different channel count", {{1, 1, 12, 0x0100, 7}}, {fixture7}, true,
         {{1, Model::PatchConflict}}, {{10, 502, 10}}, 0},
        {"its fixture, but another address", {{1, 21, 10, 0x0100, 7}}, {fixture7}, true, {{1, 0}}, {{10, 502, 10}}, 0},
        {"a secondary entry uses channels but matches nothing", {{1, 201, 12, 0x0100, 9}}, {fixture7, secondary}, true,
         {{1, Model::PatchConflict}}, {{10, 190, 10}, {212, 300, 212}}, 0},
        {"discarded patch: no conflict, every point removed", {{1, 5, 10}, {2, 1, 10, 0x0200, 7}}, {fixture7, secondary},
         false, {{1, Model::Clash}, {2, Model::Clash}}, {{0, 512, 0}}, 2},
        {"past the last channel", {{1, 505, 10}}, {}, false, {{1, Model::PatchConflict}}, {{0, 512, 0}}, 0},
        {"ends on the last channel", {{1, 503, 10}}, {}, true, {{1, 0}}, {{0, 512, 0}}, 0},
        {"without an address", {{1, 0xFFFF, 1}}, {}, true, {{1, Model::PatchConflict}}, {{0, 512, 0}}, 0},
        {"free ranges between patches", {}, {point(1, 0, 10, 90), point(2, 0, 130, 382)}, true, {},
         {{0, 10, 0}, {100, 30, 100}}, 0},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        fill(model, c.devices);
        // Group 0 is the group the patch entries use and the one for which typesWith knows a
        // channel count.
        for (const auto& d : model.devices())
            d->patchGroup = 0;
        const PatchIndex removed = model.applyExistingPatch(c.points, c.keep, typesWith({{7, 10}, {9, 12}}));
        EXPECT_EQ(removed.size(), c.removed);
        for (const auto& [id, flags] : c.flags)
            EXPECT_EQ(deviceOf(model, id).flags, flags) << "device " << id;
        EXPECT_EQ(model.freeRanges(), c.ranges);
    }
}

// Both devices report channels 0..9, but just the first is linked to the fixture patched there. It
// is kept, so the second has to make way.
TEST(RdmDiscoveryModelTest, AKeptDeviceIsNeitherReaddressedNorPatched)
{
    Model model;
    fill(model, {{1, 1, 10, 0x0100, 7}, {2, 1, 10}});
    for (const auto& d : model.devices()) {
        d->patchGroup = 0;
        // Both devices get a type and a group, so being kept is the sole reason for device 1 to be
        // missing from the patchable list below.
        d->fixtureModelKey = FixtureModelKey(3, 8, 0);
    }
    model.applyExistingPatch({point(7, 0, 0, 10)}, true, typesWith({{7, 10}}));
    // Checks the premise first: if device 1 were not kept, the expectations below would fail for a
    // misleading reason.
    ASSERT_TRUE(deviceOf(model, 1).has(Model::Kept));
    model.resetAddresses();
    EXPECT_EQ(model.autoAddress(false), Model::AutoAddressResult::Placed);
    EXPECT_EQ(deviceOf(model, 1).newAddress, 0u) << "kept where it is";
    // The patch holds 0..9, so the first free channel is 10.
    EXPECT_EQ(deviceOf(model, 2).newAddress, 10u);
    const std::vector<Device*> patchable = model.patchableDevices();
    ASSERT_EQ(patchable.size(), 1u);
    EXPECT_EQ(patchable[0]->uid.deviceId, 2u);
    // Device 2 is listed because its address changes from 0 to 10; device 1 ends at the address it
    // reported.
    const std::vector<Device*> readdressed = model.readdressedDevices();
    ASSERT_EQ(readdressed.size(), 1u);
    EXPECT_EQ(readdressed[0]->uid.deviceId, 2u);
}

struct QuestionCase
{
    std::string name;
    std::vector<Reported> devices;
    // The last two are the answers of needsReaddressing(true), where perfect clashes may stay, and
    // needsReaddressing(false), where they must be split.
    bool conflicts, perfectClashes, readdressKeeping, readdressDropping;
};

TEST(RdmDiscoveryModelTest, QuestionsAboutReaddressing)
{
    // The perfect clash is the row where the two readdressing answers differ: identical devices
    // may share an address on purpose, so they need a move only when they are to be split up. A
    // range beyond the universe counts as a conflict even for a single device.
    const std::vector<QuestionCase> cases = {
        {"nothing overlaps", {{1, 1, 10}, {2, 11, 10}}, false, false, false, false},
        {"a perfect clash only", {{1, 1, 10}, {2, 1, 10}}, true, true, false, true},
        {"a clash", {{1, 1, 10}, {2, 5, 10, 0x0200}}, true, false, true, true},
        {"past the universe", {{1, 510, 10}}, true, false, true, true},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        fill(model, c.devices);
        model.applyExistingPatch({}, false, {});
        EXPECT_EQ(model.hasConflicts(), c.conflicts);
        EXPECT_EQ(model.hasPerfectClashes(), c.perfectClashes);
        EXPECT_EQ(model.needsReaddressing(true), c.readdressKeeping);
        EXPECT_EQ(model.needsReaddressing(false), c.readdressDropping);
    }
}

struct AddressCase
{
    std::string name;
    std::vector<Reported> devices;
    std::vector<PatchPoint> points;  // kept; the universe's free ranges are what they leave
    bool keepPerfectClashes;
    Model::AutoAddressResult result;
    // Holds 0-based addresses, including those of devices expected to stay, whose value is the
    // reported start minus 1.
    std::map<uint32_t, uint32_t> newAddresses;
    // Listed in the order of the model's device list, because the comparison is between vectors.
    std::vector<uint32_t> unplaced;
};

TEST(RdmDiscoveryModelTest, AutoAddressPacksGroupsIntoTheBestFittingRange)
{
    using R = Model::AutoAddressResult;
    // Leaves the free ranges [0, 10) and [100, 130).
    const std::vector<PatchPoint> twoRanges = {point(50, 0, 10, 90), point(51, 0, 130, 382)};
    // Channels 10..511 are taken, which leaves 0..9.
    const std::vector<PatchPoint> tenFree = {point(50, 0, 10, 502)};
    // Larger needs go first. In the first case the 20 channels do not fit 0..9 and take 100..119;
    // one 8 then takes 0..7 and the other 120..127. In the case with 0..23 patched, device 3 stays
    // on 99..110, so device 2 (6 channels) goes to 24 and device 1 to 30. NoRoom means nothing
    // moved and nothing is listed as unplaced; OutOfSpace means some devices were placed and the
    // rest keep their addresses.
    const std::vector<AddressCase> cases = {
        {"groups of 20, 8 and 8 over [0, 10) and [100, 130)",
         {{1, 301, 20, 0x0100}, {2, 301, 8, 0x0200}, {3, 301, 8, 0x0300}}, twoRanges, false, R::Placed,
         {{1, 100}, {2, 0}, {3, 120}}, {}},
        {"identical devices kept together share one address", {{1, 1, 10}, {2, 1, 10}, {3, 1, 10, 0x0200}}, {}, true,
         R::Placed, {{1, 0}, {2, 0}, {3, 10}}, {}},
        {"identical devices split up each get their own", {{1, 1, 10}, {2, 1, 10}, {3, 1, 10, 0x0200}}, {}, false,
         R::Placed, {{1, 0}, {2, 10}, {3, 20}}, {}},
        {"the largest group fits nowhere", {{1, 1, 20}, {2, 1, 4, 0x0200}}, tenFree, false, R::NoRoom,
         {{1, 0}, {2, 0}}, {}},
        {"room for the first, not the rest: they stay where they are",
         {{1, 101, 10, 0x0100}, {2, 201, 10, 0x0200}, {3, 301, 4, 0x0300}}, tenFree, false, R::OutOfSpace,
         {{1, 0}, {2, 200}, {3, 300}}, {2, 3}},
        {"devices without an address get one", {{1, 0xFFFF, 6}, {2, 0xFFFF, 6}}, {}, false, R::Placed,
         {{1, 0}, {2, 6}}, {}},
        {"a device clashing with nothing stays, the others go round it",
         {{1, 1, 4, 0x0100}, {2, 10, 6, 0x0200}, {3, 100, 12, 0x0300}}, {point(50, 0, 0, 24)}, false, R::Placed,
         {{1, 30}, {2, 24}, {3, 99}}, {}},
        {"identical devices kept together and clashing with nothing else stay",
         {{1, 101, 10}, {2, 101, 10}, {3, 1, 8, 0x0200}, {4, 3, 8, 0x0300}}, {}, true, R::Placed,
         {{1, 100}, {2, 100}, {3, 0}, {4, 8}}, {}},
        {"identical devices split up move, the first with the others",
         {{1, 101, 10}, {2, 101, 10}, {3, 1, 8, 0x0200}, {4, 3, 8, 0x0300}}, {}, false, R::Placed,
         {{1, 0}, {2, 10}, {3, 20}, {4, 28}}, {}},
        {"a range's own end is respected", {{1, 1, 6}, {2, 2, 6}}, tenFree, false, R::OutOfSpace,
         {{1, 0}, {2, 1}}, {2}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        fill(model, c.devices);
        // The patch must be kept here, since discarding it would free the whole universe and the
        // prepared gaps would vanish. No device in these cases is linked to a fixture, so no
        // channel lookup is supplied.
        model.applyExistingPatch(c.points, true, {});
        // Runs before autoAddress so that the new addresses start from the reported ones; devices
        // that stay or find no room are expected to show exactly those.
        model.resetAddresses();
        EXPECT_EQ(model.autoAddress(c.keepPerfectClashes), c.result);
        for (const auto& [id, address] : c.newAddresses)
            EXPECT_EQ(deviceOf(model, id).newAddress, address) << "device " << id;
        std::vector<uint32_t> unplaced;
        for (const Device* d : model.unplacedDevices())
            unplaced.push_back(d->uid.deviceId);
        EXPECT_EQ(unplaced, c.unplaced);
    }
}

TEST(RdmDiscoveryModelTest, TheListShowsDevicesAndTheProxiesPickThemOut)
{
    RdmDiscoveryDeviceModel model;
    // Attached before any rows exist, so the tester also watches the model while it is filled. In
    // Fatal mode a broken model rule aborts the program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<Rdm::DeviceInfo> infos = {infoOf({0x12ab, 1, 10, 0x0100}), infoOf({0x12ac, 1, 10, 0x0200}),
                                          infoOf({0x12ad, 21, 4, 0x0300, 7})};
    // A non-zero sub-device is appended to the displayed id, giving "000012ac:3".
    infos[1].id.subDevice = 3;
    model.setDevices(infos, [](const Rdm::DeviceId& uid) { return uid.deviceId == 0x12ad ? 7u : Model::NoFixture; });
    ASSERT_EQ(model.rowCount(), 3);
    for (const auto& d : model.devices()) {
        d->fixtureModelKey = FixtureModelKey(3, 8, 0);
        // Without a patch group the second device cannot be patched, though it can still be
        // readdressed.
        d->patchGroup = d->uid.deviceId == 0x12ac ? Model::NoPatchGroup : 0;
    }
    // The third device starts at 20 with 4 channels and is linked to fixture 7, just like this
    // entry, so it is kept.
    model.applyExistingPatch({point(7, 0, 20, 4)}, true, typesWith({{7, 4}}));
    model.resetAddresses();
    // Channels 0..19 are free ahead of the kept device, which is exactly enough for the two
    // clashing devices of 10 channels.
    ASSERT_EQ(model.autoAddress(false), Model::AutoAddressResult::Placed);
    // The devices were changed through pointers, which tells no view or proxy anything, so the
    // change is announced here.
    model.announceDeviceChanges();

    const auto cell = [&model](int row, int role) { return model.index(row).data(role); };
    EXPECT_EQ(cell(0, Qt::DisplayRole).toString(), QStringLiteral("000012ab"));
    EXPECT_EQ(cell(1, Qt::DisplayRole).toString(), QStringLiteral("000012ac:3"));
    EXPECT_EQ(cell(2, RdmDiscoveryDeviceModel::AddressRole).toUInt(), 20u);
    EXPECT_EQ(cell(2, RdmDiscoveryDeviceModel::FixtureIdRole).toUInt(), 7u);
    EXPECT_EQ(cell(0, RdmDiscoveryDeviceModel::FixtureIdRole).toUInt(), Model::NoFixture);
    EXPECT_EQ(cell(0, RdmDiscoveryDeviceModel::FixtureModelKeyRole).value<FixtureModelKey>(), FixtureModelKey(3, 8, 0));
    EXPECT_FALSE(cell(2, RdmDiscoveryDeviceModel::NotKeptRole).toBool());
    EXPECT_TRUE(cell(0, RdmDiscoveryDeviceModel::PatchableRole).toBool());
    EXPECT_FALSE(cell(1, RdmDiscoveryDeviceModel::PatchableRole).toBool()) << "no single patch group";
    EXPECT_FALSE(cell(0, Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    RdmDiscoveryPatchFilterModel patch;
    patch.setSourceModel(&model);
    RdmDiscoveryReaddressFilterModel readdress;
    readdress.setSourceModel(&model);
    // Sorting comes first so that the rows have a defined order before they are read.
    const auto texts = [](QSortFilterProxyModel& proxy) {
        proxy.sort(0);
        QStringList rows;
        for (int row = 0; row < proxy.rowCount(); ++row)
            rows << proxy.index(row, 0).data().toString();
        return rows;
    };
    // The second device has no patch group and the third is kept, so one row remains.
    EXPECT_EQ(texts(patch), QStringList{QStringLiteral("000012ab")});
    // Of the two clashing devices the first keeps channel 0, the second moves to 10.
    EXPECT_EQ(texts(readdress), QStringList{QStringLiteral("000012ac:3")});
    EXPECT_EQ(cell(0, RdmDiscoveryDeviceModel::NewAddressRole).toUInt(), 0u);
    EXPECT_EQ(cell(1, RdmDiscoveryDeviceModel::NewAddressRole).toUInt(), 10u);
}

} // namespace rdm_discovery_model_test
