#include "helpers/commissioning/node_predicates.h"

#include "comms/node_controller.h"
#include "comms/node_watcher.h"

#include <QtCore/QObject>

namespace Predicate {

std::unique_ptr<AbstractPredicate> replyAfterNow(const NodeWatcher& watcher)
{
    const int64_t armedAt = watcher.controller()->now();
    return wrap([&watcher, armedAt] { return watcher.nodeInfo().lastSeen > armedAt; });
}

namespace {

// Went away, then answered: the two halves of a reboot as the table announces them. The
// table's signals are taken as they come, so a controller that drops out and is back
// between two tests of the wait is seen to have done both.
class RebootPredicate : public QObject, public AbstractPredicate
{
public:
    explicit RebootPredicate(const NodeWatcher& watcher) : m_watcher(watcher)
    {
        const NodeController* table = watcher.controller();
        // Already gone when the wait starts (a firmware reload drops the controller from
        // the table before the reboot wait is armed): any answer ends the wait.
        m_wentAway = !table->isNodeKnown(watcher.nodeKey()) || watcher.nodeInfo().senderAddress.ip().isNull();
        connect(table, &NodeController::nodeLost, this, [this](const NodeKey& key) { wentAway(key); });
        connect(table, &NodeController::nodeDisconnected, this, [this](const NodeKey& key) { wentAway(key); });
        connect(table, &NodeController::nodeFound, this, [this](const NodeKey& key) { answered(key); });
        connect(table, &NodeController::nodeConnected, this, [this](const NodeKey& key) { answered(key); });
    }

    bool test() override { return m_back; }

private:
    bool follows(const NodeKey& key) const { return key == m_watcher.nodeKey(); }
    void wentAway(const NodeKey& key)
    {
        if (follows(key))
            m_wentAway = true;
    }
    void answered(const NodeKey& key)
    {
        if (follows(key) && m_wentAway)
            m_back = true;
    }

    const NodeWatcher& m_watcher;
    bool m_wentAway = false;
    bool m_back = false;
};

} // namespace

std::unique_ptr<AbstractPredicate> rebooted(const NodeWatcher& watcher)
{
    return std::make_unique<RebootPredicate>(watcher);
}

std::unique_ptr<AbstractPredicate> clockChanged(const NodeWatcher& watcher)
{
    const uint64_t clock = watcher.nodeInfo().status.clock;
    return wrap([&watcher, clock] { return watcher.nodeInfo().status.clock != clock; });
}

std::unique_ptr<AbstractPredicate> flagInitialised(const NodeWatcher& watcher)
{
    return wrap([&watcher] { return !watcher.nodeInfo().hasFlag(NodeInfo::Uninitialised); });
}

std::unique_ptr<AbstractPredicate> watcherInitialised(const NodeWatcher& watcher)
{
    return wrap([&watcher] { return watcher.isInitialised(); });
}

} // namespace Predicate
