#include "comms/node_configuration_checklist.h"

#include "comms/node_watcher.h"

NodeConfigurationChecklist::NodeConfigurationChecklist(NodeWatcher* watcher, QObject* parent)
    : QObject(parent), m_watcher(watcher)
{
    connect(m_watcher, &NodeWatcher::nodeKeyChanged, this, &NodeConfigurationChecklist::onNodeKeyChanged);
    connect(m_watcher, &NodeWatcher::nodeChanged, this, &NodeConfigurationChecklist::onNodeChanged);
}

uint32_t NodeConfigurationChecklist::firstFailure() const
{
    const uint32_t outstanding = m_pending & m_failed;
    return outstanding & (~outstanding + 1);
}

uint32_t NodeConfigurationChecklist::failingItems() const
{
    if (m_watcher->nodeKey().isNull() || !m_watcher->isOnLocalNetwork())
        return 0;
    uint32_t items = 0;
    if (!m_watcher->isInitialised())
        items |= Security;
    if (!m_watcher->isSameNetwork())
        items |= Network;
    if (!m_watcher->isSameFirmware())
        items |= Firmware;
    return items;
}

void NodeConfigurationChecklist::onNodeKeyChanged()
{
    m_failed = failingItems();
    m_pending = m_failed;
    m_active = 0;
    emit stateChanged();
}

void NodeConfigurationChecklist::onNodeChanged()
{
    if (m_watcher->isFound()) {
        // The item a page fixes is done once the controller no longer fails it.
        if ((failingItems() & m_active) == 0)
            m_pending &= ~m_active;
    }
    emit stateChanged();
}

bool NodeConfigurationChecklist::isNodeReady(const NodeWatcher& watcher)
{
    if (watcher.nodeKey().isNull())
        return true;
    const bool readyHere = watcher.isOnLocalNetwork() && watcher.isInitialised() && watcher.nodeInfo().isReachable() &&
                           watcher.isSameNetwork() && watcher.isSameFirmware();
    return readyHere || watcher.isOnRemoteSite();
}
