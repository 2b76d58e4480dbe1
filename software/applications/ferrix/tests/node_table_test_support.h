#pragma once

#include <map>

#include <QtCore/QObject>

#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/node_info.h"
#include "comms/remote_site_node_record.h"
#include "output/node_key.h"

namespace node_table_test {

// Puts nodes into a controller table that never touches the network: each node enters
// through the remote-site road (which opens no session) and gets the test's record
// before anyone else hears of it. Create it before the models under test, so that its
// slot runs first.
class NodeTable : public QObject
{
public:
    NodeTable()
    {
        QObject::connect(&controller, &NodeController::nodeFound, this, [this](const NodeKey& key) {
            const auto found = m_pending.find(key);
            if (found != m_pending.end())
                controller.entry(key)->info() = found->second;
        });
    }

    // A node as discovery or the remote site would report it.
    void add(const NodeKey& key, const NodeInfo& info)
    {
        m_pending[key] = info;
        controller.onRemoteSiteNodeAdded(key, info.variant, info.version, 0, RemoteSiteNodeRecord{});
    }
    void change(const NodeKey& key, const NodeInfo& info)
    {
        m_pending[key] = info;
        controller.entry(key)->info() = info;
        emit controller.nodeConfigChanged(key);
    }
    void lose(const NodeKey& key) { emit controller.nodeLost(key); }

    // A node heard on the local network at the address.
    static NodeInfo local(const NodeKey& key, const QString& address, uint16_t number = 0)
    {
        NodeInfo info;
        info.model = key.type();
        info.wheel = number;
        info.senderAddress.setIp(QHostAddress(address));
        info.version = SoftwareVersion(3, 2, 1);
        return info;
    }

    NodeController controller;

private:
    std::map<NodeKey, NodeInfo> m_pending;
};

} // namespace node_table_test
