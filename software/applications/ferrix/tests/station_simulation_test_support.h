#pragma once

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "appengine/simulation/simulation_controller.h"
#include "appengine/theme_library.h"
#include "appengine/zelvo_mode_states.h"
#include "appengine/zelvo_state_machine.h"
#include "comms/node_controller.h"
#include "comms/node_entry.h"
#include "comms/remote_site_node_record.h"
#include "engine_change_routing.h"
#include "output/remote_device.h"
#include "models/station_library.h"
#include "playback/playback_api.h"
#include "scene_test_support.h"
#include "stations/touch_station.h"
#include "widgets/stations/station_simulation_manager.h"

namespace station_simulation_test {

using scene_test::inContext;

inline const QUuid STATION_THEME(QStringLiteral("{0f6c2d51-7a40-4c3b-9c1e-5d2a8e6b4f10}"));

// An opened project of three spaces (root holding B and C) loaded into the playback engine
// (whose thread does not run, so the station's requests act at once), the test touch theme
// in the engine's theme library, and the commits of spaces, scenes, stations, tags and
// tag sets routed to the engine as the application routes them.
class StationSimulationTest : public scene_test::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        flush();
        machine()->postOpenProject();
        flush();
        installTheme();
        routing.reset(new EngineChangeRouting(*engine, {45, 46, 47, 48, 50}));
        PlaybackAPI::loadProject(projectFolder.path(), false);
        simulation()->activate();
    }

    void TearDown() override
    {
        manager()->closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        simulation()->stateMachine().clear();
        flush();
        routing.reset();
        // The playback engine is the process's: it goes back to holding no project.
        PlaybackAPI::unloadProject();
        SceneTest::TearDown();
    }

    // A committed edit, then what the application runs after every commit.
    template <class F>
    void commit(F&& edit)
    {
        inContext(std::forward<F>(edit));
        engine->onArchiveEdited();
    }

    // The test theme as the one theme of the engine's library.
    void installTheme()
    {
        const QString folder = themes.path() + QStringLiteral("/themes/station");
        QDir().mkpath(folder);
        QFile manifest(folder + QStringLiteral("/theme.json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(
            QJsonDocument(QJsonObject{{"uuid", STATION_THEME.toString()}, {"name", "Test"}, {"revision", 1}}).toJson());
        manifest.close();
        ASSERT_TRUE(QFile::copy(QStringLiteral(FERRIX_TEST_STATION_THEME_RCC), folder + QStringLiteral("/theme.rcc")));
        engine->libraryServices().touchThemeLibrary()->clear();
        engine->libraryServices().touchThemeLibrary()->addFolders({themes.path() + QStringLiteral("/themes")});
        ASSERT_TRUE(engine->libraryServices().touchThemeLibrary()->contains(STATION_THEME));
    }

    // A touch station of the built-in model (the 5-inch panel by default) in the space
    // (-1 none), running the test theme.
    Archive::ObjectId addStation(int32_t space, const char* modelFile = "touch5.json")
    {
        const auto model = StationLibrary::readModelFile(QStringLiteral(":/station_models/") + QLatin1String(modelFile));
        EXPECT_TRUE(model.has_value());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        commit([&] {
            std::unique_ptr<TouchStation> station = TouchStation::create(*model);
            station->location.spaceId = space < 0 ? Archive::INVALID_OBJECT : Archive::ObjectId(space);
            station->theme = {STATION_THEME, 1};
            auto handle = Archive::ObjectPtr<TouchStation>::fromNewObject(station.release());
            Archive::add(TouchStation::ARRAY_ID, id, handle);
        });
        return id;
    }

    // A station link device of the station, whose serial names it on the network.
    void linkDevice(Archive::ObjectId station)
    {
        inContext([&] {
            auto* link = new RemoteDevice(RDKey('o', uint8_t(20 + station)));
            link->setPrimaryValue(station);
            link->setSerialNumber(serialOf(station));
            auto device = Archive::ObjectPtr<RemoteDevice>::fromNewObject(link);
            Archive::ObjectId deviceId = Archive::INVALID_OBJECT;
            Archive::add(RemoteDevice::ARRAY_ID, deviceId, device);
            UsageTracker::updateRemoteDevice(*device);
        });
    }
    static QString serialOf(Archive::ObjectId station) { return QStringLiteral("LINK%1").arg(station); }
    // The station's device as the network reports it: at an address (or without one) and
    // showing the orientation.
    void report(Archive::ObjectId station, bool online, Touch::Orientation orientation)
    {
        NodeController& nodes = *engine->deviceServices().nodeController();
        const NodeKey key = NodeKey::ownModel('o', serialOf(station));
        if (!nodes.isNodeKnown(key))
            nodes.onRemoteSiteNodeAdded(key, 0, SoftwareVersion(), 0, RemoteSiteNodeRecord{});
        NodeInfo info;
        info.model = key.type();
        if (online)
            info.senderAddress.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        info.deviceSettings.orientation = orientation;
        nodes.entry(key)->info() = info;
    }

    void play()
    {
        simulation()->actions().action(SimulatorActions::Play)->trigger();
        flush();
    }
    void stop()
    {
        simulation()->actions().action(SimulatorActions::Stop)->trigger();
        flush();
    }

    ZelvoStateMachine* machine() const { return engine->editingContext().stateMachine(); }
    void flush() const { ZelvoStateMachine::flushQueuedCalls(machine()); }
    bool simulating() const { return machine()->projectSimulationActive()->active(); }
    SimulationController* simulation() const { return engine->simulationServices().simulationController(); }
    StationSimulationManager* manager() const { return engine->simulationServices().stationSimulationManager(); }

    QTemporaryDir projectFolder;
    QTemporaryDir themes;
    std::unique_ptr<EngineChangeRouting> routing;
};

} // namespace station_simulation_test
