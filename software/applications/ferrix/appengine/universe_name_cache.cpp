#include "appengine/universe_name_cache.h"

UniverseNameCache::UniverseNameCache(QObject* parent) : QObject(parent) {}
QString UniverseNameCache::universeName(Archive::ObjectId) { return {}; }
QString UniverseNameCache::ownerName(Archive::ObjectId) { return {}; }
void UniverseNameCache::rebuild() {}
void UniverseNameCache::clear() {}
void UniverseNameCache::invalidate(Archive::ObjectId) {}
void UniverseNameCache::retranslate() {}
void UniverseNameCache::onControllerChanged(const Archive::ObjectChangeSignal&) {}
void UniverseNameCache::onRemoteDevicesChanged(const Archive::ArrayChangeSignal&) {}
void UniverseNameCache::onUniversesChanged(const Archive::ArrayChangeSignal&) {}
