/*
 * Checks that the usage index, kept up to date step by step by commands, equals an index built
 * afresh from the stored project. DeviceIndexFacts::read() copies the relevant records into plain
 * maps. expectDeviceIndexAsRebuilt reads them once as kept and once after activateProject() inside
 * a temporary edit context, and compares the two. DeviceCommandTest makes that comparison around a
 * pushed command, after the apply and after each undo and redo.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include <QtCore/QString>

#include "appengine/usage_records.h"
#include "appengine/usage_tracker.h"
#include "archive/edit_context.h"
#include "command_test_support.h"

namespace device_test {

// What the usage index knows of stations, remote devices, universes and DALI interfaces,
// as the calling thread sees it.
struct DeviceIndexFacts
{
    std::map<uint32_t, UsageIdSet> devicesByOwner;
    std::map<int32_t, int32_t> stationDevices;
    std::map<uint16_t, int32_t> devicesByKey;
    std::map<std::pair<uint8_t, QString>, RemoteDeviceSerial> serials;
    std::map<uint32_t, UsageIdSet> universesByOwner;
    std::map<uint32_t, int32_t> daliUniverses;
    std::map<uint32_t, int32_t> kuvDmxUniverses;
    std::map<uint32_t, DaliInterfaceProvider> daliProviders;
    std::map<int32_t, int32_t> featureUses;
    // Space to member kind to member ids, without the kinds and spaces left empty.
    std::map<uint32_t, std::map<uint32_t, std::set<size_t>>> spaceMembers;
    uint64_t touchStations = 0;
    // One character for each number from 1 to 12, with 1 for free: if 1 and 3 are taken it reads
    // 010111111111.
    QString freeStationNumbers;

    // Being defaulted, it takes in a newly added member by itself, but read() must fill that
    // member, or the comparison finds two defaults equal.
    bool operator==(const DeviceIndexFacts&) const = default;

    // A feature counts if it is in the fixed list or belongs to one of the eleven one-bit kinds
    // from 1 to 1024; the shift then reaches 2048 and ends the loop.
    static bool isDeviceFeature(int32_t feature)
    {
        for (const int32_t device : {5, 8, 16, 17, 36})
            if (feature == device)
                return true;
        for (uint16_t kind = 1; kind <= 1024; kind = uint16_t(kind << 1))
            if (UsageTracker::protocolGuiFeature(kind) == feature)
                return true;
        return false;
    }

    static DeviceIndexFacts read()
    {
        DeviceIndexFacts facts;
        // A record that does not exist leaves its maps empty and so compares equal to one with
        // empty maps. The maps are copied, so the facts hold still while the index changes.
        if (const auto devices = UsageTracker::currentRecord<RemoteDeviceUsage>()) {
            facts.devicesByOwner = *devices->devicesByOwner;
            facts.stationDevices = *devices->stationDevices;
            facts.devicesByKey = *devices->devicesByKey;
            facts.serials = *devices->serialIndex;
        }
        if (const auto universes = UsageTracker::currentRecord<UniverseUsage>()) {
            facts.universesByOwner = *universes->universesByOwner;
            facts.daliUniverses = *universes->kind512Universes;
            facts.kuvDmxUniverses = *universes->kind64Universes;
        }
        if (const auto dali = UsageTracker::currentRecord<DaliInterfaceUsage>())
            facts.daliProviders = *dali->interfaceProviders;
        // The features that devices, stations and universes use.
        if (const auto features = UsageTracker::currentRecord<GuiFeatureUsage>())
            for (const auto& [feature, count] : features->inUseCounts)
                if (isDeviceFeature(feature))
                    facts.featureUses[feature] = count;
        // A space or kind gets an entry only when a member is inserted. The ids go into sets in
        // place of bit vectors, so the length of a vector plays no part in the comparison.
        if (const auto spaces = UsageTracker::currentRecord<SpaceUsage>())
            for (const auto& [space, kinds] : *spaces->membersByKind)
                for (const auto& [kind, members] : kinds)
                    for (size_t id = members.find_first(); id != bitvector::npos; id = members.find_next(id))
                        facts.spaceMembers[space][kind].insert(id);
        if (const auto stations = UsageTracker::currentRecord<StationUsage>())
            facts.touchStations = stations->touchStationCount;
        for (uint32_t number = 1; number <= 12; ++number)
            facts.freeStationNumbers +=
                UsageTracker::isNumberFree(50, number, -1) ? QLatin1Char('1') : QLatin1Char('0');
        return facts;
    }
};

// The facts as kept, compared with the facts of an index rebuilt from the stored project
// in a context that is dropped again.
inline void expectDeviceIndexAsRebuilt(const char* when)
{
    // Must be read before the context below opens, as activateProject() then rebuilds the index
    // that read() looks at.
    const DeviceIndexFacts kept = DeviceIndexFacts::read();
    DeviceIndexFacts rebuilt;
    {
        Archive::EditContext context;
        UsageTracker::activateProject();
        rebuilt = DeviceIndexFacts::read();
    }
    // This line covers all members at once; the ones below repeat the comparison member by member
    // to show which part differs.
    EXPECT_TRUE(kept == rebuilt) << when;
    EXPECT_EQ(kept.devicesByOwner, rebuilt.devicesByOwner) << when;
    EXPECT_EQ(kept.stationDevices, rebuilt.stationDevices) << when;
    EXPECT_EQ(kept.devicesByKey, rebuilt.devicesByKey) << when;
    EXPECT_TRUE(kept.serials == rebuilt.serials) << when;
    EXPECT_EQ(kept.universesByOwner, rebuilt.universesByOwner) << when;
    EXPECT_EQ(kept.daliUniverses, rebuilt.daliUniverses) << when;
    EXPECT_EQ(kept.kuvDmxUniverses, rebuilt.kuvDmxUniverses) << when;
    EXPECT_TRUE(kept.daliProviders == rebuilt.daliProviders) << when;
    EXPECT_EQ(kept.featureUses, rebuilt.featureUses) << when;
    EXPECT_TRUE(kept.spaceMembers == rebuilt.spaceMembers) << when;
    EXPECT_EQ(kept.touchStations, rebuilt.touchStations) << when;
    EXPECT_EQ(kept.freeStationNumbers.toStdString(), rebuilt.freeStationNumbers.toStdString()) << when;
}

// Commands whose steps run the device operations, with the index checked against a
// rebuild after the push, every undo and every redo.
class DeviceCommandTest : public command_test::CommandTest
{
protected:
    void pushAndCheckIndex(StackableCommand* command, const std::function<std::string()>& state)
    {
        const std::string before = state();
        // A refused push returns from this helper alone, and the calling test goes on.
        ASSERT_TRUE(undo.push(command));
        const std::string done = state();
        EXPECT_NE(done, before) << "apply changed nothing";
        expectDeviceIndexAsRebuilt("after apply");
        // The second round catches an undo or redo that works once but leaves something behind.
        // The loop ends on a redo, so the command stays applied.
        for (int round = 0; round < 2; ++round) {
            stack().undo();
            EXPECT_EQ(state(), before) << "undo " << round;
            expectDeviceIndexAsRebuilt("after undo");
            stack().redo();
            EXPECT_EQ(state(), done) << "redo " << round;
            expectDeviceIndexAsRebuilt("after redo");
        }
    }
};

} // namespace device_test
