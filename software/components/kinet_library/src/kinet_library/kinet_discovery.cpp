#include "kinet_library/kinet_discovery.h"

#include <mutex>

namespace {

std::mutex discovererMutex;
KinetDiscoverer installedDiscoverer;
std::atomic<bool> discoveryAborted{false};

} // namespace

void setKinetDiscoverer(KinetDiscoverer discoverer)
{
    std::lock_guard<std::mutex> lock(discovererMutex);
    installedDiscoverer = std::move(discoverer);
}

void abortKinetDiscovery()
{
    discoveryAborted.store(true);
}

void clearKinetDiscoveryAbort()
{
    discoveryAborted.store(false);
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
