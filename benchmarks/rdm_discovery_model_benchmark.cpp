#include "helpers/rdm_discovery/rdm_discovery_model.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace rdm_discovery_model_benchmark {

// 512 devices of a few types, footprints 1 to 4, most of them crowded onto the same
// addresses as they come out of the box, a tenth without an address.
std::vector<Rdm::DeviceInfo> crowdedUniverse()
{
    std::vector<Rdm::DeviceInfo> devices;
    for (uint32_t i = 0; i < 512; ++i) {
        Rdm::DeviceInfo info;
        info.id = Rdm::DeviceId{0x4f52, 0, 0x1000 + i};
        info.deviceModelId = uint16_t(0x0100 + i % 4);
        info.currentPersonality = 1;
        info.dmxFootprint = uint16_t(1 + i % 4);
        info.dmxStartAddress = i % 10 == 0 ? 0xFFFF : uint16_t(1 + (i * 7) % 64);
        devices.push_back(info);
    }
    return devices;
}

// 300 single-channel patch points spread over the universe, each the patch of a fixture
// that one of the devices already carries.
std::vector<PatchPoint> existingPatch()
{
    std::vector<PatchPoint> points;
    for (int32_t i = 0; i < 300; ++i) {
        PatchPoint p;
        p.sourceId = 100 + i;
        p.elementId = 1000 + i;
        p.universeId = 1;
        p.patchPoint = 0;
        p.firstChannel = uint16_t(i < 150 ? i : 212 + i);
        p.channelCount = 1;
        points.push_back(p);
    }
    return points;
}

// One pass of the helper's model work after a discovery run: the devices in, the kept
// patch applied, and new addresses packed into the channels the patch leaves free.
void BM_RdmDiscoveryModelDevicesPatchAndAutoAddress(benchmark::State& state)
{
    const std::vector<Rdm::DeviceInfo> devices = crowdedUniverse();
    const std::vector<PatchPoint> points = existingPatch();
    const auto fixtureOf = [](const Rdm::DeviceId& uid) {
        const uint32_t i = uid.deviceId - 0x1000;
        return i < 300 ? 100 + i : Rdm::DiscoveryModel::NoFixture;
    };
    const Rdm::DiscoveryModel::PatchGroupChannels channelsOf = [](int32_t, int32_t) { return 1; };
    RdmDiscoveryDeviceModel model;
    for (auto _ : state) {
        model.setDevices(devices, fixtureOf);
        for (const auto& device : model.devices())
            device->patchGroup = 0;
        const PatchIndex removed = model.applyExistingPatch(points, true, channelsOf);
        model.resetAddresses();
        const auto result = model.autoAddress(true);
        benchmark::DoNotOptimize(removed.size());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RdmDiscoveryModelDevicesPatchAndAutoAddress)->Unit(benchmark::kMillisecond);

} // namespace rdm_discovery_model_benchmark
