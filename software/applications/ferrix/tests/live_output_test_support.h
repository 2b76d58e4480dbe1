#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QtGui/QAction>

#include "archive/archive_access.h"
#include "archive/typed_access.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "models/live_output_manager.h"
#include "output/controller.h"
#include "output/universe.h"
#include "output/universe_address.h"
#include "playback/output_live.h"
#include "property_model_test_support.h"

// An engine whose controller table is filled by hand, without a network, for the live
// output manager and its helpers.
namespace live_output_test {

inline const QString SERIAL = QStringLiteral("LIVE0001");

class LiveOutputTest : public property_model_test::EngineModelTest
{
protected:
    LiveOutputTest()
    {
        // A scratch database has no file identity of its own; a project always has one.
        Archive::setDatabaseUuid(QUuid::createUuid());
        // The test's record replaces what the table would learn of the node.
        QObject::connect(&nodes(), &NodeController::nodeFound, &nodes(), [this](const NodeKey& key) {
            const auto found = pending.find(key);
            if (found != pending.end())
                nodes().entry(key)->info() = found->second;
        });
        manager().setHelperRunner([this](LiveOutputManager::HelperKind kind, const NodeKey& key) {
            helperRuns.push_back({kind, key});
            return helperAccepts;
        });
    }
    ~LiveOutputTest() override { OutputLive::setReceiver(nullptr); }

    NodeController& nodes() { return *engine.deviceServices().nodeController(); }
    LiveOutputManager& manager() { return *engine.deviceServices().liveOutputManager(); }
    NodeKey key() const { return NodeKey::ownModel(7, SERIAL); }

    void assignController(const QString& serial = SERIAL)
    {
        inContext([&] {
            auto controller = Archive::get<Controller>(0) ? Archive::edit<Controller>(0) : Archive::create<Controller>();
            controller->setKind(7);
            controller->setSerialNumber(serial, 0);
        });
        manager().onControllerChanged();
    }

    // A controller heard on the local network, initialised, on our network and firmware,
    // with no session (so no login stands in the way), running the project given.
    NodeInfo readyInfo(const QUuid& project) const
    {
        NodeInfo info;
        info.model = key().type();
        info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        info.version = SoftwareVersion(3, 2, 1);
        info.status.projectId = project;
        return info;
    }
    void addNode(const NodeInfo& info)
    {
        pending[key()] = info;
        if (!nodes().entry(key()))
            nodes().onRemoteSiteNodeAdded(key(), info.variant, info.version, 0, RemoteSiteNodeRecord{});
        // The engine's watchers heard of the node before the record above was put in.
        nodes().entry(key())->info() = info;
        emit nodes().nodeConfigChanged(key());
    }
    void makeReady()
    {
        assignController();
        manager().activate();
        addNode(readyInfo(Archive::databaseUuid()));
        ASSERT_EQ(manager().readiness(), LiveOutputManager::Ready);
    }

    Archive::ObjectId addUniverse(uint16_t kind, uint32_t value = 0)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto universe = Archive::create<Universe>();
            *universe = Universe(0, UniverseAddress(kind, value));
            id = universe->objectId();
        });
        return id;
    }
    void showUniverse(Archive::ObjectId id)
    {
        emit engine.deviceServices().patchModel()->universeAboutToChange();
        emit engine.deviceServices().patchModel()->universeChanged(id);
    }

    std::map<NodeKey, NodeInfo> pending;
    std::vector<std::pair<LiveOutputManager::HelperKind, NodeKey>> helperRuns;
    bool helperAccepts = false;
};

} // namespace live_output_test
