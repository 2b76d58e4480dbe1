#include "helpers/commissioning/node_predicates.h"

#include "comms/node_controller.h"
#include "comms/node_watcher.h"

namespace Predicate {

std::unique_ptr<AbstractPredicate> replyAfterNow(const NodeWatcher& watcher)
{
    const int64_t armedAt = watcher.controller()->now();
    return wrap([&watcher, armedAt] { return watcher.nodeInfo().lastSeen > armedAt; });
}

namespace {

// Went away, then answered: the two halves of a reboot as the table sees them.
class RebootPredicate : public AbstractPredicate
{
public:
    explicit RebootPredicate(const NodeWatcher& watcher)
        : m_watcher(watcher), m_armedAt(watcher.controller()->now())
    {
        const NodeInfo info = watcher.nodeInfo();
        m_hadSession = info.hasFlag(NodeInfo::SessionUp);
    }

    bool test() override
    {
        const NodeController& table = *m_watcher.controller();
        const int64_t now = table.now();
        const NodeInfo info = m_watcher.nodeInfo();
        const bool heard = !info.senderAddress.ip().isNull();
        if (!m_wentAway) {
            const bool lost = !table.isNodeKnown(m_watcher.nodeKey()) || !heard;
            const bool sessionDropped = m_hadSession && !info.hasFlag(NodeInfo::SessionUp);
            const bool missedReply = now - std::max(info.lastSeen, m_armedAt) > REPLY_MISSED_MS;
            if (lost || sessionDropped || missedReply) {
                m_wentAway = true;
                m_wentAwayAt = now;
            }
            return false;
        }
        return heard && info.lastSeen > m_wentAwayAt;
    }

private:
    const NodeWatcher& m_watcher;
    const int64_t m_armedAt;
    bool m_hadSession = false;
    bool m_wentAway = false;
    int64_t m_wentAwayAt = 0;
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
