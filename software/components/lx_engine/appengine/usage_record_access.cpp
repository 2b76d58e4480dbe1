#include "appengine/usage_tracker.h"

namespace UsageTracker {

void getOrCreateAll(Archive::DatabaseId databaseId)
{
    const auto create = [databaseId]<class T>(T*) {
        getOrCreate<T>(T::ARRAY_ID, T::OBJECT_ID, databaseId);
    };
    // The order of activation: 26, 0, 1, 2, 36, 3, 4, 5, 6, 38, 7, 8, 9, 10, 11, 14,
    // 12, 13, 15, 16, 17, 18, 28, 35, 19, 31, 29, 20, 32, 30, 21, 22, 23, 24, 25, 39.
    create(static_cast<AdjustmentUsage*>(nullptr));
    create(static_cast<CompositionUsage*>(nullptr));
    create(static_cast<ControllerUsage*>(nullptr));
    create(static_cast<DaliInterfaceUsage*>(nullptr));
    create(static_cast<DmxRecordingUsage*>(nullptr));
    create(static_cast<FixtureUsage*>(nullptr));
    create(static_cast<FixtureInstanceUsage*>(nullptr));
    create(static_cast<PixtureUsage*>(nullptr));
    create(static_cast<FixtureModelUsage*>(nullptr));
    create(static_cast<FixtureSamplerUsage*>(nullptr));
    create(static_cast<FontUsage*>(nullptr));
    create(static_cast<FunctionUsage*>(nullptr));
    create(static_cast<GroupUsage*>(nullptr));
    create(static_cast<GuiFeatureUsage*>(nullptr));
    create(static_cast<InterfaceControlUsage*>(nullptr));
    create(static_cast<KinetPowerSupplyUsage*>(nullptr));
    create(static_cast<IoMInstanceUsage*>(nullptr));
    create(static_cast<IoModuleUsage*>(nullptr));
    create(static_cast<LayoutUsage*>(nullptr));
    create(static_cast<MediaClipUsage*>(nullptr));
    create(static_cast<ObjectFolderUsage*>(nullptr));
    create(static_cast<PixelMatrixUsage*>(nullptr));
    create(static_cast<PixtureGroupUsage*>(nullptr));
    create(static_cast<PlaybackGroupUsage*>(nullptr));
    create(static_cast<RemoteDeviceUsage*>(nullptr));
    create(static_cast<SceneUsage*>(nullptr));
    create(static_cast<SpaceUsage*>(nullptr));
    create(static_cast<StaticSceneUsage*>(nullptr));
    create(static_cast<StationUsage*>(nullptr));
    create(static_cast<TagUsage*>(nullptr));
    create(static_cast<TextSlotUsage*>(nullptr));
    create(static_cast<TimelineUsage*>(nullptr));
    create(static_cast<TriggerUsage*>(nullptr));
    create(static_cast<TriggerScriptUsage*>(nullptr));
    create(static_cast<UniverseUsage*>(nullptr));
    create(static_cast<IntegrationUsage*>(nullptr));
}

void removeRemoteDeviceSerials(int32_t deviceId, int32_t serialIndex)
{
    auto record = editRecord<RemoteDeviceUsage>();
    auto& serials = record->serialIndex.write();
    for (auto it = serials.begin(); it != serials.end();) {
        const bool matches =
            it->second.deviceId == deviceId && (serialIndex == -1 || it->second.serialIndex == serialIndex);
        it = matches ? serials.erase(it) : std::next(it);
    }
}

} // namespace UsageTracker
