#include "appengine/usage_tracker.h"

namespace UsageTracker {

void getOrCreateAll(Archive::DatabaseId databaseId)
{
    forEachRecordClass([databaseId]<class T>(T*) { getOrCreate<T>(T::ARRAY_ID, T::OBJECT_ID, databaseId); });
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
