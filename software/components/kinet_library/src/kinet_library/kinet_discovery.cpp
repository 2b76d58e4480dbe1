#include "kinet_library/kinet_discovery.h"

#include <mutex>

namespace {

std::mutex discovererMutex;
KinetDiscoverer installedDiscoverer;
const void* installedOwner = nullptr;
std::atomic<bool> discoveryAborted{false};

} // namespace

void setKinetDiscoverer(KinetDiscoverer discoverer, const void* owner)
{
    std::lock_guard<std::mutex> lock(discovererMutex);
    installedDiscoverer = std::move(discoverer);
    installedOwner = installedDiscoverer ? owner : nullptr;
}

void removeKinetDiscoverer(const void* owner)
{
    std::lock_guard<std::mutex> lock(discovererMutex);
    if (owner && installedOwner == owner) {
        installedDiscoverer = KinetDiscoverer();
        installedOwner = nullptr;
    }
}

void abortKinetDiscovery()
{
    discoveryAborted.store(true);
}

void clearKinetDiscoveryAbort()
{
    discoveryAborted.store(false);
}

bool isKinetDiscoveryAborted()
{
    return discoveryAborted.load();
}

void kinetDiscover(int adapterId, const KinetReplyCallback& callback)
{
    KinetDiscoverer discoverer;
    {
        std::lock_guard<std::mutex> lock(discovererMutex);
        discoverer = installedDiscoverer;
    }
    if (discoverer && !discoveryAborted.load())
        discoverer(adapterId, callback, discoveryAborted);
}
