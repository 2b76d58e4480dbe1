#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "output/controller.h"
#include "output/fixture_element.h"
#include "output/kinet_power_supply.h"
#include "output/patch_record.h"
#include "output/universe.h"
#include "output_test_support.h"
#include "play_test_support.h"
#include "playback/output_drivers.h"
#include "playback/output_live.h"
#include "playback/playback_base.h"
#include "project_load_test_support.h"

// The bytes a flush sends come from the level arrays that the players write after their
// refreshes; what the channels themselves read (OutputChannel::level, the road of the
// channel queries and of the flush before the arrays) is the reference they must match.
namespace output_levels_test {

using output_test::ScopedReceiver;

// --- One player, one driver set -------------------------------------------------------

// A stored fixture (pan 16 bits at channels 0-1, tilt at 2) and its player, a controller
// and a universe of the kind in the same database.
struct TapRig : play_test::Rig
{
    explicit TapRig(UniverseAddress address = UniverseAddress(UniverseAddress::ArtNet, 1),
                    DmxRefreshRate rate = DmxRefreshRate::Slow)
        : play_test::Rig(parameters())
    {
        Archive::EditContext context(database);
        auto* made = new Controller;
        made->setKind(1);
        made->setDmxRefreshRate(rate);
        controller = addStored(made);
        universeId = addStored(new Universe(controller, address));
        context.commit();
        set = std::make_unique<OutputDrivers>(static_cast<int32_t>(controller));
        set->create(*universe());
        definition.parameters = parameters();
        definition.constantChannels = {ConstChanInfo(3, 0x42)};
        definition.patchPoints = {PatchPointData(0, 8)};
    }

    static std::map<uint32_t, Parameter> parameters()
    {
        std::map<uint32_t, Parameter> all;
        all[play_test::kPan] = play_test::definition(true, 0x1234);
        all[play_test::kPan].patchOffset = 0;
        all[play_test::kTilt] = play_test::definition(false, 0x56);
        all[play_test::kTilt].patchOffset = 2;
        return all;
    }
    template <class T>
    Archive::ObjectId addStored(T* object)
    {
        Archive::ObjectPtr<T> handle = Archive::ObjectPtr<T>::fromNewObject(object);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::add(T::ARRAY_ID, id, handle, database);
        return id;
    }
    Archive::ConstObjectPtr<Universe> universe() const { return Archive::get<Universe>(universeId, database); }
    void patchAt(uint16_t start, uint16_t count = 8)
    {
        set->patchElement(*universe(), definition, PatchRecord(elementId, 0, start, count), *player);
    }
    // The levels of the universe's one record of the next flush.
    std::vector<uint8_t> flushed()
    {
        ScopedReceiver live;
        set->flushAll();
        live.receiver.deliver();
        if (live.receiver.records.empty())
            return {};
        const LiveOutputRecord& record = live.receiver.records.front();
        const int offset = LiveOutputRecord::levelOffset(record.kind());
        return {record.bytes.begin() + offset, record.bytes.begin() + offset + LiveOutputRecord::LEVEL_COUNT};
    }

    Archive::ObjectId controller = 0;
    Archive::ObjectId universeId = 0;
    FixtureModelElement definition;
    std::unique_ptr<OutputDrivers> set;
};

TEST(OutputLevels, ChannelsRepeatingAConstantOrNothingSendThatInsteadOfReadingThroughIt)
{
    TapRig rig;
    // Channel 4 repeats tilt, 5 the constant, 6 channel 7, which nothing drives.
    rig.definition.duplicateChannels = {DuplicateChanInfo(4, 2), DuplicateChanInfo(5, 3), DuplicateChanInfo(6, 7)};
    rig.patchAt(10);
    const std::vector<uint8_t> levels = rig.flushed();
    ASSERT_EQ(levels.size(), 512u);
    const std::vector<uint8_t> element(levels.begin() + 10, levels.begin() + 18);
    EXPECT_EQ(element, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x42, 0x56, 0x42, 0, 0}));
    const auto& channels = *rig.set->channels(*rig.universe());
    EXPECT_EQ(channels[15].level(), 0x42);
    EXPECT_FALSE(channels[16].patched()) << "a repeat of nothing is no source";
}

TEST(OutputLevels, TheFlushSendsWhatThePlayerWroteAtItsLastRefreshAndParkedLevelsOverIt)
{
    TapRig rig;
    rig.patchAt(10);
    // Linked before any refresh: the parameters' bytes as they stand.
    EXPECT_EQ(rig.flushed()[10], 0x12);

    play_test::Playback playback;
    rig.add(playback, play_test::kPan, 0xABCD, 0);
    rig.add(playback, play_test::kTilt, 0x77, 0);
    rig.player->refresh();
    std::vector<uint8_t> levels = rig.flushed();
    EXPECT_EQ(levels[10], 0xAB);
    EXPECT_EQ(levels[11], 0xCD);
    EXPECT_EQ(levels[12], 0x77);
    EXPECT_EQ(levels[13], 0x42);

    ASSERT_TRUE(rig.set->parkChannel(static_cast<int32_t>(rig.universeId), 12, 0x05));
    ASSERT_TRUE(rig.set->parkChannel(static_cast<int32_t>(rig.universeId), 500, 0x06));
    rig.player->refresh();
    levels = rig.flushed();
    EXPECT_EQ(levels[12], 0x05) << "parked over its player's byte";
    EXPECT_EQ(levels[500], 0x06) << "parked on a channel without a source";
    EXPECT_EQ(levels[11], 0xCD);
    rig.set->unparkChannel(static_cast<int32_t>(rig.universeId), 12);
    rig.set->unparkChannel(static_cast<int32_t>(rig.universeId), 500);
    levels = rig.flushed();
    EXPECT_EQ(levels[12], 0x77);
    EXPECT_EQ(levels[500], 0);
}

TEST(OutputLevels, AChannelTableAndItsPlayerMayGoInEitherOrder)
{
    {
        // The universe goes first: the player's taps go with it, and its next refresh
        // writes nowhere.
        TapRig rig;
        rig.patchAt(10);
        EXPECT_EQ(rig.player->outputTapCount(), 3u);
        rig.set->removeUniverse(*rig.universe());
        EXPECT_EQ(rig.player->outputTapCount(), 0u);
        rig.player->refresh();
    }
    {
        // The player goes first: the channels keep its last bytes and name no writer.
        TapRig rig;
        rig.patchAt(10);
        rig.player.reset();
        EXPECT_EQ(rig.flushed()[10], 0x12);
        rig.set.reset();
    }
    {
        // Unpatched, the channels send 0 and the taps are gone; patched again, they are back.
        TapRig rig;
        rig.patchAt(10);
        rig.set->unpatchRange(*rig.universe(), PatchRecord(rig.elementId, 0, 10, 8));
        EXPECT_EQ(rig.player->outputTapCount(), 0u);
        EXPECT_EQ(rig.flushed()[10], 0);
        rig.patchAt(20);
        EXPECT_EQ(rig.player->outputTapCount(), 3u);
        EXPECT_EQ(rig.flushed()[20], 0x12);

        // Part of the range unpatched: the rest is still written.
        rig.set->unpatchRange(*rig.universe(), PatchRecord(rig.elementId, 0, 21, 1));
        EXPECT_EQ(rig.player->outputTapCount(), 2u);
        play_test::Playback playback;
        rig.add(playback, play_test::kPan, 0x4321, 0);
        rig.add(playback, play_test::kTilt, 0x65, 0);
        rig.player->refresh();
        const std::vector<uint8_t> levels = rig.flushed();
        EXPECT_EQ(levels[20], 0x43);
        EXPECT_EQ(levels[21], 0);
        EXPECT_EQ(levels[22], 0x65);
    }
}

TEST(OutputLevels, ChannelsKeepTheirWritersWhenTheUniverseWidensAndNarrows)
{
    // A DMX port of a controller on its reduced interface count: 340 channels, then 512
    // (the arrays move), then 340 again (the channels beyond go with their taps).
    TapRig rig(UniverseAddress(UniverseAddress::Dmx, 0), static_cast<DmxRefreshRate>(3));
    ASSERT_EQ(rig.set->channels(*rig.universe())->size(), 340u);
    rig.patchAt(330, 8);
    const auto setRate = [&](DmxRefreshRate rate) {
        Archive::EditContext context(rig.database);
        Archive::edit<Controller>(rig.controller, rig.database)->setDmxRefreshRate(rate);
        context.commit();
        rig.set->refreshAll();
    };
    setRate(DmxRefreshRate::Slow);
    ASSERT_EQ(rig.set->channels(*rig.universe())->size(), 512u);

    rig.patchAt(500, 8); // the element a second time, beyond the narrow width
    EXPECT_EQ(rig.player->outputTapCount(), 6u);

    play_test::Playback playback;
    rig.add(playback, play_test::kPan, 0x9876, 0);
    rig.player->refresh();
    std::vector<uint8_t> levels = rig.flushed();
    EXPECT_EQ(levels[330], 0x98) << "written into the moved array";
    EXPECT_EQ(levels[331], 0x76);
    EXPECT_EQ(levels[500], 0x98);

    setRate(static_cast<DmxRefreshRate>(3));
    EXPECT_EQ(rig.player->outputTapCount(), 3u) << "the taps beyond the width are gone";
    rig.add(playback, play_test::kPan, 0x1111, 0);
    rig.player->refresh();
    levels = rig.flushed();
    EXPECT_EQ(levels[330], 0x11);
    EXPECT_EQ(levels[500], 0) << "beyond the universe";
}

TEST(OutputLevels, ARunOfWideParametersWritesEachCoarseByteFirstWhateverItsLength)
{
    // The run is written four parameters at a time and then one by one: lengths below,
    // at and past each multiple of four; and a run whose last parameters went (a layout
    // the engine has yet to link again) writes what the parameters left still reach.
    struct Case
    {
        size_t parameters;
        size_t removed;
    };
    const Case cases[] = {{1, 0}, {3, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}, {5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameters << " parameters, " << c.removed << " removed");
        std::map<uint32_t, Parameter> parameters;
        for (size_t p = 0; p < c.parameters; ++p)
            parameters[static_cast<uint32_t>(50 + p)] = play_test::definition(true);
        play_test::Rig rig(parameters);

        OutputTapRun run;
        for (uint16_t p = 0; p < c.parameters; ++p) {
            run.push_back({static_cast<uint16_t>(2 * p), p, 1});
            run.push_back({static_cast<uint16_t>(2 * p + 1), p, 0});
        }
        UniverseChannels channels;
        channels.reset(2 * c.parameters + 1);
        channels.levels.back() = 0xEE;
        channels.link(0, *rig.player, std::move(run));
        const size_t kept = c.parameters - c.removed;
        for (size_t p = kept; p < c.parameters; ++p)
            rig.player->removeParam(static_cast<int32_t>(50 + p));

        play_test::Playback playback;
        std::vector<uint8_t> expected(2 * c.parameters + 1, 0);
        for (size_t p = 0; p < kept; ++p) {
            const auto value = static_cast<uint16_t>(0x1201 + 0x1111 * p);
            rig.add(playback, static_cast<int32_t>(50 + p), value, 0);
            expected[2 * p] = static_cast<uint8_t>(value >> 8);
            expected[2 * p + 1] = static_cast<uint8_t>(value);
        }
        expected.back() = 0xEE; // past the run: untouched
        rig.frame();
        EXPECT_EQ(std::vector<uint8_t>(channels.levels.begin(), channels.levels.end()), expected);
    }
}

// --- The engine, frame after frame ----------------------------------------------------

// A universe's records are told apart by controller, kind and the driver's key.
struct UniverseKey
{
    int32_t controller = 0;
    uint16_t kind = 0;
    uint32_t key = 0;
    auto operator<=>(const UniverseKey&) const = default;
};
using Snapshot = std::map<UniverseKey, std::vector<uint8_t>>;

constexpr uint16_t kEngineKinds[] = {UniverseAddress::Dmx, UniverseAddress::ArtNet, UniverseAddress::Kinet,
                                     UniverseAddress::Sacn};

// What each entry's channels read now: what the next flush must send.
Snapshot channelsOf(PlaybackEngine& engine)
{
    Snapshot snapshot;
    for (OutputDrivers* set : engine.driverSets().list()) {
        for (uint16_t kind : kEngineKinds) {
            const auto* driver = static_cast<const UniverseBasedOutputDriver*>(set->driver(kind));
            if (!driver)
                continue;
            for (const auto& [key, entry] : driver->entries()) {
                std::vector<uint8_t>& levels = snapshot[{set->controllerId(), kind, key}];
                for (const OutputChannel& channel : entry.channels)
                    levels.push_back(channel.level());
            }
        }
    }
    return snapshot;
}

UniverseKey keyOf(int32_t controller, const LiveOutputRecord& record)
{
    const auto& b = record.bytes;
    const uint16_t kind = record.kind();
    if (kind == UniverseAddress::Kinet)
        return {controller, kind, ((uint32_t{b[69]} << 8) | b[70]) * 16 + b[68]};
    return {controller, kind, (uint32_t{b[66]} << 8) | b[67]};
}

// Fixtures 0-23 (pan, tilt, a constant and a repeat of tilt) on Art-Net 1 of controller A
// from channel 10, and again in part on other universes and kinds: fixtures 0-7 on sACN 7
// (A), 8-11 on DMX port 0 (A, on its reduced interface count: 340 channels) and 12-13 on
// port 2 (port 1 has no universe), 14-19 on KiNET supply 1 port 2 (B), 20 on Art-Net 2
// (B) at its last five channels, 21 over 20's (refused: its channels are patched) and 22
// across its end (refused: outside).
struct MixedOutputs
{
    explicit MixedOutputs(load_test::IntakeRig& rig) : project(rig.project)
    {
        second = project.addController();
        {
            Archive::EditContext context(project.database);
            Archive::edit<Controller>(project.controller)->setDmxRefreshRate(static_cast<DmxRefreshRate>(3));
            context.commit();
        }
        for (int i = 0; i < 2; ++i) {
            auto* supply = new KinetPowerSupply;
            supply->setIpAddress(0x0A000010 + static_cast<uint32_t>(i));
            supply->setProtocolVersion(2);
            project.addObject(supply);
        }
        sacn = add(project.controller, UniverseAddress(UniverseAddress::Sacn, 7), 0, 8, 0);
        dmx0 = add(project.controller, UniverseAddress(UniverseAddress::Dmx, 0), 8, 4, 100);
        add(project.controller, UniverseAddress(UniverseAddress::Dmx, 2), 12, 2, 0);
        kinet = add(second, UniverseAddress(UniverseAddress::Kinet, 1, 2), 14, 6, 20);
        auto* artnet = new Universe(second, UniverseAddress(UniverseAddress::ArtNet, 2));
        artnet->insertPatchRecord(record(20, 507));
        artnet->insertPatchRecord(record(21, 509));
        artnet->insertPatchRecord(record(22, 510));
        artnet2 = project.addObject(artnet);
    }

    PatchRecord record(size_t fixture, uint16_t start) const
    {
        return PatchRecord(project.elements[fixture], 0, start, load_test::kElementChannels);
    }
    Archive::ObjectId add(Archive::ObjectId controller, const UniverseAddress& address, size_t first, size_t count,
                          uint16_t start)
    {
        auto* universe = new Universe(controller, address);
        for (size_t i = 0; i < count; ++i)
            universe->insertPatchRecord(record(first + i, static_cast<uint16_t>(start + load_test::kElementChannels * i)));
        return project.addObject(universe);
    }
    // The stored universe with its owner, address or patch changed.
    static void edit(Archive::ObjectId id, const std::function<void(Universe&)>& change)
    {
        Universe changed = *Archive::get<Universe>(id);
        change(changed);
        *Archive::edit<Universe>(id) = changed;
    }

    load_test::SmallProject& project;
    Archive::ObjectId second = 0;
    Archive::ObjectId sacn = 0;
    Archive::ObjectId dmx0 = 0;
    Archive::ObjectId kinet = 0;
    Archive::ObjectId artnet2 = 0;
};

Lkel fading(const load_test::SmallProject& project, size_t fixture, int32_t parameter, uint16_t level, uint32_t fade)
{
    Lkel lkel = project.value(project.elements[fixture], parameter, level);
    lkel.setTimeA(fade);
    return lkel;
}

TEST(OutputLevels, EveryUniverseSendsWhatItsChannelsReadFrameAfterFrame)
{
    constexpr size_t kFixtures = 24;
    constexpr int kFrames = 64;
    load_test::IntakeRig rig(static_cast<int>(kFixtures));
    MixedOutputs outputs(rig);
    load_test::SmallProject& project = rig.project;

    // Underneath, a scene on every fixture; over fixtures 0-5 a scene of a higher
    // priority on tilt; a timeline whose cues fade pan on every fixture and tilt on the
    // odd ones, the latest taking over.
    std::vector<Lkel> base;
    std::vector<Lkel> high;
    for (size_t i = 0; i < kFixtures; ++i) {
        base.push_back(project.value(project.elements[i], load_test::kPan, static_cast<uint16_t>(0x1000 + 0x321 * i)));
        base.push_back(project.value(project.elements[i], load_test::kTilt, static_cast<uint16_t>(10 + i)));
        if (i < 6)
            high.push_back(project.value(project.elements[i], load_test::kTilt, static_cast<uint16_t>(200 + i)));
    }
    const auto under = project.addStaticScene(1, base);
    const auto over = project.addStaticScene(2, high, 5);
    std::vector<std::pair<int32_t, std::vector<Lkel>>> cues;
    for (int c = 0; c < 6; ++c) {
        std::vector<Lkel> look;
        for (size_t i = 0; i < kFixtures; ++i) {
            look.push_back(fading(project, i, load_test::kPan, static_cast<uint16_t>(0x2345 * (c + 1) + 0x111 * i),
                                  static_cast<uint32_t>(20 + 10 * (i % 3))));
            if (i % 2 == 1)
                look.push_back(fading(project, i, load_test::kTilt, static_cast<uint16_t>(40 * c + i), 30));
        }
        cues.emplace_back(c * 40, look);
    }
    const auto timeline = project.addTimeline(1, cues);

    rig.load();
    ScopedReceiver live;
    rig.engine.scenePlayback(under)->start(0, 0);
    rig.engine.scenePlayback(over)->start(0, 0);
    rig.engine.timelinePlayback(timeline)->start(0, 0);
    const auto artnet1 = static_cast<int32_t>(project.universeId);
    const auto controllerA = static_cast<int32_t>(project.controller);

    size_t seen = 0;
    size_t litLevels = 0;
    for (int f = 0; f < kFrames; ++f) {
        OutputDrivers* setA = rig.engine.driverSet(controllerA);
        switch (f) {
        case 3:
            setA->parkChannel(artnet1, 11, 0xEE); // pan's low byte of fixture 0
            setA->parkChannel(artnet1, 0, 0x11);  // no source
            setA->parkChannel(static_cast<int32_t>(outputs.sacn), 2, 0x22);
            break;
        case 8:
            // Fixture 3 moves to channel 300 and fixture 4 leaves: its channels send 0.
            rig.commit([&] {
                MixedOutputs::edit(project.universeId, [&](Universe& u) {
                    u.removePatchRecord(outputs.record(3, 25));
                    u.removePatchRecord(outputs.record(4, 30));
                    u.insertPatchRecord(outputs.record(3, 300));
                });
            });
            break;
        case 12:
            // Fixture 6 over fixture 5's channels (refused), fixture 7 a second time.
            rig.commit([&] {
                MixedOutputs::edit(project.universeId, [&](Universe& u) {
                    u.insertPatchRecord(outputs.record(6, 33));
                    u.insertPatchRecord(outputs.record(7, 200));
                });
            });
            break;
        case 16:
            rig.commit([&] { Archive::edit<Fixture>(project.fixtures[0])->swapPanTilt = true; });
            break;
        case 20:
            // Art-Net 2 takes another number: another entry, patched anew.
            rig.commit([&] {
                MixedOutputs::edit(outputs.artnet2, [](Universe& u) {
                    Universe renumbered(u.ownerValue(), UniverseAddress(UniverseAddress::ArtNet, 9));
                    for (const PatchRecord& r : u.patch())
                        renumbered.insertPatchRecord(r);
                    u = renumbered;
                });
            });
            break;
        case 24:
            // The sACN universe moves to controller B with its channels.
            rig.commit([&] {
                MixedOutputs::edit(outputs.sacn, [&](Universe& u) {
                    Universe moved(outputs.second, u.address());
                    for (const PatchRecord& r : u.patch())
                        moved.insertPatchRecord(r);
                    u = moved;
                });
            });
            break;
        case 28:
        case 34:
            // The DMX ports widen to 512 channels and narrow again.
            rig.commit([&] {
                Archive::edit<Controller>(project.controller)
                    ->setDmxRefreshRate(f == 28 ? DmxRefreshRate::Slow : static_cast<DmxRefreshRate>(3));
            });
            break;
        case 31:
            rig.commit([&] {
                MixedOutputs::edit(outputs.dmx0, [&](Universe& u) { u.insertPatchRecord(outputs.record(15, 400)); });
            });
            break;
        case 38:
            setA->unparkChannel(artnet1, 11);
            break;
        case 42:
            // Release: the timeline lets go with a fade; later the high scene stops.
            rig.engine.timelinePlayback(timeline)->release(rig.engine.engineTime(), 0, 20, false, true);
            break;
        case 46:
            rig.commit([&] { load_test::removeStored<FixtureElement>(project.elements[9]); });
            break;
        case 50:
            rig.engine.scenePlayback(over)->stop();
            break;
        case 54:
            rig.commit([&] { load_test::removeStored<Universe>(outputs.kinet); });
            break;
        default:
            break;
        }

        const Snapshot expected = channelsOf(rig.engine);
        rig.frames(1);
        live.receiver.deliver();
        size_t matched = 0;
        for (size_t r = seen; r < live.receiver.records.size(); ++r) {
            const LiveOutputRecord& record = live.receiver.records[r];
            const UniverseKey key = keyOf(live.receiver.controllers[r], record);
            auto it = expected.find(key);
            // A DMX port without a universe sends zeros.
            static const std::vector<uint8_t> gap;
            ASSERT_TRUE(it != expected.end() || key.kind == UniverseAddress::Dmx)
                << "frame " << f << ": a record of kind " << key.kind << " key " << key.key;
            const std::vector<uint8_t>& levels = it == expected.end() ? gap : it->second;
            matched += key.kind == UniverseAddress::Dmx ? 0 : 1;
            const int offset = LiveOutputRecord::levelOffset(key.kind);
            for (size_t c = 0; c < LiveOutputRecord::LEVEL_COUNT; ++c) {
                const uint8_t want = c < levels.size() ? levels[c] : 0;
                ASSERT_EQ(record.bytes[static_cast<size_t>(offset) + c], want)
                    << "frame " << f << ", kind " << key.kind << " key " << key.key << ", channel " << c;
                litLevels += want != 0 ? 1 : 0;
            }
        }
        if (f > 0) {
            const size_t universes = static_cast<size_t>(std::count_if(
                expected.begin(), expected.end(), [](const auto& e) { return e.first.kind != UniverseAddress::Dmx; }));
            EXPECT_EQ(matched, universes) << "frame " << f << ": every universe sent";
        }
        seen = live.receiver.records.size();
    }
    EXPECT_GT(litLevels, static_cast<size_t>(kFrames) * kFixtures * 3) << "the frames carry levels";
}

TEST(OutputLevels, EveryPlayerSendsItsLevelsHoweverFewPlayersTheFrameWalks)
{
    // The frame asks for the memory of players a few places ahead of the one it refreshes:
    // engines of fewer players than it looks ahead, as many, and more. A timeline's cue
    // fades pan in on every fixture over two to four frames (its first cue, which a start
    // plays at once, is empty), so that the frames walk the fading parameters and then the
    // settled ones; a scene sets tilt at once.
    for (const int fixtures : {1, 2, 3, 4, 5, 6, 7, 9}) {
        SCOPED_TRACE(testing::Message() << fixtures << " fixtures");
        load_test::IntakeRig rig(fixtures);
        load_test::SmallProject& project = rig.project;
        std::vector<Lkel> scene;
        std::vector<Lkel> look;
        std::vector<uint8_t> settled(10 + load_test::kElementChannels * static_cast<size_t>(fixtures), 0);
        for (size_t i = 0; i < static_cast<size_t>(fixtures); ++i) {
            const auto pan = static_cast<uint16_t>(0x1357 + 0x0F0F * i);
            const auto tilt = static_cast<uint8_t>(30 + 7 * i);
            look.push_back(fading(project, i, load_test::kPan, pan, static_cast<uint32_t>(12 + 4 * (i % 3))));
            scene.push_back(rig.tilt(tilt, i));
            uint8_t* channels = settled.data() + 10 + load_test::kElementChannels * i;
            channels[0] = static_cast<uint8_t>(pan >> 8);
            channels[1] = static_cast<uint8_t>(pan);
            channels[2] = tilt;
            channels[3] = load_test::kFixedLevel;
            channels[4] = tilt;
        }
        const auto under = project.addStaticScene(1, scene);
        const auto timeline = project.addTimeline(1, {{0, {}}, {1, look}, {100000, {}}});
        rig.load();
        ScopedReceiver live;
        rig.engine.scenePlayback(under)->start(0, 0);
        rig.engine.timelinePlayback(timeline)->start(0, 0);

        constexpr int kFrames = 12;
        std::vector<uint8_t> sent;
        bool fading = false;
        for (int f = 0; f < kFrames; ++f) {
            const Snapshot expected = channelsOf(rig.engine);
            live.receiver.records.clear();
            live.receiver.controllers.clear();
            rig.frames(1);
            live.receiver.deliver();
            if (f == 0)
                continue; // the first frame sends what no frame computed yet
            ASSERT_EQ(live.receiver.records.size(), 1u) << "frame " << f;
            const LiveOutputRecord& record = live.receiver.records.front();
            const std::vector<uint8_t>& levels = expected.at(keyOf(live.receiver.controllers.front(), record));
            const size_t offset = static_cast<size_t>(LiveOutputRecord::levelOffset(record.kind()));
            sent.assign(record.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                        record.bytes.begin() + static_cast<std::ptrdiff_t>(offset + settled.size()));
            ASSERT_GE(levels.size(), settled.size()) << "frame " << f;
            const std::vector<uint8_t> read(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(settled.size()));
            ASSERT_EQ(sent, read) << "frame " << f << ": what the channels read";
            fading = fading || sent != settled;
        }
        EXPECT_TRUE(fading) << "the frames sent the fades on their way";
        EXPECT_EQ(sent, settled) << "the fades ended on the cue's levels";
    }
}

} // namespace output_levels_test
